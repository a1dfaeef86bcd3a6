# find_package(Vantu) gives:
#   Vantu::vantu           the engine. Every file in ${Vantu_BINARY_FOLDER} has to lie beside vantu.dll.
#   Vantu::virtual_camera  the example's camera, for MinGW-w64 only.
get_filename_component(_vantu_root ${CMAKE_CURRENT_LIST_DIR}/../../.. ABSOLUTE)
set(Vantu_BINARY_FOLDER ${_vantu_root}/bin)

if(NOT TARGET Vantu::vantu)
  add_library(Vantu::vantu SHARED IMPORTED)
  set_target_properties(Vantu::vantu PROPERTIES
      IMPORTED_LOCATION ${Vantu_BINARY_FOLDER}/vantu.dll
      IMPORTED_IMPLIB ${_vantu_root}/lib/libvantu.dll.a
      INTERFACE_INCLUDE_DIRECTORIES ${_vantu_root}/include
      INTERFACE_COMPILE_FEATURES cxx_std_17)

  add_library(Vantu::virtual_camera INTERFACE IMPORTED)
  target_include_directories(Vantu::virtual_camera INTERFACE ${_vantu_root}/examples/camera)
  foreach(_vantu_library virtual_camera dshow_base test_scene core)
    target_link_libraries(Vantu::virtual_camera INTERFACE ${_vantu_root}/examples/camera/libvantu_${_vantu_library}.a)
  endforeach()
  target_link_libraries(Vantu::virtual_camera INTERFACE strmiids uuid ole32 oleaut32 winmm)
endif()

# What "cmake --install" and scripts/package give a host, and the same target names for the example inside this tree.

set(companions LibXIStream2 pex ruxshare tov)
set(camera_libraries vantu_virtual_camera vantu_dshow_base vantu_test_scene vantu_core)

add_library(vantu_engine INTERFACE)
target_link_libraries(vantu_engine INTERFACE vantu)
add_dependencies(vantu_engine ${companions})
add_library(Vantu::vantu ALIAS vantu_engine)
add_library(Vantu::virtual_camera ALIAS vantu_virtual_camera)

add_custom_target(package_contents)
add_dependencies(package_contents vantu ${companions} ${camera_libraries})

# Everything in bin has to lie beside the engine.
install(TARGETS vantu RUNTIME DESTINATION bin ARCHIVE DESTINATION lib)
install(TARGETS ${companions} RUNTIME DESTINATION bin)
install(FILES ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/turbojpeg.dll DESTINATION bin)
install(DIRECTORY ${PROJECT_BINARY_DIR}/../login-images/ DESTINATION bin FILES_MATCHING PATTERN *.rgba.raw)

install(DIRECTORY include/vantu DESTINATION include)
install(FILES source/core/api/vantu.def DESTINATION lib)

include(CMakePackageConfigHelpers)
write_basic_package_version_file(VantuConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES cmake/VantuConfig.cmake ${PROJECT_BINARY_DIR}/VantuConfigVersion.cmake DESTINATION lib/cmake/Vantu)

install(DIRECTORY examples/host DESTINATION examples)
install(DIRECTORY cmake/toolchains DESTINATION .)
install(TARGETS ${camera_libraries} ARCHIVE DESTINATION examples/camera)
install(FILES tools/virtual_camera/virtual_camera.h DESTINATION examples/camera/virtual_camera)
install(FILES tools/test_scene/test_scene.h DESTINATION examples/camera/test_scene)

install(FILES README.md DESTINATION .)
install(DIRECTORY docs DESTINATION .)

# install_licence(SOURCE_PACKAGE FILE...)
function(install_licence package)
  list(TRANSFORM ARGN PREPEND ${VANTU_DEPENDENCY_SOURCES}/${package}-*/)
  file(GLOB files ${ARGN})
  install(FILES ${files} DESTINATION licences/${package})
endfunction()

install_licence(ffmpeg COPYING.LGPLv2.1 LICENSE.md)
install_licence(libjpeg-turbo LICENSE.md README.ijg)
install_licence(libyuv LICENSE)
install_licence(openh264 LICENSE)
install(FILES /usr/share/doc/mingw-w64-common/copyright DESTINATION licences/mingw-w64 OPTIONAL)
install(FILES /usr/share/doc/fonts-open-sans/copyright DESTINATION licences/open-sans OPTIONAL)
install(FILES cmake/licences.txt DESTINATION licences RENAME README.txt)

# The third-party libraries as the targets openh264, avcodec, yuv, turbojpeg, gtest_main and, natively, isal.
# Windows builds take them from the cache that scripts/setup fills, native builds from Debian's packages.

if(WIN32)
  set(recipes ${PROJECT_SOURCE_DIR}/scripts/lib/dependencies.sh)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${recipes})
  file(STRINGS ${recipes} revision REGEX "^dependencies_revision=")
  string(REGEX REPLACE ".*=" "" revision ${revision})
  set(VANTU_DEPENDENCIES ${VANTU_CACHE}/${CMAKE_SYSTEM_PROCESSOR}-${revision})
endif()

# import_library(<target> <folder in the cache> <library>...)
function(import_library target package)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  if(WIN32)
    set(prefix ${VANTU_DEPENDENCIES}/${package})
    target_include_directories(${target} INTERFACE ${prefix}/include)
    set(search PATHS ${prefix}/lib NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  endif()
  foreach(library IN LISTS ARGN)
    unset(file)
    find_library(file ${library} ${search} NO_CACHE)
    if(NOT file)
      message(FATAL_ERROR "The library ${library} is missing: run scripts/setup")
    endif()
    target_link_libraries(${target} INTERFACE ${file})
  endforeach()
endfunction()

import_library(openh264 openh264 openh264)
import_library(avcodec libavcodec avcodec avutil)
import_library(yuv libyuv yuv)
import_library(turbojpeg turbojpeg turbojpeg)
import_library(gtest_main googletest gmock gtest_main gtest)

# Debian's libavcodec brings in libraries that leak whenever they are unloaded, so whatever links it stays loaded.
if(NOT WIN32)
  target_link_options(avcodec INTERFACE LINKER:-z,nodelete)
endif()

# The engine loads turbojpeg from its own folder.
file(MAKE_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
if(WIN32)
  file(COPY ${VANTU_DEPENDENCIES}/turbojpeg/bin/turbojpeg.dll DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
else()
  import_library(isal isal isal)
  get_target_property(turbojpeg_file turbojpeg INTERFACE_LINK_LIBRARIES)
  file(CREATE_LINK ${turbojpeg_file} ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/turbojpeg.so SYMBOLIC)
endif()

set(VANTU_SANITIZER "" CACHE STRING "address, thread, fuzzer or nothing")

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)

include_directories(include source libs)

add_compile_options(-fno-exceptions -fno-rtti -Wall -Wextra -Werror -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GetProcAddress needs the first; GCC 12 gives the others for correct uses of std::string and std::vector.
  add_compile_options(-Wno-cast-function-type -Wno-restrict -Wno-stringop-overflow -Wno-stringop-overread)
elseif(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # Checks the locks against what the code says they guard (core/os/thread_annotations.h). GCC has no such check.
  add_compile_options(-Wthread-safety)
endif()

if(WIN32)
  # The declarations of newer systems are for what is looked up at run time; a test checks the imports.
  add_compile_definitions(NOMINMAX UNICODE _UNICODE _WIN32_WINNT=0x0A00)
  add_compile_options(-Wa,-mbig-obj)
  add_link_options(-static)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/wine)
else()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  set(CMAKE_CXX_VISIBILITY_PRESET hidden)
  set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
  add_compile_options($<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>) # Such symbols would keep a library from unloading.
  add_link_options(-fuse-ld=lld -pthread LINKER:--as-needed)
endif()

if(VANTU_SANITIZER)
  if(VANTU_SANITIZER STREQUAL "thread")
    set(sanitizers -fsanitize=thread)
  else()
    # The two checks left out need run-time type information.
    set(sanitizers -fsanitize=address,undefined -fno-sanitize=vptr,function -fno-sanitize-recover=all)
  endif()
  add_compile_options(-O1 -gline-tables-only -gdwarf-4 -fno-omit-frame-pointer ${sanitizers})
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
  add_link_options(${sanitizers})
  if(VANTU_SANITIZER STREQUAL "fuzzer")
    add_compile_options(-fsanitize=fuzzer-no-link)
  endif()
else()
  add_compile_options(-O2 -fvect-cost-model=dynamic)
endif()

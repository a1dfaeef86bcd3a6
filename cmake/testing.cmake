# The functions that declare tests, fuzzers and benchmarks. docs/building.md describes their arguments.
# The scripts build the targets tests, tests.<area>, benchmarks, benchmarks.<area> and fuzzers.

file(STRINGS ${PROJECT_SOURCE_DIR}/scripts/lib/areas.txt VANTU_AREAS)
add_custom_target(fuzzers)
foreach(group tests benchmarks)
  add_custom_target(${group})
  foreach(area IN LISTS VANTU_AREAS)
    add_custom_target(${group}.${area})
    add_dependencies(${group} ${group}.${area})
  endforeach()
endforeach()

# What scripts/bench and scripts/fuzz run: one "area program" line each.
file(WRITE ${PROJECT_BINARY_DIR}/benchmarks.txt "")
file(WRITE ${PROJECT_BINARY_DIR}/fuzzers.txt "")

function(vantu_add_area_program name)
  if(NOT arg_AREA IN_LIST VANTU_AREAS)
    message(FATAL_ERROR "${name}: AREA must be one of ${VANTU_AREAS}")
  endif()
  add_executable(${name} EXCLUDE_FROM_ALL ${arg_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  vantu_configure_target(${name} PRIVATE)
endfunction()

# Makes the program a CTest entry of its area; further arguments go to the program.
function(vantu_register_test name)
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 300)
  endif()
  if(WIN32)
    set(launcher ${CMAKE_CROSSCOMPILING_EMULATOR})
  else()
    set(launcher ${PROJECT_SOURCE_DIR}/scripts/lib/run-native)
  endif()
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    math(EXPR arg_TIMEOUT "${arg_TIMEOUT} * 3") # It may run under emulation.
  endif()
  add_test(NAME ${name} COMMAND ${launcher} $<TARGET_FILE:${name}> ${ARGN}
           WORKING_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
  list(APPEND arg_ENVIRONMENT VANTU_TEST_TIMEOUT=${arg_TIMEOUT}) # for the watchdog in tests/support
  set_tests_properties(${name} PROPERTIES LABELS ${arg_AREA} TIMEOUT ${arg_TIMEOUT} ENVIRONMENT "${arg_ENVIRONMENT}")
  add_dependencies(tests.${arg_AREA} ${name})
endfunction()

function(vantu_add_test name)
  vantu_parse_target("TSAN" "AREA;TIMEOUT" "ENVIRONMENT")
  vantu_add_area_program(${name})
  target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/watchdog.cpp
                                 ${PROJECT_SOURCE_DIR}/tests/support/hang.cpp)
  target_link_libraries(${name} PRIVATE $<TARGET_NAME_IF_EXISTS:vantu_test_support> gtest_main)
  # Optimising GoogleTest's macros would take longer than running them.
  target_compile_options(${name} PRIVATE -O0 -Wno-dangling-else)
  if(arg_TSAN OR NOT VANTU_SANITIZER STREQUAL "thread")
    vantu_register_test(${name})
  endif()
endfunction()

function(vantu_add_fuzzer name)
  vantu_parse_target("" "AREA;TIMEOUT" "ENVIRONMENT")
  if(NOT VANTU_SANITIZER MATCHES "^(address|fuzzer)$")
    return()
  endif()
  vantu_add_area_program(${name})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  vantu_register_test(${name} -runs=0 ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/${name})
  add_dependencies(fuzzers ${name})
  file(APPEND ${PROJECT_BINARY_DIR}/fuzzers.txt "${arg_AREA} ${name}\n")
endfunction()

function(vantu_add_bench name)
  vantu_parse_target("" "AREA" "")
  if(WIN32 AND NOT arg_ONLY)
    return()
  endif()
  vantu_add_area_program(${name})
  target_link_libraries(${name} PRIVATE vantu_bench_support)
  add_dependencies(benchmarks.${arg_AREA} ${name})
  file(APPEND ${PROJECT_BINARY_DIR}/benchmarks.txt "${arg_AREA} ${name}\n")
endfunction()

# Tests the imports and exports of a DLL that is part of the product, with the tests of the area it belongs to.
function(vantu_check_shipped_dll name)
  set(area core)
  if(arg_AREA)
    set(area ${arg_AREA})
  endif()
  add_test(NAME ${name}_dll_check COMMAND ${PROJECT_SOURCE_DIR}/scripts/lib/check-dll $<TARGET_FILE:${name}>)
  set_tests_properties(${name}_dll_check PROPERTIES LABELS ${area})
  add_dependencies(tests.${area} ${name})
endfunction()

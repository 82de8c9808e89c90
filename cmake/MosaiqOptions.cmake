# Compiler settings shared by every target of the project.
set(MOSAIQ_SANITIZE "" CACHE STRING "Sanitizers to build with: 'address;undefined' or 'thread'")
option(MOSAIQ_TESTS "Build the tests (GoogleTest and the checks CTest runs)" ON)
option(MOSAIQ_BENCHMARKS "Build the benchmarks" ON)
option(MOSAIQ_FUZZ "Build the libFuzzer targets of tests/fuzz (clang only)" OFF)

add_compile_options(-Wall -Wextra)
if(MOSAIQ_SANITIZE)
  foreach(san IN LISTS MOSAIQ_SANITIZE)
    add_compile_options(-fsanitize=${san})
    add_link_options(-fsanitize=${san})
  endforeach()
  add_compile_options(-fno-omit-frame-pointer)
  if("undefined" IN_LIST MOSAIQ_SANITIZE)
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
endif()
# libFuzzer learns from the coverage of the code under test, not only of the fuzz target's
# own file: every target of a fuzz build is compiled with the coverage it reads.
if(MOSAIQ_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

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

# A compiler cache where ccache is installed, so that a clean tree, or a clone in another
# folder, compiles only what changed. Paths under the source folder are hashed relative to
# it, and the working folder is left out of the hash, so every clone shares one cache (the
# debugging information of a hit names the folder of its first compile). A miss takes the
# headers it read from the compiler's dependency file rather than running the preprocessor
# once more (depend mode: a fifth of the compile time less than without). GCC's precompiled
# toolkit headers need the sloppiness ccache's manual gives for them; clang's name the
# header's full path in the options that read them, so with clang each clone would miss
# on every file that uses them: there the headers are read as they are instead.
option(MOSAIQ_CCACHE "Compile through ccache where it is installed" ON)
if(MOSAIQ_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(MOSAIQ_CCACHE_PROGRAM ccache)
  if(MOSAIQ_CCACHE_PROGRAM)
    set(CMAKE_CXX_COMPILER_LAUNCHER env "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}" CCACHE_NOHASHDIR=1
      CCACHE_DEPEND=1 CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      "${MOSAIQ_CCACHE_PROGRAM}")
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      set(CMAKE_DISABLE_PRECOMPILE_HEADERS ON)
    endif()
  endif()
endif()

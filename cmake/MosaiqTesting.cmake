# mosaiq_add_gtest(<target> SOURCES ... LIBS ... [LABELS ...] [LABELLED_ONLY <filter>]
#                  [SWEEPS <filter>] [GUI])
# Builds a GoogleTest executable and registers each of its tests with CTest.
# GUI tests run on Qt's offscreen platform. The label 'tsan' marks the tests that
# CI also runs under ThreadSanitizer; 'long' marks on-demand runs. With LABELLED_ONLY,
# only the tests that match the GoogleTest filter carry the labels; the others are
# registered without them. SWEEPS names the exhaustive runs (every board of a size, every
# seed): they carry the label 'sweep' alone, and the sanitizer runs leave them out, which
# keep the same executable's smaller tests of those paths. A sweep is never one of the
# LABELLED_ONLY tests.
# Each label has a build target, tests-<label>, that builds the executables of its tests
# and nothing else the tree holds: a sanitizer tree builds only what it runs.
include(GoogleTest)
find_package(GTest REQUIRED)

function(mosaiq_add_gtest target)
  cmake_parse_arguments(ARG "GUI" "LABELLED_ONLY;SWEEPS" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  # Compiled as one unit: the test framework's and the toolkit's headers and templates,
  # most of each file's compile time, are then read and instantiated once per executable.
  mosaiq_unity_build(${target})
  foreach(label IN LISTS ARG_LABELS)
    if(NOT TARGET tests-${label})
      add_custom_target(tests-${label})
    endif()
    add_dependencies(tests-${label} ${target})
  endforeach()
  # An empty property value would swallow the next property's name, so each is added
  # only when it has a value.
  set(properties "")
  if(ARG_GUI)
    list(APPEND properties ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
  set(labelled "${properties}")
  if(ARG_LABELS)
    list(APPEND labelled LABELS "${ARG_LABELS}")
  endif()
  # GoogleTest filters: positive patterns, then after '-' the negative ones.
  set(but_sweeps "")
  set(or_sweeps "")
  if(ARG_SWEEPS)
    set(swept "${properties}")
    list(APPEND swept LABELS sweep)
    mosaiq_discover_gtests(${target} "${ARG_SWEEPS}" "${swept}")
    set(but_sweeps "-${ARG_SWEEPS}")
    set(or_sweeps ":${ARG_SWEEPS}")
  endif()
  if(ARG_LABELLED_ONLY)
    mosaiq_discover_gtests(${target} "${ARG_LABELLED_ONLY}${but_sweeps}" "${labelled}")
    mosaiq_discover_gtests(${target} "-${ARG_LABELLED_ONLY}${or_sweeps}" "${properties}")
  else()
    mosaiq_discover_gtests(${target} "${but_sweeps}" "${labelled}")
  endif()
endfunction()

# mosaiq_discover_gtests(<target> <filter> <properties>): the tests of <target> that match
# the GoogleTest filter (all when it is empty), each with the given test properties.
function(mosaiq_discover_gtests target filter properties)
  set(options "")
  if(filter)
    list(APPEND options TEST_FILTER "${filter}")
  endif()
  if(properties)
    list(APPEND options PROPERTIES ${properties})
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    ${options})
endfunction()

# mosaiq_build_paths(<target> <name> <path> [<name> <path> ...]): defines each <name> as a
# `const char[]` holding <path> (generator expressions allowed) in a file of the target's
# own, compiled apart from the rest: the tree's full path in a compile definition would
# have a compiler cache miss every file it reaches in each clone of the tree. The sources
# declare what they use: extern const char <name>[];
function(mosaiq_build_paths target)
  set(content "")
  set(args "${ARGN}") # quoted: an empty path stays one
  list(LENGTH args count)
  while(count GREATER 1)
    list(POP_FRONT args name path)
    string(APPEND content "extern const char ${name}[];\nconst char ${name}[] = \"${path}\";\n")
    math(EXPR count "${count} - 2")
  endwhile()
  set(file "${CMAKE_CURRENT_BINARY_DIR}/${target}_paths.cpp")
  file(GENERATE OUTPUT "${file}" CONTENT "${content}")
  target_sources(${target} PRIVATE "${file}")
  set_source_files_properties("${file}" PROPERTIES GENERATED ON SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# mosaiq_unity_build(<target>): compiles the target's C++ sources as one unit, but for those
# marked SKIP_UNITY_BUILD_INCLUSION, which are compiled on their own. CMake's own unity
# files name each source by its full path, so they differ from clone to clone and a
# compiler cache never serves one clone's compile to another; this unit includes each
# source by its path under the source folder instead. It is written when the calling
# folder has been read, once the folder has marked its sources.
function(mosaiq_unity_build target)
  cmake_language(EVAL CODE "cmake_language(DEFER CALL mosaiq_write_unity [[${target}]])")
endfunction()

function(mosaiq_write_unity target)
  get_target_property(sources ${target} SOURCES)
  set(own "")
  set(includes "")
  foreach(source IN LISTS sources)
    get_source_file_property(skip "${source}" SKIP_UNITY_BUILD_INCLUSION)
    if(skip OR NOT source MATCHES "[.](cc|cpp|cxx)$")
      list(APPEND own "${source}")
    else()
      get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
      file(RELATIVE_PATH path "${PROJECT_SOURCE_DIR}" "${path}")
      string(APPEND includes "#include \"${path}\"\n")
    endif()
  endforeach()
  set(unit "${CMAKE_CURRENT_BINARY_DIR}/${target}_unity.cxx")
  file(CONFIGURE OUTPUT "${unit}" CONTENT "${includes}")
  set_property(TARGET ${target} PROPERTY SOURCES "${unit}" ${own})
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}")
endfunction()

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
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON)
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

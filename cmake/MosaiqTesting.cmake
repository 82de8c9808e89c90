# mosaiq_add_gtest(<target> SOURCES ... LIBS ... [LABELS ...] [GUI])
# Builds a GoogleTest executable and registers each of its tests with CTest.
# GUI tests run on Qt's offscreen platform. The label 'tsan' marks the tests that
# CI also runs under ThreadSanitizer; 'long' marks on-demand runs.
include(GoogleTest)
find_package(GTest REQUIRED)

function(mosaiq_add_gtest target)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  # An empty property value would swallow the next property's name, so each is added
  # only when it has a value.
  set(properties "")
  if(ARG_LABELS)
    list(APPEND properties LABELS "${ARG_LABELS}")
  endif()
  if(ARG_GUI)
    list(APPEND properties ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
  set(discover_properties "")
  if(properties)
    set(discover_properties PROPERTIES ${properties})
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    ${discover_properties})
endfunction()

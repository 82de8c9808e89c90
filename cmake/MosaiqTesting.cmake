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
  set(env "")
  if(ARG_GUI)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${ARG_LABELS}" ENVIRONMENT "${env}")
endfunction()

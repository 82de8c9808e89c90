// A few randomised sequences against the real dialog, short enough for every test run and
// for ThreadSanitizer.

#include "platform/window/TestSupport.h"
#include "res/Resources.h"
#include "tests/stress/StressDriver.h"

#include <gtest/gtest.h>

#include <iostream>

namespace mosaiq_stress {
namespace {

TEST(DialogStress, ShortRunKeepsBoardTablesAndTilesInStep) {
    afxtest::InitTestApplication();
    RegisterMosaiqResources();
    StressConfig defaults;
    defaults.sequences = 6;
    const StressFigures figures = RunStress(ConfigFromEnvironment(defaults));
    std::cout << Summary(figures) << std::endl;
    for (const std::string& failure : figures.failures) {
        ADD_FAILURE() << failure;
    }
}

} // namespace
} // namespace mosaiq_stress

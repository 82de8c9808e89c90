// The long stress run, on demand: 1000 randomised sequences against the real dialog.

#include "platform/window/TestSupport.h"
#include "res/Resources.h"
#include "tests/stress/StressDriver.h"

#include <gtest/gtest.h>

#include <iostream>

namespace mosaiq_stress {
namespace {

TEST(DialogStressLong, ThousandSequencesKeepBoardTablesAndTilesInStep) {
    afxtest::InitTestApplication();
    RegisterMosaiqResources();
    StressConfig defaults;
    defaults.sequences = 1000;
    defaults.maxFailingSequences = 10;
    const StressFigures figures = RunStress(ConfigFromEnvironment(defaults));
    std::cout << Summary(figures) << std::endl;
    for (const std::string& failure : figures.failures) {
        ADD_FAILURE() << failure;
    }
}

} // namespace
} // namespace mosaiq_stress

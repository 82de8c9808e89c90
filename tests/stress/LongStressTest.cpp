// The long stress run, on demand: 1000 randomised sequences against the real dialog.

#include "tests/stress/StressDriver.h"

#include <gtest/gtest.h>

namespace mosaiq_stress {
namespace {

TEST(DialogStressLong, ThousandSequencesKeepBoardTablesAndTilesInStep) {
    StressConfig defaults;
    defaults.sequences = 1000;
    defaults.maxFailingSequences = 10;
    RunStressTest(defaults);
}

} // namespace
} // namespace mosaiq_stress

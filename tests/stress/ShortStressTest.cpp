// A few randomised sequences against the real dialog, short enough for every test run and
// for ThreadSanitizer.

#include "tests/stress/StressDriver.h"

#include <gtest/gtest.h>

namespace mosaiq_stress {
namespace {

TEST(DialogStress, ShortRunKeepsBoardTablesAndTilesInStep) {
    StressConfig defaults;
    defaults.sequences = 6;
    RunStressTest(defaults);
}

} // namespace
} // namespace mosaiq_stress

// The stress run's entry points: the settings from the environment, the run of the
// sequences and the body of a stress test.

#include "tests/stress/StressDriver.h"

#include "platform/window/TestSupport.h"
#include "res/Resources.h"
#include "tests/stress/SequenceRun.h"
#include "tests/stress/Watchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <utility>

namespace mosaiq_stress {
namespace {

// Gives the fallback when the variable is unset, empty or has anything after the digits: "12x"
// stops the parse at the x, so it counts as no number at all.
std::uint32_t EnvNumber(const char* name, std::uint32_t fallback) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return fallback;
    }
    char* end = nullptr;
    const unsigned long parsed = std::strtoul(value, &end, 10);
    return (end != nullptr && *end == '\0') ? static_cast<std::uint32_t>(parsed) : fallback;
}

} // namespace

// Each setting's current value serves as its own fallback, so an unset variable leaves it
// unchanged.
StressConfig ConfigFromEnvironment(StressConfig config) {
    config.sequences = static_cast<int>(
        EnvNumber("MOSAIQ_STRESS_SEQUENCES", static_cast<std::uint32_t>(config.sequences)));
    config.baseSeed = EnvNumber("MOSAIQ_STRESS_SEED", config.baseSeed);
    config.stepLimitSeconds = static_cast<int>(
        EnvNumber("MOSAIQ_STRESS_STEP_LIMIT", static_cast<std::uint32_t>(config.stepLimitSeconds)));
    return config;
}

// One watchdog and one set of figures serve all the sequences. Both are declared before the loop
// because every SequenceRun keeps references to them.
StressFigures RunStress(const StressConfig& config) {
    StressFigures figures;
    Watchdog watchdog{std::chrono::seconds(config.stepLimitSeconds)};
    const bool verbose = EnvNumber("MOSAIQ_STRESS_VERBOSE", 0) != 0;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < config.sequences; ++i) {
        // Sequence i can be replayed alone by making its seed the base seed. With the default
        // settings, sequence 0 has seed 20240601, which leaves 1 when divided by 8, so it runs
        // with short delays; sequence 2 has 20240603, which leaves 3, the offset, and runs with
        // the real ones.
        const std::uint32_t seed = config.baseSeed + static_cast<std::uint32_t>(i);
        // The kind follows from the seed, so a seed replays with the same delays.
        const bool real =
            config.realDelayEvery > 0 &&
            static_cast<int>(seed % static_cast<std::uint32_t>(config.realDelayEvery)) ==
                config.realDelayOffset;
        SequenceRun run(i, seed, real, watchdog, figures);
        const Clock::time_point sequenceStart = Clock::now();
        std::string failure = run.Run();
        if (verbose) {
            std::fprintf(stderr, "%s\n  %.0f ms\n", run.Report().c_str(), MsSince(sequenceStart));
        }
        if ((i + 1) % 50 == 0) {
            std::fprintf(stderr, "stress: %d of %d sequences, %.0f s\n", i + 1, config.sequences,
                         std::chrono::duration<double>(Clock::now() - start).count());
        }
        if (!failure.empty()) {
            figures.failures.push_back(std::move(failure));
            // Checked after the failure is stored, so the one that reaches the limit is reported
            // too.
            if (static_cast<int>(figures.failures.size()) >= config.maxFailingSequences) {
                break;
            }
        }
    }
    figures.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return figures;
}

// The window layer and the resources must be in place before the first dialog opens. Failures are
// added without ending the test, so each report reaches the log.
void RunStressTest(const StressConfig& defaults) {
    afxtest::InitTestApplication();
    RegisterMosaiqResources();
    const StressFigures figures = RunStress(ConfigFromEnvironment(defaults));
    std::cout << Summary(figures) << std::endl;
    for (const std::string& failure : figures.failures) {
        ADD_FAILURE() << failure;
    }
}

} // namespace mosaiq_stress

#pragma once
// Randomised stress of the real puzzle dialog on the offscreen platform: sequences of
// user actions, timer expiries, About boxes and closes at random moments, with the board,
// the dialog's tables and the tile windows checked after every step and a watchdog that
// aborts the process when a step hangs.
//
// Every sequence has its own seed (printed with any failure). The seed fixes which
// actions are chosen and when; the threads' timing still varies from run to run, so a
// seed replays the same script, not necessarily the same interleaving.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace mosaiq_stress {

struct StressConfig {
    int sequences = 6;
    std::uint32_t baseSeed = 20240601; // sequence i runs with seed baseSeed + i
    int stepLimitSeconds = 20;         // the watchdog's bound on any single step
    // Every realDelayEvery-th sequence (from index realDelayOffset) runs with the
    // program's own delays (10 ms slide pauses, the 4000 ms Auto-Run wait); the others
    // with slides of no pause and Auto-Run waits of a few milliseconds.
    int realDelayEvery = 8;
    int realDelayOffset = 3;
    // Give up after this many failing sequences (each is reported in full).
    int maxFailingSequences = 3;
};

// Overrides from the environment: MOSAIQ_STRESS_SEQUENCES, MOSAIQ_STRESS_SEED,
// MOSAIQ_STRESS_STEP_LIMIT (seconds).
StressConfig ConfigFromEnvironment(StressConfig defaults);

struct StressFigures {
    int sequences = 0;
    long steps = 0;
    long refused = 0; // actions a user could not have taken at that moment (disabled, hidden)
    long solvesStarted = 0;
    long solvesEnded = 0;
    long moves = 0;
    long aboutBoxes = 0;
    double seconds = 0;
    double longestCloseMs = 0;
    // "close by Esc during the Auto-Run wait" -> count
    std::map<std::string, int> closes;
    std::vector<std::string> failures; // one full report per failing sequence
};

// Runs the sequences on the calling thread, which must be the user-interface thread the
// window layer was started on (afxtest::InitTestApplication). With MOSAIQ_STRESS_VERBOSE
// set to a number other than 0, every sequence's steps and time go to standard error.
StressFigures RunStress(const StressConfig& config);

// One line of figures, for the test log.
std::string Summary(const StressFigures& figures);

// The body of a stress test: starts the window layer on the calling thread, runs the
// sequences of `defaults` as the environment overrides it, prints the summary and reports
// each failing sequence as a test failure.
void RunStressTest(const StressConfig& defaults);

} // namespace mosaiq_stress

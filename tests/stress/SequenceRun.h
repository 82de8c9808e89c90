#pragma once
// One sequence of the stress run: the real dialog in its modal loop, a seeded script of
// user actions and waits inside it, a check after every step and a close at an aimed
// moment. Its parts: the script and the checks (SequenceRun.cpp), the actions and waits
// (Actions.cpp), the close (Closes.cpp) and the step log with its reports (Report.cpp).

#include "tests/stress/SolveObserver.h"
#include "tests/stress/StressDriver.h"
#include "tests/stress/Watchdog.h"

#include "platform/window/Afx.h"
#include "platform/window/TestSupport.h"
#include "ui/PuzzleDlg.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

namespace mosaiq_stress {

using std::chrono::milliseconds;

inline double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

enum class Action {
    kSolve,
    kReset,
    kTile,
    kPicture,
    kAutoRun,
    kOwnTimer,
    kOtherTimer,
    kAbout,
    kLoadBoard,
    kWait,
};

enum class WaitKind { kPending, kBriefly, kMoves, kWorkBegun, kEndBegun, kIdle, kTimerArmed };

enum class CloseKind { kEscape, kCloseBox, kMenuClose, kOk };

enum class Moment { kAnywhere, kIdle, kStart, kMidSlide, kEnd, kAutoRunWait };

// "Esc", "close box", ...
const char* CloseName(CloseKind kind);

class SequenceRun {
public:
    SequenceRun(int index, std::uint32_t seed, bool realDelays, Watchdog& watchdog,
                StressFigures& figures)
        : m_index(index), m_seed(seed), m_real(realDelays), m_rng(seed), m_watchdog(watchdog),
          m_figures(figures) {
        m_slideDelay = m_real ? SLIDE_STEP_DELAY_MS : static_cast<DWORD>(Pick({0, 0, 0, 1}));
        m_autoRunDelay = m_real ? 4000u : static_cast<UINT>(Pick({0, 1, 5, 20, 60}));
        m_steps = m_real ? Between(3, 8) : Between(6, 30);
    }

    // The full report of what went wrong, or empty.
    std::string Run();
    // The sequence and every step it took.
    std::string Report() const;

private:
    // ---- randomness
    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_rng); }
    bool Chance(double p) { return std::bernoulli_distribution(p)(m_rng); }
    int Pick(std::initializer_list<int> values) {
        return *(values.begin() + Between(0, static_cast<int>(values.size()) - 1));
    }
    Action PickAction();
    // The solved board with the blank walked `moves` random steps.
    std::vector<std::int32_t> RandomNearSolvedBoard(int moves);

    // ---- the script inside the modal loop
    void Script(CPuzzleDlg& dlg);
    void DoAction(CPuzzleDlg& dlg, Action action);
    void DoWait(CPuzzleDlg& dlg, WaitKind kind);
    void AboutScript(CPuzzleDlg& dlg, CDialog& about);
    void PrepareMoment(CPuzzleDlg& dlg, Moment moment);
    void Close(CPuzzleDlg& dlg);

    // ---- checks
    void CheckAfterStep(CPuzzleDlg& dlg);
    void Fail(const std::string& problem);

    // ---- helpers
    milliseconds Cap() const { return milliseconds(m_real ? 4000 : 1500); }
    bool PumpUntil(const std::function<bool()>& done, milliseconds cap) {
        return afxtest::PumpUntil(done, std::min(cap, Cap()));
    }
    // Each entry says how long the step took when that was long enough to matter.
    void Log(std::string entry);
    void Refused() { ++m_figures.refused; }
    std::string Context(const std::string& now) const;
    std::string Header() const;
    // The logged steps from number first + 1 on, a line each.
    std::string StepLines(std::size_t first) const;
    std::string ReplayLine() const;

    const int m_index;
    const std::uint32_t m_seed;
    const bool m_real;
    std::mt19937 m_rng;
    Watchdog& m_watchdog;
    StressFigures& m_figures;
    DWORD m_slideDelay = 0;
    UINT m_autoRunDelay = 0;
    int m_steps = 0;

    SolveObserver m_observer;
    std::vector<std::string> m_log;
    Clock::time_point m_lastLog = Clock::now();
    std::string m_failure;
    CloseKind m_closeKind = CloseKind::kEscape;
    std::string m_closeMoment;
    bool m_startedJustNow = false; // the close follows a start with no work begun yet
    Clock::time_point m_closeStart;
};

} // namespace mosaiq_stress

// Closing the dialog: aiming the close at a moment of the solve, naming that moment, and
// the close itself.

#include "tests/stress/SequenceRun.h"

#include "res/Resource.h"

#include <iterator>

namespace mosaiq_stress {

const char* CloseName(CloseKind kind) {
    switch (kind) {
    case CloseKind::kEscape:
        return "Esc";
    case CloseKind::kCloseBox:
        return "close box";
    case CloseKind::kMenuClose:
        return "context menu Close";
    case CloseKind::kOk:
        return "OK";
    }
    return "?";
}

void SequenceRun::PrepareMoment(CPuzzleDlg& dlg, Moment moment) {
    const HWND hDlg = dlg.GetSafeHwnd();
    auto solving = [&] { return dlg.IsSolveInProgress(); };
    auto startSolve = [&](int moves) {
        // A short solve of a board a few moves from home, so its end comes soon.
        if (!solving()) {
            const std::vector<std::int32_t> board = RandomNearSolvedBoard(moves);
            dlg.LoadBoard(board.data());
            afxtest::ClickDlgItem(dlg, IDC_SOLVE_PUZZLE);
        }
    };
    std::string entry;
    switch (moment) {
    case Moment::kAnywhere:
        return;
    case Moment::kIdle:
        entry = "aim the close at an idle moment";
        PumpUntil([&] { return !solving(); }, Cap());
        break;
    case Moment::kStart: {
        entry = "aim the close at the start of a solve";
        const bool wasSolving = solving();
        startSolve(Between(4, 20));
        m_startedJustNow = !wasSolving && solving();
        break;
    }
    case Moment::kMidSlide: {
        entry = "aim the close at the middle of a slide";
        startSolve(Between(6, 20));
        const int target = m_observer.moves.load() + Between(1, 3);
        PumpUntil([&] { return m_observer.moves.load() >= target || !solving(); }, Cap());
        break;
    }
    case Moment::kEnd: {
        entry = "aim the close at the end of a solve";
        const int target = m_observer.threadEnds.load() + 1;
        startSolve(Between(1, 6));
        PumpUntil([&] { return m_observer.threadEnds.load() >= target; }, Cap());
        break;
    }
    case Moment::kAutoRunWait: {
        entry = "aim the close at the Auto-Run wait";
        if (!solving() && !afxtest::IsTimerArmed(hDlg, dlg.TimerId())) {
            const std::vector<std::int32_t> board = RandomNearSolvedBoard(Between(1, 6));
            dlg.LoadBoard(board.data());
            // Checking Auto-Run while idle starts the solve; if it was checked, Solve does.
            if (dlg.IsDlgButtonChecked(IDC_AUTO_RUN) == BST_CHECKED) {
                afxtest::ClickDlgItem(dlg, IDC_SOLVE_PUZZLE);
            } else {
                afxtest::ClickDlgItem(dlg, IDC_AUTO_RUN);
            }
        }
        PumpUntil([&] { return afxtest::IsTimerArmed(hDlg, dlg.TimerId()); }, Cap());
        const int into = Between(0, static_cast<int>(std::min<UINT>(m_autoRunDelay, 3000)));
        PumpUntil([] { return false; }, milliseconds(into));
        break;
    }
    }
    Log(entry);
}

void SequenceRun::Close(CPuzzleDlg& dlg) {
    const HWND hDlg = dlg.GetSafeHwnd();
    if (m_failure.empty()) {
        constexpr Moment moments[] = {Moment::kAnywhere,   Moment::kAnywhere, Moment::kIdle,
                                      Moment::kStart,      Moment::kMidSlide, Moment::kEnd,
                                      Moment::kAutoRunWait};
        const Moment moment = moments[Between(0, static_cast<int>(std::size(moments)) - 1)];
        m_watchdog.Begin(Context("getting ready to close"));
        PrepareMoment(dlg, moment);
        m_watchdog.End();
    }

    // Where the dialog stands as the close begins.
    // The observer hears each notification just before the dialog does, in the worker's
    // order, so its counts tell the phase of the solve in progress.
    if (dlg.IsSolveInProgress()) {
        if (m_startedJustNow) {
            // No event has been handled since the start, so the worker's OnWorkBegin has
            // not reached the controls yet, whatever the worker itself has done.
            m_closeMoment = "at the start of a solve";
        } else if (m_observer.workBegins.load() > m_observer.threadEnds.load()) {
            m_closeMoment = "during a solve";
        } else if (m_observer.last.load() == SolveObserver::kEnd) {
            m_closeMoment = "at the end of a solve";
        } else {
            m_closeMoment = "at the start of a solve";
        }
    } else if (afxtest::IsTimerArmed(hDlg, dlg.TimerId())) {
        m_closeMoment = "in the Auto-Run wait";
    } else {
        m_closeMoment = "while idle";
    }

    constexpr CloseKind kinds[] = {CloseKind::kEscape, CloseKind::kCloseBox, CloseKind::kMenuClose,
                                   CloseKind::kOk};
    m_closeKind = m_failure.empty() ? kinds[Between(0, 3)] : CloseKind::kEscape;
    std::string entry = std::string("close by ") + CloseName(m_closeKind) + " " + m_closeMoment;
    m_watchdog.Begin(Context(entry + " (the close, up to the dialog's destruction)"));
    m_closeStart = Clock::now();
    bool done = false;
    switch (m_closeKind) {
    case CloseKind::kEscape:
        done = afxtest::PressEscape(hDlg);
        break;
    case CloseKind::kCloseBox:
        done = afxtest::PressCloseBox(hDlg);
        break;
    case CloseKind::kMenuClose:
        done = afxtest::ChooseContextMenuItem(hDlg, SC_CLOSE);
        break;
    case CloseKind::kOk:
        done = afxtest::ClickDlgItem(dlg, IDOK);
        if (!done) {
            // OK is disabled during a solve: a user would close some other way.
            entry += " - refused (disabled), Esc instead";
            Refused();
            m_closeKind = CloseKind::kEscape;
            done = afxtest::PressEscape(hDlg);
        }
        break;
    }
    if (!done) {
        Fail(std::string("closing by ") + CloseName(m_closeKind) + " was refused");
    }
    Log(entry);
    m_figures.steps++;
    // The watchdog stays armed until the dialog has been destroyed (Run).
}

} // namespace mosaiq_stress

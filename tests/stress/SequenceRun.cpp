// A sequence from the dialog's opening to its destruction, and the checks after each step.

#include "tests/stress/SequenceRun.h"

#include "board/Board.h"
#include "res/Resource.h"
#include "tests/support/Boards.h"
#include "tests/support/DialogChecks.h"

#include <sstream>

namespace mosaiq_stress {
namespace {

// A close takes milliseconds, a cancelled solve included; seconds mean something waited
// for what should have been refused or woken.
constexpr double kSlowCloseMs = 3000;

} // namespace

// Brackets one dialog's whole life with counts of live objects, so whatever the dialog leaves
// behind shows up against zero. The order matters: open, script, close, destruction, and then the
// figures and final checks, which rely on the dialog and its workers being gone.
std::string SequenceRun::Run() {
    m_figures.sequences++;
    const afxtest::LiveObjects before = afxtest::GetLiveObjects();
    // Leftovers found here belong to something earlier. Going on would blame this sequence for
    // them in the count at the end, so it stops before a dialog exists.
    if (before.windows != 0 || before.bitmaps != 0 || before.dcs != 0 || before.timers != 0) {
        Fail("windows, bitmaps, device contexts or timers were left from before this sequence");
        return m_failure;
    }
    INT_PTR result = 0;
    double closeMs = 0;
    {
        CPuzzleDlg dlg;
        dlg.SetSlideStepDelay(m_slideDelay);
        dlg.SetAutoRunDelay(m_autoRunDelay);
        // Ahead of the dialog on both lists: the dialog registers itself when it opens.
        dlg.Solution().m_threadEvents.Register(static_cast<IThreadEvents*>(&m_observer));
        dlg.Solution().m_moveEvents.Register(static_cast<ITileMoveEvents*>(&m_observer));
        // Covers the opening only: Script disarms the watchdog as its first act, once the modal
        // loop is running.
        m_watchdog.Begin(Context("opening the dialog"));
        result = afxtest::RunModal(dlg, [&](CDialog&) { Script(dlg); });
        // The dialog's destructor joins every worker it started: part of the close.
    }
    // A default time point means no close was timed. closeMs then stays 0 and cannot trip the
    // limit below.
    if (m_closeStart != Clock::time_point()) {
        closeMs = MsSince(m_closeStart);
    }
    // Comes after the block that holds dlg, so a watch still armed at the close also covers the
    // joins in the destructor.
    m_watchdog.End();

    // The figures are added ahead of the checks, so a sequence that fails below is still counted.
    m_figures.closes[std::string("close by ") + CloseName(m_closeKind) + " " + m_closeMoment]++;
    m_figures.longestCloseMs = std::max(m_figures.longestCloseMs, closeMs);
    m_figures.solvesStarted += m_observer.threadBegins.load();
    m_figures.solvesEnded += m_observer.threadEnds.load();
    m_figures.moves += m_observer.moves.load();

    // Catches what the observer reported after the last step's check, for example during a solve
    // that the close cut short.
    if (const std::string problem = m_observer.TakeProblem(); !problem.empty()) {
        Fail(problem);
    }
    if (closeMs > kSlowCloseMs) {
        Fail("the close took " + std::to_string(static_cast<long>(closeMs)) + " ms");
    }
    // Only OK ends with IDOK; Esc, the close box and the menu's close all count as a cancel.
    const INT_PTR expected = m_closeKind == CloseKind::kOk ? IDOK : IDCANCEL;
    if (m_failure.empty() && result != expected) {
        Fail(std::string("closing by ") + CloseName(m_closeKind) + " ended the dialog with " +
             std::to_string(result) + " instead of " + std::to_string(expected));
    }
    const afxtest::LiveObjects after = afxtest::GetLiveObjects();
    if (after.windows != 0 || after.buttons != 0 || after.bitmaps != 0 || after.dcs != 0 ||
        after.timers != 0 || g_board != nullptr) {
        std::ostringstream out;
        out << "after the close these remain: windows " << after.windows << ", buttons "
            << after.buttons << ", bitmaps " << after.bitmaps << ", device contexts " << after.dcs
            << ", timers " << after.timers << ", board " << (g_board ? "allocated" : "freed");
        Fail(out.str());
    }
    return m_failure;
}

// Runs inside the modal loop. The first failure ends the steps early, but Close still follows, as
// the dialog is open either way.
void SequenceRun::Script(CPuzzleDlg& dlg) {
    m_watchdog.End();
    for (int step = 0; step < m_steps && m_failure.empty(); ++step) {
        const Action action = PickAction();
        DoAction(dlg, action);
        m_figures.steps++;
        CheckAfterStep(dlg);
    }
    Close(dlg);
}

// The observer's findings and the button's text can be checked at any time. The rest needs a board
// at rest, so it comes after the test for a running solve.
void SequenceRun::CheckAfterStep(CPuzzleDlg& dlg) {
    if (std::string problem = m_observer.TakeProblem(); !problem.empty()) {
        Fail(problem);
        return;
    }
    std::string text;
    dlg.GetDlgItem(IDC_SOLVE_PUZZLE)->GetWindowText(text);
    if (text != "Solve Puzzle" && text != "Solve" && text != "Cancel") {
        Fail("Solve reads \"" + text + "\"");
        return;
    }
    // During a solve the worker owns the board; its moves are checked where they happen.
    if (dlg.IsSolveInProgress()) {
        return;
    }
    std::string problem = mosaiq_test::TileDisagreement(dlg);
    if (problem.empty()) {
        problem = mosaiq_test::DisplayDisagreement(dlg);
    }
    if (!problem.empty()) {
        Fail(problem + "\n  board " + mosaiq_test::BoardText(mosaiq_test::CurrentBoard()) +
             ", blank in cell " + std::to_string(dlg.BlankPos()));
        return;
    }
    // "Cancel" passed the list of known texts above because it is right during a solve; here no
    // solve is running.
    if (text == "Cancel") {
        Fail("no solve is in progress but Solve reads \"Cancel\"");
    } else if (!dlg.GetDlgItem(IDOK)->IsWindowEnabled()) {
        Fail("no solve is in progress but OK is disabled");
    }
}

} // namespace mosaiq_stress

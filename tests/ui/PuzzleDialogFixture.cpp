/*
 * Runs the real dialog for a test script and brings it into known states without relying on
 * timing. RunDialog sets the delays, registers the gate and closes it for the first move before
 * the modal loop starts, so the script finds the opening solve held. The solver's worker thread
 * waits in MoveGate while the user-interface thread pumps messages, and the two share the gate's
 * state under its mutex. StopOpeningSolve and EnterWaiting then go from state to state, checking a
 * snapshot of the controls at each end. TearDown expects nothing of the dialog to be left.
 */
#include "tests/ui/PuzzleDialogFixture.h"

#include "res/Resources.h"

#include <chrono>
#include <ostream>

namespace mosaiq_test {

// Lets a failed comparison print both states in words instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const ControlState& state) {
    return out << "{ok " << state.okEnabled << ", solve \"" << state.solveText << "\", reset "
               << state.resetEnabled << ", list " << state.listEnabled << ", auto-run "
               << state.autoRunChecked << ", timer " << state.timerArmed << "}";
}

ControlState ReadControls(CPuzzleDlg& dlg) {
    ControlState state;
    state.okEnabled = dlg.GetDlgItem(IDOK)->IsWindowEnabled() != FALSE;
    dlg.GetDlgItem(IDC_SOLVE_PUZZLE)->GetWindowText(state.solveText);
    state.resetEnabled = dlg.GetDlgItem(IDC_RESET_PUZZLE)->IsWindowEnabled() != FALSE;
    state.listEnabled = dlg.GetDlgItem(IDC_PICTURE_LIST)->IsWindowEnabled() != FALSE;
    state.autoRunChecked = dlg.IsDlgButtonChecked(IDC_AUTO_RUN) == BST_CHECKED;
    state.timerArmed = afxtest::IsTimerArmed(dlg.GetSafeHwnd(), dlg.TimerId());
    return state;
}

ControlState SolvingState(bool autoRun) {
    // The values follow the order of ControlState's fields: OK, Solve's text, Reset, list,
    // Auto-Run, timer. Moving a field there would silently change these states.
    return {false, "Cancel", false, false, autoRun, false};
}
ControlState WaitingState() {
    return {true, "Solve", false, false, true, true};
}
ControlState ManualState(bool timerArmed) {
    return {true, "Solve", true, true, false, timerArmed};
}

// ---- MoveGate

void MoveGate::OnTileMove(std::int32_t row, std::int32_t col) {
    m_lastCell.store(row * kGrid + col);
    // Moves are numbered from 1, so after CloseAfter(1) on a new gate the very first move is held.
    const int move = ++m_moves;
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_holdAt < 0 || move < m_holdAt) {
        return;
    }
    m_held = true;
    m_changed.notify_all();
    // Bounded only so that a broken test fails instead of hanging the suite.
    m_changed.wait_for(lock, std::chrono::seconds(60), [this] { return m_holdAt < 0; });
    // The wait has taken the mutex again by now, so IsHeld never reads this half changed.
    m_held = false;
}

void MoveGate::CloseAfter(int moves) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Counted from the moves made so far: after 7 moves, CloseAfter(3) holds move 10. The count
    // runs on from one dialog to the next within a test.
    m_holdAt = m_moves.load() + moves;
}

void MoveGate::Open() {
    {
        // Changed under the mutex so that the worker cannot check the condition, miss the
        // notification and then sleep on.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_holdAt = -1;
    }
    m_changed.notify_all();
}

bool MoveGate::IsHeld() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_held;
}

bool MoveGate::WaitUntilHeld() {
    return afxtest::PumpUntil([this] { return IsHeld(); });
}

// ---- Fixture

void PuzzleDialogTest::SetUpTestSuite() {
    afxtest::InitTestApplication();
    RegisterMosaiqResources();
}

void PuzzleDialogTest::SetUp() {
    const afxtest::LiveObjects live = afxtest::GetLiveObjects();
    ASSERT_EQ(live.windows, 0);
    ASSERT_EQ(live.bitmaps, 0);
    ASSERT_EQ(live.dcs, 0);
}

void PuzzleDialogTest::TearDown() {
    // Comes first, so that no worker stays held even if a test stopped early.
    m_gate.Open();
    // Every close path leaves nothing of the dialog behind.
    const afxtest::LiveObjects live = afxtest::GetLiveObjects();
    EXPECT_EQ(live.windows, 0);
    EXPECT_EQ(live.buttons, 0);
    EXPECT_EQ(live.bitmaps, 0);
    EXPECT_EQ(live.dcs, 0);
    EXPECT_EQ(live.timers, 0);
    EXPECT_EQ(g_board, nullptr);
}

INT_PTR PuzzleDialogTest::RunDialog(const std::function<void(CPuzzleDlg&)>& script,
                                    DWORD slideDelay, std::optional<UINT> autoRunDelay,
                                    const std::function<void(CPuzzleDlg&)>& before) {
    CPuzzleDlg dlg;
    if (before) {
        before(dlg);
    }
    dlg.SetSlideStepDelay(slideDelay);
    if (autoRunDelay) {
        dlg.SetAutoRunDelay(*autoRunDelay);
    }
    // Must precede the modal loop: the gate has to come before the dialog's own listener, and to
    // be closed before the opening solve moves.
    dlg.Solution().m_moveEvents.Register(&m_gate);
    m_gate.CloseAfter(1);
    // A failed ASSERT in the script returns only from the script, so the gate is still opened
    // after it.
    const INT_PTR result = afxtest::RunModal(dlg, [&](CDialog&) {
        script(dlg);
        // A gate left closed would hold the worker through the close.
        m_gate.Open();
    });
    return result;
}

// ---- Reaching states

bool WaitForControls(CPuzzleDlg& dlg, const ControlState& state) {
    return afxtest::PumpUntil([&] { return ReadControls(dlg) == state; });
}

bool WaitUntilIdle(CPuzzleDlg& dlg) {
    return afxtest::PumpUntil([&] { return !dlg.IsSolveInProgress(); });
}

void StopOpeningSolve(CPuzzleDlg& dlg, MoveGate& gate) {
    // A shuffle that happens to end solved makes no move to hold.
    ASSERT_TRUE(afxtest::PumpUntil([&] { return gate.IsHeld() || !dlg.IsSolveInProgress(); }));
    if (gate.IsHeld()) {
        ASSERT_EQ(ReadControls(dlg), SolvingState(true));
        // Cancel is pressed while the worker is held, and only then is the gate opened; the other
        // way round the solve could finish first.
        ASSERT_TRUE(afxtest::ClickDlgItem(dlg, IDC_SOLVE_PUZZLE));
        gate.Open();
    } else {
        gate.Open();
        // With nothing to solve, the dialog is already waiting for the next picture. Auto-Run is
        // switched off first, so the delivered expiry leads to Manual and not to another solve.
        ASSERT_TRUE(afxtest::ClickDlgItem(dlg, IDC_AUTO_RUN));
        afxtest::DeliverTimer(dlg.GetSafeHwnd(), dlg.TimerId());
    }
    ASSERT_TRUE(WaitUntilIdle(dlg));
    ASSERT_EQ(ReadControls(dlg), ManualState());
}

void EnterWaiting(CPuzzleDlg& dlg, const std::vector<std::int32_t>& board) {
    ASSERT_TRUE(dlg.LoadBoard(board.data()));
    ASSERT_TRUE(afxtest::ClickDlgItem(dlg, IDC_AUTO_RUN));
    ASSERT_TRUE(WaitUntilIdle(dlg));
    ASSERT_EQ(ReadControls(dlg), WaitingState());
}

void SendCommand(CPuzzleDlg& dlg, int nId, UINT nCode) {
    // The command goes straight to the dialog, so a disabled button does not stop it as it would a
    // click.
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(nId), static_cast<WORD>(nCode)),
                    reinterpret_cast<LPARAM>(ItemWindow(dlg, nId)));
}

// ---- Looking at tiles

HWND TileWindow(CPuzzleDlg& dlg, int tile) {
    CWnd* pTile = dlg.GetDlgItem(static_cast<int>(TILE_ID_BASE) + tile);
    // Null for a window that does not exist, so callers can compare instead of crashing.
    return pTile != nullptr ? pTile->GetSafeHwnd() : nullptr;
}

HWND ItemWindow(CPuzzleDlg& dlg, int nId) {
    CWnd* pItem = dlg.GetDlgItem(nId);
    return pItem != nullptr ? pItem->GetSafeHwnd() : nullptr;
}

void ExpectBoardAgrees(CPuzzleDlg& dlg) {
    // An empty text means agreement; otherwise the failure prints what differs.
    EXPECT_EQ(TileDisagreement(dlg), "");
}

void ExpectPlaying(CPuzzleDlg& dlg) {
    EXPECT_FALSE(dlg.WholeShown());
    EXPECT_FALSE(afxtest::IsShown(TileWindow(dlg, 0)));
    for (int t = 0; t < dlg.GridSize() * dlg.GridSize(); ++t) {
        EXPECT_TRUE(dlg.Tile(t)->m_bRaised) << "tile " << t;
    }
}

void ExpectWholePicture(CPuzzleDlg& dlg) {
    EXPECT_TRUE(dlg.WholeShown());
    EXPECT_TRUE(afxtest::IsShown(TileWindow(dlg, 0)));
    for (int t = 0; t < dlg.GridSize() * dlg.GridSize(); ++t) {
        EXPECT_FALSE(dlg.Tile(t)->m_bRaised) << "tile " << t;
    }
}

} // namespace mosaiq_test

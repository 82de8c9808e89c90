#pragma once
// Shared ground of the puzzle dialog's GUI tests: the real dialog in its modal loop on
// the offscreen platform, driven as a user would, with a few helpers to reach the
// control states and to hold a solve at a chosen move.

#include "board/Board.h"
#include "platform/window/Afx.h"
#include "platform/window/TestSupport.h"
#include "res/Resource.h"
#include "tests/support/Boards.h"
#include "tests/support/DialogChecks.h"
#include "board/ITileMoveEvents.h"
#include "ui/PuzzleDlg.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace mosaiq_test {

// What a user sees of the solve controls.
struct ControlState {
    bool okEnabled = false;
    std::string solveText;
    bool resetEnabled = false;
    bool listEnabled = false;
    bool autoRunChecked = false;
    bool timerArmed = false;
    bool operator==(const ControlState&) const = default;
};
std::ostream& operator<<(std::ostream& out, const ControlState& state);

ControlState ReadControls(CPuzzleDlg& dlg);
// The four states of the controls once a solve has begun or ended ("Solve Puzzle" before
// the first solve is not one of them).
ControlState SolvingState(bool autoRun);
ControlState WaitingState();
ControlState ManualState(bool timerArmed = false);

// A listener on the solver's move list, registered before the dialog: counts the moves
// and, when closed, holds the worker at a move before the dialog and the board take it,
// so that board, tables and windows all agree while it is held.
class MoveGate : public ITileMoveEvents {
public:
    void OnTileMove(std::int32_t row, std::int32_t col) override;

    // The move `moves` from now is held until Open.
    void CloseAfter(int moves);
    void Open();
    // Waits, pumping the user-interface thread, until the worker is held at the gate.
    bool WaitUntilHeld();
    bool IsHeld();
    int Moves() const { return m_moves.load(); }
    // Cell of the last move reported.
    int LastCell() const { return m_lastCell.load(); }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::atomic<int> m_moves{0};
    std::atomic<int> m_lastCell{-1};
    int m_holdAt = -1;
    bool m_held = false;
};

class PuzzleDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Runs the dialog (a new one each time) with `script` inside its modal loop; the
    // harness presses Esc when the script leaves it open. The opening solve is held at
    // the gate after its first move (StopOpeningSolve or m_gate.Open go on from there).
    // Slides have no pauses unless `slideDelay` says otherwise; the Auto-Run wait is an
    // hour unless changed, so expiries happen only when a test delivers them (none: the
    // dialog's own).
    // `before` runs on the dialog before DoModal (to set what it opens with).
    INT_PTR RunDialog(const std::function<void(CPuzzleDlg&)>& script, DWORD slideDelay = 0,
                      std::optional<UINT> autoRunDelay = 3600 * 1000,
                      const std::function<void(CPuzzleDlg&)>& before = {});

    // The gate is registered on every dialog RunDialog opens.
    MoveGate m_gate;
};

// ---- Reaching states (on the user-interface thread, inside the script)

// Pumps until the controls show `state`; false on time-out.
bool WaitForControls(CPuzzleDlg& dlg, const ControlState& state);
// Pumps until no solve is in progress.
bool WaitUntilIdle(CPuzzleDlg& dlg);
// From the opening solve, held at the gate, to Manual: presses Solve (reading "Cancel"),
// lets the worker go on to its next cancel test and waits until the solve has ended.
void StopOpeningSolve(CPuzzleDlg& dlg, MoveGate& gate);
// From Manual with the given board, checks Auto-Run; waits until the solve ends (Waiting).
// A short solve with no pauses may well end inside the click.
void EnterWaiting(CPuzzleDlg& dlg, const std::vector<std::int32_t>& board);

// A command that reaches the dialog whether or not a user could give it now (as one in
// the moment between a start and the worker's first notification could).
void SendCommand(CPuzzleDlg& dlg, int nId, UINT nCode);

// ---- Looking at tiles

HWND TileWindow(CPuzzleDlg& dlg, int tile);
HWND ItemWindow(CPuzzleDlg& dlg, int nId);
// Tile windows, the dialog's tables and g_board tell the same board (TileDisagreement).
void ExpectBoardAgrees(CPuzzleDlg& dlg);
// The display states: playing (tile 0 hidden, every edge raised) or the whole picture.
void ExpectPlaying(CPuzzleDlg& dlg);
void ExpectWholePicture(CPuzzleDlg& dlg);

} // namespace mosaiq_test

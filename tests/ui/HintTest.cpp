// Hints: the solver's next move along its own path, slid as a hand move; and Auto-Run
// resting while nobody can see it.

#include "tests/ui/PuzzleDialogFixture.h"

#include "solver/SolverPath.h"

#include <condition_variable>
#include <mutex>
#include <vector>

namespace mosaiq_test {
namespace {

// The boards along the solver's own path from `board`, the solved one last.
std::vector<std::vector<std::int32_t>> SolverPathBoards(std::vector<std::int32_t> board) {
    std::vector<std::vector<std::int32_t>> boards{board};
    for (const SolverMove& move : CPathRecorder::SolvePath(board.data(), kGrid, kGrid)) {
        const int cell = move.row * kGrid + move.col;
        int blank = 0;
        while (board[blank] != 0) {
            ++blank;
        }
        board[blank] = board[cell];
        board[cell] = 0;
        boards.push_back(board);
    }
    return boards;
}

TEST_F(PuzzleDialogTest, HintsFollowTheSolversPathToTheWholePicture) {
    // A board k solver moves from solved: k moves before the end of a shuffled board's solve.
    const std::size_t k = 12;
    const std::vector<std::vector<std::int32_t>> path =
        SolverPathBoards(SolverPathBoards(ShuffledBoard(4242)).rbegin()[k]);
    ASSERT_EQ(path.size(), k + 1);
    RunDialog([&](CPuzzleDlg& dlg) {
        StopOpeningSolve(dlg, m_gate);
        ASSERT_TRUE(dlg.LoadBoard(path.front().data()));
        for (std::size_t i = 1; i < path.size(); ++i) {
            dlg.OnHint();
            ASSERT_EQ(CurrentBoard(), path[i]) << "hint " << i;
            ExpectBoardAgrees(dlg);
        }
        EXPECT_TRUE(IsBoardSolved(g_board.get(), kCells));
        ExpectWholePicture(dlg);
        // On the whole picture a hint does nothing.
        dlg.OnHint();
        EXPECT_EQ(CurrentBoard(), path.back());
        ExpectWholePicture(dlg);
    });
}

TEST_F(PuzzleDialogTest, TheHintMenuItemGivesAHint) {
    RunDialog([&](CPuzzleDlg& dlg) {
        StopOpeningSolve(dlg, m_gate);
        const std::vector<afxtest::MenuItem> items = afxtest::ContextMenuItems(dlg.GetSafeHwnd());
        ASSERT_GE(items.size(), 4u);
        EXPECT_EQ(items[items.size() - 4].text, "&Hint");
        EXPECT_EQ(items[items.size() - 3].text, "&Fewest Moves");
        EXPECT_TRUE(items[items.size() - 2].separator);
        EXPECT_EQ(items.back().text, "&About Mosaiq...");

        const std::vector<std::int32_t> board = NearSolvedBoard("RDRD");
        ASSERT_TRUE(dlg.LoadBoard(board.data()));
        const std::vector<std::vector<std::int32_t>> path = SolverPathBoards(board);
        ASSERT_TRUE(afxtest::ChooseContextMenuItem(dlg.GetSafeHwnd(), IDM_HINT));
        EXPECT_EQ(CurrentBoard(), path[1]);
        ExpectBoardAgrees(dlg);
    });
}

TEST_F(PuzzleDialogTest, HintsDoNothingDuringASolveOrOnceTheDialogCloses) {
    RunDialog([&](CPuzzleDlg& dlg) {
        StopOpeningSolve(dlg, m_gate);
        ASSERT_TRUE(dlg.LoadBoard(ShuffledBoard(99).data()));
        m_gate.CloseAfter(1);
        ASSERT_TRUE(afxtest::ClickDlgItem(dlg, IDC_SOLVE_PUZZLE));
        ASSERT_TRUE(m_gate.WaitUntilHeld());
        const std::vector<std::int32_t> held = CurrentBoard();
        dlg.OnHint();
        ASSERT_TRUE(afxtest::ChooseContextMenuItem(dlg.GetSafeHwnd(), IDM_HINT));
        EXPECT_EQ(CurrentBoard(), held);
        ASSERT_TRUE(afxtest::ClickDlgItem(dlg, IDC_SOLVE_PUZZLE)); // Cancel
        m_gate.Open();
        ASSERT_TRUE(WaitUntilIdle(dlg));

        const std::vector<std::int32_t> stopped = CurrentBoard();
        ASSERT_TRUE(afxtest::PressEscape(dlg.GetSafeHwnd()));
        dlg.OnHint();
        EXPECT_EQ(CurrentBoard(), stopped);
    });
}

// Holds the first solve's worker as its work begins, before the solver has read the
// board, until released.
class WorkBeginHold : public IThreadEvents {
public:
    void OnThreadStatus(CWorkerThread*) override {}
    void OnThreadBegin(CWorkerThread*) override {}
    void OnWorkBegin(CWorkerThread*) override {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_held = !m_released;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_released; });
    }
    void OnThreadEnd(CWorkerThread*) override {}
    bool IsHeld() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_held;
    }
    void Release() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;
    bool m_released = false;
};

TEST_F(PuzzleDialogTest, AHintAskedForDuringASolveLeavesTheNextHintOnTheSolversPath) {
    // The solve is cancelled before its first move, so the board it leaves is the one the
    // hint was asked for on: the next hint must still take the path's first move.
    WorkBeginHold hold;
    const std::vector<std::int32_t> board = NearSolvedBoard("RDRD");
    const std::vector<std::vector<std::int32_t>> path = SolverPathBoards(board);
    RunDialog([&](CPuzzleDlg& dlg) {
        StopOpeningSolve(dlg, m_gate);
        ASSERT_TRUE(dlg.LoadBoard(board.data()));
        // After the dialog, which registered as it opened.
        ASSERT_EQ(dlg.Solution().m_threadEvents.Register(&hold), S_OK);
        ASSERT_TRUE(afxtest::ClickDlgItem(dlg, IDC_SOLVE_PUZZLE));
        const bool held = afxtest::PumpUntil([&] { return hold.IsHeld(); });
        if (held) {
            dlg.OnHint();
            EXPECT_EQ(CurrentBoard(), board);
            ASSERT_TRUE(afxtest::ClickDlgItem(dlg, IDC_SOLVE_PUZZLE)); // Cancel
        }
        hold.Release();
        ASSERT_TRUE(held);
        ASSERT_TRUE(WaitUntilIdle(dlg));
        ASSERT_EQ(CurrentBoard(), board) << "the cancelled solve moved";

        dlg.OnHint();
        EXPECT_EQ(CurrentBoard(), path[1]);
        ExpectBoardAgrees(dlg);
    });
}

TEST_F(PuzzleDialogTest, AutoRunRestsWhileTheWindowIsMinimisedAndWaitsAgainOnceShown) {
    RunDialog([&](CPuzzleDlg& dlg) {
        StopOpeningSolve(dlg, m_gate);
        HWND hDlg = dlg.GetSafeHwnd();
        EnterWaiting(dlg, NearSolvedBoard("RDRD"));
        const std::vector<std::int32_t> board = CurrentBoard();
        ASSERT_TRUE(afxtest::SetMinimized(hDlg, true));
        EXPECT_FALSE(afxtest::IsTimerArmed(hDlg, dlg.TimerId()));
        // An expiry that slipped through changes nothing either.
        afxtest::DeliverTimer(hDlg, dlg.TimerId());
        EXPECT_EQ(CurrentBoard(), board);
        EXPECT_FALSE(dlg.IsSolveInProgress());

        ASSERT_TRUE(afxtest::SetMinimized(hDlg, false));
        UINT elapse = 0;
        EXPECT_TRUE(afxtest::IsTimerArmed(hDlg, dlg.TimerId(), &elapse));
        EXPECT_EQ(elapse, dlg.AutoRunDelay());
        EXPECT_EQ(ReadControls(dlg), WaitingState());

        // A solve that ends while the window is minimised arms nothing until it is shown.
        ASSERT_TRUE(dlg.LoadBoard(NearSolvedBoard("DR").data()));
        m_gate.CloseAfter(1);
        ASSERT_TRUE(afxtest::ClickDlgItem(dlg, IDC_SOLVE_PUZZLE));
        ASSERT_TRUE(m_gate.WaitUntilHeld());
        ASSERT_TRUE(afxtest::SetMinimized(hDlg, true));
        afxtest::DeliverTimer(hDlg, dlg.TimerId()); // the old arming meets the solve
        m_gate.Open();
        ASSERT_TRUE(WaitUntilIdle(dlg));
        EXPECT_TRUE(IsBoardSolved(g_board.get(), kCells));
        EXPECT_FALSE(afxtest::IsTimerArmed(hDlg, dlg.TimerId()));
        ASSERT_TRUE(afxtest::SetMinimized(hDlg, false));
        EXPECT_TRUE(afxtest::IsTimerArmed(hDlg, dlg.TimerId()));
    });
}

} // namespace
} // namespace mosaiq_test

// Fewest Moves: the context menu's check item, solves and hints along a shortest path,
// and Cancel or a close while the worker searches.

#include "tests/ui/PuzzleDialogFixture.h"

#include "solver/SolverPath.h"

#include <chrono>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace mosaiq_test {
namespace {

using Board = std::vector<std::int32_t>;

// The fewest moves from `board` to the solved one, by a breadth-first search over every
// board within `limit` moves (boards a few moves from solved only); -1 beyond it.
int ShortestLength(const Board& board, int limit = 12) {
    const Board solved = SolvedBoard(kGrid, kGrid);
    std::map<Board, int> depth{{board, 0}};
    std::deque<Board> queue{board};
    while (!queue.empty()) {
        const Board here = queue.front();
        queue.pop_front();
        const int d = depth[here];
        if (here == solved) {
            return d;
        }
        if (d == limit) {
            continue;
        }
        int blank = 0;
        while (here[blank] != 0) {
            ++blank;
        }
        const int br = blank / kGrid;
        const int bc = blank % kGrid;
        for (const auto& [dr, dc] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
            const int r = br + dr;
            const int c = bc + dc;
            if (r < 0 || r >= kGrid || c < 0 || c >= kGrid) {
                continue;
            }
            Board next = here;
            std::swap(next[blank], next[r * kGrid + c]);
            if (depth.emplace(next, d + 1).second) {
                queue.push_back(std::move(next));
            }
        }
    }
    return -1;
}

// Every tile but the blank reversed: a search far longer than any test waits.
Board FarBoard() {
    Board board(kCells);
    for (int cell = 1; cell < kCells; ++cell) {
        board[cell] = kCells - cell;
    }
    return board;
}

// The search builds its tables at its first use in the process, which takes seconds on a
// loaded machine: the waits for a search and its slides are long enough for that.
bool WaitForTheSolveToEnd(CPuzzleDlg& dlg) {
    return afxtest::PumpUntil([&] { return !dlg.IsSolveInProgress(); }, std::chrono::minutes(3));
}

const afxtest::MenuItem* FindItem(const std::vector<afxtest::MenuItem>& items, UINT id) {
    for (const afxtest::MenuItem& item : items) {
        if (!item.separator && item.id == id) {
            return &item;
        }
    }
    return nullptr;
}

bool FewestMovesChecked(CPuzzleDlg& dlg) {
    const std::vector<afxtest::MenuItem> items = afxtest::ContextMenuItems(dlg.GetSafeHwnd());
    const afxtest::MenuItem* item = FindItem(items, IDM_FEWEST_MOVES);
    return item != nullptr && item->checked;
}

void CheckFewestMoves(CPuzzleDlg& dlg) {
    ASSERT_FALSE(FewestMovesChecked(dlg));
    ASSERT_TRUE(afxtest::ChooseContextMenuItem(dlg.GetSafeHwnd(), IDM_FEWEST_MOVES));
    ASSERT_TRUE(FewestMovesChecked(dlg));
}

TEST_F(PuzzleDialogTest, FewestMovesIsACheckItemAfterHintOffAtFirst) {
    RunDialog([&](CPuzzleDlg& dlg) {
        StopOpeningSolve(dlg, m_gate);
        const std::vector<afxtest::MenuItem> items = afxtest::ContextMenuItems(dlg.GetSafeHwnd());
        ASSERT_GE(items.size(), 4u);
        EXPECT_EQ(items[items.size() - 4].text, "&Hint");
        EXPECT_FALSE(items[items.size() - 4].checkable);
        EXPECT_EQ(items[items.size() - 3].text, "&Fewest Moves");
        EXPECT_EQ(items[items.size() - 3].id, static_cast<UINT>(IDM_FEWEST_MOVES));
        EXPECT_TRUE(items[items.size() - 3].checkable) << "a screen reader sees a check item";
        EXPECT_FALSE(items[items.size() - 3].checked);
        EXPECT_TRUE(items[items.size() - 2].separator);
        EXPECT_FALSE(dlg.IsFewestMoves());

        // Each choice turns it over, during a solve too.
        ASSERT_TRUE(afxtest::ChooseContextMenuItem(dlg.GetSafeHwnd(), IDM_FEWEST_MOVES));
        EXPECT_TRUE(FewestMovesChecked(dlg));
        EXPECT_TRUE(dlg.IsFewestMoves());
        ASSERT_TRUE(afxtest::ChooseContextMenuItem(dlg.GetSafeHwnd(), IDM_FEWEST_MOVES));
        EXPECT_FALSE(FewestMovesChecked(dlg));
        ASSERT_TRUE(dlg.LoadBoard(ShuffledBoard(99).data()));
        m_gate.CloseAfter(1);
        ASSERT_TRUE(afxtest::ClickDlgItem(dlg, IDC_SOLVE_PUZZLE));
        ASSERT_TRUE(m_gate.WaitUntilHeld());
        ASSERT_TRUE(afxtest::ChooseContextMenuItem(dlg.GetSafeHwnd(), IDM_FEWEST_MOVES));
        EXPECT_TRUE(FewestMovesChecked(dlg));
        EXPECT_TRUE(dlg.IsFewestMoves());
        ASSERT_TRUE(afxtest::ClickDlgItem(dlg, IDC_SOLVE_PUZZLE)); // Cancel
        m_gate.Open();
        ASSERT_TRUE(WaitUntilIdle(dlg));
        EXPECT_TRUE(FewestMovesChecked(dlg));
    });
    // Nothing is kept: the next window starts with the item off.
    RunDialog([&](CPuzzleDlg& dlg) {
        StopOpeningSolve(dlg, m_gate);
        EXPECT_FALSE(FewestMovesChecked(dlg));
        EXPECT_FALSE(dlg.IsFewestMoves());
    });
}

// A solve of a loaded board: with the item checked, exactly the shortest number of moves
// (fewer than the usual solve takes on each of these boards) and the whole picture at the
// end; unchecked, the usual solve's moves. One dialog for these and the hints below, so the
// search's tables are built once (seconds on a loaded machine, a minute under a sanitizer).
struct SolveCase {
    const char* name;
    const char* walk;
    bool fewest;
    int button;
};
const SolveCase kSolves[] = {
    {"FourMovesOut", "RDRD", true, IDC_SOLVE_PUZZLE},
    {"FourMovesOutTheOtherWay", "RRDD", true, IDC_SOLVE_PUZZLE},
    {"EightMovesOut", "DRDLDRRU", true, IDC_SOLVE_PUZZLE},
    {"UncheckedSolvesAsUsual", "RRRDDL", false, IDC_SOLVE_PUZZLE},
    {"SixMovesOutUnderAutoRun", "RRRDDL", true, IDC_AUTO_RUN}, // last: it ends Waiting
};

TEST_F(PuzzleDialogTest, FewestMovesSolvesAndHintsFollowAShortestPath) {
    RunDialog([&](CPuzzleDlg& dlg) {
        StopOpeningSolve(dlg, m_gate);
        for (const SolveCase& c : kSolves) {
            SCOPED_TRACE(c.name);
            const Board board = NearSolvedBoard(c.walk);
            const int shortest = ShortestLength(board);
            const int usual =
                static_cast<int>(CPathRecorder::SolvePath(board.data(), kGrid, kGrid).size());
            ASSERT_GT(shortest, 0);
            ASSERT_LT(shortest, usual) << "the board must tell the two solves apart";
            if (dlg.IsFewestMoves() != c.fewest) {
                ASSERT_TRUE(afxtest::ChooseContextMenuItem(dlg.GetSafeHwnd(), IDM_FEWEST_MOVES));
            }
            ASSERT_EQ(FewestMovesChecked(dlg), c.fewest);
            ASSERT_TRUE(dlg.LoadBoard(board.data()));
            const int before = m_gate.Moves();
            ASSERT_TRUE(afxtest::ClickDlgItem(dlg, c.button));
            ASSERT_TRUE(WaitForTheSolveToEnd(dlg));
            EXPECT_EQ(m_gate.Moves() - before, c.fewest ? shortest : usual);
            EXPECT_EQ(CurrentBoard(), SolvedBoard(kGrid, kGrid));
            ExpectWholePicture(dlg);
            ExpectBoardAgrees(dlg);
            EXPECT_EQ(ReadControls(dlg), c.button == IDC_AUTO_RUN ? WaitingState() : ManualState());
        }
        ASSERT_TRUE(afxtest::ClickDlgItem(dlg, IDC_AUTO_RUN)); // Manual again

        // Hints, with the item still checked: each slides one tile, every one along a
        // shortest path (the fewest moves left shrink by one a hint), to the whole picture
        // in the shortest number of hints; then a hint does nothing.
        const Board start = NearSolvedBoard("RRRDDLDR");
        const int shortest = ShortestLength(start);
        ASSERT_GT(shortest, 0);
        ASSERT_LT(static_cast<std::size_t>(shortest),
                  CPathRecorder::SolvePath(start.data(), kGrid, kGrid).size());
        ASSERT_TRUE(dlg.LoadBoard(start.data()));
        for (int left = shortest; left > 0; --left) {
            const Board before = CurrentBoard();
            ASSERT_TRUE(afxtest::ChooseContextMenuItem(dlg.GetSafeHwnd(), IDM_HINT));
            ASSERT_TRUE(WaitForTheSolveToEnd(dlg));
            ASSERT_NE(CurrentBoard(), before) << "no tile slid, " << left << " left";
            EXPECT_EQ(ShortestLength(CurrentBoard()), left - 1);
            ExpectBoardAgrees(dlg);
            EXPECT_EQ(ReadControls(dlg), ManualState(true));
        }
        EXPECT_EQ(CurrentBoard(), SolvedBoard(kGrid, kGrid));
        ExpectWholePicture(dlg);
        dlg.OnHint();
        EXPECT_FALSE(dlg.IsSolveInProgress());
        EXPECT_EQ(CurrentBoard(), SolvedBoard(kGrid, kGrid));
    });
}

// Cancel while the worker searches: the search ends, no tile moves, and the dialog is
// back to a user's play with the board as it was.
TEST_F(PuzzleDialogTest, CancelDuringTheSearchLeavesTheBoardUnchanged) {
    RunDialog([&](CPuzzleDlg& dlg) {
        StopOpeningSolve(dlg, m_gate);
        CheckFewestMoves(dlg);
        const Board far = FarBoard();
        ASSERT_TRUE(dlg.LoadBoard(far.data()));
        const int before = m_gate.Moves();
        ASSERT_TRUE(afxtest::ClickDlgItem(dlg, IDC_SOLVE_PUZZLE));
        ASSERT_TRUE(afxtest::PumpUntil([&] { return dlg.Solution().IsSearching(); }));
        EXPECT_EQ(ReadControls(dlg), SolvingState(false));
        ASSERT_TRUE(afxtest::ClickDlgItem(dlg, IDC_SOLVE_PUZZLE)); // Cancel
        ASSERT_TRUE(WaitUntilIdle(dlg));
        EXPECT_FALSE(dlg.Solution().IsSearching());
        EXPECT_EQ(m_gate.Moves(), before);
        EXPECT_EQ(CurrentBoard(), far);
        EXPECT_EQ(ReadControls(dlg), ManualState());
        ExpectPlaying(dlg);
        ExpectBoardAgrees(dlg);
    });
}

// A close while the worker searches is over as quickly as any other: the search stops,
// the worker ends within the close's wait, and everything is freed by the close itself
// (a worker still running then would leave the window and the board in place).
struct CloseCase {
    const char* name;
    bool closeBox; // else Esc
};
const CloseCase kCloses[] = {{"ByEsc", false}, {"ByCloseBox", true}};

void PrintTo(const CloseCase& c, std::ostream* out) {
    *out << c.name;
}

class CloseDuringSearchTest : public PuzzleDialogTest,
                              public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseDuringSearchTest, EndsTheSearchAndFreesEverythingAtOnce) {
    const CloseCase& c = GetParam();
    auto dlg = std::make_unique<CPuzzleDlg>();
    dlg->SetSlideStepDelay(0);
    dlg->SetAutoRunDelay(3600 * 1000);
    dlg->Solution().m_moveEvents.Register(&m_gate);
    m_gate.CloseAfter(1);
    const INT_PTR result = afxtest::RunModal(*dlg, [&](CDialog&) {
        StopOpeningSolve(*dlg, m_gate);
        CheckFewestMoves(*dlg);
        ASSERT_TRUE(dlg->LoadBoard(FarBoard().data()));
        ASSERT_TRUE(afxtest::ClickDlgItem(*dlg, IDC_AUTO_RUN));
        ASSERT_TRUE(afxtest::PumpUntil([&] { return dlg->Solution().IsSearching(); }));
        const HWND hDlg = dlg->GetSafeHwnd();
        if (c.closeBox) {
            EXPECT_TRUE(afxtest::PressCloseBox(hDlg));
        } else {
            EXPECT_TRUE(afxtest::PressEscape(hDlg));
        }
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(dlg->Solution().WaitForAllThreads(0), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(afxtest::GetLiveObjects().windows, 0);
    EXPECT_EQ(g_board, nullptr);
    dlg.reset();
}

INSTANTIATE_TEST_SUITE_P(Closes, CloseDuringSearchTest, ::testing::ValuesIn(kCloses),
                         [](const ::testing::TestParamInfo<CloseCase>& info) {
                             return std::string(info.param.name);
                         });

// A hint's search is a solve in progress: Cancel ends it and nothing slides.
TEST_F(PuzzleDialogTest, CancelDuringAHintsSearchSlidesNothing) {
    RunDialog([&](CPuzzleDlg& dlg) {
        StopOpeningSolve(dlg, m_gate);
        CheckFewestMoves(dlg);
        const Board far = FarBoard();
        ASSERT_TRUE(dlg.LoadBoard(far.data()));
        dlg.OnHint();
        ASSERT_TRUE(afxtest::PumpUntil([&] { return dlg.Solution().IsSearching(); }));
        EXPECT_EQ(ReadControls(dlg), SolvingState(false));
        ASSERT_TRUE(afxtest::ClickDlgItem(dlg, IDC_SOLVE_PUZZLE)); // Cancel
        ASSERT_TRUE(WaitUntilIdle(dlg));
        EXPECT_EQ(CurrentBoard(), far);
        EXPECT_EQ(ReadControls(dlg), ManualState());
        ExpectBoardAgrees(dlg);
    });
}

} // namespace
} // namespace mosaiq_test

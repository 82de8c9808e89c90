// Board sizes: the Size submenu and the keys 3 to 6, and every feature of the puzzle at
// every size (build and picture fit, slide, solve, hint, Reset, keys, screen reader).

#include "tests/ui/PuzzleDialogFixture.h"

#include "platform/kernel/Crt.h"
#include "solver/SolverPath.h"
#include "ui/Pictures.h"

#include <algorithm>
#include <string>
#include <vector>

namespace mosaiq_test {
namespace {

const int kSizes[] = {3, 4, 5, 6};

// The Size submenu's item of an n x n board, as the menu holds it.
afxtest::MenuItem SizeItem(CPuzzleDlg& dlg, int n) {
    const std::vector<afxtest::MenuItem> items = afxtest::ContextMenuItems(dlg.GetSafeHwnd());
    const afxtest::MenuItem* item = afxtest::FindMenuItem(items, GridSizeCommand(n));
    return item != nullptr ? *item : afxtest::MenuItem{};
}

// Checked and enabled, size by size: what a user sees of the Size submenu.
std::string SizeItemsText(CPuzzleDlg& dlg) {
    std::string text;
    for (int n : kSizes) {
        const afxtest::MenuItem item = SizeItem(dlg, n);
        text += std::to_string(n) + (item.checked ? "*" : "") + (item.enabled ? "" : "-") + " ";
    }
    return text;
}

// A picture's width and height in pixels.
BITMAP PictureSize(int row) {
    CBitmap picture;
    picture.LoadBitmap(g_pictures[row].nBitmapId);
    BITMAP bm{};
    picture.GetBitmap(&bm);
    return bm;
}

// The boards along the solver's own path from `board` at n x n, the solved one last.
std::vector<std::vector<std::int32_t>> SolverPathBoards(std::vector<std::int32_t> board, int n) {
    std::vector<std::vector<std::int32_t>> boards{board};
    for (const SolverMove& move : CPathRecorder::SolvePath(board.data(), n, n)) {
        const int cell = move.row * n + move.col;
        for (std::int32_t& tile : board) {
            if (tile == 0) {
                tile = board[cell];
                break;
            }
        }
        board[cell] = 0;
        boards.push_back(board);
    }
    return boards;
}

std::string NameOf(CPuzzleDlg& dlg, HWND window) {
    for (const afxtest::AccessibleItem& item : afxtest::AccessibleChildren(dlg.GetSafeHwnd())) {
        if (item.window == window) {
            return item.name;
        }
    }
    return "(not exposed)";
}

// A receiver that only follows the blank, for replaying Reset's scramble.
class BlankFollower : public ITileMoveEvents {
public:
    BlankFollower(int n, int& blank) : m_n(n), m_blank(blank) {}
    void OnTileMove(std::int32_t row, std::int32_t col) override {
        m_blank = row * m_n + col;
        ++reports;
    }
    int reports = 0;

private:
    int m_n;
    int& m_blank;
};

class GridSizeTest : public PuzzleDialogTest, public ::testing::WithParamInterface<int> {};

TEST_P(GridSizeTest, BuildsTheCurrentPictureAtThatSizeFittedAndNamed) {
    const int n = GetParam();
    RunDialog([&](CPuzzleDlg& dlg) {
        StopOpeningSolve(dlg, m_gate);
        CRect clientBefore;
        dlg.GetClientRect(&clientBefore);
        ASSERT_TRUE(afxtest::ChooseContextMenuItem(dlg.GetSafeHwnd(), GridSizeCommand(n)));

        ASSERT_EQ(dlg.GridSize(), n);
        // Tiles of a side's share of the picture, the remainder left over as at 5 x 5;
        // the window fits the picture, whatever the grid.
        const BITMAP picture = PictureSize(0);
        EXPECT_EQ(dlg.TileWidth(), picture.bmWidth / n);
        EXPECT_EQ(dlg.TileHeight(), picture.bmHeight / n);
        CRect client;
        dlg.GetClientRect(&client);
        EXPECT_EQ(client, clientBefore);
        for (int t = 0; t < n * n; ++t) {
            EXPECT_NE(TileWindow(dlg, t), nullptr) << "tile " << t;
        }
        EXPECT_EQ(TileWindow(dlg, n * n), nullptr);
        EXPECT_EQ(dlg.BlankPos(), 0);
        ExpectPlaying(dlg);
        ExpectBoardAgrees(dlg);
        EXPECT_EQ(ReadControls(dlg), ManualState());

        // The last tile shows the bottom-right region of its home cell.
        CBitmap whole;
        ASSERT_TRUE(whole.LoadBitmap(g_pictures[0].nBitmapId));
        const afxtest::Image wholePixels = afxtest::BitmapPixels(whole);
        const int last = n * n - 1;
        const afxtest::Image image =
            afxtest::BitmapPixels(static_cast<const CTileButton*>(dlg.Tile(last))->GetBitmap());
        ASSERT_EQ(image.width, dlg.TileWidth());
        ASSERT_EQ(image.height, dlg.TileHeight());
        int differing = 0;
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                differing += image.At(x, y) !=
                             wholePixels.At((n - 1) * image.width + x, (n - 1) * image.height + y);
            }
        }
        EXPECT_EQ(differing, 0);

        // Only the chosen size is checked.
        for (int m : kSizes) {
            const afxtest::MenuItem item = SizeItem(dlg, m);
            EXPECT_TRUE(item.radio) << m;
            EXPECT_EQ(item.checked, m == n) << m;
            EXPECT_TRUE(item.enabled) << m;
        }

        // A screen reader hears every tile but the blank's by piece and place.
        int tiles = 0;
        for (const afxtest::AccessibleItem& item : afxtest::AccessibleChildren(dlg.GetSafeHwnd())) {
            tiles += item.name.rfind("Tile ", 0) == 0 ? 1 : 0;
        }
        EXPECT_EQ(tiles, n * n - 1);
        for (int t = 1; t < n * n; ++t) {
            const int cell = dlg.CellOfTile(t);
            EXPECT_EQ(NameOf(dlg, TileWindow(dlg, t)),
                      "Tile " + std::to_string(t) + ", row " + std::to_string(cell / n + 1) +
                          ", column " + std::to_string(cell % n + 1));
        }
        EXPECT_EQ(NameOf(dlg, TileWindow(dlg, 0)), "(not exposed)");
    });
}

TEST_P(GridSizeTest, SlidesInSixStepsAndSolvesToTheWholePicture) {
    const int n = GetParam();
    RunDialog([&](CPuzzleDlg& dlg) {
        StopOpeningSolve(dlg, m_gate);
        ASSERT_TRUE(afxtest::TypeKey(dlg.GetSafeHwnd(), '0' + n));
        ASSERT_EQ(dlg.GridSize(), n);

        // A hand move: six equal steps of a sixth of the tile, then the rest at once.
        ASSERT_TRUE(dlg.LoadBoard(NearSolvedBoard("R", n, n).data())); // tile 1 in cell 0
        const int w = dlg.TileWidth();
        afxtest::MoveRecorder recorder(TileWindow(dlg, 1));
        ASSERT_TRUE(afxtest::Click(TileWindow(dlg, 1)));
        std::vector<int> lefts;
        for (const CPoint& at : recorder.Positions()) {
            lefts.push_back(at.x);
        }
        std::vector<int> expected;
        for (int k = 1; k <= 6; ++k) {
            expected.push_back(dlg.Margin() + k * (w / 6));
        }
        expected.push_back(dlg.Margin() + w);
        EXPECT_EQ(lefts, expected);
        EXPECT_EQ(dlg.BlankPos(), 0);
        ExpectWholePicture(dlg);

        // A solve from a few moves out ends on the whole picture, move for move.
        const std::vector<std::int32_t> board = NearSolvedBoard("RDRDL", n, n);
        const std::size_t moves = CPathRecorder::SolvePath(board.data(), n, n).size();
        ASSERT_GT(moves, 0u);
        ASSERT_TRUE(dlg.LoadBoard(board.data()));
        const int movesBefore = m_gate.Moves();
        ASSERT_TRUE(afxtest::ClickDlgItem(dlg, IDC_SOLVE_PUZZLE));
        ASSERT_TRUE(WaitUntilIdle(dlg));
        EXPECT_EQ(static_cast<std::size_t>(m_gate.Moves() - movesBefore), moves);
        EXPECT_TRUE(IsBoardSolved(g_board.get(), n * n));
        ExpectWholePicture(dlg);
        ExpectBoardAgrees(dlg);
        EXPECT_EQ(ReadControls(dlg), ManualState());
        EXPECT_EQ(dlg.GridSize(), n);
    });
}

TEST_P(GridSizeTest, HintsAndArrowsPlayTheBoardByHand) {
    const int n = GetParam();
    RunDialog([&](CPuzzleDlg& dlg) {
        StopOpeningSolve(dlg, m_gate);
        HWND hDlg = dlg.GetSafeHwnd();
        ASSERT_TRUE(afxtest::ChooseContextMenuItem(hDlg, GridSizeCommand(n)));

        // Up slides the tile below the gap up; Left the one to its right.
        ASSERT_TRUE(dlg.LoadBoard(NearSolvedBoard("RD", n, n).data())); // blank at (1, 1)
        ASSERT_TRUE(afxtest::TypeKey(hDlg, VK_UP));
        EXPECT_EQ(dlg.BlankPos(), 2 * n + 1);
        ASSERT_TRUE(afxtest::TypeKey(hDlg, VK_LEFT));
        EXPECT_EQ(dlg.BlankPos(), 2 * n + 2);
        ExpectBoardAgrees(dlg);

        // The hints follow the solver's path at this size to the whole picture.
        const std::vector<std::vector<std::int32_t>> path =
            SolverPathBoards(CurrentBoard(n * n), n);
        ASSERT_GT(path.size(), 1u);
        for (std::size_t i = 1; i < path.size(); ++i) {
            ASSERT_TRUE(afxtest::TypeKey(hDlg, 'H'));
            ASSERT_EQ(CurrentBoard(n * n), path[i]) << "hint " << i;
        }
        EXPECT_TRUE(IsBoardSolved(g_board.get(), n * n));
        ExpectWholePicture(dlg);
        ExpectBoardAgrees(dlg);
    });
}

TEST_P(GridSizeTest, ResetScramblesWithSixMovesACell) {
    const int n = GetParam();
    RunDialog([&](CPuzzleDlg& dlg) {
        StopOpeningSolve(dlg, m_gate);
        ASSERT_TRUE(afxtest::TypeKey(dlg.GetSafeHwnd(), '0' + n));
        ASSERT_TRUE(dlg.LoadBoard(NearSolvedBoard("", n, n).data()));
        const std::vector<std::int32_t> before = CurrentBoard(n * n);
        const DWORD tickBefore = GetTickCount();
        ASSERT_TRUE(afxtest::ClickDlgItem(dlg, IDC_RESET_PUZZLE));
        const DWORD tickAfter = GetTickCount();

        // The board is the 6 x n x n-step walk of a seed taken from the clock then.
        bool found = false;
        for (DWORD tick = tickBefore; tick != tickAfter + 1 && !found; ++tick) {
            std::vector<std::int32_t> replay = before;
            int blank = 0;
            BlankFollower follower(n, blank);
            crt::srand(tick & 0xffff);
            for (int step = 0; step < 6 * n * n; ++step) {
                const CellPos next = StepBlankAtRandom(blank, n);
                const int q = next.row * n + next.col;
                replay[blank] = replay[q];
                replay[q] = 0;
                follower.OnTileMove(next.row, next.col);
            }
            found = replay == CurrentBoard(n * n) && blank == dlg.BlankPos();
        }
        EXPECT_TRUE(found) << "no scramble of " << 6 * n * n << " moves gives this board";
        ExpectPlaying(dlg);
        ExpectBoardAgrees(dlg);
        EXPECT_EQ(ReadControls(dlg), ManualState());
    });
}

INSTANTIATE_TEST_SUITE_P(EverySize, GridSizeTest, ::testing::ValuesIn(kSizes),
                         [](const ::testing::TestParamInfo<int>& info) {
                             const std::string side = std::to_string(info.param);
                             return side + "x" + side;
                         });

TEST_F(PuzzleDialogTest, OpensAtFiveByFiveWithTheSizeMenuBeforeHint) {
    RunDialog([&](CPuzzleDlg& dlg) {
        HWND hDlg = dlg.GetSafeHwnd();
        ASSERT_TRUE(m_gate.WaitUntilHeld()); // the opening solve
        EXPECT_EQ(dlg.GridSize(), 5);
        EXPECT_EQ(dlg.TileWidth(), 64);
        EXPECT_EQ(dlg.TileHeight(), 88);

        const std::vector<afxtest::MenuItem> items = afxtest::ContextMenuItems(hDlg);
        auto named = [&](const char* text) {
            return std::find_if(items.begin(), items.end(),
                                [&](const afxtest::MenuItem& item) { return item.text == text; });
        };
        const auto sizeItem = named("&Size");
        ASSERT_NE(sizeItem, items.end());
        ASSERT_NE(std::next(sizeItem), items.end());
        EXPECT_EQ(std::next(sizeItem)->text, "&Hint");
        const afxtest::MenuItem& size = *sizeItem;
        ASSERT_EQ(size.items.size(), 4u);
        const char* texts[] = {"3 x 3", "4 x 4", "5 x 5", "6 x 6"};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(size.items[i].text, texts[i]);
            EXPECT_EQ(size.items[i].id, GridSizeCommand(kSizes[i]));
        }
        // The opening solve holds the size as it holds the picture.
        EXPECT_EQ(SizeItemsText(dlg), "3- 4- 5*- 6- ");
        StopOpeningSolve(dlg, m_gate);
        EXPECT_EQ(SizeItemsText(dlg), "3 4 5* 6 ");

        // Back to 5 x 5 from another size is the board of the opening again.
        ASSERT_TRUE(afxtest::TypeKey(hDlg, '3'));
        ASSERT_TRUE(afxtest::TypeKey(hDlg, '5'));
        EXPECT_EQ(dlg.GridSize(), 5);
        EXPECT_EQ(dlg.TileWidth(), 64);
        EXPECT_EQ(dlg.TileHeight(), 88);
        EXPECT_EQ(TileWindow(dlg, 25), nullptr);
        ExpectBoardAgrees(dlg);
        // Other digits choose nothing.
        const std::vector<std::int32_t> board = CurrentBoard();
        for (UINT key : {'0', '2', '7', '9'}) {
            ASSERT_TRUE(afxtest::TypeKey(hDlg, key));
        }
        EXPECT_EQ(dlg.GridSize(), 5);
        EXPECT_EQ(CurrentBoard(), board);
    });
}

TEST_F(PuzzleDialogTest, NoSizeChangeDuringASolve) {
    RunDialog([&](CPuzzleDlg& dlg) {
        StopOpeningSolve(dlg, m_gate);
        HWND hDlg = dlg.GetSafeHwnd();
        ASSERT_TRUE(afxtest::TypeKey(hDlg, '3'));
        ASSERT_TRUE(dlg.LoadBoard(NearSolvedBoard("RDRD", 3, 3).data()));
        m_gate.CloseAfter(1);
        ASSERT_TRUE(afxtest::ClickDlgItem(dlg, IDC_SOLVE_PUZZLE));
        ASSERT_TRUE(m_gate.WaitUntilHeld());

        const std::vector<std::int32_t> held = CurrentBoard(9);
        EXPECT_EQ(SizeItemsText(dlg), "3*- 4- 5- 6- ");
        EXPECT_FALSE(afxtest::ChooseContextMenuItem(hDlg, GridSizeCommand(4)));
        ASSERT_TRUE(afxtest::TypeKey(hDlg, '4'));
        // Not even a command that reaches the dialog all the same.
        dlg.SendMessage(WM_SYSCOMMAND, GridSizeCommand(6), 0);
        EXPECT_EQ(dlg.GridSize(), 3);
        EXPECT_EQ(CurrentBoard(9), held);

        ASSERT_TRUE(afxtest::ClickDlgItem(dlg, IDC_SOLVE_PUZZLE)); // Cancel
        m_gate.Open();
        ASSERT_TRUE(WaitUntilIdle(dlg));
        EXPECT_EQ(SizeItemsText(dlg), "3* 4 5 6 ");
        ASSERT_TRUE(afxtest::TypeKey(hDlg, '6'));
        EXPECT_EQ(dlg.GridSize(), 6);
        EXPECT_EQ(SizeItemsText(dlg), "3 4 5 6* ");
        EXPECT_EQ(ReadControls(dlg), ManualState());
    });
}

TEST_F(PuzzleDialogTest, ASizeChosenInAutoRunsWaitIsSolvedAtOnce) {
    RunDialog([&](CPuzzleDlg& dlg) {
        StopOpeningSolve(dlg, m_gate);
        HWND hDlg = dlg.GetSafeHwnd();
        EnterWaiting(dlg, NearSolvedBoard("R"));
        EXPECT_EQ(SizeItemsText(dlg), "3 4 5* 6 ");

        m_gate.CloseAfter(1);
        ASSERT_TRUE(afxtest::TypeKey(hDlg, '6'));
        ASSERT_TRUE(m_gate.WaitUntilHeld());
        EXPECT_EQ(dlg.GridSize(), 6);
        EXPECT_EQ(dlg.Solution().m_nBoardRows, 6);
        EXPECT_EQ(ReadControls(dlg), SolvingState(true));
        EXPECT_EQ(SizeItemsText(dlg), "3- 4- 5- 6*- ");
        ASSERT_TRUE(afxtest::ClickDlgItem(dlg, IDC_SOLVE_PUZZLE)); // Cancel, Auto-Run off
        m_gate.Open();
        ASSERT_TRUE(WaitUntilIdle(dlg));
        EXPECT_EQ(ReadControls(dlg), ManualState());
        ExpectBoardAgrees(dlg);
    });
}

TEST_F(PuzzleDialogTest, AutoRunKeepsTheChosenSizeForTheNextPicture) {
    RunDialog([&](CPuzzleDlg& dlg) {
        StopOpeningSolve(dlg, m_gate);
        HWND hDlg = dlg.GetSafeHwnd();
        ASSERT_TRUE(afxtest::TypeKey(hDlg, '4'));
        EnterWaiting(dlg, NearSolvedBoard("RD", 4, 4));
        EXPECT_TRUE(IsBoardSolved(g_board.get(), 16));

        m_gate.CloseAfter(1);
        afxtest::DeliverTimer(hDlg, dlg.TimerId());
        // The next picture, shuffled at 4 x 4 and solving there.
        const BITMAP picture = PictureSize(1);
        EXPECT_EQ(dlg.GridSize(), 4);
        EXPECT_EQ(dlg.TileWidth(), picture.bmWidth / 4);
        EXPECT_EQ(dlg.TileHeight(), picture.bmHeight / 4);
        EXPECT_EQ(TileWindow(dlg, 16), nullptr);
        EXPECT_TRUE(dlg.IsSolveInProgress());
        EXPECT_EQ(dlg.Solution().m_nBoardRows, 4);
        EXPECT_EQ(dlg.Solution().m_nBoardCols, 4);
        // A shuffle that happens to end solved makes no move to hold.
        ASSERT_TRUE(
            afxtest::PumpUntil([&] { return m_gate.IsHeld() || !dlg.IsSolveInProgress(); }));
        if (m_gate.IsHeld()) {
            EXPECT_EQ(SizeItemsText(dlg), "3- 4*- 5- 6- ");
            ASSERT_TRUE(afxtest::ClickDlgItem(dlg, IDC_SOLVE_PUZZLE)); // Cancel, Auto-Run off
        }
        m_gate.Open();
        ASSERT_TRUE(WaitUntilIdle(dlg));
        ExpectBoardAgrees(dlg);
    });
}

} // namespace
} // namespace mosaiq_test

// The keyboard as a dialog user expects it, keyboard play, and what a screen reader gets.

#include "tests/ui/PuzzleDialogFixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace mosaiq_test {
namespace {

// Tabs until `control` has the focus; false when it never gets it.
bool TabTo(CPuzzleDlg& dlg, int control) {
    for (int i = 0; i < 12; ++i) {
        if (afxtest::FocusWindow(dlg.GetSafeHwnd()) == ItemWindow(dlg, control)) {
            return true;
        }
        afxtest::TypeKey(dlg.GetSafeHwnd(), '\t');
    }
    return false;
}

TEST_F(PuzzleDialogTest, EnterAndSpaceDuringTheOpeningSolveStopNothing) {
    RunDialog([&](CPuzzleDlg& dlg) {
        HWND hDlg = dlg.GetSafeHwnd();
        // Held at its first move: OK, which had the focus, is disabled now, and no other
        // button has taken the focus from it.
        ASSERT_TRUE(m_gate.WaitUntilHeld());
        ASSERT_EQ(ReadControls(dlg), SolvingState(true));
        EXPECT_EQ(afxtest::FocusWindow(hDlg), hDlg);
        ASSERT_TRUE(afxtest::TypeKey(hDlg, '\r'));
        ASSERT_TRUE(afxtest::TypeKey(hDlg, ' '));
        EXPECT_EQ(ReadControls(dlg), SolvingState(true));
        EXPECT_TRUE(dlg.IsSolveInProgress());
        m_gate.Open();
        ASSERT_TRUE(WaitUntilIdle(dlg));
        EXPECT_EQ(ReadControls(dlg), WaitingState());
    });
}

TEST_F(PuzzleDialogTest, SpacePressesTheFocusedButton) {
    RunDialog([&](CPuzzleDlg& dlg) {
        StopOpeningSolve(dlg, m_gate);
        ASSERT_TRUE(dlg.LoadBoard(NearSolvedBoard("").data()));
        ASSERT_TRUE(TabTo(dlg, IDC_RESET_PUZZLE));
        ASSERT_TRUE(afxtest::TypeKey(dlg.GetSafeHwnd(), ' ')); // Reset scrambles
        EXPECT_FALSE(IsBoardSolved(g_board.get(), kCells));
        ExpectBoardAgrees(dlg);
    });
}

// Enter presses the push button that has the focus; with the focus on any other control
// it presses the default one, OK.
struct EnterCase {
    const char* name;
    int focus;
    bool endsWithOk; // otherwise the focused button acted and the dialog goes on
};
const EnterCase kEnterCases[] = {
    {"OnSolve", IDC_SOLVE_PUZZLE, false},
    {"OnReset", IDC_RESET_PUZZLE, false},
    {"OnOk", IDOK, true},
    {"OnAutoRun", IDC_AUTO_RUN, true},
    {"OnPictureList", IDC_PICTURE_LIST, true},
};

void PrintTo(const EnterCase& c, std::ostream* out) {
    *out << c.name;
}

class EnterKeyTest : public PuzzleDialogTest, public ::testing::WithParamInterface<EnterCase> {};

TEST_P(EnterKeyTest, PressesTheFocusedPushButtonElseTheDefaultOne) {
    const EnterCase& c = GetParam();
    const std::vector<std::int32_t> board = NearSolvedBoard("RDRD");
    bool solveHeld = false;
    const INT_PTR result = RunDialog([&](CPuzzleDlg& dlg) {
        StopOpeningSolve(dlg, m_gate);
        ASSERT_TRUE(dlg.LoadBoard(board.data()));
        ASSERT_TRUE(TabTo(dlg, c.focus));
        m_gate.CloseAfter(1);
        ASSERT_TRUE(afxtest::TypeKey(dlg.GetSafeHwnd(), '\r'));
        if (c.focus == IDC_SOLVE_PUZZLE) {
            ASSERT_TRUE(dlg.IsSolveInProgress()) << "Solve was not pressed";
            solveHeld = m_gate.WaitUntilHeld();
            EXPECT_EQ(ReadControls(dlg), SolvingState(false));
            m_gate.Open();
            ASSERT_TRUE(WaitUntilIdle(dlg));
            EXPECT_TRUE(IsBoardSolved(g_board.get(), kCells));
        } else if (c.focus == IDC_RESET_PUZZLE) {
            EXPECT_NE(CurrentBoard(), board) << "Reset did not scramble";
            ExpectBoardAgrees(dlg);
        } else {
            EXPECT_EQ(CurrentBoard(), board);
            EXPECT_FALSE(dlg.IsSolveInProgress());
            EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_AUTO_RUN), BST_UNCHECKED);
        }
    });
    EXPECT_EQ(result, c.endsWithOk ? IDOK : IDCANCEL);
    EXPECT_EQ(solveHeld, c.focus == IDC_SOLVE_PUZZLE);
}

INSTANTIATE_TEST_SUITE_P(Focus, EnterKeyTest, ::testing::ValuesIn(kEnterCases),
                         [](const ::testing::TestParamInfo<EnterCase>& info) {
                             return std::string(info.param.name);
                         });

// An arrow slides the tile on the key's far side of the gap into it.
struct ArrowCase {
    const char* name;
    UINT vk;
    int tileCell; // where the tile that moves stands, with the blank in cell 12
};
const ArrowCase kArrows[] = {
    {"Up", VK_UP, 17},
    {"Down", VK_DOWN, 7},
    {"Left", VK_LEFT, 13},
    {"Right", VK_RIGHT, 11},
};

void PrintTo(const ArrowCase& c, std::ostream* out) {
    *out << c.name;
}

class ArrowKeyTest : public PuzzleDialogTest, public ::testing::WithParamInterface<ArrowCase> {};

TEST_P(ArrowKeyTest, SlidesTheTileBeyondTheGap) {
    const ArrowCase& c = GetParam();
    RunDialog([&](CPuzzleDlg& dlg) {
        StopOpeningSolve(dlg, m_gate);
        ASSERT_TRUE(dlg.LoadBoard(NearSolvedBoard("RRDD").data())); // blank in cell 12
        ASSERT_EQ(dlg.BlankPos(), 12);
        const int tile = g_board[c.tileCell];
        ASSERT_TRUE(afxtest::TypeKey(dlg.GetSafeHwnd(), c.vk));
        EXPECT_EQ(dlg.BlankPos(), c.tileCell);
        EXPECT_EQ(g_board[12], tile);
        ExpectBoardAgrees(dlg);
    });
}

INSTANTIATE_TEST_SUITE_P(Keys, ArrowKeyTest, ::testing::ValuesIn(kArrows),
                         [](const ::testing::TestParamInfo<ArrowCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(PuzzleDialogTest, ArrowKeysPlayANearSolvedBoardToTheWholePicture) {
    RunDialog([&](CPuzzleDlg& dlg) {
        StopOpeningSolve(dlg, m_gate);
        HWND hDlg = dlg.GetSafeHwnd();
        ASSERT_TRUE(dlg.LoadBoard(NearSolvedBoard("RDR").data()));
        // The blank walked right, down, right: the tiles go back the other way round.
        for (UINT vk : {VK_RIGHT, VK_DOWN, VK_RIGHT}) {
            ASSERT_TRUE(afxtest::TypeKey(hDlg, vk));
        }
        EXPECT_TRUE(IsBoardSolved(g_board.get(), kCells));
        ExpectWholePicture(dlg);
        // At the edge an arrow with no tile beyond the gap does nothing.
        ASSERT_TRUE(afxtest::TypeKey(hDlg, VK_RIGHT));
        EXPECT_TRUE(IsBoardSolved(g_board.get(), kCells));
    });
}

TEST_F(PuzzleDialogTest, ArrowKeysDoNothingDuringASolveOrInThePictureList) {
    RunDialog([&](CPuzzleDlg& dlg) {
        StopOpeningSolve(dlg, m_gate);
        HWND hDlg = dlg.GetSafeHwnd();
        ASSERT_TRUE(dlg.LoadBoard(NearSolvedBoard("RRDD").data()));
        // The list keeps its arrows: Down picks the next picture there, as lists do.
        ASSERT_TRUE(TabTo(dlg, IDC_PICTURE_LIST));
        const std::vector<std::int32_t> board = CurrentBoard();
        afxtest::TypeKey(hDlg, VK_UP);
        EXPECT_EQ(dlg.BlankPos(), 12);

        ASSERT_TRUE(TabTo(dlg, IDC_RESET_PUZZLE));
        ASSERT_TRUE(dlg.LoadBoard(ShuffledBoard(5).data()));
        m_gate.CloseAfter(1);
        ASSERT_TRUE(afxtest::ClickDlgItem(dlg, IDC_SOLVE_PUZZLE));
        ASSERT_TRUE(m_gate.WaitUntilHeld());
        const std::vector<std::int32_t> held = CurrentBoard();
        for (UINT vk : {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, UINT('H')}) {
            afxtest::TypeKey(hDlg, vk);
        }
        EXPECT_EQ(CurrentBoard(), held);
        ASSERT_TRUE(afxtest::ClickDlgItem(dlg, IDC_SOLVE_PUZZLE)); // Cancel
        m_gate.Open();
        ASSERT_TRUE(WaitUntilIdle(dlg));
    });
}

TEST_F(PuzzleDialogTest, TheHKeyGivesAHint) {
    RunDialog([&](CPuzzleDlg& dlg) {
        StopOpeningSolve(dlg, m_gate);
        ASSERT_TRUE(dlg.LoadBoard(NearSolvedBoard("R").data()));
        ASSERT_TRUE(afxtest::TypeKey(dlg.GetSafeHwnd(), 'H'));
        EXPECT_TRUE(IsBoardSolved(g_board.get(), kCells));
        ExpectWholePicture(dlg);
    });
}

// ---- Screen reader

TEST_F(PuzzleDialogTest, AScreenReaderHearsNamedTilesAndLabelledControlsOnly) {
    RunDialog([&](CPuzzleDlg& dlg) {
        StopOpeningSolve(dlg, m_gate);
        HWND hDlg = dlg.GetSafeHwnd();
        ASSERT_TRUE(dlg.LoadBoard(NearSolvedBoard("R").data())); // blank in cell 1
        EXPECT_NE(afxtest::AccessibleDescription(hDlg).find("Mosaiq"), std::string::npos);
        const std::vector<afxtest::AccessibleItem> items = afxtest::AccessibleChildren(hDlg);
        int tiles = 0;
        int cancels = 0;
        for (const afxtest::AccessibleItem& item : items) {
            EXPECT_FALSE(item.name.empty()) << item.role << " with no name";
            tiles += item.name.rfind("Tile ", 0) == 0 ? 1 : 0;
            cancels += item.name == "Cancel" ? 1 : 0;
        }
        EXPECT_EQ(tiles, kCells - 1); // the blank's own tile is hidden
        EXPECT_EQ(cancels, 0);        // the template's hidden Cancel is not there
        auto nameOf = [&](HWND window) {
            for (const afxtest::AccessibleItem& item : afxtest::AccessibleChildren(hDlg)) {
                if (item.window == window) {
                    return item.name;
                }
            }
            return std::string("(not exposed)");
        };
        EXPECT_EQ(nameOf(ItemWindow(dlg, IDC_PICTURE_LIST)), "Picture");
        EXPECT_EQ(nameOf(TileWindow(dlg, 7)), "Tile 7, row 2, column 3");
        EXPECT_EQ(nameOf(TileWindow(dlg, 1)), "Tile 1, row 1, column 1");
        EXPECT_EQ(nameOf(TileWindow(dlg, 0)), "(not exposed)");

        // The press action moves a tile as a click does, and its name follows it.
        ASSERT_TRUE(afxtest::PressAccessibly(TileWindow(dlg, 1)));
        EXPECT_TRUE(afxtest::PumpUntil([&] { return dlg.BlankPos() == 0; })); // a short press
        EXPECT_EQ(nameOf(TileWindow(dlg, 1)), "Tile 1, row 1, column 2");
        // Each press is a move of its own, made at once as a click makes it: two presses in
        // a row, nothing served in between, move the tile there and back.
        ASSERT_TRUE(afxtest::PressAccessibly(TileWindow(dlg, 1)));
        EXPECT_EQ(dlg.BlankPos(), 1);
        ASSERT_TRUE(afxtest::PressAccessibly(TileWindow(dlg, 1)));
        EXPECT_EQ(dlg.BlankPos(), 0);
        ExpectWholePicture(dlg);
    });
}

// The solver's slides name their tiles on the worker's side: partway through a solve,
// every tile's name says the cell it stands in.
TEST_F(PuzzleDialogTest, TilesTheSolverSlidesAreNamedAfterTheirNewCells) {
    RunDialog([&](CPuzzleDlg& dlg) {
        StopOpeningSolve(dlg, m_gate);
        HWND hDlg = dlg.GetSafeHwnd();
        ASSERT_TRUE(dlg.LoadBoard(ShuffledBoard(4242).data()));
        const std::vector<std::int32_t> start = CurrentBoard(kCells);
        m_gate.CloseAfter(25); // held before the dialog takes move 25: 24 made
        ASSERT_TRUE(afxtest::ClickDlgItem(dlg, IDC_SOLVE_PUZZLE));
        ASSERT_TRUE(m_gate.WaitUntilHeld());
        // Held before the board and the dialog take the move: all three agree.
        const std::vector<std::int32_t> shown = CurrentBoard(kCells);
        ASSERT_EQ(shown[dlg.BlankPos()], 0);
        ASSERT_NE(shown, start); // the solver has moved tiles
        int named = 0;
        for (const afxtest::AccessibleItem& item : afxtest::AccessibleChildren(hDlg)) {
            for (int cell = 0; cell < kCells; ++cell) {
                if (shown[cell] != 0 && item.window == TileWindow(dlg, shown[cell])) {
                    EXPECT_EQ(item.name, "Tile " + std::to_string(shown[cell]) + ", row " +
                                             std::to_string(cell / kGrid + 1) + ", column " +
                                             std::to_string(cell % kGrid + 1));
                    ++named;
                }
            }
        }
        EXPECT_EQ(named, kCells - 1);
        ASSERT_TRUE(afxtest::ClickDlgItem(dlg, IDC_SOLVE_PUZZLE)); // Cancel
        m_gate.Open();
        ASSERT_TRUE(WaitUntilIdle(dlg));
        ExpectBoardAgrees(dlg);
    });
}

} // namespace
} // namespace mosaiq_test

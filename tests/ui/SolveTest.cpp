// Solve, Cancel and Auto-Run through every transition of the controls, Reset, clicks on
// tiles, the About box during a solve, and closing at every moment of a solve.

#include "tests/ui/PuzzleDialogFixture.h"

#include "platform/kernel/Crt.h"
#include "platform/kernel/Kernel.h"
#include "ui/Pictures.h"

#include <ostream>
#include <string>
#include <vector>

namespace mosaiq_test {
namespace {

// Drives the puzzle dialog through solves on its worker and compares the controls, the board and
// the tiles with the expected state. Tests first stop the opening solve, then load a board and arm
// the gate before the click that starts a solve, so the worker stands still while they look. After
// that they open the gate and wait until the dialog is idle. The gate, the dialog and g_board are
// shared by all these steps, so their order matters. This board is four blank moves from solved:
// the blank walks through cells 0, 1, 6, 7 and 12, leaving tiles 1, 6, 7 and 12 in the first four.
const std::vector<std::int32_t> kNear = NearSolvedBoard("RDRD");

// The row is zero-based, so the opening picture is 0 and the one Auto-Run shows next is 1.
int SelectedPicture(CPuzzleDlg& dlg) {
    return static_cast<CComboBox*>(dlg.GetDlgItem(IDC_PICTURE_LIST))->GetCurSel();
}

// Starts a solve of `board` from Manual and holds it after its first move.
void HoldSolve(CPuzzleDlg& dlg, MoveGate& gate, const std::vector<std::int32_t>& board,
               int button = IDC_SOLVE_PUZZLE) {
    // The board has to be unsolved, since the gate can only hold a solve that makes a move. A
    // failed ASSERT here returns from this helper alone; the calling test runs on.
    ASSERT_TRUE(dlg.LoadBoard(board.data()));
    // The gate is armed before the click. Armed afterwards, it could miss the first move, and the
    // worker might be well along, or finished, by the time the test looks.
    gate.CloseAfter(1);
    ASSERT_TRUE(afxtest::ClickDlgItem(dlg, button));
    ASSERT_TRUE(dlg.IsSolveInProgress());
    ASSERT_TRUE(gate.WaitUntilHeld());
}

// Also ends a cancelled solve. The gate opens first because a worker held there can never become
// idle, so waiting before opening would fail.
void FinishSolve(CPuzzleDlg& dlg, MoveGate& gate) {
    gate.Open();
    ASSERT_TRUE(WaitUntilIdle(dlg));
    ExpectBoardAgrees(dlg);
}

// One row of the controls' transition table: from Manual, `run` reaches a state, acts on
// it and checks the state that follows.
struct TransitionCase {
    const char* name;
    // The callback returns void, so an ASSERT may leave it early. It gets the dialog already in
    // Manual, with the opening solve stopped by TransitionTest.
    std::function<void(CPuzzleDlg&, MoveGate&)> run;
};

const TransitionCase kTransitions[] = {
    {"StartingTurnsSolvingWhenTheWorkBegins",
     [](CPuzzleDlg& dlg, MoveGate& gate) {
         HoldSolve(dlg, gate, kNear);
         EXPECT_EQ(ReadControls(dlg), SolvingState(false));
         FinishSolve(dlg, gate);
     }},
    {"SolvingEndsInWaitingUnderAutoRun",
     [](CPuzzleDlg& dlg, MoveGate& gate) {
         // One click on Auto-Run both checks the box and starts the solve, so the box is already
         // on when the solve ends.
         HoldSolve(dlg, gate, kNear, IDC_AUTO_RUN);
         EXPECT_EQ(ReadControls(dlg), SolvingState(true));
         FinishSolve(dlg, gate);
         EXPECT_EQ(ReadControls(dlg), WaitingState());
         ExpectWholePicture(dlg);
         // The armed timer is what later brings the next picture; its period must be the dialog's
         // own delay, not just any running timer.
         UINT elapse = 0;
         EXPECT_TRUE(afxtest::IsTimerArmed(dlg.GetSafeHwnd(), dlg.TimerId(), &elapse));
         EXPECT_EQ(elapse, dlg.AutoRunDelay());
     }},
    {"SolvingEndsInManualWithoutAutoRun",
     [](CPuzzleDlg& dlg, MoveGate& gate) {
         HoldSolve(dlg, gate, kNear);
         FinishSolve(dlg, gate);
         EXPECT_EQ(ReadControls(dlg), ManualState());
         ExpectWholePicture(dlg);
     }},
    {"SolvePressedWhileSolvingCancelsAndTurnsAutoRunOff",
     [](CPuzzleDlg& dlg, MoveGate& gate) {
         // A shuffled board leaves plenty of moves after the held one, so a solve cancelled here
         // cannot happen to end on the solved board.
         HoldSolve(dlg, gate, ShuffledBoard(4242), IDC_AUTO_RUN);
         ASSERT_TRUE(afxtest::ClickDlgItem(dlg, IDC_SOLVE_PUZZLE));
         EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_AUTO_RUN), static_cast<UINT>(BST_UNCHECKED));
         FinishSolve(dlg, gate);
         EXPECT_EQ(ReadControls(dlg), ManualState());
         // Stopped part-way: the board stays as the solver left it.
         EXPECT_FALSE(IsBoardSolved(g_board.get(), kCells));
         ExpectPlaying(dlg);
     }},
    {"AutoRunClickedWhileSolvingOnlyChangesTheCheck",
     [](CPuzzleDlg& dlg, MoveGate& gate) {
         // Started by the Solve button, so Auto-Run is off at the start and the click below is the
         // only thing that can lead to Waiting.
         HoldSolve(dlg, gate, kNear);
         ASSERT_TRUE(afxtest::ClickDlgItem(dlg, IDC_AUTO_RUN));
         EXPECT_EQ(ReadControls(dlg), SolvingState(true));
         FinishSolve(dlg, gate);
         EXPECT_EQ(ReadControls(dlg), WaitingState()); // the new check decides at the end
     }},
    {"TimerInWaitingMovesOnToTheNextPictureAndSolvesIt",
     [](CPuzzleDlg& dlg, MoveGate& gate) {
         EnterWaiting(dlg, kNear);
         // Delivering the timer message builds the next picture and starts its solve, so the gate
         // must be armed before it. The test hands the message over itself rather than waiting out
         // the delay.
         gate.CloseAfter(1);
         afxtest::DeliverTimer(dlg.GetSafeHwnd(), dlg.TimerId());
         EXPECT_EQ(SelectedPicture(dlg), 1);
         // The size of a tile is the picture's divided by 5, remainder dropped: 105 fits a picture
         // 525 to 529 pixels wide. The change from 64 shows that the tiles were rebuilt, not only
         // the list selection moved.
         EXPECT_EQ(dlg.TileWidth(), 105);
         EXPECT_EQ(dlg.TileHeight(), 86);
         ASSERT_TRUE(dlg.IsSolveInProgress());
         ASSERT_TRUE(gate.WaitUntilHeld());
         EXPECT_EQ(ReadControls(dlg), SolvingState(true));
         EXPECT_FALSE(afxtest::IsTimerArmed(dlg.GetSafeHwnd(), dlg.TimerId()));
         ASSERT_TRUE(afxtest::ClickDlgItem(dlg, IDC_SOLVE_PUZZLE)); // a full solve is no news
         FinishSolve(dlg, gate);
     }},
    {"AfterTheLastPictureComesTheFirst",
     [](CPuzzleDlg& dlg, MoveGate& gate) {
         // Row 8 is the last picture, so the next step has to wrap to row 0, whose tiles are 64
         // wide. Choosing it in Manual starts no solve, which leaves the dialog ready for
         // EnterWaiting.
         ASSERT_TRUE(afxtest::ChooseListItem(ItemWindow(dlg, IDC_PICTURE_LIST), 8));
         EnterWaiting(dlg, kNear);
         gate.CloseAfter(1);
         afxtest::DeliverTimer(dlg.GetSafeHwnd(), dlg.TimerId());
         EXPECT_EQ(SelectedPicture(dlg), 0);
         EXPECT_EQ(dlg.TileWidth(), 64);
         ASSERT_TRUE(gate.WaitUntilHeld());
         ASSERT_TRUE(afxtest::ClickDlgItem(dlg, IDC_SOLVE_PUZZLE));
         FinishSolve(dlg, gate);
     }},
    {"UncheckingAutoRunInWaitingLeavesTheTimerToExpireForNothing",
     [](CPuzzleDlg& dlg, MoveGate&) {
         EnterWaiting(dlg, kNear);
         ASSERT_TRUE(afxtest::ClickDlgItem(dlg, IDC_AUTO_RUN));
         // The argument tells whether the timer is still armed: unchecking the box does not stop
         // it, and its one later delivery does, turning the expected state into
         // ManualState(false).
         EXPECT_EQ(ReadControls(dlg), ManualState(true));
         const std::vector<std::int32_t> board = CurrentBoard();
         afxtest::DeliverTimer(dlg.GetSafeHwnd(), dlg.TimerId());
         EXPECT_EQ(ReadControls(dlg), ManualState(false));
         EXPECT_EQ(SelectedPicture(dlg), 0);
         EXPECT_EQ(CurrentBoard(), board);
         EXPECT_FALSE(dlg.IsSolveInProgress());
     }},
    {"SolvePressedInWaitingSolvesTheCurrentBoardWithTheTimerArmed",
     [](CPuzzleDlg& dlg, MoveGate& gate) {
         EnterWaiting(dlg, kNear);
         // EnterWaiting ends on a solved board, so a fresh unsolved one is loaded to give the gate
         // a move to hold.
         HoldSolve(dlg, gate, NearSolvedBoard("DDR"));
         // Written out in full because SolvingState(true) expects no armed timer, while here the
         // timer from the wait is still running during the solve.
         EXPECT_EQ(ReadControls(dlg), (ControlState{false, "Cancel", false, false, true, true}));
         EXPECT_EQ(SelectedPicture(dlg), 0);
         FinishSolve(dlg, gate);
         EXPECT_EQ(ReadControls(dlg), WaitingState());
     }},
    {"TimerThatMeetsASolveOnlyStopsAndTheSolvesEndRearmsIt",
     [](CPuzzleDlg& dlg, MoveGate& gate) {
         EnterWaiting(dlg, kNear);
         HoldSolve(dlg, gate, NearSolvedBoard("DDR"));
         const std::vector<std::int32_t> board = CurrentBoard();
         // The timer falls due while the worker is held. It may only stop itself: moving to the
         // next picture now would replace the board that the worker is solving.
         afxtest::DeliverTimer(dlg.GetSafeHwnd(), dlg.TimerId());
         EXPECT_FALSE(afxtest::IsTimerArmed(dlg.GetSafeHwnd(), dlg.TimerId()));
         EXPECT_EQ(SelectedPicture(dlg), 0);
         EXPECT_EQ(CurrentBoard(), board); // no rebuild under the worker
         EXPECT_TRUE(dlg.IsSolveInProgress());
         FinishSolve(dlg, gate);
         // Auto-Run is still checked, so the end of the solve arms the timer again; WaitingState
         // includes that timer.
         EXPECT_EQ(ReadControls(dlg), WaitingState());
     }},
    {"SolvePressedInManualSolvesTheCurrentBoard",
     [](CPuzzleDlg& dlg, MoveGate& gate) {
         HoldSolve(dlg, gate, kNear);
         EXPECT_EQ(SelectedPicture(dlg), 0);
         FinishSolve(dlg, gate);
         EXPECT_TRUE(IsBoardSolved(g_board.get(), kCells));
         EXPECT_EQ(ReadControls(dlg), ManualState());
     }},
    {"CheckingAutoRunInManualLocksAndSolvesTheCurrentBoard",
     [](CPuzzleDlg& dlg, MoveGate& gate) {
         // The steps of HoldSolve are spelled out here so that the locked controls can be checked
         // straight after the click, before waiting for the worker's first move.
         ASSERT_TRUE(dlg.LoadBoard(kNear.data()));
         gate.CloseAfter(1);
         ASSERT_TRUE(afxtest::ClickDlgItem(dlg, IDC_AUTO_RUN));
         EXPECT_TRUE(dlg.IsSolveInProgress());
         EXPECT_FALSE(dlg.GetDlgItem(IDC_RESET_PUZZLE)->IsWindowEnabled());
         EXPECT_FALSE(dlg.GetDlgItem(IDC_PICTURE_LIST)->IsWindowEnabled());
         ASSERT_TRUE(gate.WaitUntilHeld());
         FinishSolve(dlg, gate);
         EXPECT_TRUE(IsBoardSolved(g_board.get(), kCells));
         EXPECT_EQ(ReadControls(dlg), WaitingState());
     }},
    {"ChoosingAPictureInManualBuildsItAndStartsNothing",
     [](CPuzzleDlg& dlg, MoveGate&) {
         ASSERT_TRUE(afxtest::ChooseListItem(ItemWindow(dlg, IDC_PICTURE_LIST), 3));
         EXPECT_FALSE(dlg.IsSolveInProgress());
         EXPECT_EQ(ReadControls(dlg), ManualState());
         EXPECT_EQ(dlg.TileWidth(), 105);
         EXPECT_EQ(dlg.TileHeight(), 79);
         // A newly built picture starts with the blank at home in cell 0.
         EXPECT_EQ(dlg.BlankPos(), 0);
         ExpectPlaying(dlg);
         ExpectBoardAgrees(dlg);
     }},
    {"ResetInManualScramblesAndStaysManual",
     [](CPuzzleDlg& dlg, MoveGate&) {
         ASSERT_TRUE(afxtest::ClickDlgItem(dlg, IDC_RESET_PUZZLE));
         EXPECT_EQ(ReadControls(dlg), ManualState());
         ExpectPlaying(dlg);
         ExpectBoardAgrees(dlg);
     }},
    {"TileClickInWaitingSlidesItAndKeepsWaiting",
     [](CPuzzleDlg& dlg, MoveGate&) {
         EnterWaiting(dlg, kNear);
         // The wait began on the solved board, so tile 1 is in cell 1. It slides into cell 0 and
         // the blank takes its place in cell 1.
         ASSERT_TRUE(afxtest::Click(TileWindow(dlg, 1))); // next to the blank in cell 0
         EXPECT_EQ(dlg.BlankPos(), 1);
         EXPECT_EQ(ReadControls(dlg), WaitingState());
         ExpectPlaying(dlg);
         ExpectBoardAgrees(dlg);
     }},
    {"TimerWithAnotherIdChangesNothing",
     [](CPuzzleDlg& dlg, MoveGate&) {
         EnterWaiting(dlg, kNear);
         const std::vector<std::int32_t> board = CurrentBoard();
         // An id the dialog did not set must neither stop the wait nor bring the next picture.
         afxtest::DeliverTimer(dlg.GetSafeHwnd(), dlg.TimerId() + 1);
         EXPECT_EQ(ReadControls(dlg), WaitingState());
         EXPECT_EQ(SelectedPicture(dlg), 0);
         EXPECT_EQ(CurrentBoard(), board);
         EXPECT_FALSE(dlg.IsSolveInProgress());
     }},
    {"CommandsThatSlipInDuringASolveTouchNothing",
     [](CPuzzleDlg& dlg, MoveGate& gate) {
         HoldSolve(dlg, gate, ShuffledBoard(777));
         const std::vector<std::int32_t> board = CurrentBoard();
         const int blank = dlg.BlankPos();
         // The controls are disabled during a solve, so a real click would not get through.
         // Sending the command directly tests the handler's own check.
         SendCommand(dlg, IDC_RESET_PUZZLE, BN_CLICKED);
         // SetCurSel does not notify the parent window, so the selection change is sent by hand on
         // the next line.
         static_cast<CComboBox*>(dlg.GetDlgItem(IDC_PICTURE_LIST))->SetCurSel(4);
         SendCommand(dlg, IDC_PICTURE_LIST, CBN_SELCHANGE);
         EXPECT_EQ(SelectedPicture(dlg), 0); // back to the picture on show
         // Trying each visible tile is sure to include the blank's neighbours, the ones that would
         // slide if the command were obeyed, wherever the shuffle left the blank.
         for (int t = 1; t < kCells; ++t) {
             SendCommand(dlg, static_cast<int>(TILE_ID_BASE) + t, BN_CLICKED);
         }
         EXPECT_EQ(CurrentBoard(), board);
         EXPECT_EQ(dlg.BlankPos(), blank);
         EXPECT_EQ(dlg.TileWidth(), 64);
         ExpectBoardAgrees(dlg);
         // No second start: checking Auto-Run during the solve starts nothing more.
         ASSERT_TRUE(afxtest::ClickDlgItem(dlg, IDC_AUTO_RUN));
         // Cancel also clears the Auto-Run check made just above, which is why the solve ends in
         // Manual and not in Waiting.
         ASSERT_TRUE(afxtest::ClickDlgItem(dlg, IDC_SOLVE_PUZZLE)); // Cancel
         FinishSolve(dlg, gate);
         EXPECT_EQ(ReadControls(dlg), ManualState());
     }},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failing case would be printed as raw bytes.
void PrintTo(const TransitionCase& c, std::ostream* out) {
    *out << c.name;
}

class TransitionTest : public PuzzleDialogTest,
                       public ::testing::WithParamInterface<TransitionCase> {};

TEST_P(TransitionTest, Controls) {
    RunDialog([&](CPuzzleDlg& dlg) {
        // Every row relies on this: without it the opening solve would still be running and the
        // first LoadBoard or click would meet a busy dialog.
        StopOpeningSolve(dlg, m_gate);
        GetParam().run(dlg, m_gate);
    });
}

INSTANTIATE_TEST_SUITE_P(Table, TransitionTest, ::testing::ValuesIn(kTransitions),
                         [](const ::testing::TestParamInfo<TransitionCase>& info) {
                             // The row's name becomes part of the test's name, so it must be
                             // unique in the table and use only letters, digits and underscores.
                             return std::string(info.param.name);
                         });

// The scramble Reset makes from a clock seed, replayed on its own.
class CountingReceiver : public ITileMoveEvents {
public:
    // Keeps a reference to the caller's blank and writes through it, so that variable must outlive
    // the receiver.
    explicit CountingReceiver(int& blank) : m_blank(blank) {}
    void OnTileMove(std::int32_t row, std::int32_t col) override {
        // Cells are numbered row by row: row 1, column 1 of the 5 x 5 board is cell 6.
        m_blank = row * kGrid + col;
        ++reports;
    }
    int reports = 0;

private:
    int& m_blank;
};

// Reset seeds its walk from the clock, so the result cannot be predicted. The test notes the ticks
// around the click, replays the walk for each seed possible in between, and looks for one that
// gives the dialog's board.
TEST_F(PuzzleDialogTest, ResetScramblesAtOnceWithOneHundredAndFiftyMovesThenSolves) {
    RunDialog([&](CPuzzleDlg& dlg) {
        StopOpeningSolve(dlg, m_gate);
        // An empty walk is the solved board with the blank in cell 0, where each replay below
        // starts its own blank.
        ASSERT_TRUE(dlg.LoadBoard(NearSolvedBoard("").data()));
        const std::vector<std::int32_t> before = CurrentBoard();
        const DWORD tickBefore = GetTickCount();
        ASSERT_TRUE(afxtest::ClickDlgItem(dlg, IDC_RESET_PUZZLE));
        const DWORD tickAfter = GetTickCount();

        // The dialog's board is the 150-step walk of a seed taken from the clock then.
        bool found = false;
        // Stopping on inequality keeps the loop right when the tick count wraps: from 0xFFFFFFFE
        // to 1 it tries four ticks and stops at 2, while a <= test would try none.
        for (DWORD tick = tickBefore; tick != tickAfter + 1 && !found; ++tick) {
            std::vector<std::int32_t> replay = before;
            int blank = 0;
            CountingReceiver receiver(blank);
            // Seeding anew for every tick restarts the random sequence that StepBlankAtRandom
            // draws on. Only the low 16 bits of the tick make the seed.
            crt::srand(tick & 0xffff);
            for (int step = 0; step < ShuffleStepCount(kGrid); ++step) {
                const CellPos next = StepBlankAtRandom(blank, kGrid);
                const int q = next.row * kGrid + next.col;
                // The tile moves into the old blank before the receiver is told, because
                // OnTileMove changes blank through its reference. With the blank in cell 0 and a
                // step to cell 1, replay[0] becomes 1, replay[1] becomes 0, and only then does
                // blank become 1.
                replay[blank] = replay[q];
                replay[q] = 0;
                receiver.OnTileMove(next.row, next.col);
            }
            if (replay == CurrentBoard() && blank == dlg.BlankPos()) {
                // A matching board is not enough: the walk must also have 150 steps, 6 for each of
                // the 25 cells, which pins ShuffleStepCount for this size.
                found = receiver.reports == 150;
            }
        }
        EXPECT_TRUE(found) << "no 150-move scramble from the clock gives this board";
        ExpectPlaying(dlg);
        ExpectBoardAgrees(dlg);
        EXPECT_EQ(ReadControls(dlg), ManualState());

        // Solve then starts from that very board: its first move is one of the blank's
        // there.
        const std::vector<std::int32_t> scrambled = CurrentBoard();
        const int blank = dlg.BlankPos();
        m_gate.CloseAfter(1);
        ASSERT_TRUE(afxtest::ClickDlgItem(dlg, IDC_SOLVE_PUZZLE));
        ASSERT_TRUE(m_gate.WaitUntilHeld());
        // The first move must start from the scrambled board's blank. If that is cell 6, for
        // example, only cells 1, 5, 7 and 11 qualify.
        EXPECT_TRUE(IsAdjacentToBlank(m_gate.LastCell(), blank, kGrid));
        // While the gate holds the move, its cell is known to the gate, but the board and the
        // blank are still expected to be as they were before it.
        EXPECT_EQ(CurrentBoard(), scrambled);
        EXPECT_EQ(dlg.BlankPos(), blank);
        // The same button now means Cancel. It is pressed before the gate opens, so the worker
        // meets the request as soon as it goes on.
        ASSERT_TRUE(afxtest::ClickDlgItem(dlg, IDC_SOLVE_PUZZLE));
        m_gate.Open();
        ASSERT_TRUE(WaitUntilIdle(dlg));
        ExpectBoardAgrees(dlg);
    });
}

// Clicks on tiles around the blank. NearSolvedBoard("RD") has the blank in cell 6 (row 1,
// col 1); NearSolvedBoard("R") in cell 1, next to cell 0 where tile 1 stands over hidden tile 0.
struct ClickCase {
    // Each case loads the board made by walk, acts on one tile and says whether that tile should
    // slide.
    const char* name;
    const char* walk;
    int tile;
    bool moves;
};
// After "RD" tile 1 is in cell 0, tile 6 in cell 1 and the blank in cell 6; the other tiles are at
// home. So tile 6 is above the blank, tiles 5, 7 and 11 are on its other sides, and tile 1 touches
// it only at a corner.
const ClickCase kClicks[] = {
    {"Above", "RD", 6, true},
    {"Left", "RD", 5, true},
    {"Right", "RD", 7, true},
    {"Below", "RD", 11, true},
    {"Diagonal", "RD", 1, false},
    {"OtherDiagonal", "RD", 12, false},
    {"TwoAlongTheRow", "RD", 8, false},
    {"TwoDownTheColumn", "RD", 16, false},
    {"HiddenTileZeroNextToTheBlank", "R", 0, false},
};

void PrintTo(const ClickCase& c, std::ostream* out) {
    *out << c.name;
}

class ClickTest : public PuzzleDialogTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ClickTest, SlidesOnlyATileNextToTheBlank) {
    const ClickCase& c = GetParam();
    RunDialog([&](CPuzzleDlg& dlg) {
        StopOpeningSolve(dlg, m_gate);
        const std::vector<std::int32_t> board = NearSolvedBoard(c.walk);
        ASSERT_TRUE(dlg.LoadBoard(board.data()));
        const int blank = dlg.BlankPos();
        // Read before the click, since a tile that slides leaves the blank in the cell it came
        // from.
        const int cell = dlg.CellOfTile(c.tile);
        if (c.tile == 0) {
            // A user cannot click a hidden tile; a command with its id moves nothing.
            EXPECT_FALSE(afxtest::Click(TileWindow(dlg, 0)));
            SendCommand(dlg, static_cast<int>(TILE_ID_BASE), BN_CLICKED);
        } else {
            ASSERT_TRUE(afxtest::Click(TileWindow(dlg, c.tile)));
        }
        if (c.moves) {
            EXPECT_EQ(dlg.BlankPos(), cell);
            // The tile and the blank have changed places: the board must show it, and the tile's
            // window must stand exactly on the old blank's cell.
            EXPECT_EQ(g_board[blank], c.tile);
            EXPECT_EQ(ClientRectOf(dlg, TileWindow(dlg, c.tile)), ExpectedCellRect(dlg, blank));
        } else {
            EXPECT_EQ(CurrentBoard(), board);
            EXPECT_EQ(dlg.BlankPos(), blank);
        }
        ExpectPlaying(dlg);
        ExpectBoardAgrees(dlg);
    });
}

INSTANTIATE_TEST_SUITE_P(AroundTheBlank, ClickTest, ::testing::ValuesIn(kClicks),
                         [](const ::testing::TestParamInfo<ClickCase>& info) {
                             return std::string(info.param.name);
                         });

// Crosses the line between playing and the whole picture in both directions by single clicks, with
// a click on the newly shown tile 0 in between.
TEST_F(PuzzleDialogTest, ClicksCompleteAndBreakTheWholePicture) {
    RunDialog([&](CPuzzleDlg& dlg) {
        StopOpeningSolve(dlg, m_gate);
        ASSERT_TRUE(dlg.LoadBoard(NearSolvedBoard("R").data()));
        ExpectPlaying(dlg);
        // The last tile home shows the whole picture at once.
        ASSERT_TRUE(afxtest::Click(TileWindow(dlg, 1)));
        EXPECT_TRUE(IsBoardSolved(g_board.get(), kCells));
        ExpectWholePicture(dlg);
        ExpectBoardAgrees(dlg);
        // Tile 0, now on show, stays put.
        ASSERT_TRUE(afxtest::Click(TileWindow(dlg, 0)));
        ExpectWholePicture(dlg);
        // Tile 1 slides left into cell 0: back to playing.
        ASSERT_TRUE(afxtest::Click(TileWindow(dlg, 1)));
        EXPECT_EQ(dlg.BlankPos(), 1);
        // Sliding tile 1 back must restore exactly the board the test began with.
        EXPECT_EQ(CurrentBoard(), NearSolvedBoard("R"));
        ExpectPlaying(dlg);
        ExpectBoardAgrees(dlg);
    });
}

TEST_F(PuzzleDialogTest, AboutBoxDuringASolveDoesNotPauseAutoRun) {
    RunDialog(
        [&](CPuzzleDlg& dlg) {
            StopOpeningSolve(dlg, m_gate);
            // With only a few moves to go, this solve ends soon and Auto-Run can reach the next
            // picture while the box is open.
            ASSERT_TRUE(dlg.LoadBoard(kNear.data()));
            ASSERT_TRUE(afxtest::ClickDlgItem(dlg, IDC_AUTO_RUN));
            bool opened = false;
            // Registered before the menu choice, because that call does not return until the modal
            // box is closed. The checks inside are EXPECTs, so a failure still reaches the Escape
            // that closes it; an ASSERT would return with the box open.
            afxtest::OnNextModal([&](CDialog& about) {
                opened = true;
                // While the box is open the solve goes on and ends, and Auto-Run builds
                // the next picture and slides its tiles.
                EXPECT_TRUE(afxtest::PumpUntil([&] { return SelectedPicture(dlg) == 1; }));
                // Counted from here, so that moves of the earlier solves do not satisfy the wait:
                // more than five new ones must arrive.
                const int moves = m_gate.Moves();
                EXPECT_TRUE(afxtest::PumpUntil([&] { return m_gate.Moves() > moves + 5; }));
                // Held from its next move on (the worker needs this thread for every move,
                // so it cannot finish meanwhile), so the Cancel below meets a running solve.
                m_gate.CloseAfter(1);
                EXPECT_TRUE(m_gate.WaitUntilHeld());
                // The solve's end and the change of picture must not have closed the box or put
                // another in front of it.
                EXPECT_EQ(afxtest::ActiveModal(), &about);
                EXPECT_TRUE(afxtest::PressEscape(about.GetSafeHwnd()));
            });
            ASSERT_TRUE(afxtest::ChooseContextMenuItem(dlg.GetSafeHwnd(), IDM_ABOUTBOX));
            // Catches the case where no box appeared, when none of the callback's checks would
            // have run.
            EXPECT_TRUE(opened);
            ASSERT_TRUE(dlg.IsSolveInProgress());
            ASSERT_TRUE(afxtest::ClickDlgItem(dlg, IDC_SOLVE_PUZZLE)); // Cancel
            m_gate.Open();
            ASSERT_TRUE(WaitUntilIdle(dlg));
            EXPECT_EQ(ReadControls(dlg), ManualState());
            ExpectBoardAgrees(dlg);
        },
        0, 20);
}

// Closing at every moment of a solve. The worker is never held at the gate here: the
// slides take their real pauses, so a close lands wherever the worker happens to be.
enum class Moment { MidSlide, RightAfterStart, DuringTheEnd, InTheWait };
// Pairs a moment of the solve with a way to close. Each pair must end the dialog with the same
// result.
struct CloseCase {
    const char* name;
    Moment moment;
    bool closeBox; // else Esc
};
const CloseCase kCloses[] = {
    {"MidSlideByEsc", Moment::MidSlide, false},
    {"MidSlideByCloseBox", Moment::MidSlide, true},
    {"RightAfterStartByEsc", Moment::RightAfterStart, false},
    {"DuringTheEndByEsc", Moment::DuringTheEnd, false},
    {"DuringTheEndByCloseBox", Moment::DuringTheEnd, true},
    {"InTheAutoRunWaitByEsc", Moment::InTheWait, false},
};

void PrintTo(const CloseCase& c, std::ostream* out) {
    *out << c.name;
}

class CloseDuringSolveTest : public PuzzleDialogTest,
                             public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseDuringSolveTest, EndsPromptlyLeavingNothing) {
    const CloseCase& c = GetParam();
    const INT_PTR result = RunDialog(
        [&](CPuzzleDlg& dlg) {
            StopOpeningSolve(dlg, m_gate);
            // Set only after the opening solve is stopped, so that the solve under test slides at
            // the dialog's normal pace.
            dlg.SetSlideStepDelay(SLIDE_STEP_DELAY_MS);
            HWND hDlg = dlg.GetSafeHwnd();
            switch (c.moment) {
            case Moment::MidSlide:
                ASSERT_TRUE(dlg.LoadBoard(ShuffledBoard(1234).data()));
                ASSERT_TRUE(afxtest::ClickDlgItem(dlg, IDC_SOLVE_PUZZLE));
                ASSERT_TRUE(afxtest::PumpUntil([&] { return m_gate.Moves() >= 3; }));
                break;
            case Moment::RightAfterStart:
                ASSERT_TRUE(dlg.LoadBoard(ShuffledBoard(1234).data()));
                ASSERT_TRUE(afxtest::ClickDlgItem(dlg, IDC_SOLVE_PUZZLE));
                // Nothing waits between the start and the close, so the worker may not have made a
                // move yet.
                break;
            case Moment::DuringTheEnd: {
                // Held after the last move, then let go with the close already queued.
                ASSERT_TRUE(dlg.LoadBoard(NearSolvedBoard("R").data()));
                // The board is one move from solved, so the first move, where the gate holds, is
                // also the last.
                m_gate.CloseAfter(1);
                ASSERT_TRUE(afxtest::ClickDlgItem(dlg, IDC_AUTO_RUN));
                ASSERT_TRUE(m_gate.WaitUntilHeld());
                m_gate.Open();
                break;
            }
            case Moment::InTheWait:
                // No worker is running here; what the close has to deal with is the armed Auto-Run
                // timer.
                EnterWaiting(dlg, kNear);
                break;
            }
            if (c.closeBox) {
                EXPECT_TRUE(afxtest::PressCloseBox(hDlg));
            } else {
                EXPECT_TRUE(afxtest::PressEscape(hDlg));
            }
        },
        0, 4000);
    // Esc and the close box must both end the dialog as a cancel, whatever the solve was doing.
    EXPECT_EQ(result, IDCANCEL);
}

INSTANTIATE_TEST_SUITE_P(EveryMoment, CloseDuringSolveTest, ::testing::ValuesIn(kCloses),
                         [](const ::testing::TestParamInfo<CloseCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace mosaiq_test

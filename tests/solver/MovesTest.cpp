// The blank's moves: reports, board and tables.

#include "SolverTestHost.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace solver_test {
namespace {

// Blank starts at cell 0 with tiles 5, 10 and 15 below it in column 0. Running to row 3 takes
// three single steps, each reported as the blank's new cell, and each tile passed ends one row
// higher: tile 5 goes from row 1 to row 0.
TEST(BlankMoves, RunDownAColumnReportsEveryCellAndShiftsTheTiles) {
    Board board = SolvedBoard(5, 5);
    CTestSolver solver;
    solver.Load(board, 5, 5);
    solver.PrepareTables();

    solver.MoveBlankToRow(3);

    EXPECT_EQ(solver.m_reports, (std::vector<CCell>{{1, 0}, {2, 0}, {3, 0}}));
    EXPECT_EQ(board[0], 5);
    EXPECT_EQ(board[5], 10);
    EXPECT_EQ(board[10], 15);
    EXPECT_EQ(board[15], 0);
    EXPECT_EQ(solver.m_pTileRow[5], 0);
    EXPECT_EQ(solver.m_pTileRow[10], 1);
    EXPECT_EQ(solver.m_pTileRow[15], 2);
    // Entry 0 of the table is the blank's own row, so it has to follow the run like any tile's.
    EXPECT_EQ(solver.m_pTileRow[0], 3);
    EXPECT_TRUE(solver.TablesAgree());
}

// The blank is already at row 1, column 1, so both runs have zero length: no report, and the board
// stays as it was.
TEST(BlankMoves, RunToTheBlanksOwnLineMakesNoMove) {
    Board board = ParseBoard("1 2 3 / 4 0 5 / 6 7 8");
    const Board before = board;
    CTestSolver solver;
    solver.Load(board, 3, 3);
    solver.PrepareTables();

    solver.MoveBlankToRow(1);
    solver.MoveBlankToCol(1);

    EXPECT_TRUE(solver.m_reports.empty());
    EXPECT_EQ(board, before);
    EXPECT_TRUE(solver.TablesAgree());
}

TEST(BlankMoves, RightThenLeftRestoresBoardAndTables) {
    Board board = ParseBoard("1 2 3 4 / 5 0 6 7 / 8 9 10 11");
    const Board before = board;
    CTestSolver solver;
    solver.Load(board, 3, 4);
    solver.PrepareTables();

    solver.MoveBlankRight();
    solver.MoveBlankLeft();

    // Each report is the cell the blank enters, so the way back is reported too, although the
    // board ends unchanged.
    EXPECT_EQ(solver.m_reports, (std::vector<CCell>{{1, 2}, {1, 1}}));
    EXPECT_EQ(board, before);
    // Tile 6 slid to column 1 and back, so its entries must again name row 1, column 2.
    EXPECT_EQ(solver.m_pTileRow[6], 1);
    EXPECT_EQ(solver.m_pTileCol[6], 2);
    EXPECT_TRUE(solver.TablesAgree());
}

// One row down is cell 2 + 5 = 7. Stepping by the row count would land on cell 5 instead, a mix-up
// that a square board could not show.
TEST(BlankMoves, RowStrideIsTheColumnCount) {
    // 3 rows x 5 columns, the blank in cell 2: down brings up the tile of cell 7.
    Board board = ParseBoard("1 2 0 3 4 / 5 6 7 8 9 / 10 11 12 13 14");
    CTestSolver solver;
    solver.Load(board, 3, 5);
    solver.PrepareTables();

    solver.MoveBlankDown();

    EXPECT_EQ(solver.m_reports, (std::vector<CCell>{{1, 2}}));
    EXPECT_EQ(board[2], 7);
    EXPECT_EQ(board[7], 0);
    // The solver points into the caller's own vector, so the board must outlive it and not be
    // reallocated meanwhile.
    EXPECT_EQ(solver.m_pBlank, board.data() + 7);
}

// Random walks of single moves and runs on boards of several shapes: after every
// primitive both invariants hold (the host checks the board during each report).
TEST(BlankMoves, TablesAgreeAfterEveryPrimitive) {
    // The fixed seed makes a failing walk repeatable.
    std::mt19937 rng(12345);
    for (const auto& [rows, cols] : {std::pair{2, 2}, {2, 5}, {5, 2}, {4, 4}, {3, 7}}) {
        Board board = RandomBoard(rows, cols, true, rng);
        CTestSolver solver;
        solver.Load(board, rows, cols);
        solver.PrepareTables();
        for (int i = 0; i < 400; ++i) {
            const CCell blank = solver.Blank();
            switch (rng() % 6) {
            case 0:
                // Single moves are made only where a neighbour exists; at an edge the step makes
                // no move and the tables are still checked.
                if (blank.row > 0) {
                    solver.MoveBlankUp();
                }
                break;
            case 1:
                if (blank.row < rows - 1) {
                    solver.MoveBlankDown();
                }
                break;
            case 2:
                if (blank.col > 0) {
                    solver.MoveBlankLeft();
                }
                break;
            case 3:
                if (blank.col < cols - 1) {
                    solver.MoveBlankRight();
                }
                break;
            case 4:
                // The target is in range but may be the blank's own row, which makes an empty run.
                solver.MoveBlankToRow(static_cast<std::int32_t>(rng() % rows));
                break;
            default:
                solver.MoveBlankToCol(static_cast<std::int32_t>(rng() % cols));
                break;
            }
            // Stopping at the first mismatch makes the printed step the one that broke the tables.
            ASSERT_TRUE(solver.TablesAgree()) << rows << " x " << cols << ", step " << i;
        }
    }
}

TEST(BlankMoves, TraceErrorWritesTheFixedDiagnostic) {
    // The capture is set up before the call so that it receives the text; comparing the whole list
    // also requires exactly one output.
    CDebugOutputCapture output;
    CTestSolver::TraceError();
    EXPECT_EQ(output.Texts(), (std::vector<std::string>{"!!! ERROR !!!! ERROR8 !!!!!\r\n"}));
}

} // namespace
} // namespace solver_test

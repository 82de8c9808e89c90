// The solving strategy: whole solves, the order of the lines, the corner, cancelling,
// and the tables' lifetime.

#include "SolverTestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace solver_test {
namespace {

bool IsSolved(const Board& board) {
    return board == SolvedBoard(1, static_cast<std::int32_t>(board.size()));
}

struct CSolveCase {
    const char* name;
    std::int32_t cols;
    const char* board;
    const char* moves;
};

const std::vector<CSolveCase> kSolveCases = {
    {"ThreeByThreeInSixteenMoves", 3, "0 1 4 / 6 5 2 / 7 3 8", "RDLDRULDRUURDLUL"},
    {"SolvedTwoByTwo", 2, "0 1 / 2 3", ""},
    {"SolvedThreeByFive", 5, "0 1 2 3 4 / 5 6 7 8 9 / 10 11 12 13 14", ""},
    {"SolvedFiveByFive", 5,
     "0 1 2 3 4 / 5 6 7 8 9 / 10 11 12 13 14 / 15 16 17 18 19 / 20 21 22 23 24", ""},
    // Only the corner is out of place: its row of the corner table alone.
    {"CornerOnlyFiveByFive", 5,
     "5 0 2 3 4 / 6 1 7 8 9 / 10 11 12 13 14 / 15 16 17 18 19 / 20 21 22 23 24", "DLU"},
};

class SolveCase : public ::testing::TestWithParam<CSolveCase> {};

TEST_P(SolveCase, MakesExactlyTheCasesMoves) {
    const CSolveCase& c = GetParam();
    std::int32_t rows = 0;
    Board board = ParseBoard(c.board, &rows);
    CDebugOutputCapture output;
    CTestSolver solver;
    solver.Load(board, rows, c.cols);

    solver.Solve();

    EXPECT_EQ(solver.m_path, c.moves);
    EXPECT_TRUE(IsSolved(board));
    EXPECT_EQ(solver.m_pBlank, board.data());
    EXPECT_EQ(solver.m_pTileRow, nullptr);
    EXPECT_EQ(solver.m_pTileCol, nullptr);
    EXPECT_TRUE(output.Texts().empty());
}

INSTANTIATE_TEST_SUITE_P(WorkedCases, SolveCase, ::testing::ValuesIn(kSolveCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The twelve positions of the corner, by the blank's cell and tile 1's cell
// (cell = row * 2 + col within the corner), with the moves that solve each.
struct CCornerCase {
    int blank;
    int tile1;
    const char* moves;
};
const CCornerCase kCornerCases[] = {
    {0, 1, ""},      {0, 2, "DRUL"}, {0, 3, "RDLU"}, {1, 0, "L"},  {1, 3, "DLU"}, {1, 2, "LDRUL"},
    {2, 3, "URDLU"}, {2, 1, "U"},    {2, 0, "RUL"},  {3, 1, "LU"}, {3, 0, "UL"},  {3, 2, "LURDLU"},
};

// The solvable board with the blank and tile 1 at the given corner cells, every tile
// outside the corner home.
Board CornerBoard(std::int32_t rows, std::int32_t cols, int blank, int tile1) {
    Board board = SolvedBoard(rows, cols);
    auto index = [cols](int corner) { return (corner / 2) * cols + corner % 2; };
    std::vector<int> rest;
    for (int corner = 0; corner < 4; ++corner) {
        if (corner != blank && corner != tile1) {
            rest.push_back(corner);
        }
    }
    board[static_cast<std::size_t>(index(blank))] = 0;
    board[static_cast<std::size_t>(index(tile1))] = 1;
    board[static_cast<std::size_t>(index(rest[0]))] = cols;
    board[static_cast<std::size_t>(index(rest[1]))] = cols + 1;
    if (!IsSolvableBySliding(board.data(), rows, cols)) {
        std::swap(board[static_cast<std::size_t>(index(rest[0]))],
                  board[static_cast<std::size_t>(index(rest[1]))]);
    }
    return board;
}

TEST(FinishCorner, EveryCornerPositionIsSolvedByItsRow) {
    for (const auto& [rows, cols] : {std::pair{2, 2}, {4, 5}}) {
        for (const CCornerCase& c : kCornerCases) {
            Board board = CornerBoard(rows, cols, c.blank, c.tile1);
            CTestSolver solver;
            solver.Load(board, rows, cols);
            solver.Solve();
            EXPECT_EQ(solver.m_path, c.moves)
                << rows << " x " << cols << ", blank " << c.blank << ", tile 1 " << c.tile1;
            EXPECT_TRUE(IsSolved(board));
        }
    }
}

// Solve must do its lines in the order the region's shape dictates: the same moves as
// making the reductions one by one.
enum class ELine { Row, Column };
struct CReduction {
    ELine line;
    std::int32_t B;
    std::int32_t K;
};
struct COrderCase {
    std::int32_t rows;
    std::int32_t cols;
    std::vector<CReduction> reductions;
};

TEST(Solve, ReducesLinesInTheOrderOfTheRegionsShape) {
    const std::vector<COrderCase> cases = {
        {5,
         5,
         {{ELine::Row, 4, 4},
          {ELine::Column, 3, 4},
          {ELine::Row, 3, 3},
          {ELine::Column, 2, 3},
          {ELine::Row, 2, 2},
          {ELine::Column, 1, 2}}},
        // Two rows: three column reductions without loop placements; two columns: three
        // row reductions.
        {2, 5, {{ELine::Column, 1, 4}, {ELine::Column, 1, 3}, {ELine::Column, 1, 2}}},
        {5, 2, {{ELine::Row, 4, 1}, {ELine::Row, 3, 1}, {ELine::Row, 2, 1}}},
    };
    std::mt19937 rng(99);
    for (const COrderCase& c : cases) {
        for (int sample = 0; sample < 50; ++sample) {
            const Board start = RandomBoard(c.rows, c.cols, true, rng);

            Board solved = start;
            CTestSolver whole;
            whole.Load(solved, c.rows, c.cols);
            whole.Solve();

            Board stepped = start;
            CTestSolver byHand;
            byHand.Load(stepped, c.rows, c.cols);
            byHand.PrepareTables();
            for (const CReduction& r : c.reductions) {
                if (r.line == ELine::Row) {
                    byHand.ReduceRow(r.B, r.K);
                } else {
                    byHand.ReduceColumn(r.B, r.K);
                }
            }
            byHand.FinishCorner();
            byHand.FreeTables();

            ASSERT_EQ(whole.m_path, byHand.m_path) << c.rows << " x " << c.cols;
            ASSERT_TRUE(IsSolved(solved));
        }
    }
}

// Counts moves and nothing else, for runs over many boards.
class CCountingSolver : public CTileSolver<CCountingSolver> {
public:
    struct CCounter {
        std::size_t moves = 0;
        void NotifyTileMove(std::int32_t, std::int32_t) { ++moves; }
    };
    CCounter m_moveEvents;
    int ShouldContinue() { return 1; }
};

TEST(Solve, SolvesEverySolvableThreeByThreeBoard) {
    CDebugOutputCapture output;
    Board start = SolvedBoard(3, 3);
    std::size_t boards = 0;
    std::size_t unsolved = 0;
    std::size_t maxMoves = 0;
    std::size_t totalMoves = 0;
    CCountingSolver solver;
    solver.m_nBoardRows = 3;
    solver.m_nBoardCols = 3;
    do {
        if (!IsSolvableBySliding(start.data(), 3, 3)) {
            continue;
        }
        Board board = start;
        solver.m_pBoard = board.data();
        solver.m_moveEvents.moves = 0;
        solver.Solve();
        ++boards;
        unsolved += IsSolved(board) ? 0 : 1;
        maxMoves = std::max(maxMoves, solver.m_moveEvents.moves);
        totalMoves += solver.m_moveEvents.moves;
    } while (std::next_permutation(start.begin(), start.end()));

    EXPECT_EQ(boards, 181440u);
    EXPECT_EQ(unsolved, 0u);
    EXPECT_EQ(maxMoves, 73u);
    EXPECT_NEAR(static_cast<double>(totalMoves) / static_cast<double>(boards), 37.0, 0.5);
    EXPECT_TRUE(output.Texts().empty());
}

// Random solvable boards of every shape from 2 x 2 to 8 x 8: every report is checked
// against the tables and the board, no move leaves the unsolved region, and no
// diagnostic is written.
TEST(Solve, SolvesRandomBoardsOfEveryShape) {
    CDebugOutputCapture output;
    std::mt19937 rng(2024);
    for (std::int32_t rows = 2; rows <= 8; ++rows) {
        for (std::int32_t cols = 2; cols <= 8; ++cols) {
            for (int sample = 0; sample < 40; ++sample) {
                Board board = RandomBoard(rows, cols, true, rng);
                CTestSolver solver;
                solver.m_bCheckRegion = true;
                solver.Load(board, rows, cols);
                ASSERT_NO_THROW(solver.Solve()) << rows << " x " << cols;
                ASSERT_TRUE(IsSolved(board)) << rows << " x " << cols;
                EXPECT_EQ(solver.m_pBlank, board.data());
                EXPECT_EQ(solver.m_pTileRow, nullptr);
                EXPECT_EQ(solver.m_pTileCol, nullptr);
            }
        }
    }
    EXPECT_TRUE(output.Texts().empty());
}

// A board that cannot be solved still ends normally, with no move off the grid: only
// tiles cols and cols + 1 stand in each other's cells.
TEST(Solve, UnsolvableBoardEndsWithTheSecondRowsFirstTwoTilesExchanged) {
    CDebugOutputCapture output;
    std::mt19937 rng(7);
    for (std::int32_t rows = 2; rows <= 7; ++rows) {
        for (std::int32_t cols = 2; cols <= 7; ++cols) {
            for (int sample = 0; sample < 10; ++sample) {
                Board board = RandomBoard(rows, cols, false, rng);
                CTestSolver solver;
                solver.m_bCheckRegion = true;
                solver.Load(board, rows, cols);
                ASSERT_NO_THROW(solver.Solve()) << rows << " x " << cols;
                Board expected = SolvedBoard(rows, cols);
                std::swap(expected[static_cast<std::size_t>(cols)],
                          expected[static_cast<std::size_t>(cols + 1)]);
                ASSERT_EQ(board, expected) << rows << " x " << cols;
            }
        }
    }
    EXPECT_TRUE(output.Texts().empty());
}

TEST(Cancel, PendingBeforeTheStartMakesNoMove) {
    std::mt19937 rng(5);
    Board board = RandomBoard(5, 5, true, rng);
    const Board before = board;
    CTestSolver solver;
    solver.m_continue = [] { return 0; };
    solver.Load(board, 5, 5);

    solver.Solve();

    EXPECT_TRUE(solver.m_path.empty());
    EXPECT_EQ(solver.m_cancelTestMoves.size(), 1u);
    EXPECT_EQ(board, before);
    EXPECT_EQ(solver.m_pTileRow, nullptr);
    EXPECT_EQ(solver.m_pTileCol, nullptr);
}

// The cancel tests of the 16-move 3 x 3 solve, by the moves made before each: after the
// tables; before the row's loop placement and before its last two (not after the first
// of them); after the row; before the column's last two and again before the second
// of them; after the column; before the corner.
TEST(Cancel, TestsStandAtTheListedPoints) {
    Board board = ParseBoard("0 1 4 / 6 5 2 / 7 3 8");
    CTestSolver solver;
    solver.Load(board, 3, 3);
    solver.Solve();
    EXPECT_EQ(solver.m_cancelTestMoves, (std::vector<std::size_t>{0, 0, 0, 10, 10, 10, 14, 14}));
}

// A cancel at any test stops the solve right there: the moves made are exactly those
// the full solve had made by that test, the board is a valid arrangement, and the
// tables are freed.
TEST(Cancel, StopsAtTheTestThatSeesIt) {
    std::mt19937 rng(31);
    for (const auto& [rows, cols] : {std::pair{5, 5}, {4, 6}, {6, 3}}) {
        for (int sample = 0; sample < 5; ++sample) {
            const Board start = RandomBoard(rows, cols, true, rng);
            Board full = start;
            CTestSolver reference;
            reference.Load(full, rows, cols);
            reference.Solve();
            const std::vector<std::size_t>& points = reference.m_cancelTestMoves;

            for (std::size_t k = 0; k < points.size(); ++k) {
                Board board = start;
                CTestSolver solver;
                std::size_t tests = 0;
                solver.m_continue = [&tests, k] { return tests++ == k ? 0 : 1; };
                solver.Load(board, rows, cols);
                solver.Solve();

                ASSERT_EQ(tests, k + 1);
                ASSERT_EQ(solver.m_path, reference.m_path.substr(0, points[k]));
                EXPECT_EQ(*solver.m_pBlank, 0);
                EXPECT_EQ(solver.m_pTileRow, nullptr);
                EXPECT_EQ(solver.m_pTileCol, nullptr);
                EXPECT_TRUE(mosaiq_test::IsArrangement(board)) << mosaiq_test::BoardText(board);
            }
        }
    }
}

TEST(Tables, FailedAllocationMakesNoMoveAndHoldsNothing) {
    std::mt19937 rng(3);
    for (int failing : {0, 1}) {
        Board board = RandomBoard(4, 4, true, rng);
        const Board before = board;
        CTestSolver solver;
        solver.m_nFailAllocation = failing;
        solver.Load(board, 4, 4);

        solver.Solve();

        EXPECT_EQ(solver.m_nAllocations, failing + 1);
        EXPECT_TRUE(solver.m_path.empty());
        EXPECT_TRUE(solver.m_cancelTestMoves.empty());
        EXPECT_EQ(board, before);
        EXPECT_EQ(solver.m_pTileRow, nullptr);
        EXPECT_EQ(solver.m_pTileCol, nullptr);
    }
}

TEST(Tables, FreedWhenAReportThrows) {
    std::mt19937 rng(4);
    Board board = RandomBoard(4, 4, true, rng);
    CTestSolver solver;
    solver.m_nThrowAtMove = 5;
    solver.Load(board, 4, 4);

    EXPECT_THROW(solver.Solve(), std::runtime_error);

    EXPECT_EQ(solver.m_path.size(), 5u);
    EXPECT_EQ(solver.m_pTileRow, nullptr);
    EXPECT_EQ(solver.m_pTileCol, nullptr);
}

} // namespace
} // namespace solver_test

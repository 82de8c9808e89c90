// Tile placement: the worked cases, each with its exact moves and where it leaves the
// tiles.

#include "SolverTestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace solver_test {
namespace {

// Drives single tile placements on fixed boards, outside a full solve, and holds each to an exact
// move string. Each case's text becomes a board, the recording solver loads it and builds its
// tables, and one PlaceTile call runs. The recorded path, the tile's table entries and, where a
// case asks for them, a finished line, the blank's cell and the unmoved tiles are then compared.
struct CPlacementCase {
    const char* name;
    std::int32_t cols;
    const char* board;
    // Passed to PlaceTile in this order; afterwards the tables must list t at row Y, column X.
    std::int32_t t, Y, X, f;
    // One letter per step of the blank, not of the tile. In JustAboveBlankRightOfColumn, "LLDDRU"
    // walks the blank from (2, 4) to (4, 2), then right to (4, 3) and up to (3, 3), which drops
    // tile 23 into (4, 3).
    const char* moves;
    // A line to compare afterwards, a row (isColumn false) or a column; empty for none.
    bool isColumn;
    // Read only when lineAfter has entries, so its value has no effect in the other cases.
    std::int32_t line;
    std::vector<std::int32_t> lineAfter;
    // Where the blank ends; row -1 for no check.
    CCell blankAfter;
    // Tiles that must never move.
    std::vector<std::int32_t> untouched;
};

// GoogleTest prints a failing case's parameter through this, so the report shows the name and not
// raw bytes.
std::ostream& operator<<(std::ostream& out, const CPlacementCase& c) {
    return out << c.name;
}

const std::vector<CPlacementCase> kCases = {
    {"StaircaseHorizontalFirst",
     5,
     "0 1 2 3 4 / 5 6 7 8 9 / 10 24 11 12 13 / 14 15 16 17 18 / 19 20 21 22 23",
     24,
     4,
     4,
     23,
     "RRDDLDRURDLDRURDL",
     false,
     4,
     {},
     {4, 3},
     {}},
    {"FollowerPulledAlong",
     5,
     "1 2 3 4 5 / 6 7 8 9 10 / 11 12 13 14 15 / 23 16 17 18 19 / 0 24 20 21 22",
     24,
     4,
     4,
     23,
     "URRDLLURRRDLLURRRDL",
     false,
     4,
     {16, 20, 23, 0, 24},
     {-1, 0},
     {}},
    {"ChainClosedUp",
     5,
     "1 2 3 4 5 / 6 7 8 9 10 / 11 12 13 14 15 / 16 17 18 19 20 / 22 23 0 24 21",
     24,
     4,
     4,
     23,
     "LLURRRRDL",
     false,
     4,
     {16, 22, 23, 0, 24},
     {-1, 0},
     {}},
    {"AboveInTargetColumn",
     5,
     "1 2 3 4 24 / 5 6 7 0 8 / 9 10 11 12 13 / 14 15 16 17 18 / 19 20 21 22 23",
     24,
     4,
     4,
     23,
     "RULDDRULDDRULDDRU",
     true,
     4,
     {},
     {-1, 0},
     {}},
    {"RaiseTileBlankAbove",
     5,
     "1 2 0 3 4 / 5 6 7 8 9 / 10 11 12 13 15 / 16 14 17 18 19 / 20 21 22 23 24",
     14,
     2,
     4,
     9,
     "DDLDRULURRDLURRDL",
     true,
     4,
     {},
     {-1, 0},
     {19, 20, 21, 22, 23, 24}},
    {"RaiseTileBlankRight",
     5,
     "1 2 3 4 5 / 6 7 8 9 10 / 11 12 13 15 16 / 17 18 14 0 19 / 20 21 22 23 24",
     14,
     2,
     4,
     9,
     "LURDLUURRDL",
     true,
     4,
     {},
     {-1, 0},
     {19, 20, 21, 22, 23, 24}},
    {"DrawTileLeft",
     5,
     "1 2 3 4 5 / 6 7 8 9 23 / 10 11 12 13 14 / 15 16 17 18 19 / 0 20 21 22 24",
     23,
     4,
     3,
     22,
     "URRRUURDLULDDRULDDRU",
     false,
     4,
     {},
     {-1, 0},
     {24}},
    {"OneColumnShortBlankBelow",
     5,
     "1 2 3 4 5 / 6 7 8 9 10 / 11 12 13 14 15 / 0 16 17 18 19 / 20 21 22 23 24",
     14,
     2,
     4,
     9,
     "RRUURRDL",
     true,
     4,
     {},
     {-1, 0},
     {19}},
    {"JustAboveBlankRightOfColumn",
     5,
     "1 2 3 4 5 / 6 7 8 9 10 / 11 12 13 14 0 / 15 16 17 23 18 / 19 20 21 22 24",
     23,
     4,
     3,
     22,
     "LLDDRU",
     false,
     4,
     {},
     {-1, 0},
     {24}},
    {"ColumnChainClosedUp",
     7,
     "1 2 3 4 5 6 27 / 7 8 9 10 11 12 34 / 13 14 15 16 17 18 0 / 19 20 21 22 23 24 41 / "
     "25 26 28 29 30 31 32 / 33 35 36 37 38 39 40",
     41,
     5,
     6,
     34,
     "UULDDDDRUUULDDDDRU",
     true,
     6,
     {6, 18, 27, 34, 0, 41},
     {-1, 0},
     {}},
    {"AlreadyInPlace",
     5,
     "1 2 3 4 5 / 6 7 8 9 10 / 11 12 13 14 15 / 16 0 17 18 19 / 20 21 22 23 24",
     24,
     4,
     4,
     23,
     "",
     false,
     4,
     {},
     {3, 1},
     {}},
};

class PlaceTile : public ::testing::TestWithParam<CPlacementCase> {};

TEST_P(PlaceTile, MakesExactlyTheCasesMoves) {
    const CPlacementCase& c = GetParam();
    std::int32_t rows = 0;
    Board board = ParseBoard(c.board, &rows);
    // Load and At index by rows and cols, so a mistyped board must stop here before it is read
    // past its end.
    ASSERT_EQ(board.size(), static_cast<std::size_t>(rows * c.cols));
    CDebugOutputCapture output;
    CTestSolver solver;
    // The solver keeps a pointer to the board's cells, so the vector must stay alive and unresized
    // until the last check.
    solver.Load(board, rows, c.cols);
    solver.PrepareTables();

    solver.PlaceTile(c.t, c.Y, c.X, c.f);

    EXPECT_EQ(solver.m_path, c.moves);
    EXPECT_EQ(solver.m_pTileRow[c.t], c.Y);
    EXPECT_EQ(solver.m_pTileCol[c.t], c.X);
    if (!c.lineAfter.empty()) {
        std::vector<std::int32_t> line;
        // A column has one cell per row: ColumnChainClosedUp, with 6 rows and 7 columns, compares
        // six cells.
        const std::int32_t length = c.isColumn ? rows : c.cols;
        for (std::int32_t i = 0; i < length; ++i) {
            line.push_back(c.isColumn ? solver.At(i, c.line) : solver.At(c.line, i));
        }
        EXPECT_EQ(line, c.lineAfter);
    }
    if (c.blankAfter.row >= 0) {
        EXPECT_EQ(solver.Blank(), c.blankAfter);
    }
    // Searches the record of moves and not the final board, so a tile pushed away and brought back
    // still fails.
    for (std::int32_t tile : c.untouched) {
        EXPECT_EQ(std::count(solver.m_movedTiles.begin(), solver.m_movedTiles.end(), tile), 0)
            << "tile " << tile << " moved";
    }
    // The check at each report sees the position before that step; only this one covers the state
    // after the last move.
    EXPECT_TRUE(solver.TablesAgree());
    EXPECT_TRUE(output.Texts().empty());
}

// The case name becomes part of the test's name, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(WorkedCases, PlaceTile, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace solver_test

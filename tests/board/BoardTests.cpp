/*
 * Checks the board functions on a 5 by 5 grid: filling, shuffling, walking the blank home, random
 * steps, scrambling and moves by hand. A board is a flat vector in row order with 0 for the blank,
 * and the blank's position travels beside it as a separate int. Scrambles and hand moves report
 * through ITileMoveEvents, and the receivers here update that int themselves, so the tests can see
 * whether board, report and position agree. The random functions share one crt generator, so a
 * test that compares draws seeds it again first.
 */
#include "board/Board.h"

#include "platform/kernel/Kernel.h"
#include "tests/support/Boards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <vector>

namespace {

// The cell numbers in the tables below are row * 5 + column, so they hold for this side only.
constexpr int kSide = 5;
constexpr int kCells = kSide * kSide;

using Board = std::vector<std::int32_t>;
using mosaiq_test::IsArrangement;

// Starts from the solved board and seeds the generator anew, so equal seeds can be compared.
// FillSolved sets blankPos, whatever it held before.
Board ShuffledFromSeed(unsigned seed, int& blankPos) {
    Board board(kCells);
    FillSolved(board.data(), kSide, blankPos);
    ShuffleBoardFromSeed(board.data(), kSide, blankPos, seed);
    return board;
}

// A receiver that keeps the blank where the report says, as the dialog does.
struct RecordingReceiver : ITileMoveEvents {
    // Refers to the test's own variable, so the move code's caller and the receiver see one
    // position; that variable must outlive the receiver.
    int& blankPos;
    std::vector<CellPos> reports;
    // Runs parallel to reports: entry i is where the blank stood just before report i.
    std::vector<int> blankBefore;
    explicit RecordingReceiver(int& blank) : blankPos(blank) {}
    void OnTileMove(std::int32_t row, std::int32_t col) override {
        // Save the old position first; the last line of this method overwrites it.
        blankBefore.push_back(blankPos);
        reports.push_back({row, col});
        blankPos = row * kSide + col;
    }
};

// blankPos starts at -1, which is no cell, so the check for 0 passes only if the call stored a
// position.
TEST(Shuffle, FreshBoardHasBlankHomeAndIsAPermutation) {
    for (unsigned seed : {0u, 1u, 2u, 777u, 40000u, 65535u}) {
        int blankPos = -1;
        const Board board = ShuffledFromSeed(seed, blankPos);
        EXPECT_EQ(blankPos, 0) << seed;
        EXPECT_EQ(board[0], 0) << seed;
        EXPECT_TRUE(IsArrangement(board)) << seed;
    }
    // Without a given seed the order of the tiles is not known in advance, so only the blank's
    // place and the permutation are checked.
    int blankPos = -1;
    Board board(kCells);
    FillSolved(board.data(), kSide, blankPos);
    ShuffleBoard(board.data(), kSide, blankPos);
    EXPECT_EQ(blankPos, 0);
    EXPECT_TRUE(IsArrangement(board));
}

TEST(Shuffle, SameSeedSameBoardAndExactly300Draws) {
    for (unsigned seed : {3u, 4242u, 65535u}) {
        int blankA = 0, blankB = 0;
        EXPECT_EQ(ShuffledFromSeed(seed, blankA), ShuffledFromSeed(seed, blankB));
        // Both shuffles leave the generator in the same state, so it does not matter which
        // argument was evaluated last. This is the first value after a shuffle's own draws.
        const int next = crt::rand();

        // Replays the seed and skips two draws for each step, 300 in all; the next value matches
        // only if the shuffle used the same number.
        crt::srand(seed);
        for (int i = 0; i < 2 * ShuffleStepCount(kSide); ++i) {
            crt::rand();
        }
        EXPECT_EQ(crt::rand(), next) << "the shuffle must draw exactly 300 values";
    }
    int blankA = 0, blankB = 0;
    EXPECT_NE(ShuffledFromSeed(1, blankA), ShuffledFromSeed(2, blankB));
}

TEST(Shuffle, WalkHomeFromEveryCell) {
    for (int start = 0; start < kCells; ++start) {
        Board board(kCells);
        std::iota(board.begin(), board.end(), 0);
        // iota puts tile n in cell n. With start 0 the swap changes nothing, which covers a blank
        // that is already home.
        std::swap(board[0], board[start]); // the blank stands in `start`
        int blankPos = start;
        WalkBlankHome(board.data(), kSide, blankPos);
        EXPECT_EQ(blankPos, 0);
        EXPECT_EQ(board[0], 0);
        EXPECT_TRUE(IsArrangement(board));
    }
}

// Frequencies of the random step over a long run of the generator, from a corner, an
// edge and the inside of the grid.
TEST(RandomStep, ProbabilitiesInCornerEdgeAndInside) {
    struct Case {
        int blank;
        std::map<int, double> expected; // destination cell -> probability
    };
    // The axis and the direction each count for half. At an edge, the axis with only one way keeps
    // its whole half: from cell 2, cell 7 gets 0.5 while 1 and 3 share the rest.
    const std::vector<Case> cases = {
        {0, {{1, 0.5}, {5, 0.5}}},                             // corner (0, 0)
        {24, {{23, 0.5}, {19, 0.5}}},                          // corner (4, 4)
        {2, {{1, 0.25}, {3, 0.25}, {7, 0.5}}},                 // top edge
        {14, {{9, 0.25}, {19, 0.25}, {13, 0.5}}},              // right edge
        {12, {{7, 0.25}, {17, 0.25}, {11, 0.25}, {13, 0.25}}}, // inside
    };
    for (const Case& c : cases) {
        // With this many steps the standard deviation of a frequency near 0.5 is about 0.0011, so
        // the tolerance of 0.01 is wide; the fixed seed makes the run repeatable.
        constexpr int kSteps = 200000;
        std::map<int, int> counts;
        crt::srand(2024);
        for (int step = 0; step < kSteps; ++step) {
            // Each step leaves from the same cell, so this samples one step many times and is not
            // a walk.
            const CellPos next = StepBlankAtRandom(c.blank, kSide);
            ++counts[next.row * kSide + next.col];
        }
        // Rules out destinations not in the table. It must precede the loop, where counts[cell]
        // inserts a missing cell.
        EXPECT_EQ(counts.size(), c.expected.size()) << "blank " << c.blank;
        for (const auto& [cell, probability] : c.expected) {
            EXPECT_NEAR(counts[cell] / double(kSteps), probability, 0.01)
                << "blank " << c.blank << " to " << cell;
        }
    }
}

TEST(RandomStep, DrawsTwoValuesAxisFirst) {
    // Pick seeds whose first two values give each of the four coin outcomes.
    struct Outcome {
        bool alongRow, heads;
        int expectedFrom12;
    };
    const std::vector<Outcome> outcomes = {
        {true, true, 11}, {true, false, 13}, {false, true, 7}, {false, false, 17}};
    for (const Outcome& o : outcomes) {
        // Tries seeds from 0 upward until the first two draws give the wanted pair of outcomes.
        unsigned seed = 0;
        for (;; ++seed) {
            crt::srand(seed);
            const bool axis = crt::rand() > 0x3fff;
            const bool dir = crt::rand() > 0x3fff;
            if (axis == o.alongRow && dir == o.heads) {
                break;
            }
        }
        // The search used up the two draws, so seed again to let the step meet them.
        crt::srand(seed);
        const CellPos next = StepBlankAtRandom(12, kSide);
        EXPECT_EQ(next.row * kSide + next.col, o.expectedFrom12);
    }
}

TEST(Scramble, ReportsEveryStepNextToThePreviousBlank) {
    int blankPos = -1;
    Board board = ShuffledFromSeed(99, blankPos);
    RecordingReceiver receiver(blankPos);
    ScrambleWithMoves(board.data(), kSide, blankPos, receiver);

    ASSERT_EQ(receiver.reports.size(), 150u);
    for (std::size_t i = 0; i < receiver.reports.size(); ++i) {
        const CellPos& r = receiver.reports[i];
        // The receiver has moved on by now, so each report is checked against the position saved
        // with it.
        EXPECT_TRUE(IsAdjacentToBlank(r.row * kSide + r.col, receiver.blankBefore[i], kSide))
            << "report " << i;
    }
    EXPECT_EQ(board[blankPos], 0);
    EXPECT_TRUE(IsArrangement(board));
}

TEST(Scramble, BoardChangesBeforeTheReport) {
    struct Checker : ITileMoveEvents {
        Board* board;
        int& blankPos;
        bool ok = true;
        Checker(Board* b, int& blank) : board(b), blankPos(blank) {}
        void OnTileMove(std::int32_t row, std::int32_t col) override {
            // At the report the new cell must already hold 0 and the old one a tile, while
            // blankPos still names the old cell. One failure keeps ok false for the rest of the
            // run.
            ok = ok && (*board)[row * kSide + col] == 0 && (*board)[blankPos] != 0;
            blankPos = row * kSide + col;
        }
    };
    int blankPos = 0;
    Board board = ShuffledFromSeed(5, blankPos);
    Checker checker(&board, blankPos);
    ScrambleWithMoves(board.data(), kSide, blankPos, checker);
    EXPECT_TRUE(checker.ok);
}

TEST(Solved, DetectsTheSolvedBoardOnly) {
    Board board(kCells);
    int blankPos = -1;
    FillSolved(board.data(), kSide, blankPos);
    EXPECT_EQ(blankPos, 0);
    EXPECT_TRUE(IsBoardSolved(board.data(), kCells));
    std::swap(board[0], board[1]);
    EXPECT_FALSE(IsBoardSolved(board.data(), kCells));
    std::swap(board[0], board[1]);
    // The blank is home here and only the last two cells differ, so the check has to reach the end
    // of the board.
    std::swap(board[23], board[24]);
    EXPECT_FALSE(IsBoardSolved(board.data(), kCells));
}

TEST(HandMove, OnlyTilesNextToTheBlankMove) {
    struct Case {
        int cell;
        bool moves;
    };
    // The blank stands in cell 12, (2, 2).
    const std::vector<Case> cases = {
        {7, true},   {17, true},  {11, true},  {13, true},  // the four neighbours
        {6, false},  {8, false},  {16, false}, {18, false}, // diagonals
        {2, false},  {22, false}, {10, false}, {14, false}, // two cells away
        {12, false},                                        // the blank itself
    };
    for (const Case& c : cases) {
        Board board(kCells);
        std::iota(board.begin(), board.end(), 0);
        std::swap(board[0], board[12]);
        int blankPos = 12;
        const Board before = board;
        RecordingReceiver receiver(blankPos);
        EXPECT_EQ(MoveTileToBlank(board.data(), kSide, blankPos, c.cell, receiver), c.moves)
            << "cell " << c.cell;
        if (c.moves) {
            ASSERT_EQ(receiver.reports.size(), 1u);
            EXPECT_EQ(receiver.reports[0], (CellPos{c.cell / kSide, c.cell % kSide}));
            // The clicked tile has slid into the old blank cell: for cell 7, tile 7 now stands in
            // cell 12.
            EXPECT_EQ(board[12], before[c.cell]);
            EXPECT_EQ(board[c.cell], 0);
            EXPECT_EQ(blankPos, c.cell);
        } else {
            EXPECT_TRUE(receiver.reports.empty()) << "cell " << c.cell;
            EXPECT_EQ(board, before) << "cell " << c.cell;
        }
    }
}

TEST(HandMove, RowNeighboursDoNotWrapAcrossRows) {
    // Cells 4 and 5 are consecutive indices but not neighbours.
    EXPECT_FALSE(IsAdjacentToBlank(4, 5, kSide));
    // Cell 4 is (0, 4) and cell 5 is (1, 0); both orders are tried because the two arguments have
    // different roles.
    EXPECT_FALSE(IsAdjacentToBlank(5, 4, kSide));
    EXPECT_TRUE(IsAdjacentToBlank(1, 0, kSide));
    EXPECT_TRUE(IsAdjacentToBlank(5, 0, kSide));
}

} // namespace

// The fewest-moves solver: its lengths against breadth-first truth and an independent
// search, its paths, the boards it refuses, and a stop from another thread.

#include "solver/OptimalSolver.h"
#include "solver/MovePruning.h"
#include "solver/PatternDatabase.h"
#include "solver/Solvability.h"
#include "tests/solver/KorfInstances.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <random>
#include <thread>
#include <unordered_set>
#include <vector>

namespace {

using Board = std::vector<std::int32_t>;

struct CShape {
    std::int32_t rows;
    std::int32_t cols;
};

// Cells are numbered row by row and tile t's home is cell t, with the blank as tile 0 in the top
// left corner: 2 x 3 solved is 0 1 2 over 3 4 5. The helpers below rely on this numbering, both
// for homes and for where a walk starts.
Board SolvedBoard(std::int32_t rows, std::int32_t cols) {
    Board board(static_cast<std::size_t>(rows * cols));
    std::iota(board.begin(), board.end(), 0);
    return board;
}

// Gives the cells that share an edge with `cell`, in the fixed order up, down, left, right: cell 4
// of a 3 x 3 board gives 1, 7, 3, 5. RandomWalk picks by index from this list, so another order
// would give other boards for the same seeds.
std::vector<std::int32_t> Neighbours(std::int32_t cell, std::int32_t rows, std::int32_t cols) {
    std::vector<std::int32_t> next;
    const std::int32_t r = cell / cols;
    const std::int32_t c = cell % cols;
    if (r > 0)
        next.push_back(cell - cols);
    if (r + 1 < rows)
        next.push_back(cell + cols);
    if (c > 0)
        next.push_back(cell - 1);
    if (c + 1 < cols)
        next.push_back(cell + 1);
    return next;
}

// Four bits a cell: boards of up to 16 cells as one key.
std::uint64_t Key(const Board& board) {
    std::uint64_t key = 0;
    for (const std::int32_t tile : board) {
        // The first cell ends up in the highest digit: {0, 1, 3, 2} becomes hex 0132. A blank in
        // front leaves no trace in the number, so FromKey has to be told the cell count.
        key = key << 4 | static_cast<std::uint64_t>(tile);
    }
    return key;
}

Board FromKey(std::uint64_t key, std::size_t cells) {
    Board board(cells);
    // Filled from the back, as the last cell sits in the lowest four bits. The test comes before
    // the decrement, so the unsigned index ends at 0 without wrapping.
    for (std::size_t i = cells; i-- > 0;) {
        board[i] = static_cast<std::int32_t>(key & 15);
        key >>= 4;
    }
    return board;
}

struct CBoardAtDistance {
    std::uint64_t key;
    std::int32_t distance;
};

// Every board up to `maxDepth` blank moves from solved, with its distance, by a
// breadth-first search over whole boards.
std::vector<CBoardAtDistance> BoardsByDistance(std::int32_t rows, std::int32_t cols,
                                               std::int32_t maxDepth) {
    const auto cells = static_cast<std::size_t>(rows * cols);
    std::unordered_set<std::uint64_t> seen;
    // The list is both the result and the queue: `at` reads from it while new boards are appended.
    // Distances never fall along it, so the loop may stop at the first board that already has
    // `maxDepth`.
    std::vector<CBoardAtDistance> all{{Key(SolvedBoard(rows, cols)), 0}};
    seen.insert(all[0].key);
    for (std::size_t at = 0; at < all.size() && all[at].distance < maxDepth; ++at) {
        // A copy, not a reference: push_back below can move the whole list to new memory.
        const CBoardAtDistance current = all[at];
        Board board = FromKey(current.key, cells);
        const auto blank =
            static_cast<std::int32_t>(std::find(board.begin(), board.end(), 0) - board.begin());
        for (const std::int32_t cell : Neighbours(blank, rows, cols)) {
            std::swap(board[static_cast<std::size_t>(blank)],
                      board[static_cast<std::size_t>(cell)]);
            const std::uint64_t key = Key(board);
            // The first time a board is reached is along a shortest way, since nearer boards are
            // expanded first; later arrivals are dropped.
            if (seen.insert(key).second) {
                all.push_back({key, current.distance + 1});
            }
            // Undoes the slide so that the next neighbour starts from the current board again.
            std::swap(board[static_cast<std::size_t>(blank)],
                      board[static_cast<std::size_t>(cell)]);
        }
    }
    return all;
}

// The moves must each slide a tile next to the blank, and end on the solved board.
::testing::AssertionResult PathSolves(Board board, std::int32_t rows, std::int32_t cols,
                                      const std::vector<SolverMove>& moves) {
    auto blank =
        static_cast<std::int32_t>(std::find(board.begin(), board.end(), 0) - board.begin());
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const SolverMove move = moves[i];
        // A move names the cell of the tile that slides, which is where the blank goes next.
        const std::int32_t cell = move.row * cols + move.col;
        // Measured by row and column, as neighbouring numbers need not touch: with 3 columns,
        // cells 2 and 3 are 1 + 2 = 3 apart. Demanding exactly 1 also rejects a move onto the
        // blank itself.
        const std::int32_t apart =
            std::abs(move.row - blank / cols) + std::abs(move.col - blank % cols);
        // This must come before the swap, which uses `cell` as an index.
        if (move.row < 0 || move.row >= rows || move.col < 0 || move.col >= cols || apart != 1) {
            return ::testing::AssertionFailure() << "move " << i << " is not next to the blank";
        }
        std::swap(board[static_cast<std::size_t>(blank)], board[static_cast<std::size_t>(cell)]);
        blank = cell;
    }
    if (board != SolvedBoard(rows, cols)) {
        return ::testing::AssertionFailure() << "the path does not end on the solved board";
    }
    return ::testing::AssertionSuccess();
}

// An independent yardstick: IDA* with the Manhattan distance alone, for boards a few
// dozen moves from solved.
class CManhattanSearch {
public:
    CManhattanSearch(Board board, std::int32_t rows, std::int32_t cols)
        : m_board(std::move(board)), m_rows(rows), m_cols(cols) {}

    // Deepens in rounds. The first bound is the Manhattan distance, which no solution can
    // undercut, and each failed round raises it to the smallest total that was cut off, so no
    // possible length is skipped and the first hit is the shortest. The board must be solvable,
    // since a hit is the only way out of the loop.
    std::int32_t Shortest() {
        m_blank = static_cast<std::int32_t>(std::find(m_board.begin(), m_board.end(), 0) -
                                            m_board.begin());
        std::int32_t bound = Distance();
        for (;;) {
            // A value above any real total, so that the first branch cut in this round replaces
            // it.
            m_next = 1 << 30;
            if (Search(0, bound, -1)) {
                return bound;
            }
            bound = m_next;
        }
    }

private:
    std::int32_t Distance() const {
        std::int32_t sum = 0;
        for (std::int32_t cell = 0; cell < m_rows * m_cols; ++cell) {
            const std::int32_t tile = m_board[static_cast<std::size_t>(cell)];
            // The blank is left out because one move shifts one tile by one cell. Counting it too
            // would break the lower bound: one move from solved, the tile is 1 away and the blank
            // 1 away, giving 2 for a board that needs 1.
            if (tile != 0) {
                sum += std::abs(tile / m_cols - cell / m_cols) +
                       std::abs(tile % m_cols - cell % m_cols);
            }
        }
        return sum;
    }

    // Depth-first from the current board: `cost` is the moves made so far and `previous` the cell
    // the blank just left, -1 at the root, which matches no cell. The board and m_blank are as
    // they were on return, whether a solution was found or not.
    bool Search(std::int32_t cost, std::int32_t bound, std::int32_t previous) {
        const std::int32_t estimate = Distance();
        if (estimate == 0) {
            // The two are equal whenever this is reached by a move: the board before it was one
            // step from solved and passed the bound test, so cost is not above the bound, and a
            // lower cost would have ended an earlier round.
            return cost == bound;
        }
        // Even if each remaining move helped, this branch would need more than the bound. Its
        // total becomes a candidate for the next round's bound.
        if (cost + estimate > bound) {
            m_next = std::min(m_next, cost + estimate);
            return false;
        }
        // Kept in a local because the recursion changes m_blank, and both the undo and the child's
        // `previous` need the old cell.
        const std::int32_t blank = m_blank;
        for (const std::int32_t cell : Neighbours(blank, m_rows, m_cols)) {
            // Sliding the same tile straight back only restores the earlier board, which no
            // shortest path does.
            if (cell == previous) {
                continue;
            }
            std::swap(m_board[static_cast<std::size_t>(blank)],
                      m_board[static_cast<std::size_t>(cell)]);
            m_blank = cell;
            const bool found = Search(cost + 1, bound, blank);
            // Undone before `found` is looked at, so the success path restores the board too.
            m_blank = blank;
            std::swap(m_board[static_cast<std::size_t>(blank)],
                      m_board[static_cast<std::size_t>(cell)]);
            if (found) {
                return true;
            }
        }
        return false;
    }

    Board m_board;
    std::int32_t m_rows;
    std::int32_t m_cols;
    // The cell of tile 0 in m_board; the two have to change together. Shortest sets it before the
    // first round.
    std::int32_t m_blank = 0;
    // The smallest total over the bound seen in the current round.
    std::int32_t m_next = 0;
};

// A board `steps` random blank moves from solved (never straight back).
Board RandomWalk(std::int32_t rows, std::int32_t cols, std::int32_t steps, std::uint32_t seed) {
    // The standard fixes this generator's output, and taking a remainder avoids the library
    // distributions, whose results may differ between implementations. A seed thus names the same
    // board everywhere.
    std::mt19937 random(seed);
    Board board = SolvedBoard(rows, cols);
    std::int32_t blank = 0;
    std::int32_t previous = -1;
    for (std::int32_t i = 0; i < steps; ++i) {
        std::vector<std::int32_t> next = Neighbours(blank, rows, cols);
        // Takes out the cell the blank came from; on the first step -1 removes nothing. With both
        // sides at least 2 even a corner has two neighbours, so one is left to choose and the
        // remainder below never divides by zero.
        std::erase(next, previous);
        const std::int32_t cell = next[random() % next.size()];
        std::swap(board[static_cast<std::size_t>(blank)], board[static_cast<std::size_t>(cell)]);
        previous = blank;
        blank = cell;
    }
    return board;
}

const std::atomic<bool> kNeverStop{false};

// Every board of the small shapes, each solvable one at its breadth-first distance,
// with a path that works.
TEST(OptimalSolver, MatchesBreadthFirstDistanceOnEveryBoardOfSmallShapes) {
    for (const CShape shape :
         {CShape{2, 2}, CShape{2, 3}, CShape{3, 2}, CShape{2, 4}, CShape{4, 2}, CShape{3, 3}}) {
        // The depth is beyond what these shapes reach, so the search ends by running out of new
        // boards.
        const auto boards = BoardsByDistance(shape.rows, shape.cols, 1000);
        const auto cells = static_cast<std::size_t>(shape.rows * shape.cols);
        std::size_t permutations = 1;
        for (std::size_t i = 2; i <= cells; ++i) {
            permutations *= i;
        }
        // Only half of all arrangements can be reached, because each slide swaps two entries and
        // also moves the blank one step, tying the two parities together. For 2 x 2 that is 24 / 2
        // = 12 boards, for 3 x 3 it is 362880 / 2 = 181440.
        ASSERT_EQ(boards.size(), permutations / 2) << shape.rows << " x " << shape.cols;
        for (const auto& [key, distance] : boards) {
            const Board board = FromKey(key, cells);
            const OptimalResult result =
                SolveOptimal(board.data(), shape.rows, shape.cols, kNeverStop);
            ASSERT_EQ(result.status, OptimalStatus::Solved);
            ASSERT_EQ(static_cast<std::int32_t>(result.moves.size()), distance)
                << shape.rows << " x " << shape.cols;
            ASSERT_TRUE(PathSolves(board, shape.rows, shape.cols, result.moves));
        }
    }
}

// Larger shapes: every board at the edge of a breadth-first search around solved.
TEST(OptimalSolver, MatchesBreadthFirstDistanceAtItsEdgeOnLargerShapes) {
    struct CCase {
        CShape shape;
        std::int32_t depth;
    };
    for (const CCase c : {CCase{{3, 4}, 14}, CCase{{4, 3}, 14}, CCase{{2, 5}, 18}}) {
        const auto boards = BoardsByDistance(c.shape.rows, c.shape.cols, c.depth);
        std::size_t checked = 0;
        for (const auto& [key, distance] : boards) {
            const Board board = FromKey(key, static_cast<std::size_t>(c.shape.rows * c.shape.cols));
            // Every board at the last depth, and one in 50 of the others.
            if (distance != c.depth && key % 50 != 0) {
                continue;
            }
            const OptimalResult result =
                SolveOptimal(board.data(), c.shape.rows, c.shape.cols, kNeverStop);
            ASSERT_EQ(result.status, OptimalStatus::Solved);
            ASSERT_EQ(static_cast<std::int32_t>(result.moves.size()), distance);
            ASSERT_TRUE(PathSolves(board, c.shape.rows, c.shape.cols, result.moves));
            ++checked;
        }
        // Guards the filter above: a change that let hardly any board through would otherwise pass
        // unnoticed.
        EXPECT_GT(checked, 100u);
    }
}

// Boards too far for a breadth-first search, against IDA* with the Manhattan distance.
TEST(OptimalSolver, MatchesAnIndependentSearchOnLongerWalks) {
    struct CCase {
        CShape shape;
        std::int32_t steps;
    };
    // The 5 x 5 boards never go through Key, where 25 cells of four bits would need 100 bits.
    for (const CCase c :
         {CCase{{4, 4}, 40}, CCase{{3, 5}, 40}, CCase{{5, 5}, 36}, CCase{{2, 6}, 40}}) {
        for (std::uint32_t seed = 1; seed <= 3; ++seed) {
            const Board board = RandomWalk(c.shape.rows, c.shape.cols, c.steps, seed);
            const OptimalResult result =
                SolveOptimal(board.data(), c.shape.rows, c.shape.cols, kNeverStop);
            ASSERT_EQ(result.status, OptimalStatus::Solved);
            // The number of steps is only an upper limit, since a walk can loop back towards
            // solved, so the expected length comes from the second search.
            EXPECT_EQ(static_cast<std::int32_t>(result.moves.size()),
                      CManhattanSearch(board, c.shape.rows, c.shape.cols).Shortest())
                << c.shape.rows << " x " << c.shape.cols << " seed " << seed;
            EXPECT_TRUE(PathSolves(board, c.shape.rows, c.shape.cols, result.moves));
        }
    }
}

// The published instances that solve quickly, at their published lengths.
TEST(OptimalSolver, SolvesPublishedInstancesAtTheirLengths) {
    for (const std::size_t number : {12u, 16u, 42u, 55u, 79u, 94u}) {
        // The instances are numbered from 1, the array from 0.
        const CKorfInstance& instance = kKorfInstances[number - 1];
        const OptimalResult result = SolveOptimal(instance.cells.data(), 4, 4, kNeverStop);
        ASSERT_EQ(result.status, OptimalStatus::Solved) << number;
        EXPECT_EQ(static_cast<std::int32_t>(result.moves.size()), instance.shortest) << number;
        EXPECT_TRUE(
            PathSolves(Board(instance.cells.begin(), instance.cells.end()), 4, 4, result.moves))
            << number;
    }
}

TEST(OptimalSolver, SolvedBoardNeedsNoMove) {
    for (const CShape shape : {CShape{2, 2}, CShape{3, 5}, CShape{2, 12}, CShape{12, 2}}) {
        const Board board = SolvedBoard(shape.rows, shape.cols);
        const OptimalResult result = SolveOptimal(board.data(), shape.rows, shape.cols, kNeverStop);
        EXPECT_EQ(result.status, OptimalStatus::Solved);
        EXPECT_TRUE(result.moves.empty());
    }
}

// An unsolvable board is refused with the usual solver's path, as that solver gives it.
TEST(OptimalSolver, UnsolvableBoardGetsTheUsualSolversPath) {
    // Each board is the solved one with two tiles exchanged. The blank is at home, which takes an
    // even number of slides, while a single exchange is odd, so no sequence of slides reaches it.
    for (const Board& board : {Board{0, 1, 3, 2}, Board{0, 1, 2, 3, 4, 5, 6, 8, 7},
                               Board{0, 2, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}}) {
        const auto side = static_cast<std::int32_t>(board.size() == 4   ? 2
                                                    : board.size() == 9 ? 3
                                                                        : 4);
        ASSERT_FALSE(IsSolvableBySliding(board.data(), side, side));
        const OptimalResult result = SolveOptimal(board.data(), side, side, kNeverStop);
        EXPECT_EQ(result.status, OptimalStatus::Unsolvable);
        EXPECT_EQ(result.moves, CPathRecorder::SolvePath(board.data(), side, side));
    }
}

// The bound adds up the reads of a view, so it stays a lower bound only where every view
// reads each tile exactly once: a tile read twice would count its moves twice, and a
// table read mirrored stands for the tiles whose homes mirror its own.
TEST(PatternLayout, EveryViewReadsEachTileExactlyOnce) {
    // Columns start at 2, so more rows than half the cell limit could not fit. The inner loop ends
    // at the first width that is refused.
    for (std::int32_t rows = 2; rows <= kOptimalMaxCells / 2; ++rows) {
        for (std::int32_t cols = 2; IsOptimalShape(rows, cols); ++cols) {
            const std::int32_t cells = rows * cols;
            if (cells <= kExactMaxCells) {
                continue;
            }
            const CPatternLayout layout = PatternLayout(rows, cols);
            ASSERT_FALSE(layout.views.empty()) << rows << " x " << cols;
            for (std::size_t v = 0; v < layout.views.size(); ++v) {
                // Counts by tile how often this view reads it; a mirrored lookup is booked under
                // the mirrored tile.
                std::vector<int> reads(static_cast<std::size_t>(cells), 0);
                for (const CPatternLookup& lookup : layout.views[v]) {
                    ASSERT_LT(static_cast<std::size_t>(lookup.group), layout.groups.size());
                    ASSERT_TRUE(!lookup.mirrored || rows == cols) << rows << " x " << cols;
                    for (const std::int32_t tile :
                         layout.groups[static_cast<std::size_t>(lookup.group)]) {
                        // The blank must not be in a group, as its moves are not counted. These
                        // two checks also keep the index into `reads` in range.
                        ASSERT_GT(tile, 0);
                        ASSERT_LT(tile, cells);
                        ++reads[static_cast<std::size_t>(lookup.mirrored ? MirrorCell(tile, rows)
                                                                         : tile)];
                    }
                }
                for (std::int32_t tile = 1; tile < cells; ++tile) {
                    EXPECT_EQ(reads[static_cast<std::size_t>(tile)], 1)
                        << rows << " x " << cols << ", view " << v << ", tile " << tile;
                }
            }
        }
    }
}

TEST(OptimalSolver, RefusesShapesItDoesNotTake) {
    // Its 36 cells cover the largest shape below, so each call gets a pointer to enough cells. The
    // smaller shapes see the start of a solved board, for which no moves would be right anyway;
    // the status is what shows the refusal.
    const Board big = SolvedBoard(6, 6);
    for (const CShape shape :
         {CShape{6, 6}, CShape{2, 13}, CShape{13, 2}, CShape{1, 4}, CShape{4, 1}}) {
        const OptimalResult result = SolveOptimal(big.data(), shape.rows, shape.cols, kNeverStop);
        EXPECT_EQ(result.status, OptimalStatus::TooLarge) << shape.rows << " x " << shape.cols;
        EXPECT_TRUE(result.moves.empty());
    }
}

// A stop raised from another thread, once the search has begun, ends it with Stopped.
TEST(OptimalSolver, StopFromAnotherThreadEndsTheSearch) {
    // Far from solved: a search of hours.
    const Board board{0,  24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13,
                      12, 11, 10, 9,  8,  7,  6,  5,  4,  3,  2,  1};
    // Needed for the test to mean anything: an unsolvable board would be refused instead of
    // searched.
    ASSERT_TRUE(IsSolvableBySliding(board.data(), 5, 5));
    std::atomic<bool> stop{false};
    std::atomic<bool> searching{false};
    std::atomic<bool> stopRaised{false};
    std::thread stopper([&] {
        // Returns at once if the flag is already true, so it does not matter which thread gets
        // here first.
        searching.wait(false);
        // `stop` is set before `stopRaised`, so once the callback wakes, the solver is certain to
        // see the stop.
        stop.store(true);
        stopRaised.store(true);
        stopRaised.notify_one();
    });
    std::int32_t reports = 0;
    const OptimalResult result = SolveOptimal(board.data(), 5, 5, stop, [&](std::int32_t) {
        // The first bound: the tables are built and the search begins. It goes on once
        // the other thread has raised the stop.
        if (reports++ == 0) {
            searching.store(true);
            searching.notify_one();
            // Holds the search inside its first report until the stop is up, which makes the
            // outcome independent of thread timing.
            stopRaised.wait(false);
        }
    });
    // The thread uses the flags by reference, so it has to end before they go out of scope.
    stopper.join();
    EXPECT_EQ(result.status, OptimalStatus::Stopped);
    EXPECT_TRUE(result.moves.empty());
    // Shows that the search itself had begun and was not stopped earlier.
    EXPECT_GT(result.nodes, 0u);
}

// A stop during the build of the tables leaves nothing half built behind.
TEST(OptimalSolver, StopDuringTheTableBuildIsMadeGoodByTheNextSearch) {
    // The search's move automaton comes first; with it built, the stop meets the tables.
    ASSERT_NE(SearchMoveAutomaton(kNeverStop), nullptr);
    // Tables kept from earlier tests would leave the stopped call nothing to build.
    ReleasePatternTables();
    const std::atomic<bool> stopped{true};
    const Board board = RandomWalk(3, 5, 40, 7);
    EXPECT_EQ(SolveOptimal(board.data(), 3, 5, stopped).status, OptimalStatus::Stopped);
    // The same board again, now with a flag that stays down. Tables left incomplete could show up
    // as a wrong length against the second search.
    const OptimalResult result = SolveOptimal(board.data(), 3, 5, kNeverStop);
    ASSERT_EQ(result.status, OptimalStatus::Solved);
    EXPECT_EQ(static_cast<std::int32_t>(result.moves.size()),
              CManhattanSearch(board, 3, 5).Shortest());
}

// Searches on several threads at once share one build of the tables and all solve.
TEST(OptimalSolver, SearchesOnSeveralThreadsShareTheTables) {
    ReleasePatternTables();
    std::vector<std::thread> threads;
    // -1 is no possible length, so a thread whose search fails leaves a value that the comparison
    // at the end reports. Each thread writes only its own element, and the vector is not resized
    // while they run.
    std::vector<std::int32_t> lengths(4, -1);
    std::vector<Board> boards;
    for (std::uint32_t i = 0; i < lengths.size(); ++i) {
        // All boards are in place before the first thread starts, because a later push_back could
        // move them while they are being read.
        boards.push_back(RandomWalk(3, 5, 50, 100 + i));
    }
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        // `i` is captured by value, as the loop changes it while the threads run.
        threads.emplace_back([&, i] {
            const OptimalResult result = SolveOptimal(boards[i].data(), 3, 5, kNeverStop);
            if (result.status == OptimalStatus::Solved) {
                lengths[i] = static_cast<std::int32_t>(result.moves.size());
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        EXPECT_EQ(lengths[i], CManhattanSearch(boards[i], 3, 5).Shortest()) << i;
    }
}

} // namespace

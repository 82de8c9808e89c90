// The tables that follow the blank: against breadth-first truth where a group holds every
// tile (the table is then the exact distance), and their spread to the search's index.

#include "solver/BlankRegionTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <numeric>
#include <random>
#include <vector>

namespace {

using Board = std::vector<std::int32_t>;

const std::atomic<bool> kNeverStop{false};

// The distance of every board reachable from solved, by a breadth-first search.
std::map<Board, std::int32_t> DistancesFromSolved(std::int32_t rows, std::int32_t cols) {
    Board solved(static_cast<std::size_t>(rows * cols));
    std::iota(solved.begin(), solved.end(), 0);
    std::map<Board, std::int32_t> distance{{solved, 0}};
    std::vector<Board> layer{solved};
    for (std::int32_t depth = 1; !layer.empty(); ++depth) {
        std::vector<Board> next;
        for (Board& board : layer) {
            const auto blank =
                static_cast<std::int32_t>(std::find(board.begin(), board.end(), 0) - board.begin());
            for (const std::int32_t cell : {blank - cols, blank + cols, blank - 1, blank + 1}) {
                const bool beside = cell == blank - 1 || cell == blank + 1;
                if (cell < 0 || cell >= rows * cols || (beside && cell / cols != blank / cols)) {
                    continue;
                }
                std::swap(board[static_cast<std::size_t>(blank)],
                          board[static_cast<std::size_t>(cell)]);
                if (distance.emplace(board, depth).second) {
                    next.push_back(board);
                }
                std::swap(board[static_cast<std::size_t>(blank)],
                          board[static_cast<std::size_t>(cell)]);
            }
        }
        layer = std::move(next);
    }
    return distance;
}

// With every tile in the group there is one free cell, the blank's: each table entry is
// the distance of that board, and the boards no sliding reaches stay kUnreached.
TEST(BlankRegionTable, HoldsTheExactDistanceWhenTheGroupHasEveryTile) {
    struct CShape {
        std::int32_t rows;
        std::int32_t cols;
    };
    for (const CShape shape : {CShape{2, 4}, CShape{4, 2}, CShape{2, 3}, CShape{2, 2}}) {
        const std::int32_t count = shape.rows * shape.cols;
        std::vector<std::int32_t> tiles(static_cast<std::size_t>(count - 1));
        std::iota(tiles.begin(), tiles.end(), 1);
        const std::vector<std::uint8_t> table =
            BuildBlankRegionTable(shape.rows, shape.cols, tiles, kNeverStop);
        ASSERT_EQ(table.size(), PlacementCount(count, count - 1));
        const std::map<Board, std::int32_t> distance = DistancesFromSolved(shape.rows, shape.cols);
        std::size_t reached = 0;
        for (const auto& [board, moves] : distance) {
            std::vector<std::int32_t> cells(tiles.size());
            for (std::int32_t cell = 0; cell < count; ++cell) {
                const std::int32_t tile = board[static_cast<std::size_t>(cell)];
                if (tile != 0) {
                    cells[static_cast<std::size_t>(tile - 1)] = cell;
                }
            }
            ASSERT_EQ(table[PlacementRank(cells.data(), count - 1, count)], moves)
                << shape.rows << " x " << shape.cols;
            ++reached;
        }
        EXPECT_EQ(std::count(table.begin(), table.end(), kUnreached),
                  static_cast<std::ptrdiff_t>(table.size() - reached));
    }
}

// A smaller group on a bigger board: the same value read by rank and by cells, for
// every placement, and kUnreached where two tiles would share a cell.
TEST(BlankRegionTable, SpreadKeepsEveryValueAtItsCells) {
    const std::vector<std::int32_t> tiles{3, 5, 6};
    const std::int32_t count = 12;
    const std::vector<std::uint8_t> byRank = BuildBlankRegionTable(3, 4, tiles, kNeverStop);
    ASSERT_EQ(byRank.size(), PlacementCount(count, 3));
    EXPECT_EQ(std::count(byRank.begin(), byRank.end(), kUnreached), 0);
    const std::vector<std::uint8_t> byCells = SpreadByCells(byRank, 3, count, kNeverStop);
    ASSERT_EQ(byCells.size(), static_cast<std::size_t>(count * count * count));
    for (std::int32_t a = 0; a < count; ++a) {
        for (std::int32_t b = 0; b < count; ++b) {
            for (std::int32_t c = 0; c < count; ++c) {
                // The last tile of the rank is the lowest digit by cells.
                const auto index = static_cast<std::size_t>(c + b * count + a * count * count);
                if (a == b || b == c || a == c) {
                    EXPECT_EQ(byCells[index], kUnreached);
                    continue;
                }
                const std::int32_t cells[] = {a, b, c};
                EXPECT_EQ(byCells[index], byRank[PlacementRank(cells, 3, count)]);
            }
        }
    }
    // The tiles at home need no move; one step of a tile beside the blank's region, one.
    const std::int32_t home[] = {3, 5, 6};
    EXPECT_EQ(byRank[PlacementRank(home, 3, count)], 0);
    const std::int32_t oneAway[] = {3, 1, 6};
    EXPECT_EQ(byRank[PlacementRank(oneAway, 3, count)], 1);
}

TEST(BlankRegionTable, StopLeavesNoTable) {
    const std::atomic<bool> stopped{true};
    EXPECT_TRUE(BuildBlankRegionTable(4, 4, {1, 2, 3, 5, 6}, stopped).empty());
    EXPECT_TRUE(
        SpreadByCells(std::vector<std::uint8_t>(PlacementCount(4, 2), 1), 2, 4, stopped).empty());
}

} // namespace

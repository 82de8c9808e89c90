// The tables that follow the blank: against breadth-first truth where a group holds every
// tile (the table is then the exact distance), and their spread to the search's index.

#include "solver/BlankRegionTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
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

// The fewest moves of the group's tiles to every placement, by a search over the group's
// cells and the blank's: the blank steps onto a free cell for nothing, and swapping it
// with a group tile is a move. Indexed by the cells, the group's first tile the highest
// digit, and the blank's cell the lowest.
std::vector<std::int32_t> GroupDistances(std::int32_t rows, std::int32_t cols,
                                         const std::vector<std::int32_t>& tiles) {
    const std::int32_t count = rows * cols;
    const auto digits = static_cast<std::int32_t>(tiles.size()) + 1;
    std::size_t states = 1;
    for (std::int32_t k = 0; k < digits; ++k) {
        states *= static_cast<std::size_t>(count);
    }
    std::vector<std::int32_t> distance(states, -1);
    // The group's cells and then the blank's, decoded in place from each state's index.
    std::vector<std::int32_t> cells = tiles;
    cells.push_back(0);
    const auto indexOf = [count](const std::vector<std::int32_t>& state) {
        std::size_t index = 0;
        for (const std::int32_t cell : state) {
            index = index * static_cast<std::size_t>(count) + static_cast<std::size_t>(cell);
        }
        return index;
    };
    std::deque<std::pair<std::size_t, std::int32_t>> queue{{indexOf(cells), 0}};
    while (!queue.empty()) {
        const auto [index, moves] = queue.front();
        queue.pop_front();
        if (distance[index] >= 0) {
            continue;
        }
        distance[index] = moves;
        std::size_t rest = index;
        for (auto cell = cells.rbegin(); cell != cells.rend(); ++cell) {
            *cell = static_cast<std::int32_t>(rest % static_cast<std::size_t>(count));
            rest /= static_cast<std::size_t>(count);
        }
        const std::int32_t blank = cells.back();
        for (const std::int32_t cell : {blank - cols, blank + cols, blank - 1, blank + 1}) {
            const bool beside = cell == blank - 1 || cell == blank + 1;
            if (cell < 0 || cell >= count || (beside && cell / cols != blank / cols)) {
                continue;
            }
            const auto tile = std::find(cells.begin(), cells.end() - 1, cell);
            cells.back() = cell;
            if (tile == cells.end() - 1) {
                queue.emplace_front(indexOf(cells), moves);
            } else {
                *tile = blank;
                queue.emplace_back(indexOf(cells), moves + 1);
                *tile = cell;
            }
            cells.back() = blank;
        }
    }
    return distance;
}

// On boards of more than 16 cells too, and on one of 16 against the same reference: every
// placement's value is its least number of moves over the blank's cells.
TEST(BlankRegionTable, MatchesASearchOverTheGroupAndTheBlank) {
    struct CCase {
        std::int32_t rows;
        std::int32_t cols;
        std::vector<std::int32_t> tiles;
    };
    const CCase cases[] = {
        {4, 4, {1, 5, 6}},    {4, 5, {1, 7, 12}}, {3, 6, {5, 6, 11}},
        {5, 5, {13, 24, 18}}, {5, 5, {1, 2}},     {2, 9, {1, 10, 17}},
    };
    for (const CCase& test : cases) {
        const std::int32_t count = test.rows * test.cols;
        const auto size = static_cast<std::int32_t>(test.tiles.size());
        const std::vector<std::uint8_t> table =
            BuildBlankRegionTable(test.rows, test.cols, test.tiles, kNeverStop);
        ASSERT_EQ(table.size(), PlacementCount(count, size)) << test.rows << " x " << test.cols;
        const std::vector<std::int32_t> distance = GroupDistances(test.rows, test.cols, test.tiles);
        std::vector<std::int32_t> least(table.size(), -1);
        std::vector<std::int32_t> cells(test.tiles.size());
        for (std::size_t index = 0; index < distance.size(); ++index) {
            if (distance[index] < 0) {
                continue;
            }
            std::size_t rest = index / static_cast<std::size_t>(count);
            for (std::int32_t k = size - 1; k >= 0; --k) {
                cells[static_cast<std::size_t>(k)] =
                    static_cast<std::int32_t>(rest % static_cast<std::size_t>(count));
                rest /= static_cast<std::size_t>(count);
            }
            std::int32_t& value = least[PlacementRank(cells.data(), size, count)];
            value = value < 0 ? distance[index] : std::min(value, distance[index]);
        }
        for (std::size_t rank = 0; rank < table.size(); ++rank) {
            ASSERT_EQ(static_cast<std::int32_t>(table[rank]), least[rank])
                << test.rows << " x " << test.cols << ", rank " << rank;
        }
    }
}

// Five tiles is the most a group holds on a board of more than 16 cells.
TEST(BlankRegionTable, RefusesTooManyTilesOnALargeBoard) {
    EXPECT_TRUE(BuildBlankRegionTable(5, 5, {1, 2, 3, 4, 5, 6}, kNeverStop).empty());
    EXPECT_TRUE(BuildBlankRegionTable(4, 5, {1, 2, 3, 4, 5, 6, 7}, kNeverStop).empty());
}

TEST(BlankRegionTable, StopLeavesNoTable) {
    const std::atomic<bool> stopped{true};
    EXPECT_TRUE(BuildBlankRegionTable(4, 4, {1, 2, 3, 5, 6}, stopped).empty());
    EXPECT_TRUE(BuildBlankRegionTable(5, 5, {1, 2, 3, 5, 6}, stopped).empty());
    EXPECT_TRUE(
        SpreadByCells(std::vector<std::uint8_t>(PlacementCount(4, 2), 1), 2, 4, stopped).empty());
}

} // namespace

#pragma once
// Pattern tables that follow the blank, for boards of at most kBlankRegionMaxCells cells.
//
// A group's table here counts its tiles' moves as in solver/PatternDatabase.h, but the
// blank has to reach a tile to move it: it walks for nothing over the cells no tile of
// the group holds and cannot pass a group tile, so it stays within its region of free
// cells until a tile moves. The value of a placement is the least over the blank's
// regions. Each move of a real board still moves one tile, so the bound stays
// admissible, and it is markedly higher than the one of tiles moving on their own.
//
// The build is a breadth-first search over (placement, blank region) states, layer by
// layer. Its memory is three bytes per placement on boards of up to 16 cells, five on
// larger ones (the blank's cells reached so far, and the table itself), indexed by the
// placement's rank among the ordered choices of its cells (cells * (cells - 1) * ...
// entries: no index is wasted), and the two layers of states at four bytes each.

#include "solver/PatternDatabase.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr std::int32_t kBlankRegionMaxCells = 25;
// The most tiles of a group: on boards of up to 16 cells, and on larger ones.
constexpr std::int32_t kPatternMaxTiles = 7;
constexpr std::int32_t kWideBoardMaxTiles = 5;

// The fewest moves of every placement of `tiles` (at most kPatternMaxTiles, or
// kWideBoardMaxTiles on a board of more than 16 cells) on a rows x cols board of at most
// kBlankRegionMaxCells cells, by rank (PlacementRank); empty when `stop` became true
// first, or for more tiles than that.
std::vector<std::uint8_t> BuildBlankRegionTable(std::int32_t rows, std::int32_t cols,
                                                const std::vector<std::int32_t>& tiles,
                                                const std::atomic<bool>& stop);

// The table of a group whose tiles are listed as PatternLayout lists them, by the rank of
// its tiles taken last first: the form the table files hold (packed by PackByRank) and
// SpreadByCells takes to give the search's index, in which the group's first tile is the
// lowest digit.
std::vector<std::uint8_t> BuildGroupTableByRank(std::int32_t rows, std::int32_t cols,
                                                const std::vector<std::int32_t>& groupTiles,
                                                const std::atomic<bool>& stop);

// The rank, in that form, of the group's tiles at home.
std::size_t GroupHomeRank(std::int32_t rows, std::int32_t cols,
                          const std::vector<std::int32_t>& groupTiles);

// The rank of `count` distinct cells (in that order) among all ordered choices of
// `count` of `cellCount` cells: digit k is how many cells below cells[k] are not among
// the earlier ones, in base cellCount - k.
std::size_t PlacementRank(const std::int32_t* cells, std::int32_t count, std::int32_t cellCount);

// The same table indexed as the search reads it (CPatternGroup::moves): the cells of the
// tiles as digits in base cellCount, the last tile of the rank the lowest digit, and
// placements with two tiles in one cell kUnreached; empty when `stop` became true first.
std::vector<std::uint8_t> SpreadByCells(const std::vector<std::uint8_t>& byRank,
                                        std::int32_t tileCount, std::int32_t cellCount,
                                        const std::atomic<bool>& stop);

// The packed form (PackedEntry) of a group's table by rank (BuildGroupTableByRank's), as
// PackPatternTable packs the table by cells; with what the packing met where `counts`.
std::vector<std::uint8_t> PackByRank(const std::vector<std::uint8_t>& byRank,
                                     const std::vector<std::int32_t>& groupTiles, std::int32_t rows,
                                     std::int32_t cols, CPackCounts* counts = nullptr);

// A packed table by rank spread to the search's index as SpreadByCells spreads one of a
// byte an entry, packed the same way (placements with two tiles in one cell nought);
// empty when `stop` became true first.
std::vector<std::uint8_t> SpreadPackedByCells(const std::vector<std::uint8_t>& packedByRank,
                                              std::int32_t tileCount, std::int32_t cellCount,
                                              const std::atomic<bool>& stop);

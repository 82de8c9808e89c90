#pragma once
// Boards for the tests: built from the solved order, checked and printed. A board lists
// the tile of each cell, row by row; tile 0 is the blank.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace mosaiq_test {

// The puzzle dialog's grid.
inline constexpr int kGrid = 5;
inline constexpr int kCells = kGrid * kGrid;

// Tiles 0 .. rows * cols - 1 in order, the blank in cell 0.
std::vector<std::int32_t> SolvedBoard(int rows, int cols);
// The solved board with the blank walked from cell 0 along `walk` (U, D, L, R), a few
// solver moves from home. A move off the grid fails the test and is skipped.
std::vector<std::int32_t> NearSolvedBoard(const std::string& walk, int rows = kGrid,
                                          int cols = kGrid);
// The 5 x 5 board of a shuffle seed (the blank back in cell 0, over a hundred moves).
std::vector<std::int32_t> ShuffledBoard(unsigned seed);

// True when the board holds each of 0 .. size - 1 exactly once.
bool IsArrangement(std::span<const std::int32_t> board);
// The tiles in cell order, separated by spaces; "(no board)" for an empty one.
std::string BoardText(std::span<const std::int32_t> board);

} // namespace mosaiq_test

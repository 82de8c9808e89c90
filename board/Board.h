#pragma once
// The puzzle board: which tile stands in which cell of an n x n grid, and every
// operation the dialog performs on it. No window is involved; moves are reported
// through ITileMoveEvents.
//
// Cell index p = row * n + col; tile t belongs in cell t; 0 is the blank.

#include "board/ITileMoveEvents.h"

#include <cstdint>
#include <memory>
#include <vector>

// The board of the current picture: n * n cells, allocated by every board build.
extern std::unique_ptr<std::int32_t[]> g_board;

struct CellPos {
    int row;
    int col;
    bool operator==(const CellPos&) const = default;
};

// Number of random steps of a shuffle or a scramble on an n x n grid.
constexpr int ShuffleStepCount(int n) {
    return 6 * n * n;
}

// Cell i := i; the blank is in cell 0.
void FillSolved(std::int32_t* board, int n, int& blankPos);
// Seeds the generator with the low 16 bits of the millisecond tick count.
void SeedShuffle();
// The neighbour the blank moves to: two coin flips (axis, then direction); a move
// off the grid goes the opposite way. Changes nothing.
CellPos StepBlankAtRandom(int blankPos, int n);
// Seeds, walks the blank 6 * n * n random steps, then walks it home to cell 0.
void ShuffleBoard(std::int32_t* board, int n, int& blankPos);
// The same walk from a given seed (0 .. 65535), without reading the clock.
void ShuffleBoardFromSeed(std::int32_t* board, int n, int& blankPos, unsigned seed);
// A new n x n board: solved, then shuffled from the seed; its blank is in cell 0.
std::vector<std::int32_t> ShuffledBoardFromSeed(int n, unsigned seed);
// Moves the blank up its column, then left along row 0, to cell 0.
void WalkBlankHome(std::int32_t* board, int n, int& blankPos);
// Seeds, then makes 6 * n * n random steps, each reported to the receiver, which must
// set blankPos to the reported cell; no walk home.
void ScrambleWithMoves(std::int32_t* board, int n, const int& blankPos, ITileMoveEvents& receiver);
// True when cell i holds i for every i < cellCount.
bool IsBoardSolved(const std::int32_t* board, int cellCount);
// True when the cell is next to the blank in the same row or the same column.
bool IsAdjacentToBlank(int cell, int blankPos, int n);
// Slides the tile of `cell` into the blank when adjacent, and reports the move.
bool MoveTileToBlank(std::int32_t* board, int n, const int& blankPos, int cell,
                     ITileMoveEvents& receiver);

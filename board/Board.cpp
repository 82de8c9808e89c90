/*
 * Fills, shuffles, scrambles and checks n x n boards on which cell i holds tile i when solved and
 * 0 is the blank. The board and the blank's position passed in have to agree, since a move
 * overwrites the blank's cell. The shuffles walk the blank at random, then home to cell 0,
 * updating the position as they go. The two functions that report moves only write the board and
 * leave the position to their receiver.
 */
#include "board/Board.h"

#include "platform/kernel/Kernel.h"

#include <cstdlib>

std::unique_ptr<std::int32_t[]> g_board;

namespace {
// Heads when the value is above 16383: each side has 16384 of the 32768 values.
bool CoinFlipHeads() {
    return crt::rand() > 0x3fff;
}

CellPos CellOf(int p, int n) {
    return {p / n, p % n};
}

// The tile of cell q goes to the blank's cell; q becomes the blank.
void MoveBlankTo(std::int32_t* board, int blankPos, int q) {
    board[blankPos] = board[q];
    board[q] = 0;
}
} // namespace

void FillSolved(std::int32_t* board, int n, int& blankPos) {
    for (int i = 0; i < n * n; ++i) {
        board[i] = i;
    }
    blankPos = 0;
}

void SeedShuffle() {
    // Keeps the low 16 bits, so seeds run from 0 to 65535.
    crt::srand(GetTickCount() & 0xffffu);
}

// Both flips are drawn before the edges are looked at, so a step takes exactly two random values
// wherever the blank stands. At an edge the step turns back: from cell 0 with n = 5, left becomes
// right and gives row 0, column 1. Needs n of at least 2.
CellPos StepBlankAtRandom(int blankPos, int n) {
    auto [r, c] = CellOf(blankPos, n);
    const bool alongRow = CoinFlipHeads();
    const bool heads = CoinFlipHeads();
    if (alongRow) {
        if (heads) { // left
            c = (c == 0) ? c + 1 : c - 1;
        } else { // right
            c = (c < n - 1) ? c + 1 : c - 1;
        }
    } else {
        if (heads) { // up
            r = (r == 0) ? r + 1 : r - 1;
        } else { // down
            r = (r >= n - 1) ? r - 1 : r + 1;
        }
    }
    return {r, c};
}

namespace {
void WalkBlankAtRandom(std::int32_t* board, int n, int& blankPos) {
    for (int step = 0; step < ShuffleStepCount(n); ++step) {
        const CellPos next = StepBlankAtRandom(blankPos, n);
        const int q = next.row * n + next.col;
        MoveBlankTo(board, blankPos, q);
        blankPos = q;
    }
}
} // namespace

void ShuffleBoard(std::int32_t* board, int n, int& blankPos) {
    SeedShuffle();
    WalkBlankAtRandom(board, n, blankPos);
    WalkBlankHome(board, n, blankPos);
}

void ShuffleBoardFromSeed(std::int32_t* board, int n, int& blankPos, unsigned seed) {
    crt::srand(seed);
    WalkBlankAtRandom(board, n, blankPos);
    WalkBlankHome(board, n, blankPos);
}

std::vector<std::int32_t> ShuffledBoardFromSeed(int n, unsigned seed) {
    std::vector<std::int32_t> board(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    int blankPos = 0;
    FillSolved(board.data(), n, blankPos);
    ShuffleBoardFromSeed(board.data(), n, blankPos, seed);
    return board;
}

// Goes up to the first row, then left: with n = 5, a blank at 13 passes 8, 3, 2, 1 and 0. Each
// step is a legal move, so a solvable board stays solvable.
void WalkBlankHome(std::int32_t* board, int n, int& blankPos) {
    while (blankPos != 0) {
        const auto [r, c] = CellOf(blankPos, n);
        const int q = (r > 0) ? (r - 1) * n + c : c - 1;
        MoveBlankTo(board, blankPos, q);
        blankPos = q;
    }
}

void ScrambleWithMoves(std::int32_t* board, int n, const int& blankPos, ITileMoveEvents& receiver) {
    SeedShuffle();
    for (int step = 0; step < ShuffleStepCount(n); ++step) {
        const CellPos next = StepBlankAtRandom(blankPos, n);
        MoveBlankTo(board, blankPos, next.row * n + next.col);
        // The receiver moves blankPos to the reported cell.
        receiver.OnTileMove(next.row, next.col);
    }
}

bool IsBoardSolved(const std::int32_t* board, int cellCount) {
    for (int i = 0; i < cellCount; ++i) {
        if (board[i] != i) {
            return false;
        }
    }
    return true;
}

// Compares rows and columns because cell numbers wrap: with n = 5, cells 4 and 5 are not
// neighbours. The blank's own cell gives false.
bool IsAdjacentToBlank(int cell, int blankPos, int n) {
    const auto [tr, tc] = CellOf(cell, n);
    const auto [br, bc] = CellOf(blankPos, n);
    if (tr == br) {
        return std::abs(bc - tc) == 1;
    }
    return tc == bc && std::abs(br - tr) == 1;
}

bool MoveTileToBlank(std::int32_t* board, int n, const int& blankPos, int cell,
                     ITileMoveEvents& receiver) {
    if (!IsAdjacentToBlank(cell, blankPos, n)) {
        return false;
    }
    const CellPos moved = CellOf(cell, n);
    MoveBlankTo(board, blankPos, cell);
    receiver.OnTileMove(moved.row, moved.col);
    return true;
}

/*
 * Builds boards as flat lists, row by row, and checks and prints them. NearSolvedBoard starts from
 * SolvedBoard and only swaps the blank with a neighbour, so its result is still an arrangement.
 */
#include "tests/support/Boards.h"

#include "board/Board.h"

#include <gtest/gtest.h>

#include <sstream>

namespace mosaiq_test {

std::vector<std::int32_t> SolvedBoard(int rows, int cols) {
    std::vector<std::int32_t> board(static_cast<std::size_t>(rows * cols));
    for (std::size_t i = 0; i < board.size(); ++i) {
        board[i] = static_cast<std::int32_t>(i);
    }
    return board;
}

// On the 5 x 5 grid the walk "RD" takes the blank from cell 0 to 1 and then 6: tile 1 ends in cell
// 0, tile 6 in cell 1 and the blank in cell 6.
std::vector<std::int32_t> NearSolvedBoard(const std::string& walk, int rows, int cols) {
    std::vector<std::int32_t> board = SolvedBoard(rows, cols);
    int blank = 0;
    for (char move : walk) {
        int row = blank / cols;
        int col = blank % cols;
        switch (move) {
        case 'U':
            --row;
            break;
        case 'D':
            ++row;
            break;
        case 'L':
            --col;
            break;
        case 'R':
            ++col;
            break;
        default:
            // Row and column stay as they were, so the swap below exchanges the blank with itself
            // and changes nothing.
            ADD_FAILURE() << "no such move " << move;
        }
        if (row < 0 || row >= rows || col < 0 || col >= cols) {
            ADD_FAILURE() << "move " << move << " leaves the grid";
            continue;
        }
        const int next = row * cols + col;
        board[blank] = board[next];
        board[next] = 0;
        blank = next;
    }
    return board;
}

std::vector<std::int32_t> ShuffledBoard(unsigned seed) {
    return ShuffledBoardFromSeed(kGrid, seed);
}

bool IsArrangement(std::span<const std::int32_t> board) {
    std::vector<bool> seen(board.size(), false);
    for (const std::int32_t tile : board) {
        // The range tests must come before seen is indexed. As many distinct tiles as cells, all
        // in range, means none is missing; an empty board passes.
        if (tile < 0 || static_cast<std::size_t>(tile) >= board.size() || seen[tile]) {
            return false;
        }
        seen[tile] = true;
    }
    return true;
}

std::string BoardText(std::span<const std::int32_t> board) {
    if (board.empty()) {
        return "(no board)";
    }
    std::ostringstream out;
    for (std::size_t p = 0; p < board.size(); ++p) {
        out << (p == 0 ? "" : " ") << board[p];
    }
    return out.str();
}

} // namespace mosaiq_test

#pragma once
// Whether a board can be brought to the solved order by sliding moves at all.

#include <cstddef>
#include <cstdint>
#include <vector>

// Every move of the blank exchanges two cells, so it flips the parity of the board as
// a permutation of all cells (the blank included), and it also flips the parity of the
// blank's row + column. The solved board has both even, so a board is solvable
// exactly when the two parities agree. The board must hold each of 0 .. rows * cols - 1
// exactly once.
inline bool IsSolvableBySliding(const std::int32_t* board, std::int32_t rows, std::int32_t cols) {
    const std::size_t count = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    std::vector<bool> seen(count, false);
    // A cycle of length k is k - 1 exchanges.
    bool oddPermutation = false;
    std::size_t blankCell = 0;
    for (std::size_t start = 0; start < count; ++start) {
        if (board[start] == 0) {
            blankCell = start;
        }
        if (seen[start]) {
            continue;
        }
        std::size_t length = 0;
        for (std::size_t cell = start; !seen[cell]; cell = static_cast<std::size_t>(board[cell])) {
            seen[cell] = true;
            ++length;
        }
        if (length % 2 == 0) {
            oddPermutation = !oddPermutation;
        }
    }
    const std::size_t blankDistance =
        blankCell / static_cast<std::size_t>(cols) + blankCell % static_cast<std::size_t>(cols);
    return oddPermutation == (blankDistance % 2 == 1);
}

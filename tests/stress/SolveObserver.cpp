/*
 * Checks the board at each move the solver reports and keeps the first problem until someone
 * collects it. OnTileMove goes from a missing board to a broken arrangement, a cell off the grid
 * and a cell not next to the blank, each test relying on the ones before. Report and TakeProblem
 * share m_problem under m_mutex, since moves arrive on the worker while the script collects on its
 * own thread.
 */
#include "tests/stress/SolveObserver.h"

#include "board/Board.h"
#include "tests/support/Boards.h"

#include <algorithm>
#include <cstdlib>
#include <span>
#include <utility>

namespace mosaiq_stress {

using mosaiq_test::BoardText;
using mosaiq_test::IsArrangement;
using mosaiq_test::kCells;
using mosaiq_test::kGrid;

void SolveObserver::OnTileMove(std::int32_t row, std::int32_t col) {
    ++moves;
    last = kMove;
    const std::int32_t* board = g_board.get();
    if (board == nullptr) {
        Report("the solver reported a move with no board allocated");
        return;
    }
    const std::span<const std::int32_t> cells(board, kCells);
    if (!IsArrangement(cells)) {
        Report("during a solve g_board is no arrangement of 0..24: " + BoardText(cells));
        return;
    }
    if (row < 0 || row >= kGrid || col < 0 || col >= kGrid) {
        Report("the solver reported a move to cell (" + std::to_string(row) + ", " +
               std::to_string(col) + ") off the grid");
        return;
    }
    // The solver reports a step before it makes it: the reported cell is a neighbour
    // of the blank that g_board still shows.
    const int q = row * kGrid + col;
    // Always finds a blank, because the arrangement check has passed.
    const int b = static_cast<int>(std::find(board, board + kCells, 0) - board);
    // Rows and columns are compared apart because cell numbers alone mislead: cells 4 and 5 differ
    // by 1 but lie in rows 0 and 1.
    const bool sameRow = q / kGrid == b / kGrid && std::abs(q % kGrid - b % kGrid) == 1;
    const bool sameCol = q % kGrid == b % kGrid && std::abs(q / kGrid - b / kGrid) == 1;
    if (!sameRow && !sameCol) {
        Report("the solver reported a move of the blank to cell (" + std::to_string(row) + ", " +
               std::to_string(col) + "), which is not next to the blank in cell " +
               std::to_string(b) + ": " + BoardText(cells));
    }
}

std::string SolveObserver::TakeProblem() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Emptying the text makes room for the next problem and keeps this one from being reported
    // twice.
    return std::exchange(m_problem, std::string());
}

void SolveObserver::Report(const std::string& problem) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_problem.empty()) {
        m_problem = problem;
    }
}

} // namespace mosaiq_stress

#pragma once
// The solver's whole path from a board, found on a copy: what hints follow, one move at a
// time. The board itself is never touched; a solve of a 5 x 5 board takes microseconds.

#include "solver/TileSolver.h"

#include <cstdint>
#include <vector>

struct SolverMove {
    std::int32_t row = -1; // the cell of the tile that slides into the blank
    std::int32_t col = -1;
    bool operator==(const SolverMove&) const = default;
};

class CPathRecorder : public CTileSolver<CPathRecorder> {
public:
    struct MoveEvents {
        std::vector<SolverMove>& moves;
        void NotifyTileMove(std::int32_t row, std::int32_t col) {
            moves.push_back(SolverMove{row, col});
        }
    };
    MoveEvents m_moveEvents{m_moves};

    int ShouldContinue() const { return 1; }

    // Every move the solver makes from `cells` (rows x cols, row-major), in order; empty
    // on a solved board.
    static std::vector<SolverMove> SolvePath(const std::int32_t* cells, std::int32_t rows,
                                             std::int32_t cols) {
        std::vector<std::int32_t> copy(cells, cells + static_cast<std::size_t>(rows) * cols);
        CPathRecorder recorder;
        recorder.m_nBoardRows = rows;
        recorder.m_nBoardCols = cols;
        recorder.m_pBoard = copy.data();
        recorder.Solve();
        return std::move(recorder.m_moves);
    }

private:
    std::vector<SolverMove> m_moves;
};

#pragma once
// A solver host for the tests: it records every move, checks the board and the tables
// at every report, answers the cancel tests from a script, and can make the table
// allocation fail.

#include "solver/Solvability.h"
#include "solver/TileSolver.h"

#include "platform/kernel/Kernel.h"
#include "tests/kernel/KernelTestSupport.h"
#include "tests/support/Boards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace solver_test {

using Board = std::vector<std::int32_t>;

// "1 2 3 / 4 5 6" -> rows separated by slashes; returns the cells and the row count.
inline Board ParseBoard(const std::string& text, std::int32_t* rows = nullptr) {
    Board board;
    std::int32_t rowCount = 1;
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        if (word == "/") {
            ++rowCount;
        } else {
            board.push_back(std::stoi(word));
        }
    }
    if (rows != nullptr) {
        *rows = rowCount;
    }
    return board;
}

using mosaiq_test::SolvedBoard;

// A random arrangement, solvable or not as asked, the blank anywhere.
inline Board RandomBoard(std::int32_t rows, std::int32_t cols, bool solvable, std::mt19937& rng) {
    Board board = SolvedBoard(rows, cols);
    std::shuffle(board.begin(), board.end(), rng);
    if (IsSolvableBySliding(board.data(), rows, cols) != solvable) {
        // Exchanging two tiles (not the blank) flips the parity.
        std::size_t a = 0;
        while (board[a] == 0) {
            ++a;
        }
        std::size_t b = a + 1;
        while (board[b] == 0) {
            ++b;
        }
        std::swap(board[a], board[b]);
    }
    return board;
}

struct CCell {
    std::int32_t row;
    std::int32_t col;
    bool operator==(const CCell&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const CCell& cell) {
    return out << "(" << cell.row << ", " << cell.col << ")";
}

// Thrown from a report whose move is impossible, so a broken solve stops at once
// instead of running off the board.
struct CBadMove : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class CTestSolver : public CTileSolver<CTestSolver> {
public:
    struct CMoveList {
        CTestSolver* owner;
        void NotifyTileMove(std::int32_t row, std::int32_t col) { owner->OnReport(row, col); }
    };
    CMoveList m_moveEvents{this};

    // ---- Script and switches.
    // Answers of the cancel tests; none means "go on".
    std::function<int()> m_continue;
    // Check the tables and the board at every report.
    bool m_bCheckEveryMove = true;
    // Track the unsolved region at the cancel tests and require every move inside it.
    bool m_bCheckRegion = false;
    // The allocation (0 = row table, 1 = column table) that fails; -1 for none.
    int m_nFailAllocation = -1;
    // A report on which the move list throws, as a listener might; -1 for none.
    long m_nThrowAtMove = -1;

    // ---- Record.
    std::string m_path;
    std::vector<CCell> m_reports;
    std::vector<std::int32_t> m_movedTiles;
    // Moves made before each cancel test.
    std::vector<std::size_t> m_cancelTestMoves;
    int m_nAllocations = 0;

    // Hands over a board; the blank is tracked from here on.
    void Load(Board& board, std::int32_t rows, std::int32_t cols) {
        m_nBoardRows = rows;
        m_nBoardCols = cols;
        m_pBoard = board.data();
        for (std::int32_t i = 0; i < rows * cols; ++i) {
            if (board[static_cast<std::size_t>(i)] == 0) {
                m_blank = {i / cols, i % cols};
            }
        }
        m_regionRows = rows;
        m_regionCols = cols;
    }

    // For driving placements and moves outside Solve.
    void PrepareTables() {
        ASSERT_TRUE(AllocateTables());
        BuildTables();
    }

    int ShouldContinue() {
        m_cancelTestMoves.push_back(m_path.size());
        if (m_bCheckRegion) {
            ShrinkRegion();
        }
        return m_continue ? m_continue() : 1;
    }

    std::unique_ptr<std::int32_t[]> AllocateTileTable(std::size_t count) {
        if (m_nAllocations++ == m_nFailAllocation) {
            return nullptr;
        }
        return std::make_unique<std::int32_t[]>(count);
    }

    CCell Blank() const { return m_blank; }
    std::int32_t At(std::int32_t row, std::int32_t col) const {
        return m_pBoard[row * m_nBoardCols + col];
    }

    // Both table invariants, with the tables present.
    ::testing::AssertionResult TablesAgree() const {
        const std::int32_t cells = m_nBoardRows * m_nBoardCols;
        for (std::int32_t t = 0; t < cells; ++t) {
            const std::int32_t r = m_pTileRow[t];
            const std::int32_t c = m_pTileCol[t];
            if (r < 0 || r >= m_nBoardRows || c < 0 || c >= m_nBoardCols || At(r, c) != t) {
                return ::testing::AssertionFailure()
                       << "tile " << t << " is listed at (" << r << ", " << c << ")";
            }
        }
        if (m_pBlank != m_pBoard + (m_pTileRow[0] * m_nBoardCols + m_pTileCol[0])) {
            return ::testing::AssertionFailure() << "m_pBlank is not the blank's cell";
        }
        return ::testing::AssertionSuccess();
    }

private:
    void OnReport(std::int32_t row, std::int32_t col) {
        if (row < 0 || row >= m_nBoardRows || col < 0 || col >= m_nBoardCols ||
            std::abs(row - m_blank.row) + std::abs(col - m_blank.col) != 1) {
            Fail("move to (" + std::to_string(row) + ", " + std::to_string(col) +
                 ") from the blank at (" + std::to_string(m_blank.row) + ", " +
                 std::to_string(m_blank.col) + ")");
        }
        if (m_bCheckRegion && (row >= m_regionRows || col >= m_regionCols ||
                               m_blank.row >= m_regionRows || m_blank.col >= m_regionCols)) {
            Fail("move outside the unsolved region " + std::to_string(m_regionRows) + " x " +
                 std::to_string(m_regionCols));
        }
        const std::int32_t tile = At(row, col);
        if (m_bCheckEveryMove) {
            CheckDuringReport(tile);
        }
        m_path.push_back(row < m_blank.row   ? 'U'
                         : row > m_blank.row ? 'D'
                         : col < m_blank.col ? 'L'
                                             : 'R');
        m_reports.push_back({row, col});
        m_movedTiles.push_back(tile);
        m_blank = {row, col};
        if (static_cast<long>(m_reports.size()) == m_nThrowAtMove) {
            throw std::runtime_error("listener failure");
        }
    }

    // During a report the board still shows the position before the step, the moving
    // tile's entry already names the blank's cell, and every other tile is where the
    // tables say: the previous step left everything consistent.
    void CheckDuringReport(std::int32_t tile) {
        if (At(m_blank.row, m_blank.col) != 0 || tile == 0) {
            Fail("the board changed before the report");
        }
        if (m_pTileRow[tile] != m_blank.row || m_pTileCol[tile] != m_blank.col) {
            Fail("the moving tile's entry does not name the blank's cell");
        }
        const std::int32_t cells = m_nBoardRows * m_nBoardCols;
        for (std::int32_t t = 1; t < cells; ++t) {
            if (t != tile && At(m_pTileRow[t], m_pTileCol[t]) != t) {
                Fail("tile " + std::to_string(t) + " is not where its entries say");
            }
        }
    }

    bool ColumnHome(std::int32_t col) const {
        for (std::int32_t r = 0; r < m_regionRows; ++r) {
            if (At(r, col) != r * m_nBoardCols + col) {
                return false;
            }
        }
        return true;
    }
    bool RowHome(std::int32_t row) const {
        for (std::int32_t c = 0; c < m_regionCols; ++c) {
            if (At(row, c) != row * m_nBoardCols + c) {
                return false;
            }
        }
        return true;
    }
    // The region loses its right column while it has fewer rows than columns, else its
    // bottom row, once that line is home.
    void ShrinkRegion() {
        while (m_regionRows > 2 || m_regionCols > 2) {
            if (m_regionRows < m_regionCols) {
                if (!ColumnHome(m_regionCols - 1)) {
                    return;
                }
                --m_regionCols;
            } else {
                if (!RowHome(m_regionRows - 1)) {
                    return;
                }
                --m_regionRows;
            }
        }
    }

    [[noreturn]] void Fail(const std::string& what) {
        ADD_FAILURE() << what << " after " << m_path.size() << " moves (" << m_path << ")";
        throw CBadMove(what);
    }

    CCell m_blank{0, 0};
    std::int32_t m_regionRows = 0;
    std::int32_t m_regionCols = 0;
};

// Collects the debugger output for the life of a test.
class CDebugOutputCapture {
public:
    CDebugOutputCapture() {
        m_previous = SetDebugOutputSink([this](const char* text) { m_texts.emplace_back(text); });
    }
    ~CDebugOutputCapture() { SetDebugOutputSink(std::move(m_previous)); }
    CDebugOutputCapture(const CDebugOutputCapture&) = delete;
    CDebugOutputCapture& operator=(const CDebugOutputCapture&) = delete;

    const std::vector<std::string>& Texts() const { return m_texts; }

private:
    std::vector<std::string> m_texts;
    DebugOutputSink m_previous;
};

} // namespace solver_test

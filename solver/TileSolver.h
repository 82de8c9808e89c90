#pragma once
// The puzzle solver: solves a rows x cols board in place by moves of the blank and
// reports every single move to its host before the board changes.
//
// CTileSolver is mixed into its host by CRTP. The host must offer, as public members:
//   m_moveEvents.NotifyTileMove(std::int32_t row, std::int32_t col)  -- one report per move
//   int ShouldContinue()                                            -- 1 go on, 0 cancel
// and may offer AllocateTileTable(std::size_t count) returning a
// std::unique_ptr<std::int32_t[]> (null for failure) to take over the allocation of the
// two tile tables.
//
// The solver shrinks the unsolved rectangle from the bottom-right corner one line at a
// time (a column while fewer rows than columns are left, else a row), and ends with a
// fixed move sequence for the top-left 2 x 2 corner. Two tables give the row and the
// column of every tile, so no step ever searches the board, and nothing is allocated
// during a solve apart from those two tables.

#include "platform/kernel/Kernel.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

template <class THost> class CTileSolver {
public:
    // Inputs, written by the owner before each solve. The board is not owned.
    std::int32_t m_nBoardRows = 0;
    std::int32_t m_nBoardCols = 0;
    std::int32_t* m_pBoard = nullptr;
    // Row and column of every tile (entry 0: the blank); they exist only during a solve.
    std::unique_ptr<std::int32_t[]> m_pTileRow;
    std::unique_ptr<std::int32_t[]> m_pTileCol;
    // The blank's cell; kept after a solve ends.
    std::int32_t* m_pBlank = nullptr;

    // ---- Entry point.
    // Solves the board in place unless the host asks to stop between two placements.
    // The tables are freed on every way out.
    void Solve() {
        if (!AllocateTables()) {
            return;
        }
        CTableRelease release{*this};
        BuildTables();
        if (!Continue()) {
            return;
        }
        std::int32_t rows = m_nBoardRows;
        std::int32_t cols = m_nBoardCols;
        while (rows > 2 || cols > 2) {
            if (rows < cols) {
                if (!ReduceColumn(rows - 1, cols - 1)) {
                    return;
                }
                --cols;
            } else {
                // A square region loses its bottom row first.
                if (!ReduceRow(rows - 1, cols - 1)) {
                    return;
                }
                --rows;
            }
            if (!Continue()) {
                return;
            }
        }
        if (!Continue()) {
            return;
        }
        FinishCorner();
    }

    // ---- Tables. Solve runs these itself; they are public so that single placements
    // and moves can be driven on a prepared board.
    // Allocates the row table, then the column table; false (and nothing held) when
    // either cannot be had.
    bool AllocateTables() {
        const std::size_t count =
            static_cast<std::size_t>(m_nBoardRows) * static_cast<std::size_t>(m_nBoardCols);
        m_pTileRow = AllocateTable(count);
        if (!m_pTileRow) {
            return false;
        }
        m_pTileCol = AllocateTable(count);
        if (!m_pTileCol) {
            m_pTileRow.reset();
            return false;
        }
        return true;
    }
    // Fills both tables from the board and points m_pBlank at the blank.
    void BuildTables() {
        for (std::int32_t r = 0; r < m_nBoardRows; ++r) {
            for (std::int32_t c = 0; c < m_nBoardCols; ++c) {
                const std::int32_t tile = m_pBoard[r * m_nBoardCols + c];
                m_pTileRow[tile] = r;
                m_pTileCol[tile] = c;
            }
        }
        m_pBlank = Cell(m_pTileRow[0], m_pTileCol[0]);
    }
    void FreeTables() {
        m_pTileRow.reset();
        m_pTileCol.reset();
    }

    // ---- Blank moves: one report per step, made before the board changes.
    void MoveBlankUp() { Step(-1, 0); }
    void MoveBlankDown() { Step(1, 0); }
    void MoveBlankLeft() { Step(0, -1); }
    void MoveBlankRight() { Step(0, 1); }
    void MoveBlankToRow(std::int32_t row) {
        while (BlankRow() < row) {
            Step(1, 0);
        }
        while (BlankRow() > row) {
            Step(-1, 0);
        }
    }
    void MoveBlankToCol(std::int32_t col) {
        while (BlankCol() < col) {
            Step(0, 1);
        }
        while (BlankCol() > col) {
            Step(0, -1);
        }
    }

    // The solver's one diagnostic: an internal check found a tile or the blank out of
    // place. The solve goes on.
    static void TraceError() { OutputDebugStringA("!!! ERROR !!!! ERROR8 !!!!!\r\n"); }

    // ---- Tile placement.
    // Brings tile t to (Y, X) without moving tiles already placed on the line being
    // reduced; f is the tile to be placed next on that line, pulled along behind t when
    // it lies in the blank's way. Only called with the line's tiles right of (row
    // setting) or below (column setting) the target already placed.
    void PlaceTile(std::int32_t t, std::int32_t Y, std::int32_t X, std::int32_t f) {
        const std::int32_t y = m_pTileRow[t];
        const std::int32_t x = m_pTileCol[t];
        if (y == Y) {
            if (x == X) {
                return;
            }
            if (BlankCol() > X) {
                MoveBlankToCol(X);
            }
            std::int32_t e;
            if (BlankRow() == Y) {
                if (BlankCol() < x) {
                    MoveBlankToCol(x - 1);
                    e = x;
                } else {
                    MoveBlankToCol(x);
                    e = x + 1;
                }
            } else if (x == X - 1 && BlankRow() > Y) {
                MoveBlankToCol(x - 1);
                MoveBlankToRow(y - 1);
                MakeMoves("RRDL");
                return;
            } else {
                MoveBlankToCol(x + 1);
                MoveBlankToRow(y);
                MoveBlankLeft();
                e = x + 1;
            }
            WalkTileRight(t, Y, X, f, e);
        } else if (y > Y) {
            RaiseTile(t, Y, X, f);
        } else if (x == X) {
            if (BlankRow() > Y) {
                MoveBlankToRow(Y);
            }
            std::int32_t e;
            if (BlankCol() == X) {
                if (BlankRow() < y) {
                    MoveBlankToRow(y - 1);
                    e = y;
                } else {
                    MoveBlankToRow(y);
                    e = y + 1;
                }
            } else if (y == Y - 1 && BlankCol() > X) {
                MoveBlankToRow(y - 1);
                MoveBlankToCol(x - 1);
                MakeMoves("DDRU");
                return;
            } else {
                MoveBlankToRow(y + 1);
                MoveBlankToCol(x);
                MoveBlankUp();
                e = y + 1;
            }
            WalkTileDown(t, Y, X, f, e);
        } else if (x > X) {
            DrawTileLeft(t, Y, X, f);
        } else {
            StepTileDiagonally(t, Y, X, f);
        }
    }

    // t in row Y at column e, the blank directly left of it: walks t right to column X.
    void WalkTileRight(std::int32_t t, std::int32_t Y, std::int32_t X, std::int32_t f,
                       std::int32_t e) {
        while (e != X) {
            if (f == t - 1) {
                if (BlankCol() != 0 &&
                    (m_pTileCol[f] - m_pTileRow[f]) <= (BlankCol() - BlankRow())) {
                    PlaceTile(f, BlankRow(), BlankCol(), f - 1);
                }
                if (BlankRow() == Y) {
                    // Close up a chain of consecutive tiles behind t.
                    while (BlankCol() != 0 && m_pBlank[-1] == m_pBlank[1] - 1) {
                        MoveBlankLeft();
                    }
                }
            }
            if (BlankRow() == Y) {
                MoveBlankUp();
            }
            MoveBlankRight();
            while (BlankCol() <= e) {
                MoveBlankRight();
            }
            MakeMoves("DL");
            ++e;
        }
    }

    // t in column X at row e, the blank directly above it: walks t down to row Y.
    void WalkTileDown(std::int32_t t, std::int32_t Y, std::int32_t X, std::int32_t f,
                      std::int32_t e) {
        const std::int32_t stride = m_nBoardCols;
        while (e != Y) {
            if (f == t - stride) {
                if (BlankRow() != 0 &&
                    (m_pTileCol[f] - m_pTileRow[f]) >= (BlankCol() - BlankRow())) {
                    PlaceTile(f, BlankRow(), BlankCol(), f - stride);
                }
                if (BlankCol() == X) {
                    // Close up a chain of column predecessors behind t.
                    while (BlankRow() != 0 && m_pBlank[-stride] == m_pBlank[stride] - stride) {
                        MoveBlankUp();
                    }
                }
            }
            if (BlankCol() == X) {
                MoveBlankLeft();
            }
            MoveBlankDown();
            while (BlankRow() <= e) {
                MoveBlankDown();
            }
            MakeMoves("RU");
            ++e;
        }
    }

    // t below row Y (column setting): raises it one row per pass, then brings it right.
    void RaiseTile(std::int32_t t, std::int32_t Y, std::int32_t X, std::int32_t /*f*/) {
        if (BlankCol() >= X) {
            MoveBlankToCol(X - 1);
        }
        if (BlankRow() < Y) {
            MoveBlankToRow(Y);
        }
        for (;;) {
            const std::int32_t y = m_pTileRow[t];
            const std::int32_t x = m_pTileCol[t];
            if (BlankRow() >= y) {
                if (BlankCol() == x) {
                    if (BlankCol() == X - 1) {
                        MoveBlankLeft();
                    } else {
                        MoveBlankRight();
                    }
                }
                MoveBlankToRow(y);
            }
            if (BlankCol() < x) {
                if (BlankRow() == y) {
                    MoveBlankUp();
                }
                MoveBlankToCol(x);
            }
            if (BlankRow() < y) {
                if (BlankCol() > x) {
                    MoveBlankToCol(x);
                }
                if (BlankRow() < y - 1) {
                    MoveBlankToRow(y - 1);
                }
            }
            if (BlankCol() > x + 1) {
                MoveBlankToCol(x + 1);
            }
            // The blank must now be directly above t or directly right of it.
            if (BlankCol() == x) {
                if (BlankRow() != y - 1) {
                    TraceError();
                }
            } else {
                if (BlankRow() != y) {
                    TraceError();
                }
                if (BlankCol() != x + 1) {
                    TraceError();
                }
            }
            if (BlankCol() != x) {
                MakeMoves("LUR");
            }
            MoveBlankDown();
            if (m_pTileRow[t] == Y) {
                break;
            }
        }
        // The blank is directly below t, which is in row Y.
        if (BlankCol() == X - 1) {
            MakeMoves("LUURRDL");
            return;
        }
        MakeMoves("RUL");
        while (m_pTileCol[t] != X) {
            MakeMoves("URRDL");
        }
    }

    // t above row Y and right of column X (row setting): draws it one column left per
    // pass, then brings it down. RaiseTile with rows and columns exchanged.
    void DrawTileLeft(std::int32_t t, std::int32_t Y, std::int32_t X, std::int32_t /*f*/) {
        if (BlankRow() >= Y) {
            MoveBlankToRow(Y - 1);
        }
        if (BlankCol() < X) {
            MoveBlankToCol(X);
        }
        for (;;) {
            const std::int32_t y = m_pTileRow[t];
            const std::int32_t x = m_pTileCol[t];
            if (BlankCol() >= x) {
                if (BlankRow() == y) {
                    if (BlankRow() == Y - 1) {
                        MoveBlankUp();
                    } else {
                        MoveBlankDown();
                    }
                }
                MoveBlankToCol(x);
            }
            if (BlankRow() < y) {
                if (BlankCol() == x) {
                    MoveBlankLeft();
                }
                MoveBlankToRow(y);
            }
            if (BlankCol() < x) {
                if (BlankRow() > y) {
                    MoveBlankToRow(y);
                }
                if (BlankCol() < x - 1) {
                    MoveBlankToCol(x - 1);
                }
            }
            if (BlankRow() > y + 1) {
                MoveBlankToRow(y + 1);
            }
            // The blank must now be directly left of t or directly below it.
            if (BlankRow() == y) {
                if (BlankCol() != x - 1) {
                    TraceError();
                }
            } else {
                if (BlankCol() != x) {
                    TraceError();
                }
                if (BlankRow() != y + 1) {
                    TraceError();
                }
            }
            if (BlankRow() != y) {
                MakeMoves("ULD");
            }
            MoveBlankRight();
            if (m_pTileCol[t] == X) {
                break;
            }
        }
        // The blank is directly right of t, which is in column X.
        if (BlankRow() == Y - 1) {
            MakeMoves("ULLDDRU");
            return;
        }
        MakeMoves("DLU");
        while (m_pTileRow[t] != Y) {
            MakeMoves("LDDRU");
        }
    }

    // t above row Y and left of column X: a first step right or down, then a staircase
    // of diagonal steps until t reaches its row or its column.
    void StepTileDiagonally(std::int32_t t, std::int32_t Y, std::int32_t X, std::int32_t f) {
        const std::int32_t y = m_pTileRow[t];
        const std::int32_t x = m_pTileCol[t];
        const std::int32_t dx = X - x;
        const std::int32_t dy = Y - y;
        bool horizontalFirst;
        if (dx != dy) {
            horizontalFirst = dx > dy;
        } else if (BlankCol() >= x && BlankRow() <= y) {
            horizontalFirst = true;
        } else if (BlankRow() >= y && BlankCol() <= x) {
            horizontalFirst = false;
        } else {
            // The blank is diagonal to t: break the tie towards where the follower lies.
            horizontalFirst = !((m_pTileRow[f] - m_pTileCol[f]) > (Y - X));
        }
        std::int32_t ey;
        std::int32_t ex;
        if (horizontalFirst) {
            if (BlankRow() == y && BlankCol() < x) {
                MoveBlankDown();
            }
            if (BlankRow() > Y) {
                MoveBlankToRow(Y);
            }
            MoveBlankToCol(x + 1);
            MoveBlankToRow(y);
            MoveBlankLeft();
            ey = y;
            ex = x + 1;
        } else {
            if (BlankCol() == x && BlankRow() < y) {
                MoveBlankRight();
            }
            if (BlankCol() > X) {
                MoveBlankToCol(X);
            }
            MoveBlankToRow(y + 1);
            MoveBlankToCol(x);
            MoveBlankUp();
            MakeMoves("RDL");
            ey = y + 1;
            ex = x + 1;
        }
        // The blank is directly left of t.
        while (ex != X) {
            if (ey == Y) {
                WalkTileRight(t, Y, X, f, ex);
                return;
            }
            MakeMoves("DRURDL");
            ++ey;
            ++ex;
        }
        if (ey == Y) {
            return;
        }
        MakeMoves("DRU");
        WalkTileDown(t, Y, X, f, ey + 1);
    }

    // ---- Strategy.
    // Puts the bottom row B of the region rows 0..B, columns 0..K home. False when the
    // host asked to stop.
    bool ReduceRow(std::int32_t B, std::int32_t K) {
        const std::int32_t base = B * m_nBoardCols;
        for (std::int32_t n = K; n >= 2; --n) {
            if (!Continue()) {
                return false;
            }
            PlaceTile(base + n, B, n, base + n - 1);
        }
        const std::int32_t t0 = base;
        const std::int32_t t1 = base + 1;
        if (!IsAt(t0, B, 0) || !IsAt(t1, B, 1)) {
            if (!Continue()) {
                return false;
            }
            // The line ends at a wall: T0 goes into T1's home first and is pushed on
            // into its own when T1 arrives.
            PlaceTile(t0, B, 1, t1);
            if (BlankRow() == B) {
                if (*Cell(B - 1, 0) == t1) {
                    MakeMoves(kRowSequence);
                } else {
                    PlaceTile(t1, B, 1, 0);
                }
            } else if (*Cell(B, 0) == t1) {
                MoveBlankToCol(0);
                MoveBlankToRow(B);
                MakeMoves(kRowSequence);
            } else {
                PlaceTile(t1, B, 1, 0);
            }
        }
        if (!IsAt(t0, B, 0)) {
            TraceError();
        }
        return true;
    }

    // Puts the right column K of the region rows 0..B, columns 0..K home. False when
    // the host asked to stop. The column's own placements run without a cancel test.
    bool ReduceColumn(std::int32_t B, std::int32_t K) {
        const std::int32_t stride = m_nBoardCols;
        for (std::int32_t n = B; n >= 2; --n) {
            PlaceTile(n * stride + K, n, K, (n - 1) * stride + K);
        }
        const std::int32_t t0 = K;
        const std::int32_t t1 = K + stride;
        if (!IsAt(t0, 0, K) || !IsAt(t1, 1, K)) {
            if (!Continue()) {
                return false;
            }
            PlaceTile(t0, 1, K, t1);
            if (BlankCol() == K) {
                if (*Cell(0, K - 1) == t1) {
                    MakeMoves(kColumnSequence);
                } else {
                    if (!Continue()) {
                        return false;
                    }
                    PlaceTile(t1, 1, K, 0);
                }
            } else if (*Cell(0, K) == t1) {
                if (!Continue()) {
                    return false;
                }
                MoveBlankToRow(0);
                MoveBlankToCol(K);
                MakeMoves(kColumnSequence);
            } else {
                if (!Continue()) {
                    return false;
                }
                PlaceTile(t1, 1, K, 0);
            }
        }
        if (!IsAt(t0, 0, K)) {
            TraceError();
        }
        return true;
    }

    // Solves the top-left 2 x 2 corner. The moves depend only on where the blank and
    // tile 1 stand; on a solvable board the other two tiles then fall into place.
    void FinishCorner() {
        const std::int32_t br = BlankRow();
        const std::int32_t bc = BlankCol();
        const std::int32_t r1 = m_pTileRow[1];
        const std::int32_t c1 = m_pTileCol[1];
        if (br > 1 || bc > 1 || r1 > 1 || c1 > 1) {
            return;
        }
        // Indexed by the blank's corner cell, then tile 1's (cell = row * 2 + col).
        static constexpr const char* kCornerMoves[4][4] = {
            {"", "", "DRUL", "RDLU"},
            {"L", "", "LDRUL", "DLU"},
            {"RUL", "U", "", "URDLU"},
            {"UL", "LU", "LURDLU", ""},
        };
        MakeMoves(kCornerMoves[br * 2 + bc][r1 * 2 + c1]);
    }

protected:
    CTileSolver() = default;
    ~CTileSolver() = default;
    CTileSolver(const CTileSolver&) = delete;
    CTileSolver& operator=(const CTileSolver&) = delete;

private:
    // The last two tiles of a line when T1 stands where T0 has to go.
    static constexpr const char* kRowSequence = "RULURDDLURULDDRU";
    static constexpr const char* kColumnSequence = "DLULDRRULDLURRDL";

    // Frees the tables when Solve leaves, however it leaves.
    struct CTableRelease {
        CTileSolver& solver;
        ~CTableRelease() { solver.FreeTables(); }
    };

    THost& Host() { return static_cast<THost&>(*this); }

    bool Continue() { return Host().ShouldContinue() != 0; }

    std::unique_ptr<std::int32_t[]> AllocateTable(std::size_t count) {
        if constexpr (requires(THost & host) { host.AllocateTileTable(count); }) {
            return Host().AllocateTileTable(count);
        } else {
            try {
                return std::make_unique_for_overwrite<std::int32_t[]>(count);
            } catch (const std::bad_alloc&) {
                return nullptr;
            }
        }
    }

    std::int32_t BlankRow() const { return m_pTileRow[0]; }
    std::int32_t BlankCol() const { return m_pTileCol[0]; }
    std::int32_t* Cell(std::int32_t row, std::int32_t col) const {
        return m_pBoard + (row * m_nBoardCols + col);
    }
    bool IsAt(std::int32_t tile, std::int32_t row, std::int32_t col) const {
        return m_pTileRow[tile] == row && m_pTileCol[tile] == col;
    }

    // One step of the blank by (dRow, dCol). The moving tile's table entry changes
    // first, then the host hears of the move while the board still shows the old
    // position, then the board and the blank's own entries follow.
    void Step(std::int32_t dRow, std::int32_t dCol) {
        const std::int32_t br = m_pTileRow[0];
        const std::int32_t bc = m_pTileCol[0];
        std::int32_t* const from = m_pBlank;
        std::int32_t* const to = from + (dRow * m_nBoardCols + dCol);
        const std::int32_t tile = *to;
        if (dRow != 0) {
            m_pTileRow[tile] = br;
        } else {
            m_pTileCol[tile] = bc;
        }
        Host().m_moveEvents.NotifyTileMove(br + dRow, bc + dCol);
        *from = tile;
        *to = 0;
        m_pTileRow[0] = br + dRow;
        m_pTileCol[0] = bc + dCol;
        m_pBlank = to;
    }

    void MakeMoves(const char* moves) {
        for (; *moves != '\0'; ++moves) {
            switch (*moves) {
            case 'U':
                MoveBlankUp();
                break;
            case 'D':
                MoveBlankDown();
                break;
            case 'L':
                MoveBlankLeft();
                break;
            case 'R':
                MoveBlankRight();
                break;
            default:
                break;
            }
        }
    }
};

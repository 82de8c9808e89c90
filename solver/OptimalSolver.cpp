#include "solver/OptimalSolver.h"

#include "solver/PatternDatabase.h"
#include "solver/Solvability.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <memory>

namespace {

// Boards visited between two looks at the stop flag (some microseconds of search).
constexpr std::uint64_t kStopCheckNodes = 1024;

// Views of the tables a bound is the largest sum of, at most.
constexpr std::size_t kMaxViews = 4;

// The search for a number of views known when it is compiled: each view reads every tile
// once, so a tile has exactly Views reads, kept in fixed arrays with 32-bit offsets.
template <std::size_t Views> class CIdaSearch {
public:
    CIdaSearch(const CPatternTables& tables, const std::int32_t* cells,
               const std::atomic<bool>& stop)
        : m_rows(tables.rows), m_cols(tables.cols), m_count(tables.rows * tables.cols),
          m_stop(stop), m_tables(tables) {
        for (std::int32_t cell = 0; cell < m_count; ++cell) {
            m_board[static_cast<std::size_t>(cell)] = cells[cell];
            if (cells[cell] == 0) {
                m_blank = cell;
            }
            const std::int32_t r = cell / m_cols;
            const std::int32_t c = cell % m_cols;
            auto& next = m_neighbours[static_cast<std::size_t>(cell)];
            std::int32_t n = 0;
            for (const auto& [dr, dc] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
                if (r + dr >= 0 && r + dr < m_rows && c + dc >= 0 && c + dc < m_cols) {
                    next[static_cast<std::size_t>(n++)] = (r + dr) * m_cols + c + dc;
                }
            }
            m_neighbourCount[static_cast<std::size_t>(cell)] = n;
            for (std::int32_t tile = 1; tile < m_count; ++tile) {
                m_distance[static_cast<std::size_t>(tile)][static_cast<std::size_t>(cell)] =
                    CellDistance(cell, tile, m_cols);
            }
        }
        PrepareReads();
    }

    // Runs the iterations until a solution, a stop, or (never for a solvable board) no
    // bound left; the onBound report comes before each.
    OptimalStatus Run(const OptimalBoundReport& onBound) {
        std::int32_t bound = Bound();
        for (;;) {
            if (onBound) {
                onBound(bound);
            }
            m_nextBound = std::numeric_limits<std::int32_t>::max();
            m_path.clear();
            ++m_nodes;
            if (bound == 0 || Search(0, bound, -1)) {
                return OptimalStatus::Solved;
            }
            if (m_stopped) {
                return OptimalStatus::Stopped;
            }
            if (m_nextBound == std::numeric_limits<std::int32_t>::max()) {
                return OptimalStatus::Unsolvable;
            }
            bound = m_nextBound;
        }
    }

    std::vector<SolverMove> Moves() const {
        std::vector<SolverMove> moves;
        moves.reserve(m_path.size());
        for (const std::int32_t cell : m_path) {
            moves.push_back(SolverMove{cell / m_cols, cell % m_cols});
        }
        return moves;
    }

    std::uint64_t Nodes() const { return m_nodes; }

private:
    void PrepareReads() {
        for (auto& reads : m_reads) {
            for (CRead& read : reads) {
                read.table = kNothing;
                read.slot = static_cast<std::uint32_t>(m_index.size() - 1);
            }
        }
        for (std::size_t tile = 0; tile < static_cast<std::size_t>(m_count); ++tile) {
            const std::vector<CPatternRead>& reads = m_tables.reads[tile];
            for (std::size_t r = 0; r < reads.size() && r < Views; ++r) {
                if (m_tables.slots[reads[r].slot].view >= Views ||
                    reads[r].slot + 1 >= m_index.size()) {
                    continue;
                }
                CRead& read = m_reads[tile][r];
                read.slot = static_cast<std::uint32_t>(reads[r].slot);
                read.table = m_tables.slots[reads[r].slot].table;
                read.view = static_cast<std::uint32_t>(m_tables.slots[reads[r].slot].view);
                for (std::size_t cell = 0; cell < static_cast<std::size_t>(m_count); ++cell) {
                    read.offset[cell] = static_cast<std::uint32_t>(reads[r].offset[cell]);
                }
            }
        }
        for (std::size_t cell = 0; cell < static_cast<std::size_t>(m_count); ++cell) {
            const auto tile = static_cast<std::size_t>(m_board[cell]);
            for (const CRead& read : m_reads[tile]) {
                m_index[read.slot] += read.offset[cell];
            }
            m_manhattan += m_distance[tile][cell];
        }
        for (std::size_t slot = 0; slot < m_tables.slots.size() && slot + 1 < m_index.size();
             ++slot) {
            m_value[slot] = PackedEntry(m_tables.slots[slot].table, m_index[slot]);
            if (m_tables.slots[slot].view < Views) {
                m_viewSum[m_tables.slots[slot].view] += m_value[slot];
            }
        }
    }

    // Every view reads each tile once, so each adds the Manhattan distance to its reads.
    std::int32_t Bound() const {
        return m_manhattan + 2 * *std::max_element(m_viewSum.begin(), m_viewSum.end());
    }

    // The tile in `from` slides to `to`.
    void MoveTile(std::int32_t from, std::int32_t to) {
        const auto tile = static_cast<std::size_t>(m_board[static_cast<std::size_t>(from)]);
        for (const CRead& read : m_reads[tile]) {
            std::uint32_t& index = m_index[read.slot];
            index = index + read.offset[static_cast<std::size_t>(to)] -
                    read.offset[static_cast<std::size_t>(from)];
            const std::int32_t value = PackedEntry(read.table, index);
            m_viewSum[read.view] += value - m_value[read.slot];
            m_value[read.slot] = value;
        }
        m_manhattan += m_distance[tile][static_cast<std::size_t>(to)] -
                       m_distance[tile][static_cast<std::size_t>(from)];
        m_board[static_cast<std::size_t>(to)] = static_cast<std::int32_t>(tile);
        m_board[static_cast<std::size_t>(from)] = 0;
    }

    // The table entries the children will read are asked for before the first child is
    // searched: the reads are scattered over megabytes, and waiting for them one at a
    // time would take most of the search's time.
    void PrefetchChildren(std::int32_t blank, std::int32_t previousBlank) const {
#if defined(__GNUC__)
        const auto& next = m_neighbours[static_cast<std::size_t>(blank)];
        for (std::int32_t i = 0; i < m_neighbourCount[static_cast<std::size_t>(blank)]; ++i) {
            const std::int32_t cell = next[static_cast<std::size_t>(i)];
            if (cell == previousBlank) {
                continue;
            }
            const auto tile = static_cast<std::size_t>(m_board[static_cast<std::size_t>(cell)]);
            for (const CRead& read : m_reads[tile]) {
                __builtin_prefetch(read.table + ((m_index[read.slot] +
                                                  read.offset[static_cast<std::size_t>(blank)] -
                                                  read.offset[static_cast<std::size_t>(cell)]) >>
                                                 1));
            }
        }
#else
        static_cast<void>(blank);
        static_cast<void>(previousBlank);
#endif
    }

    // The bound of the board after the tile in `from` slides to `to`, from the entries
    // asked for by PrefetchChildren; or, once the first two views put it above `limit`,
    // the bound they give, and the other views' tables are not read.
    std::int32_t ChildBound(std::int32_t from, std::int32_t to, std::int32_t limit) const {
        const auto tile = static_cast<std::size_t>(m_board[static_cast<std::size_t>(from)]);
        const std::int32_t manhattan = m_manhattan +
                                       m_distance[tile][static_cast<std::size_t>(to)] -
                                       m_distance[tile][static_cast<std::size_t>(from)];
        std::array<std::int32_t, Views> sums = m_viewSum;
        for (std::size_t r = 0; r < Views; ++r) {
            const CRead& read = m_reads[tile][r];
            const std::int32_t value = PackedEntry(
                read.table, m_index[read.slot] + read.offset[static_cast<std::size_t>(to)] -
                                read.offset[static_cast<std::size_t>(from)]);
            sums[read.view] += value - m_value[read.slot];
            if (r == 1 && Views > 2) {
                const std::int32_t first = manhattan + 2 * std::max(sums[0], sums[1]);
                if (first > limit) {
                    return first;
                }
            }
        }
        return manhattan + 2 * *std::max_element(sums.begin(), sums.end());
    }

    // Searches below a board within the bound. Each child's bound is looked at here,
    // before it is entered: most children end there, and their table reads all overlap.
    // The rest are entered smallest bound first, so that the last iteration, the one
    // with a solution, tends to meet it early.
    bool Search(std::int32_t cost, std::int32_t bound, std::int32_t previousBlank) {
        const std::int32_t blank = m_blank;
        const auto& next = m_neighbours[static_cast<std::size_t>(blank)];
        PrefetchChildren(blank, previousBlank);
        struct CChild {
            std::int32_t cell;
            std::int32_t estimate;
        };
        std::array<CChild, 4> children;
        std::size_t count = 0;
        for (std::int32_t i = 0; i < m_neighbourCount[static_cast<std::size_t>(blank)]; ++i) {
            const std::int32_t cell = next[static_cast<std::size_t>(i)];
            if (cell == previousBlank) {
                continue;
            }
            if (++m_nodes % kStopCheckNodes == 0 && m_stop.load(std::memory_order_relaxed)) {
                m_stopped = true;
                return false;
            }
            const std::int32_t estimate = ChildBound(cell, blank, bound - cost - 1);
            if (cost + 1 + estimate > bound) {
                m_nextBound = std::min(m_nextBound, cost + 1 + estimate);
                continue;
            }
            if (estimate == 0) {
                m_path.push_back(cell);
                return true;
            }
            std::size_t at = count++;
            for (; at > 0 && children[at - 1].estimate > estimate; --at) {
                children[at] = children[at - 1];
            }
            children[at] = CChild{cell, estimate};
        }
        for (std::size_t i = 0; i < count; ++i) {
            const std::int32_t cell = children[i].cell;
            m_path.push_back(cell);
            MoveTile(cell, blank);
            m_blank = cell;
            if (Search(cost + 1, bound, blank)) {
                return true;
            }
            m_path.pop_back();
            m_blank = blank;
            MoveTile(blank, cell);
            if (m_stopped) {
                return false;
            }
        }
        return false;
    }

    std::int32_t m_rows;
    std::int32_t m_cols;
    std::int32_t m_count;
    const std::atomic<bool>& m_stop;
    std::array<std::int32_t, kOptimalMaxCells> m_board{};
    std::int32_t m_blank = 0;
    std::array<std::array<std::int32_t, 4>, kOptimalMaxCells> m_neighbours{};
    std::array<std::int32_t, kOptimalMaxCells> m_neighbourCount{};
    const CPatternTables& m_tables;
    struct CRead {
        const std::uint8_t* table = nullptr;
        std::uint32_t slot = 0;
        std::uint32_t view = 0;
        std::array<std::uint32_t, kOptimalMaxCells> offset{};
    };
    // Where a view has no read of a tile, it reads nought, which keeps the bound sound.
    static constexpr std::uint8_t kNothing[1] = {0};
    std::array<std::array<CRead, Views>, kOptimalMaxCells> m_reads{}; // of every tile
    // Of every slot, and one spare that the nought reads share.
    std::array<std::uint32_t, kMaxViews * kOptimalMaxCells + 1> m_index{};
    std::array<std::int32_t, kMaxViews * kOptimalMaxCells + 1> m_value{};
    std::array<std::int32_t, Views> m_viewSum{};
    // The board's Manhattan distance, and every tile's from each cell.
    std::int32_t m_manhattan = 0;
    std::array<std::array<std::int32_t, kOptimalMaxCells>, kOptimalMaxCells> m_distance{};
    std::vector<std::int32_t> m_path;
    std::int32_t m_nextBound = 0;
    std::uint64_t m_nodes = 0;
    bool m_stopped = false;
};

// A shortest path on a board whose every distance is known: each move goes one closer.
std::vector<SolverMove> FollowExactTable(const CPatternTables& tables, const std::int32_t* cells,
                                         std::uint64_t& nodes) {
    const std::int32_t count = tables.rows * tables.cols;
    std::array<std::int32_t, kExactMaxCells> board{};
    std::copy(cells, cells + count, board.begin());
    auto blank = static_cast<std::int32_t>(std::find(board.begin(), board.begin() + count, 0) -
                                           board.begin());
    std::vector<SolverMove> moves;
    std::uint8_t distance = tables.exact[BoardRank(board.data(), count)];
    while (distance != 0) {
        const std::int32_t r = blank / tables.cols;
        const std::int32_t c = blank % tables.cols;
        for (const auto& [dr, dc] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
            if (r + dr < 0 || r + dr >= tables.rows || c + dc < 0 || c + dc >= tables.cols) {
                continue;
            }
            const std::int32_t cell = (r + dr) * tables.cols + c + dc;
            std::swap(board[static_cast<std::size_t>(blank)],
                      board[static_cast<std::size_t>(cell)]);
            ++nodes;
            if (tables.exact[BoardRank(board.data(), count)] + 1 == distance) {
                moves.push_back(SolverMove{r + dr, c + dc});
                blank = cell;
                --distance;
                break;
            }
            std::swap(board[static_cast<std::size_t>(blank)],
                      board[static_cast<std::size_t>(cell)]);
        }
    }
    return moves;
}

template <std::size_t Views>
OptimalResult Search(const CPatternTables& tables, const std::int32_t* cells,
                     const std::atomic<bool>& stop, const OptimalBoundReport& onBound) {
    OptimalResult result;
    CIdaSearch<Views> search(tables, cells, stop);
    result.status = search.Run(onBound);
    if (result.status == OptimalStatus::Solved) {
        result.moves = search.Moves();
    }
    result.nodes = search.Nodes();
    return result;
}

} // namespace

OptimalResult SolveOptimal(const std::int32_t* cells, std::int32_t rows, std::int32_t cols,
                           const std::atomic<bool>& stop, const OptimalBoundReport& onBound) {
    OptimalResult result;
    if (!IsOptimalShape(rows, cols)) {
        result.status = OptimalStatus::TooLarge;
        return result;
    }
    if (!IsSolvableBySliding(cells, rows, cols)) {
        result.status = OptimalStatus::Unsolvable;
        result.moves = CPathRecorder::SolvePath(cells, rows, cols);
        return result;
    }
    const std::shared_ptr<const CPatternTables> tables = AcquirePatternTables(rows, cols, stop);
    if (!tables) {
        result.status = OptimalStatus::Stopped;
        return result;
    }
    if (!tables->exact.empty()) {
        result.moves = FollowExactTable(*tables, cells, result.nodes);
        result.status = OptimalStatus::Solved;
        return result;
    }
    switch (tables->views.size()) {
    case 1:
        return Search<1>(*tables, cells, stop, onBound);
    case 2:
        return Search<2>(*tables, cells, stop, onBound);
    case 3:
        return Search<3>(*tables, cells, stop, onBound);
    default:
        return Search<kMaxViews>(*tables, cells, stop, onBound);
    }
}

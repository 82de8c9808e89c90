#include "solver/OptimalSolver.h"

#include "solver/Fnv1a.h"
#include "solver/MovePruning.h"
#include "solver/PatternDatabase.h"
#include "solver/Solvability.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <limits>
#include <memory>
#include <unordered_map>
#include <utility>

namespace {

// Boards visited between two looks at the stop flag (some microseconds of search).
constexpr std::uint64_t kStopCheckNodes = 1024;

// Views of the tables a bound is the largest sum of, at most.
constexpr std::size_t kMaxViews = 4;

// The blank's four directions, numbered as the move automaton numbers them; a board's
// children are tried in that order (up, down, left, right) where their bounds tie.
constexpr std::int32_t kDirections = CMoveAutomaton::kDirections;
constexpr auto kDirectionSteps = CMoveAutomaton::kSteps;

// The search for a number of views known when it is compiled. Each view reads every tile
// once, so a tile has exactly Views reads, read r in view r. A table's index is its
// tiles' cells as digits, so a tile's move changes each of its reads' indexes by a step
// that depends only on the direction; those steps are worked out once.
template <std::size_t Views> class CIdaSearch {
public:
    CIdaSearch(const CPatternTables& tables, const CMoveAutomaton& automaton,
               const std::int32_t* cells, const std::atomic<bool>& stop)
        : m_rows(tables.rows), m_cols(tables.cols), m_count(tables.rows * tables.cols),
          m_stop(stop), m_automaton(automaton) {
        for (std::int32_t cell = 0; cell < m_count; ++cell) {
            m_board[static_cast<std::size_t>(cell)] = cells[cell];
            if (cells[cell] == 0) {
                m_blank = cell;
            }
            for (std::int32_t tile = 1; tile < m_count; ++tile) {
                m_distance[static_cast<std::size_t>(tile)][static_cast<std::size_t>(cell)] =
                    CellDistance(cell, tile, m_cols);
            }
        }
        PrepareMoves();
        PrepareReads(tables);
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
            if (bound == 0 || Search(0, bound, CMoveAutomaton::kStart)) {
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
    // The blank's moves from every cell, leaving out those of each set the automaton can
    // prune (bit d for direction d).
    void PrepareMoves() {
        for (std::int32_t cell = 0; cell < m_count; ++cell) {
            const std::int32_t r = cell / m_cols;
            const std::int32_t c = cell % m_cols;
            for (std::uint32_t pruned = 0; pruned < kPrunedSets; ++pruned) {
                CMoves& moves = m_moves[static_cast<std::size_t>(cell)][pruned];
                for (std::int32_t d = 0; d < kDirections; ++d) {
                    const auto [dr, dc] = kDirectionSteps[static_cast<std::size_t>(d)];
                    if (r + dr < 0 || r + dr >= m_rows || c + dc < 0 || c + dc >= m_cols ||
                        (pruned >> d & 1u) != 0) {
                        continue;
                    }
                    moves.cell[static_cast<std::size_t>(moves.count)] = (r + dr) * m_cols + c + dc;
                    moves.direction[static_cast<std::size_t>(moves.count)] = d;
                    ++moves.count;
                }
            }
        }
    }

    void PrepareReads(const CPatternTables& tables) {
        const std::uint32_t spare = static_cast<std::uint32_t>(m_index.size() - 1);
        for (std::size_t tile = 0; tile < static_cast<std::size_t>(m_count); ++tile) {
            CTileReads& mine = m_reads[tile];
            mine.table.fill(kNothing);
            mine.slot.fill(spare);
            std::array<const CPatternRead*, Views> byView{};
            for (const CPatternRead& read : tables.reads[tile]) {
                const std::size_t view = tables.slots[read.slot].view;
                if (view < Views && read.slot < spare) {
                    byView[view] = &read;
                    mine.table[view] = tables.slots[read.slot].table;
                    mine.slot[view] = static_cast<std::uint32_t>(read.slot);
                }
            }
            // The step of each read when the blank moves in a direction onto this tile,
            // i.e. the tile moves the other way: an index is its tiles' cells (or their
            // mirrors) as digits, so the step is the same from every cell.
            for (std::int32_t d = 0; d < kDirections; ++d) {
                const auto [dr, dc] = kDirectionSteps[static_cast<std::size_t>(d)];
                const std::int32_t step = dr * m_cols + dc;
                const std::int32_t first = step > 0 ? step : 0; // a cell the tile can leave
                for (std::size_t view = 0; view < Views; ++view) {
                    const CPatternRead* read = byView[view];
                    if (read == nullptr) {
                        continue;
                    }
                    const auto stepFrom = [&](std::int32_t from) {
                        return static_cast<std::uint32_t>(
                            read->offset[static_cast<std::size_t>(from - step)] -
                            read->offset[static_cast<std::size_t>(from)]);
                    };
                    mine.step[static_cast<std::size_t>(d)][view] = stepFrom(first);
#ifndef NDEBUG
                    for (std::int32_t from = 0; from < m_count; ++from) {
                        const std::int32_t r = from / m_cols - dr;
                        const std::int32_t c = from % m_cols - dc;
                        assert(r < 0 || r >= m_rows || c < 0 || c >= m_cols ||
                               stepFrom(from) == stepFrom(first));
                    }
#endif
                }
            }
        }
        for (std::size_t cell = 0; cell < static_cast<std::size_t>(m_count); ++cell) {
            const auto tile = static_cast<std::size_t>(m_board[cell]);
            for (const CPatternRead& read : tables.reads[tile]) {
                if (read.slot < spare) {
                    m_index[read.slot] += static_cast<std::uint32_t>(read.offset[cell]);
                }
            }
            m_manhattan += m_distance[tile][cell];
        }
        for (std::size_t slot = 0; slot < tables.slots.size() && slot < spare; ++slot) {
            m_value[slot] = PackedEntry(tables.slots[slot].table, m_index[slot]);
            if (tables.slots[slot].view < Views) {
                m_viewSum[tables.slots[slot].view] += m_value[slot];
            }
        }
    }

    // Every view reads each tile once, so each adds the Manhattan distance to its reads.
    std::int32_t Bound() const {
        return m_manhattan + 2 * *std::max_element(m_viewSum.begin(), m_viewSum.end());
    }

    // A child of the board: the blank moves onto `cell`, in `direction`. Its table
    // indexes are worked out (and their entries asked for) before any child is looked
    // at, and its values kept for the move when it is entered.
    struct CChild {
        std::int32_t cell;
        std::int32_t direction;
        std::int32_t state; // the automaton's, after the move
        std::int32_t estimate;
        std::int32_t manhattan;
        std::array<std::uint32_t, Views> index;
        std::array<std::int32_t, Views> value;
        std::array<std::int32_t, Views> sums;
    };

    // The child's bound, from the entries its indexes name; or, once the first view or
    // the first two put it above `limit`, the bound they give, and the other views'
    // tables are not read. (The look after the first view is there for the processor:
    // with it the search's branches are guessed wrong a third less often.)
    void Evaluate(CChild& child, std::int32_t limit) const {
        const auto tile = static_cast<std::size_t>(m_board[static_cast<std::size_t>(child.cell)]);
        const CTileReads& reads = m_reads[tile];
        child.manhattan = m_manhattan + m_distance[tile][static_cast<std::size_t>(m_blank)] -
                          m_distance[tile][static_cast<std::size_t>(child.cell)];
        child.sums = m_viewSum;
#pragma GCC unroll 4
        for (std::size_t r = 0; r < Views; ++r) {
            child.value[r] = PackedEntry(reads.table[r], child.index[r]);
            child.sums[r] += child.value[r] - m_value[reads.slot[r]];
            if ((r == 0 || r == 1) && Views > 2) {
                const std::int32_t first =
                    child.manhattan +
                    2 * (r == 0 ? child.sums[0] : std::max(child.sums[0], child.sums[1]));
                if (first > limit) {
                    child.estimate = first;
                    return;
                }
            }
        }
        child.estimate =
            child.manhattan + 2 * *std::max_element(child.sums.begin(), child.sums.end());
    }

    // Searches below a board within the bound. Each child's bound is looked at here,
    // before it is entered: most children end there, and their table reads all overlap.
    // The rest are entered smallest bound first (within the first kOrderDepth moves,
    // nearest first), so that the last iteration, the one with a solution, tends to meet
    // it early.
    bool Search(std::int32_t cost, std::int32_t bound, std::int32_t state) {
        const std::int32_t blank = m_blank;
        const CMoves& moves =
            m_moves[static_cast<std::size_t>(blank)][m_automaton.PrunedMask(state)];
        std::array<CChild, kDirections> children;
        for (std::int32_t i = 0; i < moves.count; ++i) {
            CChild& child = children[static_cast<std::size_t>(i)];
            child.cell = moves.cell[static_cast<std::size_t>(i)];
            child.direction = moves.direction[static_cast<std::size_t>(i)];
            child.state = m_automaton.Next(state, child.direction);
            const CTileReads& reads =
                m_reads[static_cast<std::size_t>(m_board[static_cast<std::size_t>(child.cell)])];
            const auto& step = reads.step[static_cast<std::size_t>(child.direction)];
#pragma GCC unroll 4
            for (std::size_t r = 0; r < Views; ++r) {
                child.index[r] = m_index[reads.slot[r]] + step[r];
#if defined(__GNUC__)
                __builtin_prefetch(reads.table[r] + (child.index[r] >> 1));
#endif
            }
        }
        std::array<std::int32_t, kDirections> order{};
        std::array<std::int32_t, kDirections> key{};
        std::int32_t count = 0;
        const bool shallow = cost < kOrderDepth;
        for (std::int32_t i = 0; i < moves.count; ++i) {
            if (++m_nodes % kStopCheckNodes == 0 && m_stop.load(std::memory_order_relaxed)) {
                m_stopped = true;
                return false;
            }
            CChild& child = children[static_cast<std::size_t>(i)];
            Evaluate(child, bound - cost - 1);
            if (cost + 1 + child.estimate > bound) {
                m_nextBound = std::min(m_nextBound, cost + 1 + child.estimate);
                continue;
            }
            if (child.estimate == 0) {
                m_path.push_back(child.cell);
                return true;
            }
            key[static_cast<std::size_t>(i)] = child.estimate;
            if (shallow) {
                const auto met = m_nearest.find(ChildHash(child));
                const std::int32_t nearest =
                    met == m_nearest.end() ? child.estimate : std::min(met->second, child.estimate);
                key[static_cast<std::size_t>(i)] = nearest * kKeyScale + child.estimate;
            }
            std::int32_t at = count++;
            for (;
                 at > 0 && key[static_cast<std::size_t>(order[static_cast<std::size_t>(at - 1)])] >
                               key[static_cast<std::size_t>(i)];
                 --at) {
                order[static_cast<std::size_t>(at)] = order[static_cast<std::size_t>(at - 1)];
            }
            order[static_cast<std::size_t>(at)] = i;
        }
        const std::int32_t manhattan = m_manhattan;
        const std::array<std::int32_t, Views> viewSum = m_viewSum;
        for (std::int32_t i = 0; i < count; ++i) {
            const CChild& child =
                children[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])];
            const auto cell = static_cast<std::size_t>(child.cell);
            const std::int32_t tile = m_board[cell];
            const CTileReads& reads = m_reads[static_cast<std::size_t>(tile)];
            std::array<std::int32_t, Views> value;
#pragma GCC unroll 4
            for (std::size_t r = 0; r < Views; ++r) {
                value[r] = m_value[reads.slot[r]];
                m_index[reads.slot[r]] = child.index[r];
                m_value[reads.slot[r]] = child.value[r];
            }
            m_viewSum = child.sums;
            m_manhattan = child.manhattan;
            m_board[static_cast<std::size_t>(blank)] = tile;
            m_board[cell] = 0;
            m_blank = child.cell;
            m_path.push_back(child.cell);
            const std::int32_t outer = m_nearestBelow;
            m_nearestBelow = shallow ? child.estimate : std::min(m_nearestBelow, child.estimate);
            const bool solved = Search(cost + 1, bound, child.state);
            if (shallow) {
                m_nearest[BoardHash()] = m_nearestBelow;
                m_nearestBelow = std::min(outer, m_nearestBelow);
            }
            if (solved) {
                return true;
            }
            m_path.pop_back();
            m_blank = blank;
            m_board[cell] = tile;
            m_board[static_cast<std::size_t>(blank)] = 0;
            m_manhattan = manhattan;
            m_viewSum = viewSum;
            const auto& step = reads.step[static_cast<std::size_t>(child.direction)];
#pragma GCC unroll 4
            for (std::size_t r = 0; r < Views; ++r) {
                m_index[reads.slot[r]] -= step[r];
                m_value[reads.slot[r]] = value[r];
            }
            if (m_stopped) {
                return false;
            }
        }
        return false;
    }

    // The first kOrderDepth moves are tried in the order of how near the goal the last
    // iteration came below each (the least bound of a board it entered there), then by
    // their own bound: the last iteration, the one that meets a solution, is most of a
    // hard board's search, and the first moves that came nearest tend to lead to it. On
    // the game's seeds 0-999: 0.71 x the boards (the 99th percentile's 0.60 x), the
    // lengths the same. Kept by a hash of the board, for a few thousand boards; a
    // collision can only change an order.
    static constexpr std::int32_t kOrderDepth = 8;
    static constexpr std::int32_t kKeyScale = 1024; // above any bound
    std::unordered_map<std::uint64_t, std::int32_t> m_nearest;
    // The least bound of the boards entered since the shallow board above them was.
    std::int32_t m_nearestBelow = 0;

    std::uint64_t BoardHash() const {
        return Fnv1a(kFnvOffset, reinterpret_cast<const std::uint8_t*>(m_board.data()),
                     static_cast<std::size_t>(m_count) * sizeof(m_board[0]));
    }
    std::uint64_t ChildHash(const CChild& child) {
        const auto cell = static_cast<std::size_t>(child.cell);
        const auto blank = static_cast<std::size_t>(m_blank);
        std::swap(m_board[cell], m_board[blank]);
        const std::uint64_t hash = BoardHash();
        std::swap(m_board[cell], m_board[blank]);
        return hash;
    }

    std::int32_t m_rows;
    std::int32_t m_cols;
    std::int32_t m_count;
    const std::atomic<bool>& m_stop;
    const CMoveAutomaton& m_automaton;
    std::array<std::int32_t, kOptimalMaxCells> m_board{};
    std::int32_t m_blank = 0;
    struct CMoves {
        std::int32_t count = 0;
        std::array<std::int32_t, kDirections> cell{};
        std::array<std::int32_t, kDirections> direction{};
    };
    // Of every cell, by the set of directions the automaton prunes.
    static constexpr std::uint32_t kPrunedSets = 1u << kDirections;
    std::array<std::array<CMoves, kPrunedSets>, kOptimalMaxCells> m_moves{};
    struct CTileReads {
        std::array<const std::uint8_t*, Views> table{};
        std::array<std::uint32_t, Views> slot{};
        std::array<std::array<std::uint32_t, Views>, kDirections> step{}; // by direction
    };
    // Where a view has no read of a tile, it reads nought, which keeps the bound sound.
    static constexpr std::uint8_t kNothing[1] = {0};
    std::array<CTileReads, kOptimalMaxCells> m_reads{}; // of every tile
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
OptimalResult Search(const CPatternTables& tables, const CMoveAutomaton& automaton,
                     const std::int32_t* cells, const std::atomic<bool>& stop,
                     const OptimalBoundReport& onBound) {
    OptimalResult result;
    CIdaSearch<Views> search(tables, automaton, cells, stop);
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
    // Had before the tables, so that its first build's working memory is let go first.
    std::shared_ptr<const CMoveAutomaton> automaton;
    if (rows * cols > kExactMaxCells) {
        automaton = SearchMoveAutomaton(stop);
        if (!automaton) {
            result.status = OptimalStatus::Stopped;
            return result;
        }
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
        return Search<1>(*tables, *automaton, cells, stop, onBound);
    case 2:
        return Search<2>(*tables, *automaton, cells, stop, onBound);
    case 3:
        return Search<3>(*tables, *automaton, cells, stop, onBound);
    default:
        return Search<kMaxViews>(*tables, *automaton, cells, stop, onBound);
    }
}

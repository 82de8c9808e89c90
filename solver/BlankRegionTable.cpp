#include "solver/BlankRegionTable.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <utility>

std::size_t PlacementRank(const std::int32_t* cells, std::int32_t count, std::int32_t cellCount) {
    std::size_t rank = 0;
    for (std::int32_t k = 0; k < count; ++k) {
        std::int32_t digit = cells[k];
        for (std::int32_t j = 0; j < k; ++j) {
            digit -= cells[j] < cells[k] ? 1 : 0;
        }
        rank = rank * static_cast<std::size_t>(cellCount - k) + static_cast<std::size_t>(digit);
    }
    return rank;
}

namespace {

// A state of the build in 32 bits: the cells of the group's tiles, CellBits bits each
// (tile k in bits CellBits * k ..), and the blank's cell above them (its region is
// flooded again from it). Four bits a cell hold seven tiles on boards of up to 16 cells,
// five bits five tiles on boards of up to 32.
using PackedState = std::uint32_t;

// While a table is built, each placement has the cells of the regions the blank has
// reached so far, one bit a cell in a Mask, and its depth once it is reached: 16 bits on
// the boards of up to 16 cells keep the build's memory and cache use at their smallest.
constexpr std::int32_t kNarrowMaxCells = 16;
static_assert(kBlankRegionMaxCells <= 32 && kWideBoardMaxTiles * 5 + 5 <= 32 &&
              kPatternMaxTiles * 4 + 4 <= 32);

// A batch of states expands at once: their children's entries are asked for first, so
// the scattered reads overlap instead of waiting one after another. The stop flag is
// read once a batch.
constexpr std::size_t kBatch = 256;

using Cells = std::array<std::int32_t, kPatternMaxTiles>;

// PlacementRank with the count known, for its loops to be unrolled.
template <std::int32_t Tiles> std::uint32_t RankOf(const Cells& cell, std::int32_t cellCount) {
    return static_cast<std::uint32_t>(PlacementRank(cell.data(), Tiles, cellCount));
}

template <std::int32_t Tiles, typename Mask, std::int32_t CellBits> class CRegionBuilder {
    static constexpr std::uint32_t kCellMask = (1u << CellBits) - 1;
    static constexpr std::int32_t kBlankShift = CellBits * Tiles;
    static_assert(kBlankShift + CellBits <= 32);

public:
    CRegionBuilder(std::int32_t rows, std::int32_t cols, const std::vector<std::int32_t>& tiles)
        : m_cols(cols), m_cellCount(rows * cols) {
        std::copy(tiles.begin(), tiles.end(), m_home.begin());
        m_all = (std::uint32_t{1} << m_cellCount) - 1;
        for (std::int32_t k = 0; k < Tiles; ++k) {
            m_weight[static_cast<std::size_t>(k)] =
                static_cast<std::uint32_t>(PlacementCount(m_cellCount - k - 1, Tiles - k - 1));
        }
        for (std::int32_t cell = 0; cell < m_cellCount; ++cell) {
            const std::int32_t r = cell / cols;
            const std::int32_t c = cell % cols;
            if (c != 0) {
                m_notFirstColumn |= std::uint32_t{1} << cell;
            }
            if (c + 1 != cols) {
                m_notLastColumn |= std::uint32_t{1} << cell;
            }
            for (const auto& [dr, dc] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
                if (r + dr >= 0 && r + dr < rows && c + dc >= 0 && c + dc < cols) {
                    m_adjacent[static_cast<std::size_t>(cell)] |= std::uint32_t{1}
                                                                  << ((r + dr) * cols + c + dc);
                }
            }
        }
    }

    std::vector<std::uint8_t> Build(const std::atomic<bool>& stop) const {
        const std::size_t size = PlacementCount(m_cellCount, Tiles);
        std::vector<Mask> reached(size, 0);
        std::vector<std::uint8_t> moves(size, kUnreached);
        std::vector<PackedState> layer;
        std::vector<PackedState> next;
        {
            std::uint32_t taken = 0;
            for (std::int32_t k = 0; k < Tiles; ++k) {
                taken |= std::uint32_t{1} << m_home[static_cast<std::size_t>(k)];
            }
            const std::uint32_t home = RankOf<Tiles>(m_home, m_cellCount);
            reached[home] = static_cast<Mask>(Flood(1, m_all & ~taken));
            moves[home] = 0;
            layer.push_back(Pack(m_home));
        }
        std::vector<CChild> children(kBatch * 4 * kPatternMaxTiles);
        for (std::uint8_t depth = 1; !layer.empty(); ++depth) {
            next.clear();
            for (std::size_t at = 0; at < layer.size(); at += kBatch) {
                if (stop.load(std::memory_order_relaxed)) {
                    return {};
                }
                CChild* end = children.data();
                const std::size_t last = std::min(layer.size(), at + kBatch);
                for (std::size_t s = at; s < last; ++s) {
                    end = Expand(layer[s], end);
                }
#if defined(__GNUC__)
                for (const CChild* child = children.data(); child != end; ++child) {
                    __builtin_prefetch(&reached[child->rank]);
                }
#endif
                for (const CChild* child = children.data(); child != end; ++child) {
                    Mask& cells = reached[child->rank];
                    const auto blank = static_cast<std::int32_t>(child->state >> kBlankShift);
                    if ((cells >> blank & 1) != 0) {
                        continue;
                    }
                    if (cells == 0) {
                        moves[child->rank] = depth;
                    }
                    cells = static_cast<Mask>(cells |
                                              Flood(std::uint32_t{1} << blank, Free(child->state)));
                    next.push_back(child->state);
                }
            }
            std::swap(layer, next);
        }
        return moves;
    }

private:
    struct CChild {
        std::uint32_t rank;
        PackedState state;
    };

    static PackedState Pack(const Cells& cell) {
        PackedState packed = 0;
        for (std::int32_t k = 0; k < Tiles; ++k) {
            packed |= static_cast<PackedState>(cell[static_cast<std::size_t>(k)]) << (CellBits * k);
        }
        return packed;
    }

    // Every placement one move of a group tile away, the blank ending where the tile
    // was: the tile must stand next to the blank's region. A move to the side changes
    // the tile's own digit of the rank by one; a move up or down may change the digits
    // of the tiles it jumps over too, and the rank is worked out afresh.
    CChild* Expand(PackedState state, CChild* out) const {
        Cells cell{};
        std::uint32_t taken = 0;
        for (std::int32_t k = 0; k < Tiles; ++k) {
            cell[static_cast<std::size_t>(k)] =
                static_cast<std::int32_t>(state >> (CellBits * k) & kCellMask);
            taken |= std::uint32_t{1} << cell[static_cast<std::size_t>(k)];
        }
        const auto blank = static_cast<std::int32_t>(state >> kBlankShift);
        const std::uint32_t region = Flood(std::uint32_t{1} << blank, m_all & ~taken);
        const PackedState cells = state & ((PackedState{1} << kBlankShift) - 1);
        const std::uint32_t rank = RankOf<Tiles>(cell, m_cellCount);
        for (std::int32_t k = 0; k < Tiles; ++k) {
            const std::int32_t from = cell[static_cast<std::size_t>(k)];
            const auto weight = m_weight[static_cast<std::size_t>(k)];
            const PackedState others = (cells & ~(kCellMask << (CellBits * k))) |
                                       static_cast<PackedState>(from) << kBlankShift;
            for (std::uint32_t targets = m_adjacent[static_cast<std::size_t>(from)] & region;
                 targets != 0; targets &= targets - 1) {
                const auto to = static_cast<std::int32_t>(std::countr_zero(targets));
                if (to == from + 1) {
                    out->rank = rank + weight;
                } else if (to + 1 == from) {
                    out->rank = rank - weight;
                } else {
                    cell[static_cast<std::size_t>(k)] = to;
                    out->rank = RankOf<Tiles>(cell, m_cellCount);
                    cell[static_cast<std::size_t>(k)] = from;
                }
                out->state = others | static_cast<PackedState>(to) << (CellBits * k);
                ++out;
            }
        }
        return out;
    }

    // The cells no tile of the group holds.
    std::uint32_t Free(PackedState state) const {
        std::uint32_t taken = 0;
        for (std::int32_t k = 0; k < Tiles; ++k) {
            taken |= std::uint32_t{1} << (state >> (CellBits * k) & kCellMask);
        }
        return m_all & ~taken;
    }

    // Every cell of `free` the blank reaches from `seed` without moving a group tile.
    std::uint32_t Flood(std::uint32_t seed, std::uint32_t free) const {
        std::uint32_t region = seed;
        for (;;) {
            const std::uint32_t grown =
                (region | ((region << 1) & m_notFirstColumn) | ((region >> 1) & m_notLastColumn) |
                 (region << m_cols) | (region >> m_cols)) &
                free;
            if (grown == region) {
                return region;
            }
            region = grown;
        }
    }

    std::int32_t m_cols;
    std::int32_t m_cellCount;
    Cells m_home{};
    std::uint32_t m_all = 0;
    std::uint32_t m_notFirstColumn = 0;
    std::uint32_t m_notLastColumn = 0;
    std::array<std::uint32_t, kBlankRegionMaxCells> m_adjacent{}; // the cells next to each
    // What one step of a tile's digit adds to the rank.
    std::array<std::uint32_t, kPatternMaxTiles> m_weight{};
};

// The cells of a board of `cellCount` cells that `taken` leaves free, as a mask. Walks step
// through its bits lowest first: a test of every cell would be a branch the processor
// guesses wrong once for each taken one.
std::uint32_t FreeCells(std::int32_t cellCount, std::uint32_t taken) {
    const std::uint32_t all =
        cellCount >= 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << cellCount) - 1;
    return all & ~taken;
}

// Walks the placements in rank order, every tile through the cells the earlier ones left
// free in increasing order, so the reads go in order; tile `tile` is digit tileCount - 1
// - tile of the index by cells, so the writes go in increasing order too. `put(index)`
// copies the next entry by rank to `index` by cells; the lowest digit's cells go in a
// loop of their own, with `put` held in locals, not a call a placement.
template <typename Put>
void Spread(Put& put, std::int32_t tile, std::int32_t tileCount, std::int32_t cellCount,
            std::uint32_t taken, std::size_t index, std::size_t stride) {
    if (tile + 1 == tileCount) {
        Put local = put;
        for (std::uint32_t free = FreeCells(cellCount, taken); free != 0; free &= free - 1) {
            local(index + static_cast<std::size_t>(std::countr_zero(free)));
        }
        put = local;
        return;
    }
    stride /= static_cast<std::size_t>(cellCount);
    for (std::uint32_t free = FreeCells(cellCount, taken); free != 0; free &= free - 1) {
        const auto cell = static_cast<std::size_t>(std::countr_zero(free));
        Spread(put, tile + 1, tileCount, cellCount, taken | std::uint32_t{1} << cell,
               index + cell * stride, stride);
    }
}

// Spreads a table of `tileCount` tiles by rank to the index by cells with `put`; false
// when `stop` became true first.
template <typename Put>
bool SpreadAll(Put& put, std::int32_t tileCount, std::int32_t cellCount,
               const std::atomic<bool>& stop) {
    const std::size_t stride =
        CellIndexCount(static_cast<std::size_t>(cellCount), static_cast<std::size_t>(tileCount)) /
        static_cast<std::size_t>(cellCount);
    for (std::int32_t cell = 0; cell < cellCount; ++cell) {
        if (stop.load(std::memory_order_relaxed)) {
            return false;
        }
        const std::size_t at = static_cast<std::size_t>(cell) * stride;
        if (tileCount == 1) {
            put(at);
        } else {
            Spread(put, 1, tileCount, cellCount, std::uint32_t{1} << cell, at, stride);
        }
    }
    return true;
}

// The same walk with each placement's index by cells and the Manhattan distance of its
// tiles (distance[tile * cellCount + cell]) handed to `visit`, in rank order.
template <typename Visit>
void Walk(Visit& visit, const std::int32_t* distance, std::int32_t tile, std::int32_t tileCount,
          std::int32_t cellCount, std::uint32_t taken, std::size_t index, std::size_t stride,
          std::int32_t sum) {
    stride /= static_cast<std::size_t>(cellCount);
    const std::int32_t* const own = distance + static_cast<std::ptrdiff_t>(tile) * cellCount;
    for (std::uint32_t free = FreeCells(cellCount, taken); free != 0; free &= free - 1) {
        const auto cell = static_cast<std::int32_t>(std::countr_zero(free));
        const std::size_t at = index + static_cast<std::size_t>(cell) * stride;
        if (tile + 1 == tileCount) {
            visit(at, sum + own[cell]);
        } else {
            Walk(visit, distance, tile + 1, tileCount, cellCount, taken | std::uint32_t{1} << cell,
                 at, stride, sum + own[cell]);
        }
    }
}

// Walks every placement of the tiles of a rank (`rankTiles`, the first the highest digit
// by cells) on a board `cols` wide of `cellCount` cells; false when `stop` became true
// first.
template <typename Visit>
bool WalkByRank(const std::vector<std::int32_t>& rankTiles, std::int32_t cellCount,
                std::int32_t cols, const std::atomic<bool>& stop, Visit visit) {
    const auto tileCount = static_cast<std::int32_t>(rankTiles.size());
    std::vector<std::int32_t> distance(rankTiles.size() * static_cast<std::size_t>(cellCount));
    for (std::size_t k = 0; k < rankTiles.size(); ++k) {
        for (std::int32_t cell = 0; cell < cellCount; ++cell) {
            distance[k * static_cast<std::size_t>(cellCount) + static_cast<std::size_t>(cell)] =
                cols == 0 ? 0 : CellDistance(cell, rankTiles[k], cols);
        }
    }
    const std::size_t size =
        CellIndexCount(static_cast<std::size_t>(cellCount), static_cast<std::size_t>(tileCount));
    const std::size_t stride = size / static_cast<std::size_t>(cellCount);
    for (std::int32_t cell = 0; cell < cellCount; ++cell) {
        if (stop.load(std::memory_order_relaxed)) {
            return false;
        }
        const std::size_t at = static_cast<std::size_t>(cell) * stride;
        const std::int32_t own = distance[static_cast<std::size_t>(cell)];
        if (tileCount == 1) {
            visit(at, own);
        } else {
            Walk(visit, distance.data(), 1, tileCount, cellCount, std::uint32_t{1} << cell, at,
                 stride, own);
        }
    }
    return true;
}

} // namespace

namespace {

template <typename Mask, std::int32_t CellBits, std::int32_t MaxTiles>
std::vector<std::uint8_t> BuildWith(std::int32_t rows, std::int32_t cols,
                                    const std::vector<std::int32_t>& tiles,
                                    const std::atomic<bool>& stop) {
    if (tiles.empty() || tiles.size() > MaxTiles) {
        return {};
    }
    switch (tiles.size()) {
    case 1:
        return CRegionBuilder<1, Mask, CellBits>(rows, cols, tiles).Build(stop);
    case 2:
        return CRegionBuilder<2, Mask, CellBits>(rows, cols, tiles).Build(stop);
    case 3:
        return CRegionBuilder<3, Mask, CellBits>(rows, cols, tiles).Build(stop);
    case 4:
        return CRegionBuilder<4, Mask, CellBits>(rows, cols, tiles).Build(stop);
    case 5:
        return CRegionBuilder<5, Mask, CellBits>(rows, cols, tiles).Build(stop);
    case 6:
        if constexpr (MaxTiles >= 6) {
            return CRegionBuilder<6, Mask, CellBits>(rows, cols, tiles).Build(stop);
        }
        break;
    default:
        if constexpr (MaxTiles >= 7) {
            return CRegionBuilder<7, Mask, CellBits>(rows, cols, tiles).Build(stop);
        }
        break;
    }
    return {};
}

} // namespace

std::vector<std::uint8_t> BuildBlankRegionTable(std::int32_t rows, std::int32_t cols,
                                                const std::vector<std::int32_t>& tiles,
                                                const std::atomic<bool>& stop) {
    if (rows * cols <= kNarrowMaxCells) {
        return BuildWith<std::uint16_t, 4, kPatternMaxTiles>(rows, cols, tiles, stop);
    }
    return BuildWith<std::uint32_t, 5, kWideBoardMaxTiles>(rows, cols, tiles, stop);
}

std::vector<std::uint8_t> BuildGroupTableByRank(std::int32_t rows, std::int32_t cols,
                                                const std::vector<std::int32_t>& groupTiles,
                                                const std::atomic<bool>& stop) {
    return BuildBlankRegionTable(
        rows, cols, std::vector<std::int32_t>(groupTiles.rbegin(), groupTiles.rend()), stop);
}

std::size_t GroupHomeRank(std::int32_t rows, std::int32_t cols,
                          const std::vector<std::int32_t>& groupTiles) {
    const std::vector<std::int32_t> lastFirst(groupTiles.rbegin(), groupTiles.rend());
    return PlacementRank(lastFirst.data(), static_cast<std::int32_t>(lastFirst.size()),
                         rows * cols);
}

std::vector<std::uint8_t> SpreadByCells(const std::vector<std::uint8_t>& byRank,
                                        std::int32_t tileCount, std::int32_t cellCount,
                                        const std::atomic<bool>& stop) {
    std::vector<std::uint8_t> byCells(
        CellIndexCount(static_cast<std::size_t>(cellCount), static_cast<std::size_t>(tileCount)),
        kUnreached);
    struct CCopy {
        const std::uint8_t* next;
        std::uint8_t* byCells;
        void operator()(std::size_t index) { byCells[index] = *next++; }
    } copy{byRank.data(), byCells.data()};
    if (!SpreadAll(copy, tileCount, cellCount, stop)) {
        return {};
    }
    return byCells;
}

std::vector<std::uint8_t> PackByRank(const std::vector<std::uint8_t>& byRank,
                                     const std::vector<std::int32_t>& groupTiles, std::int32_t rows,
                                     std::int32_t cols, CPackCounts* counts) {
    CPackCounts met;
    std::vector<std::uint8_t> packed((byRank.size() + 1) / 2, 0);
    std::size_t rank = 0;
    const std::atomic<bool> never{false};
    WalkByRank(std::vector<std::int32_t>(groupTiles.rbegin(), groupTiles.rend()), rows * cols, cols,
               never, [&](std::size_t, std::int32_t manhattan) {
                   const std::int32_t half = met.Half(byRank[rank], manhattan);
                   packed[rank >> 1] =
                       static_cast<std::uint8_t>(packed[rank >> 1] | half << ((rank & 1) << 2));
                   ++rank;
               });
    if (counts != nullptr) {
        *counts = met;
    }
    return packed;
}

std::vector<std::uint8_t> SpreadPackedByCells(const std::vector<std::uint8_t>& packedByRank,
                                              std::int32_t tileCount, std::int32_t cellCount,
                                              const std::atomic<bool>& stop) {
    std::vector<std::uint8_t> byCells(
        (CellIndexCount(static_cast<std::size_t>(cellCount), static_cast<std::size_t>(tileCount)) +
         1) /
            2,
        0);
    struct CCopyHalf {
        const std::uint8_t* byRank;
        std::uint8_t* byCells;
        std::size_t rank;
        void operator()(std::size_t index) {
            const std::uint8_t half = PackedEntry(byRank, rank++);
            byCells[index >> 1] =
                static_cast<std::uint8_t>(byCells[index >> 1] | half << ((index & 1) << 2));
        }
    } copy{packedByRank.data(), byCells.data(), 0};
    if (!SpreadAll(copy, tileCount, cellCount, stop)) {
        return {};
    }
    return byCells;
}

#include "solver/PatternDatabase.h"

#include "solver/BlankRegionTable.h"
#include "solver/PatternTableFile.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace {

// Largest table of a group made by the general rule, in entries (one byte each).
constexpr std::size_t kMaxGeneralEntries = std::size_t{1} << 20;

// The largest boards whose tables that follow the blank are built at the first search
// when the program's data has none.
constexpr std::int32_t kBlankRegionBuiltAtUseMaxCells = 16;

// Every read of the tables of `groups` groups from `first` on straight, and the same reads
// on the mirrored board as a second view where the board is square.
std::vector<std::vector<CPatternLookup>> DirectAndReflectedViews(std::size_t groups, bool square,
                                                                 std::size_t first = 0) {
    std::vector<std::vector<CPatternLookup>> views(square ? 2 : 1);
    for (std::size_t g = first; g < first + groups; ++g) {
        views[0].push_back({static_cast<std::int32_t>(g), false});
        if (square) {
            views[1].push_back({static_cast<std::int32_t>(g), true});
        }
    }
    return views;
}

} // namespace

std::size_t BoardRank(const std::int32_t* cells, std::int32_t count) {
    // Lehmer code: for each cell, how many later cells hold a smaller tile.
    std::size_t rank = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        std::size_t smaller = 0;
        for (std::int32_t j = i + 1; j < count; ++j) {
            smaller += cells[j] < cells[i] ? 1 : 0;
        }
        rank = rank * static_cast<std::size_t>(count - i) + smaller;
    }
    return rank;
}

std::size_t CPatternTables::Bytes() const {
    std::size_t bytes = exact.size();
    for (const CPatternGroup& group : groups) {
        bytes += group.halfExcess.size();
    }
    return bytes;
}

CPatternLayout PatternLayout(std::int32_t rows, std::int32_t cols) {
    CPatternLayout layout;
    if (rows == 5 && cols == 5) {
        // Two splits into four groups of five and one of four, each read straight and
        // mirrored: four views, the first split's two read first.
        //     . 1 2 2 5      . a a a b
        //     1 1 2 2 5      c a a b b
        //     1 1 2 3 3      c c d b b
        //     4 4 4 3 3      c d d e e
        //     4 4 5 5 3      c d d e e
        // Hill climbing over splits into connected groups of five, scored by the average
        // first bound over the first 1000 shuffle seeds, gave a few candidates, searched
        // with tables that follow the blank: the first split searched the fewest boards on
        // those seeds, 1.62 G, where {2, 3, 7, 8, 13} {5, 6, 10, 11, 12}
        // {14, 18, 19, 23, 24} {15, 16, 20, 21, 22} {1, 4, 9, 17}, the best split for the
        // tables that ignore the blank, searched 2.57 G. With the tables that ignore the
        // blank (when the generated ones are missing) it searches 8.14 G against that
        // split's 7.72 G, within 5 %, so one split serves both kinds; and
        // {1, 2, 3, 7, 8} {4, 9, 13, 14, 19} with their mirror images and the diagonal,
        // in half the memory, searched 81.0 G.
        // The second split, whose groups cross the first one's, takes that to 0.71 G;
        // that other split as the second searched 0.90 G, the rows (and so the columns)
        // 0.94 G, and {1, 2, 5, 6, 7} {3, 4, 8, 9, 14} {10, 11, 15, 16, 20}
        // {12, 13, 17, 18, 19} {21, 22, 23, 24} 0.72 G.
        layout.groups = {{1, 5, 6, 10, 11},    {2, 3, 7, 8, 12},    {13, 14, 18, 19, 24},
                         {15, 16, 17, 20, 21}, {4, 9, 22, 23},      {1, 2, 3, 6, 7},
                         {4, 8, 9, 13, 14},    {5, 10, 11, 15, 20}, {12, 16, 17, 21, 22},
                         {18, 19, 23, 24}};
        layout.views = DirectAndReflectedViews(5, true);
        for (std::vector<CPatternLookup>& view : DirectAndReflectedViews(5, true, 5)) {
            layout.views.push_back(std::move(view));
        }
        return layout;
    }
    if (rows == 4 && cols == 4) {
        // Two groups of six and one of three, read straight and mirrored:
        //     . 1 2 2    1: the left two columns of the top three rows and the first
        //     1 1 2 2       cell of the bottom row
        //     1 1 2 2    2: the right two columns of the top three rows
        //     1 3 3 3    3: the rest of the bottom row
        // Of the splits of this kind into connected groups, the 40 with the highest
        // average first bound over the published 15-puzzle instances
        // (tests/solver/KorfInstances.h) were searched on the first 25 of them: this one
        // searched the fewest boards. Over all 100 it searched 44.5 M boards at an
        // average first bound of 43.27, where {1, 2, 3, 5, 6, 7} {4, 8, 9, 12, 13, 14}
        // {10, 11, 15} searched 270.9 M at 41.61, in the same memory and build time (41.0 M
        // once the search took the children smallest bound first).
        layout.groups = {{1, 4, 5, 8, 9, 12}, {2, 3, 6, 7, 10, 11}, {13, 14, 15}};
        layout.views = DirectAndReflectedViews(layout.groups.size(), true);
        return layout;
    }
    if (rows == 3 && cols == 3) {
        // Seven tiles in one table: next to exact, and quick to build on nine cells.
        layout.groups = {{1, 2, 3, 4, 5, 6}, {7, 8}};
        layout.views = DirectAndReflectedViews(layout.groups.size(), true);
        return layout;
    }
    // Tiles in runs along the shorter side, so a group covers a compact block, in groups
    // as large as the table size allows.
    const auto cells = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    std::size_t perGroup = 1;
    while (perGroup + 1 < cells && CellIndexCount(cells, perGroup + 1) <= kMaxGeneralEntries) {
        ++perGroup;
    }
    std::vector<std::int32_t> order;
    if (rows <= cols) {
        for (std::int32_t c = 0; c < cols; ++c) {
            for (std::int32_t r = 0; r < rows; ++r) {
                order.push_back(r * cols + c);
            }
        }
    } else {
        for (std::int32_t cell = 0; cell < rows * cols; ++cell) {
            order.push_back(cell);
        }
    }
    order.erase(std::remove(order.begin(), order.end(), 0), order.end());
    // As many groups as that takes, as even as can be: smaller tables build faster.
    const std::size_t groups = (order.size() + perGroup - 1) / perGroup;
    perGroup = (order.size() + groups - 1) / groups;
    for (std::size_t at = 0; at < order.size(); at += perGroup) {
        const std::size_t end = std::min(order.size(), at + perGroup);
        layout.groups.emplace_back(order.begin() + static_cast<std::ptrdiff_t>(at),
                                   order.begin() + static_cast<std::ptrdiff_t>(end));
    }
    layout.views = DirectAndReflectedViews(layout.groups.size(), rows == cols);
    return layout;
}

std::vector<std::uint8_t> BuildPatternGroup(std::int32_t rows, std::int32_t cols,
                                            const std::vector<std::int32_t>& tiles,
                                            const std::atomic<bool>& stop) {
    const auto cells = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    const std::size_t digits = tiles.size();
    const std::size_t size = CellIndexCount(cells, digits);
    std::vector<std::size_t> strides(digits);
    for (std::size_t k = 0; k < digits; ++k) {
        strides[k] = CellIndexCount(cells, k);
    }
    // The neighbours of every cell.
    std::vector<std::array<std::int32_t, 4>> neighbours(cells);
    std::vector<std::int32_t> neighbourCount(cells, 0);
    for (std::size_t cell = 0; cell < cells; ++cell) {
        const auto r = static_cast<std::int32_t>(cell) / cols;
        const auto c = static_cast<std::int32_t>(cell) % cols;
        for (const auto& [dr, dc] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
            if (r + dr >= 0 && r + dr < rows && c + dc >= 0 && c + dc < cols) {
                neighbours[cell][static_cast<std::size_t>(neighbourCount[cell]++)] =
                    (r + dr) * cols + c + dc;
            }
        }
    }

    std::vector<std::uint8_t> table(size, kUnreached);
    std::uint8_t* const moves = table.data();
    std::size_t goal = 0;
    for (std::size_t k = 0; k < digits; ++k) {
        goal += static_cast<std::size_t>(tiles[k]) * strides[k];
    }
    moves[goal] = 0;
    // The placements reached so far, one bit each: the searches' many scattered reads go
    // to this, eight times smaller than the table and so mostly in the processor's cache.
    std::vector<std::uint64_t> reached(size / 64 + 1, 0);
    reached[goal / 64] |= std::uint64_t{1} << (goal % 64);

    // The index splits into the two lowest digits (a block of cells^2 entries, decoded
    // from a table) and the higher ones (counted up block by block), so no division is
    // made; a block whose higher digits share a cell holds no placement and is skipped.
    const std::size_t lowDigits = std::min<std::size_t>(2, digits);
    const std::size_t blockSize = CellIndexCount(cells, lowDigits);
    const std::size_t blocks = size / blockSize;
    struct CLow {
        std::array<std::uint8_t, 2> cell;
        std::uint32_t taken;
    };
    std::vector<CLow> lowOf(blockSize);
    for (std::size_t offset = 0; offset < blockSize; ++offset) {
        CLow& low = lowOf[offset];
        low.cell = {static_cast<std::uint8_t>(offset % cells),
                    static_cast<std::uint8_t>(offset / cells % cells)};
        low.taken = std::uint32_t{1} << low.cell[0];
        if (lowDigits == 2) {
            const std::uint32_t second = std::uint32_t{1} << low.cell[1];
            low.taken = (low.taken & second) != 0 ? 0 : low.taken | second;
        }
    }
    std::vector<std::size_t> cellOf(digits);
    std::vector<std::size_t> high(digits, 0); // the higher digits of the current block
    // One layer at a time: every placement d moves from home gives its new neighbours d + 1.
    for (std::uint8_t depth = 0; depth + 1 < kUnreached; ++depth) {
        const auto nextDepth = static_cast<std::uint8_t>(depth + 1);
        bool grew = false;
        std::fill(high.begin(), high.end(), 0);
        for (std::size_t block = 0; block < blocks; ++block) {
            if (block != 0) {
                for (std::size_t k = lowDigits; k < digits && ++high[k] == cells; ++k) {
                    high[k] = 0;
                }
            }
            if (block % 16 == 0 && stop.load(std::memory_order_relaxed)) {
                return {};
            }
            std::uint32_t highTaken = 0;
            bool clash = false;
            for (std::size_t k = lowDigits; k < digits; ++k) {
                const std::uint32_t bit = std::uint32_t{1} << high[k];
                clash |= (highTaken & bit) != 0;
                highTaken |= bit;
                cellOf[k] = high[k];
            }
            if (clash) {
                continue;
            }
            const std::size_t base = block * blockSize;
            const std::uint8_t* at = moves + base;
            const std::uint8_t* const end = at + blockSize;
            while ((at = static_cast<const std::uint8_t*>(
                        std::memchr(at, depth, static_cast<std::size_t>(end - at)))) != nullptr) {
                const auto index = static_cast<std::size_t>(at - moves);
                ++at;
                const CLow& low = lowOf[index - base];
                const std::uint32_t taken = low.taken | highTaken;
                for (std::size_t k = 0; k < lowDigits; ++k) {
                    cellOf[k] = low.cell[k];
                }
                for (std::size_t k = 0; k < digits; ++k) {
                    const std::size_t from = cellOf[k];
                    const std::size_t away = index - from * strides[k];
                    for (std::int32_t i = 0; i < neighbourCount[from]; ++i) {
                        const auto next =
                            static_cast<std::size_t>(neighbours[from][static_cast<std::size_t>(i)]);
                        const std::size_t target = away + next * strides[k];
                        std::uint64_t& word = reached[target / 64];
                        const std::uint64_t bit = std::uint64_t{1} << (target % 64);
                        if ((word & bit) == 0 && ((taken >> next) & 1) == 0) {
                            word |= bit;
                            moves[target] = nextDepth;
                            grew = true;
                        }
                    }
                }
            }
        }
        if (!grew) {
            break;
        }
    }
    return table;
}

std::vector<std::uint8_t> PackPatternTable(const std::vector<std::uint8_t>& moves,
                                           const std::vector<std::int32_t>& tiles,
                                           std::int32_t cellCount, std::int32_t cols,
                                           const std::atomic<bool>& stop, CPackCounts* counts) {
    const auto cells = static_cast<std::size_t>(cellCount);
    const std::size_t digits = tiles.size();
    std::vector<std::int32_t> distance(digits * cells); // of tile k from each cell
    for (std::size_t k = 0; k < digits; ++k) {
        for (std::size_t cell = 0; cell < cells; ++cell) {
            distance[k * cells + cell] =
                CellDistance(static_cast<std::int32_t>(cell), tiles[k], cols);
        }
    }
    // The table goes by blocks of the lowest digit, the higher ones counted up block by
    // block with the distance of their tiles.
    std::vector<std::size_t> high(digits, 0);
    std::int32_t highDistance = 0;
    for (std::size_t k = 1; k < digits; ++k) {
        highDistance += distance[k * cells];
    }
    CPackCounts met;
    std::vector<std::uint8_t> packed((moves.size() + 1) / 2, 0);
    for (std::size_t base = 0; base < moves.size(); base += cells) {
        if (base != 0) {
            for (std::size_t k = 1; k < digits; ++k) {
                highDistance -= distance[k * cells + high[k]];
                high[k] = high[k] + 1 == cells ? 0 : high[k] + 1;
                highDistance += distance[k * cells + high[k]];
                if (high[k] != 0) {
                    break;
                }
            }
        }
        if (base % (cells * 4096) == 0 && stop.load(std::memory_order_relaxed)) {
            return {};
        }
        const std::size_t end = std::min(moves.size(), base + cells);
        // No branch an entry: the placements of two tiles in one cell pack as nought.
        for (std::size_t index = base; index < end; ++index) {
            const std::int32_t entry = moves[index];
            const std::int32_t half =
                entry != kUnreached ? met.Half(entry, highDistance + distance[index - base]) : 0;
            packed[index >> 1] =
                static_cast<std::uint8_t>(packed[index >> 1] | half << ((index & 1) << 2));
        }
    }
    if (counts != nullptr) {
        *counts = met;
    }
    return packed;
}

namespace {

struct CCacheEntry {
    std::int32_t rows = 0;
    std::int32_t cols = 0;
    std::shared_ptr<const CPatternTables> tables; // null while being built
    std::uint64_t lastUse = 0;
};

struct CCache {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<CCacheEntry> entries;
    std::uint64_t clock = 0;
};

CCache& Cache() {
    static CCache cache;
    return cache;
}

// The distance of every board from solved, by a breadth-first search over whole boards;
// false when `stop` became true first.
bool BuildExactTable(CPatternTables& tables, const std::atomic<bool>& stop) {
    const std::int32_t count = tables.rows * tables.cols;
    std::size_t orders = 1;
    for (std::int32_t i = 2; i <= count; ++i) {
        orders *= static_cast<std::size_t>(i);
    }
    tables.exact.assign(orders, kUnreached);
    std::vector<std::array<std::int32_t, kExactMaxCells>> layer(1);
    for (std::int32_t cell = 0; cell < count; ++cell) {
        layer[0][static_cast<std::size_t>(cell)] = cell;
    }
    tables.exact[BoardRank(layer[0].data(), count)] = 0;
    std::size_t expanded = 0;
    for (std::uint8_t depth = 1; !layer.empty(); ++depth) {
        std::vector<std::array<std::int32_t, kExactMaxCells>> next;
        for (std::array<std::int32_t, kExactMaxCells>& board : layer) {
            if (++expanded % 4096 == 0 && stop.load(std::memory_order_relaxed)) {
                return false;
            }
            const auto blank = static_cast<std::int32_t>(
                std::find(board.begin(), board.begin() + count, 0) - board.begin());
            const std::int32_t r = blank / tables.cols;
            const std::int32_t c = blank % tables.cols;
            for (const auto& [dr, dc] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
                if (r + dr < 0 || r + dr >= tables.rows || c + dc < 0 || c + dc >= tables.cols) {
                    continue;
                }
                const auto a = static_cast<std::size_t>(blank);
                const auto b = static_cast<std::size_t>((r + dr) * tables.cols + c + dc);
                std::swap(board[a], board[b]);
                std::uint8_t& distance = tables.exact[BoardRank(board.data(), count)];
                if (distance == kUnreached) {
                    distance = depth;
                    next.push_back(board);
                }
                std::swap(board[a], board[b]);
            }
        }
        layer = std::move(next);
    }
    return true;
}

// Adds a group's table, packed from its byte form; false when `stop` became true first.
bool AddPackedGroup(CPatternTables& tables, const std::vector<std::int32_t>& tiles,
                    const std::vector<std::uint8_t>& moves, const std::atomic<bool>& stop) {
    std::vector<std::uint8_t> packed =
        PackPatternTable(moves, tiles, tables.rows * tables.cols, tables.cols, stop);
    if (packed.empty()) {
        return false;
    }
    tables.groups.push_back(CPatternGroup{tiles, std::move(packed)});
    return true;
}

std::shared_ptr<const CPatternTables> BuildTables(std::int32_t rows, std::int32_t cols,
                                                  const std::atomic<bool>& stop) {
    auto tables = std::make_shared<CPatternTables>();
    tables->rows = rows;
    tables->cols = cols;
    if (rows * cols <= kExactMaxCells) {
        return BuildExactTable(*tables, stop) ? tables : nullptr;
    }
    CPatternLayout layout = PatternLayout(rows, cols);
    tables->views = std::move(layout.views);
    // Every table by rank first (BuildGroupTableByRank, packed by PackByRank), the
    // smallest form, then each spread out in turn.
    // They come from the program's data where it has them for this size and layout;
    // without, the tables that follow the blank are built here only on the smaller
    // boards, where that takes a fraction of a second: larger ones get the tables that
    // ignore the blank, several times quicker to build.
    std::vector<std::vector<std::uint8_t>> byRank;
    if (rows * cols <= kBlankRegionMaxCells) {
        const PatternFileStatus file = LoadPatternTables(rows, cols, layout.groups, stop, byRank);
        if (file == PatternFileStatus::Stopped) {
            return nullptr;
        }
        tables->fromFile = file == PatternFileStatus::Loaded;
    }
    if (tables->fromFile || rows * cols <= kBlankRegionBuiltAtUseMaxCells) {
        for (std::size_t g = 0; !tables->fromFile && g < layout.groups.size(); ++g) {
            const std::vector<std::uint8_t> moves =
                BuildGroupTableByRank(rows, cols, layout.groups[g], stop);
            if (moves.empty()) {
                return nullptr;
            }
            byRank.push_back(PackByRank(moves, layout.groups[g], rows, cols));
        }
        for (std::size_t g = 0; g < byRank.size(); ++g) {
            std::vector<std::uint8_t> packed = SpreadPackedByCells(
                byRank[g], static_cast<std::int32_t>(layout.groups[g].size()), rows * cols, stop);
            if (packed.empty()) {
                return nullptr;
            }
            std::vector<std::uint8_t>().swap(byRank[g]);
            tables->groups.push_back(CPatternGroup{layout.groups[g], std::move(packed)});
        }
        PrepareReads(*tables);
        return tables;
    }
    for (const std::vector<std::int32_t>& tiles : layout.groups) {
        const std::vector<std::uint8_t> moves = BuildPatternGroup(rows, cols, tiles, stop);
        if (moves.empty() || !AddPackedGroup(*tables, tiles, moves, stop)) {
            return nullptr;
        }
    }
    PrepareReads(*tables);
    return tables;
}

// The bytes the tables of a rows x cols board take once they are had.
std::size_t PlannedBytes(std::int32_t rows, std::int32_t cols) {
    const std::int32_t cells = rows * cols;
    if (cells <= kExactMaxCells) {
        return PlacementCount(cells, cells);
    }
    std::size_t bytes = 0;
    for (const std::vector<std::int32_t>& tiles : PatternLayout(rows, cols).groups) {
        bytes += (CellIndexCount(static_cast<std::size_t>(cells), tiles.size()) + 1) / 2;
    }
    return bytes;
}

// Lets go of the tables used least recently, but not `keep`, until the rest and
// `incoming` bytes more fit.
void TrimCache(CCache& cache, const CPatternTables* keep, std::size_t incoming = 0) {
    for (;;) {
        std::size_t bytes = 0;
        auto oldest = cache.entries.end();
        for (auto it = cache.entries.begin(); it != cache.entries.end(); ++it) {
            if (!it->tables) {
                continue;
            }
            bytes += it->tables->Bytes();
            if (it->tables.get() != keep &&
                (oldest == cache.entries.end() || it->lastUse < oldest->lastUse)) {
                oldest = it;
            }
        }
        if (bytes + incoming <= kPatternTableBudget || oldest == cache.entries.end()) {
            return;
        }
        cache.entries.erase(oldest);
    }
}

} // namespace

void PrepareReads(CPatternTables& tables) {
    const auto count =
        static_cast<std::size_t>(tables.rows) * static_cast<std::size_t>(tables.cols);
    tables.slots.clear();
    tables.reads.assign(count, {});
    for (std::size_t view = 0; view < tables.views.size(); ++view) {
        for (const CPatternLookup& lookup : tables.views[view]) {
            const CPatternGroup& group = tables.groups[static_cast<std::size_t>(lookup.group)];
            const std::size_t slot = tables.slots.size();
            tables.slots.push_back(CPatternSlot{group.halfExcess.data(), view});
            std::size_t stride = 1;
            for (const std::int32_t groupTile : group.tiles) {
                // A mirrored read takes the mirror tile, at the mirror of its cell.
                const std::int32_t tile =
                    lookup.mirrored ? MirrorCell(groupTile, tables.cols) : groupTile;
                CPatternRead read;
                read.slot = slot;
                for (std::size_t cell = 0; cell < count; ++cell) {
                    const auto place = lookup.mirrored
                                           ? static_cast<std::size_t>(MirrorCell(
                                                 static_cast<std::int32_t>(cell), tables.cols))
                                           : cell;
                    read.offset[cell] = place * stride;
                }
                tables.reads[static_cast<std::size_t>(tile)].push_back(read);
                stride *= count;
            }
        }
    }
}

std::shared_ptr<const CPatternTables> AcquirePatternTables(std::int32_t rows, std::int32_t cols,
                                                           const std::atomic<bool>& stop) {
    CCache& cache = Cache();
    std::unique_lock lock(cache.mutex);
    const auto find = [&] {
        return std::find_if(cache.entries.begin(), cache.entries.end(),
                            [&](const CCacheEntry& e) { return e.rows == rows && e.cols == cols; });
    };
    for (;;) {
        const auto it = find();
        if (it == cache.entries.end()) {
            break;
        }
        if (it->tables) {
            it->lastUse = ++cache.clock;
            return it->tables;
        }
        // Another thread builds them: wait, looking at our own stop flag meanwhile.
        cache.changed.wait_for(lock, std::chrono::milliseconds(2));
        if (stop.load(std::memory_order_relaxed)) {
            return nullptr;
        }
    }
    // Tables no search holds make room first: once had, they would be let go anyway, and
    // held meanwhile both sizes would be in memory.
    TrimCache(cache, nullptr, PlannedBytes(rows, cols));
    cache.entries.push_back(CCacheEntry{rows, cols, nullptr, 0});
    lock.unlock();
    std::shared_ptr<const CPatternTables> tables;
    try {
        tables = BuildTables(rows, cols, stop);
    } catch (...) {
        lock.lock();
        cache.entries.erase(find());
        cache.changed.notify_all();
        throw;
    }
    lock.lock();
    const auto it = find();
    if (!tables) {
        cache.entries.erase(it);
    } else {
        it->tables = tables;
        it->lastUse = ++cache.clock;
        TrimCache(cache, tables.get());
    }
    cache.changed.notify_all();
    return tables;
}

void ReleasePatternTables() {
    CCache& cache = Cache();
    const std::lock_guard lock(cache.mutex);
    std::erase_if(cache.entries, [](const CCacheEntry& e) { return e.tables != nullptr; });
}

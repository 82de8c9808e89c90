#pragma once
// Additive pattern databases for the optimal solver: lower bounds on the number of blank
// moves from a board to the solved one (blank in cell 0, tile t in cell t).
//
// The tiles 1 .. rows * cols - 1 are split into disjoint groups. A group's table holds,
// for every placement of its tiles, the fewest moves of those tiles alone that bring them
// home when each of them may slide into any adjacent cell that no other tile of the group
// holds. Every real move of the blank moves exactly one tile into an adjacent free cell,
// so the table never counts more than the real moves of its own tiles, and the values of
// disjoint groups add up to a lower bound on the whole solve.
//
// A table is indexed by the cells of its tiles as digits in base rows * cols (tile k of
// the group the k-th digit), so a move changes one digit and the index by a fixed step.
// Placements with two tiles in one cell are never reached and keep kUnreached.
//
// The search keeps a table in half a byte an entry. Each counted move takes one tile of
// the group one cell, so an entry is the Manhattan distance of the group's tiles plus an
// even, non-negative excess: half the excess is kept (PackPatternTable), and the bound
// of a view is the whole board's Manhattan distance plus twice the sum of its reads.
//
// The tables are built at first use by a breadth-first search backwards from the solved
// placement, on the calling thread, and kept for later searches (see AcquirePatternTables).
// On boards of up to 16 cells the tables count the moves the blank needs to reach the
// group's tiles as well (solver/BlankRegionTable.h), in the same index; those are read
// from the program's data instead where it has them (solver/PatternTableFile.h). Boards
// of up to kBlankRegionMaxCells cells take such tables from the program's data too, and
// build the ones that ignore the blank where it has none.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct CPatternGroup {
    std::vector<std::int32_t> tiles; // digit k of an index is the cell of tiles[k]
    // The table: the fewest moves of the group's tiles less their Manhattan distance,
    // halved, two entries a byte (PackedEntry).
    std::vector<std::uint8_t> halfExcess;
};

// The largest half excess a packed entry holds: a larger one is kept as this, a smaller
// value, so the bound stays a lower bound.
constexpr std::uint8_t kMaxHalfExcess = 15;

// Entry `index` of a packed table: the low half of a byte first.
inline std::uint8_t PackedEntry(const std::uint8_t* table, std::size_t index) {
    return static_cast<std::uint8_t>(table[index >> 1] >> ((index & 1) << 2) & 0xf);
}

// The Manhattan distance between two cells of a board `cols` wide.
constexpr std::int32_t CellDistance(std::int32_t a, std::int32_t b, std::int32_t cols) {
    const std::int32_t rows = a / cols - b / cols;
    const std::int32_t columns = a % cols - b % cols;
    return (rows < 0 ? -rows : rows) + (columns < 0 ? -columns : columns);
}

// What packing a table met: entries above the Manhattan distance by more than twice
// kMaxHalfExcess, and entries below it or an odd number of moves above it (neither can
// happen in a sound table; both are kept as the next lower value that fits).
struct CPackCounts {
    std::size_t saturated = 0;
    std::size_t offParity = 0;

    // The half excess that an entry of `moves` over `manhattan` packs to, counted here.
    std::uint8_t Half(std::int32_t moves, std::int32_t manhattan) {
        const std::int32_t excess = moves - manhattan;
        offParity += excess < 0 || excess % 2 != 0 ? 1 : 0;
        saturated += excess / 2 > kMaxHalfExcess ? 1 : 0;
        return static_cast<std::uint8_t>(
            excess < 0 ? 0 : std::min<std::int32_t>(excess >> 1, kMaxHalfExcess));
    }
};

// The packed form of a group's table indexed by cells, one byte an entry (kUnreached
// where two tiles share a cell, packed as nought), on a board `cols` wide of `cellCount`
// cells; empty when `stop` became true first.
std::vector<std::uint8_t> PackPatternTable(const std::vector<std::uint8_t>& moves,
                                           const std::vector<std::int32_t>& tiles,
                                           std::int32_t cellCount, std::int32_t cols,
                                           const std::atomic<bool>& stop,
                                           CPackCounts* counts = nullptr);

// One table read for a bound. On a square board a table also serves the mirror image
// about the main diagonal: tile m(t) (the tile whose home is the mirror of t's home) at
// the mirror of its cell stands for tile t, so one table gives the bound of a group and
// of the mirrored group, or of the group on the mirrored board.
struct CPatternLookup {
    std::int32_t group = 0;
    bool mirrored = false;
};

// Which groups get tables and how their reads add up: a view is a set of reads over
// disjoint tiles covering every tile; the bound is the largest sum over the views.
struct CPatternLayout {
    std::vector<std::vector<std::int32_t>> groups;
    std::vector<std::vector<CPatternLookup>> views;
};

// One table read of a view, as the search keeps it up to date.
struct CPatternSlot {
    const std::uint8_t* table = nullptr; // packed
    std::size_t view = 0;
};

// What a tile adds to one slot's index when it stands in each cell.
struct CPatternRead {
    std::size_t slot = 0;
    std::array<std::size_t, 25> offset{};
};

struct CPatternTables {
    std::int32_t rows = 0;
    std::int32_t cols = 0;
    std::vector<CPatternGroup> groups;
    std::vector<std::vector<CPatternLookup>> views;
    // Boards of at most kExactMaxCells cells: the distance of every whole board, by its
    // rank (BoardRank), and no groups; a shortest path then just follows it downhill.
    std::vector<std::uint8_t> exact;
    // Read from the program's data (solver/PatternTableFile.h) rather than built.
    bool fromFile = false;
    // Worked out from the groups and views by PrepareReads.
    std::vector<CPatternSlot> slots;
    std::vector<std::vector<CPatternRead>> reads; // for each tile

    std::size_t Bytes() const;
};

constexpr std::int32_t kExactMaxCells = 9;

// The board's place among all orders of its `count` cells (at most kExactMaxCells).
std::size_t BoardRank(const std::int32_t* cells, std::int32_t count);

// How many ordered choices of `count` of `cellCount` cells there are.
constexpr std::size_t PlacementCount(std::int32_t cellCount, std::int32_t count) {
    std::size_t size = 1;
    for (std::int32_t k = 0; k < count; ++k) {
        size *= static_cast<std::size_t>(cellCount - k);
    }
    return size;
}

// How many indexes by cells a table of `tileCount` tiles on `cellCount` cells has: each
// tile's cell a digit in base cellCount.
constexpr std::size_t CellIndexCount(std::size_t cellCount, std::size_t tileCount) {
    std::size_t size = 1;
    for (std::size_t k = 0; k < tileCount; ++k) {
        size *= cellCount;
    }
    return size;
}

// Fills in the slots and the reads of every tile (at most 25 cells).
void PrepareReads(CPatternTables& tables);

constexpr std::uint8_t kUnreached = 0xff;

// The groups and views of a rows x cols board.
CPatternLayout PatternLayout(std::int32_t rows, std::int32_t cols);

// The cell mirrored about the main diagonal of a square board of side n.
constexpr std::int32_t MirrorCell(std::int32_t cell, std::int32_t n) {
    return (cell % n) * n + cell / n;
}

// Builds the table of one group, one byte an entry (the fewest moves, unpacked); empty
// when `stop` became true first.
std::vector<std::uint8_t> BuildPatternGroup(std::int32_t rows, std::int32_t cols,
                                            const std::vector<std::int32_t>& tiles,
                                            const std::atomic<bool>& stop);

// The tables of a rows x cols board (2 <= rows, cols; rows * cols <= 25), built on the
// calling thread if nobody has them yet, else shared. Safe from any thread: one thread
// builds while others wait for it; null when `stop` became true before the tables were
// had (a stopped build leaves nothing behind, and the next call builds afresh). Before
// tables are built or read, those of the boards used least recently are let go while
// all of them and the new ones together would pass kPatternTableBudget bytes; a search
// that holds them keeps them until it ends.
std::shared_ptr<const CPatternTables> AcquirePatternTables(std::int32_t rows, std::int32_t cols,
                                                           const std::atomic<bool>& stop);

constexpr std::size_t kPatternTableBudget = std::size_t{64} << 20;

// Lets go of every table no search holds (for measurements of the first search).
void ReleasePatternTables();

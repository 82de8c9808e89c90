// libFuzzer target: the reading of a fewest-moves table file, as the first search of a
// size reads it, against the layouts of two small sizes. Whatever the bytes, the reader
// either refuses them or gives one table of the full length per group, its tiles at home
// needing no move.

#include "solver/BlankRegionTable.h"
#include "solver/PatternDatabase.h"
#include "solver/PatternTableFile.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::atomic<bool> kNever{false};

void ReadAs(const std::string& bytes, std::int32_t rows, std::int32_t cols) {
    const std::vector<std::vector<std::int32_t>> groups = PatternLayout(rows, cols).groups;
    std::istringstream in(bytes);
    std::vector<std::vector<std::uint8_t>> byRank;
    const PatternFileStatus status = ReadPatternTables(in, rows, cols, groups, kNever, byRank);
    if (status != PatternFileStatus::Loaded) {
        if (status != PatternFileStatus::Rejected || !byRank.empty()) {
            std::abort();
        }
        return;
    }
    if (byRank.size() != groups.size()) {
        std::abort();
    }
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (byRank[g].size() !=
                (PlacementCount(rows * cols, static_cast<std::int32_t>(groups[g].size())) + 1) /
                    2 ||
            PackedEntry(byRank[g].data(), GroupHomeRank(rows, cols, groups[g])) != 0) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ReadAs(bytes, 3, 4);
    ReadAs(bytes, 2, 5);
    return 0;
}

/*
 * Saves the packed pattern tables of a board size to a stream or file and reads them back,
 * strictly checked. Writer and reader go through the same field order, one with PutLittle and the
 * other with Expect, so a change to either must be made in both. Loading walks a copy of the
 * shared folder list, the one piece of state kept between calls, and hands each file that opens to
 * ReadPatternTables. Generating builds the tables on threads, waits for them, refuses lossy ones,
 * then writes a partial file and renames it.
 */
#include "solver/PatternTableFile.h"

#include "solver/BlankRegionTable.h"
#include "solver/Fnv1a.h"
#include "solver/PatternDatabase.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace {

constexpr std::array<char, 8> kMagic{'M', 'O', 'S', 'A', 'I', 'Q', 'P', 'T'};
// The payload is read in pieces this large, the stop flag looked at between them.
constexpr std::size_t kChunk = std::size_t{1} << 20;

// The mutex guards `folders`: the setter and the getter both hold it while they touch the list.
struct CFolders {
    std::mutex mutex;
    std::vector<std::string> folders;
};

CFolders& Folders() {
    // Built on the first call, which the language makes safe even when several threads arrive
    // together.
    static CFolders folders;
    return folders;
}

// Appends the lowest `bytes` bytes of `value`, lowest first: 0x0102 in 4 bytes becomes 02 01 00
// 00. Higher bytes are dropped, and `bytes` may be at most 8, or the shift would reach the width
// of the type.
void PutLittle(std::string& out, std::uint64_t value, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>(value >> (8 * i) & 0xff));
    }
}

// Reads a little-endian number of `bytes` bytes; false on a short read.
bool GetLittle(std::istream& in, std::uint64_t& value, std::size_t bytes) {
    // Room for the widest number, so `bytes` must not exceed 8.
    std::array<unsigned char, 8> raw{};
    if (!in.read(reinterpret_cast<char*>(raw.data()), static_cast<std::streamsize>(bytes))) {
        return false;
    }
    value = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
        // Widened before the shift: as a plain int, a byte could not be moved up by 32 bits or
        // more.
        value |= std::uint64_t{raw[i]} << (8 * i);
    }
    return true;
}

// Whether the next number is `expected`.
bool Expect(std::istream& in, std::uint64_t expected, std::size_t bytes) {
    // The number is consumed even when it differs, so after a false the stream is no longer at a
    // field the caller could retry.
    std::uint64_t value = 0;
    return GetLittle(in, value, bytes) && value == expected;
}

// In bytes, two entries a byte.
std::size_t TableLength(std::int32_t rows, std::int32_t cols,
                        const std::vector<std::int32_t>& tiles) {
    // Rounded up, so 7 entries take 4 bytes and leave one half byte over.
    return (PlacementCount(rows * cols, static_cast<std::int32_t>(tiles.size())) + 1) / 2;
}

} // namespace

std::string PatternTableFileName(std::int32_t rows, std::int32_t cols) {
    return "pattern-" + std::to_string(rows) + "x" + std::to_string(cols) + ".tables";
}

void SetPatternTableFolders(std::vector<std::string> folders) {
    CFolders& shared = Folders();
    const std::lock_guard lock(shared.mutex);
    shared.folders = std::move(folders);
}

std::vector<std::string> PatternTableFolders() {
    CFolders& shared = Folders();
    const std::lock_guard lock(shared.mutex);
    // The copy is made before the lock is released, so callers can walk it while another thread
    // sets a new list.
    return shared.folders;
}

PatternFileStatus ReadPatternTables(std::istream& in, std::int32_t rows, std::int32_t cols,
                                    const std::vector<std::vector<std::int32_t>>& groups,
                                    const std::atomic<bool>& stop,
                                    std::vector<std::vector<std::uint8_t>>& byRank) {
    // Emptied before the first check, so that each early return below leaves nothing from an
    // earlier call.
    byRank.clear();
    if (rows < 2 || cols < 2 || rows * cols > kBlankRegionMaxCells || groups.empty()) {
        return PatternFileStatus::Rejected;
    }
    std::array<char, kMagic.size()> magic{};
    // The || chain reads the fields in file order and ends at the first mismatch; reordering its
    // terms would compare the wrong fields.
    if (!in.read(magic.data(), magic.size()) || magic != kMagic ||
        !Expect(in, kPatternFileVersion, 4) || !Expect(in, static_cast<std::uint32_t>(rows), 4) ||
        !Expect(in, static_cast<std::uint32_t>(cols), 4) ||
        !Expect(in, kPatternFileBlankRegionByRank, 4) || !Expect(in, groups.size(), 4)) {
        return PatternFileStatus::Rejected;
    }
    // Every length is checked against the layout before anything is allocated.
    for (const std::vector<std::int32_t>& tiles : groups) {
        if (!Expect(in, tiles.size(), 4)) {
            return PatternFileStatus::Rejected;
        }
        for (const std::int32_t tile : tiles) {
            if (!Expect(in, static_cast<std::uint32_t>(tile), 4)) {
                return PatternFileStatus::Rejected;
            }
        }
        if (!Expect(in, TableLength(rows, cols, tiles), 8)) {
            return PatternFileStatus::Rejected;
        }
    }
    // Stored ahead of the payload, so it is held here until the last table has been hashed.
    std::uint64_t checksum = 0;
    if (!GetLittle(in, checksum, 8)) {
        return PatternFileStatus::Rejected;
    }
    // Filled locally and moved to `byRank` at the very end, so a stop or a bad table halfway
    // leaves the caller's vector empty.
    std::vector<std::vector<std::uint8_t>> tables;
    std::uint64_t hash = kFnvOffset;
    for (const std::vector<std::int32_t>& tiles : groups) {
        std::vector<std::uint8_t>& table = tables.emplace_back(TableLength(rows, cols, tiles));
        // A table of 2.5 MiB is read as 1 MiB, 1 MiB and 0.5 MiB, with the flag looked at before
        // each piece.
        for (std::size_t at = 0; at < table.size(); at += kChunk) {
            if (stop.load(std::memory_order_relaxed)) {
                return PatternFileStatus::Stopped;
            }
            const std::size_t size = std::min(kChunk, table.size() - at);
            if (!in.read(reinterpret_cast<char*>(table.data() + at),
                         static_cast<std::streamsize>(size))) {
                return PatternFileStatus::Rejected;
            }
            // The hash runs on across pieces and tables. FNV-1a goes byte by byte, so the result
            // equals the writer's, which hashes each table in one call.
            hash = Fnv1a(hash, table.data() + at, size);
        }
        // The tiles at home need no move, and an odd count of entries leaves the last
        // half byte nought.
        const std::size_t placements =
            PlacementCount(rows * cols, static_cast<std::int32_t>(tiles.size()));
        // With 7 placements the entries are 0 to 6, and index 7 is the spare high half of the
        // fourth byte.
        if (PackedEntry(table.data(), GroupHomeRank(rows, cols, tiles)) != 0 ||
            (placements % 2 != 0 && PackedEntry(table.data(), placements) != 0)) {
            return PatternFileStatus::Rejected;
        }
    }
    // The peek finds any byte after the last table, which the checksum alone would not notice.
    if (hash != checksum || in.peek() != std::istream::traits_type::eof()) {
        return PatternFileStatus::Rejected;
    }
    byRank = std::move(tables);
    return PatternFileStatus::Loaded;
}

PatternFileStatus LoadPatternTables(std::int32_t rows, std::int32_t cols,
                                    const std::vector<std::vector<std::int32_t>>& groups,
                                    const std::atomic<bool>& stop,
                                    std::vector<std::vector<std::uint8_t>>& byRank) {
    // Stays Missing if no file opens. A rejected file sets Rejected, and a later folder without
    // the file does not change that back.
    PatternFileStatus status = PatternFileStatus::Missing;
    for (const std::string& folder : PatternTableFolders()) {
        std::ifstream in(std::filesystem::path(folder) / PatternTableFileName(rows, cols),
                         std::ios::binary);
        if (!in) {
            continue;
        }
        status = ReadPatternTables(in, rows, cols, groups, stop, byRank);
        // A stop ends the search as well; only a rejected file sends it on to the next folder.
        if (status == PatternFileStatus::Loaded || status == PatternFileStatus::Stopped) {
            return status;
        }
    }
    return status;
}

// `byRank` must hold exactly one table for each group, in the same order: the header is made from
// `groups`, but the payload loop writes whatever `byRank` holds.
bool WritePatternTables(std::ostream& out, std::int32_t rows, std::int32_t cols,
                        const std::vector<std::vector<std::int32_t>>& groups,
                        const std::vector<std::vector<std::uint8_t>>& byRank) {
    // Gathered in memory because the checksum precedes the payload it covers; the stream then
    // needs no seeking back. Two groups of 7 and 8 tiles give 28 + 40 + 44 + 8 = 120 bytes.
    std::string header(kMagic.begin(), kMagic.end());
    PutLittle(header, kPatternFileVersion, 4);
    PutLittle(header, static_cast<std::uint32_t>(rows), 4);
    PutLittle(header, static_cast<std::uint32_t>(cols), 4);
    PutLittle(header, kPatternFileBlankRegionByRank, 4);
    PutLittle(header, groups.size(), 4);
    std::uint64_t hash = kFnvOffset;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        PutLittle(header, groups[g].size(), 4);
        for (const std::int32_t tile : groups[g]) {
            PutLittle(header, static_cast<std::uint32_t>(tile), 4);
        }
        PutLittle(header, byRank[g].size(), 8);
        hash = Fnv1a(hash, byRank[g].data(), byRank[g].size());
    }
    PutLittle(header, hash, 8);
    out.write(header.data(), static_cast<std::streamsize>(header.size()));
    for (const std::vector<std::uint8_t>& table : byRank) {
        out.write(reinterpret_cast<const char*>(table.data()),
                  static_cast<std::streamsize>(table.size()));
    }
    // Pushes buffered bytes out now, so that a failure to write them shows in the result.
    out.flush();
    return static_cast<bool>(out);
}

bool GeneratePatternTableFile(std::int32_t rows, std::int32_t cols, const std::string& path,
                              std::string& error) {
    // Accepts boards of more than kExactMaxCells and at most kBlankRegionMaxCells cells, with both
    // sides at least 2.
    if (rows < 2 || cols < 2 || rows * cols > kBlankRegionMaxCells ||
        rows * cols <= kExactMaxCells) {
        error = "no tables that follow the blank on " + std::to_string(rows) + " x " +
                std::to_string(cols) + " boards";
        return false;
    }
    const std::vector<std::vector<std::int32_t>> groups = PatternLayout(rows, cols).groups;
    const std::atomic<bool> never{false};
    // Sized before the threads start, so each one writes to its own element and needs no lock.
    std::vector<std::vector<std::uint8_t>> byRank(groups.size());
    std::vector<CPackCounts> counts(groups.size());
    {
        // A jthread joins when destroyed, so leaving this block waits for every table; the counts
        // may be read only after that.
        std::vector<std::jthread> builders;
        for (std::size_t g = 0; g < groups.size(); ++g) {
            // `g` is captured by value because the loop goes on changing it while the threads run.
            builders.emplace_back([&, g] {
                byRank[g] = PackByRank(BuildGroupTableByRank(rows, cols, groups[g], never),
                                       groups[g], rows, cols, &counts[g]);
            });
        }
    }
    // A table packed with loss would still give a sound bound, but a weaker one than it
    // was built for: the generator gives none.
    for (std::size_t g = 0; g < groups.size(); ++g) {
        // Checked before any file is opened, so a refusal leaves an existing target as it was.
        if (counts[g].offParity != 0 || counts[g].saturated != 0) {
            error = "group " + std::to_string(g) + " of " + std::to_string(rows) + " x " +
                    std::to_string(cols) +
                    " does not pack: " + std::to_string(counts[g].offParity) +
                    " entries off parity, " + std::to_string(counts[g].saturated) +
                    " past the largest half excess";
            return false;
        }
    }
    const std::filesystem::path target(path);
    std::filesystem::path partial = target;
    // Appended to the whole name, as in "pattern-4x4.tables.partial", which keeps it in the
    // target's folder and the rename within one directory.
    partial += ".partial";
    {
        // The inner block closes the stream before the rename, since Windows may refuse to rename
        // a file that is still open.
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out || !WritePatternTables(out, rows, cols, groups, byRank)) {
            error = "cannot write " + partial.string();
            return false;
        }
    }
    std::error_code failed;
    // Replaces an existing target, and reports failure through `failed` rather than by throwing.
    std::filesystem::rename(partial, target, failed);
    if (failed) {
        error = "cannot rename " + partial.string() + " to " + target.string() + ": " +
                failed.message();
        return false;
    }
    return true;
}

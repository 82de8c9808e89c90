#pragma once
// The blank-following pattern tables of a board size as a file, generated when the
// program is built (tools/patterngen) and read at the first search of that size instead
// of building them.
//
// The file holds each group's table by rank (BuildBlankRegionTable of the group's tiles
// taken last first) packed as the search keeps its tables (PackByRank: half an entry's
// excess over its tiles' Manhattan distance, two entries a byte, the low half first),
// every number little-endian whatever the machine:
//
//   magic "MOSAIQPT", u32 format version, u32 rows, u32 cols, u32 table kind,
//   u32 group count, then per group: u32 tile count, its tiles (u32 each, in the
//   layout's order), u64 table length in bytes; u64 checksum (FNV-1a) of the payload;
//   then the payload, every table in order, and nothing after it.
//
// A reader takes a file only when every field is what PatternLayout says now and the
// checksum matches; anything else and the caller builds the tables as it would without.

#include <atomic>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

constexpr std::uint32_t kPatternFileVersion = 2;
// The only kind so far: tables that follow the blank, by rank.
constexpr std::uint32_t kPatternFileBlankRegionByRank = 1;

// The file name of a board size's tables, such as "pattern-4x4.tables".
std::string PatternTableFileName(std::int32_t rows, std::int32_t cols);

// Where the tables are looked for, in order (the program's data folders); empty, the
// default, and they are always built. Safe from any thread; searches that already have
// their tables keep them.
void SetPatternTableFolders(std::vector<std::string> folders);
std::vector<std::string> PatternTableFolders();

enum class PatternFileStatus {
    Loaded,
    Missing,  // no such file, or it cannot be opened
    Rejected, // a field, the length or the checksum is not what it must be
    Stopped,  // `stop` became true first
};

// Reads the tables of `groups` (PatternLayout's, in order) on a rows x cols board from
// `in` into `byRank`, one packed table a group; `byRank` is left empty unless Loaded. The stop
// flag is read between chunks of the payload.
PatternFileStatus ReadPatternTables(std::istream& in, std::int32_t rows, std::int32_t cols,
                                    const std::vector<std::vector<std::int32_t>>& groups,
                                    const std::atomic<bool>& stop,
                                    std::vector<std::vector<std::uint8_t>>& byRank);

// The same from the file of that board size in each folder in turn, the first one taken.
PatternFileStatus LoadPatternTables(std::int32_t rows, std::int32_t cols,
                                    const std::vector<std::vector<std::int32_t>>& groups,
                                    const std::atomic<bool>& stop,
                                    std::vector<std::vector<std::uint8_t>>& byRank);

// Writes the packed tables in the file's form; false if the stream failed.
bool WritePatternTables(std::ostream& out, std::int32_t rows, std::int32_t cols,
                        const std::vector<std::vector<std::int32_t>>& groups,
                        const std::vector<std::vector<std::uint8_t>>& byRank);

// Builds the tables of a rows x cols board that follow the blank (at most
// kBlankRegionMaxCells cells), one thread a group, and writes them to `path`, through
// a file beside it renamed at the end; false with `error` set if it could not.
bool GeneratePatternTableFile(std::int32_t rows, std::int32_t cols, const std::string& path,
                              std::string& error);

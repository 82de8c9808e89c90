// The tables as a file: a file read gives exactly the tables a build at first use gives,
// and a file that is not exactly right in any way is ignored for a build of the same
// tables. The small shapes build in milliseconds, so each case builds afresh.

#include "solver/PatternTableFile.h"
#include "solver/BlankRegionTable.h"
#include "solver/OptimalSolver.h"
#include "solver/PatternDatabase.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

// The folder of the tables the build generated or copied in; empty where it has none.
extern const char kPatternTableDir[];

namespace {

using Bytes = std::string;

const std::atomic<bool> kNever{false};

// The whole binary reads the build tree's tables where the build made them, as the
// programs do from theirs; the cases here set folders of their own and put these back.
class CBuildTreeTables : public testing::Environment {
public:
    void SetUp() override {
        if (kPatternTableDir[0] != '\0') {
            SetPatternTableFolders({kPatternTableDir});
        }
    }
};
[[maybe_unused]] testing::Environment* const kBuildTreeTables =
    testing::AddGlobalTestEnvironment(new CBuildTreeTables);

struct CShape {
    std::int32_t rows;
    std::int32_t cols;
};

std::shared_ptr<const CPatternTables> Acquire(CShape shape,
                                              const std::atomic<bool>& stop = kNever) {
    return AcquirePatternTables(shape.rows, shape.cols, stop);
}

Bytes ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void PutU32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<char>(value >> (8 * i) & 0xff);
    }
}

void PutU64(Bytes& bytes, std::size_t at, std::uint64_t value) {
    for (std::size_t i = 0; i < 8; ++i) {
        bytes[at + i] = static_cast<char>(value >> (8 * i) & 0xff);
    }
}

// A board some moves from solved, by a fixed walk of the blank.
std::vector<std::int32_t> Walked(CShape shape, std::uint32_t seed) {
    std::vector<std::int32_t> board(static_cast<std::size_t>(shape.rows * shape.cols));
    for (std::size_t i = 0; i < board.size(); ++i) {
        board[i] = static_cast<std::int32_t>(i);
    }
    std::mt19937 random(seed);
    std::int32_t blank = 0;
    for (int step = 0; step < 60; ++step) {
        const std::int32_t r = blank / shape.cols;
        const std::int32_t c = blank % shape.cols;
        std::vector<std::int32_t> next;
        for (const auto& [dr, dc] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
            if (r + dr >= 0 && r + dr < shape.rows && c + dc >= 0 && c + dc < shape.cols) {
                next.push_back((r + dr) * shape.cols + c + dc);
            }
        }
        const std::int32_t cell = next[random() % next.size()];
        std::swap(board[static_cast<std::size_t>(blank)], board[static_cast<std::size_t>(cell)]);
        blank = cell;
    }
    return board;
}

std::size_t Length(const std::vector<std::int32_t>& board, CShape shape) {
    const OptimalResult result = SolveOptimal(board.data(), shape.rows, shape.cols, kNever);
    EXPECT_EQ(result.status, OptimalStatus::Solved);
    return result.moves.size();
}

class PatternTableFile : public testing::Test {
protected:
    void SetUp() override {
        m_saved = PatternTableFolders();
        m_dir = std::filesystem::temp_directory_path() /
                ("mosaiq-tables-" + std::to_string(::getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override {
        SetPatternTableFolders(m_saved);
        ReleasePatternTables();
        std::filesystem::remove_all(m_dir);
    }

    std::filesystem::path FileOf(CShape shape) const {
        return m_dir / PatternTableFileName(shape.rows, shape.cols);
    }

    // The tables as a build at first use gives them, with no data folder.
    static std::shared_ptr<const CPatternTables> Built(CShape shape) {
        SetPatternTableFolders({});
        ReleasePatternTables();
        auto tables = Acquire(shape);
        EXPECT_FALSE(tables->fromFile);
        ReleasePatternTables();
        return tables;
    }

    // The tables of the first search with the folder of this test as the data folder.
    std::shared_ptr<const CPatternTables>
    FirstSearchTables(CShape shape, const std::atomic<bool>& stop = kNever) {
        SetPatternTableFolders({m_dir.string()});
        ReleasePatternTables();
        return Acquire(shape, stop);
    }

    Bytes Generated(CShape shape) {
        std::string error;
        EXPECT_TRUE(GeneratePatternTableFile(shape.rows, shape.cols, FileOf(shape).string(), error))
            << error;
        return ReadAll(FileOf(shape));
    }

    std::vector<std::string> m_saved;
    std::filesystem::path m_dir;
};

void ExpectSameTables(const CPatternTables& a, const CPatternTables& b) {
    ASSERT_EQ(a.groups.size(), b.groups.size());
    for (std::size_t g = 0; g < a.groups.size(); ++g) {
        EXPECT_EQ(a.groups[g].tiles, b.groups[g].tiles) << g;
        EXPECT_TRUE(a.groups[g].halfExcess == b.groups[g].halfExcess) << "group " << g;
    }
}

constexpr CShape kShape{3, 4};

TEST_F(PatternTableFile, LoadsExactlyTheTablesTheBuildGives) {
    for (const CShape shape : {CShape{3, 4}, CShape{2, 6}, CShape{5, 3}}) {
        const std::vector<std::int32_t> board = Walked(shape, 5);
        const auto built = Built(shape);
        const std::size_t length = Length(board, shape);
        const Bytes first = Generated(shape);
        const auto loaded = FirstSearchTables(shape);
        ASSERT_TRUE(loaded);
        EXPECT_TRUE(loaded->fromFile) << shape.rows << " x " << shape.cols;
        ExpectSameTables(*built, *loaded);
        EXPECT_EQ(Length(board, shape), length);
        // The same sources write the same bytes.
        EXPECT_TRUE(Generated(shape) == first);
    }
}

// On boards of more than 16 cells a missing file gives the tables that ignore the blank,
// never a build of the slower ones that follow it; the generated file gives those, each
// entry at least the other kind's, and the same shortest lengths.
TEST_F(PatternTableFile, LargerBoardsReadTheTablesThatFollowTheBlankOrBuildThePlainOnes) {
    for (const CShape shape : {CShape{4, 5}, CShape{3, 6}}) {
        const std::vector<std::int32_t> board = Walked(shape, 7);
        const auto built = Built(shape);
        const CPatternLayout layout = PatternLayout(shape.rows, shape.cols);
        ASSERT_EQ(built->groups.size(), layout.groups.size());
        for (std::size_t g = 0; g < layout.groups.size(); ++g) {
            const std::vector<std::uint8_t> plain =
                BuildPatternGroup(shape.rows, shape.cols, layout.groups[g], kNever);
            EXPECT_TRUE(built->groups[g].halfExcess == PackPatternTable(plain, layout.groups[g],
                                                                        shape.rows * shape.cols,
                                                                        shape.cols, kNever))
                << "group " << g;
        }
        const std::size_t length = Length(board, shape);
        Generated(shape);
        const auto loaded = FirstSearchTables(shape);
        ASSERT_TRUE(loaded);
        EXPECT_TRUE(loaded->fromFile) << shape.rows << " x " << shape.cols;
        ASSERT_EQ(loaded->groups.size(), built->groups.size());
        bool higher = false;
        for (std::size_t g = 0; g < built->groups.size(); ++g) {
            const std::vector<std::uint8_t>& plain = built->groups[g].halfExcess;
            const std::vector<std::uint8_t>& following = loaded->groups[g].halfExcess;
            ASSERT_EQ(following.size(), plain.size());
            for (std::size_t i = 0; i < 2 * plain.size(); ++i) {
                const std::uint8_t a = PackedEntry(plain.data(), i);
                const std::uint8_t b = PackedEntry(following.data(), i);
                ASSERT_GE(b, a) << "group " << g << ", entry " << i;
                higher = higher || b > a;
            }
        }
        EXPECT_TRUE(higher);
        EXPECT_EQ(Length(board, shape), length);
    }
}

// Every way a file can be wrong: each is ignored, and the first search builds the very
// tables it would have built without it and finds the same shortest lengths.
TEST_F(PatternTableFile, AnyFaultInTheFileFallsBackToTheBuild) {
    const std::vector<std::int32_t> board = Walked(kShape, 11);
    const auto built = Built(kShape);
    const std::size_t length = Length(board, kShape);
    const Bytes good = Generated(kShape);
    const std::vector<std::vector<std::int32_t>> groups = PatternLayout(3, 4).groups;
    // Where the fields are: magic 0, version 8, rows 12, cols 16, kind 20, count 24, then
    // per group its tile count, tiles and u64 length; then the u64 checksum.
    const std::size_t firstLength = 32 + 4 * groups[0].size();
    std::size_t checksum = 28;
    for (const auto& tiles : groups) {
        checksum += 4 + 4 * tiles.size() + 8;
    }
    // A file of the right form whose tables are wrong in content, checksum made good.
    const auto rewritten =
        [&](const std::function<void(std::vector<std::vector<std::uint8_t>>&)>& change) {
            std::vector<std::vector<std::uint8_t>> byRank;
            std::istringstream in(good);
            EXPECT_EQ(ReadPatternTables(in, 3, 4, groups, kNever, byRank),
                      PatternFileStatus::Loaded);
            change(byRank);
            std::ostringstream out;
            WritePatternTables(out, 3, 4, groups, byRank);
            return out.str();
        };
    struct CCase {
        const char* what;
        std::function<Bytes()> bytes;
    };
    const std::vector<CCase> cases = {
        {"empty", [] { return Bytes(); }},
        {"header only", [&] { return good.substr(0, checksum + 8); }},
        {"one byte short", [&] { return good.substr(0, good.size() - 1); }},
        {"half", [&] { return good.substr(0, good.size() / 2); }},
        {"a byte after the end", [&] { return good + '\0'; }},
        {"wrong magic",
         [&] {
             Bytes b = good;
             b[0] = 'm';
             return b;
         }},
        {"wrong version",
         [&] {
             Bytes b = good;
             PutU32(b, 8, kPatternFileVersion + 1);
             return b;
         }},
        {"other rows",
         [&] {
             Bytes b = good;
             PutU32(b, 12, 4);
             return b;
         }},
        {"other cols",
         [&] {
             Bytes b = good;
             PutU32(b, 16, 3);
             return b;
         }},
        {"other kind",
         [&] {
             Bytes b = good;
             PutU32(b, 20, 2);
             return b;
         }},
        {"other group count",
         [&] {
             Bytes b = good;
             PutU32(b, 24, 2);
             return b;
         }},
        {"huge group count",
         [&] {
             Bytes b = good;
             PutU32(b, 24, 0xffffffff);
             return b;
         }},
        {"huge tile count",
         [&] {
             Bytes b = good;
             PutU32(b, 28, 0x7fffffff);
             return b;
         }},
        {"other tile",
         [&] {
             Bytes b = good;
             PutU32(b, 32, 11);
             return b;
         }},
        {"huge length",
         [&] {
             Bytes b = good;
             PutU64(b, firstLength, std::uint64_t{1} << 60);
             return b;
         }},
        {"length one more",
         [&] {
             Bytes b = good;
             PutU64(b, firstLength,
                    (PlacementCount(12, static_cast<std::int32_t>(groups[0].size())) + 1) / 2 + 1);
             return b;
         }},
        {"bad checksum",
         [&] {
             Bytes b = good;
             b[checksum] ^= 1;
             return b;
         }},
        {"payload byte changed",
         [&] {
             Bytes b = good;
             b[b.size() / 2] ^= 1;
             return b;
         }},
        {"the file of another size",
         [&] {
             const CShape other{4, 3};
             const Bytes file = Generated(other);
             std::filesystem::remove(FileOf(other));
             return file;
         }},
        {"home not at zero",
         [&] {
             return rewritten([&](auto& t) {
                 const std::vector<std::int32_t> home(groups[0].rbegin(), groups[0].rend());
                 const std::size_t rank =
                     PlacementRank(home.data(), static_cast<std::int32_t>(home.size()), 12);
                 t[0][rank / 2] = static_cast<std::uint8_t>(t[0][rank / 2] | 1 << (rank % 2 * 4));
             });
         }},
    };
    for (const CCase& c : cases) {
        WriteAll(FileOf(kShape), c.bytes());
        const auto tables = FirstSearchTables(kShape);
        ASSERT_TRUE(tables) << c.what;
        EXPECT_FALSE(tables->fromFile) << c.what;
        ExpectSameTables(*built, *tables);
        EXPECT_EQ(Length(board, kShape), length) << c.what;
    }
    // No file at all, and a folder that is not there.
    std::filesystem::remove(FileOf(kShape));
    EXPECT_FALSE(FirstSearchTables(kShape)->fromFile);
    SetPatternTableFolders({(m_dir / "missing").string()});
    ReleasePatternTables();
    EXPECT_FALSE(Acquire(kShape)->fromFile);
}

// The folders are tried in order: a bad file in the first does not hide a good one after.
TEST_F(PatternTableFile, ABadFileInOneFolderGivesWayToTheNext) {
    Generated(kShape);
    const std::filesystem::path first = m_dir / "first";
    std::filesystem::create_directories(first);
    WriteAll(first / PatternTableFileName(3, 4), "MOSAIQPT");
    SetPatternTableFolders({first.string(), m_dir.string()});
    ReleasePatternTables();
    EXPECT_TRUE(Acquire(kShape)->fromFile);
}

// A stop while the file is read ends the first search's wait for its tables with
// nothing left behind; the next one reads the file.
TEST_F(PatternTableFile, StopDuringTheReadEndsIt) {
    const Bytes good = Generated(kShape);
    const std::atomic<bool> stopped{true};
    std::istringstream in(good);
    std::vector<std::vector<std::uint8_t>> byRank;
    EXPECT_EQ(ReadPatternTables(in, 3, 4, PatternLayout(3, 4).groups, stopped, byRank),
              PatternFileStatus::Stopped);
    EXPECT_TRUE(byRank.empty());
    EXPECT_FALSE(FirstSearchTables(kShape, stopped));
    const std::vector<std::int32_t> board = Walked(kShape, 3);
    EXPECT_EQ(SolveOptimal(board.data(), 3, 4, stopped).status, OptimalStatus::Stopped);
    const auto tables = Acquire(kShape);
    ASSERT_TRUE(tables);
    EXPECT_TRUE(tables->fromFile);
}

TEST_F(PatternTableFile, GeneratorRefusesSizesWithoutSuchTables) {
    for (const CShape shape : {CShape{3, 3}, CShape{1, 12}, CShape{5, 6}, CShape{6, 6}}) {
        std::string error;
        EXPECT_FALSE(
            GeneratePatternTableFile(shape.rows, shape.cols, FileOf(shape).string(), error))
            << shape.rows << " x " << shape.cols;
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(std::filesystem::exists(FileOf(shape)));
    }
}

// The tables may hold at most 64 MiB, and those of 4 x 4 and 5 x 5 together pass that:
// the ones no search holds are let go before the other size's are had, not only once
// they are (both in memory meanwhile). The 4 x 4 tables come from the build tree's file;
// where it has none (a sanitized build that copied none) their build would take most of
// a minute.
TEST(PatternTableBudget, IdleTablesAreLetGoBeforeTablesThatWouldPassItAreHad) {
    if (kPatternTableDir[0] == '\0') {
        GTEST_SKIP() << "no generated tables in this build";
    }
    const std::filesystem::path file =
        std::filesystem::path(kPatternTableDir) / "pattern-4x4.tables";
    if (!std::filesystem::exists(file)) {
        GTEST_SKIP() << "no generated 4 x 4 tables in " << kPatternTableDir;
    }
    constexpr std::size_t kLimit = std::size_t{64} << 20;
    ReleasePatternTables();
    std::size_t bytes5x5 = 0;
    {
        const auto tables = Acquire({5, 5});
        ASSERT_TRUE(tables);
        bytes5x5 = tables->Bytes();
    }
    ReleasePatternTables();
    std::weak_ptr<const CPatternTables> idle;
    {
        const auto tables = Acquire({4, 4});
        ASSERT_TRUE(tables);
        ASSERT_TRUE(tables->fromFile);
        if (tables->Bytes() + bytes5x5 <= kLimit) {
            GTEST_SKIP() << "the two sizes' tables fit together";
        }
        idle = tables;
    }
    ASSERT_FALSE(idle.expired()) << "kept for later searches";
    const std::atomic<bool> stopped{true};
    EXPECT_FALSE(Acquire({5, 5}, stopped));
    EXPECT_TRUE(idle.expired());
    ReleasePatternTables();
}

} // namespace

namespace {

// The byte form of every table of a board's layout, as the search's index has them: the
// ones that follow the blank where the board takes them at first use (and `byRank`
// their form by rank), else the ones that ignore it.
std::vector<std::vector<std::uint8_t>> ByteTables(CShape shape,
                                                  std::vector<std::vector<std::uint8_t>>& byRank) {
    const CPatternLayout layout = PatternLayout(shape.rows, shape.cols);
    const std::int32_t cells = shape.rows * shape.cols;
    std::vector<std::vector<std::uint8_t>> tables;
    byRank.clear();
    for (const std::vector<std::int32_t>& tiles : layout.groups) {
        if (cells > 16) {
            tables.push_back(BuildPatternGroup(shape.rows, shape.cols, tiles, kNever));
            continue;
        }
        byRank.push_back(BuildGroupTableByRank(shape.rows, shape.cols, tiles, kNever));
        tables.push_back(
            SpreadByCells(byRank.back(), static_cast<std::int32_t>(tiles.size()), cells, kNever));
    }
    return tables;
}

} // namespace

// A table packs with no loss where every entry is its tiles' Manhattan distance plus an
// even excess of at most twice the largest half excess: each counted move takes one tile
// one cell. So the bound, and every search, stays what it was with a byte an entry. The
// form by rank (the files') packs and spreads to the very same table. (The generator
// refuses tables that do not pack so, which checks the 4 x 4 and 5 x 5 ones.)
TEST(PackedPatternTable, EveryTableOfEveryKindPacksWithoutLoss) {
    for (const CShape shape : {CShape{3, 4}, CShape{2, 6}, CShape{2, 8}, CShape{4, 5}}) {
        const CPatternLayout layout = PatternLayout(shape.rows, shape.cols);
        const std::int32_t cells = shape.rows * shape.cols;
        std::vector<std::vector<std::uint8_t>> byRank;
        const std::vector<std::vector<std::uint8_t>> tables = ByteTables(shape, byRank);
        ASSERT_EQ(tables.size(), layout.groups.size());
        for (std::size_t g = 0; g < tables.size(); ++g) {
            CPackCounts counts;
            const std::vector<std::uint8_t> packed =
                PackPatternTable(tables[g], layout.groups[g], cells, shape.cols, kNever, &counts);
            EXPECT_EQ(counts.offParity, 0U) << shape.rows << " x " << shape.cols << " " << g;
            EXPECT_EQ(counts.saturated, 0U) << shape.rows << " x " << shape.cols << " " << g;
            if (g < byRank.size()) {
                CPackCounts rankCounts;
                const std::vector<std::uint8_t> packedByRank =
                    PackByRank(byRank[g], layout.groups[g], shape.rows, shape.cols, &rankCounts);
                EXPECT_EQ(rankCounts.offParity, 0U);
                EXPECT_EQ(rankCounts.saturated, 0U);
                EXPECT_TRUE(SpreadPackedByCells(packedByRank,
                                                static_cast<std::int32_t>(layout.groups[g].size()),
                                                cells, kNever) == packed)
                    << shape.rows << " x " << shape.cols << " group " << g;
            }
            // Every entry decodes back, or a spread sample of a large table's.
            const std::size_t step = tables[g].size() > (std::size_t{1} << 16) ? 101 : 1;
            for (std::size_t i = 0; i < tables[g].size(); i += step) {
                if (tables[g][i] != kUnreached) {
                    // The entry's tiles' distance comes back from the packed value.
                    std::int32_t manhattan = 0;
                    std::size_t digits = i;
                    for (const std::int32_t tile : layout.groups[g]) {
                        const auto cell =
                            static_cast<std::int32_t>(digits % static_cast<std::size_t>(cells));
                        digits /= static_cast<std::size_t>(cells);
                        manhattan += CellDistance(cell, tile, shape.cols);
                    }
                    ASSERT_EQ(manhattan + 2 * PackedEntry(packed.data(), i), tables[g][i])
                        << shape.rows << " x " << shape.cols << " group " << g << " entry " << i;
                }
            }
        }
    }
}

// Entries no sound table has still pack to a lower bound: one above the largest half
// excess to that, an odd excess to the even one below, one below the distance to it.
TEST(PackedPatternTable, EntriesThatDoNotFitPackToTheNextLowerValue) {
    // One tile, home in cell 1 of a 2 x 2 board: its distance from cells 0 .. 3.
    const std::vector<std::int32_t> tiles{1};
    struct CCase {
        std::vector<std::uint8_t> moves;
        std::vector<std::uint8_t> packed;
        std::size_t saturated;
        std::size_t offParity;
    };
    const CCase cases[] = {
        {{1, 0, 2, 1}, {0x00, 0x00}, 0, 0},
        {{5, 6, 2, 33}, {0x32, 0xf0}, 1, 0},
        {{2, 1, 0, 255}, {0x00, 0x00}, 0, 3},
        {{3, 0, 4}, {0x01, 0x01}, 0, 0},
    };
    for (const CCase& c : cases) {
        CPackCounts counts;
        EXPECT_EQ(PackPatternTable(c.moves, tiles, 4, 2, kNever, &counts), c.packed);
        EXPECT_EQ(counts.saturated, c.saturated);
        EXPECT_EQ(counts.offParity, c.offParity);
    }
}

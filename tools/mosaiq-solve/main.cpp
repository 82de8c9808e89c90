// mosaiq-solve: the puzzle solver on the command line, for scripts, checks and
// benchmarks.
//
//   mosaiq-solve ROWS COLS T0 T1 ... Tn-1   solve this board (row-major, 0 = blank)
//   mosaiq-solve --seed S                   the 5 x 5 board of shuffle seed S (0..65535)
//   mosaiq-solve --all-seeds                figures over all 65536 seeds
//
// Exit 0 when solved, 1 when the board cannot be solved by sliding (the solver still
// runs and its result is printed), 2 on bad input with a one-line reason on stderr.
// Every board is checked before it reaches the solver, which trusts its input.

#include "board/Board.h"
#include "solver/Solvability.h"
#include "solver/TileSolver.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <new>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

constexpr int kExitSolved = 0;
constexpr int kExitUnsolvable = 1;
constexpr int kExitBadInput = 2;

constexpr int kSeedGridSize = 5;
constexpr unsigned kSeedCount = 65536;

const char kUsage[] = "usage: mosaiq-solve ROWS COLS T0 ... Tn-1 | --seed S | --all-seeds";

// Thrown for input that must not reach the solver, with the reason to show.
struct CBadInput {
    std::string reason;
};

// Writes the blank's moves as letters, from the cells the reports name.
class CPathRecorder {
public:
    void Start(std::int32_t row, std::int32_t col) {
        m_row = row;
        m_col = col;
    }
    void NotifyTileMove(std::int32_t row, std::int32_t col) {
        char letter = '?';
        if (row < m_row) {
            letter = 'U';
        } else if (row > m_row) {
            letter = 'D';
        } else if (col < m_col) {
            letter = 'L';
        } else if (col > m_col) {
            letter = 'R';
        }
        m_path.push_back(letter);
        m_row = row;
        m_col = col;
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    std::int32_t m_row = 0;
    std::int32_t m_col = 0;
};

// Counts moves only, for the run over every seed.
struct CMoveCounter {
    std::uint64_t moves = 0;
    void NotifyTileMove(std::int32_t, std::int32_t) { ++moves; }
};

template <class TMoves> class CCommandLineSolver : public CTileSolver<CCommandLineSolver<TMoves>> {
public:
    TMoves m_moveEvents;
    bool m_bTablesFailed = false;

    int ShouldContinue() { return 1; }

    // Reports a failed allocation instead of letting an unsolved board pass for an
    // unsolvable one.
    std::unique_ptr<std::int32_t[]> AllocateTileTable(std::size_t count) {
        try {
            return std::make_unique_for_overwrite<std::int32_t[]>(count);
        } catch (const std::bad_alloc&) {
            m_bTablesFailed = true;
            return nullptr;
        }
    }
};

std::string Quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// A whole argument as a decimal integer; anything else is bad input.
std::int64_t ParseInteger(std::string_view text, std::string_view what) {
    std::int64_t value = 0;
    const char* const end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (error == std::errc::result_out_of_range) {
        throw CBadInput{std::string(what) + " too large to hold: " + Quoted(text)};
    }
    if (error != std::errc() || ptr != end || text.empty()) {
        throw CBadInput{std::string(what) + " is not a number: " + Quoted(text)};
    }
    return value;
}

std::string BoardText(const std::vector<std::int32_t>& board) {
    std::string text;
    for (std::size_t i = 0; i < board.size(); ++i) {
        if (i != 0) {
            text.push_back(' ');
        }
        text += std::to_string(board[i]);
    }
    return text;
}

// Solves a checked board and prints the four result lines; returns the exit code.
int SolveAndPrint(std::vector<std::int32_t>& board, std::int32_t rows, std::int32_t cols) {
    const bool solvable = IsSolvableBySliding(board.data(), rows, cols);
    CCommandLineSolver<CPathRecorder> solver;
    solver.m_nBoardRows = rows;
    solver.m_nBoardCols = cols;
    solver.m_pBoard = board.data();
    const auto blank =
        static_cast<std::size_t>(std::find(board.begin(), board.end(), 0) - board.begin());
    solver.m_moveEvents.Start(static_cast<std::int32_t>(blank / static_cast<std::size_t>(cols)),
                              static_cast<std::int32_t>(blank % static_cast<std::size_t>(cols)));
    solver.Solve();
    if (solver.m_bTablesFailed) {
        throw CBadInput{"board too large to hold"};
    }
    const bool solved = IsBoardSolved(board.data(), static_cast<int>(board.size()));
    std::printf("moves: %zu\npath: %s\nboard: %s\nsolved: %s\n", solver.m_moveEvents.Path().size(),
                solver.m_moveEvents.Path().c_str(), BoardText(board).c_str(),
                solved ? "yes" : "no");
    if (solved) {
        return kExitSolved;
    }
    // A solvable board the solver left unsolved would be a fault of the solver; say so
    // rather than pass it off as unsolvable.
    if (solvable) {
        std::fprintf(stderr, "mosaiq-solve: the solver left a solvable board unsolved\n");
    }
    return kExitUnsolvable;
}

std::vector<std::int32_t> SeedBoard(unsigned seed) {
    return ShuffledBoardFromSeed(kSeedGridSize, seed);
}

int RunBoard(int argc, char** argv) {
    const std::int64_t rows = ParseInteger(argv[1], "ROWS");
    const std::int64_t cols = ParseInteger(argv[2], "COLS");
    if (rows < 2 || cols < 2) {
        throw CBadInput{"side below 2: " + std::to_string(rows) + " x " + std::to_string(cols)};
    }
    // Tile numbers and cell indexes are signed 32-bit in the solver.
    constexpr std::int64_t kMaxCells = std::numeric_limits<std::int32_t>::max();
    if (rows > kMaxCells / cols) {
        throw CBadInput{"board too large to hold: " + std::to_string(rows) + " x " +
                        std::to_string(cols)};
    }
    const std::int64_t cells = rows * cols;
    const std::int64_t given = argc - 3;
    if (given != cells) {
        throw CBadInput{"wrong count: a " + std::to_string(rows) + " x " + std::to_string(cols) +
                        " board needs " + std::to_string(cells) + " tiles, got " +
                        std::to_string(given)};
    }
    std::vector<std::int32_t> board(static_cast<std::size_t>(cells));
    std::vector<bool> seen(static_cast<std::size_t>(cells), false);
    for (std::int64_t i = 0; i < cells; ++i) {
        const std::int64_t tile = ParseInteger(argv[3 + i], "tile");
        if (tile < 0 || tile >= cells) {
            throw CBadInput{"tile out of range: " + std::to_string(tile) + " (0 .. " +
                            std::to_string(cells - 1) + ")"};
        }
        if (seen[static_cast<std::size_t>(tile)]) {
            throw CBadInput{"tile repeated: " + std::to_string(tile)};
        }
        seen[static_cast<std::size_t>(tile)] = true;
        board[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(tile);
    }
    return SolveAndPrint(board, static_cast<std::int32_t>(rows), static_cast<std::int32_t>(cols));
}

int RunSeed(int argc, char** argv) {
    if (argc != 3) {
        throw CBadInput{"wrong count: --seed takes one seed"};
    }
    const std::int64_t seed = ParseInteger(argv[2], "seed");
    if (seed < 0 || seed >= kSeedCount) {
        throw CBadInput{"seed out of range: " + std::to_string(seed) + " (0 .. 65535)"};
    }
    std::vector<std::int32_t> board = SeedBoard(static_cast<unsigned>(seed));
    std::printf("start: %s\n", BoardText(board).c_str());
    return SolveAndPrint(board, kSeedGridSize, kSeedGridSize);
}

int RunAllSeeds(int argc) {
    if (argc != 2) {
        throw CBadInput{"wrong count: --all-seeds takes no argument"};
    }
    std::vector<std::uint64_t> counts;
    counts.reserve(kSeedCount);
    std::uint64_t unsolved = 0;
    CCommandLineSolver<CMoveCounter> solver;
    solver.m_nBoardRows = kSeedGridSize;
    solver.m_nBoardCols = kSeedGridSize;
    for (unsigned seed = 0; seed < kSeedCount; ++seed) {
        std::vector<std::int32_t> board = SeedBoard(seed);
        solver.m_pBoard = board.data();
        solver.m_moveEvents.moves = 0;
        solver.Solve();
        counts.push_back(solver.m_moveEvents.moves);
        if (!IsBoardSolved(board.data(), static_cast<int>(board.size()))) {
            ++unsolved;
        }
    }
    std::sort(counts.begin(), counts.end());
    const std::uint64_t total = std::accumulate(counts.begin(), counts.end(), std::uint64_t{0});
    // An even number of seeds: the median is the mean of the two middle values.
    const std::uint64_t middleSum = counts[kSeedCount / 2 - 1] + counts[kSeedCount / 2];
    const std::string median = std::to_string(middleSum / 2) + (middleSum % 2 != 0 ? ".5" : "");
    std::printf("seeds: %u min: %llu median: %s mean: %.2f max: %llu unsolved: %llu\n", kSeedCount,
                static_cast<unsigned long long>(counts.front()), median.c_str(),
                static_cast<double>(total) / kSeedCount,
                static_cast<unsigned long long>(counts.back()),
                static_cast<unsigned long long>(unsolved));
    return unsolved == 0 ? kExitSolved : kExitUnsolvable;
}

int Run(int argc, char** argv) {
    if (argc < 2) {
        throw CBadInput{kUsage};
    }
    const std::string_view first = argv[1];
    if (first == "--seed") {
        return RunSeed(argc, argv);
    }
    if (first == "--all-seeds") {
        return RunAllSeeds(argc);
    }
    if (first.starts_with("--")) {
        throw CBadInput{"unknown option " + Quoted(first) + "; " + kUsage};
    }
    if (argc < 3) {
        throw CBadInput{"wrong count: ROWS and COLS are needed; " + std::string(kUsage)};
    }
    return RunBoard(argc, argv);
}

} // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const CBadInput& bad) {
        std::fprintf(stderr, "mosaiq-solve: %s\n", bad.reason.c_str());
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "mosaiq-solve: board too large to hold\n");
    }
    return kExitBadInput;
}

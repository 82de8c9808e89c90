// mosaiq-solve: the puzzle solver on the command line, for scripts, checks and
// benchmarks.
//
//   mosaiq-solve ROWS COLS T0 T1 ... Tn-1   solve this board (row-major, 0 = blank)
//   mosaiq-solve -                          the same board words from standard input
//   mosaiq-solve --seed S                   the 5 x 5 board of shuffle seed S (0..65535)
//   mosaiq-solve --all-seeds                figures over all 65536 seeds
//   mosaiq-solve --help | --version
//
// Exit 0 when solved, 1 when the board cannot be solved by sliding (the solver still
// runs and its result is printed), 2 on bad input with a one-line reason on stderr.
// Every board is checked before it reaches the solver, which trusts its input.

#include "MosaiqVersion.h"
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
#include <span>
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

const char kUsage[] =
    "usage: mosaiq-solve ROWS COLS T0 ... Tn-1 | - | --seed S | --all-seeds | --help | --version";

const char kHelp[] = R"(usage: mosaiq-solve ROWS COLS T0 ... Tn-1
       mosaiq-solve -
       mosaiq-solve --seed S
       mosaiq-solve --all-seeds
       mosaiq-solve --help | --version

Solves a sliding-tile board with the Mosaiq solver and prints the blank's moves.

  ROWS COLS T0 ... Tn-1  the board row by row: both sides at least 2, then the
                         tiles 0 .. ROWS*COLS-1, each once, 0 for the blank
  -                      read ROWS COLS T0 ... from standard input instead,
                         separated by any white space
  --seed S               the 5 x 5 board of shuffle seed S (0 .. 65535); a line
                         "start: T0 ... T24" with that board comes first
  --all-seeds            solve the boards of all 65536 seeds and print one line:
                         seeds: 65536 min: A median: B mean: C max: D unsolved: E
  -h, --help             print this help and exit
  --version              print the version and exit

A solved board prints four lines:
  moves: N               how many moves the blank made
  path: MOVES            the blank's moves in order, U D L R (empty for none)
  board: T0 ... Tn-1     the board after the solve
  solved: yes | no

Exit status: 0 solved; 1 the board cannot be solved by sliding (the result is
still printed, with "solved: no"); 2 bad input, with a one-line reason on
standard error.
)";

// Longest stretch of a bad word that is quoted back in a reason.
constexpr std::size_t kMaxQuoted = 40;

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
    if (text.size() > kMaxQuoted) {
        return "'" + std::string(text.substr(0, kMaxQuoted)) + "...'";
    }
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

// The board's words, ROWS COLS T0 ... Tn-1, from the command line or standard input.
int RunBoard(std::span<const std::string_view> words) {
    if (words.size() < 2) {
        throw CBadInput{"wrong count: ROWS and COLS are needed; " + std::string(kUsage)};
    }
    const std::int64_t rows = ParseInteger(words[0], "ROWS");
    const std::int64_t cols = ParseInteger(words[1], "COLS");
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
    const auto given = static_cast<std::int64_t>(words.size()) - 2;
    if (given != cells) {
        throw CBadInput{"wrong count: a " + std::to_string(rows) + " x " + std::to_string(cols) +
                        " board needs " + std::to_string(cells) + " tiles, got " +
                        std::to_string(given)};
    }
    std::vector<std::int32_t> board(static_cast<std::size_t>(cells));
    std::vector<bool> seen(static_cast<std::size_t>(cells), false);
    for (std::int64_t i = 0; i < cells; ++i) {
        const std::int64_t tile = ParseInteger(words[static_cast<std::size_t>(2 + i)], "tile");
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

// Standard input split at white space (space, tab, newline, carriage return, vertical
// tab, form feed), as the shell splits a command line.
int RunStandardInput(int argc) {
    if (argc != 2) {
        throw CBadInput{"wrong count: - takes the board from standard input only"};
    }
    std::string text;
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
        text.append(buffer, got);
    }
    if (std::ferror(stdin)) {
        throw CBadInput{"cannot read standard input"};
    }
    constexpr std::string_view kSpace = " \t\n\r\v\f";
    std::vector<std::string_view> words;
    const std::string_view all = text;
    std::size_t at = all.find_first_not_of(kSpace);
    while (at != std::string_view::npos) {
        const std::size_t end = all.find_first_of(kSpace, at);
        words.push_back(all.substr(at, end == std::string_view::npos ? end : end - at));
        at = all.find_first_not_of(kSpace, end);
    }
    if (words.empty()) {
        throw CBadInput{"wrong count: no board on standard input, ROWS COLS T0 ... expected"};
    }
    return RunBoard(words);
}

// --help and --version print on standard output and take nothing more.
int PrintAndExit(int argc, std::string_view option, const char* text) {
    if (argc != 2) {
        throw CBadInput{"wrong count: " + std::string(option) + " takes no argument"};
    }
    if (std::fputs(text, stdout) < 0 || std::fflush(stdout) != 0) {
        throw CBadInput{"cannot write standard output"};
    }
    return kExitSolved;
}

int Run(int argc, char** argv) {
    if (argc < 2) {
        throw CBadInput{kUsage};
    }
    const std::string_view first = argv[1];
    if (first == "--help" || first == "-h") {
        return PrintAndExit(argc, first, kHelp);
    }
    if (first == "--version") {
        return PrintAndExit(argc, first, "mosaiq-solve " MOSAIQ_VERSION "\n");
    }
    if (first == "-") {
        return RunStandardInput(argc);
    }
    if (first == "--seed") {
        return RunSeed(argc, argv);
    }
    if (first == "--all-seeds") {
        return RunAllSeeds(argc);
    }
    if (first.starts_with("--")) {
        throw CBadInput{"unknown option " + Quoted(first) + "; " + kUsage};
    }
    const std::vector<std::string_view> words(argv + 1, argv + argc);
    return RunBoard(words);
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

// mosaiq-solve: the puzzle solvers on the command line, for scripts, checks and
// benchmarks.
//
//   mosaiq-solve [--optimal] ROWS COLS T0 ... Tn-1   solve this board (row-major, 0 = blank)
//   mosaiq-solve [--optimal] -                       the same board words from standard input
//   mosaiq-solve [--optimal] --seed S [--size N]     the board of shuffle seed S (0..65535)
//   mosaiq-solve [--optimal] --seeds A-B [--size N]  one line for each seed from A to B
//   mosaiq-solve --all-seeds [--size N]              figures over all 65536 seeds
//   mosaiq-solve --help | --version
//
// Exit 0 when solved, 1 when the board cannot be solved by sliding (the usual solver
// still runs and its result is printed), 2 on bad input or a failed write with a
// one-line reason on stderr, 130 when Ctrl-C ends a fewest-moves search.
// Every board is checked before it reaches a solver, which trusts its input.

#include "MosaiqVersion.h"
#include "SolveInput.h"
#include "app/ProgramData.h"
#include "board/Board.h"
#include "solver/OptimalSolver.h"
#include "solver/PatternTableFile.h"
#include "solver/Solvability.h"
#include "solver/TileSolver.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <numeric>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr int kExitSolved = 0;
constexpr int kExitUnsolvable = 1;
constexpr int kExitBadInput = 2;
constexpr int kExitInterrupted = 130;

const char kHelp[] = R"(usage: mosaiq-solve ROWS COLS T0 ... Tn-1
       mosaiq-solve -
       mosaiq-solve --seed S [--size N]
       mosaiq-solve --seeds A-B [--size N]
       mosaiq-solve --all-seeds [--size N]
       mosaiq-solve --optimal ROWS COLS T0 ... Tn-1 | - | --seed S | --seeds A-B
       mosaiq-solve --help | --version

Solves a sliding-tile board with the Mosaiq solver and prints the blank's moves.

  ROWS COLS T0 ... Tn-1  the board row by row: both sides at least 2, then the
                         tiles 0 .. ROWS*COLS-1, each once, 0 for the blank
  -                      read ROWS COLS T0 ... from standard input instead,
                         separated by any white space
  --seed S               the board of shuffle seed S (0 .. 65535) that the game
                         builds; a line "start: T0 ... Tn-1" with it comes first
  --seeds A-B            the boards of the seeds A to B, one line each:
                         seed: S moves: M path: P
  --all-seeds            solve the boards of all 65536 seeds and print one line:
                         seeds: 65536 min: A median: B mean: C max: D unsolved: E
  --size N               the side of the seed boards, 3 .. 6 (default 5)
  --optimal              find a shortest path instead (proven shortest), for
                         boards of at most 25 cells; not with --all-seeds
  -h, --help             print this help and exit
  --version              print the version and exit

A solved board prints four lines:
  moves: N               how many moves the blank made
  path: MOVES            the blank's moves in order, U D L R (empty for none)
  board: T0 ... Tn-1     the board after the solve
  solved: yes | no

How long --optimal takes: the first search of a board size reads or builds its
tables first (4 x 4 and 5 x 5 ones come with the program and are read in a
fraction of a second); then most of the game's own 5 x 5 boards take about a
millisecond, about one in a hundred up to a fifth of a second and a rare one
a second or two, 4 x 4 boards well under a second, and a 5 x 5 board far from
solved can take much longer. When standard error is a terminal, a search that
runs long prints its bound there once a second; Ctrl-C ends it at once.

Exit status: 0 solved; 1 the board cannot be solved by sliding (the usual
solver's result is still printed, with "solved: no"); 2 bad input or output
that cannot be written, with a one-line reason on standard error; 130 a
search ended by Ctrl-C.
)";

// Thrown when the results cannot be written.
struct CWriteFailed {
    int error;
};

std::atomic<bool> g_stop{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

extern "C" void StopOnInterrupt(int) {
    g_stop.store(true);
}

// Writes a piece of the results; a failed write is a failure of the run.
void Write(std::string_view text) {
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) {
        throw CWriteFailed{errno};
    }
}

void FlushResults() {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        throw CWriteFailed{errno};
    }
}

// Writes the blank's moves as letters, from the cells the reports name.
class CPathLetters {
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

// Prints the bound of the running search on standard error once a second, when that
// is a terminal; Ctrl-C stops the search meanwhile.
class CSearchWatch {
public:
    CSearchWatch() {
        struct sigaction action {};
        action.sa_handler = StopOnInterrupt;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &m_previous);
        if (isatty(STDERR_FILENO) == 1) {
            m_ticker = std::thread([this] { Tick(); });
        }
    }
    ~CSearchWatch() {
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        if (m_ticker.joinable()) {
            m_ticker.join();
        }
        sigaction(SIGINT, &m_previous, nullptr);
    }
    CSearchWatch(const CSearchWatch&) = delete;
    CSearchWatch& operator=(const CSearchWatch&) = delete;

    OptimalBoundReport Report() {
        m_bound.store(-1, std::memory_order_relaxed);
        return [this](std::int32_t bound) { m_bound.store(bound, std::memory_order_relaxed); };
    }

private:
    void Tick() {
        std::unique_lock lock(m_mutex);
        while (!m_wake.wait_for(lock, std::chrono::seconds(1), [this] { return m_done; })) {
            const std::int32_t bound = m_bound.load(std::memory_order_relaxed);
            if (bound < 0) {
                std::fprintf(stderr, "mosaiq-solve: building the tables\n");
            } else {
                std::fprintf(stderr, "mosaiq-solve: searching, bound %d\n",
                             static_cast<int>(bound));
            }
        }
    }

    struct sigaction m_previous {};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::atomic<std::int32_t> m_bound{-1}; // none before the tables are built
    std::thread m_ticker;
};

// The blank's moves as letters, from the optimal solver's cells.
std::string PathLetters(const std::vector<std::int32_t>& board, std::int32_t cols,
                        const std::vector<SolverMove>& moves) {
    const auto blank =
        static_cast<std::int32_t>(std::find(board.begin(), board.end(), 0) - board.begin());
    CPathLetters letters;
    letters.Start(blank / cols, blank % cols);
    for (const SolverMove& move : moves) {
        letters.NotifyTileMove(move.row, move.col);
    }
    return letters.Path();
}

void ApplyMoves(std::vector<std::int32_t>& board, std::int32_t cols,
                const std::vector<SolverMove>& moves) {
    auto blank = static_cast<std::size_t>(std::find(board.begin(), board.end(), 0) - board.begin());
    for (const SolverMove& move : moves) {
        const auto cell = static_cast<std::size_t>(move.row) * static_cast<std::size_t>(cols) +
                          static_cast<std::size_t>(move.col);
        std::swap(board[blank], board[cell]);
        blank = cell;
    }
}

void RefuseIfTooLargeForOptimal(std::int32_t rows, std::int32_t cols) {
    if (!IsOptimalShape(rows, cols)) {
        throw CBadInput{"board too large for --optimal: " + std::to_string(rows) + " x " +
                        std::to_string(cols) + " has " +
                        std::to_string(static_cast<std::int64_t>(rows) * cols) +
                        " cells, at most " + std::to_string(kOptimalMaxCells)};
    }
}

// The path to the solved board, which is left in `board`: the usual solver's, or a
// shortest one with `optimal` (only for solvable boards; the others take the usual
// solver's path, as the optimal solver gives it).
std::string Solve(std::vector<std::int32_t>& board, std::int32_t rows, std::int32_t cols,
                  bool optimal, CSearchWatch* watch) {
    if (optimal) {
        const OptimalResult result =
            SolveOptimal(board.data(), rows, cols, g_stop, watch->Report());
        if (result.status == OptimalStatus::Stopped) {
            return {};
        }
        std::string path = PathLetters(board, cols, result.moves);
        ApplyMoves(board, cols, result.moves);
        return path;
    }
    CCommandLineSolver<CPathLetters> solver;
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
    return solver.m_moveEvents.Path();
}

bool Interrupted() {
    if (g_stop.load()) {
        std::fprintf(stderr, "mosaiq-solve: interrupted\n");
        return true;
    }
    return false;
}

// Solves a checked board and prints the four result lines; returns the exit code.
int SolveAndPrint(std::vector<std::int32_t>& board, std::int32_t rows, std::int32_t cols,
                  bool optimal, const std::string& before = {}) {
    if (optimal) {
        RefuseIfTooLargeForOptimal(rows, cols);
    }
    std::unique_ptr<CSearchWatch> watch = optimal ? std::make_unique<CSearchWatch>() : nullptr;
    const bool solvable = IsSolvableBySliding(board.data(), rows, cols);
    const std::string path = Solve(board, rows, cols, optimal, watch.get());
    watch.reset();
    if (Interrupted()) {
        return kExitInterrupted;
    }
    const bool solved = IsBoardSolved(board.data(), static_cast<int>(board.size()));
    Write(before + "moves: " + std::to_string(path.size()) + "\npath: " + path +
          "\nboard: " + BoardText(board) + "\nsolved: " + (solved ? "yes" : "no") + "\n");
    FlushResults();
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

int RunSeed(const CSolveRequest& request) {
    if (request.optimal) {
        RefuseIfTooLargeForOptimal(request.size, request.size);
    }
    std::vector<std::int32_t> board = ShuffledBoardFromSeed(request.size, request.firstSeed);
    return SolveAndPrint(board, request.size, request.size, request.optimal,
                         "start: " + BoardText(board) + "\n");
}

int RunSeedRange(const CSolveRequest& request) {
    if (request.optimal) {
        RefuseIfTooLargeForOptimal(request.size, request.size);
    }
    std::unique_ptr<CSearchWatch> watch =
        request.optimal ? std::make_unique<CSearchWatch>() : nullptr;
    int exitCode = kExitSolved;
    for (unsigned seed = request.firstSeed; seed <= request.lastSeed; ++seed) {
        std::vector<std::int32_t> board = ShuffledBoardFromSeed(request.size, seed);
        const std::string path =
            Solve(board, request.size, request.size, request.optimal, watch.get());
        if (g_stop.load()) {
            break;
        }
        if (!IsBoardSolved(board.data(), static_cast<int>(board.size()))) {
            exitCode = kExitUnsolvable;
        }
        Write("seed: " + std::to_string(seed) + " moves: " + std::to_string(path.size()) +
              " path: " + path + "\n");
    }
    watch.reset();
    FlushResults();
    return Interrupted() ? kExitInterrupted : exitCode;
}

int RunAllSeeds(std::int32_t size) {
    std::vector<std::uint64_t> counts;
    counts.reserve(kSeedCount);
    std::uint64_t unsolved = 0;
    CCommandLineSolver<CMoveCounter> solver;
    solver.m_nBoardRows = size;
    solver.m_nBoardCols = size;
    for (unsigned seed = 0; seed < kSeedCount; ++seed) {
        std::vector<std::int32_t> board = ShuffledBoardFromSeed(size, seed);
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
    char line[200];
    std::snprintf(
        line, sizeof line, "seeds: %u min: %llu median: %s mean: %.2f max: %llu unsolved: %llu\n",
        kSeedCount, static_cast<unsigned long long>(counts.front()), median.c_str(),
        static_cast<double>(total) / kSeedCount, static_cast<unsigned long long>(counts.back()),
        static_cast<unsigned long long>(unsolved));
    Write(line);
    FlushResults();
    return unsolved == 0 ? kExitSolved : kExitUnsolvable;
}

std::string ReadStandardInput() {
    std::string text;
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
        text.append(buffer, got);
    }
    if (std::ferror(stdin)) {
        throw CBadInput{"cannot read standard input"};
    }
    return text;
}

int Run(const CSolveRequest& request) {
    switch (request.mode) {
    case SolveMode::Help:
        Write(kHelp);
        FlushResults();
        return kExitSolved;
    case SolveMode::Version:
        Write("mosaiq-solve " MOSAIQ_VERSION "\n");
        FlushResults();
        return kExitSolved;
    case SolveMode::Board: {
        CBoardInput board = request.board;
        return SolveAndPrint(board.cells, board.rows, board.cols, request.optimal);
    }
    case SolveMode::StandardInput: {
        CBoardInput board = ParseBoardText(ReadStandardInput());
        return SolveAndPrint(board.cells, board.rows, board.cols, request.optimal);
    }
    case SolveMode::Seed:
        return RunSeed(request);
    case SolveMode::SeedRange:
        return RunSeedRange(request);
    case SolveMode::AllSeeds:
        return RunAllSeeds(request.size);
    }
    return kExitBadInput;
}

} // namespace

int main(int argc, char** argv) {
    try {
        const std::vector<std::string_view> arguments(argv + 1, argv + argc);
        SetPatternTableFolders(ProgramDataFolders());
        return Run(ParseSolveArguments(arguments));
    } catch (const CBadInput& bad) {
        std::fprintf(stderr, "mosaiq-solve: %s\n", bad.reason.c_str());
    } catch (const CWriteFailed& failed) {
        std::fprintf(stderr, "mosaiq-solve: cannot write the results: %s\n",
                     failed.error != 0 ? std::strerror(failed.error) : "write error");
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "mosaiq-solve: board too large to hold\n");
    }
    return kExitBadInput;
}

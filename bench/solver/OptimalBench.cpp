// The fewest-moves solver's figures: the 100 published 15-puzzle instances (Korf, 1985),
// each checked against its published length, and the game's own 5 x 5 boards of the
// first shuffle seeds, the first search reading the tables the build generated (or
// building them, where there are none or with --build). Beside them the yardstick, a
// plain IDA* with the Manhattan distance and linear conflicts, on the first boards.
//
//   bench_optimal [--no-4x4] [--build] [--lengths]
//                 [GAME_BOARDS [YARDSTICK_BOARDS [YARDSTICK_NODE_LIMIT]]]
//                                                (default 1000, 20 and 100000000)
//
// Prints per-board times (median, 99th percentile, maximum), totals, nodes, the average
// bound the tables give the starting boards (which tells layouts of the tables apart
// before any search) and the peak resident memory; exits 1 if any length is wrong.
// --lengths prints each game board's length, time and nodes too, to compare two builds by.

#include "board/Board.h"
#include "solver/OptimalSolver.h"
#include "solver/PatternDatabase.h"
#include "solver/PatternTableFile.h"
#include "tests/solver/KorfInstances.h"

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct CFigures {
    std::vector<double> times;
    std::uint64_t nodes = 0;
    // The tables' bound of each starting board (its first iteration's), summed, and
    // how many boards gave one.
    double firstBounds = 0;
    std::size_t bounded = 0;

    // A report for SolveOptimal that adds the first bound of its search.
    OptimalBoundReport FirstBound() {
        return [this, first = true](std::int32_t bound) mutable {
            if (first) {
                firstBounds += bound;
                ++bounded;
                first = false;
            }
        };
    }

    void Print(const char* what) const {
        if (times.empty()) {
            return;
        }
        std::vector<double> sorted = times;
        std::sort(sorted.begin(), sorted.end());
        double total = 0;
        for (const double t : sorted) {
            total += t;
        }
        const std::size_t p99 = std::min(sorted.size() - 1, sorted.size() * 99 / 100);
        std::printf("%s: %zu boards, total %.1f ms, median %.2f ms, p99 %.2f ms, max %.1f ms, "
                    "nodes %llu",
                    what, sorted.size(), total, sorted[sorted.size() / 2], sorted[p99],
                    sorted.back(), static_cast<unsigned long long>(nodes));
        if (bounded != 0) {
            std::printf(", average first bound %.2f", firstBounds / static_cast<double>(bounded));
        }
        std::printf("\n");
    }
};

// The yardstick: IDA* over blank moves (no move straight back) with the Manhattan
// distance plus two moves for every tile a line's conflicts make leave it.
class CManhattanConflictSearch {
public:
    CManhattanConflictSearch(const std::int32_t* cells, std::int32_t side)
        : m_side(side), m_board(cells, cells + side * side) {}

    // The length, or -1 once the search has visited `nodeLimit` boards.
    std::int32_t Shortest(std::uint64_t nodeLimit) {
        m_limit = nodeLimit;
        m_blank = static_cast<std::int32_t>(std::find(m_board.begin(), m_board.end(), 0) -
                                            m_board.begin());
        std::int32_t bound = Estimate();
        for (;;) {
            m_next = std::numeric_limits<std::int32_t>::max();
            if (Search(0, bound, -1)) {
                return bound;
            }
            if (m_nodes >= m_limit) {
                return -1;
            }
            bound = m_next;
        }
    }
    std::uint64_t Nodes() const { return m_nodes; }

private:
    // Two moves for each tile that must leave the line so the rest stand in order.
    std::int32_t LineConflicts(std::int32_t line, bool row) const {
        std::array<std::int32_t, 5> goals{};
        std::int32_t count = 0;
        for (std::int32_t i = 0; i < m_side; ++i) {
            const std::int32_t cell = row ? line * m_side + i : i * m_side + line;
            const std::int32_t tile = m_board[static_cast<std::size_t>(cell)];
            if (tile != 0 && (row ? tile / m_side : tile % m_side) == line) {
                goals[static_cast<std::size_t>(count++)] = row ? tile % m_side : tile / m_side;
            }
        }
        std::array<std::int32_t, 5> longest{};
        std::int32_t best = 0;
        for (std::int32_t i = 0; i < count; ++i) {
            longest[static_cast<std::size_t>(i)] = 1;
            for (std::int32_t j = 0; j < i; ++j) {
                if (goals[static_cast<std::size_t>(j)] < goals[static_cast<std::size_t>(i)]) {
                    longest[static_cast<std::size_t>(i)] =
                        std::max(longest[static_cast<std::size_t>(i)],
                                 longest[static_cast<std::size_t>(j)] + 1);
                }
            }
            best = std::max(best, longest[static_cast<std::size_t>(i)]);
        }
        return 2 * (count - best);
    }

    std::int32_t Estimate() const {
        std::int32_t sum = 0;
        for (std::int32_t cell = 0; cell < m_side * m_side; ++cell) {
            const std::int32_t tile = m_board[static_cast<std::size_t>(cell)];
            if (tile != 0) {
                sum += std::abs(tile / m_side - cell / m_side) +
                       std::abs(tile % m_side - cell % m_side);
            }
        }
        for (std::int32_t line = 0; line < m_side; ++line) {
            sum += LineConflicts(line, true) + LineConflicts(line, false);
        }
        return sum;
    }

    bool Search(std::int32_t cost, std::int32_t bound, std::int32_t previous) {
        if (++m_nodes >= m_limit) {
            return false;
        }
        const std::int32_t estimate = Estimate();
        if (estimate == 0) {
            return true;
        }
        if (cost + estimate > bound) {
            m_next = std::min(m_next, cost + estimate);
            return false;
        }
        const std::int32_t blank = m_blank;
        const std::int32_t r = blank / m_side;
        const std::int32_t c = blank % m_side;
        for (const std::int32_t cell :
             {r > 0 ? blank - m_side : -1, r + 1 < m_side ? blank + m_side : -1,
              c > 0 ? blank - 1 : -1, c + 1 < m_side ? blank + 1 : -1}) {
            if (cell < 0 || cell == previous) {
                continue;
            }
            std::swap(m_board[static_cast<std::size_t>(blank)],
                      m_board[static_cast<std::size_t>(cell)]);
            m_blank = cell;
            const bool found = Search(cost + 1, bound, blank);
            m_blank = blank;
            std::swap(m_board[static_cast<std::size_t>(blank)],
                      m_board[static_cast<std::size_t>(cell)]);
            if (found) {
                return true;
            }
        }
        return false;
    }

    std::int32_t m_side;
    std::vector<std::int32_t> m_board;
    std::int32_t m_blank = 0;
    std::int32_t m_next = 0;
    std::uint64_t m_nodes = 0;
    std::uint64_t m_limit = 0;
};

const std::atomic<bool> kNeverStop{false};

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    bool published = true;
    bool build = false;
    bool printLengths = false;
    for (; argc > 1 && std::string_view(argv[1]).starts_with("--"); --argc, ++argv) {
        published = published && std::string_view(argv[1]) != "--no-4x4";
        build = build || std::string_view(argv[1]) == "--build";
        printLengths = printLengths || std::string_view(argv[1]) == "--lengths";
    }
#ifdef MOSAIQ_PATTERN_TABLE_DIR
    if (!build) {
        SetPatternTableFolders({MOSAIQ_PATTERN_TABLE_DIR});
    }
#endif
    const int gameBoards = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int yardstickBoards = argc > 2 ? std::atoi(argv[2]) : 20;
    const std::uint64_t yardstickLimit =
        argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 100'000'000;
    int wrong = 0;

    // The tables alone, once, for the record; released again so the first search of
    // each set below builds them.
    for (const std::int32_t side : {4, 5}) {
        const Clock::time_point start = Clock::now();
        const auto tables = AcquirePatternTables(side, side, kNeverStop);
        std::printf("tables %d x %d: %.1f ms, %.1f MiB, %s\n", side, side, MillisecondsSince(start),
                    static_cast<double>(tables->Bytes()) / (1 << 20),
                    tables->fromFile ? "read" : "built");
    }
    ReleasePatternTables();

    // Each set's first search would read or build the tables: that is done just before
    // it, and its time added to its board's, so the figures come with and without it.
    const char* had = "";
    const auto buildTables = [&had](std::int32_t side) {
        const Clock::time_point start = Clock::now();
        const auto tables = AcquirePatternTables(side, side, kNeverStop);
        had = tables->fromFile ? "first reads the tables" : "first builds the tables";
        return MillisecondsSince(start);
    };
    CFigures korf;
    const double korfBuild = published ? buildTables(4) : 0;
    for (std::size_t i = 0; published && i < std::size(kKorfInstances); ++i) {
        const CKorfInstance& instance = kKorfInstances[i];
        const Clock::time_point start = Clock::now();
        const OptimalResult result =
            SolveOptimal(instance.cells.data(), 4, 4, kNeverStop, korf.FirstBound());
        korf.times.push_back(MillisecondsSince(start));
        korf.nodes += result.nodes;
        if (result.status != OptimalStatus::Solved ||
            static_cast<std::int32_t>(result.moves.size()) != instance.shortest) {
            std::printf("instance %zu: %zu moves, published %d\n", i + 1, result.moves.size(),
                        instance.shortest);
            ++wrong;
        }
    }
    if (published) {
        korf.Print("4 x 4 published instances, tables had before");
        korf.times[0] += korfBuild;
        std::printf("4 x 4 published instances (%s, %.1f ms):\n", had, korfBuild);
        korf.Print("4 x 4 published instances, tables included");
    }
    ReleasePatternTables();

    CFigures game;
    const double gameBuild = gameBoards > 0 ? buildTables(5) : 0;
    std::vector<std::vector<std::int32_t>> boards;
    std::vector<std::size_t> lengths;
    for (int seed = 0; seed < gameBoards; ++seed) {
        boards.push_back(ShuffledBoardFromSeed(5, static_cast<unsigned>(seed)));
        const Clock::time_point start = Clock::now();
        const OptimalResult result =
            SolveOptimal(boards.back().data(), 5, 5, kNeverStop, game.FirstBound());
        game.times.push_back(MillisecondsSince(start));
        game.nodes += result.nodes;
        lengths.push_back(result.moves.size());
        if (printLengths) {
            std::printf("seed: %d moves: %zu ms: %.2f nodes: %llu\n", seed, result.moves.size(),
                        game.times.back(), static_cast<unsigned long long>(result.nodes));
        }
    }
    game.Print("5 x 5 game boards, tables had before");
    if (!game.times.empty()) {
        game.times[0] += gameBuild;
        std::printf("5 x 5 game boards (%s, %.1f ms):\n", had, gameBuild);
    }
    game.Print("5 x 5 game boards, tables included");
    std::size_t shortest = lengths.empty() ? 0 : lengths[0];
    std::size_t longest = 0;
    double sum = 0;
    for (const std::size_t length : lengths) {
        shortest = std::min(shortest, length);
        longest = std::max(longest, length);
        sum += static_cast<double>(length);
    }
    std::printf("5 x 5 game boards: shortest paths %zu to %zu moves, mean %.2f\n", shortest,
                longest, sum / static_cast<double>(std::max<std::size_t>(1, lengths.size())));

    // The yardstick gives up on a board after the node limit: its time is then a lower
    // bound.
    CFigures yardstick;
    double ours = 0;
    int cut = 0;
    for (int i = 0; i < std::min(yardstickBoards, gameBoards); ++i) {
        CManhattanConflictSearch search(boards[static_cast<std::size_t>(i)].data(), 5);
        const Clock::time_point start = Clock::now();
        const std::int32_t length = search.Shortest(yardstickLimit);
        yardstick.times.push_back(MillisecondsSince(start));
        yardstick.nodes += search.Nodes();
        ours += game.times[static_cast<std::size_t>(i)];
        if (length < 0) {
            ++cut;
        } else if (static_cast<std::size_t>(length) != lengths[static_cast<std::size_t>(i)]) {
            std::printf("seed %d: yardstick %d moves, solver %zu\n", i, length,
                        lengths[static_cast<std::size_t>(i)]);
            ++wrong;
        }
    }
    if (!yardstick.times.empty()) {
        yardstick.Print("5 x 5 yardstick, Manhattan + linear conflicts, same first boards");
        double theirs = 0;
        for (const double t : yardstick.times) {
            theirs += t;
        }
        std::printf("5 x 5 first %zu boards: solver %.1f ms (tables included), yardstick %s%.1f ms "
                    "(%d cut at %llu nodes), %s%.1f times faster\n",
                    yardstick.times.size(), ours, cut != 0 ? "over " : "", theirs, cut,
                    static_cast<unsigned long long>(yardstickLimit), cut != 0 ? "over " : "",
                    theirs / ours);
    }

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident memory: %.1f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024);
    if (wrong != 0) {
        std::printf("%d wrong lengths\n", wrong);
        return 1;
    }
    return 0;
}

// The solver over the boards of all 65536 shuffle seeds on the 5 x 5 grid: once with a
// host that only counts moves, once reporting through a real CTileMoveEventList with
// one listener. Reports moves per second, and the allocations made per solve (the
// two tile tables are expected, nothing else).

#include "AllocationCounter.h"
#include "board/Board.h"
#include "solver/TileSolver.h"
#include "threads/EventList.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

constexpr int kSide = 5;
constexpr int kCells = kSide * kSide;
constexpr unsigned kSeeds = 65536;

using SeedBoard = std::array<std::int32_t, kCells>;

// Builds the boards on the first call and hands out the same ones afterwards, so both benchmarks
// solve identical input. SolveAllSeeds calls it before reading the allocation count, which keeps
// this vector out of the figures.
const std::vector<SeedBoard>& SeedBoards() {
    static const std::vector<SeedBoard> boards = [] {
        std::vector<SeedBoard> all(kSeeds);
        for (unsigned seed = 0; seed < kSeeds; ++seed) {
            int blankPos = 0;
            // The shuffle moves tiles of whatever the board holds, so each seed has to start from
            // the solved order with the blank at 0.
            FillSolved(all[seed].data(), kSide, blankPos);
            ShuffleBoardFromSeed(all[seed].data(), kSide, blankPos, seed);
        }
        return all;
    }();
    return boards;
}

// The baseline host: a move costs one plain increment, with no virtual call and no list to walk.
class CCountingHost : public CTileSolver<CCountingHost> {
public:
    struct CCounter {
        std::uint64_t moves = 0;
        void NotifyTileMove(std::int32_t, std::int32_t) { ++moves; }
    };
    CCounter m_moveEvents;
    int ShouldContinue() { return 1; }
    std::uint64_t Moves() const { return m_moveEvents.moves; }
};

class CMoveListener : public ITileMoveEvents {
public:
    void OnTileMove(std::int32_t row, std::int32_t col) override {
        ++moves;
        // Keeps the compiler from discarding the coordinates as unused.
        benchmark::DoNotOptimize(row + col);
    }
    std::uint64_t moves = 0;
};

class CEventListHost : public CTileSolver<CEventListHost> {
public:
    // Registration runs in the constructor body, once both members exist. The destructor
    // unregisters before either is destroyed; the listener, declared last, is the first to go.
    CEventListHost() { m_moveEvents.Register(&m_listener); }
    ~CEventListHost() { m_moveEvents.Unregister(&m_listener); }
    CTileMoveEventList m_moveEvents;
    int ShouldContinue() { return 1; }
    std::uint64_t Moves() const { return m_listener.moves; }

private:
    CMoveListener m_listener;
};

template <class THost> void SolveAllSeeds(benchmark::State& state) {
    const std::vector<SeedBoard>& boards = SeedBoards();
    THost host;
    host.m_nBoardRows = kSide;
    host.m_nBoardCols = kSide;
    SeedBoard work{};
    // The host keeps this one pointer for the whole run; each solve only replaces the contents of
    // the array behind it.
    host.m_pBoard = work.data();
    std::uint64_t solves = 0;
    std::uint64_t unsolved = 0;
    const std::uint64_t movesBefore = host.Moves();
    const std::uint64_t allocationsBefore = AllocationCount();
    for (auto _ : state) {
        for (const SeedBoard& board : boards) {
            // Solving changes the board in place, so a copy is solved and the shared boards stay
            // shuffled for the next iteration.
            work = board;
            host.Solve();
            // This check and the copy above are inside the timed loop, so moves/s includes their
            // cost.
            unsolved += IsBoardSolved(work.data(), kCells) ? 0 : 1;
        }
        solves += boards.size();
    }
    const double moves = static_cast<double>(host.Moves() - movesBefore);
    // Read before the counters are filled in, as inserting into that map can itself allocate.
    const double allocations = static_cast<double>(AllocationCount() - allocationsBefore);
    // kIsRate divides by the elapsed time; the two per-solve figures below are plain averages.
    state.counters["moves/s"] = benchmark::Counter(moves, benchmark::Counter::kIsRate);
    state.counters["moves/solve"] = moves / static_cast<double>(solves);
    state.counters["allocs/solve"] = allocations / static_cast<double>(solves);
    state.counters["unsolved"] = static_cast<double>(unsolved);
    state.SetItemsProcessed(static_cast<std::int64_t>(solves));
}

void BM_SolveAllSeedsCountingHost(benchmark::State& state) {
    SolveAllSeeds<CCountingHost>(state);
}
void BM_SolveAllSeedsTileMoveEventList(benchmark::State& state) {
    SolveAllSeeds<CEventListHost>(state);
}

BENCHMARK(BM_SolveAllSeedsCountingHost)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SolveAllSeedsTileMoveEventList)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

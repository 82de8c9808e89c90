// The animated solve against its floor (six 10 ms pauses a move) and the processor share
// it takes, the time a close takes when it lands in the middle of a solve, a single
// cross-thread window call, and the longest the user-interface thread stays away from
// its event loop while a worker calls back to back; on the real dialog (offscreen
// platform unless QT_QPA_PLATFORM says otherwise).

#include "board/Board.h"
#include "board/ITileMoveEvents.h"
#include "platform/window/Afx.h"
#include "platform/window/TestSupport.h"
#include "res/Resource.h"
#include "res/Resources.h"
#include "ui/PuzzleDlg.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include <time.h>

namespace {

constexpr int kGrid = 5;
constexpr double kFloorMsPerMove = SLIDE_STEPS * SLIDE_STEP_DELAY_MS;

// Counts the solver's moves; can hold the first one of the opening solve so that it is
// cancelled before it slides anything.
class MoveCounter : public ITileMoveEvents {
public:
    void OnTileMove(std::int32_t, std::int32_t) override {
        ++m_moves;
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_hold) {
            m_held = true;
            m_changed.wait(lock, [this] { return !m_hold; });
        }
    }
    void Release() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_hold = false;
        }
        m_changed.notify_all();
    }
    bool Held() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_held;
    }
    int Moves() const { return m_moves.load(); }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_hold = true;
    bool m_held = false;
    std::atomic<int> m_moves{0};
};

double ProcessCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

std::vector<std::int32_t> ShuffledBoard(unsigned seed) {
    return ShuffledBoardFromSeed(kGrid, seed);
}

// Opens the dialog, stops its opening solve at once, and runs `measure` in Manual with
// the real slide pauses.
void WithDialog(const std::function<void(CPuzzleDlg&, MoveCounter&)>& measure) {
    CPuzzleDlg dlg;
    MoveCounter counter;
    dlg.SetSlideStepDelay(0);
    dlg.SetAutoRunDelay(3600 * 1000);
    dlg.Solution().m_moveEvents.Register(&counter);
    afxtest::RunModal(dlg, [&](CDialog&) {
        afxtest::PumpUntil([&] { return counter.Held() || !dlg.IsSolveInProgress(); });
        if (dlg.IsSolveInProgress()) {
            afxtest::ClickDlgItem(dlg, IDC_SOLVE_PUZZLE);
        } else {
            afxtest::ClickDlgItem(dlg, IDC_AUTO_RUN);
        }
        counter.Release();
        afxtest::PumpUntil([&] { return !dlg.IsSolveInProgress(); });
        dlg.SetSlideStepDelay(SLIDE_STEP_DELAY_MS);
        measure(dlg, counter);
    });
}

void BM_AnimatedSolve(benchmark::State& state) {
    const auto board = ShuffledBoard(static_cast<unsigned>(state.range(0)));
    double totalMs = 0;
    double totalCpuMs = 0;
    int totalMoves = 0;
    for (auto _ : state) {
        WithDialog([&](CPuzzleDlg& dlg, MoveCounter& counter) {
            dlg.LoadBoard(board.data());
            const int before = counter.Moves();
            const double cpuBefore = ProcessCpuMs();
            const auto start = std::chrono::steady_clock::now();
            afxtest::ClickDlgItem(dlg, IDC_SOLVE_PUZZLE);
            afxtest::PumpUntil([&] { return !dlg.IsSolveInProgress(); }, std::chrono::seconds(120));
            const std::chrono::duration<double, std::milli> elapsed =
                std::chrono::steady_clock::now() - start;
            state.SetIterationTime(elapsed.count() / 1000.0);
            totalMs += elapsed.count();
            totalCpuMs += ProcessCpuMs() - cpuBefore;
            totalMoves += counter.Moves() - before;
        });
    }
    const double msPerMove = totalMoves > 0 ? totalMs / totalMoves : 0.0;
    state.counters["moves"] = totalMoves / static_cast<double>(state.iterations());
    state.counters["ms_per_move"] = msPerMove;
    state.counters["over_floor_pct"] = (msPerMove / kFloorMsPerMove - 1.0) * 100.0;
    // Both threads together, as a share of one core.
    state.counters["cpu_pct"] = totalMs > 0 ? 100.0 * totalCpuMs / totalMs : 0.0;
}
BENCHMARK(BM_AnimatedSolve)
    ->Arg(1)
    ->Arg(4242)
    ->Arg(65535)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// From Esc in the middle of a slide to the end of the close sequence (DoModal returned).
void BM_CloseDuringSolve(benchmark::State& state) {
    const auto board = ShuffledBoard(1234);
    for (auto _ : state) {
        std::chrono::steady_clock::time_point start;
        WithDialog([&](CPuzzleDlg& dlg, MoveCounter& counter) {
            dlg.LoadBoard(board.data());
            const int before = counter.Moves();
            afxtest::ClickDlgItem(dlg, IDC_SOLVE_PUZZLE);
            afxtest::PumpUntil([&] { return counter.Moves() >= before + 5; });
            start = std::chrono::steady_clock::now();
            afxtest::PressEscape(dlg.GetSafeHwnd());
        });
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
    }
}
BENCHMARK(BM_CloseDuringSolve)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// One window call from another thread, there and back, with the user-interface thread
// waiting in its event loop.
void BM_CrossThreadCall(benchmark::State& state) {
    constexpr int kCalls = 2000;
    for (auto _ : state) {
        WithDialog([&](CPuzzleDlg& dlg, MoveCounter&) {
            std::atomic<bool> done{false};
            std::chrono::duration<double> elapsed{};
            double cpuMs = 0;
            std::thread worker([&] {
                CWnd* ok = dlg.GetDlgItem(IDOK);
                const double cpuBefore = ProcessCpuMs();
                const auto start = std::chrono::steady_clock::now();
                for (int i = 0; i < kCalls; ++i) {
                    ok->IsWindowEnabled();
                }
                elapsed = std::chrono::steady_clock::now() - start;
                cpuMs = ProcessCpuMs() - cpuBefore;
                done = true;
            });
            afxtest::PumpUntil([&] { return done.load(); });
            worker.join();
            state.SetIterationTime(elapsed.count() / kCalls);
            // Both threads' processor time per call (the pump's own tick included).
            state.counters["cpu_us_per_call"] = 1000.0 * cpuMs / kCalls;
        });
    }
}
BENCHMARK(BM_CrossThreadCall)->Iterations(5)->UseManualTime()->Unit(benchmark::kMicrosecond);

// While a worker makes window calls back to back, the longest time between two turns of
// the user-interface thread's event loop (each turn serves input, paint and timers).
void BM_EventLoopGapUnderBackToBackCalls(benchmark::State& state) {
    for (auto _ : state) {
        WithDialog([&](CPuzzleDlg& dlg, MoveCounter&) {
            std::atomic<bool> stop{false};
            std::atomic<bool> stopped{false};
            std::atomic<int> calls{0};
            std::thread worker([&] {
                CWnd* ok = dlg.GetDlgItem(IDOK);
                while (!stop.load()) {
                    ok->IsWindowEnabled();
                    ++calls;
                }
                stopped = true;
            });
            using Clock = std::chrono::steady_clock;
            const auto start = Clock::now();
            auto last = start;
            std::chrono::duration<double, std::milli> longest{};
            afxtest::PumpUntil(
                [&] {
                    const auto now = Clock::now();
                    longest =
                        std::max<std::chrono::duration<double, std::milli>>(longest, now - last);
                    last = now;
                    return now - start > std::chrono::milliseconds(1000);
                },
                std::chrono::seconds(300));
            stop = true;
            afxtest::PumpUntil([&] { return stopped.load(); }); // its call in flight
            worker.join();
            state.SetIterationTime(longest.count() / 1000.0);
            state.counters["calls_per_s"] = calls.load();
        });
    }
}
BENCHMARK(BM_EventLoopGapUnderBackToBackCalls)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    afxtest::InitTestApplication();
    RegisterMosaiqResources();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The animated solve against its floor (six 10 ms pauses a move) and the time a close
// takes when it lands in the middle of a solve, on the real dialog (offscreen platform
// unless QT_QPA_PLATFORM says otherwise).

#include "board/Board.h"
#include "platform/window/Afx.h"
#include "platform/window/TestSupport.h"
#include "res/Resource.h"
#include "res/Resources.h"
#include "threads/ITileMoveEvents.h"
#include "ui/PuzzleDlg.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <vector>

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
    int totalMoves = 0;
    for (auto _ : state) {
        WithDialog([&](CPuzzleDlg& dlg, MoveCounter& counter) {
            dlg.LoadBoard(board.data());
            const int before = counter.Moves();
            const auto start = std::chrono::steady_clock::now();
            afxtest::ClickDlgItem(dlg, IDC_SOLVE_PUZZLE);
            afxtest::PumpUntil([&] { return !dlg.IsSolveInProgress(); }, std::chrono::seconds(120));
            const std::chrono::duration<double, std::milli> elapsed =
                std::chrono::steady_clock::now() - start;
            state.SetIterationTime(elapsed.count() / 1000.0);
            totalMs += elapsed.count();
            totalMoves += counter.Moves() - before;
        });
    }
    const double msPerMove = totalMoves > 0 ? totalMs / totalMoves : 0.0;
    state.counters["moves"] = totalMoves / static_cast<double>(state.iterations());
    state.counters["ms_per_move"] = msPerMove;
    state.counters["over_floor_pct"] = (msPerMove / kFloorMsPerMove - 1.0) * 100.0;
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

// Application-level figures of the real program:
// - ProcessStartToFirstPaint: from just before the program's process is spawned (the
//   startup probe, built like mosaiq) to the end of its dialog's first WM_PAINT. Counters:
//   the part from main() to that paint, and the fastest and slowest start.
// - DialogToFirstPaint: in this process, from the dialog's construction to its first
//   paint (the toolkit already running).
// - RebuildMemory: VmRSS after 10 and after 1000 board rebuilds (pictures chosen in the
//   list, one after another); the target is a growth within 1 MiB.
// - AutoRunWaitCpu: processor time of the whole process during the 4000 ms Auto-Run wait
//   after the opening solve, in the dialog's own modal loop; the target is next to none.
// The platform is offscreen unless QT_QPA_PLATFORM says otherwise (xcb under Xvfb).

#include "bench/app/ProbeDialogs.h"
#include "platform/window/TestSupport.h"
#include "res/Resources.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

extern char** environ;

namespace {

using namespace mosaiq_bench;

struct ProbeRun {
    double startMs = 0; // spawn to first paint
    double mainMs = 0;  // main() to first paint
};

bool RunStartupProbe(ProbeRun& run) {
    int fds[2];
    if (pipe(fds) != 0) {
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    char path[] = MOSAIQ_STARTUP_PROBE;
    char* argv[] = {path, nullptr};

    const std::int64_t spawnNs = NowNs();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, path, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string output;
    if (spawned == 0) {
        char buffer[256];
        ssize_t got = 0;
        while ((got = read(fds[0], buffer, sizeof buffer)) > 0) {
            output.append(buffer, static_cast<std::size_t>(got));
        }
    }
    close(fds[0]);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return false;
    }
    long long paintNs = 0;
    long long mainNs = 0;
    if (std::sscanf(output.c_str(), "first_paint_ns %lld main_ns %lld", &paintNs, &mainNs) != 2) {
        return false;
    }
    run.startMs = static_cast<double>(paintNs - spawnNs) / 1e6;
    run.mainMs = static_cast<double>(paintNs - mainNs) / 1e6;
    return true;
}

void ProcessStartToFirstPaint(benchmark::State& state) {
    double mainSum = 0;
    double fastest = 1e18;
    double slowest = 0;
    for (auto _ : state) {
        ProbeRun run;
        if (!RunStartupProbe(run)) {
            state.SkipWithError("the startup probe did not report a first paint");
            break;
        }
        state.SetIterationTime(run.startMs / 1000);
        mainSum += run.mainMs;
        fastest = std::min(fastest, run.startMs);
        slowest = std::max(slowest, run.startMs);
    }
    state.counters["main_to_paint_ms"] =
        benchmark::Counter(mainSum, benchmark::Counter::kAvgIterations);
    state.counters["fastest_ms"] = fastest;
    state.counters["slowest_ms"] = slowest;
}
BENCHMARK(ProcessStartToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void DialogToFirstPaint(benchmark::State& state) {
    for (auto _ : state) {
        const std::int64_t startNs = NowNs();
        CFirstPaintDlg dlg;
        afxtest::RunModal(dlg, [&](CDialog&) {
            afxtest::PumpUntil([&] { return dlg.FirstPaintNs() != 0; }, std::chrono::seconds(10));
        });
        if (dlg.FirstPaintNs() == 0) {
            state.SkipWithError("the dialog was never painted");
            break;
        }
        state.SetIterationTime(static_cast<double>(dlg.FirstPaintNs() - startNs) / 1e9);
    }
}
BENCHMARK(DialogToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void RebuildMemory(benchmark::State& state) {
    for (auto _ : state) {
        long after10 = 0;
        long after1000 = 0;
        afxtest::LiveObjects live10;
        afxtest::LiveObjects live1000;
        bool ready = false;
        CPuzzleDlg dlg;
        dlg.SetSlideStepDelay(0);
        afxtest::RunModal(dlg, [&](CDialog&) {
            // To the manual state, where the list is usable: Solve (reading "Cancel")
            // stops the opening solve and turns Auto-Run off.
            if (dlg.IsSolveInProgress()) {
                afxtest::ClickDlgItem(dlg, IDC_SOLVE_PUZZLE);
            }
            afxtest::PumpUntil([&] { return !dlg.IsSolveInProgress(); });
            if (dlg.IsDlgButtonChecked(IDC_AUTO_RUN) == BST_CHECKED) {
                afxtest::ClickDlgItem(dlg, IDC_AUTO_RUN);
            }
            const HWND list = dlg.GetDlgItem(IDC_PICTURE_LIST)->GetSafeHwnd();
            ready = dlg.GetDlgItem(IDC_PICTURE_LIST)->IsWindowEnabled() != FALSE;
            auto rebuild = [&](int i) {
                afxtest::ChooseListItem(list, (i + 1) % 9);
                afxtest::PumpPending();
            };
            for (int i = 0; i < 10; ++i) {
                rebuild(i);
            }
            after10 = ResidentKiB();
            live10 = afxtest::GetLiveObjects();
            for (int i = 10; i < 1000; ++i) {
                rebuild(i);
            }
            after1000 = ResidentKiB();
            live1000 = afxtest::GetLiveObjects();
        });
        if (!ready) {
            state.SkipWithError("the picture list never became usable");
            break;
        }
        state.counters["rss_after_10_KiB"] = static_cast<double>(after10);
        state.counters["rss_after_1000_KiB"] = static_cast<double>(after1000);
        state.counters["growth_KiB"] = static_cast<double>(after1000 - after10);
        state.counters["windows_10"] = live10.windows;
        state.counters["windows_1000"] = live1000.windows;
        state.counters["bitmaps_1000"] = live1000.bitmaps;
        state.counters["dcs_1000"] = live1000.dcs;
    }
}
BENCHMARK(RebuildMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

void AutoRunWaitCpu(benchmark::State& state) {
    for (auto _ : state) {
        CAutoRunWaitDlg dlg;
        // A quick opening solve; the wait after it is the program's own 4000 ms.
        dlg.SetSlideStepDelay(0);
        dlg.DoModal();
        const CAutoRunWaitDlg::Figures figures = dlg.Result();
        if (!figures.measured) {
            state.SkipWithError("the Auto-Run wait was never measured");
            break;
        }
        state.counters["wait_ms"] = figures.wallMs;
        state.counters["cpu_ms"] = figures.cpuMs;
        state.counters["cpu_percent"] = 100.0 * figures.cpuMs / figures.wallMs;
        state.counters["sleeps"] = static_cast<double>(figures.waits);
    }
}
BENCHMARK(AutoRunWaitCpu)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    afxtest::InitTestApplication();
    RegisterMosaiqResources();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#pragma once
// The real puzzle dialog with a probe attached: the moment of its first paint, and the
// processor time the process spends in the Auto-Run wait after the opening solve.

#include "ui/PuzzleDlg.h"

#include <atomic>
#include <chrono>
#include <cstdint>

namespace mosaiq_bench {

using Clock = std::chrono::steady_clock;

std::int64_t NowNs();
// User plus system time of the whole process, in nanoseconds.
std::int64_t ProcessCpuNs();
// Voluntary context switches of the whole process: how often its threads went to sleep.
long ProcessWaits();
// VmRSS of the process, in KiB (0 when it cannot be read).
long ResidentKiB();

// Records when the dialog's first WM_PAINT has been handled.
class CFirstPaintDlg : public CPuzzleDlg {
public:
    // Steady-clock nanoseconds of the end of the first paint, or 0 before it.
    std::int64_t FirstPaintNs() const { return m_firstPaintNs.load(); }
    // Called once, right after the first paint, with its time.
    void (*m_pfnOnFirstPaint)(std::int64_t paintNs) = nullptr;

protected:
    void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    std::atomic<std::int64_t> m_firstPaintNs{0};
};

// Measures the Auto-Run wait that follows the opening solve: from the end of that solve's
// OnThreadEnd (the timer is armed by then) to the timer's expiry, which closes the dialog
// instead of moving on. The dialog runs its own modal loop throughout, as in the program.
class CAutoRunWaitDlg : public CPuzzleDlg {
public:
    struct Figures {
        double wallMs = 0;
        double cpuMs = 0;
        long waits = 0;
        bool measured = false;
    };
    Figures Result() const { return m_figures; }

    void OnThreadEnd(CWorkerThread* pThread) override;

protected:
    void OnTimer(UINT_PTR nIDEvent);
    DECLARE_MESSAGE_MAP()

private:
    std::atomic<bool> m_started{false};
    std::int64_t m_startWallNs = 0;
    std::int64_t m_startCpuNs = 0;
    long m_startWaits = 0;
    Figures m_figures;
};

} // namespace mosaiq_bench

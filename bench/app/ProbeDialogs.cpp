/*
 * Supplies process-wide clocks and counters, and two puzzle dialogs that take readings from inside
 * their message handlers. Both dialogs let the base class do its normal work and add their probe
 * around it.
 */
#include "bench/app/ProbeDialogs.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstring>

namespace mosaiq_bench {

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

std::int64_t ProcessCpuNs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ns = [](const timeval& tv) {
        // Seconds and microseconds are both brought to nanoseconds; widening first keeps the
        // product in 64 bits.
        return static_cast<std::int64_t>(tv.tv_sec) * 1000000000 +
               static_cast<std::int64_t>(tv.tv_usec) * 1000;
    };
    return ns(usage.ru_utime) + ns(usage.ru_stime);
}

long ProcessWaits() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw;
}

long ResidentKiB() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) {
        return 0;
    }
    long kib = 0;
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
        // The scan starts after the six characters of the label, and %ld skips the blanks before
        // the number.
        if (std::strncmp(line, "VmRSS:", 6) == 0) {
            std::sscanf(line + 6, "%ld", &kib);
            break;
        }
    }
    std::fclose(status);
    return kib;
}

// ---- CFirstPaintDlg

BEGIN_MESSAGE_MAP(CFirstPaintDlg, CPuzzleDlg)
ON_WM_PAINT()
END_MESSAGE_MAP()

void CFirstPaintDlg::OnPaint() {
    // The base paints first, so the time taken below marks the end of the paint.
    CPuzzleDlg::OnPaint();
    std::int64_t none = 0;
    // The exchange succeeds only while the stored time is 0, so later paints neither change it nor
    // call the function again.
    if (m_firstPaintNs.compare_exchange_strong(none, NowNs()) && m_pfnOnFirstPaint != nullptr) {
        m_pfnOnFirstPaint(m_firstPaintNs.load());
    }
}

// ---- CAutoRunWaitDlg

BEGIN_MESSAGE_MAP(CAutoRunWaitDlg, CPuzzleDlg)
ON_WM_TIMER()
END_MESSAGE_MAP()

void CAutoRunWaitDlg::OnThreadEnd(CWorkerThread* pThread) {
    CPuzzleDlg::OnThreadEnd(pThread);
    // Only the first thread end starts the measurement.
    if (!m_started.load()) {
        m_startWallNs = NowNs();
        m_startCpuNs = ProcessCpuNs();
        m_startWaits = ProcessWaits();
        // Set last, so that whoever sees the flag also sees the three start values.
        m_started.store(true);
    }
}

void CAutoRunWaitDlg::OnTimer(UINT_PTR nIDEvent) {
    // Other timers, and expiries before the start or after the measurement, get the normal
    // handling.
    if (nIDEvent != TimerId() || !m_started.load() || m_figures.measured) {
        CPuzzleDlg::OnTimer(nIDEvent);
        return;
    }
    m_figures.wallMs = static_cast<double>(NowNs() - m_startWallNs) / 1e6;
    m_figures.cpuMs = static_cast<double>(ProcessCpuNs() - m_startCpuNs) / 1e6;
    m_figures.waits = ProcessWaits() - m_startWaits;
    m_figures.measured = true;
    KillTimer(nIDEvent);
    // Ends the modal loop, so the caller's DoModal returns and Result can be read.
    OnCancel();
}

} // namespace mosaiq_bench

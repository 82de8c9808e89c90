// The program's start-up up to its first paint: the same entry point, resources and
// application flow as mosaiq itself, with a dialog that reports its first paint on
// standard output ("first_paint_ns <steady clock> main_ns <steady clock>") and ends the
// process there. Run by bench_app, which measures from before it spawns the process.

#include "bench/app/ProbeDialogs.h"
#include "platform/window/Afx.h"
#include "res/Resources.h"

#include <cstdio>
#include <cstdlib>

namespace {

std::int64_t g_mainNs = 0;

void ReportAndEnd(std::int64_t paintNs) {
    std::printf("first_paint_ns %lld main_ns %lld\n", static_cast<long long>(paintNs),
                static_cast<long long>(g_mainNs));
    std::fflush(stdout);
    // Start-up ends here; the close is no part of it.
    std::_Exit(0);
}

class CStartupProbeApp : public CWinApp {
public:
    BOOL InitInstance() override {
        mosaiq_bench::CFirstPaintDlg dlg;
        dlg.m_pfnOnFirstPaint = &ReportAndEnd;
        m_pMainWnd = &dlg;
        dlg.DoModal();
        m_pMainWnd = nullptr;
        return FALSE;
    }
};

CStartupProbeApp theProbeApp;

} // namespace

int main(int argc, char** argv) {
    g_mainNs = mosaiq_bench::NowNs();
    RegisterMosaiqResources();
    return AfxWinMain(argc, argv);
}

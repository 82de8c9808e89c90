#include "threads/TileSolution.h"

namespace {
// True when the event is present and signalled; never blocks.
bool IsSignalled(HANDLE event) noexcept {
    return event != nullptr && WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}

// Clears the running event on every way out of the solve, a throw included, so the
// object is idle again before OnThreadEnd goes out.
class CRunningEdge {
public:
    explicit CRunningEdge(HANDLE running) noexcept : m_running(running) {
        if (m_running != nullptr) {
            SetEvent(m_running);
        }
    }
    ~CRunningEdge() {
        if (m_running != nullptr) {
            ResetEvent(m_running);
        }
    }
    CRunningEdge(const CRunningEdge&) = delete;
    CRunningEdge& operator=(const CRunningEdge&) = delete;

private:
    HANDLE m_running;
};
} // namespace

CTileSolution::CTileSolution() {
    // The names are labels only: each object gets events of its own, so neither a
    // second object nor a second instance of the program shares these states.
    m_hRunning.Attach(CreateEventA(nullptr, TRUE, FALSE, "CTileSolutionThreadIsRunning"));
    m_hCancel.Attach(CreateEventA(nullptr, TRUE, FALSE, "CTileSolutionIsCancle"));
}

CTileSolution::~CTileSolution() {
    m_hRunning.Close();
    m_hCancel.Close();
}

int CTileSolution::IsIdle() {
    return IsSignalled(m_hRunning) ? 0 : 1;
}

HRESULT CTileSolution::Cancel() {
    if (m_hCancel.Get() != nullptr) {
        SetEvent(m_hCancel);
    }
    return S_OK;
}

int CTileSolution::ShouldContinue() {
    return IsSignalled(m_hCancel) ? 0 : 1;
}

HRESULT CTileSolution::DoWork() {
    CRunningEdge running(m_hRunning);
    m_threadEvents.NotifyThreadStatus(this);
    m_threadEvents.NotifyWorkBegin(this);
    Solve();
    return S_OK;
}

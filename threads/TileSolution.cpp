#include "threads/TileSolution.h"

#include <utility>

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
        m_bStop.store(true);
    }
    return S_OK;
}

int CTileSolution::ShouldContinue() {
    return IsSignalled(m_hCancel) ? 0 : 1;
}

HRESULT CTileSolution::DoWork() {
    CRunningEdge running(m_hRunning);
    // A request made before this point (the owner resets the event before Start) is
    // seen here: the flag is cleared first and then set again from the event.
    m_bStop.store(false);
    if (IsSignalled(m_hCancel)) {
        m_bStop.store(true);
    }
    m_threadEvents.NotifyThreadStatus(this);
    m_threadEvents.NotifyWorkBegin(this);
    if (m_mode == SolveMode::Strategy) {
        Solve();
    } else {
        SolveFewest();
    }
    return S_OK;
}

void CTileSolution::SolveFewest() {
    m_fewestPath.clear();
    m_bFewestPathFound = false;
    if (m_pBoard == nullptr) {
        return;
    }
    OptimalResult result;
    {
        m_bSearching.store(true);
        struct SearchEdge {
            std::atomic<bool>& searching;
            ~SearchEdge() { searching.store(false); }
        } edge{m_bSearching};
        result = SolveOptimal(m_pBoard, m_nBoardRows, m_nBoardCols, m_bStop);
    }
    if (result.status == OptimalStatus::Stopped) {
        return;
    }
    if (result.status == OptimalStatus::TooLarge) {
        if (m_mode == SolveMode::FewestMoves) {
            Solve();
        }
        return;
    }
    // Solved: a shortest path; Unsolvable: the path CTileSolver takes.
    m_fewestPath = std::move(result.moves);
    m_bFewestPathFound = true;
    if (m_mode != SolveMode::FewestMoves) {
        return;
    }
    if (result.status == OptimalStatus::Unsolvable) {
        Solve();
        return;
    }
    // Each move as CTileSolver makes it: reported while the board still shows the old
    // position, then made on the board.
    const std::int32_t cols = m_nBoardCols;
    std::int32_t* blank = m_pBoard;
    while (*blank != 0) {
        ++blank;
    }
    for (const SolverMove& move : m_fewestPath) {
        if (ShouldContinue() == 0) {
            break;
        }
        m_moveEvents.NotifyTileMove(move.row, move.col);
        std::int32_t* const tile = m_pBoard + (move.row * cols + move.col);
        *blank = *tile;
        *tile = 0;
        blank = tile;
    }
    m_pBlank = blank;
}

#pragma once
// Listens on both lists of the solution thread ahead of the dialog (registered before it
// opens), so it sees each notification just before the dialog handles it. It counts them
// for the moments the driver aims at, and checks the board at every move the solver
// reports, on the worker thread, where reading g_board races with nothing.

#include "threads/IThreadEvents.h"
#include "board/ITileMoveEvents.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace mosaiq_stress {

class SolveObserver final : public IThreadEvents, public ITileMoveEvents {
public:
    enum Last { kNone, kBegin, kWork, kMove, kEnd };

    void OnThreadStatus(CWorkerThread*) override {}
    void OnThreadBegin(CWorkerThread*) override {
        ++threadBegins;
        last = kBegin;
    }
    void OnWorkBegin(CWorkerThread*) override {
        ++workBegins;
        last = kWork;
    }
    void OnThreadEnd(CWorkerThread*) override {
        ++threadEnds;
        last = kEnd;
    }
    void OnTileMove(std::int32_t row, std::int32_t col) override;

    // The first problem seen since the last call, or empty.
    std::string TakeProblem();

    std::atomic<int> threadBegins{0};
    std::atomic<int> workBegins{0};
    std::atomic<int> threadEnds{0};
    std::atomic<int> moves{0};
    std::atomic<Last> last{kNone};

private:
    void Report(const std::string& problem);

    std::mutex m_mutex;
    std::string m_problem;
};

} // namespace mosaiq_stress

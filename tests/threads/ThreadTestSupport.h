#pragma once
// Listener and hand-shake helpers shared by the worker-thread tests.

#include "tests/kernel/KernelTestSupport.h"
#include "threads/WorkerThread.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <ostream>
#include <thread>
#include <vector>

namespace threadtest {

enum class Ev { Status, Begin, WorkBegin, Move, End };

inline const char* Name(Ev ev) {
    switch (ev) {
    case Ev::Status:
        return "Status";
    case Ev::Begin:
        return "Begin";
    case Ev::WorkBegin:
        return "WorkBegin";
    case Ev::Move:
        return "Move";
    case Ev::End:
        return "End";
    }
    return "?";
}
inline std::ostream& operator<<(std::ostream& out, Ev ev) {
    return out << Name(ev);
}

// One notification as a listener saw it.
struct Record {
    Ev ev;
    std::thread::id thread; // the thread that delivered it
    int idle;               // IsIdle of the notifying object while it was delivered
    CWorkerThread* sender;  // null for moves
    std::int32_t row;
    std::int32_t col;
};

// A latch that opens once and stays open; used to make threads meet without sleeping.
class Gate {
public:
    void Open() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }
    void Wait() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_open; });
    }
    bool IsOpen() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_open;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

// Records every notification of both lists with its thread and the object's IsIdle at
// that moment. An optional hook runs after each record, on the notifying thread.
class Recorder : public IThreadEvents, public ITileMoveEvents {
public:
    explicit Recorder(CThread& idleSource) : m_idleSource(idleSource) {}

    void OnThreadStatus(CWorkerThread* thread) override { Add(Ev::Status, thread); }
    void OnThreadBegin(CWorkerThread* thread) override { Add(Ev::Begin, thread); }
    void OnWorkBegin(CWorkerThread* thread) override { Add(Ev::WorkBegin, thread); }
    void OnThreadEnd(CWorkerThread* thread) override { Add(Ev::End, thread); }
    void OnTileMove(std::int32_t row, std::int32_t col) override {
        Add(Ev::Move, nullptr, row, col);
    }

    std::function<void(const Record&)> hook;

    std::vector<Record> Records() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_records;
    }
    std::vector<Ev> Kinds() {
        std::vector<Ev> kinds;
        for (const Record& record : Records()) {
            kinds.push_back(record.ev);
        }
        return kinds;
    }

private:
    void Add(Ev ev, CWorkerThread* sender, std::int32_t row = 0, std::int32_t col = 0) {
        Record record{ev, std::this_thread::get_id(), m_idleSource.IsIdle(), sender, row, col};
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_records.push_back(record);
        }
        if (hook) {
            hook(record);
        }
    }

    CThread& m_idleSource;
    std::mutex m_mutex;
    std::vector<Record> m_records;
};

inline DWORD ExitCodeOf(HANDLE thread) {
    DWORD code = 0xDEADBEEFu;
    if (!GetExitCodeThread(thread, &code)) {
        return 0xDEADBEEFu;
    }
    return code;
}

} // namespace threadtest

#pragma once
// The kernel objects behind the handles, and the hooks the test support fills in. Private
// to platform/kernel and its test support (tests/kernel/KernelTestSupport.h); the program
// sees only Kernel.h.

#include "platform/kernel/Kernel.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace kernel {

namespace detail {
// Kernel objects alive now.
extern std::atomic<std::size_t> g_liveObjects;
// Asked before every thread creation when set: true makes the creation fail as if the
// system could create no thread. The program never sets it.
extern std::atomic<bool (*)()> g_refuseThreadCreation;
// Replaces the receiver of OutputDebugStringA (an empty function restores the default,
// standard error while a debugger is attached); returns the previous one.
using DebugOutputSink = std::function<void(const char* text)>;
DebugOutputSink ReplaceDebugOutputSink(DebugOutputSink sink);
} // namespace detail

// The state every handle refers to. The last CloseHandle (or, for a thread, the end of
// the thread, whichever comes later) destroys it.
class KernelObject {
public:
    explicit KernelObject(std::string name) : m_name(std::move(name)) { ++detail::g_liveObjects; }
    virtual ~KernelObject() { --detail::g_liveObjects; }
    KernelObject(const KernelObject&) = delete;
    KernelObject& operator=(const KernelObject&) = delete;

    void AddRef() { m_refs.fetch_add(1, std::memory_order_relaxed); }
    void Release() {
        if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete this;
        }
    }

    // The label given at creation, "" for none.
    const std::string& Name() const { return m_name; }

    // Waits until the object is signalled; false on time-out.
    bool Wait(DWORD milliseconds) {
        std::unique_lock lock(m_mutex);
        auto signalled = [this] { return IsSignalledLocked(); };
        if (milliseconds == INFINITE) {
            m_changed.wait(lock, signalled);
        } else if (!m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), signalled)) {
            return false;
        }
        ConsumeLocked();
        return true;
    }

protected:
    virtual bool IsSignalledLocked() const = 0;
    virtual void ConsumeLocked() {}

    std::mutex m_mutex;
    std::condition_variable m_changed;

private:
    std::atomic<int> m_refs{1};
    std::string m_name;
};

class EventObject final : public KernelObject {
public:
    EventObject(std::string name, bool manualReset, bool signalled)
        : KernelObject(std::move(name)), m_manualReset(manualReset), m_signalled(signalled) {}

    void Set() {
        {
            std::lock_guard lock(m_mutex);
            m_signalled = true;
        }
        m_changed.notify_all();
    }
    void Reset() {
        std::lock_guard lock(m_mutex);
        m_signalled = false;
    }

private:
    bool IsSignalledLocked() const override { return m_signalled; }
    void ConsumeLocked() override {
        if (!m_manualReset) {
            m_signalled = false;
        }
    }

    const bool m_manualReset;
    bool m_signalled;
};

// Thrown by _endthreadex to unwind the calling thread to its start routine.
struct ThreadExit {
    unsigned exitCode;
};

class ThreadObject final : public KernelObject {
public:
    explicit ThreadObject(bool suspended) : KernelObject(""), m_suspended(suspended) {}

    ~ThreadObject() override {
        if (m_thread.joinable()) {
            // The last reference is dropped either by the thread itself as it ends, or
            // by a CloseHandle after the thread has finished its routine.
            if (m_thread.get_id() == std::this_thread::get_id()) {
                m_thread.detach();
            } else {
                m_thread.join();
            }
        }
    }

    void Launch(_beginthreadex_proc_type proc, void* argument) {
        m_thread = std::thread(&ThreadObject::Run, this, proc, argument);
    }

    DWORD Resume() {
        std::lock_guard lock(m_mutex);
        DWORD previous = m_suspended ? 1 : 0;
        m_suspended = false;
        m_changed.notify_all();
        return previous;
    }

    // The routine's result once the thread has ended; nothing while it runs.
    std::optional<DWORD> ExitCode() {
        std::lock_guard lock(m_mutex);
        return m_finished ? std::optional<DWORD>(m_exitCode) : std::nullopt;
    }

private:
    bool IsSignalledLocked() const override { return m_finished; }

    void Run(_beginthreadex_proc_type proc, void* argument) {
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return !m_suspended; });
        }
        unsigned exitCode = 0;
        try {
            exitCode = proc(argument);
        } catch (const ThreadExit& exit) {
            exitCode = exit.exitCode;
        }
        {
            std::lock_guard lock(m_mutex);
            m_exitCode = exitCode;
            m_finished = true;
        }
        m_changed.notify_all();
        Release(); // the thread's own reference
    }

    std::thread m_thread;
    bool m_suspended;
    bool m_finished = false;
    DWORD m_exitCode = 0;
};

} // namespace kernel

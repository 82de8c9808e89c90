#include "platform/kernel/Kernel.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <new>
#include <string>
#include <system_error>
#include <thread>

namespace kernel {

namespace {
std::atomic<std::size_t> g_liveObjects{0};
std::atomic<int> g_failThreadCreations{0};
thread_local DWORD t_lastError = ERROR_SUCCESS;
} // namespace

// The state every handle refers to. The last CloseHandle (or, for a thread, the end of
// the thread, whichever comes later) destroys it.
class KernelObject {
public:
    explicit KernelObject(std::string name) : m_name(std::move(name)) { ++g_liveObjects; }
    virtual ~KernelObject() { --g_liveObjects; }
    KernelObject(const KernelObject&) = delete;
    KernelObject& operator=(const KernelObject&) = delete;

    void AddRef() { m_refs.fetch_add(1, std::memory_order_relaxed); }
    void Release() {
        if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete this;
        }
    }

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
    ThreadObject(bool suspended) : KernelObject(""), m_suspended(suspended) {}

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

    DWORD ExitCode() {
        std::lock_guard lock(m_mutex);
        return m_finished ? m_exitCode : STILL_ACTIVE;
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
    DWORD m_exitCode = STILL_ACTIVE;
};

void FailThreadCreationForTesting(int count) {
    g_failThreadCreations.store(count);
}

std::size_t LiveKernelObjectCount() {
    return g_liveObjects.load();
}

} // namespace kernel

using kernel::EventObject;
using kernel::ThreadObject;

namespace {
std::recursive_mutex& MutexOf(LPCRITICAL_SECTION section) {
    return *std::launder(reinterpret_cast<std::recursive_mutex*>(section->storage));
}
} // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION section) {
    ::new (static_cast<void*>(section->storage)) std::recursive_mutex();
}
void EnterCriticalSection(LPCRITICAL_SECTION section) {
    MutexOf(section).lock();
}
void LeaveCriticalSection(LPCRITICAL_SECTION section) {
    MutexOf(section).unlock();
}
void DeleteCriticalSection(LPCRITICAL_SECTION section) {
    MutexOf(section).~recursive_mutex();
}

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR name) {
    try {
        return new EventObject(name ? name : "", manualReset != FALSE, initialState != FALSE);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

BOOL SetEvent(HANDLE event) {
    auto* object = dynamic_cast<EventObject*>(event);
    if (object == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    object->Set();
    return TRUE;
}

BOOL ResetEvent(HANDLE event) {
    auto* object = dynamic_cast<EventObject*>(event);
    if (object == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    object->Reset();
    return TRUE;
}

BOOL CloseHandle(HANDLE object) {
    if (object == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    object->Release();
    return TRUE;
}

HANDLE DuplicateKernelHandle(HANDLE object) {
    if (object != nullptr) {
        object->AddRef();
    }
    return object;
}

const char* GetKernelObjectName(HANDLE object) {
    return object != nullptr ? object->Name().c_str() : "";
}

DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds) {
    if (object == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    return object->Wait(milliseconds) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

std::uintptr_t _beginthreadex(void*, unsigned, _beginthreadex_proc_type proc, void* argument,
                              unsigned initFlags, unsigned* threadId) {
    if (proc == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    int failures = kernel::g_failThreadCreations.load();
    while (failures > 0 &&
           !kernel::g_failThreadCreations.compare_exchange_weak(failures, failures - 1)) {
    }
    if (failures > 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    ThreadObject* thread = nullptr;
    try {
        thread = new ThreadObject((initFlags & CREATE_SUSPENDED) != 0);
        thread->AddRef(); // one reference for the handle, one for the running thread
        thread->Launch(proc, argument);
    } catch (const std::exception&) {
        if (thread != nullptr) {
            thread->Release();
            thread->Release();
        }
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    if (threadId != nullptr) {
        static std::atomic<unsigned> nextId{1};
        *threadId = nextId.fetch_add(1);
    }
    return reinterpret_cast<std::uintptr_t>(static_cast<HANDLE>(thread));
}

void _endthreadex(unsigned exitCode) {
    throw kernel::ThreadExit{exitCode};
}

DWORD ResumeThread(HANDLE thread) {
    auto* object = dynamic_cast<ThreadObject*>(thread);
    if (object == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return static_cast<DWORD>(-1);
    }
    return object->Resume();
}

BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode) {
    auto* object = dynamic_cast<ThreadObject*>(thread);
    if (object == nullptr || exitCode == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *exitCode = object->ExitCode();
    return TRUE;
}

BOOL TerminateThread(HANDLE, DWORD) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
}

void Sleep(DWORD milliseconds) {
    if (milliseconds == 0) {
        std::this_thread::yield();
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
}

DWORD GetTickCount() {
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    return static_cast<DWORD>(ms);
}

DWORD GetLastError() {
    return kernel::t_lastError;
}
void SetLastError(DWORD error) {
    kernel::t_lastError = error;
}

namespace {
bool DebuggerAttached() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("TracerPid:", 0) == 0) {
            return std::stol(line.substr(10)) != 0;
        }
    }
    return false;
}

void DefaultDebugOutput(const char* text) {
    static const bool attached = DebuggerAttached();
    if (attached) {
        std::fputs(text, stderr);
    }
}

std::mutex g_sinkMutex;
DebugOutputSink g_sink;
} // namespace

void OutputDebugStringA(LPCSTR text) {
    if (text == nullptr) {
        return;
    }
    std::lock_guard lock(g_sinkMutex);
    if (g_sink) {
        g_sink(text);
    } else {
        DefaultDebugOutput(text);
    }
}

DebugOutputSink SetDebugOutputSink(DebugOutputSink sink) {
    std::lock_guard lock(g_sinkMutex);
    DebugOutputSink previous = std::move(g_sink);
    g_sink = std::move(sink);
    return previous;
}

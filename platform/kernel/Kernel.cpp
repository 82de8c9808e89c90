/*
 * Carries out the Win32-named kernel calls with C++ standard library types and, for the debugger
 * check and the program's path, Linux's /proc. A handle is a pointer to a reference-counted
 * KernelObject: creation hands out the first reference, DuplicateKernelHandle adds one and
 * CloseHandle drops one. Calls for one kind of object find it by dynamic_cast, while waiting and
 * closing work on the base class. A thread holds a second reference to its own object until its
 * routine ends, so its handle may be closed while it runs.
 */
#include "platform/kernel/Kernel.h"

#include "platform/kernel/detail/KernelObjects.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <thread>

namespace kernel::detail {
std::atomic<std::size_t> g_liveObjects{0};
std::atomic<bool (*)()> g_refuseThreadCreation{nullptr};
} // namespace kernel::detail

using kernel::EventObject;
using kernel::ThreadObject;

namespace {
// Valid only between InitializeCriticalSection and DeleteCriticalSection, while a mutex built by
// placement new lives in the raw bytes.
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
        return nullptr;
    }
}

BOOL SetEvent(HANDLE event) {
    // The cast gives null for a null handle and for a thread's handle, so both return FALSE.
    auto* object = dynamic_cast<EventObject*>(event);
    if (object == nullptr) {
        return FALSE;
    }
    object->Set();
    return TRUE;
}

BOOL ResetEvent(HANDLE event) {
    auto* object = dynamic_cast<EventObject*>(event);
    if (object == nullptr) {
        return FALSE;
    }
    object->Reset();
    return TRUE;
}

BOOL CloseHandle(HANDLE object) {
    if (object == nullptr) {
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

DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds) {
    if (object == nullptr) {
        return WAIT_FAILED;
    }
    // A successful wait also resets an auto-reset event, so one Set lets one waiter through.
    return object->Wait(milliseconds) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

std::uintptr_t _beginthreadex(void*, unsigned, _beginthreadex_proc_type proc, void* argument,
                              unsigned initFlags, unsigned* threadId) {
    if (proc == nullptr) {
        return 0;
    }
    // Loaded once, so the pointer tested is the pointer called.
    if (bool (*refuse)() = kernel::detail::g_refuseThreadCreation.load(); refuse && refuse()) {
        return 0;
    }
    ThreadObject* thread = nullptr;
    try {
        thread = new ThreadObject((initFlags & CREATE_SUSPENDED) != 0);
        // Must come before Launch: a short routine can end and drop its reference before Launch
        // returns.
        thread->AddRef(); // one reference for the handle, one for the running thread
        thread->Launch(proc, argument);
    } catch (const std::exception&) {
        // No thread runs here to drop its own reference, so both are released, 2 to 0, which
        // destroys the object.
        if (thread != nullptr) {
            thread->Release();
            thread->Release();
        }
        return 0;
    }
    if (threadId != nullptr) {
        static std::atomic<unsigned> nextId{1};
        *threadId = nextId.fetch_add(1);
    }
    return reinterpret_cast<std::uintptr_t>(static_cast<HANDLE>(thread));
}

void _endthreadex(unsigned exitCode) {
    // ThreadObject::Run catches this. A catch (...) in the thread's routine must rethrow it, or
    // the thread does not end here.
    throw kernel::ThreadExit{exitCode};
}

DWORD ResumeThread(HANDLE thread) {
    auto* object = dynamic_cast<ThreadObject*>(thread);
    if (object == nullptr) {
        return static_cast<DWORD>(-1);
    }
    return object->Resume();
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
    // Keeps the low 32 bits, so the count wraps after about 49.7 days; the unsigned difference of
    // two readings stays right across one wrap.
    return static_cast<DWORD>(ms);
}

namespace {
bool DebuggerAttached() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("TracerPid:", 0) == 0) {
            // "TracerPid:" is 10 characters long, so the number starts after it; stol skips the
            // white space, and 0 means no tracer.
            return std::stol(line.substr(10)) != 0;
        }
    }
    return false;
}

void DefaultDebugOutput(const char* text) {
    // Determined once, at the first default output; a debugger attached later is not noticed.
    static const bool attached = DebuggerAttached();
    if (attached) {
        std::fputs(text, stderr);
    }
}

std::mutex g_sinkMutex;
kernel::detail::DebugOutputSink g_sink;
} // namespace

void OutputDebugStringA(LPCSTR text) {
    if (text == nullptr) {
        return;
    }
    // Held while the sink runs, so a sink must not call OutputDebugStringA or
    // ReplaceDebugOutputSink: the mutex is not recursive.
    std::lock_guard lock(g_sinkMutex);
    if (g_sink) {
        g_sink(text);
    } else {
        DefaultDebugOutput(text);
    }
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
    if (module != nullptr || fileName == nullptr || size == 0) {
        return 0;
    }
    std::error_code failed;
    const std::string path = std::filesystem::read_symlink("/proc/self/exe", failed).string();
    if (failed || path.empty()) {
        fileName[0] = '\0';
        return 0;
    }
    // Leaves room for the NUL: with size 5, a 10-character path is cut to 4 and returns 5, while a
    // 4-character path fits and returns 4.
    const std::size_t length = std::min<std::size_t>(path.size(), size - 1);
    path.copy(fileName, length);
    fileName[length] = '\0';
    return length < path.size() ? size : static_cast<DWORD>(length);
}

kernel::detail::DebugOutputSink
kernel::detail::ReplaceDebugOutputSink(kernel::detail::DebugOutputSink sink) {
    std::lock_guard lock(g_sinkMutex);
    DebugOutputSink previous = std::move(g_sink);
    g_sink = std::move(sink);
    return previous;
}

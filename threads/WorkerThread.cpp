/*
 * Starts threads on an object's ThreadMain, keeps duplicate handles to them and joins them on
 * request. Start creates a thread whose entry point, ThreadProc, calls back into ThreadMain; the
 * worker's version runs DoWork between a begin and an end notification. Start and
 * WaitForAllThreads share m_started under m_startedLock, and both first drop the threads that have
 * ended. To start again the owner must close m_thread first, and it must join before destroying
 * the object.
 */
#include "threads/WorkerThread.h"

#include <algorithm>
#include <chrono>

namespace {
// The object whose ThreadMain the calling thread runs, if any; lets WaitForAllThreads
// refuse to wait for the thread it is called on.
thread_local const CThread* t_runningObject = nullptr;
} // namespace

// ---- CHandleHolder

CHandleHolder::~CHandleHolder() {
    CHandleHolder::Close();
}

void CHandleHolder::Close() noexcept {
    if (m_handle != nullptr) {
        CloseHandle(m_handle);
    }
    m_handle = nullptr;
}

void CHandleHolder::Attach(HANDLE handle) noexcept {
    // Attaching the handle already held does nothing; closing it first would leave the holder with
    // a closed handle.
    if (handle != m_handle) {
        Close();
        m_handle = handle;
    }
}

// ---- CThread

CThread::~CThread() {
    for (HANDLE thread : m_started) {
        CloseHandle(thread);
    }
}

HRESULT CThread::Start(const THREAD_START_INFO* info) noexcept {
    try {
        const DWORD creationFlags = info != nullptr ? info->dwCreationFlags : 0;
        const DWORD stackSize = info != nullptr ? info->dwStackSize : 0;
        LPSECURITY_ATTRIBUTES security = info != nullptr ? info->pSecurity : nullptr;

        // m_thread is not cleared when its thread ends, so a second Start fails until the owner
        // closes it. _com_issue_error throws a _com_error, which the handler below turns into the
        // returned HRESULT.
        if (m_thread.Get() != nullptr) {
            _com_issue_error(THREAD_E_ALREADYSTARTED);
        }

        // Held from before the creation until the handle is recorded, so a concurrent
        // WaitForAllThreads cannot take its list in between and miss the new thread.
        std::lock_guard<std::mutex> guard(m_startedLock);
        PruneEndedThreadsLocked();
        // Room for the new thread's reference is made before the thread exists, so a
        // thread that was created is always recorded for the join.
        m_started.reserve(m_started.size() + 1);

        const std::uintptr_t value =
            _beginthreadex(security, stackSize, &CThread::ThreadProc, this, creationFlags, nullptr);
        m_thread.Attach(HandleFromThreadValue(value));
        if (value == 0) {
            _com_issue_error(E_UNEXPECTED);
        }
        if (HANDLE own = DuplicateKernelHandle(m_thread.Get())) {
            m_started.push_back(own);
        }
        return S_OK;
    } catch (const _com_error& error) {
        return error.Error();
    } catch (...) {
        return E_UNEXPECTED;
    }
}

DWORD CThread::WaitForAllThreads(DWORD milliseconds) noexcept {
    // ThreadProc sets t_runningObject, so this matches only on a thread that is running this very
    // object.
    if (t_runningObject == this) {
        return WAIT_FAILED;
    }
    using Clock = std::chrono::steady_clock;
    // One deadline covers all the threads together: with 500 ms, if the first thread takes 300 ms
    // to end, the second gets about 200 ms.
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);

    // Wait on references of our own, so the lock is not held while waiting and a
    // concurrent Start or prune cannot close a handle under the wait.
    std::vector<CHandleHolder> pending;
    {
        std::lock_guard<std::mutex> guard(m_startedLock);
        PruneEndedThreadsLocked();
        try {
            pending = std::vector<CHandleHolder>(m_started.size());
        } catch (...) {
            return WAIT_FAILED;
        }
        for (std::size_t i = 0; i < m_started.size(); ++i) {
            pending[i].Attach(DuplicateKernelHandle(m_started[i]));
        }
    }

    DWORD result = WAIT_OBJECT_0;
    for (const CHandleHolder& thread : pending) {
        // A handle that could not be duplicated cannot be waited on; the failure is remembered
        // while the other threads are still joined.
        if (thread.Get() == nullptr) {
            result = WAIT_FAILED;
            continue;
        }
        DWORD wait = 0;
        if (milliseconds == INFINITE) {
            wait = INFINITE;
        } else {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            // Clamped at 0, because a negative remainder would become a huge unsigned wait. Once
            // the deadline has passed, the remaining threads are merely polled.
            wait = static_cast<DWORD>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
        }
        const DWORD waited = WaitForSingleObject(thread, wait);
        if (waited == WAIT_TIMEOUT) {
            return WAIT_TIMEOUT;
        }
        if (waited != WAIT_OBJECT_0) {
            result = WAIT_FAILED;
        }
    }

    // Drops the references to the threads just joined. Threads started after the list was copied
    // were not waited for and stay recorded if still running.
    std::lock_guard<std::mutex> guard(m_startedLock);
    PruneEndedThreadsLocked();
    return result;
}

void CThread::PruneEndedThreadsLocked() noexcept {
    auto ended = [](HANDLE thread) {
        // A thread handle is signalled once its thread has ended, so a zero time-out tests for
        // that without blocking.
        if (WaitForSingleObject(thread, 0) != WAIT_OBJECT_0) {
            return false;
        }
        CloseHandle(thread);
        return true;
    };
    // remove_if applies the predicate exactly once to each element, so each ended thread's handle
    // is closed once and erased in the same pass.
    m_started.erase(std::remove_if(m_started.begin(), m_started.end(), ended), m_started.end());
}

unsigned CThread::ThreadProc(void* argument) {
    if (argument == nullptr) {
        return static_cast<unsigned>(E_POINTER);
    }
    auto* self = static_cast<CThread*>(argument);
    t_runningObject = self;
    HRESULT result = S_OK;
    try {
        result = self->ThreadMain();
    } catch (...) {
        // _endthreadex is called outside the handler's try block on purpose: it unwinds
        // the stack, which a catch-all here must not intercept.
        result = S_OK;
    }
    // Cleared here because _endthreadex does not return.
    t_runningObject = nullptr;
    _endthreadex(static_cast<unsigned>(result));
}

// ---- CWorkerThread

HRESULT CWorkerThread::ThreadMain() {
    try {
        if (FAILED(FireThreadBegin())) {
            m_threadEvents.NotifyThreadStatus(this);
            return FireThreadEnd();
        }
        try {
            // Only an exception counts as failed work here; the HRESULT that DoWork returns is not
            // examined.
            DoWork();
        } catch (...) {
            m_threadEvents.NotifyThreadStatus(this);
        }
        return FireThreadEnd();
    } catch (...) {
        return E_UNEXPECTED;
    }
}

int CWorkerThread::IsIdle() {
    return m_threadEvents.StatusFired() ? 0 : 1;
}

CWorkerThread::~CWorkerThread() = default;

HRESULT CWorkerThread::FireThreadBegin() {
    try {
        m_threadEvents.NotifyThreadBegin(this);
        return S_OK;
    } catch (...) {
        // A throwing listener becomes a failure code, which ThreadMain takes as a failed begin
        // step and so skips DoWork.
        return E_UNEXPECTED;
    }
}

HRESULT CWorkerThread::FireThreadEnd() {
    try {
        m_threadEvents.NotifyThreadEnd(this);
        return S_OK;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

// Hides the non-virtual CThread::Start instead of overriding it: a call through a CThread
// reference runs the base version and notifies nobody.
HRESULT CWorkerThread::Start(const THREAD_START_INFO* info) noexcept {
    const HRESULT result = CThread::Start(info);
    if (SUCCEEDED(result)) {
        return S_OK;
    }
    try {
        // Sent for every failure, THREAD_E_ALREADYSTARTED included. A listener's exception is
        // swallowed, since leaving a noexcept function would terminate the program.
        m_threadEvents.NotifyThreadStatus(this);
    } catch (...) {
    }
    return result;
}

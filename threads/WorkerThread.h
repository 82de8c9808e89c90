#pragma once
// One background thread per object: CThread starts the platform thread and keeps its
// handle, CWorkerThread runs a fixed main routine (begin step, work, end step) and
// reports it to the listeners of its thread-event list. Every operation reports its
// outcome as an HRESULT; no exception leaves any of them.

#include "platform/kernel/HResult.h"
#include "platform/kernel/Kernel.h"
#include "threads/EventList.h"

#include <mutex>
#include <vector>

// Owns one kernel handle; null means none.
class CHandleHolder {
public:
    CHandleHolder() noexcept = default;
    explicit CHandleHolder(HANDLE handle) noexcept : m_handle(handle) {}
    virtual ~CHandleHolder();
    CHandleHolder(const CHandleHolder&) = delete;
    CHandleHolder& operator=(const CHandleHolder&) = delete;

    // Closes the handle if there is one; the holder is empty afterwards in any case.
    virtual void Close() noexcept;

    // Closes the handle held so far and takes ownership of another one.
    void Attach(HANDLE handle) noexcept;
    HANDLE Get() const noexcept { return m_handle; }
    operator HANDLE() const noexcept { return m_handle; }

private:
    HANDLE m_handle = nullptr;
};

// Optional creation record of Start. No record means: run at once, default stack, no
// security attributes.
struct THREAD_START_INFO {
    DWORD dwCreationFlags = 0;
    DWORD dwStackSize = 0;
    LPSECURITY_ATTRIBUTES pSecurity = nullptr;
};

class CThread {
public:
    CThread() = default;
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // Runs on the new thread; the result becomes the thread's exit code.
    virtual HRESULT ThreadMain() = 0;
    // Exactly 1 when the object is idle and may be started, 0 while busy.
    virtual int IsIdle() = 0;
    virtual HRESULT Cancel() = 0;
    // Neither stops nor waits for a running thread: the owner joins first
    // (WaitForAllThreads), so no thread outlives the object it runs on.
    virtual ~CThread();

    // S_OK, THREAD_E_ALREADYSTARTED while m_thread holds a handle (whether or not its
    // thread still runs), or E_UNEXPECTED when no thread could be created.
    HRESULT Start(const THREAD_START_INFO* info = nullptr) noexcept;

    // Waits until every thread this object has started has ended, or the time-out has
    // passed. It keeps its own reference to each thread, so the owner may Close
    // m_thread and Start again while an earlier thread is still finishing.
    // WAIT_OBJECT_0 when all have ended, WAIT_TIMEOUT otherwise, WAIT_FAILED at once
    // when called on one of this object's own threads (it would wait for itself).
    DWORD WaitForAllThreads(DWORD milliseconds) noexcept;

    // The routine handed to _beginthreadex; argument is the CThread to run.
    static unsigned ThreadProc(void* argument);

    // The handle of the thread last started; it stays set after that thread has ended
    // until the owner calls Close on it.
    CHandleHolder m_thread;

private:
    // Drops the references to threads that have ended; m_startedLock must be held.
    void PruneEndedThreadsLocked() noexcept;

    std::mutex m_startedLock;
    std::vector<HANDLE> m_started; // own references, one per thread still to be joined
};

class CWorkerThread : public CThread {
public:
    CWorkerThread() = default;

    // Begin step, work, end step. A failing begin step skips the work; a throwing work
    // is reported with OnThreadStatus. Both still end with OnThreadEnd.
    HRESULT ThreadMain() override;
    // 1 until the first OnThreadStatus has been sent, 0 from then on.
    int IsIdle() override;
    ~CWorkerThread() override;
    // The first act of the worker thread: OnThreadBegin to the listeners.
    virtual HRESULT FireThreadBegin();
    // The last act of the worker thread: OnThreadEnd to the listeners.
    virtual HRESULT FireThreadEnd();
    virtual HRESULT DoWork() = 0;

    // As CThread::Start; on failure the listeners hear OnThreadStatus on the calling
    // thread before it returns.
    HRESULT Start(const THREAD_START_INFO* info = nullptr) noexcept;

    CThreadEventList m_threadEvents;
};

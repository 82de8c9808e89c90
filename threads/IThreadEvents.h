#pragma once
// Listener of a worker thread's life.

class CWorkerThread;

class IThreadEvents {
public:
    // The thread's status has changed; the listener may query the thread.
    virtual void OnThreadStatus(CWorkerThread* thread) = 0;
    // The worker thread has begun.
    virtual void OnThreadBegin(CWorkerThread* thread) = 0;
    // The work is starting.
    virtual void OnWorkBegin(CWorkerThread* thread) = 0;
    // The worker thread has finished.
    virtual void OnThreadEnd(CWorkerThread* thread) = 0;

protected:
    ~IThreadEvents() = default;
};

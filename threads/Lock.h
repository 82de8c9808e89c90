#pragma once
// A re-entrant lock over one critical section.

#include "platform/kernel/Kernel.h"

class CLock {
public:
    CLock() { InitializeCriticalSection(&m_section); }
    virtual ~CLock();
    CLock(const CLock&) = delete;
    CLock& operator=(const CLock&) = delete;

    virtual void Lock() { EnterCriticalSection(&m_section); }
    virtual void Unlock() { LeaveCriticalSection(&m_section); }

private:
    CRITICAL_SECTION m_section;
};

// Holds a CLock for one scope, released on every way out.
class CLockGuard {
public:
    explicit CLockGuard(CLock& lock) : m_lock(lock) { m_lock.Lock(); }
    ~CLockGuard() { m_lock.Unlock(); }
    CLockGuard(const CLockGuard&) = delete;
    CLockGuard& operator=(const CLockGuard&) = delete;

private:
    CLock& m_lock;
};

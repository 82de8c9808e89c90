#pragma once
// Listener lists: an ordered set of listener pointers of one interface, guarded by its
// own lock, which is held while the listeners of a notification run. The list never
// owns its listeners.

#include "board/ITileMoveEvents.h"
#include "platform/kernel/HResult.h"
#include "threads/IThreadEvents.h"
#include "threads/Lock.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <list>
#include <new>

template <class TListener> class CEventList {
public:
    CEventList() = default;
    CEventList(const CEventList&) = delete;
    CEventList& operator=(const CEventList&) = delete;

    // S_OK, E_INVALIDARG for null, CO_E_OBJISREG when already registered, or
    // E_UNEXPECTED when the element cannot be allocated.
    HRESULT Register(TListener* listener) {
        CLockGuard guard(m_lock);
        if (listener == nullptr) {
            return E_INVALIDARG;
        }
        if (Contains(listener)) {
            return CO_E_OBJISREG;
        }
        try {
            m_listeners.push_back(listener);
        } catch (...) {
            return E_UNEXPECTED;
        }
        return S_OK;
    }

    // S_OK, E_INVALIDARG for null, or CO_E_OBJNOTREG when not registered.
    HRESULT Unregister(TListener* listener) {
        CLockGuard guard(m_lock);
        if (listener == nullptr) {
            return E_INVALIDARG;
        }
        auto found = std::find(m_listeners.begin(), m_listeners.end(), listener);
        if (found == m_listeners.end()) {
            return CO_E_OBJNOTREG;
        }
        m_listeners.erase(found);
        return S_OK;
    }

protected:
    // Calls each listener, oldest first, under the lock; whatever a listener throws is
    // discarded and the walk goes on.
    template <class TCall> void Notify(TCall&& call) {
        CLockGuard guard(m_lock);
        NotifyLocked(call);
    }

    template <class TCall> void NotifyLocked(TCall& call) {
        for (TListener* listener : m_listeners) {
            try {
                call(listener);
            } catch (...) {
            }
        }
    }

    CLock& ListLock() { return m_lock; }

private:
    bool Contains(TListener* listener) const {
        return std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end();
    }

    // Declared before the lock, so the lock is destroyed first and the elements after.
    std::list<TListener*> m_listeners;
    CLock m_lock;
};

class CThreadEventList : public CEventList<IThreadEvents> {
public:
    void NotifyThreadStatus(CWorkerThread* thread) {
        CLockGuard guard(ListLock());
        m_statusFired.store(true, std::memory_order_release);
        auto call = [thread](IThreadEvents* listener) { listener->OnThreadStatus(thread); };
        NotifyLocked(call);
    }
    void NotifyThreadBegin(CWorkerThread* thread) {
        Notify([thread](IThreadEvents* listener) { listener->OnThreadBegin(thread); });
    }
    void NotifyWorkBegin(CWorkerThread* thread) {
        Notify([thread](IThreadEvents* listener) { listener->OnWorkBegin(thread); });
    }
    void NotifyThreadEnd(CWorkerThread* thread) {
        Notify([thread](IThreadEvents* listener) { listener->OnThreadEnd(thread); });
    }

    // Set by the first NotifyThreadStatus and never cleared; read without the lock.
    bool StatusFired() const { return m_statusFired.load(std::memory_order_acquire); }

    std::atomic<bool> m_statusFired{false};
};

class CTileMoveEventList : public CEventList<ITileMoveEvents> {
public:
    void NotifyTileMove(std::int32_t row, std::int32_t col) {
        Notify([row, col](ITileMoveEvents* listener) { listener->OnTileMove(row, col); });
    }
};

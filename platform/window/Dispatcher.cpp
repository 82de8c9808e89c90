// The user-interface thread and the hand-over of window operations from other threads.
// A caller off that thread queues its operation under a std::mutex, wakes the
// user-interface thread through an eventfd that a QSocketNotifier watches, and sleeps on a
// condition variable until the reply; no Qt function is ever called off that thread, and
// every hand-over is visible to ThreadSanitizer through the standard library.
//
// Fairness: each wake-up serves at most kBatch operations and goes back to the event
// loop, so input, paint and timers are served between a worker's calls however fast it
// makes them. Nobody spins: a caller sleeps until its reply, and the user-interface thread
// does not stay for a next call that may never come.

#include "platform/window/detail/Internal.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <chrono>

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <thread>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/eventfd.h>
#include <unistd.h>

namespace afx {
namespace {

class Dispatcher {
public:
    // False when the hand-over cannot be set up (no eventfd): nothing is started.
    bool Start() {
        int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (fd < 0) {
            return false;
        }
        m_fd = fd;
        m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, qApp);
        QObject::connect(m_notifier, &QSocketNotifier::activated, qApp, [this] { Drain(); });
        m_uiThread = std::this_thread::get_id();
        {
            std::lock_guard lock(m_mutex);
            m_refusing = false;
        }
        m_started.store(true, std::memory_order_release);
        return true;
    }

    bool Started() const { return m_started.load(std::memory_order_acquire); }

    // m_uiThread is written once, before m_started is released, and never again.
    bool IsUiThread() const {
        if (!Started()) {
            return true;
        }
        return m_uiThread == std::this_thread::get_id();
    }

    bool Run(const std::function<void()>& fn) {
        if (IsUiThread()) {
            fn();
            return true;
        }
        Request request{&fn, State::Queued, nullptr};
        bool wake = false;
        {
            std::lock_guard lock(m_mutex);
            if (m_refusing || m_fd < 0) {
                return false;
            }
            // Only the first call into an empty queue wakes the user-interface thread:
            // the calls behind it are served by the same wake-up (or by the re-armed one
            // of a used-up batch).
            wake = m_queue.empty();
            m_queue.push_back(&request);
            m_pending.fetch_add(1, std::memory_order_release);
        }
        if (wake) {
            Wake();
        }
        {
            std::unique_lock lock(m_mutex);
            m_replied.wait(lock, [&] { return Finished(request); });
        }
        if (request.error) {
            std::rethrow_exception(request.error);
        }
        return request.state == State::Done;
    }

    void Refuse() {
        std::lock_guard lock(m_mutex);
        m_refusing = true;
        for (Request* request : m_queue) {
            request->state = State::Refused;
        }
        m_queue.clear();
        m_pending.store(0, std::memory_order_release);
        m_replied.notify_all();
    }

    void Allow() {
        std::lock_guard lock(m_mutex);
        m_refusing = m_stopped;
    }

    // The toolkit is going away: refused for good, and the notifier (a child of the
    // application object) goes with it.
    void Stop() {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_refusing = true;
        m_notifier = nullptr;
    }

    int Pending() const {
        std::lock_guard lock(m_mutex);
        return static_cast<int>(m_queue.size());
    }

    bool Refusing() const {
        std::lock_guard lock(m_mutex);
        return m_refusing;
    }

private:
    // Operations served per wake-up before the event loop has its turn again.
    static constexpr int kBatch = 8;

    enum class State { Queued, Running, Done, Refused };
    // Lives on its caller's stack; state is guarded by m_mutex.
    struct Request {
        const std::function<void()>* fn;
        State state = State::Queued;
        std::exception_ptr error; // written before state becomes Done
    };

    static bool Finished(const Request& request) {
        return request.state == State::Done || request.state == State::Refused;
    }

    void Wake() {
        const std::uint64_t one = 1;
        // A full counter (never reached) still leaves the notifier readable.
        [[maybe_unused]] ssize_t written = ::write(m_fd, &one, sizeof one);
    }

    Request* Take() {
        if (m_pending.load(std::memory_order_acquire) == 0) {
            return nullptr;
        }
        std::lock_guard lock(m_mutex);
        if (m_queue.empty()) {
            return nullptr;
        }
        Request* request = m_queue.front();
        m_queue.pop_front();
        m_pending.fetch_sub(1, std::memory_order_release);
        request->state = State::Running;
        return request;
    }

    void Drain() {
        std::uint64_t count = 0;
        [[maybe_unused]] ssize_t got = ::read(m_fd, &count, sizeof count);
        for (int served = 0; served < kBatch; ++served) {
            Request* request = Take();
            if (request == nullptr) {
                return;
            }
            try {
                (*request->fn)();
            } catch (...) {
                request->error = std::current_exception();
            }
            {
                // The caller may return as soon as it sees Done: nothing of the request is
                // touched after this store. The wake-up comes after the lock is let go, so
                // the woken caller does not at once block on it again.
                std::lock_guard lock(m_mutex);
                request->state = State::Done;
            }
            m_replied.notify_all();
        }
        // The batch is used up with calls still waiting: come back for them once the
        // event loop has served whatever else is due.
        if (m_pending.load(std::memory_order_acquire) > 0) {
            Wake();
        }
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_replied;
    std::deque<Request*> m_queue;
    std::atomic<int> m_pending{0}; // m_queue's length, readable without the lock
    bool m_refusing = false;
    bool m_stopped = false;
    std::thread::id m_uiThread;
    std::atomic<bool> m_started{false};
    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr; // child of the application object
};

Dispatcher& TheDispatcher() {
    // Never destroyed: a worker still handing a call over while the process exits finds it
    // whole.
    static auto* const dispatcher = new Dispatcher;
    return *dispatcher;
}

} // namespace

namespace {
// Created by StartUi and deleted only by StopUi: a program that never stops the toolkit
// (a test) keeps it to the end of the process, since deleting it while statics are being
// destroyed would outlive the toolkit's own statics.
QApplication*& OwnApplication() {
    static QApplication* application = nullptr;
    return application;
}
} // namespace

const char*& DesktopFileName() {
    static const char* name = nullptr;
    return name;
}

bool StartUi(int& argc, char** argv) {
    if (UiStarted()) {
        return true;
    }
    if (QApplication::instance() == nullptr) {
        // The toolkit's own event loop wakes for a queued operation in tens of
        // microseconds where the GLib one takes hundreds; a slide makes one hand-over per
        // step. Nothing here needs GLib's loop. An explicit setting is left alone.
        if (qEnvironmentVariableIsEmpty("QT_NO_GLIB")) {
            qputenv("QT_NO_GLIB", "1");
        }
        // The application keeps references to its arguments for its whole life.
        static int s_argc = argc;
        static char** s_argv = argv;
        WatchToolkitStart(argc > 0 ? argv[0] : nullptr);
        OwnApplication() = new QApplication(s_argc, s_argv);
        ToolkitStarted();
    }
    QApplication::setQuitOnLastWindowClosed(false);
    if (DesktopFileName() != nullptr) {
        QGuiApplication::setDesktopFileName(QString::fromUtf8(DesktopFileName()));
    }
    InstallDialogInput();
    if (!TheDispatcher().Start()) {
        const int error = errno;
        std::fprintf(stderr, "%s: cannot set up the user-interface thread's hand-over: %s\n",
                     argc > 0 && argv[0] != nullptr ? argv[0] : "mosaiq", std::strerror(error));
        delete OwnApplication();
        OwnApplication() = nullptr;
        return false;
    }
    return true;
}

void StopUi() {
    AfxRefuseCrossThreadCalls();
    TheDispatcher().Stop();
    delete OwnApplication();
    OwnApplication() = nullptr;
}

bool UiStarted() {
    return TheDispatcher().Started();
}

bool OnUiThread() {
    return TheDispatcher().IsUiThread();
}

bool RunOnUi(const std::function<void()>& fn) {
    return TheDispatcher().Run(fn);
}

int PendingCrossThreadCalls() {
    return TheDispatcher().Pending();
}

std::uintptr_t NewHandle() {
    static std::atomic<std::uintptr_t> next{0x10000};
    return next.fetch_add(0x10);
}

Counters& LiveCounters() {
    static Counters counters;
    return counters;
}

bool RefusingCrossThreadCalls() {
    return TheDispatcher().Refusing();
}

void AllowCrossThreadCalls() {
    TheDispatcher().Allow();
}

} // namespace afx

void AfxRefuseCrossThreadCalls() {
    afx::TheDispatcher().Refuse();
}

void AfxSetDesktopFileName(const char* pszName) {
    afx::DesktopFileName() = pszName;
}

BOOL AfxPumpMessagesUntil(const std::function<bool()>& done, DWORD dwMilliseconds) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(dwMilliseconds);
    if (!afx::UiStarted() || !afx::OnUiThread()) {
        while (!done()) {
            if (Clock::now() >= deadline) {
                return done() ? TRUE : FALSE;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return TRUE;
    }
    // Bounds each wait for events, so a condition another thread changes without any
    // event is still seen within a tick.
    QTimer tick;
    tick.start(2);
    while (!done()) {
        if (Clock::now() >= deadline) {
            return done() ? TRUE : FALSE;
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                        QEventLoop::WaitForMoreEvents);
    }
    return TRUE;
}

/*
 * Checks the listener lists: the results of registering, the order of a walk, listeners that
 * throw, the status flag, and how calls from several threads wait for each other. The simpler
 * tests compare a shared log of callbacks with the expected one. The threaded tests use listeners
 * that block inside a callback: the test waits until one is inside, starts the competing threads,
 * then releases it and joins them. The last test covers the reentrant lock by itself.
 */
#include "threads/EventList.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// One listener type for both kinds of list, so a single log can show the order across them. The
// log is borrowed and must outlive the listener.
struct NamedListener : IThreadEvents, ITileMoveEvents {
    std::string name;
    Log* log;
    bool throws = false;
    NamedListener(std::string n, Log* l) : name(std::move(n)), log(l) {}

    void Record(const std::string& what) {
        // Written before the throw, so a throwing listener still leaves its entry.
        log->push_back(name + ":" + what);
        if (throws) {
            throw std::runtime_error("listener failure");
        }
    }
    void OnThreadStatus(CWorkerThread*) override { Record("status"); }
    void OnThreadBegin(CWorkerThread*) override { Record("begin"); }
    void OnWorkBegin(CWorkerThread*) override { Record("work"); }
    void OnThreadEnd(CWorkerThread*) override { Record("end"); }
    void OnTileMove(std::int32_t row, std::int32_t col) override {
        Record("move " + std::to_string(row) + "," + std::to_string(col));
    }
};

TEST(EventLists, RegistrationResults) {
    Log log;
    NamedListener a("A", &log), b("B", &log);
    CThreadEventList list;
    EXPECT_EQ(list.Register(nullptr), E_INVALIDARG);
    EXPECT_EQ(list.Unregister(nullptr), E_INVALIDARG);
    EXPECT_EQ(list.Register(&a), S_OK);
    EXPECT_EQ(list.Register(&a), CO_E_OBJISREG);
    // b was never registered, and the refusal must leave a in the list.
    EXPECT_EQ(list.Unregister(&b), CO_E_OBJNOTREG);
    EXPECT_EQ(list.Unregister(&a), S_OK);
    EXPECT_EQ(list.Unregister(&a), CO_E_OBJNOTREG);

    CTileMoveEventList moves;
    EXPECT_EQ(moves.Register(nullptr), E_INVALIDARG);
    EXPECT_EQ(moves.Register(&a), S_OK);
    EXPECT_EQ(moves.Register(&a), CO_E_OBJISREG);
    EXPECT_EQ(moves.Unregister(&b), CO_E_OBJNOTREG);
}

TEST(EventLists, NotifiesInRegistrationOrderOncePerListener) {
    Log log;
    NamedListener a("A", &log), b("B", &log), c("C", &log);
    CThreadEventList list;
    list.Register(&a);
    list.Register(&b);
    list.Register(&b); // a duplicate is refused and changes nothing
    list.Register(&c);
    list.NotifyThreadBegin(nullptr);
    EXPECT_EQ(log, (Log{"A:begin", "B:begin", "C:begin"}));

    // Unregistered and registered again: now the newest.
    log.clear();
    list.Unregister(&a);
    list.Register(&a);
    list.NotifyWorkBegin(nullptr);
    list.NotifyThreadEnd(nullptr);
    EXPECT_EQ(log, (Log{"B:work", "C:work", "A:work", "B:end", "C:end", "A:end"}));
}

TEST(EventLists, ThrowingListenerDoesNotStopTheWalk) {
    Log log;
    NamedListener a("A", &log), b("B", &log), c("C", &log);
    // The thrower stands in the middle: A and C around it show that the walk goes on past the
    // exception.
    b.throws = true;
    CThreadEventList threads;
    CTileMoveEventList moves;
    for (NamedListener* l : {&a, &b, &c}) {
        threads.Register(l);
        moves.Register(l);
    }
    EXPECT_NO_THROW(threads.NotifyThreadStatus(nullptr));
    EXPECT_NO_THROW(moves.NotifyTileMove(3, 1));
    EXPECT_EQ(log,
              (Log{"A:status", "B:status", "C:status", "A:move 3,1", "B:move 3,1", "C:move 3,1"}));
}

TEST(EventLists, StatusFlagIsSetByTheFirstStatusNotificationOnly) {
    Log log;
    NamedListener a("A", &log);
    CThreadEventList list;
    EXPECT_FALSE(list.StatusFired());
    list.NotifyThreadBegin(nullptr);
    list.NotifyWorkBegin(nullptr);
    list.NotifyThreadEnd(nullptr);
    // These three notifications leave the flag alone; it belongs to the status notification.
    EXPECT_FALSE(list.StatusFired());
    list.NotifyThreadStatus(nullptr); // empty list: nobody called, flag still set
    EXPECT_TRUE(list.StatusFired());
    EXPECT_TRUE(log.empty());
    list.Register(&a);
    list.NotifyThreadStatus(nullptr);
    EXPECT_TRUE(list.StatusFired());
    EXPECT_EQ(log, (Log{"A:status"}));
}

TEST(EventLists, TileMoveValuesArePassedUnchanged) {
    Log log;
    NamedListener a("A", &log);
    CTileMoveEventList moves;
    moves.Register(&a);
    moves.NotifyTileMove(4, 0);
    // A negative row passes through as well: the list checks no range.
    moves.NotifyTileMove(-1, 7);
    EXPECT_EQ(log, (Log{"A:move 4,0", "A:move -1,7"}));
}

// A listener that holds the first walk open until told to finish.
struct BlockingListener : ITileMoveEvents {
    // Guards the fields below, which walking threads and the test share.
    std::mutex mutex;
    std::condition_variable changed;
    bool firstEntered = false;
    bool release = false;
    int inside = 0;
    int maxInside = 0;
    std::vector<std::int32_t> order;

    void OnTileMove(std::int32_t row, std::int32_t) override {
        std::unique_lock lock(mutex);
        // The wait below gives up the mutex, so a second walk let in at the same time would raise
        // inside to 2, and maxInside would keep that.
        maxInside = std::max(maxInside, ++inside);
        order.push_back(row);
        // Just the walk with row 1 stops here; row 2 passes straight through.
        if (row == 1) {
            firstEntered = true;
            changed.notify_all();
            changed.wait(lock, [this] { return release; });
        }
        --inside;
    }
};

TEST(EventLists, NotificationWaitsForAWalkInProgressOnAnotherThread) {
    BlockingListener listener;
    CTileMoveEventList moves;
    moves.Register(&listener);

    std::thread first([&] { moves.NotifyTileMove(1, 0); });
    {
        std::unique_lock lock(listener.mutex);
        listener.changed.wait(lock, [&] { return listener.firstEntered; });
    }
    // The second walk starts once the first is known to be inside, which fixes the order as 1, 2.
    std::thread second([&] { moves.NotifyTileMove(2, 0); });
    std::thread registering([&] { EXPECT_EQ(moves.Register(&listener), CO_E_OBJISREG); });
    {
        std::lock_guard lock(listener.mutex);
        listener.release = true;
    }
    listener.changed.notify_all();
    first.join();
    second.join();
    registering.join();
    EXPECT_EQ(listener.maxInside, 1);
    EXPECT_EQ(listener.order, (std::vector<std::int32_t>{1, 2}));
}

// A listener that stays inside its first notification until released.
struct HoldingListener : IThreadEvents {
    std::mutex mutex;
    std::condition_variable changed;
    bool inside = false;
    bool released = false;

    // Blocks the caller until Release. After that it returns at once, so later notifications are
    // not held.
    void Hold() {
        std::unique_lock lock(mutex);
        if (released) {
            return;
        }
        inside = true;
        changed.notify_all();
        changed.wait(lock, [this] { return released; });
    }
    // Returns at once if the listener has already got in, since inside is not cleared again.
    void WaitUntilInside() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return inside; });
    }
    void Release() {
        {
            // Changed under the mutex, or a waiter that has just tested released but not yet gone
            // to sleep could miss the notify.
            std::lock_guard lock(mutex);
            released = true;
        }
        changed.notify_all();
    }
    void OnThreadStatus(CWorkerThread*) override { Hold(); }
    void OnThreadBegin(CWorkerThread*) override { Hold(); }
    void OnWorkBegin(CWorkerThread*) override { Hold(); }
    void OnThreadEnd(CWorkerThread*) override { Hold(); }
};

struct QuietListener : IThreadEvents {
    void OnThreadStatus(CWorkerThread*) override {}
    void OnThreadBegin(CWorkerThread*) override {}
    void OnWorkBegin(CWorkerThread*) override {}
    void OnThreadEnd(CWorkerThread*) override {}
};

// Pairs a Notify method with the name its test gets, so one test body runs for all four.
struct NotificationCase {
    const char* name;
    void (CThreadEventList::*notify)(CWorkerThread*);
};
const NotificationCase kNotifications[] = {
    {"Status", &CThreadEventList::NotifyThreadStatus},
    {"Begin", &CThreadEventList::NotifyThreadBegin},
    {"WorkBegin", &CThreadEventList::NotifyWorkBegin},
    {"End", &CThreadEventList::NotifyThreadEnd},
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the raw
// bytes.
void PrintTo(const NotificationCase& c, std::ostream* out) {
    *out << c.name;
}

class UnregisterDuringNotificationTest : public ::testing::TestWithParam<NotificationCase> {};

TEST_P(UnregisterDuringNotificationTest, WaitsUntilTheListenerInsideHasReturned) {
    // The listener taken out stands before the one inside, so the walk in progress never
    // reaches an element that is gone, whatever the list does.
    QuietListener leaving;
    HoldingListener holding;
    CThreadEventList list;
    list.Register(&leaving);
    list.Register(&holding);
    std::thread notifying([&] { (list.*GetParam().notify)(nullptr); });
    // Without this, Unregister could run before the walk starts and have nothing to wait for.
    holding.WaitUntilInside();

    std::mutex mutex;
    std::condition_variable changed;
    bool returned = false;
    std::thread unregistering([&] {
        EXPECT_EQ(list.Unregister(&leaving), S_OK);
        std::lock_guard lock(mutex);
        returned = true;
        changed.notify_all();
    });
    {
        // Not a synchronisation: the time Unregister is given to return, which it must not
        // use while the listener is inside.
        std::unique_lock lock(mutex);
        // wait_for gives the predicate's last value: false when 100 ms pass without a return, true
        // as soon as Unregister comes back.
        EXPECT_FALSE(changed.wait_for(lock, std::chrono::milliseconds(100), [&] {
            return returned;
        })) << "Unregister returned while a listener was inside a notification";
    }
    // Lets the walk finish, after which Unregister can return. Both threads are joined before the
    // locals they use go away.
    holding.Release();
    unregistering.join();
    notifying.join();
    // Needs no lock: the join orders this read after the write.
    EXPECT_TRUE(returned);
    EXPECT_EQ(list.Unregister(&leaving), CO_E_OBJNOTREG);
}

INSTANTIATE_TEST_SUITE_P(ThreadEvents, UnregisterDuringNotificationTest,
                         ::testing::ValuesIn(kNotifications),
                         [](const ::testing::TestParamInfo<NotificationCase>& info) {
                             // Becomes the last part of the test's name, such as Status;
                             // GoogleTest accepts just letters, digits and underscores there.
                             return std::string(info.param.name);
                         });

TEST(Lock, IsReentrantForItsOwner) {
    CLock lock;
    lock.Lock();
    lock.Lock();
    lock.Unlock();
    lock.Unlock();
    bool entered = false;
    std::thread other([&] {
        // Gets in because two Unlock calls matched two Lock calls; a lock still held would leave
        // this thread, and the join, waiting for ever.
        CLockGuard guard(lock);
        entered = true;
    });
    other.join();
    EXPECT_TRUE(entered);
}

} // namespace

#include "threads/WorkerThread.h"

#include "tests/threads/ThreadTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using threadtest::Ev;
using threadtest::ExitCodeOf;
using threadtest::Gate;
using threadtest::Record;
using threadtest::Recorder;

enum class BeginStep { Normal, NotifiesThenFails, Throws };
enum class WorkStep { NotifiesLikeSolution, NotifiesThenThrowsInt, ThrowsComError, ThrowsStdError };
enum class EndStep { Normal, Throws };

// A worker whose three steps are chosen by the test. Its normal work sends what the
// solution thread sends around its solve, so the rows read like the real runs.
class ScriptedWorker : public CWorkerThread {
public:
    BeginStep begin = BeginStep::Normal;
    WorkStep work = WorkStep::NotifiesLikeSolution;
    EndStep end = EndStep::Normal;
    std::function<void()> onEnterBegin; // runs on the worker before the begin step
    std::function<void()> inWork;       // runs on the worker inside DoWork
    std::atomic<int> doWorkCalls{0};

    HRESULT FireThreadBegin() override {
        if (onEnterBegin) {
            onEnterBegin();
        }
        switch (begin) {
        case BeginStep::Normal:
            return CWorkerThread::FireThreadBegin();
        case BeginStep::NotifiesThenFails:
            CWorkerThread::FireThreadBegin();
            return E_INVALIDARG;
        case BeginStep::Throws:
            throw std::runtime_error("begin");
        }
        return S_OK;
    }

    HRESULT DoWork() override {
        ++doWorkCalls;
        if (inWork) {
            inWork();
        }
        switch (work) {
        case WorkStep::NotifiesLikeSolution:
            m_threadEvents.NotifyThreadStatus(this);
            m_threadEvents.NotifyWorkBegin(this);
            return S_OK;
        case WorkStep::NotifiesThenThrowsInt:
            m_threadEvents.NotifyWorkBegin(this);
            throw 42;
        case WorkStep::ThrowsComError:
            _com_issue_error(E_POINTER);
        case WorkStep::ThrowsStdError:
            throw std::logic_error("work");
        }
        return S_OK;
    }

    HRESULT FireThreadEnd() override {
        if (end == EndStep::Throws) {
            throw _com_error(E_INVALIDARG);
        }
        return CWorkerThread::FireThreadEnd();
    }

    HRESULT Cancel() override { return S_OK; }
};

// A worker and its recorder, registered; every thread is joined before either goes.
class WorkerFixture : public ::testing::Test {
protected:
    WorkerFixture() { EXPECT_EQ(worker.m_threadEvents.Register(&recorder), S_OK); }
    ~WorkerFixture() override {
        EXPECT_EQ(worker.WaitForAllThreads(INFINITE), WAIT_OBJECT_0);
        kernel::FailThreadCreationForTesting(0);
    }

    // The notifications as (kind, IsIdle) pairs.
    std::vector<std::pair<Ev, int>> Seen() {
        std::vector<std::pair<Ev, int>> seen;
        for (const Record& record : recorder.Records()) {
            seen.emplace_back(record.ev, record.idle);
        }
        return seen;
    }

    void ExpectAllFrom(std::thread::id thread, const char* what) {
        for (const Record& record : recorder.Records()) {
            EXPECT_EQ(record.thread, thread) << record.ev << " not on " << what;
            EXPECT_EQ(record.sender, &worker);
        }
    }

    ScriptedWorker worker;
    Recorder recorder{worker};
};

struct RunPath {
    const char* name;
    BeginStep begin;
    WorkStep work;
    EndStep end;
    std::vector<std::pair<Ev, int>> expected; // notification and IsIdle during it
    bool workCalled;
    DWORD exitCode;
    friend void PrintTo(const RunPath& path, std::ostream* out) { *out << path.name; }
};

class WorkerRunPaths : public WorkerFixture, public ::testing::WithParamInterface<RunPath> {};

// The paths on which a thread is created: every notification comes from one thread
// other than the caller's, in the order of the table, and the exit code is as given.
TEST_P(WorkerRunPaths, NotifiesInOrderOnTheWorkerWithExitCode) {
    const RunPath& path = GetParam();
    worker.begin = path.begin;
    worker.work = path.work;
    worker.end = path.end;

    ASSERT_EQ(worker.Start(), S_OK);
    ASSERT_NE(worker.m_thread.Get(), nullptr);
    ASSERT_EQ(worker.WaitForAllThreads(INFINITE), WAIT_OBJECT_0);

    EXPECT_EQ(Seen(), path.expected);
    EXPECT_EQ(worker.doWorkCalls.load(), path.workCalled ? 1 : 0);
    EXPECT_EQ(ExitCodeOf(worker.m_thread), path.exitCode);
    const std::vector<Record> records = recorder.Records();
    if (!records.empty()) {
        EXPECT_NE(records.front().thread, std::this_thread::get_id());
        ExpectAllFrom(records.front().thread, "the worker");
    }
    // The handle stays held after the thread has ended.
    EXPECT_NE(worker.m_thread.Get(), nullptr);
}

const DWORD kUnexpected = static_cast<DWORD>(E_UNEXPECTED);

INSTANTIATE_TEST_SUITE_P(
    Paths, WorkerRunPaths,
    ::testing::Values(RunPath{"Normal",
                              BeginStep::Normal,
                              WorkStep::NotifiesLikeSolution,
                              EndStep::Normal,
                              {{Ev::Begin, 1}, {Ev::Status, 0}, {Ev::WorkBegin, 0}, {Ev::End, 0}},
                              true,
                              0},
                      RunPath{"BeginStepFails",
                              BeginStep::NotifiesThenFails,
                              WorkStep::NotifiesLikeSolution,
                              EndStep::Normal,
                              {{Ev::Begin, 1}, {Ev::Status, 0}, {Ev::End, 0}},
                              false,
                              0},
                      RunPath{"WorkThrowsAfterNotifying",
                              BeginStep::Normal,
                              WorkStep::NotifiesThenThrowsInt,
                              EndStep::Normal,
                              {{Ev::Begin, 1}, {Ev::WorkBegin, 1}, {Ev::Status, 0}, {Ev::End, 0}},
                              true,
                              0},
                      RunPath{"WorkThrowsComError",
                              BeginStep::Normal,
                              WorkStep::ThrowsComError,
                              EndStep::Normal,
                              {{Ev::Begin, 1}, {Ev::Status, 0}, {Ev::End, 0}},
                              true,
                              0},
                      RunPath{"WorkThrowsStdError",
                              BeginStep::Normal,
                              WorkStep::ThrowsStdError,
                              EndStep::Normal,
                              {{Ev::Begin, 1}, {Ev::Status, 0}, {Ev::End, 0}},
                              true,
                              0},
                      // A throw outside the work ends the main routine at once with E_UNEXPECTED.
                      RunPath{"BeginStepThrows",
                              BeginStep::Throws,
                              WorkStep::NotifiesLikeSolution,
                              EndStep::Normal,
                              {},
                              false,
                              kUnexpected},
                      RunPath{"EndStepThrows",
                              BeginStep::Normal,
                              WorkStep::NotifiesLikeSolution,
                              EndStep::Throws,
                              {{Ev::Begin, 1}, {Ev::Status, 0}, {Ev::WorkBegin, 0}},
                              true,
                              kUnexpected}),
    [](const ::testing::TestParamInfo<RunPath>& info) { return std::string(info.param.name); });

// A second Start with the first handle still held fails on the caller's thread and
// leaves the first thread running undisturbed.
TEST_F(WorkerFixture, SecondStartWithoutCloseFailsOnCallerAndFirstRunsOn) {
    Gate inWork, release;
    worker.inWork = [&] {
        inWork.Open();
        release.Wait();
    };
    ASSERT_EQ(worker.Start(), S_OK);
    const HANDLE first = worker.m_thread.Get();
    inWork.Wait();

    EXPECT_EQ(worker.Start(), THREAD_E_ALREADYSTARTED);
    EXPECT_EQ(worker.m_thread.Get(), first);
    const std::vector<Record> afterSecond = recorder.Records();
    ASSERT_EQ(afterSecond.size(), 2u);
    EXPECT_EQ(afterSecond[1].ev, Ev::Status);
    EXPECT_EQ(afterSecond[1].thread, std::this_thread::get_id());

    release.Open();
    ASSERT_EQ(worker.WaitForAllThreads(INFINITE), WAIT_OBJECT_0);
    EXPECT_THAT(recorder.Kinds(),
                ElementsAre(Ev::Begin, Ev::Status, Ev::Status, Ev::WorkBegin, Ev::End));
    EXPECT_EQ(worker.doWorkCalls.load(), 1);
    EXPECT_EQ(ExitCodeOf(worker.m_thread), 0u);

    // The thread ending does not free the object for a new start: only Close does.
    EXPECT_EQ(worker.Start(), THREAD_E_ALREADYSTARTED);
    worker.m_thread.Close();
    EXPECT_EQ(worker.Start(), S_OK);
    EXPECT_EQ(worker.WaitForAllThreads(INFINITE), WAIT_OBJECT_0); // before the gates go
}

// No thread can be created: E_UNEXPECTED, OnThreadStatus on the caller, no handle, and
// the object can be started once threads can be created again.
TEST_F(WorkerFixture, ThreadCannotBeCreatedFailsOnCallerAndStaysUsable) {
    kernel::FailThreadCreationForTesting(1);
    EXPECT_EQ(worker.IsIdle(), 1);
    EXPECT_EQ(worker.Start(), E_UNEXPECTED);
    EXPECT_EQ(worker.m_thread.Get(), nullptr);
    EXPECT_EQ(Seen(), (std::vector<std::pair<Ev, int>>{{Ev::Status, 0}}));
    ExpectAllFrom(std::this_thread::get_id(), "the caller");
    EXPECT_EQ(worker.doWorkCalls.load(), 0);
    EXPECT_EQ(worker.WaitForAllThreads(0), WAIT_OBJECT_0);
    // The default IsIdle stays busy for good once a status has been sent.
    EXPECT_EQ(worker.IsIdle(), 0);

    ASSERT_EQ(worker.Start(), S_OK);
    ASSERT_EQ(worker.WaitForAllThreads(INFINITE), WAIT_OBJECT_0);
    EXPECT_THAT(recorder.Kinds(),
                ElementsAre(Ev::Status, Ev::Begin, Ev::Status, Ev::WorkBegin, Ev::End));
}

TEST_F(WorkerFixture, CreationRecordIsHandedToTheThreadStart) {
    THREAD_START_INFO info;
    info.dwCreationFlags = CREATE_SUSPENDED;
    info.dwStackSize = 256 * 1024;
    ASSERT_EQ(worker.Start(&info), S_OK);
    // Suspended: it cannot have run yet.
    EXPECT_EQ(WaitForSingleObject(worker.m_thread, 0), WAIT_TIMEOUT);
    EXPECT_EQ(worker.WaitForAllThreads(0), WAIT_TIMEOUT);
    EXPECT_THAT(recorder.Kinds(), IsEmpty());
    ResumeThread(worker.m_thread);
    ASSERT_EQ(worker.WaitForAllThreads(INFINITE), WAIT_OBJECT_0);
    EXPECT_THAT(recorder.Kinds(), ElementsAre(Ev::Begin, Ev::Status, Ev::WorkBegin, Ev::End));
}

// Close then Start while the previous thread is still inside OnThreadEnd: the new
// thread is created at once, and its notifications wait until the old one is done.
TEST_F(WorkerFixture, RestartWhileOldThreadDeliversEndIsSerialisedBehindIt) {
    Gate firstInEnd, secondEntered, releaseFirst;
    std::atomic<int> ends{0};
    recorder.hook = [&](const Record& record) {
        if (record.ev == Ev::End && ends.fetch_add(1) == 0) {
            firstInEnd.Open();
            releaseFirst.Wait();
        }
    };
    ASSERT_EQ(worker.Start(), S_OK);
    firstInEnd.Wait();

    std::atomic<int> begins{0};
    worker.onEnterBegin = [&] {
        if (begins.fetch_add(1) == 0) {
            secondEntered.Open();
        }
    };
    worker.m_thread.Close();
    ASSERT_EQ(worker.Start(), S_OK);
    secondEntered.Wait(); // both threads are alive now, the old one still in OnThreadEnd
    EXPECT_EQ(worker.WaitForAllThreads(0), WAIT_TIMEOUT);
    releaseFirst.Open();
    ASSERT_EQ(worker.WaitForAllThreads(INFINITE), WAIT_OBJECT_0);

    const std::vector<Record> records = recorder.Records();
    ASSERT_EQ(records.size(), 8u);
    const std::vector<Ev> run = {Ev::Begin, Ev::Status, Ev::WorkBegin, Ev::End};
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].ev, run[i % 4]) << "at " << i;
        EXPECT_EQ(records[i].thread, records[i < 4 ? 0 : 4].thread) << "at " << i;
    }
    EXPECT_NE(records[0].thread, records[4].thread);
    EXPECT_EQ(ExitCodeOf(worker.m_thread), 0u);
}

// The join covers every thread started, not only the one m_thread holds. (A reference
// it failed to drop would show as a leak under LeakSanitizer.)
TEST(WorkerJoin, WaitsForEveryStartedThread) {
    {
        ScriptedWorker worker;
        Gate release;
        std::atomic<int> started{0};
        Gate bothInWork;
        worker.inWork = [&] {
            if (started.fetch_add(1) == 1) {
                bothInWork.Open();
            }
            release.Wait();
        };
        ASSERT_EQ(worker.Start(), S_OK);
        worker.m_thread.Close();
        ASSERT_EQ(worker.Start(), S_OK);
        worker.m_thread.Close();
        bothInWork.Wait();
        EXPECT_EQ(worker.WaitForAllThreads(0), WAIT_TIMEOUT);
        EXPECT_EQ(worker.WaitForAllThreads(1), WAIT_TIMEOUT);
        release.Open();
        EXPECT_EQ(worker.WaitForAllThreads(INFINITE), WAIT_OBJECT_0);
        EXPECT_EQ(worker.doWorkCalls.load(), 2);
        EXPECT_EQ(worker.WaitForAllThreads(0), WAIT_OBJECT_0);
        for (int i = 0; i < 3; ++i) { // ended threads are dropped at the next start
            worker.m_thread.Close();
            ASSERT_EQ(worker.Start(), S_OK);
        }
        EXPECT_EQ(worker.WaitForAllThreads(INFINITE), WAIT_OBJECT_0);
    }
}

// Waiting from inside one of the object's own threads would wait for itself.
TEST_F(WorkerFixture, JoinFromOwnThreadReturnsAtOnce) {
    std::atomic<DWORD> fromInside{0};
    recorder.hook = [&](const Record& record) {
        if (record.ev == Ev::End) {
            fromInside = worker.WaitForAllThreads(INFINITE);
        }
    };
    ASSERT_EQ(worker.Start(), S_OK);
    ASSERT_EQ(worker.WaitForAllThreads(INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(fromInside.load(), WAIT_FAILED);
}

// A listener that throws does not change the run: later listeners still hear all.
TEST_F(WorkerFixture, ThrowingListenerDoesNotDisturbTheRun) {
    struct Thrower : IThreadEvents {
        void OnThreadStatus(CWorkerThread*) override { throw 1; }
        void OnThreadBegin(CWorkerThread*) override { throw std::runtime_error("x"); }
        void OnWorkBegin(CWorkerThread*) override { throw _com_error(E_UNEXPECTED); }
        void OnThreadEnd(CWorkerThread*) override { throw 2.0; }
    } thrower;
    ASSERT_EQ(worker.m_threadEvents.Unregister(&recorder), S_OK);
    ASSERT_EQ(worker.m_threadEvents.Register(&thrower), S_OK);
    ASSERT_EQ(worker.m_threadEvents.Register(&recorder), S_OK);
    ASSERT_EQ(worker.Start(), S_OK);
    ASSERT_EQ(worker.WaitForAllThreads(INFINITE), WAIT_OBJECT_0);
    EXPECT_THAT(recorder.Kinds(), ElementsAre(Ev::Begin, Ev::Status, Ev::WorkBegin, Ev::End));
    EXPECT_EQ(ExitCodeOf(worker.m_thread), 0u);
}

TEST(ThreadProc, NullArgumentReturnsEPointer) {
    EXPECT_EQ(CThread::ThreadProc(nullptr), static_cast<unsigned>(E_POINTER));
}

} // namespace

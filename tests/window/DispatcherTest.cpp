// The hand-over of window operations from other threads: they run on the user-interface
// thread while the caller waits, and once the dialog closes they are refused, queued ones
// included, without ever leaving a caller blocked.

#include "tests/window/TestDialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace wintest;
using afxtest::PumpUntil;

namespace {

class DispatcherTest : public ::testing::Test {
protected:
    void SetUp() override { SetUpWindowTests(); }
};

TEST_F(DispatcherTest, CrossThreadCallsRunOnTheUserInterfaceThreadWhileTheCallerWaits) {
    TestDialog dialog;
    afxtest::RunModal(dialog, [&](CDialog& d) {
        std::atomic<bool> done{false};
        LRESULT reply = 0;
        std::string seenText;
        BOOL wasDisabled = TRUE;
        std::thread worker([&] {
            EXPECT_FALSE(afxtest::IsUiThread());
            reply = d.SendMessage(WM_TEST_THREAD, 21, 0);
            CWnd* solve = d.GetDlgItem(kSolveId);
            solve->SetWindowText("Cancel");
            solve->GetWindowText(seenText); // sees its own write: the call had completed
            wasDisabled = d.GetDlgItem(IDOK)->EnableWindow(FALSE);
            done = true;
        });
        EXPECT_TRUE(PumpUntil([&] { return done.load(); }));
        worker.join();
        EXPECT_EQ(reply, 42);
        EXPECT_EQ(dialog.testMessageThread, std::this_thread::get_id());
        EXPECT_EQ(seenText, "Cancel");
        EXPECT_FALSE(wasDisabled);
        EXPECT_FALSE(d.GetDlgItem(IDOK)->IsWindowEnabled());
        afxtest::PressEscape(d.m_hWnd);
    });
}

TEST_F(DispatcherTest, ManyCallsFromSeveralThreadsAllCompleteInOrder) {
    constexpr int kThreads = 3;
    constexpr int kCalls = 700;
    TestDialog dialog;
    afxtest::RunModal(dialog, [&](CDialog& d) {
        std::atomic<int> finished{0};
        std::vector<std::vector<LRESULT>> replies(kThreads);
        std::vector<std::thread> workers;
        for (int t = 0; t < kThreads; ++t) {
            workers.emplace_back([&, t] {
                for (int i = 0; i < kCalls; ++i) {
                    replies[t].push_back(d.SendMessage(WM_TEST_THREAD, t * kCalls + i, 0));
                }
                ++finished;
            });
        }
        EXPECT_TRUE(PumpUntil([&] { return finished.load() == kThreads; }));
        for (std::thread& worker : workers) {
            worker.join();
        }
        for (int t = 0; t < kThreads; ++t) {
            ASSERT_EQ(replies[t].size(), static_cast<std::size_t>(kCalls));
            for (int i = 0; i < kCalls; ++i) {
                EXPECT_EQ(replies[t][i], 2 * (t * kCalls + i));
            }
        }
        afxtest::PressEscape(d.m_hWnd);
    });
}

TEST_F(DispatcherTest, RefusalReleasesQueuedCallsAndNewOnesReturnAtOnce) {
    TestDialog dialog;
    afxtest::RunModal(dialog, [&](CDialog& d) {
        // The worker's call is queued while this thread handles no events.
        std::atomic<bool> returned{false};
        LRESULT reply = -1;
        std::thread worker([&] {
            reply = d.SendMessage(WM_TEST_THREAD, 5, 0);
            returned = true;
        });
        while (afxtest::PendingCrossThreadCalls() == 0) {
            std::this_thread::yield();
        }
        EXPECT_FALSE(returned.load());
        AfxRefuseCrossThreadCalls();
        worker.join(); // released without this thread serving it
        EXPECT_EQ(reply, 0);
        EXPECT_EQ(dialog.testMessageThread, std::thread::id());
        EXPECT_EQ(afxtest::PendingCrossThreadCalls(), 0);

        // Later calls return at once, whatever they ask for.
        std::thread late([&] {
            CWnd* solve = d.GetDlgItem(kSolveId);
            ASSERT_NE(solve, nullptr); // looking a control up needs no hand-over
            solve->SetWindowText("Cancel");
            EXPECT_EQ(d.SetTimer(0, 10, nullptr), 0u);
            CRect rc(1, 2, 3, 4);
            solve->GetWindowRect(&rc);
            EXPECT_EQ(rc, CRect(0, 0, 0, 0));
            EXPECT_EQ(d.SendMessage(WM_TEST_THREAD, 7, 0), 0);
        });
        late.join();
        std::string text;
        d.GetDlgItem(kSolveId)->GetWindowText(text);
        EXPECT_EQ(text, "Solve Puzzle");
        EXPECT_FALSE(afxtest::IsTimerArmed(d.m_hWnd, 0));
        // The user-interface thread itself is never refused.
        EXPECT_EQ(d.SendMessage(WM_TEST_THREAD, 8, 0), 16);
        afxtest::PressEscape(d.m_hWnd);
    });

    // The next dialog session lifts the refusal.
    TestDialog next;
    afxtest::RunModal(next, [&](CDialog& d) {
        EXPECT_FALSE(afxtest::IsRefusingCrossThreadCalls());
        LRESULT reply = 0;
        std::atomic<bool> done{false};
        std::thread worker([&] {
            reply = d.SendMessage(WM_TEST_THREAD, 4, 0);
            done = true;
        });
        EXPECT_TRUE(PumpUntil([&] { return done.load(); }));
        worker.join();
        EXPECT_EQ(reply, 8);
        afxtest::PressEscape(d.m_hWnd);
    });
}

TEST_F(DispatcherTest, ACallAlreadyRunningWhenTheRefusalComesIsCompleted) {
    TestDialog dialog;
    // The handler itself starts the close, as a close during a window operation would.
    dialog.onSysCommand = [](TestDialog& d, UINT id) {
        if (id == kAboutCommand) {
            AfxRefuseCrossThreadCalls();
            d.SetWindowText("closing");
        }
    };
    afxtest::RunModal(dialog, [&](CDialog& d) {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            d.SendMessage(WM_SYSCOMMAND, kAboutCommand, 0);
            done = true;
        });
        EXPECT_TRUE(PumpUntil([&] { return done.load(); }));
        worker.join();
        EXPECT_EQ(afxtest::WindowTitle(d.m_hWnd), "closing");
        EXPECT_TRUE(dialog.Logged("sys 16"));
        afxtest::PressEscape(d.m_hWnd);
    });
}

TEST_F(DispatcherTest, AWorkerCallingBackToBackLeavesTimersAndEventsServed) {
    // However fast a worker queues its next call, the user-interface thread gets back to
    // its event loop between them: a timer keeps firing and the pump keeps returning.
    TestDialog dialog;
    std::atomic<int> fired{0};
    dialog.onTimer = [&](TestDialog&, UINT_PTR) { ++fired; };
    afxtest::RunModal(dialog, [&](CDialog& d) {
        std::atomic<bool> stop{false};
        std::atomic<bool> stopped{false};
        std::atomic<int> calls{0};
        std::thread worker([&] {
            while (!stop.load()) {
                d.SendMessage(WM_TEST_THREAD, 1, 0);
                ++calls;
            }
            stopped = true;
        });
        EXPECT_TRUE(PumpUntil([&] { return calls.load() > 0; }));
        d.SetTimer(5, 1, nullptr);
        const bool served = PumpUntil([&] { return fired.load() >= 20; });
        stop = true;
        // Its call in flight needs this thread.
        EXPECT_TRUE(PumpUntil([&] { return stopped.load(); }));
        worker.join();
        d.KillTimer(5);
        EXPECT_TRUE(served) << fired.load() << " expiries during " << calls.load() << " calls";
        afxtest::PressEscape(d.m_hWnd);
    });
}

// Callers that each make one call at the same moment: starts them and returns once all
// their calls are queued, this thread serving none of them meanwhile.
class CallersQueuedAtOnce {
public:
    CallersQueuedAtOnce(CDialog& dialog, int count) : m_replies(count, -1) {
        for (int i = 0; i < count; ++i) {
            m_callers.emplace_back([this, &dialog, i] {
                m_replies[i] = dialog.SendMessage(WM_TEST_THREAD, i, 0);
                ++m_returned;
            });
        }
        while (afxtest::PendingCrossThreadCalls() < count) {
            std::this_thread::yield();
        }
    }
    // Releases whatever is still queued, so no caller is left waiting.
    ~CallersQueuedAtOnce() {
        AfxRefuseCrossThreadCalls();
        for (std::thread& caller : m_callers) {
            caller.join();
        }
    }
    bool AllReturned() const { return m_returned.load() == static_cast<int>(m_callers.size()); }
    // Valid once all have returned.
    const std::vector<LRESULT>& Replies() const { return m_replies; }

private:
    std::vector<LRESULT> m_replies;
    std::atomic<int> m_returned{0};
    std::vector<std::thread> m_callers;
};

constexpr int kCallersAtOnce = 20;

TEST_F(DispatcherTest, CallsQueuedAtOnceAllComplete) {
    TestDialog dialog;
    afxtest::RunModal(dialog, [&](CDialog& d) {
        CallersQueuedAtOnce callers(d, kCallersAtOnce);
        ASSERT_TRUE(PumpUntil([&] { return callers.AllReturned(); }, std::chrono::seconds(10)))
            << dialog.testMessages << " of " << kCallersAtOnce << " calls served";
        for (int i = 0; i < kCallersAtOnce; ++i) {
            EXPECT_EQ(callers.Replies()[i], 2 * i);
        }
        afxtest::PressEscape(d.m_hWnd);
    });
}

TEST_F(DispatcherTest, ATimerIsServedBetweenTheBatchesOfCallsQueuedAtOnce) {
    // However many calls wait, the user-interface thread serves some and then the event
    // loop: a timer due at every turn of it fires before the last call is served.
    TestDialog dialog;
    std::vector<int> servedAtExpiry;
    dialog.onTimer = [&](TestDialog& d, UINT_PTR) { servedAtExpiry.push_back(d.testMessages); };
    afxtest::RunModal(dialog, [&](CDialog& d) {
        d.SetTimer(6, 0, nullptr);
        {
            CallersQueuedAtOnce callers(d, kCallersAtOnce);
            EXPECT_TRUE(PumpUntil([&] { return callers.AllReturned(); }, std::chrono::seconds(10)));
        }
        d.KillTimer(6);
        EXPECT_TRUE(std::any_of(servedAtExpiry.begin(), servedAtExpiry.end(),
                                [](int served) { return served > 0 && served < kCallersAtOnce; }))
            << "no expiry between the first and the last of " << kCallersAtOnce << " calls ("
            << servedAtExpiry.size() << " expiries)";
        afxtest::PressEscape(d.m_hWnd);
    });
}

TEST_F(DispatcherTest, WaitingWhileServingEventsSeesTimersAndEndsAtItsBound) {
    TestDialog dialog;
    std::atomic<int> fired{0};
    dialog.onTimer = [&](TestDialog&, UINT_PTR) { ++fired; };
    afxtest::RunModal(dialog, [&](CDialog& d) {
        d.SetTimer(3, 1, nullptr);
        EXPECT_TRUE(AfxPumpMessagesUntil([&] { return fired.load() >= 3; }, 30000));
        d.KillTimer(3);
        // A condition that never comes true: the wait ends after its bound, with FALSE.
        EXPECT_FALSE(AfxPumpMessagesUntil([] { return false; }, 20));
        afxtest::PressEscape(d.m_hWnd);
    });
}

TEST_F(DispatcherTest, ClosingWhileAWorkerKeepsCallingNeverHangs) {
    // A worker hammering the dialog while it closes, as the solver's slides do: the close
    // refuses its calls, joins it, and only then destroys the window.
    for (int round = 0; round < 20; ++round) {
        TestDialog dialog;
        std::atomic<bool> stop{false};
        std::atomic<int> calls{0};
        std::thread worker;
        dialog.onInit = [&](TestDialog& d) {
            worker = std::thread([&] {
                CWnd* solve = d.GetDlgItem(kSolveId);
                while (!stop.load()) {
                    CRect rc;
                    solve->GetWindowRect(&rc);
                    solve->MoveWindow(10, 10 + calls % 50, 75, 23);
                    d.UpdateWindow();
                    ++calls;
                }
            });
        };
        afxtest::RunModal(dialog, [&](CDialog& d) {
            PumpUntil([&] { return calls.load() > round; });
            AfxRefuseCrossThreadCalls();
            stop = true;
            worker.join();
            afxtest::PressEscape(d.m_hWnd);
        });
        EXPECT_GT(calls.load(), round);
    }
}

} // namespace

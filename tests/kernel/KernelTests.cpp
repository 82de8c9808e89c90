/*
 * Runs the Win32-style calls of Kernel.h through events, threads, critical sections, random
 * numbers, debug output, time, error codes and the module file name. A wait with timeout 0 serves
 * as a probe of whether an object is signalled. Thread tests hand the start function a pointer to
 * a local of the test and wait for the thread before that local goes away. HandleCloser closes
 * handles at scope exit, while tests about closing itself call CloseHandle by hand.
 */
#include "platform/kernel/Kernel.h"
#include "tests/kernel/KernelTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

// Closes the handle on scope exit, also when an ASSERT macro returns early. A copy would close the
// same handle twice.
struct HandleCloser {
    HANDLE handle;
    ~HandleCloser() {
        if (handle != nullptr) {
            CloseHandle(handle);
        }
    }
};

TEST(Events, ManualResetStaysSignalledUntilReset) {
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, "Test");
    ASSERT_NE(event, nullptr);
    HandleCloser closer{event};
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    ASSERT_TRUE(SetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0) << "a wait must not consume it";
    EXPECT_EQ(WaitForSingleObject(event, INFINITE), WAIT_OBJECT_0);
    ASSERT_TRUE(ResetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(event, 5), WAIT_TIMEOUT);
}

TEST(Events, SameNameGivesPrivateObjects) {
    HANDLE first = CreateEventA(nullptr, TRUE, FALSE, "CTileSolutionIsCancle");
    HANDLE second = CreateEventA(nullptr, TRUE, FALSE, "CTileSolutionIsCancle");
    HandleCloser c1{first}, c2{second};
    ASSERT_NE(first, second);
    SetEvent(first);
    // On Windows the second creation would open the first event by its name. Here the name is a
    // label, so setting one event leaves the other unsignalled.
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_TIMEOUT);
    EXPECT_STREQ(GetKernelObjectName(first), "CTileSolutionIsCancle");
}

TEST(Events, ClosingTheLastHandleDestroysTheEvent) {
    const std::size_t before = kernel::LiveKernelObjectCount();
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE second = DuplicateKernelHandle(event);
    EXPECT_EQ(kernel::LiveKernelObjectCount(), before + 1);
    CloseHandle(event);
    EXPECT_EQ(kernel::LiveKernelObjectCount(), before + 1);
    EXPECT_TRUE(SetEvent(second)) << "the second reference keeps the event alive";
    CloseHandle(second);
    EXPECT_EQ(kernel::LiveKernelObjectCount(), before);
}

TEST(Events, WaiterOnAnotherThreadWakesWhenSet) {
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HandleCloser closer{event};
    std::thread waiter([&] { EXPECT_EQ(WaitForSingleObject(event, INFINITE), WAIT_OBJECT_0); });
    // The set may come before or after the waiter starts to wait; a manual-reset event stays
    // signalled, so either order wakes it.
    SetEvent(event);
    waiter.join();
}

TEST(Events, BadHandlesFail) {
    EXPECT_FALSE(SetEvent(nullptr));
    EXPECT_FALSE(ResetEvent(nullptr));
    EXPECT_FALSE(CloseHandle(nullptr));
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
}

// Keeps a test thread blocked until release is set. It must outlive that thread, which uses both
// fields.
struct Gate {
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> finished{false};
    ~Gate() { CloseHandle(release); }
};

// Its destructor sets the flag, which shows whether a thread's stack was unwound.
struct Witness {
    std::atomic<bool>* destroyed;
    ~Witness() { destroyed->store(true); }
};

unsigned WaitForGateThenExit(void* argument) {
    auto* gate = static_cast<Gate*>(argument);
    WaitForSingleObject(gate->release, INFINITE);
    gate->finished = true;
    return 42;
}

TEST(Threads, ClosedHandleLeavesThreadRunningToItsExitCode) {
    {
        Gate gate;
        HANDLE thread = HandleFromThreadValue(
            _beginthreadex(nullptr, 0, WaitForGateThenExit, &gate, 0, nullptr));
        ASSERT_NE(thread, nullptr);
        // A second handle, so the thread can still be waited on and asked for its exit code after
        // the first is closed.
        HANDLE watcher = DuplicateKernelHandle(thread);
        DWORD code = 0;
        ASSERT_TRUE(GetExitCodeThread(watcher, &code));
        // Certain, not a race: the thread cannot get past the gate before release is set below.
        EXPECT_EQ(code, STILL_ACTIVE);
        EXPECT_EQ(WaitForSingleObject(watcher, 0), WAIT_TIMEOUT);

        ASSERT_TRUE(CloseHandle(thread));
        SetEvent(gate.release);
        // Also keeps gate alive until the thread has finished with it.
        EXPECT_EQ(WaitForSingleObject(watcher, INFINITE), WAIT_OBJECT_0);
        EXPECT_TRUE(gate.finished);
        ASSERT_TRUE(GetExitCodeThread(watcher, &code));
        EXPECT_EQ(code, 42u);
        CloseHandle(watcher);
    }
}

unsigned EndThreadFromInside(void* argument) {
    Witness witness{static_cast<std::atomic<bool>*>(argument)};
    // Ends the thread here with exit code 7, so no return statement is needed; witness is
    // destroyed on the way out.
    _endthreadex(7);
}

TEST(Threads, EndThreadUnwindsAndSetsExitCode) {
    std::atomic<bool> destroyed{false};
    HANDLE thread = HandleFromThreadValue(
        _beginthreadex(nullptr, 0, EndThreadFromInside, &destroyed, 0, nullptr));
    ASSERT_NE(thread, nullptr);
    HandleCloser closer{thread};
    ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 7u);
    EXPECT_TRUE(destroyed);
}

unsigned SetFlag(void* argument) {
    static_cast<std::atomic<bool>*>(argument)->store(true);
    return 0;
}

TEST(Threads, SuspendedThreadWaitsForResume) {
    std::atomic<bool> ran{false};
    HANDLE thread =
        HandleFromThreadValue(_beginthreadex(nullptr, 0, SetFlag, &ran, CREATE_SUSPENDED, nullptr));
    ASSERT_NE(thread, nullptr);
    HandleCloser closer{thread};
    EXPECT_EQ(WaitForSingleObject(thread, 10), WAIT_TIMEOUT);
    EXPECT_FALSE(ran);
    // The return value is the suspend count before the call: 1 for a thread created suspended,
    // which this call takes to 0.
    EXPECT_EQ(ResumeThread(thread), 1u);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(ran);
}

TEST(Threads, CreationFailureIsReported) {
    std::atomic<bool> ran{false};
    kernel::FailThreadCreationForTesting(1);
    // This call spends the one arranged failure; the next is refused for its null start function.
    EXPECT_EQ(_beginthreadex(nullptr, 0, SetFlag, &ran, 0, nullptr), 0u);
    EXPECT_EQ(_beginthreadex(nullptr, 0, nullptr, &ran, 0, nullptr), 0u);

    // The failure was used up: the next creation succeeds.
    HANDLE thread = HandleFromThreadValue(_beginthreadex(nullptr, 0, SetFlag, &ran, 0, nullptr));
    ASSERT_NE(thread, nullptr);
    HandleCloser closer{thread};
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(ran);
}

TEST(CriticalSections, ReentrantAndExclusive) {
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    EnterCriticalSection(&section); // the owner may enter again
    // Each enter needs its own leave. With one missing, this thread would still own the section
    // and the joins below would hang.
    LeaveCriticalSection(&section);
    LeaveCriticalSection(&section);

    long counter = 0;
    auto work = [&] {
        for (int i = 0; i < 10000; ++i) {
            EnterCriticalSection(&section);
            // The counter is a plain long, so exclusion by the section is what makes 2 x 10000
            // increments add up to 20000.
            ++counter;
            LeaveCriticalSection(&section);
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(counter, 20000);
    DeleteCriticalSection(&section);
}

TEST(Random, ClassicSequence) {
    // The numbers Microsoft's C runtime gives for seed 1.
    const std::vector<int> expected{41, 18467, 6334, 26500, 19169};
    auto firstFive = [] {
        std::vector<int> values;
        for (int i = 0; i < 5; ++i) {
            values.push_back(crt::rand());
        }
        return values;
    };
    // A thread that never seeds starts from 1.
    std::vector<int> unseeded;
    std::thread fresh([&] { unseeded = firstFive(); });
    fresh.join();
    EXPECT_EQ(unseeded, expected);

    crt::srand(1);
    EXPECT_EQ(firstFive(), expected);
    crt::srand(12345);
    for (int i = 0; i < 1000; ++i) {
        const int value = crt::rand();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, crt::kRandMax);
    }
}

TEST(DebugOutput, SinkReceivesTextAndCanBeRestored) {
    std::string received;
    DebugOutputSink previous = SetDebugOutputSink([&](const char* text) { received += text; });
    OutputDebugStringA("!!! ERROR !!!! ERROR8 !!!!!\r\n");
    // Null text must add nothing; passed on to the sink, it would reach received += text, which
    // needs a valid string.
    OutputDebugStringA(nullptr);
    SetDebugOutputSink(std::move(previous));
    OutputDebugStringA("after restore");
    EXPECT_EQ(received, "!!! ERROR !!!! ERROR8 !!!!!\r\n");
}

TEST(Time, TickCountAdvancesAndSleepWaits) {
    const DWORD before = GetTickCount();
    Sleep(0);
    Sleep(20);
    // Unsigned subtraction survives a wrap of the counter: from 0xFFFFFFF0 to 0x10 gives 0x20,
    // which is 32 ms.
    EXPECT_GE(static_cast<DWORD>(GetTickCount() - before), 20u);
}

TEST(HResults, ValuesAndException) {
    // HRESULT is signed and failures are negative, so the codes are compared as unsigned bit
    // patterns.
    EXPECT_EQ(static_cast<std::uint32_t>(E_INVALIDARG), 0x80070057u);
    EXPECT_EQ(static_cast<std::uint32_t>(E_UNEXPECTED), 0x8000FFFFu);
    EXPECT_EQ(static_cast<std::uint32_t>(E_POINTER), 0x80004003u);
    EXPECT_EQ(static_cast<std::uint32_t>(CO_E_OBJISREG), 0x800401FCu);
    EXPECT_EQ(static_cast<std::uint32_t>(CO_E_OBJNOTREG), 0x800401FBu);
    EXPECT_EQ(static_cast<std::uint32_t>(THREAD_E_ALREADYSTARTED), 0x80049005u);
    EXPECT_TRUE(FAILED(THREAD_E_ALREADYSTARTED));
    EXPECT_TRUE(SUCCEEDED(S_OK));
    try {
        _com_issue_error(E_POINTER);
        FAIL();
    } catch (const _com_error& error) {
        EXPECT_EQ(error.Error(), E_POINTER);
    }
}

// The program's own file: the test binary, a full path; cut to fit a small buffer, and
// refused for another module or no buffer at all.
TEST(Modules, ProgramFileNameIsTheRunningBinary) {
    std::array<char, 4096> name{};
    const DWORD length = GetModuleFileNameA(nullptr, name.data(), name.size());
    ASSERT_GT(length, 0u);
    ASSERT_LT(length, name.size());
    const std::filesystem::path path(std::string(name.data(), length));
    EXPECT_TRUE(path.is_absolute());
    EXPECT_EQ(path.filename(), "kernel_tests");
    EXPECT_TRUE(std::filesystem::equivalent(path, "/proc/self/exe"));

    std::array<char, 5> small{'x', 'x', 'x', 'x', 'x'};
    // A cut name fills the buffer with size - 1 characters and a null, and the size is returned: 5
    // leaves 4 characters. The x filling shows that the null is really written.
    EXPECT_EQ(GetModuleFileNameA(nullptr, small.data(), small.size()), small.size());
    EXPECT_EQ(std::string(small.data()), std::string(name.data(), 4));

    // The address of a local stands in for a module handle that is not null.
    int module = 0;
    EXPECT_EQ(GetModuleFileNameA(&module, name.data(), name.size()), 0u);
    EXPECT_EQ(GetModuleFileNameA(nullptr, nullptr, 10), 0u);
    EXPECT_EQ(GetModuleFileNameA(nullptr, name.data(), 0), 0u);
}

} // namespace

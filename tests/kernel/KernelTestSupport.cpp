/*
 * Reads names, exit codes and the live count straight from kernel objects, and lets tests swap the
 * debug sink or make thread creations fail through a hook that draws on one shared counter.
 */
#include "tests/kernel/KernelTestSupport.h"

#include "platform/kernel/detail/KernelObjects.h"

#include <atomic>
#include <optional>

const char* GetKernelObjectName(HANDLE object) {
    return object != nullptr ? object->Name().c_str() : "";
}

BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode) {
    auto* object = dynamic_cast<kernel::ThreadObject*>(thread);
    if (object == nullptr || exitCode == nullptr) {
        return FALSE;
    }
    *exitCode = object->ExitCode().value_or(STILL_ACTIVE);
    return TRUE;
}

DebugOutputSink SetDebugOutputSink(DebugOutputSink sink) {
    return kernel::detail::ReplaceDebugOutputSink(std::move(sink));
}

namespace kernel {
namespace {
std::atomic<int> g_failures{0};

// Takes one of the failures still to come, if any.
bool TakeFailure() {
    int failures = g_failures.load();
    // A failed exchange reloads failures, so no two threads take the same one. On success failures
    // keeps the old value: with 1 left, one caller gets true and the next sees 0.
    while (failures > 0 && !g_failures.compare_exchange_weak(failures, failures - 1)) {
    }
    return failures > 0;
}
} // namespace

void FailThreadCreationForTesting(int count) {
    g_failures.store(count);
    detail::g_refuseThreadCreation.store(&TakeFailure);
}

std::size_t LiveKernelObjectCount() {
    return detail::g_liveObjects.load();
}

} // namespace kernel

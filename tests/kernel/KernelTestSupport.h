#pragma once
// What tests read and arrange in the kernel beyond the program's own calls: an event's
// label, a thread's exit code, the count of live kernel objects, failing thread creations
// and capturing debugger output.

#include "platform/kernel/Kernel.h"

#include <cstddef>
#include <functional>

// The label given at creation, or "" for none (and for a null handle).
const char* GetKernelObjectName(HANDLE object);

// The exit code of an ended thread, or STILL_ACTIVE while it runs. FALSE for a handle
// that is not a thread's, or a null exitCode.
inline constexpr DWORD STILL_ACTIVE = 0x00000103u;
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);

// Replaces the receiver of OutputDebugStringA (an empty function restores the default);
// returns the previous one.
using DebugOutputSink = std::function<void(const char* text)>;
DebugOutputSink SetDebugOutputSink(DebugOutputSink sink);

namespace kernel {
// The next `count` calls of _beginthreadex fail as if the system could create no thread.
void FailThreadCreationForTesting(int count);
// Number of kernel objects alive now, for leak checks. A thread object lives until its
// last handle is closed and its thread has let go of it, which may be a moment after a
// wait on it has returned.
std::size_t LiveKernelObjectCount();
} // namespace kernel

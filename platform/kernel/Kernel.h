#pragma once
// Win32-named kernel services over the C++ standard library, as far as the program calls
// them: critical sections, private manual-reset events, threads with exit codes, waits,
// sleeping, the tick count and debugger output. What only tests need (object names, exit
// codes, leak counts, failing thread creation, capturing debugger output) is in
// tests/kernel/KernelTestSupport.h.

#include "platform/kernel/Crt.h"
#include "platform/kernel/HResult.h"
#include "platform/kernel/WinTypes.h"

#include <cstdint>
#include <mutex>

// ---- Critical sections: re-entrant for the owning thread.
struct CRITICAL_SECTION {
    alignas(std::recursive_mutex) unsigned char storage[sizeof(std::recursive_mutex)];
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

void InitializeCriticalSection(LPCRITICAL_SECTION section);
void EnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);

// ---- Kernel objects and handles.
// Every object is private to the handles that refer to it; a name is kept as a label
// only, so two callers never share an event by naming it alike.
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState,
                    LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
// Drops one reference. Closing a thread's handle never affects the running thread.
BOOL CloseHandle(HANDLE object);
// A second reference to the same object, released by its own CloseHandle.
HANDLE DuplicateKernelHandle(HANDLE object);
// Events: signalled state. Threads: signalled once the thread has ended.
DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);

// ---- Threads.
using _beginthreadex_proc_type = unsigned (*)(void*);
inline constexpr unsigned CREATE_SUSPENDED = 0x00000004u;

// Starts a thread running proc(argument). The result is the thread's handle as an
// integer, 0 when no thread could be created. The stack size is advisory; with
// CREATE_SUSPENDED the thread waits for ResumeThread.
std::uintptr_t _beginthreadex(void* security, unsigned stackSize, _beginthreadex_proc_type proc,
                              void* argument, unsigned initFlags, unsigned* threadId);
// Ends the calling thread (which must have been started by _beginthreadex) with the
// exit code. It unwinds the thread's stack, so local objects are destroyed.
[[noreturn]] void _endthreadex(unsigned exitCode);
DWORD ResumeThread(HANDLE thread);

inline HANDLE HandleFromThreadValue(std::uintptr_t value) {
    return reinterpret_cast<HANDLE>(value);
}

// ---- Time.
// 0 gives up the rest of the time slice; otherwise waits that many milliseconds.
void Sleep(DWORD milliseconds);
// Milliseconds of a steady clock, 32-bit, wrapping.
DWORD GetTickCount();

// ---- Debugger output.
// Hands the text to the debugger: standard error while a debugger is attached, otherwise
// nowhere.
void OutputDebugStringA(LPCSTR text);

// ---- Modules.
using HMODULE = void*;
using LPSTR = char*;
// The full path of the running program's file (`module` null: the program itself), cut
// to size - 1 characters and always ended with a NUL; its length, size when it was cut,
// 0 on failure.
DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);

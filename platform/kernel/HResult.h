#pragma once
// HRESULT values of the thread framework and the exception that carries one.

#include "platform/kernel/WinTypes.h"

#include <exception>

inline constexpr HRESULT MakeHResult(std::uint32_t value) {
    return static_cast<HRESULT>(value);
}

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_INVALIDARG = MakeHResult(0x80070057u);
inline constexpr HRESULT E_UNEXPECTED = MakeHResult(0x8000FFFFu);
inline constexpr HRESULT E_POINTER = MakeHResult(0x80004003u);
inline constexpr HRESULT CO_E_OBJISREG = MakeHResult(0x800401FCu);
inline constexpr HRESULT CO_E_OBJNOTREG = MakeHResult(0x800401FBu);

inline constexpr std::uint32_t FACILITY_ITF = 4;
inline constexpr HRESULT MakeErrorHResult(std::uint32_t facility, std::uint32_t code) {
    return MakeHResult(0x80000000u | (facility << 16) | code);
}
// The thread framework's own code: a start while a thread handle is still held.
inline constexpr HRESULT THREAD_E_ALREADYSTARTED = MakeErrorHResult(FACILITY_ITF, 0x9005);

inline constexpr bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}
inline constexpr bool FAILED(HRESULT hr) {
    return hr < 0;
}

// An exception that carries an HRESULT; raised inside an operation and turned back
// into its result at the operation's edge.
class _com_error : public std::exception {
public:
    explicit _com_error(HRESULT hr) noexcept : m_hr(hr) {}
    HRESULT Error() const noexcept { return m_hr; }
    const char* what() const noexcept override { return "_com_error"; }

private:
    HRESULT m_hr;
};

[[noreturn]] inline void _com_issue_error(HRESULT hr) {
    throw _com_error(hr);
}

/*
 * Runs a thread that aborts the process when an armed step outlives its deadline. Begin and End
 * change the shared state under m_mutex and wake the thread, which sleeps without a limit while
 * disarmed and until the deadline while armed.
 */
#include "tests/stress/Watchdog.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace mosaiq_stress {

Watchdog::Watchdog(std::chrono::seconds limit) : m_limit(limit), m_thread([this] { Run(); }) {}

Watchdog::~Watchdog() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Ends either wait in Run; without it the join below would not return.
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void Watchdog::Begin(std::string what) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_what = std::move(what);
        m_deadline = Clock::now() + m_limit;
        m_armed = true;
        ++m_generation;
    }
    m_changed.notify_all();
}

void Watchdog::End() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_armed = false;
        ++m_generation;
    }
    m_changed.notify_all();
}

void Watchdog::Run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stop) {
        if (!m_armed) {
            m_changed.wait(lock, [this] { return m_stop || m_armed; });
            continue;
        }
        // Tells steps apart: if End and the next Begin both happen before this thread wakes,
        // m_armed is true again, but the changed number still ends the old wait.
        const std::uint64_t generation = m_generation;
        const bool moved = m_changed.wait_until(
            lock, m_deadline, [&] { return m_stop || m_generation != generation; });
        // False only when the deadline passed with the same step still armed.
        if (!moved) {
            std::fprintf(stderr,
                         "\n*** stress watchdog: HANG - this step has not finished after "
                         "%lld s:\n%s\n",
                         static_cast<long long>(m_limit.count()), m_what.c_str());
            std::fflush(stderr);
            std::abort();
        }
    }
}

} // namespace mosaiq_stress

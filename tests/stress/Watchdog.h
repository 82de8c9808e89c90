#pragma once
// The stress run's guard against hangs. A step that does not finish within the limit is
// a hang: nothing else would ever end the run, so the process is stopped with the step's
// description on standard error.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace mosaiq_stress {

using Clock = std::chrono::steady_clock;

class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit);
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
    ~Watchdog();

    // Arms the watchdog for a step that `what` describes, with the limit from now.
    void Begin(std::string what);
    // The step has finished.
    void End();

private:
    void Run();

    const std::chrono::seconds m_limit;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stop = false;
    bool m_armed = false;
    std::uint64_t m_generation = 0;
    Clock::time_point m_deadline;
    std::string m_what;
    std::thread m_thread; // last: it starts running in the constructor
};

} // namespace mosaiq_stress

// The step log of a sequence, the reports made from it, and the run's summary line.

#include "tests/stress/SequenceRun.h"

#include <sstream>
#include <utility>

namespace mosaiq_stress {

// Adds a step, with the time since the previous entry if that was 50 ms or more: 123.7 ms is shown
// as [123 ms].
void SequenceRun::Log(std::string entry) {
    const Clock::time_point now = Clock::now();
    if (const double ms = std::chrono::duration<double, std::milli>(now - m_lastLog).count();
        ms >= 50) {
        entry += " [" + std::to_string(static_cast<long>(ms)) + " ms]";
    }
    m_lastLog = now;
    m_log.push_back(std::move(entry));
}

// `first` counts from 0 but the printed numbers count from 1, so 5 starts the list at step 6.
std::string SequenceRun::StepLines(std::size_t first) const {
    std::ostringstream out;
    for (std::size_t i = first; i < m_log.size(); ++i) {
        out << "\n   " << i + 1 << ". " << m_log[i];
    }
    return out.str();
}

std::string SequenceRun::ReplayLine() const {
    return "\n  replay with MOSAIQ_STRESS_SEED=" + std::to_string(m_seed) +
           " MOSAIQ_STRESS_SEQUENCES=1";
}

std::string SequenceRun::Header() const {
    std::ostringstream out;
    out << "sequence " << m_index << " (seed " << m_seed << ", "
        << (m_real ? "real delays" : "short delays") << ": slide pause " << m_slideDelay
        << " ms, Auto-Run wait " << m_autoRunDelay << " ms)";
    return out.str();
}

// Describes a step still under way, hence the number one past the log. With 40 steps logged it
// lists 16 to 40. The size test also keeps the unsigned subtraction from wrapping on a short log.
std::string SequenceRun::Context(const std::string& now) const {
    std::ostringstream out;
    out << Header() << ", step " << m_log.size() + 1 << ": " << now << "\n  earlier steps:";
    // The last 25 steps are enough to see how it got there.
    out << StepLines(m_log.size() > 25 ? m_log.size() - 25 : 0) << ReplayLine();
    return out.str();
}

// Only the first problem is kept, as later ones may just follow from it. The text is built at
// once, with the full log up to that point. The action being checked is usually not logged yet, so
// it is missing from the steps.
void SequenceRun::Fail(const std::string& problem) {
    if (!m_failure.empty()) {
        return;
    }
    std::ostringstream out;
    out << Header() << " failed after step " << m_log.size() << ":\n  " << problem
        << "\n  steps:" << StepLines(0) << ReplayLine();
    m_failure = out.str();
}

std::string SequenceRun::Report() const {
    return Header() + ":" + StepLines(0);
}

std::string Summary(const StressFigures& figures) {
    std::ostringstream out;
    // Fixed with one decimal affects only the floating-point figures; the integer counts print as
    // they are.
    out.setf(std::ios::fixed);
    out.precision(1);
    out << "stress: " << figures.sequences << " sequences, " << figures.steps << " steps ("
        << figures.refused << " refused as a user would be), " << figures.solvesStarted
        << " solves started, " << figures.solvesEnded << " ended, " << figures.moves
        << " solver moves, " << figures.aboutBoxes << " About boxes, " << figures.seconds
        << " s, longest close " << figures.longestCloseMs << " ms, " << figures.failures.size()
        << " failing sequences";
    for (const auto& [what, count] : figures.closes) {
        out << "\n  " << what << ": " << count;
    }
    return out.str();
}

} // namespace mosaiq_stress

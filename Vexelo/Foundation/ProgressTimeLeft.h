#pragma once

// How long a task that reports the fraction it has done still has to go, and the words that say
// it: the time its work so far took, for the work left. Times are seconds on a steady clock, given
// by the caller, so that a test can give its own.

#include <optional>
#include <string>

namespace vexelo {

class ProgressTimeLeft {
public:
    // `fraction` of the task (0…1) done at `now`. The count starts at the first report that
    // moves on from the first one: what the task does before its work runs (opening files,
    // loading its engines) is no part of its pace. A fraction below the last one counts as the
    // last.
    void report(double fraction, double now);

    // The seconds left at `now`, the wait since the last report counting as time without
    // progress; none until the task has run for a few seconds and moved in them, and none while
    // it has not moved for a while (a step that says nothing of how far it is).
    std::optional<double> secondsLeft(double now) const;

    bool operator==(const ProgressTimeLeft&) const = default;

private:
    std::optional<double> m_firstFraction;
    std::optional<double> m_startTime;
    double m_startFraction = 0;
    double m_fraction = 0;
    double m_movedAt = 0;
};

// "About 3 minutes left", "About 1 minute left", "About 25 seconds left", "A few seconds left";
// "Estimating time left…" while there is no estimate.
std::string timeLeftText(std::optional<double> seconds);

}  // namespace vexelo

#pragma once

// How far a secret scan has gone, as a share of the time it takes, so that a time left worked out
// from its fractions holds through its phases: the reading of the samples weighs what is left of
// them at the pace they were read since the scan began, the re-sampling of scrolls its
// frames at the main pass's pace until its own is known, the reviewing a share of the reading
// until it says how far it is. A phase that says nothing for a while is reported again with the
// fraction its expected pace has brought meanwhile.

#include <cstddef>
#include <functional>
#include <string>

namespace vexelo {

class SecretScanProgress {
public:
    using Report = std::function<void(const std::string& message, double fraction)>;
    // Seconds, from any start.
    using Clock = std::function<double()>;

    // An empty `report` hears nothing; what it throws passes to the caller.
    explicit SecretScanProgress(Report report, Clock clock = {});

    // Before any sample is read.
    void preparing(const std::string& message);
    // `done` of `total` samples read; `resamplingSteps` frames are expected to be re-sampled once
    // the whole take is read (a guess from what moved so far).
    void reading(const std::string& message, std::size_t done, std::size_t total,
                 std::size_t resamplingSteps);
    // Between the passes, and `done` of `total` re-sampling steps.
    void checking(const std::string& message);
    void resampling(const std::string& message, std::size_t done, std::size_t total);
    // The reviewing of what was found, `fraction` (0 to 1) of it done.
    void reviewing(const std::string& message, double fraction);
    void finished(const std::string& message);
    // The last report again, if none came for a second: the work goes on.
    void stillWorking();

    // The last fraction reported.
    double fraction() const { return m_fraction; }

private:
    enum class Phase { preparing, reading, checking, resampling, reviewing, finished };
    void report(const std::string& message, double secondsLeft);

    Report m_report;
    Clock m_clock;
    double m_start = 0;
    Phase m_phase = Phase::preparing;
    std::string m_message;
    double m_fraction = 0;
    // The last report of the work's own, and its estimate of the seconds left then; the last
    // report of any kind.
    double m_lastReport = 0;
    double m_leftAtLastReport = 0;
    double m_lastHeard = 0;
    std::size_t m_expectedSteps = 0;
    // The main pass's pace.
    double m_samplePace = 0;
    double m_readingSeconds = 0;
    // The re-sampling: when it began and its own pace once measured.
    double m_resamplingStart = 0;
    double m_stepPace = 0;
    double m_reviewingStart = 0;
    double m_reviewingExpected = 0;
};

}  // namespace vexelo

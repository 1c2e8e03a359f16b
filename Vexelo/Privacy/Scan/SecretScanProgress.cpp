#include "Vexelo/Privacy/Scan/SecretScanProgress.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace vexelo {

namespace {

constexpr double firstFraction = 0.01;
// Short of done until the scan has its answer.
constexpr double lastFraction = 0.99;
// The reviewing's time as a share of the reading's, until it says how far it is.
constexpr double reviewingShare = 0.1;
// Re-sampling steps read before their own pace stands for the rest.
constexpr std::size_t measuredSteps = 3;
// A phase silent for this long is reported again.
constexpr double quietSeconds = 1.0;
// What a silent phase may use up of the time left at its last report: its work may be slower
// than expected, and a fraction cannot go back.
constexpr double silentShare = 0.75;

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

SecretScanProgress::SecretScanProgress(Report report, Clock clock)
    : m_report(std::move(report)), m_clock(clock ? std::move(clock) : Clock(steadySeconds)) {
    m_start = m_clock();
    m_lastReport = m_start;
    m_lastHeard = m_start;
}

void SecretScanProgress::preparing(const std::string& message) {
    m_phase = Phase::preparing;
    m_message = message;
    const double now = m_clock();
    m_lastReport = m_lastHeard = now;
    m_leftAtLastReport = 0;
    m_fraction = std::max(m_fraction, firstFraction);
    if (m_report) m_report(m_message, m_fraction);
}

void SecretScanProgress::reading(const std::string& message, std::size_t done, std::size_t total,
                                 std::size_t resamplingSteps) {
    const double now = m_clock();
    m_phase = Phase::reading;
    m_expectedSteps = resamplingSteps;
    m_readingSeconds = now - m_start;
    // One sample says nothing of the pace yet.
    if (done < 2) {
        m_message = message;
        m_lastReport = m_lastHeard = now;
        m_leftAtLastReport = 0;
        m_fraction = std::max(m_fraction, firstFraction);
        if (m_report) m_report(m_message, m_fraction);
        return;
    }
    // Over all of them since the scan began: samples decoded ahead while a frame is read whole
    // are done in a burst after it, and a pace taken since then would say the rest is nearly
    // done.
    m_samplePace = (now - m_start) / static_cast<double>(done);
    const double samplesLeft = static_cast<double>(total > done ? total - done : 0);
    const double readingLeft = (samplesLeft + static_cast<double>(resamplingSteps)) * m_samplePace;
    report(message, readingLeft + reviewingShare * (m_readingSeconds + readingLeft));
}

void SecretScanProgress::checking(const std::string& message) {
    const double now = m_clock();
    m_phase = Phase::checking;
    m_readingSeconds = now - m_start;
    const double resamplingLeft = static_cast<double>(m_expectedSteps) * m_samplePace;
    report(message, resamplingLeft + reviewingShare * (m_readingSeconds + resamplingLeft));
}

void SecretScanProgress::resampling(const std::string& message, std::size_t done,
                                    std::size_t total) {
    const double now = m_clock();
    if (m_phase != Phase::resampling) {
        m_phase = Phase::resampling;
        m_resamplingStart = now;
        m_stepPace = m_samplePace;
    }
    if (done >= measuredSteps) m_stepPace = (now - m_resamplingStart) / static_cast<double>(done);
    const double stepsLeft = static_cast<double>(total > done ? total - done : 0);
    const double resamplingLeft = stepsLeft * m_stepPace;
    const double readSoFar = now - m_start;
    report(message, resamplingLeft + reviewingShare * (readSoFar + resamplingLeft));
}

void SecretScanProgress::reviewing(const std::string& message, double fraction) {
    const double now = m_clock();
    if (m_phase != Phase::reviewing) {
        m_phase = Phase::reviewing;
        m_reviewingStart = now;
        m_reviewingExpected = reviewingShare * (now - m_start);
    }
    const double spent = now - m_reviewingStart;
    fraction = std::clamp(fraction, 0.0, 1.0);
    // Its own pace once it has gone far enough to say; until then what was expected of it.
    const double left = fraction >= 0.05 ? spent * (1 - fraction) / fraction
                                         : std::max(0.0, m_reviewingExpected - spent);
    report(message, left);
}

void SecretScanProgress::finished(const std::string& message) {
    m_phase = Phase::finished;
    m_message = message;
    m_fraction = 1;
    m_lastReport = m_lastHeard = m_clock();
    m_leftAtLastReport = 0;
    if (m_report) m_report(m_message, m_fraction);
}

void SecretScanProgress::stillWorking() {
    const double now = m_clock();
    if (m_phase == Phase::finished || now - m_lastHeard < quietSeconds) return;
    m_lastHeard = now;
    const double since = now - m_lastReport;
    const double left = m_leftAtLastReport - std::min(since, silentShare * m_leftAtLastReport);
    if (m_leftAtLastReport > 0) {
        const double spent = now - m_start;
        m_fraction = std::clamp(spent / (spent + left), m_fraction, lastFraction);
    }
    if (m_report) m_report(m_message, m_fraction);
}

void SecretScanProgress::report(const std::string& message, double secondsLeft) {
    const double now = m_clock();
    m_message = message;
    m_lastReport = m_lastHeard = now;
    m_leftAtLastReport = std::max(0.0, secondsLeft);
    const double spent = now - m_start;
    if (spent + m_leftAtLastReport > 0)
        m_fraction = std::clamp(spent / (spent + m_leftAtLastReport),
                                std::max(m_fraction, firstFraction), lastFraction);
    if (m_report) m_report(m_message, m_fraction);
}

}  // namespace vexelo

#include "Vexelo/Foundation/ProgressTimeLeft.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "Vexelo/Foundation/DurationText.h"

namespace vexelo {

namespace {

// A pace read off less than this is mostly the start's own cost.
constexpr double settlingSeconds = 3;
// Longer without a move, the pace so far says nothing of the step under way.
constexpr double stalledSeconds = 10;

}  // namespace

void ProgressTimeLeft::report(double fraction, double now) {
    if (!std::isfinite(fraction) || !std::isfinite(now)) return;
    fraction = std::clamp(fraction, 0.0, 1.0);
    if (!m_firstFraction) {
        m_firstFraction = fraction;
        m_fraction = fraction;
        return;
    }
    if (fraction > m_fraction) {
        m_fraction = fraction;
        m_movedAt = now;
    }
    if (!m_startTime && m_fraction > *m_firstFraction) {
        m_startTime = now;
        m_startFraction = m_fraction;
    }
}

std::optional<double> ProgressTimeLeft::secondsLeft(double now) const {
    if (!m_startTime) return std::nullopt;
    if (m_fraction >= 1) return 0.0;
    const double elapsed = now - *m_startTime;
    const double done = m_fraction - m_startFraction;
    if (!(elapsed >= settlingSeconds) || !(done > 0)) return std::nullopt;
    if (now - m_movedAt > stalledSeconds) return std::nullopt;
    return (1 - m_fraction) * elapsed / done;
}

std::string timeLeftText(std::optional<double> seconds) {
    if (!seconds || !std::isfinite(*seconds)) return "Estimating time left\u2026";
    const double left = *seconds;
    if (left < 10) return "A few seconds left";
    // Rounded up to five seconds under a minute, to whole minutes above: a figure that moved by
    // a second at every report would read as noise.
    if (left < 45) {
        const auto rounded = std::chrono::seconds(5 * static_cast<long long>(std::ceil(left / 5)));
        return "About " + durationText(rounded) + " left";
    }
    if (left < 90) return "About 1 minute left";
    const auto rounded = std::chrono::minutes(static_cast<long long>(std::lround(left / 60)));
    return "About " + durationText(rounded) + " left";
}

}  // namespace vexelo

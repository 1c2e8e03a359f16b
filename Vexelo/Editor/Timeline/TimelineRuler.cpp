/*
 * Chooses tick steps from the stretch of time on screen, lists the tick times over the whole
 * duration, and thins and words their labels. The major step comes first, and the minor step and
 * both lists derive from it. Label thinning uses the same wording function as drawing, so it can
 * tell when two labels would read alike.
 */
#include "Vexelo/Editor/Timeline/TimelineRuler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Vexelo/Editor/Session/TimelineTimeConversions.h"

namespace vexelo {

namespace {

constexpr double minimumRulerStep = 0.05;
// No ruler needs more: nine major steps a viewport at the widest zoom, five minor ones each.
constexpr double maximumRulerTickCount = 100000;

}  // namespace

// A step of 5 gives 1.25, a step of 1 gives 0.2 and a step of 0.5 gives 0.25. At the floor, minor
// and major steps can coincide.
double timelineMinorRulerStep(double majorStep) {
    double minor = majorStep * 0.5;
    if (majorStep >= 2) {
        minor = majorStep * 0.25;
    } else if (majorStep >= 1) {
        minor = majorStep / 5;
    }
    return std::max(minimumRulerStep, minor);
}

// With step 2, a duration of 9 gives 2, 4, 6, 8 and 9, because the remainder of 1 exceeds 0.4. A
// duration of 8.3 stops at 8, as an end tick there would crowd it.
std::vector<double> timelineRulerTickTimes(double step, double duration) {
    std::vector<double> times;
    if (!(step > 0) || !(duration > 0) || !std::isfinite(step) || !std::isfinite(duration))
        return times;
    const double count = std::ceil(duration / step);
    // Only reachable with a step far below the ruler's own; refuse rather than allocate.
    if (!(count <= maximumRulerTickCount)) return times;
    const auto n = static_cast<std::size_t>(count);
    times.reserve(n + 1);
    for (std::size_t i = 1; i <= n; ++i) {
        const double t = double(i) * step;
        // The small tolerance keeps a last tick that rounding pushed just past the duration, then
        // pins it to the duration.
        if (t <= duration + 0.001 * step) times.push_back(std::min(duration, t));
    }
    if (times.empty()) return {duration};
    if (duration - times.back() > 0.2 * step) times.push_back(duration);
    return times;
}

TimelineRulerTicks timelineRulerTicks(double duration, double usableWidth, double contentWidth) {
    TimelineRulerTicks ticks;
    const TimelineTimeConversions conversions{duration};
    const double visible = conversions.visibleTimelineDuration(usableWidth, contentWidth);
    ticks.majorStep = niceTimelineTickInterval(visible / 9);
    ticks.minorStep = timelineMinorRulerStep(ticks.majorStep);
    ticks.majorTimes = timelineRulerTickTimes(ticks.majorStep, duration);
    std::vector<double> minor = timelineRulerTickTimes(ticks.minorStep, duration);
    ticks.minorTimes.reserve(minor.size());
    for (double t : minor) {
        const double ratio = t / ticks.majorStep;
        // The ratio is compared with a tolerance because multiples of a step such as 0.2 are not
        // exact. With a major step of 1, 0.8 stays and 1.0 goes.
        if (!(ticks.majorStep > 0) || std::abs(ratio - std::round(ratio)) >= 0.0001)
            ticks.minorTimes.push_back(t);
    }
    return ticks;
}

std::vector<double> timelineRulerLabelTimes(std::vector<double> times, double duration,
                                            double contentWidth, double majorStep) {
    std::sort(times.begin(), times.end());
    const TimelineTimeConversions conversions{duration};
    std::vector<double> kept;
    double lastX = 0;
    for (double t : times) {
        const double x = conversions.timelineX(t, contentWidth);
        // The first label only has to lie at or right of 0; later ones are measured from the last
        // one kept, not from the last one tried.
        if (kept.empty() ? x >= 0 : x - lastX >= timelineRulerLabelWidth) {
            // With step 2 and duration 8.45, the end tick would read "0:08" like the tick at 8, so
            // the earlier one stays.
            if (!kept.empty() && majorStep > 0 &&
                formatRulerTime(t, majorStep) == formatRulerTime(kept.back(), majorStep))
                continue;
            kept.push_back(t);
            lastX = x;
        }
    }
    return kept;
}

std::string formatRulerTime(double time, double majorStep) {
    const double t = std::isfinite(time) ? std::max(0.0, time) : 0.0;
    char text[48];
    if (majorStep < 1) {
        std::snprintf(text, sizeof text, "%.1fs", t);
        return text;
    }
    // Capped before the cast, since a larger value might not fit the integer.
    const auto s = static_cast<long long>(std::round(std::min(t, 1e15)));
    if (s < 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, (s % 3600) / 60, s % 60);
    }
    return text;
}

double timelineRulerLabelX(double tickX, double contentWidth) {
    return std::min(contentWidth - timelineRulerLabelWidth,
                    std::max(0.0, tickX - timelineRulerLabelWidth / 2));
}

}  // namespace vexelo

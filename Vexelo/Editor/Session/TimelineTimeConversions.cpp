/*
 * Converts between time and lane positions for one project duration, and picks tick spacing and
 * scroll target. Time to x goes through TimelineLaneScale, while x to time and the visible span
 * use the local inset and usable width, so both sides must agree on the margins.
 */
#include "Vexelo/Editor/Session/TimelineTimeConversions.h"

#include <algorithm>
#include <cmath>

namespace vexelo {

namespace {

// Must equal the trailing space in TimelineLaneScale, or timelineTime no longer undoes timelineX.
constexpr double conversionTrailingMargin = 6;

double conversionInset(double width) {
    return std::min(TimelineEditorMetrics::laneContentLeadingInset,
                    std::max(0.0, width - conversionTrailingMargin));
}

// At least 1, so the divisions below never meet zero.
double conversionUsable(double width) {
    return std::max(1.0, width - conversionInset(width) - conversionTrailingMargin);
}

}  // namespace

TimelineLaneScale TimelineTimeConversions::laneScale(double laneWidth) const {
    return {duration, laneWidth, TimelineEditorMetrics::laneContentLeadingInset};
}

double TimelineTimeConversions::timelineX(double time, double laneWidth) const {
    return laneScale(laneWidth).timelineX(time);
}

double TimelineTimeConversions::timeSpan(double distance, double laneWidth) const {
    return laneScale(laneWidth).timeSpan(distance);
}

double TimelineTimeConversions::timelineTime(double x, double laneWidth) const {
    if (!(duration > 0)) return 0;
    // In a lane 662 wide with duration 10, x 356 gives 300 / 600, so 5 seconds; an x left of the
    // inset gives a negative fraction and ends at 0.
    const double fraction = (x - conversionInset(laneWidth)) / conversionUsable(laneWidth);
    if (std::isnan(fraction)) return 0;
    return std::clamp(fraction, 0.0, 1.0) * duration;
}

double TimelineTimeConversions::visibleTimelineDuration(double viewportWidth,
                                                        double laneWidth) const {
    if (!(duration > 0)) return 0;
    // Both widths lose inset and margin: a viewport of 662 over a lane of 1262 shows 600 / 1200,
    // half the project.
    const double ratio = conversionUsable(viewportWidth) / conversionUsable(laneWidth);
    // Two infinite widths give NaN, taken as the whole project.
    if (std::isnan(ratio)) return duration;
    return std::max(0.05, std::clamp(ratio, 0.0, 1.0) * duration);
}

double niceTimelineTickInterval(double duration) {
    if (!std::isfinite(duration) || !(duration > 0)) return 1;
    // The power of ten at or below the duration leaves a ratio from 1 up to 10. For 40 that is 10
    // and 4, so the interval is 50; for 80 it is 100.
    const double power = std::pow(10.0, std::floor(std::log10(duration)));
    const double ratio = duration / power;
    double interval = 10 * power;
    if (ratio < 1.5) {
        interval = power;
    } else if (ratio < 3) {
        interval = 2 * power;
    } else if (ratio < 7) {
        interval = 5 * power;
    }
    return std::max(0.05, interval);
}

TimelineScrollTarget timelineScrollTargetForPlayhead(double timelineScale) {
    // The small tolerance lets a scale a rounding error above the minimum still count as the
    // minimum.
    return timelineScale <= TimelineEditorMetrics::minTimelineScale + 0.001
               ? TimelineScrollTarget::leadingAnchor
               : TimelineScrollTarget::playheadAnchor;
}

}  // namespace vexelo

#include "Vexelo/Model/TimelineRedaction.h"

#include <algorithm>
#include <set>

namespace vexelo {

std::optional<TimelineSampleTimeRange> redactionSampleTimeRange(
    const CowArray<TimelineRedactionSample>& samples) {
    if (samples.empty()) return std::nullopt;
    double lower = samples[0].t;
    double upper = samples[0].t;
    for (const auto& s : samples) {
        lower = std::min(lower, s.t);
        upper = std::max(upper, s.t);
    }
    // Only a NaN time can leave the bounds unordered.
    if (!(lower <= upper)) return std::nullopt;
    return TimelineSampleTimeRange{lower, upper};
}

bool TimelineRedactionDetection::needsTrackingRefresh() const {
    constexpr double tolerance = 0.05;
    if (origin != TimelineRedactionOrigin::manual) return false;
    auto range = sampleTimeRange();
    if (!range) return true;
    if (range->lowerBound - tolerance > start) return true;
    return end > range->upperBound + tolerance;
}

int firstFreeRedactionRow(std::span<const TimelineRedactionDetection> detections, double start,
                          double end) {
    std::set<int> taken;
    for (const auto& d : detections) {
        if (d.origin != TimelineRedactionOrigin::manual) continue;
        if (start < d.end && d.start < end) taken.insert(d.row);
    }
    int row = 0;
    while (taken.count(row)) ++row;
    return row;
}

const TimelineRedactionSettings& TimelineRedactionSettings::defaultValue() {
    static const TimelineRedactionSettings value{
        .isEnabled = false,
        .style = TimelineRedactionStyle::pixelate,
        .intensity = 0.72,
        .dismissedDetectionIDs = {},
        .bleed = 0,
    };
    return value;
}

void TimelineRedactionSettings::didDecode(TimelineRedactionSettings& s) {
    s.bleed = std::clamp(s.bleed, 0.0, 1.0);
}

}  // namespace vexelo

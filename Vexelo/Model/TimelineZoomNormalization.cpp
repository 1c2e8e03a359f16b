#include <algorithm>
#include <cmath>
#include <iterator>
#include <numeric>
#include <set>
#include <utility>

#include "Vexelo/Foundation/NumericClamp.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/Model/TimelineProjectNormalizationDetail.h"

namespace vexelo {

using namespace normalization;

namespace {

// 2 = user-edited, 1 = manual, 0 = automatic.
int zoomPrecedence(const TimelineZoomSegment& segment) {
    const auto& provenance = segment.generationProvenance;
    if (provenance && provenance->isUserEdited) return 2;
    if ((provenance && provenance->kind == TimelineZoomGenerationKind::manual) ||
        segment.source == "manual")
        return 1;
    return 0;
}

// Step 3 of the camera path: eases limited by the time since the previous target (or the
// segment start), targets closer than 0.01 s to the previous one replacing it.
std::vector<TimelineZoomCameraPathTarget> easedCameraPath(
    const std::vector<TimelineZoomCameraPathTarget>& sorted, double segmentStart) {
    std::vector<TimelineZoomCameraPathTarget> result;
    result.reserve(sorted.size());
    for (TimelineZoomCameraPathTarget target : sorted) {
        double previous = result.empty() ? segmentStart : result.back().t;
        target.easeDuration = std::min(*target.easeDuration, std::max(0.0, target.t - previous));
        if (!result.empty() && std::abs(result.back().t - target.t) < 0.01)
            result.back() = target;
        else
            result.push_back(target);
    }
    return result;
}

}  // namespace

// ---- Zoom ------------------------------------------------------------------------------------

TimelineNormalizedRect normalizedZoomRegion(const TimelineNormalizedRect& region) {
    TimelineNormalizedRect r;
    // A size that is not a number shows the whole frame.
    r.width = clampedNaNTo(region.width, 0.08, 4, 1);
    r.height = clampedNaNTo(region.height, 0.08, 4, 1);
    r.x = clampedNaNTo(region.x, std::min(0.0, 1 - r.width), std::max(0.0, 1 - r.width), 0);
    r.y = clampedNaNTo(region.y, std::min(0.0, 1 - r.height), std::max(0.0, 1 - r.height), 0);
    return r;
}

std::vector<TimelineZoomCameraPathTarget> normalizedCameraPath(
    const std::vector<TimelineZoomCameraPathTarget>& targets, double segmentStart,
    double segmentEnd) {
    std::vector<TimelineZoomCameraPathTarget> sorted = targets;
    for (TimelineZoomCameraPathTarget& target : sorted) {
        if (!target.easeDuration) {
            target.t += 0.9;
            target.easeDuration = 0.9;
        }
        if (std::isnan(target.t) || target.t < segmentStart) target.t = segmentStart;
        if (target.t > segmentEnd) target.t = segmentEnd;
        if (!(*target.easeDuration >= 0)) target.easeDuration = 0;
        target.region = normalizedZoomRegion(target.region);
        if (!target.curve) target.curve = TimelineZoomCurve::smooth;
    }
    stableSortBy(sorted, [](const TimelineZoomCameraPathTarget& t) { return t.t; });
    return easedCameraPath(sorted, segmentStart);
}

std::vector<TimelineZoomSegment> normalizedZoomSegments(
    const std::vector<TimelineZoomSegment>& segments, const TimelineProject& project,
    double minimumLength) {
    std::vector<TimelineZoomSegment> result = segments;
    for (TimelineZoomSegment& s : result) {
        TimelineTimeRange r =
            normalizedBothEndsRange(s.start, s.end, project.duration, minimumLength);
        s.start = r.start;
        s.end = r.end;
        s.region = normalizedZoomRegion(s.region);
        if (s.manualCenterX) s.manualCenterX = clampedOr(*s.manualCenterX, 0, 1, 0);
        if (s.manualCenterY) s.manualCenterY = clampedOr(*s.manualCenterY, 0, 1, 0);
        s.cameraPath = normalizedCameraPath(s.cameraPath, s.start, s.end);
    }
    return result;
}

// Segments are placed in order of precedence (the earlier of equals first), each one fitted
// against the already placed segments nearest to it in stored order: one that overlaps it from
// before pushes its start to that segment's end, one that overlaps it from after cuts its end at
// that segment's start. Because winners are placed first, a segment that gives way never leaves
// a later loser overlapping a winner, so the result is free of overlaps in one run.
std::vector<TimelineZoomSegment> resolvedZoomSegmentOverlaps(
    const std::vector<TimelineZoomSegment>& segments, double minimumLength) {
    const std::size_t n = segments.size();
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return zoomPrecedence(segments[a]) > zoomPrecedence(segments[b]);
    });

    std::vector<std::optional<TimelineZoomSegment>> placed(n);
    std::set<std::size_t> placedIndices;
    for (std::size_t i : order) {
        const TimelineZoomSegment& segment = segments[i];
        double start = segment.start;
        double end = segment.end;
        bool startMoved = false, endMoved = false;
        auto next = placedIndices.lower_bound(i);
        if (next != placedIndices.begin()) {
            const TimelineZoomSegment& before = *placed[*std::prev(next)];
            if (before.end > start) {
                start = before.end;
                startMoved = true;
            }
        }
        if (next != placedIndices.end()) {
            const TimelineZoomSegment& after = *placed[*next];
            if (end > after.start) {
                end = after.start;
                endMoved = true;
            }
        }
        if (!startMoved && !endMoved) {
            placed[i] = segment;
        } else {
            // A shortened segment below the minimum length would be stretched again by the next
            // normalisation, back into its neighbour.
            if (!(end > start) || end - start < minimumLength) continue;
            TimelineZoomSegment shortened = segment;
            shortened.start = start;
            shortened.end = end;
            erase_if(shortened.cameraPath, [&](const TimelineZoomCameraPathTarget& t) {
                return (startMoved && t.t < start) || (endMoved && t.t > end);
            });
            shortened.cameraPath = easedCameraPath(shortened.cameraPath, start);
            placed[i] = std::move(shortened);
        }
        placedIndices.insert(i);
    }

    std::vector<TimelineZoomSegment> result;
    result.reserve(placedIndices.size());
    for (std::size_t i : placedIndices) result.push_back(std::move(*placed[i]));
    return result;
}

std::vector<TimelineZoomKeyframe> normalizedZoomKeyframes(
    const std::vector<TimelineZoomKeyframe>& keyframes) {
    std::vector<TimelineZoomKeyframe> result = keyframes;
    for (TimelineZoomKeyframe& k : result) {
        k.region = unitRect(k.region);
        // The time is otherwise kept; one that is not finite could neither be sorted nor saved.
        if (!std::isfinite(k.t)) k.t = 0;
    }
    return result;
}

}  // namespace vexelo

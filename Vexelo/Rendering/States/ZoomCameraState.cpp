/*
 * Computes which part of the source the camera shows at a time t. Outside the segments it glides
 * across a short gap or shows the whole frame; inside one it ramps in, holds and ramps out, or
 * pushes in over the full length. The caller first finds the segment with activeZoomSegment and
 * hands it to zoomCameraState for the same t. There a close neighbour turns a ramp into a glide,
 * whose window comes from the same helpers as the glide in the gap.
 */
#include "Vexelo/Rendering/States/ZoomCameraState.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Vexelo/Foundation/NumericClamp.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/TimelineZoomCamera.h"

namespace vexelo {

namespace {

constexpr TimelineNormalizedRect wholeSourceFrame{0, 0, 1, 1};

// Each component is mixed linearly: e = 0 gives `from`, e = 1 gives `to`. Nothing is clamped here,
// so an e outside 0…1 would extrapolate.
TimelineNormalizedRect zoomStateMix(const TimelineNormalizedRect& from,
                                    const TimelineNormalizedRect& to, double e) {
    return {from.x + (to.x - from.x) * e, from.y + (to.y - from.y) * e,
            from.width + (to.width - from.width) * e, from.height + (to.height - from.height) * e};
}

// The slope is zero at u = 0 and u = 1, so a glide starts and stops softly: 0.25 gives 0.156 and
// 0.5 gives 0.5.
double zoomGlideSmoothstep(double u) {
    return u * u * (3 - 2 * u);
}

// Where a glide over [start, end] is at t, from `from` to `to`; at `to` when the window is empty.
TimelineNormalizedRect glideRegionAt(const TimelineNormalizedRect& from,
                                     const TimelineNormalizedRect& to, double start, double end,
                                     double t) {
    // Testing the window first avoids dividing by zero. Over [2, 3], t = 2.5 gives e = 0.5,
    // halfway between the regions.
    const double e =
        start < end ? zoomGlideSmoothstep(clampedNaNTo((t - start) / (end - start), 0, 1, 0)) : 1;
    return zoomStateMix(from, to, e);
}

// Gaps up to this long are crossed without zooming out; measured with the project's ramp time,
// not a segment's override, so both sides of a gap agree.
double glideGapThreshold(const TimelineProject& project) {
    // A transition of 0.5 s bridges gaps up to 1 s; one of 0.1 s still bridges 0.35 s.
    return std::max(0.35, 2 * project.zoomSettings.transitionDuration);
}

// A neighbour's ramp as the glide measures it: its ramp duration within half its length.
double neighbourRamp(const TimelineZoomSegment& segment, const TimelineProject& project) {
    const double length = segment.end - segment.start;
    // An empty or reversed segment has no ramp; without this exit its half length could make the
    // result negative.
    if (length <= 0) return 0;
    return std::min(length / 2, zoomRampDuration(segment, project));
}

// For a segment of positive length and a ramp of zero or more this equals neighbourRamp, so a
// glide gets the same window whichever of the two segments is active.
double ownGlideRamp(const TimelineZoomSegment& segment, const TimelineProject& project) {
    const double length = segment.end - segment.start;
    return std::min(length / 2, std::max(0.0, zoomRampDuration(segment, project)));
}

// The glide leaves `from` when its ramp out would begin and reaches `to` where its ramp in ends.
double glideStartIn(const TimelineZoomSegment& from, double ramp) {
    // A segment [4, 6] with a ramp of 0.5 is left at 5.5; a longer ramp cannot move that before
    // its own start.
    return from.end - ramp >= from.start ? from.end - ramp : from.start;
}
double glideEndIn(const TimelineZoomSegment& to, double ramp) {
    return to.start + ramp < to.end ? to.start + ramp : to.end;
}

}  // namespace

std::optional<TimelineZoomSegment> activeZoomSegment(const TimelineProject& project, double t) {
    const TimelineZoomSegmentLane& segments = project.zoomSegments;
    // In a lane ordered by start nothing after the upper bound can have started yet.
    std::size_t i = segments.isSortedByTime() ? segments.upperBoundTime(t) : segments.size();
    // The walk goes backwards, so the first match is the one stored last.
    while (i-- > 0) {
        if (segments.timeAt(i) > t) continue;
        TimelineZoomSegment segment = segments[i];
        // Both ends are inclusive. With [3, 5] stored before [5, 8], t = 5 belongs to the second.
        if (segment.start <= t && t <= segment.end) return segment;
    }
    return std::nullopt;
}

// The zoom is the inverse of the region's width, kept within 0.25…4. Width 0.5 gives zoom 2 and
// factor 1, width 0.25 gives zoom 4 and factor 2, and width 0.8 gives a logarithm near 0.32,
// raised to 0.5. The first branch also catches a zero or negative width before the division.
double zoomDepthRampFactor(const TimelineZoomSegment& segment) {
    const double w = segment.region.width;
    double zoom;
    if (w <= 0.08)
        zoom = 4;
    else if (w > 4 || 1 / w <= 0.25)
        zoom = 0.25;
    else
        zoom = std::min(4.0, 1 / w);
    double factor = std::clamp(std::abs(std::log2(zoom)), 0.5, 2.0);
    if (segment.source == "agentBeat") factor = std::max(1.0, factor);
    return factor;
}

// A factor of 2 on a base of 0.4 s gives 0.8 s, which a segment 1 s long cuts to 0.5 s. An empty
// segment gets 0, which zoomCameraState handles as no ramp.
double scaledZoomRamp(const TimelineZoomSegment& segment, const TimelineProject& project) {
    const double factor = zoomDepthRampFactor(segment);
    const double base = zoomRampDuration(segment, project);
    const double ramp = factor > 0 && base > 0 ? factor * base : 0;
    const double length = segment.end - segment.start;
    return length > 0 ? std::min(length / 2, ramp) : std::min(0.0, ramp);
}

std::optional<ZoomGlide> previousZoomGlide(const TimelineZoomSegment& segment,
                                           const TimelineProject& project) {
    std::optional<TimelineZoomSegment> previous;
    for (const TimelineZoomSegment& other : project.zoomSegments) {
        // Segments that overlap this one are passed over; one that touches its start counts, with
        // a gap of 0.
        if (other.id == segment.id || !(other.end <= segment.start)) continue;
        // The latest end wins; on a tie the strict comparison keeps the one stored first.
        if (!previous || other.end > previous->end) previous = other;
    }
    if (!previous || !(segment.start - previous->end <= glideGapThreshold(project)))
        return std::nullopt;
    ZoomGlide glide;
    // The window reaches into both segments. With ramps of 0.5, [2, 5] followed by [5.4, 8] glides
    // from 4.5 to 5.9.
    glide.start = glideStartIn(*previous, neighbourRamp(*previous, project));
    glide.end = glideEndIn(segment, ownGlideRamp(segment, project));
    // The neighbour's region is sampled once, at the moment it is left, so it stays fixed during
    // the glide.
    glide.region = zoomSegmentCameraRegion(*previous, project, glide.start);
    return glide;
}

// Mirrors previousZoomGlide: the nearest later start wins, this segment supplies the beginning of
// the window, and the neighbour's region is sampled where the glide arrives.
std::optional<ZoomGlide> nextZoomGlide(const TimelineZoomSegment& segment,
                                       const TimelineProject& project) {
    std::optional<TimelineZoomSegment> next;
    for (const TimelineZoomSegment& other : project.zoomSegments) {
        if (other.id == segment.id || !(other.start >= segment.end)) continue;
        if (!next || other.start < next->start) next = other;
    }
    if (!next || !(next->start - segment.end <= glideGapThreshold(project))) return std::nullopt;
    ZoomGlide glide;
    glide.start = glideStartIn(segment, ownGlideRamp(segment, project));
    glide.end = glideEndIn(*next, neighbourRamp(*next, project));
    glide.region = zoomSegmentCameraRegion(*next, project, glide.end);
    return glide;
}

std::optional<TimelineNormalizedRect> zoomGapGlide(const TimelineProject& project, double t) {
    // Sorted in a copy because the lane may not be in time order. The pointers below refer into
    // this vector, so it must not be changed after they are set.
    std::vector<TimelineZoomSegment> segments = project.zoomSegments.toVector();
    std::stable_sort(segments.begin(), segments.end(),
                     [](const TimelineZoomSegment& a, const TimelineZoomSegment& b) {
                         return a.start < b.start;
                     });
    const TimelineZoomSegment* previous = nullptr;
    const TimelineZoomSegment* next = nullptr;
    for (const TimelineZoomSegment& segment : segments) {
        if (segment.end < t) previous = &segment;
        if (!next && segment.start > t) next = &segment;
    }
    if (!previous || !next) return std::nullopt;
    const double gap = next->start - previous->end;
    // Touching or overlapping neighbours leave no gap to cross.
    if (!(gap > 0 && gap <= glideGapThreshold(project))) return std::nullopt;

    const double start = glideStartIn(*previous, neighbourRamp(*previous, project));
    const double end = glideEndIn(*next, neighbourRamp(*next, project));
    // For [2, 5] and [5.4, 8] with ramps of 0.5, t = 5.2 is the middle of the window 4.5…5.9, so
    // the camera is halfway between the two regions.
    return glideRegionAt(zoomSegmentCameraRegion(*previous, project, start),
                         zoomSegmentCameraRegion(*next, project, end), start, end, t);
}

ZoomCameraState zoomCameraState(const TimelineProject& project,
                                const std::optional<TimelineZoomSegment>& activeSegment, double t) {
    if (!activeSegment) {
        if (std::optional<TimelineNormalizedRect> glide = zoomGapGlide(project, t))
            return {true, *glide, *glide, 1};
        // The default state is the whole source frame, not zooming.
        return {};
    }
    const TimelineZoomSegment& segment = *activeSegment;
    const double length = segment.end - segment.start;

    // The target stands still while the camera zooms in or out: it is sampled where the ramps
    // end.
    double ramp = zoomDepthRampFactor(segment) * zoomRampDuration(segment, project);
    if (length > 0) ramp = std::min(ramp, length / 2);
    // For a segment [10, 14] with a ramp of 1, t = 10.3 samples the target at 11, t = 13.6 at 13,
    // and t = 12 at 12.
    double sampleTime = t;
    if (ramp > 0) {
        if (t < segment.start + ramp)
            sampleTime = segment.start + ramp;
        else if (t > segment.end - ramp)
            sampleTime = segment.end - ramp;
    }
    const TimelineNormalizedRect target = zoomSegmentCameraRegion(segment, project, sampleTime);

    auto zoomedFromWholeFrame = [&](double p) {
        const double e = zoomCurveProgress(segment.curve, p);
        return ZoomCameraState{true, zoomStateMix(wholeSourceFrame, target, e), target, e};
    };

    // A push-in spreads the zoom over the whole segment and returns before the glide checks, so it
    // neither ramps out nor glides at its own ends.
    if (segment.rampStyle == TimelineZoomRampStyle::pushIn)
        return zoomedFromWholeFrame(length > 0 ? clampedNaNTo((t - segment.start) / length, 0, 1, 0)
                                               : 1);

    const double r = scaledZoomRamp(segment, project);
    // Leaving here also keeps the divisions by r below away from zero.
    if (r <= 0) return {true, target, target, 1};
    if (t < segment.start + r) {
        // A glide starts from the neighbour's region instead of the whole frame, so the camera
        // does not zoom out in between.
        if (std::optional<ZoomGlide> glide = previousZoomGlide(segment, project)) {
            const TimelineNormalizedRect region =
                glideRegionAt(glide->region, target, glide->start, glide->end, t);
            return {true, region, region, 1};
        }
        return zoomedFromWholeFrame(clampedNaNTo((t - segment.start) / r, 0, 1, 0));
    }
    if (t > segment.end - r) {
        if (std::optional<ZoomGlide> glide = nextZoomGlide(segment, project)) {
            const TimelineNormalizedRect region =
                glideRegionAt(target, glide->region, glide->start, glide->end, t);
            return {true, region, region, 1};
        }
        // Progress runs backwards here, from 1 at end - r to 0 at the segment's end.
        return zoomedFromWholeFrame(clampedNaNTo((segment.end - t) / r, 0, 1, 0));
    }
    return {true, target, target, zoomCurveProgress(segment.curve, 1)};
}

}  // namespace vexelo

/*
 * Computes which part of the source picture the zoom camera shows at a given time within a zoom
 * segment. zoomSegmentCameraRegion is the entry point: it builds a base region, then lets a camera
 * path decide, next a manual centre, next recorded activity, and otherwise keeps the base. Regions
 * are normalised to the source, with x and y at the top left corner, and are fitted to the
 * output's aspect ratio before they are shown or blended. Nothing is kept between calls, so each
 * result depends only on the segment, the project and the time.
 */
#include "Vexelo/Model/TimelineZoomCamera.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "Vexelo/Foundation/NumericClamp.h"
#include "Vexelo/Model/NormalizedRegionClamp.h"
#include "Vexelo/Model/TimelineActivityFixation.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

namespace {

// A region's width is the reciprocal of the zoom level, so 0.08 allows at most 12.5x, and the
// upper limit of 4 zooms out to 0.25x.
constexpr double minimumRegionSize = 0.08;
constexpr double maximumRegionSize = 4;
constexpr double minimumRamp = 0.05;
constexpr double defaultCameraEase = 0.9;
constexpr double shortestFollowingSegment = 3;
constexpr double followGlideHalfLength = 0.3;

// A NaN size becomes the minimum, so later divisions and centring work with a positive, finite
// number.
double regionSize(double value) {
    return clampedNaNTo(value, minimumRegionSize, maximumRegionSize, minimumRegionSize);
}

CanvasPoint centreOf(const TimelineNormalizedRect& r) {
    return {r.x + r.width / 2, r.y + r.height / 2};
}

// The region with its size limited, moved to be centred on `centre`, then fitted.
TimelineNormalizedRect recentredRegion(const TimelineNormalizedRect& region, CanvasPoint centre,
                                       const TimelineProject& project) {
    // The size is limited before the corner is derived from it; otherwise the limiting would move
    // the centre. A width of 0.5 centred on 0.3 starts at 0.05.
    const double w = regionSize(region.width);
    const double h = regionSize(region.height);
    return fittedZoomRegion({centre.x - w / 2, centre.y - h / 2, w, h}, project);
}

// The factor is deliberately not limited to 1, because the spring curve passes it and the
// overshoot has to reach the picture.
TimelineNormalizedRect lerp(const TimelineNormalizedRect& from, const TimelineNormalizedRect& to,
                            double e) {
    return {from.x + (to.x - from.x) * e, from.y + (to.y - from.y) * e,
            from.width + (to.width - from.width) * e, from.height + (to.height - from.height) * e};
}

// Expects u in 0…1, which the caller ensures. It starts and ends with zero speed: 0.25 gives about
// 0.156 and 0.5 gives 0.5.
double smoothstep(double u) {
    return u * u * (3 - 2 * u);
}

}  // namespace

// Every curve runs from 0 to 1, so a move starts and lands exactly on its regions whichever curve
// is chosen. Halfway, smooth, gentle and linear give 0.5, while snappy is already at about 0.97.
double zoomCurveProgress(TimelineZoomCurve curve, double progress) {
    const double p = clampedNaNTo(progress, 0, 1, 0);
    switch (curve) {
        case TimelineZoomCurve::smooth:
            return p * p * p * (p * (6 * p - 15) + 10);
        case TimelineZoomCurve::snappy:
            return 1 - std::pow(1 - p, 5);
        case TimelineZoomCurve::gentle:
            return 0.5 - 0.5 * std::cos(std::numbers::pi * p);
        case TimelineZoomCurve::linear:
            return p;
        case TimelineZoomCurve::spring: {
            // Overshoots before settling: p = 0.5 gives about 1.09, and the peak is about 1.1 near
            // p = 0.58.
            const double q = p - 1;
            return 1 + 2.70158 * q * q * q + 1.70158 * q * q;
        }
    }
    // Reached only by a value that is none of the enumerators.
    return p;
}

TimelineNormalizedRect fittedZoomRegion(const TimelineNormalizedRect& region,
                                        const TimelineProject& project) {
    const double width = regionSize(region.width);
    const double height = regionSize(region.height);
    // Both ratios are held within 0.1…10, which keeps the division below away from zero and NaN.
    const double out = clampedNaNTo(project.outputAspectRatio(), 0.1, 10, 0.1);
    const double src = clampedNaNTo(project.sourceAspectRatio, 0.1, 10, 0.1);
    const double ratio = out / src;
    if (!(std::isfinite(ratio) && ratio > 0))
        return clampNormalizedRegion(region.x, region.y, width, height, minimumRegionSize,
                                     maximumRegionSize);
    double fittedWidth = width, fittedHeight = height;
    // Normalised width over height must equal output over source for the picture to be
    // undistorted. A square output of a 16:9 source gives 0.5625, so a 0.5 by 0.5 region becomes
    // 0.28125 wide and keeps its height. One side is always derived from the other, so a region
    // that was too narrow grows.
    if (ratio < 1)
        fittedWidth = ratio * height;
    else
        fittedHeight = width / ratio;
    // The corner is recomputed from the old centre, so fitting does not slide the framing
    // sideways.
    return clampNormalizedRegion(region.x + width / 2 - fittedWidth / 2,
                                 region.y + height / 2 - fittedHeight / 2, fittedWidth,
                                 fittedHeight, minimumRegionSize, maximumRegionSize);
}

TimelineNormalizedRect cameraPathRegion(const TimelineNormalizedRect& base,
                                        const TimelineZoomSegment& segment,
                                        const TimelineProject& project, double time) {
    // Sorting pointers leaves the segment's own order untouched and copies no targets.
    std::vector<const TimelineZoomCameraPathTarget*> targets;
    for (const TimelineZoomCameraPathTarget& target : segment.cameraPath)
        targets.push_back(&target);
    if (targets.empty()) return base;
    // Stable, so among targets with equal times the one listed last wins once that time is
    // reached.
    std::stable_sort(targets.begin(), targets.end(),
                     [](const TimelineZoomCameraPathTarget* a,
                        const TimelineZoomCameraPathTarget* b) { return a->t < b->t; });

    // Strictly later: at exactly a target's time that target already counts as reached and is
    // shown in full. After the last one its region holds.
    auto next = std::find_if(targets.begin(), targets.end(),
                             [&](const TimelineZoomCameraPathTarget* t) { return t->t > time; });
    if (next == targets.end()) return fittedZoomRegion(targets.back()->region, project);

    const TimelineZoomCameraPathTarget& target = **next;
    const TimelineZoomCameraPathTarget* previous = next == targets.begin() ? nullptr : *(next - 1);
    const double previousTime = previous ? previous->t : segment.start;
    // A move ends at its target's time and may not begin before the previous target, or the
    // segment start for the first. With targets at 2 and 5 and no stored ease, the camera rests
    // until 4.1 and then moves for 0.9 s.
    const double gap = std::max(0.0, target.t - previousTime);
    double ease;
    if (target.easeDuration)
        // A negative (or unreadable) ease is a cut.
        ease = *target.easeDuration >= 0 ? std::min(*target.easeDuration, gap) : 0;
    else
        ease = gap >= defaultCameraEase ? defaultCameraEase : gap;

    const TimelineNormalizedRect from =
        previous ? fittedZoomRegion(previous->region, project) : base;
    const double moveStart = target.t - ease;
    // Returning here for a cut also avoids dividing by a zero ease.
    if (ease <= 0 || time < moveStart) return from;
    const double u = clampedNaNTo((time - moveStart) / ease, 0, 1, 0);
    const double e = zoomCurveProgress(target.curve.value_or(TimelineZoomCurve::smooth), u);
    return lerp(from, fittedZoomRegion(target.region, project), e);
}

double zoomRampDuration(const TimelineZoomSegment& segment, const TimelineProject& project) {
    const double length = segment.end - segment.start;
    const double half = length >= 0 && length / 2 > minimumRamp ? length / 2 : minimumRamp;
    const double wanted = std::max(minimumRamp, segment.transitionDurationOverride.value_or(
                                                    project.zoomSettings.transitionDuration));
    return std::min(half, wanted);
}

bool browserEventPinsZoom(const BrowserRecordedEventPayload& event,
                          const TimelineZoomSegment& segment) {
    double t;
    if (event.t)
        t = *event.t;
    else if (segment.start <= 0)
        t = 0;
    else
        return false;
    return segment.start <= t && t <= segment.end && (event.element || event.selection);
}

// Activity steers the camera only between the ramps: a segment over 10…14 with a 0.45 s ramp
// follows from 10.45 to 13.55. Manual framing is not checked here; zoomSegmentCameraRegion settles
// it before asking.
bool zoomFollowsActivity(const TimelineZoomSegment& segment, const TimelineProject& project,
                         double time) {
    if (!segment.cameraPath.empty()) return false;
    for (const BrowserRecordedEventPayload& event : project.browserEvents)
        if (browserEventPinsZoom(event, segment)) return false;
    // Written as a negated test, like the length test below, so that a NaN also means no
    // following.
    if (!(segment.region.width <= 1 && segment.region.height <= 1)) return false;
    const double length = segment.end - segment.start;
    if (!(length >= shortestFollowingSegment)) return false;
    const double ramp = std::min(length / 2, std::max(0.0, zoomRampDuration(segment, project)));
    if (ramp <= 0) return true;
    return segment.start + ramp <= time && time <= segment.end - ramp;
}

namespace {

// The activity points within start…end (both included), in the lane's order. Every frame of a
// following zoom asks: copying the whole lane of a long recording each time cost an export
// memory and time in proportion to the recording.
std::vector<TimelineActivityPoint> activityPointsWithin(const TimelineProject& project,
                                                        double start, double end) {
    const auto& lane = project.activityPoints;
    const bool sorted = lane.isSortedByTime();
    std::vector<TimelineActivityPoint> points;
    // The early start and the break rely on time order; an unsorted lane is scanned in full, with
    // the range test doing the selection.
    for (std::size_t i = sorted ? lane.lowerBoundTime(start) : 0; i < lane.size(); ++i) {
        const double t = lane.timeAt(i);
        if (sorted && t > end) break;
        if (start <= t && t <= end) points.push_back(lane[i]);
    }
    return points;
}

}  // namespace

// Returns no value without fixations, leaving the caller to use the region's own centre.
std::optional<CanvasPoint> zoomActivityFollowCentre(const TimelineZoomSegment& segment,
                                                    const TimelineProject& project, double time) {
    const std::vector<TimelineActivityFixation> fixations =
        TimelineActivityFixation::cluster(activityPointsWithin(project, segment.start, segment.end),
                                          segment.start, segment.end, 0, true);
    if (fixations.empty()) return std::nullopt;

    struct Move {
        double time;
        CanvasPoint from;
        CanvasPoint to;
    };
    const CanvasPoint home = centreOf(segment.region);
    std::vector<Move> moves;
    moves.push_back({fixations.front().tStart, home, {fixations.front().x, fixations.front().y}});
    for (std::size_t i = 1; i < fixations.size(); ++i) {
        const TimelineActivityFixation& a = fixations[i - 1];
        const TimelineActivityFixation& b = fixations[i];
        // The camera changes over midway between two fixations. Fixations at 2…4 and 5…8 give
        // moves at 2, 4.5 and 8, the last one back home.
        moves.push_back({(a.tEnd + b.tStart) / 2, {a.x, a.y}, {b.x, b.y}});
    }
    moves.push_back({fixations.back().tEnd, {fixations.back().x, fixations.back().y}, home});

    // Each move glides over 0.6 s centred on its time.
    CanvasPoint position = home;
    // Finished moves only update the resting position, and the first unfinished one decides the
    // result, so the list must stay in time order.
    for (const Move& move : moves) {
        if (move.time + followGlideHalfLength <= time) {
            position = move.to;
            continue;
        }
        if (time > move.time - followGlideHalfLength) {
            const double u = clampedNaNTo(
                (time - (move.time - followGlideHalfLength)) / (2 * followGlideHalfLength), 0, 1,
                0);
            const double e = smoothstep(u);
            return CanvasPoint{move.from.x + (move.to.x - move.from.x) * e,
                               move.from.y + (move.to.y - move.from.y) * e};
        }
        return position;
    }
    return home;
}

TimelineNormalizedRect zoomSegmentCameraRegion(const TimelineZoomSegment& segment,
                                               const TimelineProject& project, double time) {
    const bool hasManualCentre = segment.manualCenterX && segment.manualCenterY;
    const TimelineNormalizedRect base =
        hasManualCentre ? recentredRegion(segment.region,
                                          {*segment.manualCenterX, *segment.manualCenterY}, project)
                        : fittedZoomRegion(segment.region, project);
    // Comes before the manual centre check, so a path on a manually framed segment starts from
    // that framing.
    if (!segment.cameraPath.empty()) return cameraPathRegion(base, segment, project, time);
    if (hasManualCentre) return base;
    if (zoomFollowsActivity(segment, project, time)) {
        const CanvasPoint centre =
            zoomActivityFollowCentre(segment, project, time).value_or(centreOf(segment.region));
        return recentredRegion(segment.region, centre, project);
    }
    return base;
}

}  // namespace vexelo

/*
 * Computes how the webcam picture is composited at a time t, as a pure function of the project.
 * evaluate chooses between the recorded look from baseState and the layout lane from layoutState.
 * layoutState itself starts from baseState, so stroke, shadow and crop come from there, while the
 * covering segment and its transitions decide position, size, opacity, shape and visibility.
 * Positions are picture centres in output fractions, with y growing downwards.
 */
#include "Vexelo/Model/WebcamCompositeState.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <optional>
#include <vector>

#include "Vexelo/Foundation/NumericClamp.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

namespace {

// Segments whose end and start differ by at most this much count as adjoining, so a transition
// starts from or leads to the neighbour instead of an empty frame.
constexpr double seamTolerance = 0.001;
constexpr double edgeMargin = 0.03;

// The element of a recorded lane that holds at t: the latest at or before t (the last stored
// among equal times), else the first stored one.
template <class Item>
const Item* heldAt(const CowVector<Item>& items, double t) {
    // The scan does not rely on the lane's order. With items at 2 and 5, t = 4 gives the one at 2
    // and t = 1 gives the first stored. The result is null only for an empty lane.
    const Item* held = nullptr;
    for (const Item& item : items)
        if (item.t <= t && (held == nullptr || item.t >= held->t)) held = &item;
    if (held == nullptr && !items.empty()) held = &items.front();
    return held;
}

struct Point {
    double x = 0;
    double y = 0;
};

// The weight is not clamped: the scale easing exceeds 1, which carries the result past the target
// on purpose of the overshoot.
Point mix(const Point& from, const Point& to, double e) {
    return {from.x + (to.x - from.x) * e, from.y + (to.y - from.y) * e};
}
double mix(double from, double to, double e) {
    return from + (to - from) * e;
}

// Half the picture's width and height in output fractions, for a 16:9 picture of `size`.
Point halfExtent(double size, double aspect) {
    // The size is a fraction of the output's longer side, so a portrait output divides by the
    // aspect. Size 0.2 gives halves of 0.1 and 0.1 at 16:9, and about 0.178 and 0.056 at 9:16.
    const double scale = aspect >= 1 ? 1 : 1 / aspect;
    const double width = scale * std::max(0.08, size);
    return {width / 2, width * aspect * 0.5625 / 2};
}

// The segment shown at t in a lane in order by start: the last one that holds t. Only segments
// that start by t can, and they are read in their arrays.
std::optional<std::size_t> coveringLayoutSegment(const TimelineWebcamLayoutLane& lane, double t) {
    // Walks back from the last candidate, since an earlier, longer segment may still cover t. Both
    // ends are inclusive, so where 0–5 meets 5–8, t = 5 picks the later one.
    for (std::size_t i = lane.upperBoundTime(t); i-- > 0;) {
        const auto [stored, at] = lane.storedAt(i);
        if (at(stored.start) <= t && t <= at(stored.end)) return i;
    }
    return std::nullopt;
}

// Must use the same inclusive test as layoutState, or evaluate would choose the layout for a time
// at which layoutState finds no segment.
bool layoutSegmentHolds(const TimelineWebcamLayoutLane& lane, double t) {
    if (lane.isSortedByTime()) return coveringLayoutSegment(lane, t).has_value();
    bool holds = false;
    lane.forEachStored([&](const TimelineWebcamLayoutSegment& stored, const LaneTimeMap& at) {
        holds = holds || (at(stored.start) <= t && t <= at(stored.end));
    });
    return holds;
}
}  // namespace

// Maps progress 0…1 to a mixing weight that is 0 at the start and 1 at the end. Slide is a
// smoothstep (0.25 gives about 0.156); scale is a damped sine that peaks near 1.35 at 0.15.
double webcamLayoutEasing(TimelineWebcamLayoutTransition kind, double progress) {
    const double p = progress;
    switch (kind) {
        case TimelineWebcamLayoutTransition::cut:
            return p > 0 ? 1 : 0;
        case TimelineWebcamLayoutTransition::fade:
            return p;
        case TimelineWebcamLayoutTransition::slide:
            return p * p * (3 - 2 * p);
        case TimelineWebcamLayoutTransition::scale:
            if (p <= 0) return 0;
            // The formula alone would end at about 1.0005, so the end is pinned to land exactly on
            // the target.
            if (p >= 1) return 1;
            return 1 +
                   std::pow(2.0, -10 * p) * std::sin((10 * p - 0.75) * 2 * std::numbers::pi / 3);
    }
    return p;
}

WebcamCompositeState WebcamCompositeState::baseState(const TimelineProject& project, bool isDub,
                                                     double t) {
    WebcamCompositeState state;
    if (const auto* style = heldAt(project.webcamStyleKeyframes, t)) {
        state.shape = style->shape;
        state.position = style->position;
        state.size = style->size;
        state.opacity = style->opacity;
        state.cornerRadius = style->cornerRadius;
    }
    // With isDub set, the recorded presentation is skipped, and visibility and full frame keep the
    // state's defaults.
    if (!isDub) {
        if (const auto* presentation = heldAt(project.webcamPresentationSegments, t)) {
            state.isVisible = presentation->isVisible;
            state.isFullFrame = presentation->isFullFrame;
        }
    }
    // Project overrides win over the recorded keyframe and are applied before clamping, so they
    // obey the same limits.
    if (project.webcamPipShapeOverride) state.shape = *project.webcamPipShapeOverride;
    state.size = clampedNaNTo(project.webcamPipSizeOverride.value_or(state.size), 0.08, 1, 0.08);
    state.opacity = clampedNaNTo(state.opacity, 0, 1, 0);
    state.cornerRadius =
        std::clamp(project.webcamPipCornerRadiusOverride.value_or(state.cornerRadius), 0.0, 100.0);
    state.customX = project.webcamPipPositionX;
    state.customY = project.webcamPipPositionY;

    // Widths above these bounds were stored in points and are brought to output fractions.
    state.strokeEnabled = project.webcamPipStrokeEnabled;
    // With 0.0 as the first argument, std::max also turns NaN into 0. For the width, 11 becomes 11
    // / 220 = 0.05, 0.1 stays, and 44 gives 0.2, which is cut to 0.12.
    const double stroke = std::max(0.0, project.webcamPipStrokeWidth);
    state.strokeWidth = std::min(0.12, stroke > 0.2 ? stroke / 220 : stroke);
    state.strokeOpacity = clampedNaNTo(project.webcamPipStrokeOpacity, 0, 1, 0);
    state.strokeColor = project.webcamPipStrokeColor;
    state.shadowEnabled = project.webcamPipShadowEnabled;
    const double shadow = std::max(0.0, project.webcamPipShadowRadius);
    state.shadowRadius = std::min(10.0 / 220, shadow > 0.5 ? shadow / 220 : shadow);
    state.shadowOpacity = clampedNaNTo(project.webcamPipShadowOpacity, 0, 1, 0);
    state.shadowOffsetX = std::clamp(project.webcamPipShadowOffsetX, -0.5, 0.5);
    state.shadowOffsetY = std::clamp(project.webcamPipShadowOffsetY, -0.5, 0.5);
    // At most 0.45 per side leaves at least a tenth of the picture between opposite insets.
    // Negative and NaN insets become 0.
    auto inset = [](double v) { return v > 0 ? std::min(v, 0.45) : 0.0; };
    state.crop = {inset(project.webcamCrop.left), inset(project.webcamCrop.top),
                  inset(project.webcamCrop.right), inset(project.webcamCrop.bottom)};
    return state;
}

// Returns nothing only for an empty lane; a time outside the segments gives a hidden state
// instead.
std::optional<WebcamCompositeState> WebcamCompositeState::layoutState(
    const TimelineProject& project, double t) {
    const TimelineWebcamLayoutLane& lane = project.webcamLayoutSegments;
    if (lane.empty()) return std::nullopt;
    // Only the segment shown and its two neighbours by start are read; a lane out of order (as
    // decoded, before normalisation) is sorted in a copy.
    std::vector<TimelineWebcamLayoutSegment> segments;
    std::ptrdiff_t index = -1;
    if (lane.isSortedByTime()) {
        if (const std::optional<std::size_t> i = coveringLayoutSegment(lane, t)) {
            // The window holds up to three segments, and index is relative to it: segment 4 of 10
            // copies 3 to 5 with index 1, while segment 0 copies 0 and 1 with index 0.
            const std::size_t first = *i > 0 ? *i - 1 : 0;
            const std::size_t last = std::min(*i + 2, lane.size());
            segments.assign(lane.begin() + static_cast<std::ptrdiff_t>(first),
                            lane.begin() + static_cast<std::ptrdiff_t>(last));
            index = static_cast<std::ptrdiff_t>(*i - first);
        }
    } else {
        segments = lane.toVector();
        stableSortByOrder(segments.begin(), segments.end(),
                          [](const auto& a, const auto& b) { return a.start < b.start; });
        // Searching from the back picks the latest-starting segment that holds t, as
        // coveringLayoutSegment does for a sorted lane.
        for (std::ptrdiff_t i = std::ssize(segments) - 1; i >= 0; --i) {
            if (segments[i].start <= t && t <= segments[i].end) {
                index = i;
                break;
            }
        }
    }

    const WebcamCompositeState base = baseState(project, false, t);
    if (index < 0) {
        // Between and around the layout segments the picture is hidden.
        WebcamCompositeState hidden = base;
        hidden.isVisible = false;
        hidden.opacity = 0;
        return hidden;
    }

    const TimelineWebcamLayoutSegment& s = segments[index];
    const TimelineWebcamLayoutSegment* prev = nullptr;
    const TimelineWebcamLayoutSegment* next = nullptr;
    if (index > 0 && std::abs(segments[index - 1].end - s.start) <= seamTolerance)
        prev = &segments[index - 1];
    if (index + 1 < std::ssize(segments) &&
        std::abs(s.end - segments[index + 1].start) <= seamTolerance)
        next = &segments[index + 1];

    const double targetSize = clampedNaNTo(s.size, 0.08, 1, 0.08);
    const double targetOpacity = s.isVisible ? clampedNaNTo(s.opacity, 0, 1, 0) : 0;
    const Point targetPosition{s.positionX, s.positionY};
    // A missing or hidden neighbour counts as opacity 0, so the picture fades from or to nothing.
    // For the sizes below, a missing neighbour takes this segment's own size, so nothing grows or
    // shrinks.
    const double prevOpacity = prev && prev->isVisible ? clampedNaNTo(prev->opacity, 0, 1, 0) : 0;
    const double nextOpacity = next && next->isVisible ? clampedNaNTo(next->opacity, 0, 1, 0) : 0;
    const double prevSize = clampedNaNTo(prev ? prev->size : s.size, 0.08, 1, 0.08);
    const double nextSize = clampedNaNTo(next ? next->size : s.size, 0.08, 1, 0.08);

    // Where the recorded look puts the picture: its custom centre, else the bottom-right corner
    // (positions are measured from the top, so the bottom edge is at y = 1).
    const double aspect = project.outputAspectRatio();
    // Scaled by the aspect so that the vertical gap covers as many pixels as the horizontal one:
    // at 1920 × 1080, 0.03 of the width and 0.0533 of the height are both 57.6 pixels.
    const double margin = edgeMargin * aspect;
    const Point baseHalf = halfExtent(base.size, aspect);
    const Point basePosition{
        base.customX.value_or(clampedNaNTo(1 - edgeMargin - baseHalf.x, 0, 1, 0)),
        base.customY.value_or(clampedNaNTo(1 - margin - baseHalf.y, 0, 1, 0))};

    const Point half = halfExtent(targetSize, aspect);
    // Centre at which the whole picture lies beyond one edge, plus the margin. The other
    // coordinate stays the segment's own, so the slide runs straight; at 16:9 and size 0.2, left
    // starts at x = -0.13.
    auto offscreen = [&](TimelineWebcamLayoutSlideDirection direction) -> Point {
        switch (direction) {
            case TimelineWebcamLayoutSlideDirection::top:
                return {s.positionX, -half.y - margin};
            case TimelineWebcamLayoutSlideDirection::bottom:
                return {s.positionX, 1 + half.y + margin};
            case TimelineWebcamLayoutSlideDirection::left:
                return {-half.x - edgeMargin, s.positionY};
            case TimelineWebcamLayoutSlideDirection::right:
                return {1 + half.x + edgeMargin, s.positionY};
        }
        return targetPosition;
    };

    // Each transition gets at most 40 % of the segment, so entrance and exit cannot overlap: in a
    // 2 s segment each lasts at most 0.8 s. A duration of 0 or less means no transition.
    const double limit = 0.4 * (s.end - s.start);
    const double inDuration =
        s.transitionInDuration > 0 ? std::min(limit, s.transitionInDuration) : 0;
    const double outDuration =
        s.transitionOutDuration > 0 ? std::min(limit, s.transitionOutDuration) : 0;
    // Entrance progress rises from 0 to 1 and exit progress falls from 1 to 0, so 1 means at rest
    // in both. For a segment 10–12 with 0.5 s transitions, t = 10.1 and t = 11.9 both give 0.2.
    const double inProgress = inDuration > 0 && t < s.start + inDuration
                                  ? std::clamp((t - s.start) / inDuration, 0.0, 1.0)
                                  : 1.0;
    const double outProgress = outDuration > 0 && t > s.end - outDuration
                                   ? std::clamp((s.end - t) / outDuration, 0.0, 1.0)
                                   : 1.0;
    const double easedIn = webcamLayoutEasing(s.transitionIn, inProgress);
    const double easedOut = webcamLayoutEasing(s.transitionOut, outProgress);

    Point position = targetPosition;
    double size = targetSize;
    double opacity = targetOpacity;
    bool visible = s.isVisible;

    using Transition = TimelineWebcamLayoutTransition;
    // This also runs after the entrance is over, where the eased weight is 1 and the mixes yield
    // the target values.
    if (s.transitionIn != Transition::cut) {
        switch (s.transitionIn) {
            case Transition::slide:
                // A slide moves the picture without fading it: opacity keeps the target value
                // throughout.
                position = mix(prev ? Point{prev->positionX, prev->positionY}
                                    : offscreen(s.transitionInDirection),
                               targetPosition, easedIn);
                break;
            case Transition::scale:
                position = mix(basePosition, targetPosition, easedIn);
                opacity = mix(prevOpacity, targetOpacity, easedIn);
                break;
            default:
                opacity = mix(prevOpacity, targetOpacity, easedIn);
                break;
        }
        size = mix(prevSize, targetSize, easedIn);
        // With no adjoining predecessor there is nothing to show at the very first instant.
        if (easedIn < 0.001 && !prev) visible = false;
    }
    // The exit runs only at the segment's end, so it never undoes a running entrance.
    if (s.transitionOut != Transition::cut && outProgress < 1) {
        switch (s.transitionOut) {
            case Transition::slide:
                position = mix(next ? Point{next->positionX, next->positionY}
                                    : offscreen(s.transitionOutDirection),
                               targetPosition, easedOut);
                break;
            case Transition::scale:
                position = mix(basePosition, targetPosition, easedOut);
                opacity = mix(nextOpacity, opacity, easedOut);
                break;
            default:
                opacity = mix(nextOpacity, opacity, easedOut);
                break;
        }
        size = mix(nextSize, targetSize, easedOut);
        if (easedOut < 0.001 && !next) visible = false;
    }
    // A visible predecessor keeps the picture shown during the entrance even if this segment is
    // hidden, so it can fade out; the visibility test below does the same for a visible successor
    // during the exit.
    if (prev && prev->isVisible && inProgress < 1) visible = true;

    WebcamCompositeState state = base;
    state.isVisible = (visible || (outProgress < 1 && next && next->isVisible)) && opacity > 0.001;
    state.isFullFrame = s.isFullFrame;
    state.shape = s.shape;
    // Both custom coordinates are set below, so the recorded corner name must not remain.
    state.position = "custom";
    // Clamped again because the scale overshoot can leave the range: from 0.5 to 0.9 at weight
    // 1.35 gives 1.04, cut to 1. The position is not clamped, since slides need centres outside
    // the frame.
    state.size = clampedNaNTo(size, 0.08, 1, 0.08);
    state.opacity = clampedNaNTo(opacity, 0, 1, 0);
    state.cornerRadius = std::max(0.0, s.cornerRadius);
    state.customX = position.x;
    state.customY = position.y;
    return state;
}

WebcamCompositeState WebcamCompositeState::evaluate(
    const TimelineProject& project, const std::optional<TimelineTrackClip>& webcamClip, double t) {
    // A layout segment at t comes first, then a clip on the track "vuz_webcam". In a gap between
    // layout segments such a clip is therefore used, and without one the non-empty lane hides the
    // picture. Both dereferences of layoutState need the lane to be non-empty, which their
    // conditions ensure.
    if (project.webcamLayoutEnabled && layoutSegmentHolds(project.webcamLayoutSegments, t))
        return *layoutState(project, t);
    if (webcamClip && webcamClip->trackID == "vuz_webcam") return baseState(project, true, t);
    if (project.webcamLayoutEnabled && !project.webcamLayoutSegments.empty())
        return *layoutState(project, t);
    return baseState(project, false, t);
}

}  // namespace vexelo

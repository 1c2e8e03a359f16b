#include "Vexelo/Editor/Preview/TransitionPreviewGeometry.h"

#include <algorithm>

#include "Vexelo/Export/Setup/ExportTransitionStills.h"
#include "Vexelo/Rendering/States/ClipTransitionState.h"

namespace vexelo {

namespace {

using Kind = TimelineClipTransitionKind;
using Direction = TimelineClipTransitionDirection;

// A travel of the given distances the way the direction names.
CanvasPoint alongDirection(Direction direction, double distanceX, double distanceY) {
    switch (direction) {
        case Direction::left:
            return {-distanceX, 0};
        case Direction::right:
            return {distanceX, 0};
        case Direction::up:
            return {0, -distanceY};
        case Direction::down:
            return {0, distanceY};
    }
    return {};
}

}  // namespace

double transitionColorOverlayOpacity(const std::optional<ClipTransitionState>& state, double dip,
                                     double intensity) {
    if (!state) return 0;
    const TimelineClipTransition& transition = state->transition;
    const double alpha = transition.color.a;
    if (transition.kind == Kind::dipColor || transition.kind == Kind::filmBurn)
        return dip * intensity * alpha;
    if (!state->boundaryEdge) return 0;
    const double e = state->easedProgress;
    // Every intro fades in from the colour and every outro out to it.
    return *state->boundaryEdge == TimelineBoundaryTransitionEdge::intro ? (1 - e) * alpha
                                                                         : e * alpha;
}

std::optional<ClipTransitionStillPlacement> clipTransitionStillPlacement(
    const std::optional<ClipTransitionState>& state, double t, double W, double H) {
    if (!state || !TimelineExporter::isStillBackedTransition(state->transition.kind))
        return std::nullopt;
    const Kind kind = state->transition.kind;
    const double e = state->easedProgress;
    const bool beforeSeam = t < state->seamTime;
    ClipTransitionStillPlacement placement;
    const double opacity =
        kind == Kind::slide || kind == Kind::wipe ? 1.0 : (beforeSeam ? e : 1 - e);
    placement.opacity = opacity > 0 ? std::min(opacity, 1.0) : 0;
    if (kind == Kind::slide) {
        // Before the seam the incoming clip is still the rest of the way off, on the side the
        // picture comes from; from it on the outgoing clip has travelled that far.
        const double travelled = beforeSeam ? -(1 - e) : e;
        placement.offset =
            alongDirection(state->transition.direction, travelled * W, travelled * H);
    }
    return placement;
}

CanvasPoint slideTransitionPlayerOffset(const std::optional<ClipTransitionState>& state, double t,
                                        double W, double H) {
    if (!state || state->transition.kind != Kind::slide) return {};
    const double e = state->easedProgress;
    const Direction direction = state->transition.direction;
    if (state->boundaryEdge) {
        const double f = *state->boundaryEdge == TimelineBoundaryTransitionEdge::intro ? 1 - e : e;
        return alongDirection(direction, f * W, f * H);
    }
    if (t < state->seamTime) return alongDirection(direction, e * W, e * H);
    // The incoming clip arrives from the side opposite the direction.
    return alongDirection(direction, -(1 - e) * W, -(1 - e) * H);
}

CanvasRect wipeTransitionMask(const std::optional<ClipTransitionState>& state, double W, double H) {
    if (!state || state->transition.kind != Kind::wipe) return {0, 0, W, H};
    const double c = std::clamp(state->easedProgress, 0.0, 1.0);
    const bool firstHalf = state->progress < 0.5;
    const double v = firstHalf ? c : 1 - c;
    const Direction direction = state->transition.direction;
    if (direction == Direction::left || direction == Direction::right) {
        const double width = std::max(0.0, v * W);
        // Right uncovers from the left edge and then shrinks towards the right one.
        const bool leadingEdge = (direction == Direction::right) == firstHalf;
        return {leadingEdge ? 0 : W - width, 0, width, H};
    }
    const double height = std::max(0.0, v * H);
    const bool topEdge = (direction == Direction::down) == firstHalf;
    return {0, topEdge ? 0 : H - height, W, height};
}

}  // namespace vexelo

/*
 * Computes the poses of the dot that previews an annotation animation, and the timing that moves
 * it between them. Two functions give the end poses for a kind, one set for the mini icon and one
 * for the menu thumbnail, with phase false as the start and true as the end.
 * interpolatedAnimationDotPose() blends two such poses by a progress value, and
 * animationPreviewLoopProgress() can supply that value from elapsed seconds, running forth and
 * back. Nothing here keeps state between calls apart from one constant curve.
 */
#include "Vexelo/Editor/Features/Annotations/Views/AnimationDotPose.h"

#include <cmath>

namespace vexelo {

namespace {

using Kind = TimelineAnnotationAnimationKind;
using Direction = TimelineAnimationSlideDirection;

struct Offset {
    double x = 0;
    double y = 0;
};

// A slide enters along its direction, so it starts on the opposite side of the centre.
Offset slideStartOffset(Direction direction, double vertical, double horizontal) {
    switch (direction) {
        case Direction::up:
            // With 8 as the vertical distance, an upward slide starts at y = 8 and moves to 0, so
            // positive y lies below the centre.
            return {0, vertical};
        case Direction::down:
            return {0, -vertical};
        case Direction::left:
            return {horizontal, 0};
        case Direction::right:
            return {-horizontal, 0};
    }
    // Reached only if the value is none of the four directions; the dot then starts at the centre.
    return {};
}

// Weighted rather than a + (b - a) * progress, so that both ends come out exactly.
double lerp(double a, double b, double progress) {
    return a * (1 - progress) + b * progress;
}

}  // namespace

AnimationDotPose animationMiniIconPose(const TimelineAnnotationAnimation& animation, bool phase) {
    AnimationDotPose pose;
    // Every kind ends in the default pose here, so the switch below describes starts only.
    if (phase) return pose;
    switch (animation.kind) {
        case Kind::none:
            break;
        case Kind::fade:
            pose.opacity = 0.15;
            break;
        case Kind::slide:
        case Kind::slideFade: {
            // A slide to the right starts at x = -10, a slide down at y = -8; slideFade uses the
            // same offsets and adds the low opacity.
            Offset offset = slideStartOffset(animation.slideDirection, 8, 10);
            pose.offsetX = offset.x;
            pose.offsetY = offset.y;
            if (animation.kind == Kind::slideFade) pose.opacity = 0.2;
            break;
        }
        case Kind::scale:
            pose.scale = 0.2;
            break;
        case Kind::pop:
            pose.scale = 0.1;
            break;
        case Kind::bounce:
            pose.offsetY = -8;
            pose.scale = 0.8;
            break;
        case Kind::blur:
            pose.blurRadius = 3;
            pose.opacity = 0.3;
            break;
    }
    return pose;
}

AnimationDotPose animationMenuThumbnailPose(const TimelineAnnotationAnimation& animation,
                                            bool phase) {
    AnimationDotPose pose;
    // The phase is tested inside the cases rather than up front, because pop does not end in the
    // default pose.
    switch (animation.kind) {
        case Kind::none:
            break;
        case Kind::fade:
            if (!phase) pose.opacity = 0.2;
            break;
        case Kind::slide:
        case Kind::slideFade:
            if (!phase) {
                Offset offset = slideStartOffset(animation.slideDirection, 4, 5);
                pose.offsetX = offset.x;
                pose.offsetY = offset.y;
                if (animation.kind == Kind::slideFade) pose.opacity = 0.2;
            }
            break;
        case Kind::scale:
            if (!phase) pose.scale = 0.18;
            break;
        case Kind::pop:
            pose.scale = phase ? 1.35 : 0.12;
            // Both phases carry a ring, so the interpolation blends it: halfway the diameter is
            // 7.5 and the opacity 0.215, a ring that widens as it fades.
            pose.ring = phase ? AnimationDotRing{11, 0.08} : AnimationDotRing{4, 0.35};
            break;
        case Kind::bounce:
            if (!phase) {
                pose.offsetY = -4;
                pose.scale = 0.8;
            }
            break;
        case Kind::blur:
            if (!phase) {
                pose.blurRadius = 2;
                pose.opacity = 0.25;
            }
            break;
    }
    return pose;
}

// Progress 0 gives start and 1 gives rest. The value is not clamped, so one outside that range
// extrapolates.
AnimationDotPose interpolatedAnimationDotPose(const AnimationDotPose& start,
                                              const AnimationDotPose& rest, double progress) {
    AnimationDotPose pose;
    pose.offsetX = lerp(start.offsetX, rest.offsetX, progress);
    pose.offsetY = lerp(start.offsetY, rest.offsetY, progress);
    pose.opacity = lerp(start.opacity, rest.opacity, progress);
    pose.scale = lerp(start.scale, rest.scale, progress);
    pose.blurRadius = lerp(start.blurRadius, rest.blurRadius, progress);
    if (start.ring && rest.ring)
        pose.ring = AnimationDotRing{lerp(start.ring->diameter, rest.ring->diameter, progress),
                                     lerp(start.ring->opacity, rest.ring->opacity, progress)};
    else
        pose.ring = progress < 1 ? start.ring : rest.ring;
    return pose;
}

const TimelineAnnotationAnimation& animationPreviewTimingCurve() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    // The control points mirror each other about the middle, which makes the curve start and end
    // equally gently.
    static const TimelineAnnotationAnimation curve{
        .kind = Kind::fade,
        .duration = animationPreviewHalfCycleSeconds,
        .easing = TimelineAnnotationEasing::cubicBezier,
        .bezierX1 = 0.42,
        .bezierY1 = 0,
        .bezierX2 = 0.58,
        .bezierY2 = 1,
    };
    return curve;
}

double animationPreviewLoopProgress(double seconds) {
    const double half = animationPreviewHalfCycleSeconds;
    // Zero and negative times hold the loop at its start; fmod would otherwise return a negative
    // remainder.
    double inCycle = seconds > 0 ? std::fmod(seconds, 2 * half) : 0;
    // The way back plays the same curve in reverse.
    double linear = inCycle <= half ? inCycle / half : (2 * half - inCycle) / half;
    return animationPreviewTimingCurve().easedProgress(linear);
}

}  // namespace vexelo

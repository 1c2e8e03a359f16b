#pragma once

// The looping dot of the animation previews (the kind selector's thumbnails and the preview
// icons under the animation editor): its start and rest pose per kind and the loop between them.

#include <optional>

#include "Vexelo/Model/TimelineAnnotationAnimation.h"

namespace vexelo {

// The widening ring behind a `pop` thumbnail's dot.
struct AnimationDotRing {
    double diameter = 0;
    double opacity = 0;

    bool operator==(const AnimationDotRing&) const = default;
};

// Offsets in points with y downwards; the scale is about the dot's centre.
struct AnimationDotPose {
    double offsetX = 0;
    double offsetY = 0;
    double opacity = 1;
    double scale = 1;
    double blurRadius = 0;
    std::optional<AnimationDotRing> ring;

    bool operator==(const AnimationDotPose&) const = default;
};

// Only `kind` and `slideDirection` are read: the previews show the shape of a motion, never
// the overlay's own timing or distance. `phase` false is the start pose, true the rest pose.
AnimationDotPose animationMiniIconPose(const TimelineAnnotationAnimation& animation, bool phase);
AnimationDotPose animationMenuThumbnailPose(const TimelineAnnotationAnimation& animation,
                                            bool phase);

// Every property `progress` of the way from `start` to `rest`.
AnimationDotPose interpolatedAnimationDotPose(const AnimationDotPose& start,
                                              const AnimationDotPose& rest, double progress);

// One half-cycle, start to rest or back; a full cycle takes twice as long.
inline constexpr double animationPreviewHalfCycleSeconds = 0.6;

// The standard ease-in-out timing curve every preview loop runs on: the custom curve through
// (0.42, 0) and (0.58, 1).
const TimelineAnnotationAnimation& animationPreviewTimingCurve();

// How far from the start pose towards the rest pose the dot is `seconds` after the preview
// came on screen: eased over 0.6 s, then back over the next 0.6 s, for ever.
double animationPreviewLoopProgress(double seconds);

}  // namespace vexelo

/*
 * Computes how an overlay's entrance and exit animations change its opacity, scale, offset and
 * blur at a given time. Visual assets and annotations both go through the same function, which
 * turns time into eased progress and hands it to one effect routine. That routine multiplies or
 * adds onto the state it is given, so an entrance and an exit running together combine. Outside
 * both animations the state is returned as initialised.
 */
#include "Vexelo/Rendering/States/OverlayAnimationState.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Vexelo/Model/TimelineAnnotation.h"
#include "Vexelo/Model/TimelineAnnotationAnimation.h"
#include "Vexelo/Model/TimelineVisualAsset.h"

namespace vexelo {

namespace {

// The positive duration is also what lets callers divide by it; at exactly `duration` the
// animation is over.
bool animationRuns(const TimelineAnnotationAnimation& animation, double elapsed) {
    return animation.kind != TimelineAnnotationAnimationKind::none && animation.duration > 0 &&
           elapsed < animation.duration;
}

}  // namespace

OverlayAnimationState overlayAnimationState(double startTime, double endTime,
                                            const TimelineAnnotationAnimation& entrance,
                                            const TimelineAnnotationAnimation& exit, double time,
                                            double width, double height) {
    OverlayAnimationState state;
    double sinceStart = time - startTime;
    if (animationRuns(entrance, sinceStart)) {
        double eased = entrance.easedProgress(sinceStart / entrance.duration);
        applyOverlayAnimationEffect(entrance, state, eased, width, height);
    }
    // The exit plays backwards, reaching progress 0 at endTime.
    double untilEnd = endTime - time;
    // Measured back from the end: with endTime 10, a duration of 2 and time 9.5, the easing gets
    // 0.5 / 2 = 0.25. On a short overlay this stacks on the entrance, so fades at 0.5 and 0.4
    // leave opacity 0.2.
    if (animationRuns(exit, untilEnd)) {
        double eased = exit.easedProgress(untilEnd / exit.duration);
        applyOverlayAnimationEffect(exit, state, eased, width, height);
    }
    return state;
}

OverlayAnimationState animationState(const TimelineVisualAsset& asset, double time, double width,
                                     double height) {
    return overlayAnimationState(asset.startTime, asset.endTime, asset.entranceAnimation,
                                 asset.exitAnimation, time, width, height);
}

namespace AnnotationRenderer {

OverlayAnimationState animationState(const TimelineAnnotation& annotation, double time,
                                     double width, double height) {
    return overlayAnimationState(annotation.startTime, annotation.endTime,
                                 annotation.entranceAnimation, annotation.exitAnimation, time,
                                 width, height);
}

void applyAnimationEffect(const TimelineAnnotationAnimation& animation,
                          OverlayAnimationState& state, double progress, double width,
                          double height) {
    applyOverlayAnimationEffect(animation, state, progress, width, height);
}

}  // namespace AnnotationRenderer

// Takes progress that is already eased. At progress 1 each kind leaves the state as it was, apart
// from rounding, so nothing jumps when an animation hands over to the resting overlay; a new kind
// should keep to that.
void applyOverlayAnimationEffect(const TimelineAnnotationAnimation& animation,
                                 OverlayAnimationState& state, double progress, double width,
                                 double height) {
    using Kind = TimelineAnnotationAnimationKind;
    const double p = progress;
    const double q = 1 - p;
    const double pi = std::numbers::pi;
    auto slide = [&] {
        // The distance left to travel, as a fraction of the output size. Moving right with an
        // offset of 0.1, a width of 1000 and p = 0.25 gives offsetX -75, which rises to 0.
        double d = q * animation.slideOffset;
        switch (animation.slideDirection) {
            case TimelineAnimationSlideDirection::up:
                state.offsetY += d * height;
                break;
            case TimelineAnimationSlideDirection::down:
                state.offsetY -= d * height;
                break;
            case TimelineAnimationSlideDirection::left:
                state.offsetX += d * width;
                break;
            case TimelineAnimationSlideDirection::right:
                state.offsetX -= d * width;
                break;
        }
    };
    switch (animation.kind) {
        case Kind::none:
            break;
        case Kind::fade:
            state.opacity *= p;
            break;
        case Kind::slide:
            slide();
            break;
        case Kind::slideFade:
            state.opacity *= p;
            slide();
            break;
        case Kind::scale:
            state.opacity *= p;
            state.scale *= p;
            break;
        case Kind::pop:
            // Fully opaque from half way on, while the sine makes the size run ahead of p: 0.6 at
            // p = 0.5.
            state.opacity *= std::min(1.0, 2 * p);
            state.scale *= p * (1 + 0.2 * std::sin(pi * p));
            break;
        case Kind::bounce:
            // The 20 pixels of drop do not follow the output size.
            state.opacity *= std::min(1.0, 2 * p);
            // The swing around p fades out with q: p = 0.2 gives 0.224, slightly ahead, and p =
            // 0.6 gives 0.564, slightly behind.
            state.scale *= p * (1 + 0.15 * q * std::sin(2.5 * pi * p));
            state.offsetY += 20 * q;
            break;
        case Kind::blur:
            state.opacity *= p;
            // Blur clears as opacity rises; p = 0.25 adds a radius of 6.
            state.blurRadius += 8 * q;
            break;
    }
}

}  // namespace vexelo

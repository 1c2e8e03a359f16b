#pragma once

// How the entrance and exit animations of an overlay (an annotation or a visual asset)
// transform it at one output time. Pure: no state, no allocation.

namespace vexelo {

struct TimelineAnnotation;
struct TimelineAnnotationAnimation;
struct TimelineVisualAsset;

struct OverlayAnimationState {
    // Multiplies the element's alpha.
    double opacity = 1;
    // Uniform scale about an annotation's anchor point or a visual asset's centre.
    double scale = 1;
    // Output pixels, positive to the right.
    double offsetX = 0;
    // Output pixels, positive downward on screen.
    double offsetY = 0;
    // Gaussian blur radius in output pixels.
    double blurRadius = 0;

    bool operator==(const OverlayAnimationState&) const = default;
};

// The state of an element shown from startTime to endTime at `time`, with the entrance applied
// first and the exit over it (opacities and scales multiply, offsets and blur radii add).
// width and height are the output frame's size in pixels.
OverlayAnimationState overlayAnimationState(double startTime, double endTime,
                                            const TimelineAnnotationAnimation& entrance,
                                            const TimelineAnnotationAnimation& exit, double time,
                                            double width, double height);

// The visual asset's own times and animations, by the same rule as annotations. width and
// height are the caller's surface (output pixels in an export, view points on the canvas).
OverlayAnimationState animationState(const TimelineVisualAsset& asset, double time, double width,
                                     double height);

// Applies one animation at eased progress (0 fully away, 1 at rest) to `state` in place. Slides
// are fractions of width or height; the bounce's lift and the blur radius are absolute units.
void applyOverlayAnimationEffect(const TimelineAnnotationAnimation& animation,
                                 OverlayAnimationState& state, double progress, double width,
                                 double height);

// The overlay renderer's operations that need no drawing; the renderer adds the rest.
namespace AnnotationRenderer {

OverlayAnimationState animationState(const TimelineAnnotation& annotation, double time,
                                     double width, double height);

// The annotation renderer's name for applyOverlayAnimationEffect.
void applyAnimationEffect(const TimelineAnnotationAnimation& animation,
                          OverlayAnimationState& state, double progress, double width,
                          double height);

}  // namespace AnnotationRenderer

}  // namespace vexelo

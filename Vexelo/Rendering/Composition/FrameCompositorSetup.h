#pragma once

// The compositor's parameter block for one output frame, filled from the project's composite
// states at the frame's time, with the frame's geometry its caller also needs. It lies below the
// export so that a preview can compose the same frame for the same time.

#include <optional>

#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Model/WebcamCompositeState.h"
#include "Vexelo/Rendering/Compositor/FrameCompositorConfig.h"
#include "Vexelo/Rendering/States/ClipTransitionState.h"

namespace vexelo {

struct TimelineProject;

// What the caller knows of one output frame besides the project.
struct FrameCompositorInputs {
    // Canvas, pixels.
    int width = 0;
    int height = 0;
    // Presentation time of the frame and the middle of its duration, seconds.
    double t0 = 0;
    double tMid = 0;
    // The clip transition at tMid.
    std::optional<ClipTransitionState> transition;
    // The camera's look at t0, and whether a camera frame goes with the call.
    WebcamCompositeState webcam;
    bool hasWebcamFrame = false;
    bool hasOverlayFrame = false;
    bool hasTransitionSourceB = false;
    bool hasBackgroundImage = false;
    // The screen recording's size, pixels.
    double sourceWidth = 0;
    double sourceHeight = 0;
    // The shorter side of the movie the frame stands for when drawn at another size; 0: its own.
    double movieShorterSide = 0;
};

// Where the screen content lies on the canvas at this frame.
struct FrameCompositorGeometry {
    // The zoomed content rectangle, output pixels, origin at the top-left corner.
    CanvasRect contentRect;
    // How far the zoom has enlarged the content over its unzoomed frame (1 without zoom).
    double magnification = 1;
    // Corner radius of the content, pixels, grown with the zoom.
    double sourceCornerRadius = 0;

    bool operator==(const FrameCompositorGeometry&) const = default;
};

struct FrameCompositorSetup {
    FrameCompositorConfig config;
    FrameCompositorGeometry geometry;
};

// Width ÷ height of the recording (the width itself for a height of 1 or less), at least 0.1.
double sourceAspectRatio(double sourceWidth, double sourceHeight);

// Evaluates the background, zoom, 3D punch and pointer at t0 and fills every field.
FrameCompositorSetup frameCompositorConfig(const TimelineProject& project,
                                           const FrameCompositorInputs& inputs);

}  // namespace vexelo

/*
 * Evaluates the project's zoom, background, tilt and pointer at the frame's start time, adds what
 * the caller supplies and has outputFrameCompositorConfig build the config. It then reads the
 * content rectangle back from that config to derive the pixel geometry, so both describe the same
 * placement; the config therefore has to be built first.
 */
#include "Vexelo/Rendering/Composition/FrameCompositorSetup.h"

#include <algorithm>
#include <cmath>

#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Rendering/Composition/FrameCompositorConfigPacking.h"

namespace vexelo {

double sourceAspectRatio(double sourceWidth, double sourceHeight) {
    const double a = sourceHeight > 1 ? sourceWidth / sourceHeight : sourceWidth;
    // Written so that NaN falls to the floor too.
    return a > 0.1 ? a : 0.1;
}

FrameCompositorSetup frameCompositorConfig(const TimelineProject& project,
                                           const FrameCompositorInputs& inputs) {
    OutputFrameCompositing frame;
    frame.outputWidth = inputs.width;
    frame.outputHeight = inputs.height;
    frame.movieShorterSide = inputs.movieShorterSide;
    // Without a transition the seed comes from the middle of the frame.
    frame.time = inputs.tMid;
    frame.sourceAspectRatio = sourceAspectRatio(inputs.sourceWidth, inputs.sourceHeight);
    frame.transition = inputs.transition;
    // Looked up once and used for both the camera and the text clarity flag, so the two agree on
    // the segment.
    const std::optional<TimelineZoomSegment> segment = activeZoomSegment(project, inputs.t0);
    frame.zoomCamera = zoomCameraState(project, segment, inputs.t0);
    frame.zoomTextClarityEnabled = segment && segment->textClarityEnabled;
    frame.background = BackgroundCompositeState::evaluate(project, inputs.t0);
    frame.punch3D = Punch3DCompositeState::evaluate(project, inputs.t0);
    frame.cursor = CursorCompositeState::evaluate(project, inputs.t0);
    frame.webcam = inputs.webcam;
    frame.hasWebcamFrame = inputs.hasWebcamFrame;
    frame.hasBackgroundImage = inputs.hasBackgroundImage;
    frame.hasOverlay = inputs.hasOverlayFrame;
    frame.hasTransitionSourceB = inputs.hasTransitionSourceB;

    FrameCompositorSetup setup;
    setup.config = outputFrameCompositorConfig(project, frame);

    // The same floors of 1 as in the config's division, so multiplying undoes it: -0.5 on a 1920
    // canvas is -960 again.
    const double W = std::max(1, inputs.width);
    const double H = std::max(1, inputs.height);
    const CanvasRect& n = setup.config.sourceContentRect;
    const CanvasRect R{n.x * W, n.y * H, n.width * W, n.height * H};
    const CanvasRect C = project.backgroundSettings.contentFrame(inputs.width, inputs.height,
                                                                 frame.sourceAspectRatio);
    const double heightRatio = C.height > 1 ? R.height / C.height : R.height;
    setup.geometry.contentRect = R;
    // The larger of the height and width ratios against the unzoomed frame: 1600 grown to 3200
    // wide at the same aspect gives 2.
    setup.geometry.magnification = std::max(heightRatio, R.width / std::max(C.width, 1.0));
    setup.geometry.sourceCornerRadius = setup.config.sourceCornerRadius;
    return setup;
}

}  // namespace vexelo

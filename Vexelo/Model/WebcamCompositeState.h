#pragma once

#include <optional>
#include <string>

#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Model/TimelineTrackClip.h"
#include "Vexelo/Model/TimelineWebcam.h"

namespace vexelo {

struct TimelineProject;

// How the webcam picture looks at one output time, as the compositor evaluates it.
struct WebcamCompositeState {
    bool isVisible = true;
    bool isFullFrame = false;
    std::string shape = "square";
    std::string position = "bottomRight";
    double size = 0.28;
    double opacity = 1;
    double cornerRadius = 10;
    // Normalised centre of the picture, y measured downward from the top like every other
    // normalised position of the project; used only when both are present.
    std::optional<double> customX;
    std::optional<double> customY;
    bool strokeEnabled = false;
    double strokeWidth = 0;
    double strokeOpacity = 0;
    TimelineRGBAColor strokeColor;
    bool shadowEnabled = false;
    double shadowRadius = 0;
    double shadowOpacity = 0;
    double shadowOffsetX = 0;
    double shadowOffsetY = 0;
    TimelineWebcamCropInsets crop;

    bool operator==(const WebcamCompositeState&) const = default;

    // The picture's frame on a canvas whose origin is its bottom-left corner (y upward).
    CanvasRect pipFrame(double canvasWidth, double canvasHeight) const;

    // The look at output time t: an edited layout segment covering t wins, then the look of a
    // voice-over webcam (`webcamClip` on "vuz_webcam"), then the layout lane (hidden between
    // its segments), then the recorded presentation and style with the project's overrides.
    static WebcamCompositeState evaluate(const TimelineProject& project,
                                         const std::optional<TimelineTrackClip>& webcamClip,
                                         double t);
    // The recorded look with the project's overrides; a voice-over (`isDub`) always shows the
    // picture in its corner.
    static WebcamCompositeState baseState(const TimelineProject& project, bool isDub, double t);
    // The look the layout lane gives at t, transitions included; none without layout segments.
    static std::optional<WebcamCompositeState> layoutState(const TimelineProject& project,
                                                           double t);
};

// Progress 0…1 of a layout transition eased by its kind; "scale" overshoots before settling.
double webcamLayoutEasing(TimelineWebcamLayoutTransition kind, double progress);

}  // namespace vexelo

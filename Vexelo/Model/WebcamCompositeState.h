#pragma once

#include <optional>
#include <string>

#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Model/TimelineWebcam.h"

namespace vexelo {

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
};

}  // namespace vexelo

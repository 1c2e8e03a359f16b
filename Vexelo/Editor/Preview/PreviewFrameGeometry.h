#pragma once

// Where the preview draws the project at its time inside the slot the layout gives it: the
// output-aspect canvas, the recording's rectangle before and after the zoom camera, and the
// radii, shadow and effect values every layer over the picture shares. Points, origin at the
// canvas's top-left corner, y downward.

#include <optional>
#include <string>

#include "Vexelo/Model/TimelineGeometryPrimitives.h"

namespace vexelo {

struct TimelineProject;

struct PreviewFrameInputs {
    double slotWidth = 0;
    double slotHeight = 0;
    // Timeline seconds.
    double time = 0;
    // The screen recording's size as the player presents it; none without a current item.
    std::optional<CanvasSize> presentationSize;
    // The balanced and low-power budgets.
    bool reducesPreviewEffects = false;
};

struct PreviewCursorPlacement {
    CanvasPoint position;
    double scale = 1;
    double ringRadius = 0;
    double ringWidth = 0;
    double clickProgress = 0;
    double clickMaxRadius = 0;
    bool operator==(const PreviewCursorPlacement&) const = default;
};

enum class PreviewPipShape { circle, square, roundedRect };

struct PreviewPipGeometry {
    // The picture-in-picture frame, canvas points from the top-left.
    CanvasRect frame;
    // The size the picture is drawn at, centred on the frame's centre.
    CanvasSize drawnSize;
    PreviewPipShape shape = PreviewPipShape::roundedRect;
    double cornerRadius = 0;
    // Fill the shape (circle, square) or fit inside it (rounded rectangle).
    bool fillsShape = false;
    double strokeWidth = 0;
    double shadowOpacity = 0;
    double shadowRadius = 0;
    CanvasPoint shadowOffset;
    double opacity = 1;
    bool operator==(const PreviewPipGeometry&) const = default;
};

struct PreviewFrameGeometry {
    CanvasSize canvas;
    CanvasRect contentRect;
    CanvasRect screenFrame;
    double zoomScaleX = 1;
    double zoomScaleY = 1;
    double contentCornerRadius = 0;
    double zoomedCornerRadius = 0;
    double shadowRadius = 0;
    double shadowOpacity = 0;
    CanvasPoint shadowOffset;
    double backgroundBlurRadius = 0;
    double transitionScale = 1;
    double transitionBlurRadius = 0;
    bool textClarity = false;
    // Canvas height ÷ export render height: output pixels to canvas points.
    double previewScale = 1;
    // Whether a clip transition is evaluated at the time.
    bool hasTransition = false;
    std::optional<PreviewCursorPlacement> cursor;
    PreviewPipGeometry pip;
};

// The output-aspect canvas fitted into the slot (each side of the slot raised to at least 1).
CanvasSize previewCanvasSize(const TimelineProject& project, double slotWidth, double slotHeight);

// The source aspect the preview frames the recording with: the presentation size's when both
// sides are above 0 (at least 0.1), else the project's.
double previewSourceAspect(const TimelineProject& project,
                           const std::optional<CanvasSize>& presentationSize);

PreviewFrameGeometry previewFrameGeometry(const TimelineProject& project,
                                          const PreviewFrameInputs& inputs);

// What depends on the project's settings and the slot only: the canvas, the content rectangle,
// its corners and shadow, with the recording unzoomed. Playback asks at every tick; the zoom's
// camera is placed over it with `placePreviewScreenFrame` only where a paint or gesture needs it.
PreviewFrameGeometry previewFrameSettingsGeometry(const TimelineProject& project,
                                                  const PreviewFrameInputs& inputs);

// The recording's frame through the zoom camera at `t`, its scales, zoomed corners and text
// clarity, set on a geometry from `previewFrameSettingsGeometry`.
void placePreviewScreenFrame(PreviewFrameGeometry& geometry, const TimelineProject& project,
                             double t);

// "circle" and "square" as they are, anything else a rounded rectangle.
PreviewPipShape previewPipShape(const std::string& shape);

}  // namespace vexelo

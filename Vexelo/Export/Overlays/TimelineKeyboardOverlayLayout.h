#pragma once

// Where the keystroke overlay's container and key caps go in an output frame, and their drawing:
// a rounded translucent dark container centred near the top or bottom edge holding one light key
// cap per label, left to right. Rectangles are output pixels with the origin at the frame's
// bottom-left corner, y upwards.

#include <QFont>
#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Rendering/States/TimelineKeyboardOverlayPresentation.h"

class QPainter;

namespace vexelo {

struct TimelineProject;

struct TimelineKeyboardOverlayLayout {
    struct KeyFrame {
        std::string label;
        CanvasRect rect;
        // What the label is drawn with.
        QFont font;
    };

    CanvasRect containerRect;
    // One per label, in label order.
    std::vector<KeyFrame> keyFrames;

    // Sizes are multiples of baseScale × the settings' scale; a visible subtitle lifts a bottom
    // container above it.
    static TimelineKeyboardOverlayLayout make(
        const TimelineKeyboardOverlayPresentation& presentation, bool subtitleVisible, int width,
        int height, double baseScale);
};

// The keystroke overlay of a width × height output frame at output time `time`: what it shows
// and where. The export draws it into its frames, and the preview draws the same one, laid out at
// the export's size and scaled onto its canvas, so both show the same text in the same box.
struct TimelineKeyboardOverlayFrame {
    TimelineKeyboardOverlayPresentation presentation;
    // A caption shows at the time and is drawn (a bottom overlay sits above it).
    bool subtitleVisible = false;
    int width = 0;
    int height = 0;
    double baseScale = 1;
    TimelineKeyboardOverlayLayout layout;
};

// None when the overlay is off or shows nothing at `time`. `subtitlesShown` says whether the
// frame shows captions at all. A bottom overlay that would cover a lower third on screen at
// `time` sits above it instead.
std::optional<TimelineKeyboardOverlayFrame> keyboardOverlayFrameAt(const TimelineProject& project,
                                                                   double time, bool subtitlesShown,
                                                                   int width, int height);

// The output frame size a canvas of that shape lays the overlay out at: the export's size for
// the project's resolution preset and recording. A recording of unknown size stands in as the
// canvas counted as at least 720 pixels on its shorter side (the overlay's sizes follow the
// shorter side from there on).
CanvasSize keyboardOverlayOutputSize(const TimelineProject& project, double canvasWidth,
                                     double canvasHeight);

namespace TimelineExporter {

// Draws the frame's overlay, where its layout puts it, through a painter on its width × height
// frame (as below).
void drawKeyboardOverlay(QPainter& painter, const TimelineKeyboardOverlayFrame& frame);

// Draws the overlay through a painter on the width × height frame, its origin at the top-left
// corner and its device at 72 dots per inch (exportDrawingImage); the painter's state is left
// as it was.
void drawKeyboardOverlay(QPainter& painter, const TimelineKeyboardOverlayPresentation& presentation,
                         bool subtitleVisible, int width, int height, double baseScale);

}  // namespace TimelineExporter

}  // namespace vexelo

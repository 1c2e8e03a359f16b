#pragma once

// Where the keystroke overlay's container and key caps go in an output frame, and their drawing:
// a rounded translucent dark container centred near the top or bottom edge holding one light key
// cap per label, left to right. Rectangles are output pixels with the origin at the frame's
// bottom-left corner, y upwards.

#include <QFont>
#include <string>
#include <vector>

#include "Vexelo/Model/TimelineGeometryPrimitives.h"

class QPainter;

namespace vexelo {

struct TimelineKeyboardOverlayPresentation;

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

namespace TimelineExporter {

// Draws the overlay through a painter on the width × height frame, its origin at the top-left
// corner and its device at 72 dots per inch (exportDrawingImage); the painter's state is left
// as it was.
void drawKeyboardOverlay(QPainter& painter, const TimelineKeyboardOverlayPresentation& presentation,
                         bool subtitleVisible, int width, int height, double baseScale);

}  // namespace TimelineExporter

}  // namespace vexelo

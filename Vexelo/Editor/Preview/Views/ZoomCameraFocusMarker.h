#pragma once

// The crosshair the preview draws on the zoom camera's centre while the framing can be panned:
// a ring of 22 points with four ticks 14 to 19 points out and a dot, stroked dark under the tint
// so it reads on any picture; 1.08 times larger, with a wider shadow, while a pan runs.

#include <QColor>
#include <QPointF>

class QPainter;

namespace vexelo {

struct ZoomCameraFocusMarkerLook {
    double scale = 1;
    double shadowRadius = 2;
};
ZoomCameraFocusMarkerLook zoomCameraFocusMarkerLook(bool dragging);

// Draws the marker centred on `center`; `shadow` is the palette's shadow colour.
void drawZoomCameraFocusMarker(QPainter& painter, QPointF center, const QColor& tint,
                               const QColor& shadow, bool dragging);

}  // namespace vexelo

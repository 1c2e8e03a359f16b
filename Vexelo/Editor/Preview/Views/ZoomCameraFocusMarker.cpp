/*
 * Builds ring, ticks and dot around the origin and lets the painter's translate and scale place
 * them, so one set of numbers serves both the resting and the dragged look. The path is stroked
 * three times, widest first, so each narrower stroke leaves a rim of the one beneath it.
 */
#include "Vexelo/Editor/Preview/Views/ZoomCameraFocusMarker.h"

#include <QPainter>
#include <QPainterPath>

namespace vexelo {

ZoomCameraFocusMarkerLook zoomCameraFocusMarkerLook(bool dragging) {
    return dragging ? ZoomCameraFocusMarkerLook{1.08, 5} : ZoomCameraFocusMarkerLook{1, 2};
}

void drawZoomCameraFocusMarker(QPainter& painter, QPointF center, const QColor& tint,
                               const QColor& shadow, bool dragging) {
    const ZoomCameraFocusMarkerLook look = zoomCameraFocusMarkerLook(dragging);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(center);
    painter.scale(look.scale, look.scale);
    QPainterPath path;
    path.addEllipse(QPointF(0, 0), 11, 11);
    for (const auto& [from, to] :
         {std::pair{QPointF(0, -19), QPointF(0, -14)}, std::pair{QPointF(0, 14), QPointF(0, 19)},
          std::pair{QPointF(-19, 0), QPointF(-14, 0)}, std::pair{QPointF(14, 0), QPointF(19, 0)}}) {
        // moveTo starts a new subpath, so no line joins a tick to the ring or to the next tick.
        path.moveTo(from);
        path.lineTo(to);
    }
    // A soft halo stands for the shadow, wider while a pan runs.
    QColor halo = shadow;
    halo.setAlphaF(0.35f * halo.alphaF());
    painter.setBrush(Qt::NoBrush);
    // Width is 6 at rest (4 + 2) and 9 during a pan (4 + 5), before the 1.08 scale, which widens
    // the strokes too.
    painter.setPen(QPen(halo, 4 + look.shadowRadius, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
    QColor dark = shadow;
    dark.setAlphaF(0.9f * dark.alphaF());
    painter.setPen(QPen(dark, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
    painter.setPen(QPen(tint, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dark);
    painter.drawEllipse(QPointF(0, 0), 3, 3);
    painter.setBrush(tint);
    painter.drawEllipse(QPointF(0, 0), 1.25, 1.25);
    painter.restore();
}

}  // namespace vexelo

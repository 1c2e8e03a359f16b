/*
 * Traces a tab from its top right corner, round the left side, to its bottom right corner; the
 * filled shape then closes that path, and the stroked one leaves the right edge undrawn.
 */
#include "Vexelo/Editor/Inspector/Views/InspectorTabShapes.h"

#include <algorithm>

namespace vexelo {

namespace {

QPainterPath leftRoundedTabOutline(const QRectF& rect, double cornerRadius) {
    // Capped at half the shorter side so the two arcs cannot overlap: a 30 by 20 tab asked for 14
    // gets 10. A negative radius becomes 0, giving square corners.
    const double r =
        std::max(0.0, std::min(cornerRadius, std::min(rect.width(), rect.height()) * 0.5));
    QPainterPath path;
    path.moveTo(rect.right(), rect.top());
    path.lineTo(rect.left() + r, rect.top());
    // Qt's angles run counter-clockwise from three o'clock with y up on screen.
    path.arcTo(QRectF(rect.left(), rect.top(), 2 * r, 2 * r), 90, 90);
    path.lineTo(rect.left(), rect.bottom() - r);
    path.arcTo(QRectF(rect.left(), rect.bottom() - 2 * r, 2 * r, 2 * r), 180, 90);
    path.lineTo(rect.right(), rect.bottom());
    return path;
}

}  // namespace

QPainterPath leftRoundedTabShape(const QRectF& rect, double cornerRadius) {
    QPainterPath path = leftRoundedTabOutline(rect, cornerRadius);
    path.closeSubpath();
    return path;
}

QPainterPath leftRoundedTabOpenStrokeShape(const QRectF& rect, double cornerRadius) {
    return leftRoundedTabOutline(rect, cornerRadius);
}

}  // namespace vexelo

/*
 * Draws a click pulse, a ring and a pointer picture for one placement. The view keeps the last
 * state and placement it was given; a setter that receives a different value schedules a repaint,
 * and paintEvent hands both to drawCursorOverlay. That function needs only a painter, so it can
 * draw outside the view too.
 */
#include "Vexelo/Rendering/Views/TimelineCursorOverlayView.h"

#include <QPainter>
#include <QPen>
#include <algorithm>

#include "Vexelo/Rendering/Compositor/SyntheticCursorCatalog.h"

namespace vexelo {

namespace {

constexpr double pulseLineWidth = 3;
constexpr double pulseShownAbove = 0.001;
constexpr double outlineMiterLimit = 10;

// Multiplies the colour's own alpha by the opacity, which is held to 0 to 1: alpha 0.8 at opacity
// 0.5 gives 0.4.
QColor overlayColor(const TimelineRGBAColor& color, double opacity) {
    const TimelineRGBAColor c = color.clamped();
    return QColor::fromRgbF(static_cast<float>(c.r), static_cast<float>(c.g),
                            static_cast<float>(c.b),
                            static_cast<float>(c.a * std::clamp(opacity, 0.0, 1.0)));
}

// The pen straddles the path, so radius 20 with line width 3 covers 18.5 to 21.5 from the centre.
void strokeCircle(QPainter& painter, const CanvasPoint& centre, double radius, double lineWidth,
                  const QColor& color) {
    QPen pen(color);
    pen.setWidthF(lineWidth);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(outlineMiterLimit);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(centre.x, centre.y), radius, radius);
}

}  // namespace

void drawCursorOverlay(QPainter& painter, const CursorCompositeState& state,
                       const TimelineCursorPlacement& placement) {
    if (!state.isVisible) return;
    // The hints, pen and brush set below are undone by the restore at the end, so the caller's
    // painter keeps its own.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The click progress doubles as the pulse's opacity; at 0.001 or less the pulse is skipped.
    if (state.clickPulseEnabled && placement.clickProgress > pulseShownAbove)
        strokeCircle(painter, placement.outputPosition, placement.clickPulseRadius(),
                     pulseLineWidth, overlayColor(state.clickPulseColor, placement.clickProgress));
    if (state.ringEnabled)
        strokeCircle(painter, placement.outputPosition, placement.ringRadius, placement.ringWidth,
                     overlayColor(state.ringColor, 1));
    // With no asset or a null image, the circles above still show.
    if (placement.asset && !placement.asset->image.isNull()) {
        const CanvasPoint origin = placement.imageOrigin();
        painter.drawImage(
            QRectF(origin.x, origin.y, placement.imageSize.width, placement.imageSize.height),
            placement.asset->image);
    }
    painter.restore();
}

TimelineCursorOverlayView::TimelineCursorOverlayView(QWidget* parent) : QWidget(parent) {
    // An overlay over the preview: the pointer picture must not take the preview's clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

TimelineCursorOverlayView::~TimelineCursorOverlayView() = default;

void TimelineCursorOverlayView::setCursorState(const CursorCompositeState& state) {
    if (state == m_cursorState) return;
    m_cursorState = state;
    update();
}

void TimelineCursorOverlayView::setPlacement(const TimelineCursorPlacement& placement) {
    if (placement == m_placement) return;
    m_placement = placement;
    update();
}

void TimelineCursorOverlayView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawCursorOverlay(painter, m_cursorState, m_placement);
}

}  // namespace vexelo

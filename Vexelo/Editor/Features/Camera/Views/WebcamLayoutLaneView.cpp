/*
 * Draws the webcam layout lane and forwards pointer events to the lane model, which owns the hover
 * time and decides what a click means. Pointer movement goes through hovered into the model, the
 * ghost range comes back from it, and paintBackground draws that range on the next repaint. Clicks
 * on empty space go to the model with the current lane scale, so the model works in timeline
 * seconds while this class works in pixels. The lane is held by reference and has to outlive the
 * view.
 */
#include "Vexelo/Editor/Features/Camera/Views/WebcamLayoutLaneView.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "Vexelo/Editor/Features/Camera/WebcamLayoutLane.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

// A camera inside a viewfinder's corners: the lane's mark for a layout.
void paintCameraViewfinder(QPainter& painter, const QRectF& box, const QColor& color) {
    painter.setPen(QPen(color, 1.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const double c = box.width() * 0.3;
    // Half a unit of inset keeps nearly all of the 1.1-wide corner strokes within the box.
    const QRectF r = box.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawPolyline(
        QPolygonF({{r.left(), r.top() + c}, r.topLeft(), {r.left() + c, r.top()}}));
    painter.drawPolyline(
        QPolygonF({{r.right() - c, r.top()}, r.topRight(), {r.right(), r.top() + c}}));
    painter.drawPolyline(
        QPolygonF({{r.left(), r.bottom() - c}, r.bottomLeft(), {r.left() + c, r.bottom()}}));
    painter.drawPolyline(
        QPolygonF({{r.right() - c, r.bottom()}, r.bottomRight(), {r.right(), r.bottom() - c}}));
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(r.center(), r.width() * 0.18, r.width() * 0.18);
}

// The plus of the ghost.
void paintPlus(QPainter& painter, const QRectF& box, const QColor& color) {
    painter.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = box.center();
    painter.drawLine(QPointF(c.x() - 4, c.y()), QPointF(c.x() + 4, c.y()));
    painter.drawLine(QPointF(c.x(), c.y() - 4), QPointF(c.x(), c.y() + 4));
}

}  // namespace

WebcamLayoutLaneView::WebcamLayoutLaneView(WebcamLayoutLane& lane, QWidget* parent)
    : SegmentStripView(lane.strip(), parent), m_lane(lane) {
    setAccessibleName(QStringLiteral("Webcam layout lane"));
    setAccessibleDescription(QStringLiteral("Click empty space to add a layout"));
}

SegmentStripColors WebcamLayoutLaneView::colors() const {
    const KelvarLaneTokens& tokens = kelvarTheme(this).laneTokensByRole[KelvarLaneRole::webcam];
    return {tokens.bodyTop, tokens.bodyBottom, tokens.led};
}

void WebcamLayoutLaneView::paintLabel(QPainter& painter, const SegmentStripItemFrame& item,
                                      const QRectF& box) {
    // The limit itself is excluded: an item exactly 52 wide stays bare, one of 52.5 gets the
    // label.
    if (item.width <= webcamLayoutLabelMinimumWidth) return;
    const QColor secondary = kelvarTheme(this).textSecondary;
    paintSymbolLabel(painter, box, 8, paintCameraViewfinder, kelvarColorAtOpacity(secondary, 0.85),
                     QString::fromStdString(m_lane.label(item.index)),
                     kelvarColorAtOpacity(secondary, 0.9));
}

std::vector<SegmentStripMenuEntry> WebcamLayoutLaneView::menuEntries(const SegmentLaneSpan& item) {
    return m_lane.menuEntries(item);
}

void WebcamLayoutLaneView::paintBackground(QPainter& painter, const QRectF&) {
    const std::optional<TimelineSampleTimeRange> ghost = m_lane.ghostRange();
    if (!ghost) return;
    const QColor led = colors().led;
    const double x0 = laneScale().timelineX(ghost->lowerBound);
    const double x1 = laneScale().timelineX(ghost->upperBound);
    // Zoomed far out, the ghost still has room for its plus: a range covering 10 pixels is drawn
    // 24 wide, growing to the right from its start.
    const double width = std::max(24.0, x1 - x0);
    const QRectF box(x0, bandTop(), width, bandHeight());
    painter.fillRect(box, kelvarColorAtOpacity(led, 0.16));
    QPen dashed(kelvarColorAtOpacity(led, 0.5), 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    // Dash lengths count in pen widths, so the 1-wide pen gives 4 on and 3 off.
    dashed.setDashPattern({4, 3});
    painter.setPen(dashed);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
    paintPlus(painter, QRectF(box.center().x() - 5, box.center().y() - 5, 10, 10),
              kelvarTheme(this).focusRing);
}

void WebcamLayoutLaneView::emptyClicked(double x, double, Qt::KeyboardModifiers modifiers) {
    // The braces fill shift, option and command in that order. Qt reports the Command key on macOS
    // as ControlModifier, hence the third test.
    m_lane.backgroundClick(
        laneScale(), x,
        {modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::AltModifier),
         modifiers.testFlag(Qt::ControlModifier)});
}

void WebcamLayoutLaneView::hovered(std::optional<double> x) {
    // The old range has to be taken before hover changes the state it derives from. Moving about
    // inside a segment gives no range before and after, so nothing is repainted.
    const std::optional<TimelineSampleTimeRange> before = m_lane.ghostRange();
    m_lane.hover(laneScale(), x);
    if (m_lane.ghostRange() != before) repaintLane();
}

}  // namespace vexelo

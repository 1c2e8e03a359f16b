/*
 * Draws the hidden-cursor segments as a strip along part of the screen lane and decides when that
 * strip is on screen. Two inputs settle visibility: whether the canvas has placed the view, and
 * whether the project shows the strip; either one changing leads to the same combined test.
 * Project changes arrive through the store subscription and also switch the empty-strip band and
 * its tooltip. The base class does the segment painting and asks this class for the band, colours,
 * labels and menu entries.
 */
#include "Vexelo/Editor/Features/Cursor/Views/CursorVisibilityLaneView.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <cmath>

#include "Vexelo/Editor/Features/Cursor/CursorVisibilityLane.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineLaneKinds.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

// A pointer arrow struck through: the strip's stand-in for a hidden cursor.
void paintHiddenCursorSymbol(QPainter& painter, const QRectF& box, const QColor& color) {
    // The shape scales with the box: in a 10 by 10 box at the origin the corners are (2, 0), (2,
    // 9), (4.5, 6.5) and (8, 6.5), and the stroke runs from (0, 0) to (10, 10).
    QPainterPath arrow;
    arrow.moveTo(box.left() + box.width() * 0.2, box.top());
    arrow.lineTo(box.left() + box.width() * 0.2, box.bottom() - box.height() * 0.1);
    arrow.lineTo(box.left() + box.width() * 0.45, box.bottom() - box.height() * 0.35);
    arrow.lineTo(box.left() + box.width() * 0.8, box.bottom() - box.height() * 0.35);
    arrow.closeSubpath();
    painter.fillPath(arrow, color);
    painter.setPen(QPen(color, 1.2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(box.topLeft(), box.bottomRight());
}

}  // namespace

CursorVisibilityLaneView::CursorVisibilityLaneView(CursorVisibilityLane& lane, QWidget* parent)
    : SegmentStripView(lane.strip(), parent), m_lane(lane) {
    setAccessibleName(QStringLiteral("Cursor visibility strip"));
    m_stripSubscription =
        lane.strip().store().subscribe([this](const TimelineEditorStoreChanges& changes) {
            if (changes.contains(TimelineEditorStoreProperty::project)) followStrip();
        });
    // Takes in the project as it is now, since the subscription tells only of later changes. The
    // view stays hidden here because m_placed is still false.
    followStrip();
}

void CursorVisibilityLaneView::setVisible(bool visible) {
    // The canvas's wish is remembered apart from the result, so that a strip switched on later in
    // the project appears without the canvas placing it again.
    m_placed = visible;
    SegmentStripView::setVisible(visible &&
                                 isCursorVisibilityStripShown(m_lane.strip().store().project()));
}

void CursorVisibilityLaneView::followStrip() {
    const TimelineProject& project = m_lane.strip().store().project();
    const bool shown = isCursorVisibilityStripShown(project);
    const bool empty = project.cursorVisibilitySegments.empty();
    // m_empty starts false, so a project without segments passes this test on the first call and
    // gets its tooltip; one with segments needs none.
    if (empty != m_empty) {
        m_empty = empty;
        setToolTip(empty ? QStringLiteral("Cursor visibility: right-click a clip and choose "
                                          "\"Hide Cursor In Clip\" to hide the pointer there.")
                         : QString());
        repaintLane();
    }
    // Calls the base version, because this class's own setVisible would overwrite m_placed with
    // the combined result and lose what the canvas asked for.
    if (isVisible() != (m_placed && shown)) SegmentStripView::setVisible(m_placed && shown);
}

void CursorVisibilityLaneView::paintBackground(QPainter& painter, const QRectF& exposed) {
    if (!m_empty) return;
    // The empty strip: a quiet band along the lane, where the first segment will lie.
    const KelvarPalette& theme = kelvarTheme(this);
    const double left = laneScale().timelineX(0);
    const double right = laneScale().timelineX(laneScale().duration);
    // The width is held at zero or more, so the rectangle cannot turn inside out when the end maps
    // left of the start.
    const QRectF box(left, bandTop(), std::max(0.0, right - left), bandHeight());
    if (!box.intersects(exposed)) return;
    QPainterPath shape;
    shape.addRoundedRect(box, 2, 2);
    painter.fillPath(shape, kelvarColorAtOpacity(theme.controlActiveSoft, 0.12));
    QPen dashed(kelvarColorAtOpacity(theme.separator, 0.5), 0.8, Qt::CustomDashLine);
    // Qt counts dash lengths in pen widths, so 4 / 0.8 gives 5 units, which paint as 4 pixels on
    // and 4 off.
    dashed.setDashPattern({4 / dashed.widthF(), 4 / dashed.widthF()});
    painter.strokePath(shape, dashed);
}

std::pair<double, double> CursorVisibilityLaneView::band(double laneHeight) const {
    return cursorVisibilityStripBand(laneHeight);
}

void CursorVisibilityLaneView::resizeEvent(QResizeEvent* event) {
    SegmentStripView::resizeEvent(event);
    // Only the band is the strip's; the rest of the lane belongs to the clips drawn beneath.
    setMask(QRegion(0, int(std::floor(bandTop())), width(), int(std::ceil(bandHeight())) + 1));
}

SegmentStripColors CursorVisibilityLaneView::colors() const {
    const KelvarPalette& theme = kelvarTheme(this);
    const KelvarLaneTokens& tokens = theme.laneTokensByRole[KelvarLaneRole::metadata];
    return {tokens.bodyTop, tokens.bodyBottom, theme.warning};
}

void CursorVisibilityLaneView::paintLabel(QPainter& painter, const SegmentStripItemFrame& item,
                                          const QRectF& box) {
    // A segment too narrow for the symbol and text gets neither, rather than a clipped label.
    if (item.width <= cursorVisibilityLabelMinimumWidth) return;
    const QColor color = kelvarColorAtOpacity(kelvarTheme(this).textPrimary, 0.95);
    paintSymbolLabel(painter, box, 2, paintHiddenCursorSymbol, color,
                     QString::fromUtf8(cursorVisibilityLabel), color);
}

std::vector<SegmentStripMenuEntry> CursorVisibilityLaneView::menuEntries(
    const SegmentLaneSpan& item) {
    return m_lane.menuEntries(item);
}

}  // namespace vexelo

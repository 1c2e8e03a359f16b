/*
 * Draws one item of the overlays lane as a bar and hands the mouse gestures on it to the lane,
 * which makes the edits. What is drawn comes from the bar state that refresh() fetches from the
 * lane; painting and the press test read that stored copy, so a change in the lane shows here only
 * after refresh() or setItem() has run. The context menu works from a range of its own, stored
 * when the item is set.
 */
#include "Vexelo/Editor/Views/OverlaysLane/OverlayLaneBarView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace vexelo {

namespace {

constexpr double barCornerRadius = 2;
constexpr double labelInset = 10;
constexpr double symbolSize = 8;
// Far beyond any lane; keeps a runaway value inside what a widget geometry holds.
constexpr double largestLanePoint = 1e6;

QFont barFont(double pointSize) {
    QFont font = QApplication::font();
    font.setPointSizeF(pointSize);
    font.setWeight(QFont::DemiBold);
    return font;
}

// Stand-ins for the symbols: a seal for the watermark, a framed picture for an asset, a speech
// card for an annotation.
void drawKindSymbol(QPainter& painter, const QRectF& box, const OverlayLaneItem& item,
                    const QColor& color) {
    painter.save();
    painter.setPen(QPen(color, 1.1));
    painter.setBrush(Qt::NoBrush);
    // The watermark is tested first, then the asset; whatever is neither is drawn as an
    // annotation.
    if (item.isWatermark()) {
        painter.drawEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
        painter.drawEllipse(box.adjusted(2.5, 2.5, -2.5, -2.5));
    } else if (item.visualAsset()) {
        painter.drawRect(box.adjusted(0.5, 1, -0.5, -1));
        QPainterPath hill;
        hill.moveTo(box.left() + 1, box.bottom() - 1.5);
        hill.lineTo(box.center().x() - 0.5, box.center().y());
        hill.lineTo(box.right() - 1, box.bottom() - 1.5);
        painter.drawPath(hill);
    } else {
        painter.drawRoundedRect(box.adjusted(0.5, 1, -0.5, -1.5), 1.5, 1.5);
        painter.drawLine(QPointF(box.left() + 2, box.center().y() - 0.5),
                         QPointF(box.right() - 2, box.center().y() - 0.5));
    }
    painter.restore();
}

}  // namespace

// Rounds to the nearest whole point, halves away from zero: 2.5 gives 3 and -2.5 gives -3. The
// finite test has to come first, since clamping passes NaN through and rounding it gives no
// defined result. Infinity becomes 0 as well, while a finite 5e9 is cut to 1000000.
int overlayLanePoints(double value) {
    if (!std::isfinite(value)) return 0;
    return static_cast<int>(std::lround(std::clamp(value, -largestLanePoint, largestLanePoint)));
}

OverlayLaneBarView::OverlayLaneBarView(OverlaysLane& lane, OverlayLaneItem item, double laneWidth,
                                       const OverlaysLanePalette& theme, QWidget* parent)
    : QWidget(parent),
      m_lane(lane),
      m_item(std::move(item)),
      m_laneWidth(laneWidth),
      m_theme(theme) {
    refresh();
    // refresh() replaces m_bar but leaves this range alone, so the menu keeps acting on the range
    // shown when the item was last set, even if a later refresh() shows another one.
    m_menuRange = m_bar.shownRange;
}

OverlayLaneBarView::~OverlayLaneBarView() = default;

void OverlayLaneBarView::setItem(OverlayLaneItem item, double laneWidth) {
    m_item = std::move(item);
    m_laneWidth = laneWidth;
    refresh();
    m_menuRange = m_bar.shownRange;
}

// Has to run after any change of m_item or m_laneWidth, as the geometry, tooltip, cursor and
// painted state are all derived from the two here.
void OverlayLaneBarView::refresh() {
    m_bar = m_lane.barState(m_item, m_laneWidth);
    const OverlayLaneBarFrame& f = m_bar.frame;
    setGeometry(QRect(overlayLanePoints(f.x), overlayLanePoints(f.y), overlayLanePoints(f.width),
                      overlayLanePoints(f.height)));
    setToolTip(QString::fromStdString(m_bar.tooltip));
    setCursor(m_bar.cursor == OverlayLanePointerCursor::pointingHand ? Qt::PointingHandCursor
                                                                     : Qt::OpenHandCursor);
    update();
}

// Only annotations have a tint by kind; assets and the watermark share the light blue.
QColor OverlayLaneBarView::stripColor() const {
    if (const TimelineAnnotation* annotation = m_item.annotation())
        return m_theme.annotationTint(annotation->kind);
    return m_theme.lightBlue;
}

void OverlayLaneBarView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());

    QPainterPath shape;
    shape.addRoundedRect(bounds, barCornerRadius, barCornerRadius);
    QLinearGradient gradient(bounds.topLeft(), bounds.bottomLeft());
    gradient.setColorAt(0, kelvarColorAtOpacity(m_theme.bodyTop, m_bar.bodyOpacity));
    gradient.setColorAt(1, kelvarColorAtOpacity(m_theme.bodyBottom, m_bar.bodyOpacity));
    // The painter's opacity multiplies with that of the gradient colours. Saving and restoring
    // around the fill keeps it off the border, strip and label drawn after it.
    painter.save();
    painter.setOpacity(m_bar.fillOpacity);
    painter.fillPath(shape, gradient);
    painter.restore();
    painter.setPen(QPen(kelvarColorAtOpacity(m_theme.textPrimary, 0.1), 0.5));
    painter.setBrush(Qt::NoBrush);
    // The inset is half the pen's width of 0.5, so the whole stroke falls inside the widget and is
    // not cut off at its edge.
    painter.drawRoundedRect(bounds.adjusted(0.25, 0.25, -0.25, -0.25), barCornerRadius,
                            barCornerRadius);

    // The lit strip along the top edge; a selected bar glows wider.
    const OverlayLaneStripMetrics& m = m_bar.strip;
    const QColor strip = kelvarColorAtOpacity(stripColor(), m_bar.stripOpacity);
    // On a bar narrower than its two insets the strip has no width instead of a negative one: a
    // width of 6 with insets of 4 gives 0, not -2.
    const QRectF stripRect(m.horizontalInset, m.topInset,
                           std::max(0.0, bounds.width() - 2 * m.horizontalInset), m.thickness);
    const double glow = m_bar.stripSelected ? m.selectedGlowRadius : m.idleGlowRadius;
    // The glow adds half the radius above and half below, so a radius of 4 reaches 2 points each
    // way; it does not widen the strip sideways. It is painted first so that the strip lies on
    // top.
    painter.fillRect(stripRect.adjusted(0, -glow / 2, 0, glow / 2),
                     kelvarColorAtOpacity(strip, 0.25));
    painter.fillRect(stripRect, strip);

    if (!m_bar.showsLabel) return;
    const QColor labelColor = kelvarColorAtOpacity(m_theme.clipLabelText, m_bar.labelOpacity);
    const QFont titleFont = barFont(9);
    const QFontMetricsF metrics(titleFont);
    // Room left for the title: a bar 100 wide with a label spacing of 4 leaves 100 - 20 - 8 - 4 =
    // 68 points. A narrower bar may come out below zero, so the elision is given at least 0.
    const double available = bounds.width() - 2 * labelInset - symbolSize - m_bar.labelSpacing;
    const QString title = metrics.elidedText(QString::fromStdString(m_bar.title), Qt::ElideRight,
                                             std::max(0.0, available));
    // Measured on the shortened title, so that symbol and visible text are centred together. With
    // a spacing of 4 and a title 40 wide, the row is 52 wide and starts 26 points left of the
    // middle.
    const double rowWidth = symbolSize + m_bar.labelSpacing + metrics.horizontalAdvance(title);
    const double x = bounds.center().x() - rowWidth / 2;
    const double midY = bounds.center().y();
    const QRectF symbolBox(x, midY - symbolSize / 2, symbolSize, symbolSize);
    const QRectF titleBox(x + symbolSize + m_bar.labelSpacing, bounds.top(),
                          metrics.horizontalAdvance(title), bounds.height());
    const auto drawLabel = [&](const QColor& color) {
        drawKindSymbol(painter, symbolBox, m_item, color);
        painter.setFont(titleFont);
        painter.setPen(color);
        painter.drawText(titleBox, Qt::AlignVCenter | Qt::AlignLeft, title);
    };
    // The shadow is the same label drawn half a point lower, and it goes first so that the real
    // label covers it.
    if (m_bar.labelHasShadow) {
        painter.save();
        painter.translate(0, 0.5);
        drawLabel(kelvarColorAtOpacity(m_theme.shadowColor, 0.5));
        painter.restore();
    }
    drawLabel(labelColor);
}

void OverlayLaneBarView::mousePressEvent(QMouseEvent* event) {
    // A press the gesture does not take goes to the base class, which ignores it and so lets the
    // parent widget have it.
    if (!m_gesture.press(*event, width(), m_bar.draggable)) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
}

void OverlayLaneBarView::mouseMoveEvent(QMouseEvent* event) {
    const bool stepped =
        m_gesture.move(*event, [this](TimelineClipEditMode mode, double deltaX, bool first) {
            // The closed hand shows from the first step of a move the lane took.
            return m_lane.dragChanged(m_item, mode, deltaX, m_laneWidth) && first &&
                   mode == TimelineClipEditMode::move;
        });
    if (stepped) event->accept();
}

void OverlayLaneBarView::mouseReleaseEvent(QMouseEvent* event) {
    // Copies: the lane may rebuild this view while the edits land.
    OverlaysLane& lane = m_lane;
    const OverlayLaneItem item = m_item;
    // A finished drag reaches the lane with its edit mode, a plain click with its modifier keys.
    m_gesture.release(
        *event, [&lane, &item](TimelineClipEditMode mode) { lane.dragEnded(item, mode); },
        [&lane, &item](TimelineClickModifiers modifiers) {
            lane.handleItemClick(item, modifiers);
        });
}

void OverlayLaneBarView::contextMenuEvent(QContextMenuEvent* event) {
    popUpSegmentLaneMenu(makeContextMenu(this), event->globalPos());
}

QMenu* OverlayLaneBarView::makeContextMenu(QWidget* parent) {
    return makeOverlayLaneMenu(m_lane, m_item, m_menuRange, parent);
}

// The menu's callback runs after this function has returned, so it holds its own copies of the
// item and the range. The lane is held by reference and must outlive the menu.
QMenu* makeOverlayLaneMenu(OverlaysLane& lane, const OverlayLaneItem& item,
                           const TimelineSampleTimeRange& shownRange, QWidget* parent) {
    return makeSegmentLaneMenu(
        lane.menuEntries(item),
        [&lane, item, shownRange](OverlayLaneMenuAction which) {
            lane.performMenuAction(which, item, shownRange);
        },
        parent);
}

}  // namespace vexelo

/*
 * Places and paints one block of the privacy lane from the state the lane computes for its item. A
 * new item or width goes through refresh, which recomputes that state, moves the widget and
 * schedules a repaint, and then through setSegment, which needs the fresh range. Painting works
 * from the stored block state, reading the theme's colours anew, and layers body, outline,
 * indicator strip and label in that order.
 */
#include "Vexelo/Editor/Features/Privacy/Views/PrivacyLaneItemView.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

constexpr double blockCornerRadius = 2;
constexpr double labelPadding = 8;
constexpr double labelSpacing = 4;
constexpr double statusMarkSize = 10;

// Stand-ins for the two symbols: a raised hand (palm and fingers) and a text cursor.
void drawKindSymbol(QPainter& painter, const QRectF& box, bool isRedaction, const QColor& color) {
    painter.save();
    if (isRedaction) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        const QRectF palm(box.left() + box.width() * 0.15, box.top() + box.height() * 0.45,
                          box.width() * 0.7, box.height() * 0.55);
        painter.drawRoundedRect(palm, 1.5, 1.5);
        // The palm is split into four equal columns, each finger 0.6 narrower than its column and
        // centred in it. For a box 9 wide the palm is 6.3, a column 1.575 and a finger 0.975.
        // Fingers reach 0.6 of the height while the palm starts at 0.45, so they overlap and read
        // as one hand.
        for (int finger = 0; finger < 4; ++finger) {
            const double x = palm.left() + finger * palm.width() / 4 + 0.3;
            painter.drawRoundedRect(
                QRectF(x, box.top(), palm.width() / 4 - 0.6, box.height() * 0.6), 0.8, 0.8);
        }
    } else {
        QPen pen(color, 1.3);
        painter.setPen(pen);
        const double cx = box.center().x();
        painter.drawLine(QPointF(cx, box.top()), QPointF(cx, box.bottom()));
        painter.drawLine(QPointF(cx - 2, box.top()), QPointF(cx + 2, box.top()));
        painter.drawLine(QPointF(cx - 2, box.bottom()), QPointF(cx + 2, box.bottom()));
    }
    // Gives back the caller's pen and brush, which either branch may have changed.
    painter.restore();
}

void drawWarningSymbol(QPainter& painter, const QRectF& box, const QColor& color) {
    QPainterPath triangle;
    triangle.moveTo(box.center().x(), box.top());
    triangle.lineTo(box.right(), box.bottom());
    triangle.lineTo(box.left(), box.bottom());
    triangle.closeSubpath();
    painter.fillPath(triangle, color);
}

}  // namespace

PrivacyLaneItemView::PrivacyLaneItemView(PrivacyLane& lane, PrivacyLaneItem item, double laneWidth,
                                         QWidget* parent)
    : SegmentLaneItemView(lane.segments(), parent),
      m_lane(lane),
      m_item(std::move(item)),
      m_laneWidth(laneWidth) {
    setCursor(Qt::OpenHandCursor);
    setMouseTracking(false);
    // Must run before setSegment: it fills m_block, whose shownRange is passed on there. A virtual
    // call in a constructor runs this class's version, which is the one wanted.
    refresh();
    setSegment(PrivacyLane::kindOf(m_item), PrivacyLane::spanOf(m_item), m_laneWidth,
               m_block.shownRange);
}

PrivacyLaneItemView::~PrivacyLaneItemView() = default;

void PrivacyLaneItemView::setItem(PrivacyLaneItem item, double laneWidth) {
    m_item = std::move(item);
    m_laneWidth = laneWidth;
    // The item and width are stored first because refresh computes the block from them; setSegment
    // then gives the base class the matching kind, span and range.
    refresh();
    setSegment(PrivacyLane::kindOf(m_item), PrivacyLane::spanOf(m_item), m_laneWidth,
               m_block.shownRange);
}

void PrivacyLaneItemView::refresh() {
    m_block = m_lane.blockState(m_item, m_laneWidth);
    const PrivacyLaneBlockFrame& f = m_block.frame;
    setGeometry(QRect(segmentLanePoints(f.x), segmentLanePoints(f.y), segmentLanePoints(f.width),
                      segmentLanePoints(f.height)));
    setToolTip(QString::fromStdString(m_block.tooltip));
    update();
}

void PrivacyLaneItemView::advanceSpinner() {
    // One step is an eighth of a turn, see the arc at the end of paintEvent.
    ++m_spinnerPhase;
    update();
}

PrivacyLanePalette PrivacyLaneItemView::lanePalette() const {
    // Looked up on each call instead of being stored, so a repaint after a theme change uses the
    // new colours.
    return PrivacyLanePalette::of(kelvarTheme(this));
}

void PrivacyLaneItemView::paintEvent(QPaintEvent*) {
    const PrivacyLanePalette theme = lanePalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    const bool needsRefresh = m_block.needsRefresh;

    QPainterPath shape;
    shape.addRoundedRect(bounds, blockCornerRadius, blockCornerRadius);
    painter.save();
    // The clip gives the filled rectangle its rounded corners; it is lifted again by the restore
    // below.
    painter.setClipPath(shape);
    painter.fillRect(bounds, kelvarColorAtOpacity(theme.bodyTop, m_block.fillOpacity));
    if (needsRefresh) {
        QPen dashed(kelvarColorAtOpacity(theme.warning, 0.55), 1);
        // Dash lengths are in pen widths: with a width of 1, three units drawn and two left open.
        dashed.setDashPattern({3, 2});
        painter.setPen(dashed);
        painter.setBrush(Qt::NoBrush);
        // A stroke is centred on its path, so half a unit of inset keeps the 1 wide line inside
        // the widget.
        painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), blockCornerRadius,
                                blockCornerRadius);
    }
    painter.restore();
    // The plain outline stands in for the dashed one, so a block carries one outline or the other.
    if (!needsRefresh) {
        painter.setPen(QPen(kelvarColorAtOpacity(theme.textPrimary, 0.1), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), blockCornerRadius,
                                blockCornerRadius);
    }

    // The indicator strip along the top edge; a selected block glows wider.
    const QColor stripColor = kelvarColorAtOpacity(theme.warning, needsRefresh ? 0.55 : 1);
    const bool tall = bounds.height() >= 32;
    const double thickness = tall ? 3 : 2;
    const double topInset = tall ? 4 : 2;
    const double horizontalInset = 3;
    // The glow is extra height, shared equally above and below the strip. A tall selected block
    // has its strip from 4 to 7 and the glow from 2 to 9; a low unselected one has 2 to 4 and 1.35
    // to 4.65.
    const double glow = m_block.selected ? (tall ? 4 : 2.2) : (tall ? 2 : 1.3);
    const QRectF strip(horizontalInset, topInset,
                       std::max(0.0, bounds.width() - 2 * horizontalInset), thickness);
    painter.fillRect(strip.adjusted(0, -glow / 2, 0, glow / 2),
                     kelvarColorAtOpacity(stripColor, 0.25));
    painter.fillRect(strip, stripColor);

    if (!m_block.showsLabel) return;
    const QColor labelColor = kelvarColorAtOpacity(theme.clipLabelText, needsRefresh ? 0.75 : 0.95);
    const QFont titleFont = segmentLaneTitleFont(10);
    const QFontMetricsF metrics(titleFont);
    const double symbolSize = 9;
    const bool hasStatus = m_block.analysing || needsRefresh;
    const double fixedWidth =
        symbolSize + labelSpacing + (hasStatus ? labelSpacing + statusMarkSize : 0);
    // What is left for the title after the padding, symbol and status mark. A block 100 wide with
    // a status mark has 100 - 16 - 27 = 57; without one it has 71. Narrow blocks go below zero,
    // which is raised to 0 before eliding.
    const double available = bounds.width() - 2 * labelPadding - fixedWidth;
    const QString title = metrics.elidedText(QString::fromStdString(m_block.title), Qt::ElideRight,
                                             std::max(0.0, available));
    // Measures the title as elided, so the row is centred by what is really drawn. With a 40 wide
    // title and a mark in that block, the row is 67 wide and starts at 16.5.
    const double rowWidth = fixedWidth + metrics.horizontalAdvance(title);
    double x = bounds.center().x() - rowWidth / 2;
    const double midY = bounds.center().y();

    // Runs the same drawing twice, first in the shadow colour half a unit lower, then in the label
    // colour on top. The callback must take its colour from the argument, or both passes would
    // look alike.
    const auto drawShadowed = [&](const auto& draw) {
        painter.save();
        painter.translate(0, 0.5);
        draw(kelvarColorAtOpacity(theme.shadowColor, 0.55));
        painter.restore();
        draw(labelColor);
    };
    const QRectF symbolBox(x, midY - symbolSize / 2, symbolSize, symbolSize);
    drawShadowed(
        [&](const QColor& c) { drawKindSymbol(painter, symbolBox, m_item.isRedaction(), c); });
    x += symbolSize + labelSpacing;
    // The font the title was measured with; another one would break the elision and the centring.
    painter.setFont(titleFont);
    const QRectF titleBox(x, bounds.top(), metrics.horizontalAdvance(title), bounds.height());
    drawShadowed([&](const QColor& c) {
        painter.setPen(c);
        painter.drawText(titleBox, Qt::AlignVCenter | Qt::AlignLeft, title);
    });
    x += titleBox.width() + labelSpacing;
    const QRectF statusBox(x, midY - statusMarkSize / 2, statusMarkSize, statusMarkSize);
    // A running analysis takes the place of the warning mark when both apply; the dashed outline
    // and dimmed strip still show that a refresh is needed.
    if (m_block.analysing) {
        painter.setPen(QPen(labelColor, 1.2));
        // drawArc counts in sixteenths of a degree, hence the factors of 16. The arc spans 270
        // degrees and its start moves 45 per step: phase 1 starts at 45, phase 8 is back at the
        // first position.
        painter.drawArc(statusBox.adjusted(2, 2, -2, -2), (m_spinnerPhase * 45) * 16, 270 * 16);
    } else if (needsRefresh) {
        drawWarningSymbol(painter, statusBox.adjusted(0.5, 0.5, -0.5, -0.5), theme.warning);
    }
}

}  // namespace vexelo

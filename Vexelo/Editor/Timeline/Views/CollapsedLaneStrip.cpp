/*
 * Paints the strip as one centred row: the marks have a fixed width, and the summary, which is the
 * button's own text, gets the rest. The same width arithmetic serves the shortening of the text
 * and the painting, so the two must change together. The setters store their value and ask for a
 * repaint; clicks are left to QPushButton.
 */
#include "Vexelo/Editor/Timeline/Views/CollapsedLaneStrip.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

#include "Vexelo/UI/Kit/KelvarPainter.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"

namespace vexelo {

namespace {

// The row's pieces: chevron, mark and summary, 6 apart, with a little room at the strip's ends.
constexpr double chevronWidth = 5;
constexpr double symbolWidth = 11;
constexpr double spacing = 6;
constexpr double endMargin = 6;
// Adds up to 5 + 6 + 11 + 6 = 28, the distance from the row's start to its text.
constexpr double marksWidth = chevronWidth + spacing + symbolWidth + spacing;

}  // namespace

CollapsedLaneStrip::CollapsedLaneStrip(QWidget* parent) : QPushButton(parent) {
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
}

void CollapsedLaneStrip::setLook(CollapsedLaneStripLook look) {
    m_look = std::move(look);
    update();
}

void CollapsedLaneStrip::setHasItems(bool hasItems) {
    // An unchanged value costs no repaint, so this can be called on each refresh.
    if (hasItems == m_hasItems) return;
    m_hasItems = hasItems;
    update();
}

QFont CollapsedLaneStrip::summaryFont() const {
    QFont font = this->font();
    font.setPointSizeF(10);
    font.setWeight(QFont::DemiBold);
    return font;
}

double CollapsedLaneStrip::summaryRoom() const {
    // A strip 200 wide leaves 200 - 12 - 28 = 160 for the text; one under 40 wide leaves none.
    return std::max(0.0, width() - 2 * endMargin - marksWidth);
}

QString CollapsedLaneStrip::shownSummary() const {
    return QFontMetricsF(summaryFont()).elidedText(text(), Qt::ElideRight, summaryRoom());
}

void CollapsedLaneStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    kelvarPaintOutlinedRect(painter, rect(), kelvarColorAtOpacity(m_look.accent, fillOpacity()),
                            kelvarColorAtOpacity(m_look.glassStroke, 0.5));
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = kelvarColorAtOpacity(m_look.textSecondary, 0.92);
    const QString summary = shownSummary();
    const QFont font = summaryFont();
    const double textWidth = QFontMetricsF(font).horizontalAdvance(summary);
    const double rowWidth = marksWidth + textWidth;
    // Centres the row, but never starts it before the end margin.
    const double left = std::max(endMargin, (width() - rowWidth) / 2);
    const double midY = height() / 2.0;

    painter.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(
        QPolygonF({QPointF(left + 1.5, midY - 3.5), QPointF(left + chevronWidth, midY),
                   QPointF(left + 1.5, midY + 3.5)}));
    const QRectF symbolBox(left + chevronWidth + spacing, midY - symbolWidth / 2, symbolWidth,
                           symbolWidth);
    if (m_look.paintSymbol) {
        // The painting function comes from outside, so its painter changes are undone before the
        // text.
        painter.save();
        m_look.paintSymbol(painter, symbolBox, ink);
        painter.restore();
    }
    painter.setFont(font);
    painter.setPen(ink);
    // The extra point keeps rounding from cutting the last letter.
    painter.drawText(QRectF(left + marksWidth, 0, textWidth + 1, height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, summary);
}

}  // namespace vexelo

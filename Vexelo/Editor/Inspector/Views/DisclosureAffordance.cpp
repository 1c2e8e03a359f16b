/*
 * Paints a symbol and a word in one colour chosen by a hover flag that the owning card sets, since
 * the widget takes no mouse input itself.
 */
#include "Vexelo/Editor/Inspector/Views/DisclosureAffordance.h"

#include <QPainter>

#include "Vexelo/UI/Kit/KelvarSymbols.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

constexpr int symbolSize = 15;
constexpr int spacing = 6;

// Measuring and painting both use this font; if they differed, the word could outgrow the width
// sizeHint() asked for.
QFont wordFont(QFont font) {
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    return font;
}

}  // namespace

DisclosureAffordance::DisclosureAffordance(const QString& symbol, const QString& word,
                                           QWidget* parent)
    : QWidget(parent), m_symbol(symbol), m_word(word) {
    // Clicks on the mark go to the widget beneath it, so they count as clicks on the card.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setObjectName(QStringLiteral("disclosureAffordance"));
}

void DisclosureAffordance::setHovered(bool hovered) {
    // Repeated calls with the same state cause no repaint.
    if (m_hovered == hovered) return;
    m_hovered = hovered;
    update();
}

QSize DisclosureAffordance::sizeHint() const {
    const QFontMetrics metrics(wordFont(font()));
    return {symbolSize + spacing + metrics.horizontalAdvance(m_word) + 1,
            std::max(symbolSize, metrics.height())};
}

void DisclosureAffordance::paintEvent(QPaintEvent*) {
    const KelvarPalette& theme = kelvarTheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = m_hovered ? theme.textPrimary : theme.focusRing;
    // Centres the symbol: a height of 21 puts it at y = 3.
    const double y = (height() - symbolSize) / 2.0;
    paintKelvarSymbol(painter, QRectF(0, y, symbolSize, symbolSize), m_symbol, ink);
    painter.setFont(wordFont(font()));
    painter.setPen(ink);
    painter.drawText(QRectF(symbolSize + spacing, 0, width() - symbolSize - spacing, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, m_word);
}

}  // namespace vexelo

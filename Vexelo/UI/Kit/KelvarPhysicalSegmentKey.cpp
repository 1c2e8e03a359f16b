/*
 * Turns state set by the owning control into an animated segment face with a centred symbol and
 * title. Each state setter records a flag at once and sends an animated value towards 0 or 1;
 * every change of that value requests a repaint, and painting reads the current amount. Pointer
 * events travel the other way: they are only emitted as signals, and the key looks hovered once
 * someone calls setHovered. Measuring and painting share the same font, symbol size and gap, so
 * the size hint matches what is drawn.
 */
#include "Vexelo/UI/Kit/KelvarPhysicalSegmentKey.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "Vexelo/UI/Hover/PointerCursorModifier.h"
#include "Vexelo/UI/Kit/KelvarControlAnimation.h"
#include "Vexelo/UI/Kit/KelvarPainter.h"
#include "Vexelo/UI/Kit/KelvarPhysicalControlBody.h"
#include "Vexelo/UI/Kit/KelvarPhysicalSegmentLook.h"
#include "Vexelo/UI/Kit/KelvarSymbols.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

constexpr double segmentSymbolSize = 12;
constexpr double segmentSymbolSpacing = 4;

}  // namespace

// A control height of 34 gives 20 + 4 = 24. Anything below 32 meets the floor of 18 and gives 22.
double kelvarSegmentKeyHeight(double controlHeight) {
    return std::max(controlHeight - 14, 18.0) + 4;
}

KelvarPhysicalSegmentKey::KelvarPhysicalSegmentKey(const QString& title, const QString& systemImage,
                                                   int controlHeight, QWidget* parent)
    : QAbstractButton(parent),
      m_systemImage(systemImage),
      m_controlHeight(controlHeight),
      m_active(new KelvarAnimatedValue(
          0, [this] { update(); }, this)),
      m_hover(new KelvarAnimatedValue(
          0, [this] { update(); }, this)) {
    setText(title);
    setObjectName(title);
    // A key with only a symbol would have no name for assistive tools, so the symbol's name stands
    // in.
    setAccessibleName(title.isEmpty() ? systemImage : title);
    setFocusPolicy(Qt::StrongFocus);
    pointerCursor(this, PointerCursorKind::pointingHand);
    // A copy for readers from outside: the key measures and paints from m_systemImage, so changing
    // the property later does not change its symbol.
    if (!systemImage.isEmpty()) setProperty("systemImage", systemImage);
}

QFont KelvarPhysicalSegmentKey::labelFont() const {
    // The caption font at medium weight.
    QFont font = QApplication::font();
    // The size must be set in pixels: the shrinking in paintEvent multiplies pixelSize(), which Qt
    // reports as -1 for a font sized in points.
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    return font;
}

void KelvarPhysicalSegmentKey::setActive(bool active) {
    // Repeating the current state returns here, so it does not restart an animation under way.
    // isActive() changes at once, while activeAmount() catches up over the animation.
    if (active == m_isActive) return;
    m_isActive = active;
    m_active->animateTo(active ? 1 : 0, KelvarControlAnimation::toggle());
    setAccessibleDescription(active ? tr("Selected") : QString());
}

void KelvarPhysicalSegmentKey::setHovered(bool hovered) {
    if (hovered == m_isHovered) return;
    m_isHovered = hovered;
    m_hover->animateTo(hovered ? 1 : 0, KelvarControlAnimation::hover());
}

// The seams affect only the painting, so a repaint is enough and the layout is left alone.
void KelvarPhysicalSegmentKey::setSeamShadows(bool leading, bool trailing) {
    m_leadingSeam = leading;
    m_trailingSeam = trailing;
    update();
}

void KelvarPhysicalSegmentKey::setHorizontalContentPadding(double padding) {
    if (m_horizontalContentPadding == padding) return;
    // The padding is part of sizeHint, so the layout must be told as well as the painting.
    m_horizontalContentPadding = padding;
    updateGeometry();
    update();
}

void KelvarPhysicalSegmentKey::setShrinksLabel(bool shrinks) {
    m_shrinksLabel = shrinks;
    updateGeometry();
}

double KelvarPhysicalSegmentKey::activeAmount() const {
    return m_active->value();
}

double KelvarPhysicalSegmentKey::hoverAmount() const {
    return m_hover->value();
}

// A title 40 wide with a symbol and padding 10 needs 40 + 12 + 4 + 20 = 76. A name without a known
// symbol takes no room, and the gap counts only when there is a title too. Rounding up keeps a
// fraction of a pixel from cutting the title.
QSize KelvarPhysicalSegmentKey::sizeHint() const {
    const QFontMetricsF metrics(labelFont());
    double width = metrics.horizontalAdvance(text());
    if (hasKelvarSymbol(m_systemImage))
        width += segmentSymbolSize + (text().isEmpty() ? 0 : segmentSymbolSpacing);
    width += 2 * m_horizontalContentPadding;
    return {int(std::ceil(width)), int(std::ceil(kelvarSegmentKeyHeight(m_controlHeight)))};
}

QSize KelvarPhysicalSegmentKey::minimumSizeHint() const {
    // Keys of a filling row share its width whatever their labels.
    if (m_shrinksLabel) return {0, sizeHint().height()};
    return sizeHint();
}

void KelvarPhysicalSegmentKey::enterEvent(QEnterEvent* event) {
    // Only reports the pointer; m_isHovered stays as it is until setHovered is called.
    emit pointerEntered();
    QAbstractButton::enterEvent(event);
}

void KelvarPhysicalSegmentKey::leaveEvent(QEvent* event) {
    emit pointerLeft();
    QAbstractButton::leaveEvent(event);
}

void KelvarPhysicalSegmentKey::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const KelvarPalette& theme = kelvarTheme(this);
    const QRectF face = QRectF(rect());
    KelvarSegmentFaceState state;
    state.isEnabled = isEnabled();
    state.active = m_active->value();
    state.hover = m_hover->value();
    state.showsLeadingSeamShadow = m_leadingSeam;
    state.showsTrailingSeamShadow = m_trailingSeam;
    state.shadowMaskBottomExtension = 8;
    paintKelvarSegmentFace(painter, face, theme, state, [&](QPainter& p) {
        const QRectF label =
            face.adjusted(m_horizontalContentPadding, 0, -m_horizontalContentPadding, 0);
        // The label follows the flag and switches at once, while the face fades with the animated
        // hover amount.
        const QColor color = kelvarBlack(m_isHovered ? 0.88 : 0.64);
        QFont font = labelFont();
        const bool symbol = hasKelvarSymbol(m_systemImage);
        double symbolWidth =
            symbol ? segmentSymbolSize + (text().isEmpty() ? 0 : segmentSymbolSpacing) : 0;
        double textWidth = QFontMetricsF(font).horizontalAdvance(text());
        // Shrink to at most 0.8 of the size, then cut.
        if (m_shrinksLabel && symbolWidth + textWidth > label.width() && textWidth > 0) {
            // With 60 of room, a symbol part of 16 and a title 50 wide, the scale is 44 / 50 =
            // 0.88 and 12 pixels become 10.56, floored to 10. At the limit of 0.8, 9.6 is floored
            // to 9. Rounding down keeps the title from outgrowing the room again, and the width is
            // then measured anew for centring.
            const double scale =
                std::max(0.8, (label.width() - symbolWidth) / std::max(1.0, textWidth));
            font.setPixelSize(std::max(1, int(std::floor(font.pixelSize() * scale))));
            textWidth = QFontMetricsF(font).horizontalAdvance(text());
        }
        // Symbol and title are centred as one group. Capping it at the label's width makes an
        // oversized group start at the left edge instead of spilling over both sides.
        const double total = std::min(label.width(), symbolWidth + textWidth);
        double x = label.center().x() - total / 2;
        if (symbol) {
            paintKelvarSymbol(p,
                              QRectF(x, label.center().y() - segmentSymbolSize / 2,
                                     segmentSymbolSize, segmentSymbolSize),
                              m_systemImage, color);
            x += symbolWidth;
        }
        if (!text().isEmpty()) {
            // What is left of the group after the symbol, never negative. A title that is still
            // too wide is elided here, whether or not the key shrinks its label.
            const double room = std::max(0.0, label.center().x() + total / 2 - x);
            p.setFont(font);
            p.setPen(color);
            p.drawText(QRectF(x, label.top(), room, label.height()),
                       Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                       QFontMetricsF(font).elidedText(text(), Qt::ElideRight, room));
        }
    });
    // Painted last so that the face does not cover it.
    if (kelvarShowsFocusRing(this)) paintKelvarFocusRing(painter, face, 2, theme);
}

}  // namespace vexelo

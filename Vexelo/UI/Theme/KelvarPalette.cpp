#include "Vexelo/UI/Theme/KelvarPalette.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>

namespace vexelo {

KelvarPalette KelvarPalette::fromPalette(const QPalette& palette) {
    KelvarPalette p;
    p.textPrimary = palette.color(QPalette::WindowText);
    p.textSecondary = palette.color(QPalette::PlaceholderText);
    p.textMuted = palette.color(QPalette::Disabled, QPalette::WindowText);
    p.separator = palette.color(QPalette::Mid);
    p.controlActiveSoft = palette.color(QPalette::Highlight).lighter(150);
    p.controlBorder = palette.color(QPalette::Dark);
    p.focusRing = palette.color(QPalette::Highlight);
    p.surfacePrimary = palette.color(QPalette::Base);
    p.timelineCanvasBackground = palette.color(QPalette::AlternateBase);
    return p;
}

KelvarPalette KelvarPalette::current() {
    return fromPalette(QApplication::palette());
}

QColor kelvarColorAtOpacity(const QColor& color, double opacity) {
    QColor c = color;
    c.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return c;
}

QFont kelvarCaptionFont() {
    QFont font = QApplication::font();
    font.setPointSizeF(10);
    return font;
}

QFont kelvarSubheadlineFont() {
    QFont font = QApplication::font();
    font.setPointSizeF(11);
    font.setWeight(QFont::DemiBold);
    return font;
}

void setKelvarLabelColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

QLabel* makeKelvarCaption(const QString& text, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(kelvarCaptionFont());
    label->setWordWrap(true);
    setKelvarLabelColor(label, color);
    return label;
}

}  // namespace vexelo

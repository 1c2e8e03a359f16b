#include "Vexelo/Editor/Features/Annotations/Views/AnimationEditorPalette.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>

namespace vexelo {

AnimationEditorPalette AnimationEditorPalette::fromPalette(const QPalette& palette) {
    return AnimationEditorPalette{
        .textPrimary = palette.color(QPalette::WindowText),
        .textSecondary = palette.color(QPalette::Disabled, QPalette::WindowText),
        .textMuted = palette.color(QPalette::PlaceholderText),
        .surfacePrimary = palette.color(QPalette::Base),
        .surfaceSecondary = palette.color(QPalette::Window),
        .controlBorder = palette.color(QPalette::Mid),
        .focusRing = palette.color(QPalette::Highlight),
        .clipLabelText = palette.color(QPalette::Text),
    };
}

AnimationEditorPalette AnimationEditorPalette::current() {
    return fromPalette(QApplication::palette());
}

QFont animationEditorCaptionFont() {
    return animationEditorFont(10);
}

QFont animationEditorFont(double points, QFont::Weight weight) {
    QFont font = QApplication::font();
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

void setLabelColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

}  // namespace vexelo

/*
 * Gathers the colours and fonts of the animation views, either from a Qt palette or from the theme
 * of a widget's window. Each result is a snapshot of colour values, so a view has to be given a
 * fresh one through its setTheme when the theme changes.
 */
#include "Vexelo/Editor/Features/Annotations/Views/AnimationEditorPalette.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>

#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

// Qt has no secondary text role, so the disabled window text colour fills in. The designated
// initialisers must stay in the order in which the struct declares its members.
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

AnimationEditorPalette AnimationEditorPalette::of(const QWidget* widget) {
    const KelvarPalette& theme = kelvarTheme(widget);
    return AnimationEditorPalette{
        .textPrimary = theme.textPrimary,
        .textSecondary = theme.textSecondary,
        .textMuted = theme.textMuted,
        .surfacePrimary = theme.surfacePrimary,
        .surfaceSecondary = theme.surfaceSecondary,
        .controlBorder = theme.controlBorder,
        .focusRing = theme.focusRing,
        .clipLabelText = theme.clipLabelText,
    };
}

QFont animationEditorCaptionFont() {
    return animationEditorFont(10);
}

// Starts from the application font, so family and style follow it and only size and weight are
// replaced. `points` must be above zero, as Qt requires.
QFont animationEditorFont(double points, QFont::Weight weight) {
    QFont font = QApplication::font();
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

// Edits a copy of the label's palette, because palette() is read-only, and leaves the other roles
// as they were. QLabel draws plain text in WindowText by default.
void setLabelColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

}  // namespace vexelo

#pragma once

// The theme colours the animation editor, the kind selector and the previews draw with.

#include <QColor>
#include <QFont>

#include "Vexelo/UI/Theme/KelvarPalette.h"

class QLabel;
class QPalette;
class QWidget;

namespace vexelo {

// The roles of the application theme these views read.
struct AnimationEditorPalette {
    QColor textPrimary;
    QColor textSecondary;
    QColor textMuted;
    QColor surfacePrimary;
    QColor surfaceSecondary;
    QColor controlBorder;
    QColor focusRing;
    QColor clipLabelText;

    bool operator==(const AnimationEditorPalette&) const = default;

    static AnimationEditorPalette fromPalette(const QPalette& palette);
    // The application's current Qt palette.
    static AnimationEditorPalette current();
    // The theme of the window `widget` lies in (the editor windows are themed; the application's
    // stock Qt palette is not, and reads dark on their dark cards).
    static AnimationEditorPalette of(const QWidget* widget);
};

// The small caption font of labels and fields.
QFont animationEditorCaptionFont();
// The application font at `points`, in `weight`.
QFont animationEditorFont(double points, QFont::Weight weight = QFont::Normal);

void setLabelColor(QLabel* label, const QColor& color);

}  // namespace vexelo

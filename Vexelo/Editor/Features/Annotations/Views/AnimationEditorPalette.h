#pragma once

// The theme colours the animation editor, the kind selector and the previews draw with.

#include <QColor>
#include <QFont>

#include "Vexelo/UI/Theme/KelvarPalette.h"

class QLabel;
class QPalette;

namespace vexelo {

// Stands in for the application theme's palette until the themes exist: the roles these views
// read, taken from a Qt palette by default.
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
    // The application's current palette.
    static AnimationEditorPalette current();
};

// The small caption font of labels and fields.
QFont animationEditorCaptionFont();
// The application font at `points`, in `weight`.
QFont animationEditorFont(double points, QFont::Weight weight = QFont::Normal);

void setLabelColor(QLabel* label, const QColor& color);

}  // namespace vexelo

#pragma once

// The theme colours the controls and cards of every window read. Stands in for the application
// theme until the themes exist: the roles are taken from a Qt palette.

#include <QColor>
#include <QFont>

class QLabel;
class QPalette;

namespace vexelo {

struct KelvarPalette {
    QColor textPrimary;
    QColor textSecondary;
    QColor textMuted;
    QColor separator;
    QColor controlActiveSoft;
    QColor controlBorder;
    QColor focusRing;
    QColor surfacePrimary;
    QColor timelineCanvasBackground;

    bool operator==(const KelvarPalette&) const = default;

    static KelvarPalette fromPalette(const QPalette& palette);
    // The application's current palette.
    static KelvarPalette current();
};

// `color` at `opacity`, on top of whatever alpha it has.
QColor kelvarColorAtOpacity(const QColor& color, double opacity);

// The caption font of notes, labels and value texts.
QFont kelvarCaptionFont();
// The subheadline font of card titles.
QFont kelvarSubheadlineFont();

void setKelvarLabelColor(QLabel* label, const QColor& color);

// A caption-font label in the given colour that wraps its text.
QLabel* makeKelvarCaption(const QString& text, const QColor& color, QWidget* parent = nullptr);

}  // namespace vexelo

#pragma once

// The theme colours the privacy lane draws with. Stands in for the application theme until the
// themes exist: most roles are taken from a Qt palette.

#include <QColor>

class QPalette;

namespace vexelo {

struct PrivacyLanePalette {
    QColor controlActive;
    QColor glassStroke;
    // The body colour of metadata lane blocks.
    QColor bodyTop;
    QColor warning;
    QColor textPrimary;
    QColor textSecondary;
    QColor clipLabelText;
    QColor shadowColor;

    bool operator==(const PrivacyLanePalette&) const = default;

    static PrivacyLanePalette fromPalette(const QPalette& palette);
    // The application's current palette.
    static PrivacyLanePalette current();
};

}  // namespace vexelo

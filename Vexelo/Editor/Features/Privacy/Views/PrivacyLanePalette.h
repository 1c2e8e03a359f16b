#pragma once

// The theme colours the privacy lane and its blocks draw with, taken from the theme's palette.

#include <QColor>

namespace vexelo {

struct KelvarPalette;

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

    static PrivacyLanePalette of(const KelvarPalette& theme);
};

}  // namespace vexelo

#pragma once

// The theme colours the overlays lane and its bars draw with, taken from the theme's palette.

#include <QColor>

#include "Vexelo/Model/TimelineAnnotation.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"

namespace vexelo {

struct OverlaysLanePalette {
    // The lane's accent.
    QColor lightBlue;
    QColor glassStroke;
    // The body gradient of metadata lane bars.
    QColor bodyTop;
    QColor bodyBottom;
    QColor textPrimary;
    QColor textSecondary;
    QColor clipLabelText;
    QColor shadowColor;
    QColor focusRing;
    QColor annotationTitleTint;
    QColor annotationLowerThirdTint;
    QColor annotationCalloutTint;
    QColor annotationCodeTint;
    QColor annotationStepTint;

    bool operator==(const OverlaysLanePalette&) const = default;

    // The lit strip of an annotation bar takes the tint of its kind.
    QColor annotationTint(const TimelineAnnotationKind& kind) const;

    static OverlaysLanePalette of(const KelvarPalette& theme);
};

}  // namespace vexelo

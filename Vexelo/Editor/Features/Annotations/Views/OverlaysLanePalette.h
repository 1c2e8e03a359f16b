#pragma once

// The theme colours the overlays lane draws with. Stands in for the application theme until the
// themes exist: the roles are taken from a Qt palette, the lane and annotation tints are fixed.

#include <QColor>

#include "Vexelo/Model/TimelineAnnotation.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"

class QPalette;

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

    static OverlaysLanePalette fromPalette(const QPalette& palette);
    // The application's current palette.
    static OverlaysLanePalette current();
};

}  // namespace vexelo

#include "Vexelo/Editor/Features/Annotations/Views/OverlaysLanePalette.h"

#include <QGuiApplication>
#include <QPalette>

namespace vexelo {

QColor OverlaysLanePalette::annotationTint(const TimelineAnnotationKind& kind) const {
    switch (kind.value.index()) {
        case 0:
            return annotationTitleTint;
        case 1:
            return annotationLowerThirdTint;
        case 2:
            return annotationCalloutTint;
        case 3:
            return annotationCodeTint;
        case 4:
            return annotationStepTint;
        default:
            return focusRing;
    }
}

OverlaysLanePalette OverlaysLanePalette::fromPalette(const QPalette& palette) {
    OverlaysLanePalette theme;
    // No palette role means "light blue" or the annotation tints; the colours every theme uses.
    theme.lightBlue = QColor(100, 210, 255);
    theme.glassStroke = palette.color(QPalette::Mid);
    theme.bodyTop = palette.color(QPalette::Link);
    theme.bodyBottom = palette.color(QPalette::Link).darker(140);
    theme.textPrimary = palette.color(QPalette::WindowText);
    theme.textSecondary = palette.color(QPalette::PlaceholderText);
    theme.clipLabelText = palette.color(QPalette::HighlightedText);
    theme.shadowColor = palette.color(QPalette::Shadow);
    theme.focusRing = palette.color(QPalette::Highlight);
    theme.annotationTitleTint = QColor(191, 90, 242);
    theme.annotationLowerThirdTint = QColor(255, 159, 10);
    theme.annotationCalloutTint = QColor(255, 214, 10);
    theme.annotationCodeTint = QColor(48, 209, 88);
    theme.annotationStepTint = QColor(255, 55, 95);
    return theme;
}

OverlaysLanePalette OverlaysLanePalette::current() {
    return fromPalette(QGuiApplication::palette());
}

}  // namespace vexelo

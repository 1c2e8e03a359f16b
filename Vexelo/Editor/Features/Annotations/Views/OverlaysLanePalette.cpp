/*
 * Copies the colours the overlays lane needs out of the full theme palette and picks an
 * annotation's tint by its kind.
 */
#include "Vexelo/Editor/Features/Annotations/Views/OverlaysLanePalette.h"

namespace vexelo {

// The cases follow the order of the alternatives held by the kind's `value`, so reordering them
// there shifts the tints without a compile error. An index past 4 gets the focus ring colour.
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

// The result is a value that keeps no reference to `theme`. A colour added to the struct must be
// copied here too, or it stays an invalid QColor.
OverlaysLanePalette OverlaysLanePalette::of(const KelvarPalette& theme) {
    // Every palette holds tokens for each role, so the metadata role never falls back.
    const KelvarLaneTokens& body = theme.laneTokensByRole[KelvarLaneRole::metadata];
    OverlaysLanePalette lane;
    lane.lightBlue = theme.lightBlue;
    lane.glassStroke = theme.glassStroke;
    lane.bodyTop = body.bodyTop;
    lane.bodyBottom = body.bodyBottom;
    lane.textPrimary = theme.textPrimary;
    lane.textSecondary = theme.textSecondary;
    lane.clipLabelText = theme.clipLabelText;
    lane.shadowColor = theme.shadowColor;
    lane.focusRing = theme.focusRing;
    lane.annotationTitleTint = theme.annotationTitleTint;
    lane.annotationLowerThirdTint = theme.annotationLowerThirdTint;
    lane.annotationCalloutTint = theme.annotationCalloutTint;
    lane.annotationCodeTint = theme.annotationCodeTint;
    lane.annotationStepTint = theme.annotationStepTint;
    return lane;
}

}  // namespace vexelo

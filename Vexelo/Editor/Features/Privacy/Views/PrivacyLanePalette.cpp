#include "Vexelo/Editor/Features/Privacy/Views/PrivacyLanePalette.h"

#include "Vexelo/UI/Theme/KelvarPalette.h"

namespace vexelo {

PrivacyLanePalette PrivacyLanePalette::of(const KelvarPalette& theme) {
    PrivacyLanePalette lane;
    lane.controlActive = theme.controlActive;
    lane.glassStroke = theme.glassStroke;
    // Every palette holds tokens for each role, so the metadata role never falls back.
    lane.bodyTop = theme.laneTokensByRole[KelvarLaneRole::metadata].bodyTop;
    lane.warning = theme.warning;
    lane.textPrimary = theme.textPrimary;
    lane.textSecondary = theme.textSecondary;
    lane.clipLabelText = theme.clipLabelText;
    lane.shadowColor = theme.shadowColor;
    return lane;
}

}  // namespace vexelo

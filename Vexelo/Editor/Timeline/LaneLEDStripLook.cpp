/*
 * Turns the selection and hover flags and a strip's metrics into opacities, a glow radius and
 * layer sizes, keeping no state between calls. Selection is tested first, so hover changes nothing
 * on a selected strip.
 */
#include "Vexelo/Editor/Timeline/LaneLEDStripLook.h"

#include <algorithm>

namespace vexelo {

LaneLEDStripLook laneLEDStripLook(bool isSelected, bool isHovered,
                                  const LaneLEDStripMetrics& metrics) {
    LaneLEDStripLook look;
    if (isSelected) {
        look.barOpacity = 1;
        look.highlightOpacity = 0.75;
        look.haloOpacity = 0.168;
        look.glowRadius = metrics.selectedGlowRadius;
        look.shadowOpacity = 0.7;
        look.bloomOpacity = 0.5;
    } else {
        look.barOpacity = isHovered ? 0.68 : 0.34;
        look.highlightOpacity = isHovered ? 0.45 : 0.12;
        look.haloOpacity = 0.0288;
        look.glowRadius = metrics.idleGlowRadius;
        look.shadowOpacity = 0.12;
        look.bloomOpacity = 0.08;
    }
    const double t = std::max(0.0, metrics.thickness);
    look.haloHeight = t + 3;
    // The floors keep thin strips visible: thickness 2 gives a highlight height of 1, not 0.8.
    look.haloCornerRadius = std::max(2.0, t);
    look.highlightHeight = std::max(1.0, t * 0.4);
    look.highlightCornerRadius = std::max(1.0, t * 0.2);
    look.coreCornerRadius = t * 0.5;
    return look;
}

}  // namespace vexelo

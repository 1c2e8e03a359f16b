#pragma once

// How bright a lane item's LED strip glows: selected (hovered or not), hovered, or idle.

namespace vexelo {

struct LaneLEDStripMetrics {
    double thickness = 2;
    double topInset = 0;
    double horizontalInset = 0;
    double bloomHeight = 6;
    double idleGlowRadius = 2;
    double selectedGlowRadius = 5;
    double horizontalGlowOutset = 2;
};

struct LaneLEDStripLook {
    double barOpacity = 0;
    double highlightOpacity = 0;
    double haloOpacity = 0;
    double glowRadius = 0;
    double shadowOpacity = 0;
    double bloomOpacity = 0;

    // Heights of the bar's three layers; the bar itself takes `thickness`.
    double haloHeight = 0;
    double haloCornerRadius = 0;
    double highlightHeight = 0;
    double highlightCornerRadius = 0;
    double coreCornerRadius = 0;

    bool operator==(const LaneLEDStripLook&) const = default;
};

LaneLEDStripLook laneLEDStripLook(bool isSelected, bool isHovered,
                                  const LaneLEDStripMetrics& metrics);

}  // namespace vexelo

/*
 * Turns the strength and colour of a film burn into fixed layer recipes, with no state kept
 * between calls. The colour is settled first and the strength comes from the transition state;
 * both then go into the layer builder, where separate linear ramps with their own caps let the
 * layers saturate at different strengths.
 */
#include "Vexelo/Editor/Preview/FilmBurnPreviewOverlay.h"

#include <algorithm>

#include "Vexelo/Rendering/States/ClipTransitionState.h"

namespace vexelo {

namespace {

constexpr TimelineRGBAColor burnWhite{1, 1, 1, 1};
constexpr TimelineRGBAColor burnClear{0, 0, 0, 0};

}  // namespace

TimelineRGBAColor filmBurnPreviewColor(const std::optional<TimelineRGBAColor>& transitionColor) {
    if (transitionColor) {
        const TimelineRGBAColor& c = *transitionColor;
        // Weighted brightness decides, so a saturated colour can still be too dark: pure blue
        // gives 0.0722 and falls through to the orange, pure red gives 0.2126 and stays. Alpha is
        // forced to 1 because the stops carry the opacity.
        if (0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b >= 0.08) return {c.r, c.g, c.b, 1};
    }
    return {1.0, 0.72, 0.26, 1};
}

double transitionOverlayStrength(const std::optional<ClipTransitionState>& state) {
    if (!state) return 0;
    return std::clamp(state->dip * state->transition.intensity, 0.0, 1.0);
}

FilmBurnPreviewOverlay filmBurnPreviewOverlay(const TimelineRGBAColor& color, double s, double w,
                                              double ht) {
    // Reaches full white at about s = 0.74, before the tint and the colour stops peak.
    const double h = std::min(1.0, 1.35 * s);
    FilmBurnPreviewOverlay o;
    o.color = color;
    o.tintOpacity = std::min(0.95, 0.75 * s);
    o.streak = {{{burnWhite, h},
                 {color, std::min(1.0, 0.9 * s)},
                 {burnClear, 0},
                 {color, std::min(0.85, 0.6 * s)}}};
    o.flare = {{{burnClear, 0},
                {burnWhite, h},
                {TimelineRGBAColor{1, 0.48, 0.12, 1}, std::min(0.95, s)},
                {burnClear, 0}}};
    // 0.72 of the width, centred, then moved a little towards the leading edge.
    o.flareFrame = {(w - 0.72 * w) / 2 - 0.12 * w, 0, 0.72 * w, ht};
    // Stays at 0 up to s = 0.55, then climbs to 0.72 at s = 1; s = 0.775 gives 0.36.
    o.flashOpacity = std::max(0.0, (s - 0.55) / 0.45) * 0.72;
    return o;
}

}  // namespace vexelo

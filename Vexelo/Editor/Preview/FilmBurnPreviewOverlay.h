#pragma once

// The light leak the preview lays over the picture during a film burn until the transition's
// composed frame is on show: a tint, a streak, a flare and a flash, each a colour and opacities
// the view paints with shapes and gradients. Points, y downward.

#include <array>
#include <optional>

#include "Vexelo/Model/TimelineGeometryPrimitives.h"

namespace vexelo {

struct ClipTransitionState;

struct FilmBurnGradientStop {
    // Opaque; the opacity says how much of it shows (0 is clear).
    TimelineRGBAColor color;
    double opacity = 0;
    bool operator==(const FilmBurnGradientStop&) const = default;
};

struct FilmBurnPreviewOverlay {
    TimelineRGBAColor color;
    // Fills the frame.
    double tintOpacity = 0;
    // Leading to trailing edge, four evenly spaced stops; added light.
    std::array<FilmBurnGradientStop, 4> streak;
    // Top-leading to bottom-trailing corner of `flareFrame`; added light.
    std::array<FilmBurnGradientStop, 4> flare;
    CanvasRect flareFrame;
    // White over the frame; added light.
    double flashOpacity = 0;
    bool operator==(const FilmBurnPreviewOverlay&) const = default;
};

// The overlay's colour: the transition's, or a warm orange when that is too dark to leak light
// (or there is no transition).
TimelineRGBAColor filmBurnPreviewColor(const std::optional<TimelineRGBAColor>& transitionColor);

// How strongly the burn shows, 0…1: the dip times the intensity.
double transitionOverlayStrength(const std::optional<ClipTransitionState>& state);

// The layers for strength s on a w × ht preview.
FilmBurnPreviewOverlay filmBurnPreviewOverlay(const TimelineRGBAColor& color, double s, double w,
                                              double ht);

}  // namespace vexelo

#pragma once

// The layers that stand in for a transition while its whole frame is still being composed: the
// colour layer over the canvas, where and how opaque the still of the other clip lies, how far a
// slide moves the picture, and the part of the still a wipe uncovers. Pure; recomputed on every
// render. Points, y downward.

#include <optional>

#include "Vexelo/Model/TimelineGeometryPrimitives.h"

namespace vexelo {

struct ClipTransitionState;

struct ClipTransitionStillPlacement {
    // 0…1.
    double opacity = 0;
    CanvasPoint offset;
    double blurRadius = 0;
    double scaleX = 1;
    double scaleY = 1;
    bool operator==(const ClipTransitionStillPlacement&) const = default;
};

// The colour layer's opacity; `dip` and `intensity` are the state's (0 and 0 without one).
double transitionColorOverlayOpacity(const std::optional<ClipTransitionState>& state, double dip,
                                     double intensity);

// Where the still of the other clip lies on a canvas of W × H at preview time t; none for the
// kinds that show no still.
std::optional<ClipTransitionStillPlacement> clipTransitionStillPlacement(
    const std::optional<ClipTransitionState>& state, double t, double W, double H);

// How far a slide moves the picture of the clip on show.
CanvasPoint slideTransitionPlayerOffset(const std::optional<ClipTransitionState>& state, double t,
                                        double W, double H);

// The part of a W × H content rectangle a wipe leaves visible, in its own coordinates; the whole
// rectangle for anything but a wipe.
CanvasRect wipeTransitionMask(const std::optional<ClipTransitionState>& state, double W, double H);

}  // namespace vexelo

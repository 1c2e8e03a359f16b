#pragma once

// The start chooser's glow breathes between its rest picture and its glow picture: an ease-in-out
// swing of 6.5 s there and back, for as long as the chooser is shown. It is shown in steps of at
// most two colour levels of the largest colour change between the two pictures, so a frame is due
// only when some pixel would change, and never sooner than the display can show one.

#include <limits>

namespace vexelo {

// The ease-in-out timing curve (a cubic Bézier through (0.42, 0) and (0.58, 1)) at `progress`,
// 0 to 1.
double welcomeGlowEaseInOut(double progress);

struct WelcomeGlowBreathing {
    static constexpr double swingSeconds = 6.5;
    static constexpr double never = std::numeric_limits<double>::infinity();
    // Every step repaints the whole window below the layer, its controls too; on these dark,
    // soft glows a change of two levels at a time reads as smoothly as one, at half the frames.
    static constexpr int colourLevelsPerStep = 2;
    // The steps for a largest colour change of `difference` 8-bit levels.
    static int stepsFor(int difference) {
        return (difference + colourLevelsPerStep - 1) / colourLevelsPerStep;
    }

    // Steps from the rest picture (0) to the glow picture (`levels`): `stepsFor` the largest
    // difference of one colour channel between the two pictures. None: nothing to breathe.
    int levels = 0;
    // The display's frame interval.
    double displayFrameSeconds = 1.0 / 60;

    // The step shown `seconds` after the breathing began.
    int levelAt(double seconds) const;
    // When the next frame is due after `seconds`: the moment the step changes, but at least one
    // display frame later; `never` when there are no steps.
    double nextFrameAt(double seconds) const;
};

}  // namespace vexelo

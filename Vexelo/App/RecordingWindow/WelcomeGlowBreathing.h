#pragma once

// The start chooser's breathing glow over time: an ease-in-out swing of 6.5 s from its rest
// values to its glow values and back, forever. The glow is shown in a fixed number of steps,
// each a little apart from the next (a soft glow moved by a couple of pixels looks continuous),
// so the chooser repaints once per step and sleeps between them instead of at the display's
// rate.

namespace vexelo::WelcomeGlowBreathing {

inline constexpr double swingSeconds = 6.5;
// Steps of one swing: a step moves the largest glow by about three pixels of a glow three
// hundred wide and changes its brightest colour by about one level in 256.
inline constexpr int steps = 32;

// 0 (rest) to 1 (glow) at `seconds` since the breathing began.
double phaseAt(double seconds);
// The step shown at `seconds`, 0 to `steps`.
int stepAt(double seconds);
// The phase a step shows.
double phaseOfStep(int step);
// The first time after `seconds` at which the step shown changes.
double nextChangeAfter(double seconds);

}  // namespace vexelo::WelcomeGlowBreathing

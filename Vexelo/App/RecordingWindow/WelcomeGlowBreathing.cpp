#include "Vexelo/App/RecordingWindow/WelcomeGlowBreathing.h"

#include <algorithm>
#include <cmath>

namespace vexelo::WelcomeGlowBreathing {

namespace {

double easedInOut(double u) {
    return u < 0.5 ? 2 * u * u : 1 - 2 * (1 - u) * (1 - u);
}

double uneased(double phase) {
    return phase < 0.5 ? std::sqrt(phase / 2) : 1 - std::sqrt((1 - phase) / 2);
}

// Where in the swing `seconds` falls: the swing's start, its linear progress, and whether it
// runs back.
struct SwingPosition {
    double start = 0;
    double progress = 0;
    bool backward = false;
};

SwingPosition swingAt(double seconds) {
    const double t = std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0;
    const double swing = std::floor(t / swingSeconds);
    SwingPosition position;
    position.start = swing * swingSeconds;
    position.progress = std::clamp((t - position.start) / swingSeconds, 0.0, 1.0);
    position.backward = std::fmod(swing, 2.0) != 0;
    return position;
}

}  // namespace

double phaseAt(double seconds) {
    const SwingPosition position = swingAt(seconds);
    const double phase = easedInOut(position.progress);
    return position.backward ? 1 - phase : phase;
}

int stepAt(double seconds) {
    return std::clamp(int(std::lround(phaseAt(seconds) * steps)), 0, steps);
}

double phaseOfStep(int step) {
    return double(std::clamp(step, 0, steps)) / steps;
}

double nextChangeAfter(double seconds) {
    const SwingPosition position = swingAt(seconds);
    const double t = std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0;
    const int step = stepAt(t);
    // The step rounds the phase: it changes half a step on, in the swing's direction; at the
    // swing's end the next swing turns back.
    const double boundary = position.backward ? (step - 0.5) / steps : (step + 0.5) / steps;
    if (boundary <= 0 || boundary >= 1) return position.start + swingSeconds + 1e-6;
    double progress = uneased(boundary);
    if (position.backward) progress = 1 - progress;
    const double at = position.start + progress * swingSeconds;
    // Past the boundary by a hair, so the step read then is the next one.
    return std::max(at + 1e-6, t + 1e-6);
}

}  // namespace vexelo::WelcomeGlowBreathing

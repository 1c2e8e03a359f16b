#include "Vexelo/App/RecordingWindow/WelcomeGlowBreathing.h"

#include <algorithm>
#include <cmath>

namespace vexelo {

namespace {

double cubicBezier(double t, double first, double second) {
    const double u = 1 - t;
    return 3 * u * u * t * first + 3 * u * t * t * second + t * t * t;
}

// The eased value, 0 to 1, `seconds` into the breathing: up in even swings, down in odd ones.
double easedAt(double seconds) {
    const double swing = WelcomeGlowBreathing::swingSeconds;
    const double cycle = std::fmod(std::max(0.0, seconds), 2 * swing);
    const double progress = cycle < swing ? cycle / swing : 2 - cycle / swing;
    return welcomeGlowEaseInOut(progress);
}

// The progress, 0 to 1, at which the curve reaches `value`; the curve only rises.
double progressOfEased(double value) {
    double low = 0, high = 1;
    for (int i = 0; i < 32; ++i) {
        const double middle = (low + high) / 2;
        (welcomeGlowEaseInOut(middle) < value ? low : high) = middle;
    }
    return high;
}

}  // namespace

double welcomeGlowEaseInOut(double progress) {
    if (progress <= 0) return 0;
    if (progress >= 1) return 1;
    // The curve's parameter for this progress: x(t) rises from 0 to 1.
    double low = 0, high = 1;
    for (int i = 0; i < 32; ++i) {
        const double middle = (low + high) / 2;
        (cubicBezier(middle, 0.42, 0.58) < progress ? low : high) = middle;
    }
    return cubicBezier((low + high) / 2, 0, 1);
}

int WelcomeGlowBreathing::levelAt(double seconds) const {
    if (levels <= 0) return 0;
    return static_cast<int>(std::lround(easedAt(seconds) * levels));
}

double WelcomeGlowBreathing::nextFrameAt(double seconds) const {
    if (levels <= 0) return never;
    const int level = levelAt(seconds);
    // Each swing is monotonic: the step changes where the eased value crosses the rounding
    // boundary beside the current step, in this swing or, at its end, in the next one.
    const double swingIndex = std::floor(std::max(0.0, seconds) / swingSeconds);
    double due = never;
    for (double swing = swingIndex; swing <= swingIndex + 1 && due == never; ++swing) {
        const bool rising = std::fmod(swing, 2.0) == 0;
        const double boundary = (level + (rising ? 0.5 : -0.5)) / levels;
        if (boundary <= 0 || boundary >= 1) continue;
        const double progress = progressOfEased(boundary);
        const double at = swing * swingSeconds + (rising ? progress : 1 - progress) * swingSeconds;
        if (at > seconds) due = at;
    }
    // The crossing itself may round either way: a hair past it the new step holds.
    if (due == never) due = (swingIndex + 1) * swingSeconds;
    return std::max(due + 1e-6, seconds + displayFrameSeconds);
}

}  // namespace vexelo

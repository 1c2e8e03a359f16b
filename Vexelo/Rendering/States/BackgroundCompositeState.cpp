/*
 * Turns a project's background settings and an output time into one self-contained snapshot of
 * what to draw behind the recording. The work runs in a fixed order: gradient, wallpaper preset
 * and speed are normalised first, a disabled background returns at that point, and only then are
 * colours, wallpaper details, animation phase and frame amounts filled in. The two small helpers
 * keep every clamped amount and wrapped phase in range even when the settings hold odd numbers.
 * The result depends on nothing but the project and the time, so frames can be evaluated in any
 * order.
 */
#include "Vexelo/Rendering/States/BackgroundCompositeState.h"

#include <cmath>

#include "Vexelo/Foundation/NumericClamp.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"

namespace vexelo {

namespace {

// One animation loop of a procedural wallpaper lasts this many seconds at speed 1.
constexpr double wallpaperLoopSeconds = 45;
// One cycle of the animated gradient.
constexpr double animatedGradientLoopSeconds = 10;

// Into 0…hi where everything at or below 0, NaN included, becomes 0.
double backgroundAmountUpTo(double value, double hi) {
    // The comparison has to stay this way round: NaN fails it and gives 0, while std::min(NaN, hi)
    // would pass the NaN on. Infinity becomes hi.
    return value > 0 ? std::min(value, hi) : 0.0;
}

// x mod m with the remainder moved into [0, m).
double wrappedBackgroundValue(double x, double m) {
    // std::fmod keeps the sign of x, so -90 with m = 360 gives -90 here and 270 after the
    // correction below.
    const double r = std::fmod(x, m);
    return r < 0 ? r + m : r;
}

}  // namespace

BackgroundCompositeState::BackgroundCompositeState() = default;
BackgroundCompositeState::BackgroundCompositeState(const BackgroundCompositeState&) = default;
BackgroundCompositeState::BackgroundCompositeState(BackgroundCompositeState&&) noexcept = default;
BackgroundCompositeState& BackgroundCompositeState::operator=(const BackgroundCompositeState&) =
    default;
BackgroundCompositeState& BackgroundCompositeState::operator=(BackgroundCompositeState&&) noexcept =
    default;
BackgroundCompositeState::~BackgroundCompositeState() = default;
// Memberwise with exact doubles, so an animated background compares unequal as soon as its phase
// moves.
bool BackgroundCompositeState::operator==(const BackgroundCompositeState&) const = default;

BackgroundCompositeState BackgroundCompositeState::evaluate(const TimelineProject& project,
                                                            double t) {
    using Mode = TimelineBackgroundMode;
    const TimelineBackgroundSettings& s = project.backgroundSettings;
    BackgroundCompositeState state;

    const Mode mode = s.mode;
    bool procedural = false;
    if (mode == Mode::wallpaper) {
        const auto preset = TimelineWallpaperImagePreset::preset(s.wallpaperPresetID);
        // A preset ID that finds no preset counts as procedural too, so an unknown ID still gets a
        // wallpaper.
        procedural = !(preset && preset->assetName);
    }

    // Kept even when the background is off, so turning it back on shows the same gradient.
    state.gradientType = s.gradientType;
    // std::fmod of an infinity is NaN, hence the finite check first; 450 becomes 90.
    state.gradientAngle =
        std::isfinite(s.gradientAngle) ? wrappedBackgroundValue(s.gradientAngle, 360) : 0.0;
    state.gradientRadialCenterX = backgroundAmountUpTo(s.gradientRadialCenterX, 1);
    state.gradientRadialCenterY = backgroundAmountUpTo(s.gradientRadialCenterY, 1);
    state.gradientRadialInverted = s.gradientRadialInverted;
    state.gradientStops = normalizedGradientStops(s.gradientStops, s.gradientStart, s.gradientEnd);
    state.wallpaperPresetID = s.wallpaperPresetID;
    const double speed =
        clampedOr(s.proceduralWallpaperAnimationSpeed, 0.1, 2,
                  TimelineBackgroundSettings::defaultValue().proceduralWallpaperAnimationSpeed);
    state.proceduralWallpaperAnimationSpeed = speed;

    // Gradient, preset ID and speed are already stored at this point; mode, key colours, phase and
    // frame amounts keep their initial values.
    if (!s.isEnabled) return state;  // the defaults are the disabled background

    state.isEnabled = true;
    state.mode = mode;
    switch (mode) {
        case Mode::gradient:
        case Mode::animatedGradient:
            if (state.gradientStops.empty()) {
                state.startColor = s.gradientStart;
                state.endColor = s.gradientEnd;
            } else {
                // Once there are stops, the outermost two decide the key colours and the separate
                // start and end settings are not read here.
                state.startColor = state.gradientStops.front().color;
                state.endColor = state.gradientStops.back().color;
            }
            break;
        case Mode::color:
            state.startColor = s.solidColor;
            state.endColor = s.solidColor;
            break;
        case Mode::wallpaper:
        case Mode::image:
            state.startColor = s.gradientStart;
            state.endColor = s.gradientEnd;
            break;
    }
    state.imageAssetPath = s.imageAssetPath;

    // Otherwise the animated flag stays false, which also keeps the wallpaper branch of the phase
    // below from running.
    if (procedural) {
        state.proceduralWallpaperStyle = s.proceduralWallpaperStyle;
        state.proceduralWallpaperSeed = s.proceduralWallpaperSeed;
        state.proceduralWallpaperColors =
            normalizedProceduralWallpaperColors(s.proceduralWallpaperColors, s.wallpaperPresetID);
        state.proceduralWallpaperAnimated = s.proceduralWallpaperAnimated;
    }
    // At t = 23 the phase is 3 / 10 = 0.3; at t = -2 the wrap gives 8, so 0.8.
    if (mode == Mode::animatedGradient && std::isfinite(t)) {
        state.animationPhase =
            wrappedBackgroundValue(t, animatedGradientLoopSeconds) / animatedGradientLoopSeconds;
    } else if (state.proceduralWallpaperAnimated) {
        // Speed scales time, not the loop length: at speed 2, t = 30 gives 60, wrapped to 15,
        // phase 1/3. The product is what gets checked, which covers a non-finite t as well; the
        // phase then stays 0.
        const double loopTime = t * speed;
        if (std::isfinite(loopTime))
            state.animationPhase =
                wrappedBackgroundValue(loopTime, wallpaperLoopSeconds) / wallpaperLoopSeconds;
    }

    state.blur = backgroundAmountUpTo(s.blur, 1);
    state.padding = backgroundAmountUpTo(s.padding, 0.24);
    state.cornerRadius = backgroundAmountUpTo(s.cornerRadius, 0.2);
    state.shadow = backgroundAmountUpTo(s.shadow, 1);
    return state;
}

}  // namespace vexelo

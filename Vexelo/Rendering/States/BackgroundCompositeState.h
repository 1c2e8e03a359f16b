#pragma once

// What the compositor draws behind the recording at one output time: the kind of background,
// its key colours and gradient, the procedural wallpaper with its animation phase, and the
// clamped frame padding, corner radius, blur and shadow.

#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Model/TimelineBackgroundSettings.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Model/TimelineWallpaperPresets.h"

namespace vexelo {

struct TimelineProject;

struct BackgroundCompositeState {
    bool isEnabled = false;
    TimelineBackgroundMode mode = TimelineBackgroundMode::color;
    TimelineRGBAColor startColor{0, 0, 0, 1};
    TimelineRGBAColor endColor{0, 0, 0, 1};
    TimelineGradientType gradientType = TimelineGradientType::linear;
    // Degrees in [0, 360).
    double gradientAngle = 0;
    double gradientRadialCenterX = 0.5;
    double gradientRadialCenterY = 0.5;
    bool gradientRadialInverted = false;
    std::vector<TimelineGradientStop> gradientStops;
    std::optional<std::string> imageAssetPath;
    std::string wallpaperPresetID;
    // Set only for a procedural wallpaper.
    std::optional<TimelineProceduralWallpaperStyle> proceduralWallpaperStyle;
    double proceduralWallpaperSeed = 0;
    // Four colours for a procedural wallpaper, else empty.
    std::vector<TimelineRGBAColor> proceduralWallpaperColors;
    bool proceduralWallpaperAnimated = false;
    // 0.1…2
    double proceduralWallpaperAnimationSpeed = 1;
    // 0…1 of the animated gradient's 10 s cycle at the output time, or of an animated
    // procedural wallpaper's loop of 45 / speed seconds.
    double animationPhase = 0;
    double blur = 0;
    double padding = 0;
    double cornerRadius = 0;
    double shadow = 0;

    BackgroundCompositeState();
    BackgroundCompositeState(const BackgroundCompositeState&);
    BackgroundCompositeState(BackgroundCompositeState&&) noexcept;
    BackgroundCompositeState& operator=(const BackgroundCompositeState&);
    BackgroundCompositeState& operator=(BackgroundCompositeState&&) noexcept;
    ~BackgroundCompositeState();
    bool operator==(const BackgroundCompositeState&) const;

    // The background of `project` at output time `t` seconds.
    static BackgroundCompositeState evaluate(const TimelineProject& project, double t);
};

}  // namespace vexelo

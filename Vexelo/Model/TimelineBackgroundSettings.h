#pragma once

// The project-wide background that frames the recording: what it shows, the gradient and
// procedural wallpaper parameters, and how the recording sits on it.

#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Foundation/CodingDeclarations.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Model/TimelineWallpaperPresets.h"

namespace vexelo {

enum class TimelineBackgroundMode { wallpaper, gradient, animatedGradient, color, image };

template <>
struct EnumTraits<TimelineBackgroundMode> {
    static constexpr std::string_view name = "TimelineBackgroundMode";
    static constexpr EnumCase<TimelineBackgroundMode> cases[] = {
        {TimelineBackgroundMode::wallpaper, "wallpaper"},
        {TimelineBackgroundMode::gradient, "gradient"},
        {TimelineBackgroundMode::animatedGradient, "animatedGradient"},
        {TimelineBackgroundMode::color, "color"},
        {TimelineBackgroundMode::image, "image"},
    };
};

// The modes the background inspector offers for direct selection, in its order; the animated
// gradient is never offered there.
std::vector<TimelineBackgroundMode> selectableBackgroundModes();

enum class TimelineGradientType { linear, radial };

template <>
struct EnumTraits<TimelineGradientType> {
    static constexpr std::string_view name = "TimelineGradientType";
    static constexpr EnumCase<TimelineGradientType> cases[] = {
        {TimelineGradientType::linear, "linear"},
        {TimelineGradientType::radial, "radial"},
    };
};

struct TimelineGradientStop {
    Uuid id;
    TimelineRGBAColor color;
    // 0 = start of the gradient, 1 = end; not clamped.
    double position = 0;

    bool operator==(const TimelineGradientStop&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineGradientStop fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

struct TimelineBackgroundSettings {
    bool isEnabled = true;
    TimelineBackgroundMode mode = TimelineBackgroundMode::wallpaper;
    std::string wallpaperPresetID;
    std::string gradientPresetID;
    TimelineRGBAColor solidColor;
    TimelineRGBAColor gradientStart;
    TimelineRGBAColor gradientEnd;
    TimelineGradientType gradientType = TimelineGradientType::linear;
    double gradientAngle = 135;
    double gradientRadialCenterX = 0.5;
    double gradientRadialCenterY = 0.5;
    bool gradientRadialInverted = false;
    std::vector<TimelineGradientStop> gradientStops;
    TimelineProceduralWallpaperStyle proceduralWallpaperStyle =
        TimelineProceduralWallpaperStyle::softMeshField;
    double proceduralWallpaperSeed = 0;
    std::vector<TimelineRGBAColor> proceduralWallpaperColors;
    bool proceduralWallpaperAnimated = false;
    double proceduralWallpaperAnimationSpeed = 1;
    std::optional<std::string> imageAssetPath;
    double blur = 0;
    // Fraction of the shorter canvas side; 0…0.24 after decoding.
    double padding = 0;
    double cornerRadius = 0;
    double shadow = 0;
    double shadowBlur = 0;
    double shadowAngle = 0;
    double shadowDistance = 0;

    bool operator==(const TimelineBackgroundSettings&) const = default;

    // Built once; its two gradient stop ids are drawn then, so every copy shares them.
    static const TimelineBackgroundSettings& defaultValue();

    // Where the recording sits on an output canvas of width × height.
    CanvasRect contentFrame(double canvasWidth, double canvasHeight,
                            double contentAspectRatio) const;
    // The drop-shadow offset (dx, dy) of the content frame.
    CanvasPoint shadowOffset(double canvasWidth, double canvasHeight) const;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();

    static TimelineBackgroundSettings fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;

private:
    // Decoding fallbacks, each computed from the keys read before it.
    static std::vector<TimelineGradientStop> fallbackGradientStops(
        const TimelineBackgroundSettings& partial);
    static TimelineProceduralWallpaperStyle fallbackProceduralStyle(
        const TimelineBackgroundSettings& partial);
    static double fallbackProceduralSeed(const TimelineBackgroundSettings& partial);
    static std::vector<TimelineRGBAColor> fallbackProceduralColors(
        const TimelineBackgroundSettings& partial);
    static double fallbackShadowDistance(const TimelineBackgroundSettings& partial);
};

}  // namespace vexelo

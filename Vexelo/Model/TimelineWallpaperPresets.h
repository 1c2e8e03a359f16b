#pragma once

// The built-in catalogue a project's background is chosen from: two-colour gradients,
// procedural wallpapers and the wallpaper table that puts procedural and picture wallpapers
// under one id space. Projects store only the ids and the values a preset supplied.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/Foundation/Enum.h"
#include "Vexelo/Foundation/Hashing.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"

namespace vexelo {

enum class TimelineProceduralWallpaperStyle {
    softMeshField,
    organicBlobs,
    foldedPlanes,
    wavyBands,
    roundedShapes,
    liquidRipple,
};

template <>
struct EnumTraits<TimelineProceduralWallpaperStyle> {
    static constexpr std::string_view name = "TimelineProceduralWallpaperStyle";
    static constexpr EnumCase<TimelineProceduralWallpaperStyle> cases[] = {
        {TimelineProceduralWallpaperStyle::softMeshField, "softMeshField"},
        {TimelineProceduralWallpaperStyle::organicBlobs, "organicBlobs"},
        {TimelineProceduralWallpaperStyle::foldedPlanes, "foldedPlanes"},
        {TimelineProceduralWallpaperStyle::wavyBands, "wavyBands"},
        {TimelineProceduralWallpaperStyle::roundedShapes, "roundedShapes"},
        {TimelineProceduralWallpaperStyle::liquidRipple, "liquidRipple"},
    };
};

enum class TimelineWallpaperCategory { minimal, nature, textures, abstract };

template <>
struct EnumTraits<TimelineWallpaperCategory> {
    static constexpr std::string_view name = "TimelineWallpaperCategory";
    static constexpr EnumCase<TimelineWallpaperCategory> cases[] = {
        {TimelineWallpaperCategory::minimal, "minimal"},
        {TimelineWallpaperCategory::nature, "nature"},
        {TimelineWallpaperCategory::textures, "textures"},
        {TimelineWallpaperCategory::abstract, "abstract"},
    };
};

struct TimelineProceduralWallpaperPreset {
    std::string id;
    std::string label;
    TimelineProceduralWallpaperStyle style = TimelineProceduralWallpaperStyle::softMeshField;
    // Colours 0 and 1 are the ground, 2 and 3 the accents.
    std::vector<TimelineRGBAColor> colors;
    double seed = 0;

    bool operator==(const TimelineProceduralWallpaperPreset&) const = default;
    void hashInto(Hasher& h) const;

    // The twelve built-in procedural wallpapers in catalogue order.
    static const std::vector<TimelineProceduralWallpaperPreset>& all();
    // The twenty four-colour palettes the colour shuffle steps through: the procedural
    // wallpapers' colours in catalogue order, then eight more. Built once.
    static const std::vector<std::vector<TimelineRGBAColor>>& palettes();
};

struct TimelineWallpaperImagePreset {
    // The value a background's wallpaperPresetID names.
    std::string id;
    // Picture wallpapers only.
    std::optional<std::string> assetName;
    TimelineWallpaperCategory category = TimelineWallpaperCategory::minimal;
    // Procedural wallpapers only; same id as the entry.
    std::optional<TimelineProceduralWallpaperPreset> proceduralPreset;

    bool operator==(const TimelineWallpaperImagePreset&) const = default;
    void hashInto(Hasher& h) const;

    // The 30-entry wallpaper table: the twelve procedural wallpapers, then the pictures.
    static const std::vector<TimelineWallpaperImagePreset>& all();
    // The first entry whose id equals `id` exactly (case-sensitive), or nothing.
    static std::optional<TimelineWallpaperImagePreset> preset(std::string_view id);
    // The twelve procedural entries in table order: all the wallpaper grid shows. Pictures are
    // reached only by their ids.
    static const std::vector<TimelineWallpaperImagePreset>& proceduralPresets();
};

struct TimelineBackgroundGradientPreset {
    std::string id;
    TimelineRGBAColor start;
    TimelineRGBAColor end;

    bool operator==(const TimelineBackgroundGradientPreset&) const = default;
    void hashInto(Hasher& h) const;

    // The six built-in gradients in catalogue order.
    static const std::vector<TimelineBackgroundGradientPreset>& all();
    // The first gradient whose id equals `id` exactly (case-sensitive), or nothing.
    static std::optional<TimelineBackgroundGradientPreset> preset(std::string_view id);
};

}  // namespace vexelo

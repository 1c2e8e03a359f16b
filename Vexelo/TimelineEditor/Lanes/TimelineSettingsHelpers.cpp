#include "Vexelo/TimelineEditor/Lanes/TimelineSettingsHelpers.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Vexelo/Foundation/NumericClamp.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineLaneOrder.h"

namespace vexelo {

namespace {

TimelineRGBAColor paletteColor(const TimelineRGBAColor& color) {
    return {clampedOr(color.r, 0, 1, 1), clampedOr(color.g, 0, 1, 1), clampedOr(color.b, 0, 1, 1),
            clampedOr(color.a, 0, 1, 1)};
}

std::vector<TimelineRGBAColor> paletteColors(const std::vector<TimelineRGBAColor>& colors) {
    std::vector<TimelineRGBAColor> clamped;
    clamped.reserve(colors.size());
    for (const auto& color : colors) clamped.push_back(paletteColor(color));
    return clamped;
}

bool isTrimmedSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string trimmed(const std::string& text) {
    auto first = std::find_if_not(text.begin(), text.end(), isTrimmedSpace);
    auto last = std::find_if_not(text.rbegin(), text.rend(), isTrimmedSpace).base();
    return first < last ? std::string(first, last) : std::string();
}

}  // namespace

// ---- Webcam layout track and corners -----------------------------------------------------

bool ensureWebcamLayoutTrack(TimelineProject& project) {
    for (const auto& track : project.tracks)
        if (track.kind == TimelineTrackKind::webcamLayout) return false;
    project.tracks.push_back(TimelineTrack{.id = "webcam_layout",
                                           .kind = TimelineTrackKind::webcamLayout,
                                           .source = "manual",
                                           .hasContent = true,
                                           .editable = true,
                                           .isVisible = true,
                                           .mediaRelativePath = std::nullopt});
    sortTracksByLaneOrder(project.tracks);
    return true;
}

WebcamCorner webcamCorner(std::string_view position) {
    if (position == "topLeft") return WebcamCorner::topLeft;
    if (position == "topRight") return WebcamCorner::topRight;
    if (position == "bottomLeft") return WebcamCorner::bottomLeft;
    return WebcamCorner::bottomRight;
}

// ---- Watermark ---------------------------------------------------------------------------

TimelineWatermarkSettings sanitizedWatermarkSettings(const TimelineWatermarkSettings& settings) {
    TimelineWatermarkSettings result = settings;
    result.imageAssetPath.reset();
    if (settings.imageAssetPath) {
        std::string path = trimmed(*settings.imageAssetPath);
        if (!path.empty()) result.imageAssetPath = std::move(path);
    }
    result.isEnabled = settings.isEnabled && result.imageAssetPath.has_value();
    result.frame = clampedWatermarkFrame(settings.frame.x, settings.frame.y, settings.frame.width,
                                         settings.frame.height);
    const double opacity = settings.opacity;
    result.opacity = !std::isfinite(opacity) ? 1.0 : opacity <= 0 ? 0.0 : std::min(opacity, 1.0);
    return result;
}

TimelineNormalizedRect clampedWatermarkFrame(double x, double y, double width, double height) {
    const double w = clampedNaNTo(width, 0.04, 1, 0.04);
    const double h = clampedNaNTo(height, 0.04, 1, 0.04);
    return {std::min(x > 0 ? x : 0.0, 1 - w), std::min(y > 0 ? y : 0.0, 1 - h), w, h};
}

// ---- Gradient stops ----------------------------------------------------------------------

std::vector<TimelineGradientStop> currentGradientStops(const TimelineProject& project) {
    const auto& background = project.backgroundSettings;
    return normalizedGradientStops(background.gradientStops, background.gradientStart,
                                   background.gradientEnd);
}

void commitGradientStops(TimelineProject& project) {
    auto stops = currentGradientStops(project);
    auto& background = project.backgroundSettings;
    background.gradientStops = stops;
    if (!stops.empty()) {
        background.gradientStart = stops.front().color;
        background.gradientEnd = stops.back().color;
    }
}

std::optional<std::pair<TimelineGradientStop, TimelineGradientStop>> widestGradientStopGap(
    const std::vector<TimelineGradientStop>& stops) {
    if (stops.size() < 2) return std::nullopt;
    std::size_t widest = 0;
    double widestGap = -std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k + 1 < stops.size(); ++k) {
        const double gap = stops[k + 1].position - stops[k].position;
        if (gap > widestGap) {
            widestGap = gap;
            widest = k;
        }
    }
    return std::pair{stops[widest], stops[widest + 1]};
}

TimelineRGBAColor interpolatedColor(const TimelineRGBAColor& first, const TimelineRGBAColor& second,
                                    double t) {
    const double f = !std::isfinite(t) ? 1.0 : t <= 0 ? 0.0 : std::min(t, 1.0);
    return {first.r + (second.r - first.r) * f, first.g + (second.g - first.g) * f,
            first.b + (second.b - first.b) * f, first.a + (second.a - first.a) * f};
}

// ---- Procedural wallpaper palettes -------------------------------------------------------

const std::vector<std::vector<TimelineRGBAColor>>& proceduralWallpaperPalettes() {
    static const std::vector<std::vector<TimelineRGBAColor>> palettes = [] {
        std::vector<std::vector<TimelineRGBAColor>> list;
        for (const auto& preset : TimelineProceduralWallpaperPreset::all())
            list.push_back(preset.colors);
        const double extra[8][4][3] = {
            {{0.08, 0.10, 0.17}, {0.18, 0.30, 0.42}, {0.45, 0.80, 0.78}, {0.95, 0.86, 0.66}},
            {{0.13, 0.08, 0.18}, {0.42, 0.22, 0.55}, {0.92, 0.42, 0.58}, {1.00, 0.72, 0.46}},
            {{0.91, 0.90, 0.82}, {0.68, 0.78, 0.86}, {0.52, 0.58, 0.78}, {0.96, 0.68, 0.62}},
            {{0.04, 0.06, 0.09}, {0.12, 0.18, 0.26}, {0.36, 0.74, 0.68}, {0.90, 0.94, 0.78}},
            {{0.18, 0.08, 0.12}, {0.52, 0.18, 0.18}, {0.86, 0.34, 0.24}, {1.00, 0.78, 0.50}},
            {{0.10, 0.10, 0.22}, {0.28, 0.24, 0.54}, {0.58, 0.40, 0.90}, {0.92, 0.72, 1.00}},
            {{0.84, 0.92, 0.88}, {0.48, 0.70, 0.64}, {0.18, 0.36, 0.38}, {0.96, 0.72, 0.50}},
            {{0.96, 0.92, 0.84}, {0.94, 0.62, 0.50}, {0.64, 0.30, 0.36}, {0.24, 0.18, 0.28}},
        };
        for (const auto& palette : extra) {
            std::vector<TimelineRGBAColor> colors;
            for (const auto& c : palette) colors.push_back({c[0], c[1], c[2], 1.0});
            list.push_back(std::move(colors));
        }
        return list;
    }();
    return palettes;
}

void applyProceduralWallpaperPreset(TimelineProject& project,
                                    const TimelineProceduralWallpaperPreset& preset) {
    auto& background = project.backgroundSettings;
    background.proceduralWallpaperStyle = preset.style;
    background.proceduralWallpaperSeed = preset.seed;
    background.proceduralWallpaperColors = paletteColors(preset.colors);
}

std::vector<TimelineRGBAColor> currentProceduralWallpaperColors(const TimelineProject& project) {
    const auto& background = project.backgroundSettings;
    return normalizedProceduralWallpaperColors(background.proceduralWallpaperColors,
                                               background.wallpaperPresetID);
}

std::vector<TimelineRGBAColor> nextProceduralWallpaperPalette(const TimelineProject& project) {
    const auto current = currentProceduralWallpaperColors(project);
    const auto& palettes = proceduralWallpaperPalettes();
    if (palettes.empty()) return current;
    auto distance = [&](const std::vector<TimelineRGBAColor>& palette) {
        double sum = 0;
        const std::size_t shared = std::min(palette.size(), current.size());
        for (std::size_t i = 0; i < shared; ++i) {
            const double dr = palette[i].r - current[i].r;
            const double dg = palette[i].g - current[i].g;
            const double db = palette[i].b - current[i].b;
            sum += dr * dr + dg * dg + db * db;
        }
        return sum;
    };
    std::size_t nearest = 0;
    double nearestDistance = distance(palettes[0]);
    for (std::size_t i = 1; i < palettes.size(); ++i) {
        const double d = distance(palettes[i]);
        if (d < nearestDistance) {
            nearest = i;
            nearestDistance = d;
        }
    }
    return paletteColors(palettes[(nearest + 1) % palettes.size()]);
}

}  // namespace vexelo

/*
 * Brings webcam layout, watermark, gradient and wallpaper settings into a usable form.
 * ensureWebcamLayoutTrack, commitGradientStops and applyProceduralWallpaperPreset write to the
 * project they are given, while the other functions only return a value. The stored gradient stops
 * and wallpaper colours are read through the normalization helpers, so the steps that build on
 * them start from the normalized form and not from the raw fields.
 */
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

}  // namespace

// ---- Webcam layout track and corners -----------------------------------------------------

bool ensureWebcamLayoutTrack(TimelineProject& project) {
    // One existing track of the kind is enough, even a hidden one, and it is left as it is.
    for (const auto& track : project.tracks)
        if (track.kind == TimelineTrackKind::webcamLayout) return false;
    project.tracks.push_back(TimelineTrack{.id = "webcam_layout",
                                           .kind = TimelineTrackKind::webcamLayout,
                                           .source = "manual",
                                           .hasContent = true,
                                           .editable = true,
                                           .isVisible = true,
                                           .mediaRelativePath = std::nullopt});
    // The new track was added at the end; the sort moves it to its lane's place.
    sortTracksByLaneOrder(project.tracks);
    return true;
}

WebcamCorner webcamCorner(std::string_view position) {
    if (position == "topLeft") return WebcamCorner::topLeft;
    if (position == "topRight") return WebcamCorner::topRight;
    if (position == "bottomLeft") return WebcamCorner::bottomLeft;
    // Matching is by exact spelling and case, so "TopLeft" or an unknown name also lands here.
    return WebcamCorner::bottomRight;
}

// ---- Watermark ---------------------------------------------------------------------------

TimelineWatermarkSettings sanitizedWatermarkSettings(const TimelineWatermarkSettings& settings) {
    TimelineWatermarkSettings result = settings;
    // Cleared first, so that a path of blanks only ends as no path rather than as an empty one.
    result.imageAssetPath.reset();
    if (settings.imageAssetPath) {
        std::string path = trimmedWhitespaceAndNewlines(*settings.imageAssetPath);
        if (!path.empty()) result.imageAssetPath = std::move(path);
    }
    // Reads the trimmed path, so it must come after the trimming: an enabled watermark with a
    // blank path is switched off.
    result.isEnabled = settings.isEnabled && result.imageAssetPath.has_value();
    result.frame = clampedWatermarkFrame(settings.frame.x, settings.frame.y, settings.frame.width,
                                         settings.frame.height);
    const double opacity = settings.opacity;
    // Opacity 1.7 gives 1 and -0.2 gives 0, while NaN and either infinity give 1.
    result.opacity = !std::isfinite(opacity) ? 1.0 : opacity <= 0 ? 0.0 : std::min(opacity, 1.0);
    return result;
}

TimelineNormalizedRect clampedWatermarkFrame(double x, double y, double width, double height) {
    // The size is settled first because it limits the position. With x 0.9 and width 0.3, x is
    // pulled back to 0.7 so that the frame ends at the edge; a width of 1 forces x to 0.
    const double w = clampedNaNTo(width, 0.04, 1, 0.04);
    const double h = clampedNaNTo(height, 0.04, 1, 0.04);
    // The test x > 0 is false for NaN, so a NaN position becomes 0.
    return {std::min(x > 0 ? x : 0.0, 1 - w), std::min(y > 0 ? y : 0.0, 1 - h), w, h};
}

// ---- Gradient stops ----------------------------------------------------------------------

std::vector<TimelineGradientStop> currentGradientStops(const TimelineProject& project) {
    const auto& background = project.backgroundSettings;
    return normalizedGradientStops(background.gradientStops, background.gradientStart,
                                   background.gradientEnd);
}

void commitGradientStops(TimelineProject& project) {
    // The start and end colours feed the normalization, so the stops are taken before either is
    // overwritten with the colour of an outer stop.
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
    // Starting below any finite gap lets the first pair count even if its gap is zero or negative.
    // Positions 0, 0.2, 0.7 and 1 give gaps of 0.2, 0.5 and 0.3, so the stops at 0.2 and 0.7 are
    // returned; of equal gaps the first wins.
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
    // NaN and the infinities give the second colour. A channel going from 0.2 to 0.6 at t 0.25
    // becomes 0.3.
    const double f = !std::isfinite(t) ? 1.0 : t <= 0 ? 0.0 : std::min(t, 1.0);
    return {first.r + (second.r - first.r) * f, first.g + (second.g - first.g) * f,
            first.b + (second.b - first.b) * f, first.a + (second.a - first.a) * f};
}

// ---- Procedural wallpaper palettes -------------------------------------------------------

const std::vector<std::vector<TimelineRGBAColor>>& proceduralWallpaperPalettes() {
    return TimelineProceduralWallpaperPreset::palettes();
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

// The place in the list is inferred from the colours: the palette nearest to the current ones
// counts as the present one, and the one after it is returned. With three palettes and the last
// one nearest, (2 + 1) % 3 gives the first.
std::vector<TimelineRGBAColor> nextProceduralWallpaperPalette(const TimelineProject& project) {
    const auto current = currentProceduralWallpaperColors(project);
    const auto& palettes = proceduralWallpaperPalettes();
    // Guards both palettes[0] and the remainder by the list's size.
    if (palettes.empty()) return current;
    auto distance = [&](const std::vector<TimelineRGBAColor>& palette) {
        double sum = 0;
        // Only the leading colours that both have are compared; extra colours and alpha do not
        // count.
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
        // Strictly less, so the earliest of equally near palettes is kept.
        if (d < nearestDistance) {
            nearest = i;
            nearestDistance = d;
        }
    }
    return paletteColors(palettes[(nearest + 1) % palettes.size()]);
}

}  // namespace vexelo

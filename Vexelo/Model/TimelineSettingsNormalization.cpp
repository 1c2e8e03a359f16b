/*
 * Brings a project's visual settings into bounded form: numbers are clamped, NaN gets a
 * replacement, unknown ids fall back to a default, and lists are cut, filled up or rid of repeats.
 * Most functions return a corrected copy and leave their input alone, while the webcam one edits
 * the project in place. The background function ties the helpers together: it settles the preset
 * id first, then has the gradient stops and the wallpaper colours built from the unclamped input.
 * Nothing here is random, so equal settings give equal results.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_set>
#include <utility>

#include "Vexelo/Foundation/NumericClamp.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/Model/TimelineProjectNormalizationDetail.h"

namespace vexelo {

using namespace normalization;

namespace {

// The reference points into the defaults, so defaultValue() has to return a lasting object and not
// a temporary.
const std::vector<TimelineRGBAColor>& defaultWallpaperPalette() {
    return TimelineBackgroundSettings::defaultValue().proceduralWallpaperColors;
}

// Null means the id is not in the table. Otherwise the pointer leads into the table itself and is
// good only as long as the table lives.
const TimelineWallpaperImagePreset* wallpaperPreset(std::string_view id) {
    const auto& table = TimelineWallpaperImagePreset::all();
    auto it = std::find_if(table.begin(), table.end(),
                           [&](const TimelineWallpaperImagePreset& p) { return p.id == id; });
    return it == table.end() ? nullptr : &*it;
}

// Stops that the rules add get ids made from what is already there, never random ones: the
// same background always normalises to the same stops, and an editor that reads the stops of
// an unnormalised background twice can still name a stop by the id it read.
const Uuid firstMadeGradientStopID{std::array<std::uint8_t, 16>{0x6E, 0x0C, 0x2A, 0x51, 0x93, 0x1D,
                                                                0x4B, 0x07, 0x8A, 0x3F, 0x60, 0xC2,
                                                                0x15, 0xD4, 0x7B, 0x01}};

// A version-4 shaped id that differs from `id` and is the same for the same `id`.
Uuid stopIDAfter(const Uuid& id) {
    std::array<std::uint8_t, 16> bytes = id.bytes();
    // Each byte is mixed with a carry taken from the byte before it, so a change in one byte
    // reaches those after it. For firstMadeGradientStopID the first byte is 0x6E ^ 0x9E = 0xF0,
    // times 0x1D plus 0x3B is 0x1B6B, cut to 0x6B, and the next carry is 0xE2.
    std::uint8_t carry = 0x9E;
    for (std::uint8_t& b : bytes) {
        b = static_cast<std::uint8_t>((b ^ carry) * 0x1D + 0x3B);
        carry = static_cast<std::uint8_t>(b + 0x77);
    }
    // The high half of byte 6 holds the version, 4, and the top two bits of byte 8 hold the
    // variant, binary 10. They are set after the mixing, which would overwrite them.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    // Flipping a bit of the last byte keeps the two ids apart without touching the version or
    // variant bits.
    if (Uuid(bytes) == id) bytes[15] ^= 0x01;
    return Uuid(bytes);
}

}  // namespace

namespace normalization {

TimelineCursorSettings normalizedCursorSettings(TimelineCursorSettings s) {
    const auto& d = TimelineCursorSettings::defaultValue();
    // The last argument replaces NaN, so a damaged number goes back to that setting's own default
    // while its neighbours keep what the user chose.
    s.cursorScale = clampedNaNTo(s.cursorScale, 0.75, 4, d.cursorScale);
    s.cursorSmoothingAmount = clampedNaNTo(s.cursorSmoothingAmount, 0, 1, d.cursorSmoothingAmount);
    s.ringRadius = clampedNaNTo(s.ringRadius, 1, 200, d.ringRadius);
    s.ringWidth = clampedNaNTo(s.ringWidth, 0.5, 20, d.ringWidth);
    s.clickPulseMaxRadius = clampedNaNTo(s.clickPulseMaxRadius, 10, 300, d.clickPulseMaxRadius);
    s.clickPressScale = clampedNaNTo(s.clickPressScale, 0.6, 1, d.clickPressScale);
    s.idleTimeout = clampedNaNTo(s.idleTimeout, 0.5, 10, d.idleTimeout);
    s.ringColor = s.ringColor.clamped();
    s.clickPulseColor = s.clickPulseColor.clamped();
    return s;
}

SubtitleStyleSettings normalizedSubtitleSettings(SubtitleStyleSettings s) {
    const auto& d = SubtitleStyleSettings::defaultValue();
    s.fontSize = clampedNaNTo(s.fontSize, 12, 96, d.fontSize);
    // The fallback is 0 and not the default, unlike the sizes and offsets around it.
    s.backgroundOpacity = clampedOr(s.backgroundOpacity, 0, 1, 0);
    s.textColor = s.textColor.clamped();
    s.backgroundColor = s.backgroundColor.clamped();
    s.verticalOffset = clampedNaNTo(s.verticalOffset, -0.25, 0.25, d.verticalOffset);
    s.backgroundPadding = clampedNaNTo(s.backgroundPadding, 0, 24, d.backgroundPadding);
    s.cornerRadius = clampedNaNTo(s.cornerRadius, 0, 20, d.cornerRadius);
    s.maxWidth = clampedNaNTo(s.maxWidth, 0.3, 1, d.maxWidth);
    return s;
}

TimelineKeyboardOverlaySettings normalizedKeyboardOverlaySettings(
    TimelineKeyboardOverlaySettings s) {
    const auto& d = TimelineKeyboardOverlaySettings::defaultValue();
    s.displayDuration = clampedNaNTo(s.displayDuration, 0.25, 3, d.displayDuration);
    s.scale = clampedNaNTo(s.scale, 0.7, 1.8, d.scale);
    s.opacity = clampedOr(s.opacity, 0, 1, 0);
    return s;
}

TimelineBackgroundSettings normalizedBackgroundSettings(const TimelineBackgroundSettings& before) {
    const auto& d = TimelineBackgroundSettings::defaultValue();
    // Results go into the copy `s` while `before` keeps the raw values, so a line that needs
    // another field can say whether it wants the raw or the corrected one.
    TimelineBackgroundSettings s = before;
    // "custom" is let through by name, without needing an entry in the table. This has to come
    // before the wallpaper colours, which are looked up by the corrected id.
    if (s.wallpaperPresetID != "custom" && !wallpaperPreset(s.wallpaperPresetID))
        s.wallpaperPresetID = d.wallpaperPresetID;
    s.solidColor = before.solidColor.clamped();
    s.gradientStart = before.gradientStart.clamped();
    s.gradientEnd = before.gradientEnd.clamped();
    s.gradientAngle = wrappedAngle(before.gradientAngle);
    s.gradientRadialCenterX = clampedOr(before.gradientRadialCenterX, 0, 1, 0);
    s.gradientRadialCenterY = clampedOr(before.gradientRadialCenterY, 0, 1, 0);
    // The raw start and end colours are passed on purpose: the helper clamps whatever colours it
    // puts into the list.
    s.gradientStops =
        normalizedGradientStops(before.gradientStops, before.gradientStart, before.gradientEnd);
    // A seed has no range, it only has to be finite; any finite value is kept unchanged.
    if (!std::isfinite(before.proceduralWallpaperSeed))
        s.proceduralWallpaperSeed = d.proceduralWallpaperSeed;
    s.proceduralWallpaperColors =
        normalizedProceduralWallpaperColors(before.proceduralWallpaperColors, s.wallpaperPresetID);
    s.proceduralWallpaperAnimationSpeed = clampedOr(before.proceduralWallpaperAnimationSpeed, 0.1,
                                                    2, d.proceduralWallpaperAnimationSpeed);
    s.blur = clampedOr(before.blur, 0, 1, 0);
    s.shadow = clampedOr(before.shadow, 0, 1, 0);
    s.shadowBlur = clampedOr(before.shadowBlur, 0, 1, 0);
    s.shadowDistance = clampedOr(before.shadowDistance, 0, 1, 0);
    s.padding = clampedNaNTo(before.padding, 0, 0.24, d.padding);
    s.cornerRadius = clampedNaNTo(before.cornerRadius, 0, 0.2, d.cornerRadius);
    s.shadowAngle = wrappedAngle(before.shadowAngle);
    return s;
}

TimelineRedactionSettings normalizedRedactionSettings(TimelineRedactionSettings s) {
    s.intensity = clampedOr(s.intensity, 0, 1, 0);
    // First occurrences in their order, so that normalising twice gives the same list.
    std::unordered_set<Uuid> seen;
    std::vector<Uuid> unique;
    unique.reserve(s.dismissedDetectionIDs.size());
    // insert() reports whether the id was new, so a list A, B, A becomes A, B. The set only
    // answers that question; the order comes from the vector.
    for (const Uuid& id : s.dismissedDetectionIDs)
        if (seen.insert(id).second) unique.push_back(id);
    s.dismissedDetectionIDs = std::move(unique);
    s.bleed = clampedNaNTo(s.bleed, 0, 1, 0);
    return s;
}

TimelineWatermarkSettings normalizedWatermarkSettings(TimelineWatermarkSettings s) {
    s.opacity = clampedOr(s.opacity, 0, 1, 0);
    // Trimming comes before the test for an empty path, so a path of blanks alone counts as no
    // image.
    if (s.imageAssetPath) {
        s.imageAssetPath = trimmedWhitespaceAndNewlines(*s.imageAssetPath);
        if (s.imageAssetPath->empty()) s.imageAssetPath.reset();
    }
    // A watermark without an image is switched off. The flag is never switched on here, so adding
    // a path later does not enable it.
    if (!s.imageAssetPath) s.isEnabled = false;
    s.frame = normalizedWatermarkFrame(s.frame);
    return s;
}

void normalizeWebcamPictureInPicture(TimelineProject& p) {
    // A default-constructed project supplies the defaults for these fields. It is static, so it is
    // built once, on the first call.
    static const TimelineProject fresh;
    // An override that is not set stays unset. NaN also ends as no override, since there is no
    // user value left to clamp.
    if (p.webcamPipSizeOverride)
        p.webcamPipSizeOverride = clampedNaNToNone(p.webcamPipSizeOverride, 0.08, 1);
    if (p.webcamPipCornerRadiusOverride)
        p.webcamPipCornerRadiusOverride = clampedNaNToNone(p.webcamPipCornerRadiusOverride, 0, 100);
    // The range reaches one whole unit beyond 0 to 1 on both sides, so a position outside the
    // canvas is kept rather than pulled in.
    if (p.webcamPipPositionX) p.webcamPipPositionX = clampedOr(*p.webcamPipPositionX, -1, 2, 0.5);
    if (p.webcamPipPositionY) p.webcamPipPositionY = clampedOr(*p.webcamPipPositionY, -1, 2, 0.5);
    p.webcamPipStrokeWidth =
        clampedNaNTo(p.webcamPipStrokeWidth, 0, 0.12, fresh.webcamPipStrokeWidth);
    p.webcamPipStrokeOpacity = clampedOr(p.webcamPipStrokeOpacity, 0, 1, 0);
    p.webcamPipStrokeColor = p.webcamPipStrokeColor.clamped();
    p.webcamPipShadowRadius =
        clampedNaNTo(p.webcamPipShadowRadius, 0, 1.0 / 22, fresh.webcamPipShadowRadius);
    p.webcamPipShadowOpacity = clampedOr(p.webcamPipShadowOpacity, 0, 1, 0);
    p.webcamPipShadowOffsetX = clampedNaNTo(p.webcamPipShadowOffsetX, -0.5, 0.5, 0);
    p.webcamPipShadowOffsetY = clampedNaNTo(p.webcamPipShadowOffsetY, -0.5, 0.5, 0);
    p.greenScreenSettings = p.greenScreenSettings.normalized();
    p.webcamColorCorrectionSettings = p.webcamColorCorrectionSettings.normalized();
    p.webcamCrop = p.webcamCrop.normalized();
}

}  // namespace normalization

std::string TimelineBackgroundMusicCatalogIndex::resolvedStyleID(const std::string& styleID) const {
    // The fallback is returned without being looked up, so the index must be filled with a default
    // that is in its own list.
    bool known = std::find(styleIDs.begin(), styleIDs.end(), styleID) != styleIDs.end();
    return known ? styleID : defaultStyleID;
}

// ---- Settings --------------------------------------------------------------------------------

std::vector<TimelineGradientStop> normalizedGradientStops(
    const std::vector<TimelineGradientStop>& stops, const TimelineRGBAColor& gradientStart,
    const TimelineRGBAColor& gradientEnd) {
    // The result has between two and five stops, sorted by position, with clamped colours.
    // Normalising it again adds no stop.
    std::vector<TimelineGradientStop> result;
    // With no stops, the start and end colours become stops at 0 and 1. With more than five, the
    // first five in list order stay, whatever their positions: a sixth stop at 0.1 is dropped even
    // if the others lie beyond it.
    if (stops.empty())
        result = {{firstMadeGradientStopID, gradientStart, 0},
                  {stopIDAfter(firstMadeGradientStopID), gradientEnd, 1}};
    else
        result.assign(stops.begin(), stops.begin() + std::min<std::size_t>(stops.size(), 5));
    for (TimelineGradientStop& stop : result) {
        stop.color = stop.color.clamped();
        stop.position = clampedOr(stop.position, 0, 1, 0);
    }
    // Sorting follows the clamping because clamping can change the order. It is stable, so stops
    // at the same position keep their order.
    stableSortBy(result, [](const TimelineGradientStop& s) { return s.position; });
    // A gradient needs two ends. A lone stop at 0.7 moves to 0 and the end colour joins it at 1,
    // under an id made from the first stop's so that the two differ.
    if (result.size() == 1) {
        result[0].position = 0;
        result.push_back({stopIDAfter(result[0].id), gradientEnd.clamped(), 1});
    }
    return result;
}

std::vector<TimelineRGBAColor> normalizedProceduralWallpaperColors(
    const std::vector<TimelineRGBAColor>& colors, std::string_view wallpaperPresetID) {
    // The palette matters only when the user has no colours. It is the preset's own if the preset
    // is procedural, else the default one.
    const std::vector<TimelineRGBAColor>* palette = &defaultWallpaperPalette();
    if (const auto* preset = wallpaperPreset(wallpaperPresetID); preset && preset->proceduralPreset)
        palette = &preset->proceduralPreset->colors;
    const std::vector<TimelineRGBAColor>& source = colors.empty() ? *palette : colors;
    std::vector<TimelineRGBAColor> result;
    result.reserve(4);
    // The result holds exactly four colours: extra ones are dropped, and a short list repeats its
    // last colour, so A, B becomes A, B, B, B.
    for (std::size_t i = 0; i < source.size() && i < 4; ++i) result.push_back(source[i].clamped());
    // A preset's palette may itself be empty. front() needs the default palette to hold at least
    // one colour.
    if (result.empty()) result.push_back(defaultWallpaperPalette().front().clamped());
    while (result.size() < 4) result.push_back(result.back());
    return result;
}

TimelineNormalizedRect normalizedWatermarkFrame(const TimelineNormalizedRect& frame) {
    const auto& d = TimelineWatermarkSettings::defaultValue().frame;
    TimelineNormalizedRect r;
    // The size is settled first because the limits for x and y depend on it. It is at most 1, so 1
    // - width is never negative.
    r.width = clampedNaNTo(frame.width, 0.04, 1, d.width);
    r.height = clampedNaNTo(frame.height, 0.04, 1, d.height);
    r.x = std::isnan(frame.x) ? d.x : frame.x;
    r.y = std::isnan(frame.y) ? d.y : frame.y;
    if (r.x < 0) r.x = 0;
    // The frame is moved, not shrunk, to fit: x 0.9 with width 0.3 gives 0.7. An infinite x ends
    // at an edge in the same way.
    r.x = std::min(r.x, 1 - r.width);
    if (r.y < 0) r.y = 0;
    r.y = std::min(r.y, 1 - r.height);
    return r;
}

}  // namespace vexelo

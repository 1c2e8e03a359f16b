/*
 * Reads, writes and hashes the background look, supplies the default background, and fills in
 * values that a saved record lacks. fromJSON first decodes through the key table, then folds in
 * the legacy inset and limits the padding. Several missing keys are not given constants but
 * derived from other fields of the same record by the fallback functions, which makes the order of
 * the table matter. Gradient stops created that way get reproducible ids from the small mixing
 * functions here.
 */
#include "Vexelo/Model/TimelineBackgroundSettings.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/FiniteNumbers.h"

namespace vexelo {

template <class Visit>
void TimelineGradientStop::codingFields(Visit&& visit) {
    // All three keys are required. Derived ids are made when the whole list of stops is missing,
    // not for a single stop saved without its id.
    visit(required("id", &TimelineGradientStop::id),
          required("color", &TimelineGradientStop::color),
          required("position", &TimelineGradientStop::position));
}

TimelineGradientStop TimelineGradientStop::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineGradientStop>(r);
}
JSON TimelineGradientStop::toJSON() const {
    return encodeFields(*this);
}
void TimelineGradientStop::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineGradientStop::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineGradientStop::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineGradientStop::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

// Keys in field order; the defaults stated here are what reading fills in. The legacy
// "inset" key and the padding clamp are handled in fromJSON.
template <class Visit>
void TimelineBackgroundSettings::codingFields(Visit&& visit) {
    using T = TimelineBackgroundSettings;
    // Fallbacks read fields listed before their own: the stops use the two gradient colours, the
    // procedural fields use wallpaperPresetID, and shadowDistance uses shadowBlur, which itself
    // falls back to shadow. With shadow 0.5 and both later keys missing, blur becomes 0.5 and
    // distance 0.25. Keep each field after the ones its fallback needs.
    visit(
        defaulted("isEnabled", &T::isEnabled, true), required("mode", &T::mode),
        required("wallpaperPresetID", &T::wallpaperPresetID),
        required("gradientPresetID", &T::gradientPresetID), required("solidColor", &T::solidColor),
        required("gradientStart", &T::gradientStart), required("gradientEnd", &T::gradientEnd),
        defaulted("gradientType", &T::gradientType, TimelineGradientType::linear),
        defaulted("gradientAngle", &T::gradientAngle, 135.0),
        defaulted("gradientRadialCenterX", &T::gradientRadialCenterX, 0.5),
        defaulted("gradientRadialCenterY", &T::gradientRadialCenterY, 0.5),
        defaulted("gradientRadialInverted", &T::gradientRadialInverted, false),
        defaulted("gradientStops", &T::gradientStops, &T::fallbackGradientStops),
        defaulted("proceduralWallpaperStyle", &T::proceduralWallpaperStyle,
                  &T::fallbackProceduralStyle),
        defaulted("proceduralWallpaperSeed", &T::proceduralWallpaperSeed,
                  &T::fallbackProceduralSeed),
        defaulted("proceduralWallpaperColors", &T::proceduralWallpaperColors,
                  &T::fallbackProceduralColors),
        defaulted("proceduralWallpaperAnimated", &T::proceduralWallpaperAnimated, false),
        defaulted("proceduralWallpaperAnimationSpeed", &T::proceduralWallpaperAnimationSpeed, 1.0),
        optional("imageAssetPath", &T::imageAssetPath), required("blur", &T::blur),
        required("padding", &T::padding), required("cornerRadius", &T::cornerRadius),
        required("shadow", &T::shadow),
        defaulted("shadowBlur", &T::shadowBlur, [](const T& p) { return p.shadow; }),
        defaulted("shadowAngle", &T::shadowAngle, 0.0),
        defaulted("shadowDistance", &T::shadowDistance, &T::fallbackShadowDistance));
}

// The table has no "inset" key, so a record read with padding 0.08 and inset 0.05 is written with
// padding 0.13 alone, and the inset is not added again on the next read.
JSON TimelineBackgroundSettings::toJSON() const {
    return encodeFields(*this);
}
void TimelineBackgroundSettings::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineBackgroundSettings::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineBackgroundSettings::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineBackgroundSettings::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

namespace {

// Upper limit for padding and inset together, applied in fromJSON.
constexpr double maximumPadding = 0.24;

// Copies the bytes with memcpy because reading a double through an integer pointer is undefined
// behaviour.
std::uint64_t doubleBits(double v) {
    if (v == 0) v = 0;  // -0 and 0 give one id
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// The SplitMix64 step. Unsigned overflow wraps by definition, and each operation is reversible, so
// two different inputs never give the same output. Changing a constant would change the ids
// derived for existing documents.
std::uint64_t splitMix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// A stop filled in for a record saved without stops gets an id derived from its colour and
// position, so reading the same document twice gives equal values. The mixing is fixed here
// (not the process's hasher), because these ids are written back into documents.
Uuid derivedGradientStopID(const TimelineRGBAColor& color, double position) {
    // The position is included so that a gradient with equal start and end colours still gets two
    // different ids, one for position 0 and one for position 1.
    const std::uint64_t words[] = {doubleBits(position), doubleBits(color.r), doubleBits(color.g),
                                   doubleBits(color.b), doubleBits(color.a)};
    std::uint64_t hi = 0x6772616469656E74ull;  // "gradient"
    std::uint64_t lo = 0x73746F7069646E73ull;  // "stopidns"
    // Each word goes into hi, and the new hi into lo, so both halves depend on all five values and
    // on their order.
    for (std::uint64_t w : words) {
        hi = splitMix(hi ^ w);
        lo = splitMix(lo ^ hi);
    }
    std::array<std::uint8_t, 16> bytes;
    // Writes the highest byte first by shifting, so the id does not depend on the machine's byte
    // order; hi fills bytes 0 to 7 and lo fills 8 to 15.
    for (int i = 0; i < 8; ++i) {
        bytes[i] = static_cast<std::uint8_t>(hi >> (56 - 8 * i));
        bytes[8 + i] = static_cast<std::uint8_t>(lo >> (56 - 8 * i));
    }
    // Has to follow the loop, which would overwrite these marks. Only the high four bits here and
    // the high two bits of byte 8 are replaced: 0x3C becomes 0x8C.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x80);  // version 8: custom
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return Uuid(bytes);
}

// An empty result makes the three procedural fallbacks below use their own constants.
std::optional<TimelineProceduralWallpaperPreset> proceduralPresetOf(const std::string& id) {
    if (auto wallpaper = TimelineWallpaperImagePreset::preset(id))
        return std::move(wallpaper->proceduralPreset);
    return std::nullopt;
}

}  // namespace

std::vector<TimelineBackgroundMode> selectableBackgroundModes() {
    using M = TimelineBackgroundMode;
    return {M::gradient, M::wallpaper, M::color, M::image};
}

// Built once, on the first call; later calls return the same object.
const TimelineBackgroundSettings& TimelineBackgroundSettings::defaultValue() {
    static const TimelineBackgroundSettings value = [] {
        TimelineBackgroundSettings s;
        s.isEnabled = true;
        s.mode = TimelineBackgroundMode::wallpaper;
        s.wallpaperPresetID = "minimal-sky-mesh";
        s.gradientPresetID = "violet-dawn";
        s.solidColor = {0.247, 0.216, 0.788, 1};
        s.gradientStart = {0.247, 0.216, 0.788, 1};
        s.gradientEnd = {0.549, 0.529, 0.875, 1};
        s.gradientType = TimelineGradientType::linear;
        s.gradientAngle = 135;
        s.gradientRadialCenterX = 0.5;
        s.gradientRadialCenterY = 0.5;
        s.gradientRadialInverted = false;
        // Uses the two colours assigned above, so it must stay below them. The ids are random but
        // drawn once: copies of this default share them within one run, and another run has
        // different ones.
        s.gradientStops = {{Uuid::random(), s.gradientStart, 0},
                           {Uuid::random(), s.gradientEnd, 1}};
        // Style, seed and colours are written out, not looked up from wallpaperPresetID, so
        // changing that id alone leaves them as they are.
        s.proceduralWallpaperStyle = TimelineProceduralWallpaperStyle::softMeshField;
        s.proceduralWallpaperSeed = 83;
        s.proceduralWallpaperColors = {
            {0.02, 0.16, 0.3, 1}, {0.1, 0.54, 0.8, 1}, {0.26, 0.86, 0.94, 1}, {0.82, 0.98, 1, 1}};
        s.proceduralWallpaperAnimated = false;
        s.proceduralWallpaperAnimationSpeed = 1;
        s.imageAssetPath = std::nullopt;
        s.blur = 0;
        s.padding = 0.08;
        s.cornerRadius = 0.02;
        s.shadow = 0.5;
        s.shadowBlur = 0.5;
        s.shadowAngle = 0;
        // Half of shadowBlur, the same value fallbackShadowDistance would give.
        s.shadowDistance = 0.25;
        return s;
    }();
    return value;
}

// Rebuilds the list from the start and end colours, placed at positions 0 and 1.
std::vector<TimelineGradientStop> TimelineBackgroundSettings::fallbackGradientStops(
    const TimelineBackgroundSettings& partial) {
    return {{derivedGradientStopID(partial.gradientStart, 0), partial.gradientStart, 0},
            {derivedGradientStopID(partial.gradientEnd, 1), partial.gradientEnd, 1}};
}

// Style, seed and colours each repeat the lookup with the same id, so a record missing all three
// gets a matching set from one preset.
TimelineProceduralWallpaperStyle TimelineBackgroundSettings::fallbackProceduralStyle(
    const TimelineBackgroundSettings& partial) {
    if (auto p = proceduralPresetOf(partial.wallpaperPresetID)) return p->style;
    return TimelineProceduralWallpaperStyle::softMeshField;
}

double TimelineBackgroundSettings::fallbackProceduralSeed(
    const TimelineBackgroundSettings& partial) {
    if (auto p = proceduralPresetOf(partial.wallpaperPresetID)) return p->seed;
    return 11;
}

std::vector<TimelineRGBAColor> TimelineBackgroundSettings::fallbackProceduralColors(
    const TimelineBackgroundSettings& partial) {
    if (auto p = proceduralPresetOf(partial.wallpaperPresetID)) return p->colors;
    return {
        {0.2, 0.18, 0.34, 1}, {0.72, 0.63, 0.95, 1}, {0.28, 0.72, 0.82, 1}, {0.98, 0.72, 0.6, 1}};
}

double TimelineBackgroundSettings::fallbackShadowDistance(
    const TimelineBackgroundSettings& partial) {
    // A blur of 0.5 gives 0.25, a blur of 3 stops at 1, and a negative blur gives 0.
    return std::clamp(partial.shadowBlur / 2, 0.0, 1.0);
}

TimelineBackgroundSettings TimelineBackgroundSettings::fromJSON(const JSONReader& r) {
    TimelineBackgroundSettings s = decodeFields<TimelineBackgroundSettings>(r);
    // Older documents kept part of the padding under "inset"; only a positive one adds.
    double padding = s.padding;
    if (auto inset = r.optional<double>("inset"); inset && *inset > 0) padding += *inset;
    // Limits the sum, not the parts: padding 0.2 with inset 0.1 gives 0.24, and padding -0.05 with
    // inset 0.1 gives 0.05. Clamping before the addition would change both results.
    s.padding = padding <= 0 ? 0 : std::min(padding, maximumPadding);
    return s;
}

}  // namespace vexelo

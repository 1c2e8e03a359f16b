/*
 * Reads, writes, hashes and checks subtitle cues, the subtitle style and the watermark, and builds
 * complete styles from named presets. Each type lists its keys and members once in codingFields,
 * and its small methods hand the object to generic field functions. The presets take another path:
 * presetStyle picks a row of the values that differ, and styleSettings spreads that row over a
 * SubtitleStyleSettings and adds the values shared by all presets. No state is kept apart from the
 * two constant default objects.
 */
#include "Vexelo/Model/TimelineSubtitleSettings.h"

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/FiniteNumbers.h"

namespace vexelo {

// As a template defined in a .cpp, this can only be instantiated implicitly here; other files go
// through the plain methods below. A member added to the struct is picked up by the defaulted
// operator== but not by this table, so it needs an entry here too.
template <class Visit>
void TimelineSubtitleSegment::codingFields(Visit&& visit) {
    visit(required("id", &TimelineSubtitleSegment::id),
          required("start", &TimelineSubtitleSegment::start),
          required("end", &TimelineSubtitleSegment::end),
          required("text", &TimelineSubtitleSegment::text));
}

TimelineSubtitleSegment TimelineSubtitleSegment::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineSubtitleSegment>(r);
}
JSON TimelineSubtitleSegment::toJSON() const {
    return encodeFields(*this);
}
// Writes into the caller's writer, where toJSON returns a JSON value of its own.
void TimelineSubtitleSegment::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineSubtitleSegment::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
// JSON has no literal for NaN or infinity, and a NaN in start or end also makes a segment unequal
// to itself under the defaulted operator==.
bool TimelineSubtitleSegment::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
// Works on the object in place, so it is not const like the check above.
bool TimelineSubtitleSegment::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

// Every key is lenient here, whereas those of a cue are required. Each member also has an
// initialiser in the header, so a default-constructed style is already complete.
template <class Visit>
void SubtitleStyleSettings::codingFields(Visit&& visit) {
    using T = SubtitleStyleSettings;
    visit(lenient("fontFamily", &T::fontFamily), lenient("fontSize", &T::fontSize),
          lenient("fontWeight", &T::fontWeight), lenient("textColor", &T::textColor),
          lenient("backgroundEnabled", &T::backgroundEnabled),
          lenient("backgroundColor", &T::backgroundColor),
          lenient("backgroundOpacity", &T::backgroundOpacity), lenient("position", &T::position),
          lenient("verticalOffset", &T::verticalOffset),
          lenient("backgroundPadding", &T::backgroundPadding),
          lenient("cornerRadius", &T::cornerRadius), lenient("maxWidth", &T::maxWidth),
          lenient("strokeEnabled", &T::strokeEnabled), lenient("strokeColor", &T::strokeColor),
          lenient("strokeWidth", &T::strokeWidth), lenient("shadowEnabled", &T::shadowEnabled),
          lenient("shadowColor", &T::shadowColor), lenient("shadowRadius", &T::shadowRadius),
          lenient("shadowOpacity", &T::shadowOpacity), lenient("shadowOffsetX", &T::shadowOffsetX),
          lenient("shadowOffsetY", &T::shadowOffsetY));
}

SubtitleStyleSettings SubtitleStyleSettings::fromJSON(const JSONReader& r) {
    return decodeFields<SubtitleStyleSettings>(r);
}
JSON SubtitleStyleSettings::toJSON() const {
    return encodeFields(*this);
}
void SubtitleStyleSettings::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void SubtitleStyleSettings::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool SubtitleStyleSettings::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool SubtitleStyleSettings::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

// Only imageAssetPath is optional, matching the one std::optional member: having no path is a
// state of its own, distinct from an empty string.
template <class Visit>
void TimelineWatermarkSettings::codingFields(Visit&& visit) {
    using T = TimelineWatermarkSettings;
    visit(lenient("isEnabled", &T::isEnabled), optional("imageAssetPath", &T::imageAssetPath),
          lenient("frame", &T::frame), lenient("opacity", &T::opacity));
}

TimelineWatermarkSettings TimelineWatermarkSettings::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineWatermarkSettings>(r);
}
JSON TimelineWatermarkSettings::toJSON() const {
    return encodeFields(*this);
}
void TimelineWatermarkSettings::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineWatermarkSettings::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineWatermarkSettings::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineWatermarkSettings::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

// Built on the first call from the member initialisers in the header, and alive until the program
// ends, so the reference may be kept. It equals none of the presets: its font size is 32, while
// theirs start at 38.
const SubtitleStyleSettings& SubtitleStyleSettings::defaultValue() {
    static const SubtitleStyleSettings value{};
    return value;
}

// Shared in the same way as the style default. This value is disabled and has no image path, but
// already carries a frame and an opacity of 0.8.
const TimelineWatermarkSettings& TimelineWatermarkSettings::defaultValue() {
    static const TimelineWatermarkSettings value{};
    return value;
}

// The views point at string literals, so they stay valid for the whole run. These titles are
// separate from the lower-case names in EnumTraits; changing one does not change the other.
std::string_view displayName(TimelineSubtitleStylePreset preset) {
    switch (preset) {
        case TimelineSubtitleStylePreset::clean:
            return "Clean";
        case TimelineSubtitleStylePreset::bold:
            return "Bold";
        case TimelineSubtitleStylePreset::karaoke:
            return "Karaoke";
        case TimelineSubtitleStylePreset::flashy:
            return "Flashy";
        case TimelineSubtitleStylePreset::pop:
            return "Pop";
        case TimelineSubtitleStylePreset::shorts:
            return "Shorts";
        case TimelineSubtitleStylePreset::highlight:
            return "Highlight";
        case TimelineSubtitleStylePreset::minimal:
            return "Minimal";
    }
    // Reached only by a value outside the enumerators; the switch has no default, which lets a
    // compiler warn when a new preset lacks a title.
    return {};
}

namespace {

// The fields a preset sets, in field order; the rest are the same for every preset.
struct PresetStyle {
    TimelineTextReplacementFontFamily fontFamily;
    double fontSize;
    const char* fontWeight;
    // Red is 1 in every preset, so only green and blue are stored: karaoke's 0.94 and 0.28 become
    // the colour {1, 0.94, 0.28, 1}.
    double textG, textB;
    bool backgroundEnabled;
    TimelineRGBAColor backgroundColor;
    double backgroundOpacity;
    SubtitlePosition position;
    double backgroundPadding;
    double cornerRadius;
    double maxWidth;
    bool strokeEnabled;
    // The width comes before the colour here, the reverse of SubtitleStyleSettings; the rows below
    // follow this order.
    double strokeWidth;
    TimelineRGBAColor strokeColor;
    bool shadowEnabled;
    double shadowRadius;
    double shadowOpacity;
    double shadowOffsetY;
};

// The rows are filled by position, so members and columns must keep the same order. Two
// neighbouring doubles that change places still compile and only show up as a wrong style.
PresetStyle presetStyle(TimelineSubtitleStylePreset preset) {
    using F = TimelineTextReplacementFontFamily;
    using P = SubtitlePosition;
    using S = TimelineSubtitleStylePreset;
    const TimelineRGBAColor black{0, 0, 0, 1};
    // clang-format off
    // family, size, weight, text g, b, box, box colour, opacity, position, padding, corners,
    // width, outline, outline width, outline colour, shadow, radius, opacity, offset y
    switch (preset) {
        // Rows with the shadow off still carry radius 6, opacity 0.55 and offset 3, the same as
        // the header's defaults, so switching the shadow on later gives it usable numbers.
        case S::clean:     return {F::system,       38, "semibold", 1,    1,    true,  black,                    0.55, P::bottom, 10,  8, 0.82, false, 0,   black,                   false, 6,  0.55, 3};
        case S::bold:      return {F::system,       46, "bold",     1,    1,    true,  black,                    0.72, P::bottom, 12, 12, 0.86, false, 0,   black,                   false, 6,  0.55, 3};
        case S::karaoke:   return {F::system,       44, "heavy",    0.94, 0.28, true,  {0.04, 0.04, 0.05, 1},    0.82, P::bottom, 12, 14, 0.88, false, 0,   black,                   false, 6,  0.55, 3};
        case S::flashy:    return {F::system,       48, "heavy",    1,    1,    true,  {0.247, 0.216, 0.788, 1}, 0.9,  P::bottom, 14, 16, 0.9,  false, 0,   black,                   false, 6,  0.55, 3};
        // Rows without a box also have a box opacity of 0, so setting backgroundEnabled alone on
        // such a style leaves the opacity at 0.
        case S::pop:       return {F::impact,       54, "heavy",    1,    1,    false, black,                    0,    P::center, 12, 12, 0.88, true,  5,   black,                   true,  8,  0.42, 4};
        case S::shorts:    return {F::sfProDisplay, 52, "heavy",    1,    1,    false, black,                    0,    P::bottom, 12, 12, 0.9,  true,  4,   black,                   true,  10, 0.35, 4};
        case S::highlight: return {F::avenirNext,   50, "heavy",    0.9,  0.16, false, black,                    0,    P::bottom, 12, 12, 0.9,  true,  4.5, {0.02, 0.02, 0.025, 1}, true,  6,  0.28, 3};
        case S::minimal:   break;
    }
    // The row for minimal, which breaks out of the switch. A value outside the enumerators lands
    // here too, so it gets this style although its displayName is empty.
    return                        {F::system,       42, "semibold", 1,    1,    false, black,                    0,    P::bottom, 8,   8, 0.82, false, 0,   black,                   true,  9,  0.55, 4};
    // clang-format on
}

}  // namespace

// Assigns every member of the style, so no header default shows through. A member added later
// keeps its header default in all presets until it is set here.
SubtitleStyleSettings styleSettings(TimelineSubtitleStylePreset preset) {
    const PresetStyle p = presetStyle(preset);
    SubtitleStyleSettings s;
    s.fontFamily = p.fontFamily;
    s.fontSize = p.fontSize;
    s.fontWeight = p.fontWeight;
    s.textColor = {1, p.textG, p.textB, 1};
    s.backgroundEnabled = p.backgroundEnabled;
    s.backgroundColor = p.backgroundColor;
    s.backgroundOpacity = p.backgroundOpacity;
    s.position = p.position;
    // Not part of PresetStyle because no preset moves the text; the shadow colour and the
    // horizontal shadow offset below are fixed for all presets as well.
    s.verticalOffset = 0;
    s.backgroundPadding = p.backgroundPadding;
    s.cornerRadius = p.cornerRadius;
    s.maxWidth = p.maxWidth;
    s.strokeEnabled = p.strokeEnabled;
    s.strokeColor = p.strokeColor;
    s.strokeWidth = p.strokeWidth;
    s.shadowEnabled = p.shadowEnabled;
    s.shadowColor = {0, 0, 0, 1};
    s.shadowRadius = p.shadowRadius;
    s.shadowOpacity = p.shadowOpacity;
    s.shadowOffsetX = 0;
    s.shadowOffsetY = p.shadowOffsetY;
    return s;
}

}  // namespace vexelo

/*
 * Stores text replacement overlays with their styles, and works out what an overlay shows: its
 * title, its final style and its anchor region. The coding methods of the three types all rest on
 * their codingFields tables. The three overlay queries are fallback chains that take the first
 * usable source and leave the overlay unchanged. Font names come from one constant table, searched
 * by namesOf on behalf of displayName and fontFamilyName.
 */
#include "Vexelo/Model/TimelineTextReplacement.h"

#include <cstdint>

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/FiniteNumbers.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"

namespace vexelo {

// A sampled style is stored whole, so all eight keys are required. The overrides table below has
// the same eight keys as optional ones; a new style field belongs in both tables and in
// effectiveStyle.
template <class Visit>
void TimelineTextReplacementStyle::codingFields(Visit&& visit) {
    using S = TimelineTextReplacementStyle;
    visit(required("fontFamily", &S::fontFamily), required("fontSize", &S::fontSize),
          required("fontWeight", &S::fontWeight), required("textColor", &S::textColor),
          required("backgroundColor", &S::backgroundColor),
          required("backgroundOpacity", &S::backgroundOpacity), required("padding", &S::padding),
          required("cornerRadius", &S::cornerRadius));
}

TimelineTextReplacementStyle TimelineTextReplacementStyle::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineTextReplacementStyle>(r);
}
JSON TimelineTextReplacementStyle::toJSON() const {
    return encodeFields(*this);
}
void TimelineTextReplacementStyle::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineTextReplacementStyle::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineTextReplacementStyle::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineTextReplacementStyle::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

// Every key is optional, because an absent one means that the sampled value applies. offsetX and
// offsetY have no counterpart in the sampled style.
template <class Visit>
void TimelineTextReplacementStyleOverrides::codingFields(Visit&& visit) {
    using O = TimelineTextReplacementStyleOverrides;
    visit(optional("fontFamily", &O::fontFamily), optional("fontSize", &O::fontSize),
          optional("fontWeight", &O::fontWeight), optional("textColor", &O::textColor),
          optional("backgroundColor", &O::backgroundColor),
          optional("backgroundOpacity", &O::backgroundOpacity), optional("padding", &O::padding),
          optional("cornerRadius", &O::cornerRadius), optional("offsetX", &O::offsetX),
          optional("offsetY", &O::offsetY));
}

TimelineTextReplacementStyleOverrides TimelineTextReplacementStyleOverrides::fromJSON(
    const JSONReader& r) {
    return decodeFields<TimelineTextReplacementStyleOverrides>(r);
}
JSON TimelineTextReplacementStyleOverrides::toJSON() const {
    return encodeFields(*this);
}
void TimelineTextReplacementStyleOverrides::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineTextReplacementStyleOverrides::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineTextReplacementStyleOverrides::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineTextReplacementStyleOverrides::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

// sampledStyle and styleOverrides are stored side by side and not merged, so clearing an override
// brings the sampled value back. Both are required keys, even when no single override is set.
template <class Visit>
void TimelineTextReplacementOverlay::codingFields(Visit&& visit) {
    using O = TimelineTextReplacementOverlay;
    visit(required("id", &O::id), required("start", &O::start), required("end", &O::end),
          required("representativeTime", &O::representativeTime), required("region", &O::region),
          optional("lockedRegion", &O::lockedRegion), optional("sourceText", &O::sourceText),
          required("replacementText", &O::replacementText),
          required("sampledStyle", &O::sampledStyle),
          required("styleOverrides", &O::styleOverrides), required("samples", &O::samples),
          required("confidence", &O::confidence), optional("userLabel", &O::userLabel),
          optional("anchorTime", &O::anchorTime),
          optional("samplesSmoothingVersion", &O::samplesSmoothingVersion));
}

TimelineTextReplacementOverlay TimelineTextReplacementOverlay::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineTextReplacementOverlay>(r);
}
JSON TimelineTextReplacementOverlay::toJSON() const {
    return encodeFields(*this);
}
void TimelineTextReplacementOverlay::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineTextReplacementOverlay::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineTextReplacementOverlay::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineTextReplacementOverlay::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

namespace {

// One row of the font table, tying a family to the name people see and the name of the installed
// font.
struct FontFamilyNames {
    TimelineTextReplacementFontFamily family;
    std::string_view displayName;
    std::string_view installedName;  // empty: the system font in one of its designs
};

// The system row must stay first, since namesOf falls back to it. The first four rows have an
// empty installed name, which fontFamilyName turns into nullopt. The order of the other rows does
// not affect a lookup as long as each family appears once.
constexpr FontFamilyNames fontFamilyNames[] = {
    {TimelineTextReplacementFontFamily::system, "System", {}},
    {TimelineTextReplacementFontFamily::rounded, "Rounded", {}},
    {TimelineTextReplacementFontFamily::monospaced, "Monospaced", {}},
    {TimelineTextReplacementFontFamily::serif, "Serif", {}},
    {TimelineTextReplacementFontFamily::sfProDisplay, "SF Pro Display", "SF Pro Display"},
    {TimelineTextReplacementFontFamily::sfProText, "SF Pro Text", "SF Pro Text"},
    {TimelineTextReplacementFontFamily::sfCompactDisplay, "SF Compact Display",
     "SF Compact Display"},
    {TimelineTextReplacementFontFamily::newYork, "New York", "New York"},
    {TimelineTextReplacementFontFamily::helveticaNeue, "Helvetica Neue", "Helvetica Neue"},
    {TimelineTextReplacementFontFamily::avenirNext, "Avenir Next", "Avenir Next"},
    {TimelineTextReplacementFontFamily::futura, "Futura", "Futura"},
    {TimelineTextReplacementFontFamily::gillSans, "Gill Sans", "Gill Sans"},
    {TimelineTextReplacementFontFamily::optima, "Optima", "Optima"},
    {TimelineTextReplacementFontFamily::didot, "Didot", "Didot"},
    {TimelineTextReplacementFontFamily::baskerville, "Baskerville", "Baskerville"},
    {TimelineTextReplacementFontFamily::georgia, "Georgia", "Georgia"},
    {TimelineTextReplacementFontFamily::palatino, "Palatino", "Palatino"},
    {TimelineTextReplacementFontFamily::timesNewRoman, "Times New Roman", "Times New Roman"},
    {TimelineTextReplacementFontFamily::menlo, "Menlo", "Menlo"},
    {TimelineTextReplacementFontFamily::courierNew, "Courier New", "Courier New"},
    {TimelineTextReplacementFontFamily::americanTypewriter, "American Typewriter",
     "American Typewriter"},
    {TimelineTextReplacementFontFamily::copperplate, "Copperplate", "Copperplate"},
    {TimelineTextReplacementFontFamily::impact, "Impact", "Impact"},
    {TimelineTextReplacementFontFamily::trebuchetMS, "Trebuchet MS", "Trebuchet MS"},
    {TimelineTextReplacementFontFamily::verdana, "Verdana", "Verdana"},
    {TimelineTextReplacementFontFamily::phosphate, "Phosphate", "Phosphate"},
    {TimelineTextReplacementFontFamily::chalkboardSE, "Chalkboard SE", "Chalkboard SE"},
};

// A linear search that returns a reference into the constant table, so the result stays valid for
// the whole run.
const FontFamilyNames& namesOf(TimelineTextReplacementFontFamily family) {
    for (const auto& n : fontFamilyNames)
        if (n.family == family) return n;
    // A family without a row is treated as the system font: it shows as "System" and has no
    // installed name.
    return fontFamilyNames[0];
}

}  // namespace

std::string_view displayName(TimelineTextReplacementFontFamily family) {
    return namesOf(family).displayName;
}

// Returns nullopt for system, rounded, monospaced and serif, so a caller must handle these without
// a font name. For example, menlo gives "Menlo" while serif gives nullopt, although displayName
// has a title for both.
std::optional<std::string_view> fontFamilyName(TimelineTextReplacementFontFamily family) {
    const auto& names = namesOf(family);
    if (names.installedName.empty()) return std::nullopt;
    return names.installedName;
}

// Tries the user's label, then the replacement text, then the source text. Each is trimmed before
// the test, so one made only of spaces or newlines counts as missing, and the title returned is
// the trimmed copy. With the label "  " and the replacement text " Save ", the title is "Save".
std::string TimelineTextReplacementOverlay::displayTitle() const {
    if (userLabel) {
        std::string label = trimmedWhitespaceAndNewlines(*userLabel);
        if (!label.empty()) return label;
    }
    std::string replacement = trimmedWhitespaceAndNewlines(replacementText);
    if (!replacement.empty()) return replacement;
    if (sourceText) {
        std::string source = trimmedWhitespaceAndNewlines(*sourceText);
        if (!source.empty()) return source;
    }
    // The last resort keeps the title from ever being empty.
    return "Text replacement";
}

// Merges field by field, so one override does not switch off the sampled values of the others.
// Presence decides, not the value: a padding override of 0 wins over a sampled padding of 6, while
// an absent one gives 6. The offsets are not part of the result and have to be read from
// styleOverrides.
TimelineTextReplacementStyle TimelineTextReplacementOverlay::effectiveStyle() const {
    const auto& o = styleOverrides;
    const auto& s = sampledStyle;
    // Designated initialisers must follow the declaration order of the struct, and a field left
    // out would silently take its default instead of the sampled value.
    return TimelineTextReplacementStyle{
        .fontFamily = o.fontFamily.value_or(s.fontFamily),
        .fontSize = o.fontSize.value_or(s.fontSize),
        .fontWeight = o.fontWeight.value_or(s.fontWeight),
        .textColor = o.textColor.value_or(s.textColor),
        .backgroundColor = o.backgroundColor.value_or(s.backgroundColor),
        .backgroundOpacity = o.backgroundOpacity.value_or(s.backgroundOpacity),
        .padding = o.padding.value_or(s.padding),
        .cornerRadius = o.cornerRadius.value_or(s.cornerRadius),
    };
}

// Goes from the most explicit source to the most general: the locked region, the first sample
// marked as anchor, the first sample of any kind, then the overlay's own region. The result is a
// copy.
TimelineNormalizedRect TimelineTextReplacementOverlay::anchorRegion() const {
    if (lockedRegion) return *lockedRegion;
    // Takes the first match in stored order without looking at sample times, so if several samples
    // are marked as anchor, the earliest in the list decides.
    for (const auto& sample : samples)
        if (sample.source == TimelineRedactionSampleSource::anchor) return sample.region;
    // The emptiness test is needed because front() on an empty vector is undefined behaviour.
    if (!samples.empty()) return samples.front().region;
    return region;
}

}  // namespace vexelo

/*
 * Gives each annotation style its JSON coding, hashing and non-finite number handling through
 * shared helpers, with one key table per style tying JSON names to members. The rest supplies the
 * default spotlight, a number for each font weight and the list of font families to offer. That
 * list is built once, on first request, from a process-wide source guarded by a mutex. The source
 * therefore has to be set before anything asks for the list.
 */
#include "Vexelo/Model/TimelineAnnotationStyle.h"

#include <algorithm>
#include <mutex>
#include <unordered_set>

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/FiniteNumbers.h"

namespace vexelo {

// The table is the single place where JSON names meet members: a new member needs a row here to be
// read and written, and renaming a key changes the file format. The template body is visible only
// in this file, so code that instantiates it must be here too.
template <class Visit>
void TitleCardStyle::codingFields(Visit&& visit) {
    using S = TitleCardStyle;
    visit(required("text", &S::text), required("fontFamily", &S::fontFamily),
          required("fontSize", &S::fontSize), required("fontWeight", &S::fontWeight),
          required("textColor", &S::textColor), required("backgroundColor", &S::backgroundColor),
          required("backgroundOpacity", &S::backgroundOpacity),
          required("cornerRadius", &S::cornerRadius), required("paddingH", &S::paddingH),
          required("paddingV", &S::paddingV));
}

TitleCardStyle TitleCardStyle::fromJSON(const JSONReader& r) {
    return decodeFields<TitleCardStyle>(r);
}
JSON TitleCardStyle::toJSON() const {
    return encodeFields(*this);
}
void TitleCardStyle::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TitleCardStyle::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
// JSON has no notation for NaN or infinity, so such values matter before a style is encoded. This
// check leaves the style untouched, while replaceNonFiniteNumbers changes it in place.
bool TitleCardStyle::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TitleCardStyle::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

template <class Visit>
void LowerThirdStyle::codingFields(Visit&& visit) {
    using S = LowerThirdStyle;
    visit(required("title", &S::title), required("subtitle", &S::subtitle),
          required("fontFamily", &S::fontFamily), required("titleFontSize", &S::titleFontSize),
          required("subtitleFontSize", &S::subtitleFontSize),
          required("fontWeight", &S::fontWeight), required("textColor", &S::textColor),
          required("accentColor", &S::accentColor),
          required("backgroundColor", &S::backgroundColor),
          required("backgroundOpacity", &S::backgroundOpacity));
}

LowerThirdStyle LowerThirdStyle::fromJSON(const JSONReader& r) {
    return decodeFields<LowerThirdStyle>(r);
}
JSON LowerThirdStyle::toJSON() const {
    return encodeFields(*this);
}
void LowerThirdStyle::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void LowerThirdStyle::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool LowerThirdStyle::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool LowerThirdStyle::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

template <class Visit>
void CalloutStyle::codingFields(Visit&& visit) {
    using S = CalloutStyle;
    // Twelve keys, of which text, arrowTargetX and arrowTargetY have no counterpart in the callout
    // preset style; the other nine do.
    visit(required("text", &S::text), required("fontFamily", &S::fontFamily),
          required("fontSize", &S::fontSize), required("fontWeight", &S::fontWeight),
          required("textColor", &S::textColor), required("backgroundColor", &S::backgroundColor),
          required("backgroundOpacity", &S::backgroundOpacity),
          required("cornerRadius", &S::cornerRadius), required("arrowTargetX", &S::arrowTargetX),
          required("arrowTargetY", &S::arrowTargetY), required("lineWidth", &S::lineWidth),
          required("lineColor", &S::lineColor));
}

CalloutStyle CalloutStyle::fromJSON(const JSONReader& r) {
    return decodeFields<CalloutStyle>(r);
}
JSON CalloutStyle::toJSON() const {
    return encodeFields(*this);
}
void CalloutStyle::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void CalloutStyle::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool CalloutStyle::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool CalloutStyle::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

template <class Visit>
void CodeSnippetStyle::codingFields(Visit&& visit) {
    using S = CodeSnippetStyle;
    // No fontWeight key, in line with the code snippet preset style, which has no such member
    // either.
    visit(required("code", &S::code), required("fontFamily", &S::fontFamily),
          required("fontSize", &S::fontSize), required("textColor", &S::textColor),
          required("backgroundColor", &S::backgroundColor),
          required("backgroundOpacity", &S::backgroundOpacity),
          required("cornerRadius", &S::cornerRadius), required("paddingH", &S::paddingH),
          required("paddingV", &S::paddingV));
}

CodeSnippetStyle CodeSnippetStyle::fromJSON(const JSONReader& r) {
    return decodeFields<CodeSnippetStyle>(r);
}
JSON CodeSnippetStyle::toJSON() const {
    return encodeFields(*this);
}
void CodeSnippetStyle::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void CodeSnippetStyle::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool CodeSnippetStyle::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool CodeSnippetStyle::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

template <class Visit>
void StepCounterStyle::codingFields(Visit&& visit) {
    using S = StepCounterStyle;
    visit(required("stepNumber", &S::stepNumber), required("label", &S::label),
          required("fontFamily", &S::fontFamily), required("fontSize", &S::fontSize),
          required("numberFontSize", &S::numberFontSize), required("fontWeight", &S::fontWeight),
          required("textColor", &S::textColor), required("accentColor", &S::accentColor),
          required("backgroundColor", &S::backgroundColor),
          required("backgroundOpacity", &S::backgroundOpacity));
}

StepCounterStyle StepCounterStyle::fromJSON(const JSONReader& r) {
    return decodeFields<StepCounterStyle>(r);
}
JSON StepCounterStyle::toJSON() const {
    return encodeFields(*this);
}
void StepCounterStyle::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void StepCounterStyle::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool StepCounterStyle::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool StepCounterStyle::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

// Unlike the other five tables, every key here is lenient: a missing or null one takes its
// default, so a partial spotlight object still decodes.
template <class Visit>
void SpotlightStyle::codingFields(Visit&& visit) {
    using S = SpotlightStyle;
    visit(lenient("shape", &S::shape), lenient("dimColor", &S::dimColor),
          lenient("dimOpacity", &S::dimOpacity), lenient("width", &S::width),
          lenient("height", &S::height), lenient("feather", &S::feather),
          lenient("cornerRadius", &S::cornerRadius), lenient("strokeEnabled", &S::strokeEnabled),
          lenient("strokeColor", &S::strokeColor), lenient("strokeWidth", &S::strokeWidth),
          lenient("strokeOpacity", &S::strokeOpacity));
}

SpotlightStyle SpotlightStyle::fromJSON(const JSONReader& r) {
    return decodeFields<SpotlightStyle>(r);
}
JSON SpotlightStyle::toJSON() const {
    return encodeFields(*this);
}
void SpotlightStyle::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void SpotlightStyle::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool SpotlightStyle::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool SpotlightStyle::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

// Maps the weights to rising but unevenly spaced numbers: medium is 0.23 above regular, semibold
// only 0.07 above medium. Compare the results by order, not by equal steps.
double fontWeightTrait(TimelineAnnotationFontWeight weight) {
    switch (weight) {
        case TimelineAnnotationFontWeight::regular:
            return 0.0;
        case TimelineAnnotationFontWeight::medium:
            return 0.23;
        case TimelineAnnotationFontWeight::semibold:
            return 0.3;
        case TimelineAnnotationFontWeight::bold:
            return 0.4;
        case TimelineAnnotationFontWeight::heavy:
            return 0.56;
    }
    // Reached only by a value outside the five cases, such as one cast from an integer; it counts
    // as regular. With no default label in the switch, compilers can warn when a new weight is not
    // handled.
    return 0.0;
}

// Built on the first call, and C++ makes concurrent first callers wait for it. All callers share
// this one object for the life of the program, so copy it before changing anything.
const SpotlightStyle& SpotlightStyle::defaultValue() {
    static const SpotlightStyle value{
        .shape = TimelineSpotlightShape::roundedRect,
        .dimColor = {0, 0, 0, 1},
        .dimOpacity = 0.58,
        .width = 0.34,
        .height = 0.24,
        .feather = 0.08,
        .cornerRadius = 0.04,
        .strokeEnabled = true,
        .strokeColor = {1, 1, 1, 1},
        .strokeWidth = 0.006,
        .strokeOpacity = 0.9,
    };
    return value;
}

// The order is the order of offering, not alphabetical. The size is part of the type: adding a
// name means raising 22, and removing one without lowering it leaves an empty view at the end.
const std::array<std::string_view, 22> preferredAnnotationFontFamilies = {
    "SF Pro Display",
    "SF Pro Text",
    "SF Pro Rounded",
    "SF Mono",
    "SF Compact Display",
    "New York",
    "Helvetica Neue",
    "Avenir Next",
    "Futura",
    "Gill Sans",
    "Optima",
    "Didot",
    "Baskerville",
    "Georgia",
    "Palatino",
    "Times New Roman",
    "Menlo",
    "Courier New",
    "American Typewriter",
    "Copperplate",
    "Papyrus",
    "Impact",
};

// Puts installed preferred families first, in table order, then the others sorted by name.
// Installed {"Zeta", "Georgia", "Arial", "Futura"} gives {"Futura", "Georgia", "Arial", "Zeta"}.
// Names must match exactly, including case. A preferred family installed twice comes out once;
// another name given twice stays twice.
std::vector<std::string> orderedAnnotationFontFamilies(const std::vector<std::string>& installed) {
    // The set holds views into the strings of `installed`, which outlives it, so no names are
    // copied for the lookup.
    const std::unordered_set<std::string_view> available(installed.begin(), installed.end());
    std::vector<std::string> out;
    for (std::string_view family : preferredAnnotationFontFamilies)
        if (available.contains(family)) out.emplace_back(family);
    // Marks where the preferred part ends, so the search below looks at no more than the 22 table
    // names however many fonts are installed.
    const std::size_t keptPreferred = out.size();

    std::vector<std::string> rest;
    for (const std::string& family : installed) {
        auto keptEnd = out.begin() + static_cast<std::ptrdiff_t>(keptPreferred);
        if (std::find(out.begin(), keptEnd, family) == keptEnd) rest.push_back(family);
    }
    // Byte order of UTF-8 text is code point order.
    std::sort(rest.begin(), rest.end());
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

namespace {

// A function-local static exists from its first use, so even a static initializer in another
// source file can set the source.
std::mutex& fontSourceMutex() {
    static std::mutex m;
    return m;
}

// Callers must hold fontSourceMutex while they use the reference. The function is empty until one
// is set.
std::function<std::vector<std::string>()>& fontSource() {
    static std::function<std::vector<std::string>()> source;
    return source;
}

}  // namespace

// Has an effect only before the first completed annotationFontFamilies call; after that the list
// is fixed and a new source is never asked. An empty function is accepted and counts as no source.
void setInstalledFontFamiliesSource(std::function<std::vector<std::string>()> source) {
    std::lock_guard lock(fontSourceMutex());
    fontSource() = std::move(source);
}

// The static initializer runs once, and concurrent first callers wait for it. If the source
// throws, the static stays unset and the next call tries again. The source must not call this
// function itself, since re-entering the initializer is undefined behaviour.
const std::vector<std::string>& annotationFontFamilies() {
    static const std::vector<std::string> families = [] {
        std::function<std::vector<std::string>()> source;
        {
            // The lock covers only the copy. The source then runs unlocked, so a slow one does not
            // block the setter, and one that calls the setter does not deadlock.
            std::lock_guard lock(fontSourceMutex());
            source = fontSource();
        }
        // Without a source the result is an empty list, not the preferred names, because only
        // installed families are offered.
        return orderedAnnotationFontFamilies(source ? source() : std::vector<std::string>{});
    }();
    return families;
}

}  // namespace vexelo

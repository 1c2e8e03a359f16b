/*
 * Stores the reusable look of each annotation style apart from its content, and converts in both
 * directions. presetKind copies the look out of an annotation, and applyingStyle puts a preset's
 * look back on an annotation of the matching style. Each struct names its JSON fields once in
 * codingFields, and its short members pass the object to shared field helpers for reading,
 * writing, hashing and number repair. A preset's kind is a variant whose index also selects its
 * JSON case name and its category, so those lists must keep the same order. The default presets
 * hold one optional preset ID per category.
 */
#include "Vexelo/Model/TimelineAnnotationPreset.h"

#include <algorithm>

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/FiniteNumbers.h"
#include "Vexelo/Foundation/RecordedLane.h"

namespace vexelo {

// Passes one descriptor per field to a single visit call, each pairing a JSON name with a member
// pointer. The quoted names are the stored format, so a member can be renamed freely but changing
// its string breaks documents already written. The template body lives in this source file, so
// other source files go through the ordinary members below rather than instantiating it
// themselves.
template <class Visit>
void TimelineTitleCardPresetStyle::codingFields(Visit&& visit) {
    using S = TimelineTitleCardPresetStyle;
    visit(required("fontFamily", &S::fontFamily), required("fontSize", &S::fontSize),
          required("fontWeight", &S::fontWeight), required("textColor", &S::textColor),
          required("backgroundColor", &S::backgroundColor),
          required("backgroundOpacity", &S::backgroundOpacity),
          required("cornerRadius", &S::cornerRadius), required("paddingH", &S::paddingH),
          required("paddingV", &S::paddingV));
}

TimelineTitleCardPresetStyle TimelineTitleCardPresetStyle::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineTitleCardPresetStyle>(r);
}
JSON TimelineTitleCardPresetStyle::toJSON() const {
    return encodeFields(*this);
}
void TimelineTitleCardPresetStyle::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineTitleCardPresetStyle::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineTitleCardPresetStyle::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
// Works in place and reports whether it changed something, unlike hasNonFiniteNumber, which is
// const and only looks.
bool TimelineTitleCardPresetStyle::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

template <class Visit>
void TimelineLowerThirdPresetStyle::codingFields(Visit&& visit) {
    using S = TimelineLowerThirdPresetStyle;
    // Title and subtitle have separate sizes but share one family, weight and text colour. The
    // title and subtitle strings are content and stay out of this list.
    visit(required("fontFamily", &S::fontFamily), required("titleFontSize", &S::titleFontSize),
          required("subtitleFontSize", &S::subtitleFontSize),
          required("fontWeight", &S::fontWeight), required("textColor", &S::textColor),
          required("accentColor", &S::accentColor),
          required("backgroundColor", &S::backgroundColor),
          required("backgroundOpacity", &S::backgroundOpacity));
}

TimelineLowerThirdPresetStyle TimelineLowerThirdPresetStyle::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineLowerThirdPresetStyle>(r);
}
JSON TimelineLowerThirdPresetStyle::toJSON() const {
    return encodeFields(*this);
}
void TimelineLowerThirdPresetStyle::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineLowerThirdPresetStyle::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineLowerThirdPresetStyle::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineLowerThirdPresetStyle::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

template <class Visit>
void TimelineCalloutPresetStyle::codingFields(Visit&& visit) {
    using S = TimelineCalloutPresetStyle;
    // The line's width and colour belong to the look, but the arrow's target does not: it is a
    // position in one particular annotation, so applying keeps it from the annotation.
    visit(required("fontFamily", &S::fontFamily), required("fontSize", &S::fontSize),
          required("fontWeight", &S::fontWeight), required("textColor", &S::textColor),
          required("backgroundColor", &S::backgroundColor),
          required("backgroundOpacity", &S::backgroundOpacity),
          required("cornerRadius", &S::cornerRadius), required("lineWidth", &S::lineWidth),
          required("lineColor", &S::lineColor));
}

TimelineCalloutPresetStyle TimelineCalloutPresetStyle::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineCalloutPresetStyle>(r);
}
JSON TimelineCalloutPresetStyle::toJSON() const {
    return encodeFields(*this);
}
void TimelineCalloutPresetStyle::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineCalloutPresetStyle::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineCalloutPresetStyle::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineCalloutPresetStyle::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

template <class Visit>
void TimelineCodeSnippetPresetStyle::codingFields(Visit&& visit) {
    using S = TimelineCodeSnippetPresetStyle;
    // Unlike the title card's list, this one has no font weight; the two conversions for code
    // snippets further down leave it out as well.
    visit(required("fontFamily", &S::fontFamily), required("fontSize", &S::fontSize),
          required("textColor", &S::textColor), required("backgroundColor", &S::backgroundColor),
          required("backgroundOpacity", &S::backgroundOpacity),
          required("cornerRadius", &S::cornerRadius), required("paddingH", &S::paddingH),
          required("paddingV", &S::paddingV));
}

TimelineCodeSnippetPresetStyle TimelineCodeSnippetPresetStyle::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineCodeSnippetPresetStyle>(r);
}
JSON TimelineCodeSnippetPresetStyle::toJSON() const {
    return encodeFields(*this);
}
void TimelineCodeSnippetPresetStyle::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineCodeSnippetPresetStyle::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineCodeSnippetPresetStyle::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineCodeSnippetPresetStyle::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

template <class Visit>
void TimelineStepCounterPresetStyle::codingFields(Visit&& visit) {
    using S = TimelineStepCounterPresetStyle;
    // The step number has its own font size beside the label's. The number itself is content and
    // is not stored in a preset.
    visit(required("fontFamily", &S::fontFamily), required("fontSize", &S::fontSize),
          required("numberFontSize", &S::numberFontSize), required("fontWeight", &S::fontWeight),
          required("textColor", &S::textColor), required("accentColor", &S::accentColor),
          required("backgroundColor", &S::backgroundColor),
          required("backgroundOpacity", &S::backgroundOpacity));
}

TimelineStepCounterPresetStyle TimelineStepCounterPresetStyle::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineStepCounterPresetStyle>(r);
}
JSON TimelineStepCounterPresetStyle::toJSON() const {
    return encodeFields(*this);
}
void TimelineStepCounterPresetStyle::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineStepCounterPresetStyle::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineStepCounterPresetStyle::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineStepCounterPresetStyle::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

template <class Visit>
void TimelineSpotlightPresetStyle::codingFields(Visit&& visit) {
    using S = TimelineSpotlightPresetStyle;
    // Every spotlight field is given a fallback, where the other preset styles mark theirs as
    // required. The fallbacks are read from SpotlightStyle's own default value, so a change to
    // that default also changes what a preset with absent fields decodes to.
    const SpotlightStyle& d = SpotlightStyle::defaultValue();
    visit(defaulted("shape", &S::shape, d.shape), defaulted("dimColor", &S::dimColor, d.dimColor),
          defaulted("dimOpacity", &S::dimOpacity, d.dimOpacity),
          defaulted("width", &S::width, d.width), defaulted("height", &S::height, d.height),
          defaulted("feather", &S::feather, d.feather),
          defaulted("cornerRadius", &S::cornerRadius, d.cornerRadius),
          defaulted("strokeEnabled", &S::strokeEnabled, d.strokeEnabled),
          defaulted("strokeColor", &S::strokeColor, d.strokeColor),
          defaulted("strokeWidth", &S::strokeWidth, d.strokeWidth),
          defaulted("strokeOpacity", &S::strokeOpacity, d.strokeOpacity));
}

TimelineSpotlightPresetStyle TimelineSpotlightPresetStyle::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineSpotlightPresetStyle>(r);
}
JSON TimelineSpotlightPresetStyle::toJSON() const {
    return encodeFields(*this);
}
void TimelineSpotlightPresetStyle::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineSpotlightPresetStyle::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineSpotlightPresetStyle::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineSpotlightPresetStyle::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

template <class Visit>
void TimelineAnnotationPreset::codingFields(Visit&& visit) {
    using P = TimelineAnnotationPreset;
    // The look itself sits under "kind", which is encoded by TimelineAnnotationPresetKind below.
    // updatedAt is the field that sortAnnotationPresetsLatestFirst orders by; createdAt plays no
    // part there.
    visit(required("id", &P::id), required("name", &P::name), required("scope", &P::scope),
          required("kind", &P::kind), required("createdAt", &P::createdAt),
          required("updatedAt", &P::updatedAt));
}

TimelineAnnotationPreset TimelineAnnotationPreset::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineAnnotationPreset>(r);
}
JSON TimelineAnnotationPreset::toJSON() const {
    return encodeFields(*this);
}
void TimelineAnnotationPreset::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineAnnotationPreset::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineAnnotationPreset::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineAnnotationPreset::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

template <class Visit>
void TimelineAnnotationDefaultPresets::codingFields(Visit&& visit) {
    using D = TimelineAnnotationDefaultPresets;
    // Each ID may be absent, which means that no default is chosen for that category. A new
    // category needs an entry here and in presetID, setPresetID and isEmpty.
    visit(optional("titleCardPresetID", &D::titleCardPresetID),
          optional("lowerThirdPresetID", &D::lowerThirdPresetID),
          optional("calloutPresetID", &D::calloutPresetID),
          optional("codeSnippetPresetID", &D::codeSnippetPresetID),
          optional("stepCounterPresetID", &D::stepCounterPresetID),
          optional("spotlightPresetID", &D::spotlightPresetID));
}

TimelineAnnotationDefaultPresets TimelineAnnotationDefaultPresets::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineAnnotationDefaultPresets>(r);
}
JSON TimelineAnnotationDefaultPresets::toJSON() const {
    return encodeFields(*this);
}
void TimelineAnnotationDefaultPresets::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineAnnotationDefaultPresets::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineAnnotationDefaultPresets::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineAnnotationDefaultPresets::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

namespace {

// Case names in case-index order, shared with the annotation kind and the categories.
constexpr std::string_view presetKindCaseNames[] = {
    "titleCard", "lowerThird", "callout", "codeSnippet", "stepCounter", "spotlight",
};

// ---- Look of an annotation style ----------------------------------------------------------

TimelineTitleCardPresetStyle presetStyle(const TitleCardStyle& s) {
    // Only look fields are copied, so the text is left behind. Designated initialisers must follow
    // the declaration order of the struct, and a member left out takes its default without an
    // error. A new look field therefore has to be added both here and in the matching applying
    // overload.
    return {.fontFamily = s.fontFamily,
            .fontSize = s.fontSize,
            .fontWeight = s.fontWeight,
            .textColor = s.textColor,
            .backgroundColor = s.backgroundColor,
            .backgroundOpacity = s.backgroundOpacity,
            .cornerRadius = s.cornerRadius,
            .paddingH = s.paddingH,
            .paddingV = s.paddingV};
}

TimelineLowerThirdPresetStyle presetStyle(const LowerThirdStyle& s) {
    return {.fontFamily = s.fontFamily,
            .titleFontSize = s.titleFontSize,
            .subtitleFontSize = s.subtitleFontSize,
            .fontWeight = s.fontWeight,
            .textColor = s.textColor,
            .accentColor = s.accentColor,
            .backgroundColor = s.backgroundColor,
            .backgroundOpacity = s.backgroundOpacity};
}

TimelineCalloutPresetStyle presetStyle(const CalloutStyle& s) {
    // The arrow target and the text are not copied, so saving a callout's look does not tie the
    // preset to one place in the picture.
    return {.fontFamily = s.fontFamily,
            .fontSize = s.fontSize,
            .fontWeight = s.fontWeight,
            .textColor = s.textColor,
            .backgroundColor = s.backgroundColor,
            .backgroundOpacity = s.backgroundOpacity,
            .cornerRadius = s.cornerRadius,
            .lineWidth = s.lineWidth,
            .lineColor = s.lineColor};
}

TimelineCodeSnippetPresetStyle presetStyle(const CodeSnippetStyle& s) {
    return {.fontFamily = s.fontFamily,
            .fontSize = s.fontSize,
            .textColor = s.textColor,
            .backgroundColor = s.backgroundColor,
            .backgroundOpacity = s.backgroundOpacity,
            .cornerRadius = s.cornerRadius,
            .paddingH = s.paddingH,
            .paddingV = s.paddingV};
}

TimelineStepCounterPresetStyle presetStyle(const StepCounterStyle& s) {
    // The step number and label are dropped; numberFontSize is kept because it describes how the
    // number looks, not which number it is.
    return {.fontFamily = s.fontFamily,
            .fontSize = s.fontSize,
            .numberFontSize = s.numberFontSize,
            .fontWeight = s.fontWeight,
            .textColor = s.textColor,
            .accentColor = s.accentColor,
            .backgroundColor = s.backgroundColor,
            .backgroundOpacity = s.backgroundOpacity};
}

TimelineSpotlightPresetStyle presetStyle(const SpotlightStyle& s) {
    // Copies the size, shape, dimming and stroke alike, since a spotlight is treated as look
    // throughout.
    return {.shape = s.shape,
            .dimColor = s.dimColor,
            .dimOpacity = s.dimOpacity,
            .width = s.width,
            .height = s.height,
            .feather = s.feather,
            .cornerRadius = s.cornerRadius,
            .strokeEnabled = s.strokeEnabled,
            .strokeColor = s.strokeColor,
            .strokeWidth = s.strokeWidth,
            .strokeOpacity = s.strokeOpacity};
}

// ---- A preset's look put on an annotation style, its content kept --------------------------

TitleCardStyle applying(const TimelineTitleCardPresetStyle& p, const TitleCardStyle& s) {
    // Builds a new style rather than editing the given one: content comes from s, everything else
    // from p. A title card reading "Intro" at size 40, given a preset of size 64, still reads
    // "Intro" but at size 64.
    return {.text = s.text,
            .fontFamily = p.fontFamily,
            .fontSize = p.fontSize,
            .fontWeight = p.fontWeight,
            .textColor = p.textColor,
            .backgroundColor = p.backgroundColor,
            .backgroundOpacity = p.backgroundOpacity,
            .cornerRadius = p.cornerRadius,
            .paddingH = p.paddingH,
            .paddingV = p.paddingV};
}

LowerThirdStyle applying(const TimelineLowerThirdPresetStyle& p, const LowerThirdStyle& s) {
    // Both strings come from the annotation, so a content member added to the style must be copied
    // from s here or it is reset to its default whenever a preset is applied.
    return {.title = s.title,
            .subtitle = s.subtitle,
            .fontFamily = p.fontFamily,
            .titleFontSize = p.titleFontSize,
            .subtitleFontSize = p.subtitleFontSize,
            .fontWeight = p.fontWeight,
            .textColor = p.textColor,
            .accentColor = p.accentColor,
            .backgroundColor = p.backgroundColor,
            .backgroundOpacity = p.backgroundOpacity};
}

CalloutStyle applying(const TimelineCalloutPresetStyle& p, const CalloutStyle& s) {
    // Three groups meet here in declaration order: the text and arrow target from the annotation,
    // the rest from the preset. Taking the target from anywhere else would make the arrow jump
    // when the look changes.
    return {.text = s.text,
            .fontFamily = p.fontFamily,
            .fontSize = p.fontSize,
            .fontWeight = p.fontWeight,
            .textColor = p.textColor,
            .backgroundColor = p.backgroundColor,
            .backgroundOpacity = p.backgroundOpacity,
            .cornerRadius = p.cornerRadius,
            .arrowTargetX = s.arrowTargetX,
            .arrowTargetY = s.arrowTargetY,
            .lineWidth = p.lineWidth,
            .lineColor = p.lineColor};
}

CodeSnippetStyle applying(const TimelineCodeSnippetPresetStyle& p, const CodeSnippetStyle& s) {
    // The code text is the only part kept from the annotation.
    return {.code = s.code,
            .fontFamily = p.fontFamily,
            .fontSize = p.fontSize,
            .textColor = p.textColor,
            .backgroundColor = p.backgroundColor,
            .backgroundOpacity = p.backgroundOpacity,
            .cornerRadius = p.cornerRadius,
            .paddingH = p.paddingH,
            .paddingV = p.paddingV};
}

StepCounterStyle applying(const TimelineStepCounterPresetStyle& p, const StepCounterStyle& s) {
    // Keeps the number and label, so applying one preset to steps 1, 2 and 3 gives them the same
    // look without renumbering them.
    return {.stepNumber = s.stepNumber,
            .label = s.label,
            .fontFamily = p.fontFamily,
            .fontSize = p.fontSize,
            .numberFontSize = p.numberFontSize,
            .fontWeight = p.fontWeight,
            .textColor = p.textColor,
            .accentColor = p.accentColor,
            .backgroundColor = p.backgroundColor,
            .backgroundOpacity = p.backgroundOpacity};
}

// A spotlight has no content: the preset is the whole style.
SpotlightStyle applying(const TimelineSpotlightPresetStyle& p, const SpotlightStyle&) {
    // The second parameter is unused but keeps the signature in line with the other overloads,
    // which lets applyingStyle call them all in the same way.
    return {.shape = p.shape,
            .dimColor = p.dimColor,
            .dimOpacity = p.dimOpacity,
            .width = p.width,
            .height = p.height,
            .feather = p.feather,
            .cornerRadius = p.cornerRadius,
            .strokeEnabled = p.strokeEnabled,
            .strokeColor = p.strokeColor,
            .strokeWidth = p.strokeWidth,
            .strokeOpacity = p.strokeOpacity};
}

template <std::size_t I = 0>
TimelineAnnotationPresetKind decodePresetKindCase(std::size_t index, const JSONReader& carried) {
    using Variant = decltype(TimelineAnnotationPresetKind::value);
    if constexpr (I < std::variant_size_v<Variant>) {
        // Constructing by position with in_place_index makes the stored index equal to the index
        // of the case name that was read, whatever conversions exist between the style types.
        if (index == I)
            return TimelineAnnotationPresetKind{Variant(
                std::in_place_index<I>, carried.decode<std::variant_alternative_t<I, Variant>>())};
        return decodePresetKindCase<I + 1>(index, carried);
    } else {
        // Reached when index is not below the number of alternatives, and it also ends the
        // recursion. Nothing is returned on this branch, so it depends on this call not returning.
        carried.failDataCorrupted("Unknown annotation preset kind.");
    }
}

}  // namespace

// Overload resolution picks the presetStyle for whichever style the annotation holds. An
// alternative without an overload stops the build, so a new annotation style cannot be forgotten
// here.
TimelineAnnotationPresetKind TimelineAnnotationKind::presetKind() const {
    return std::visit(
        [](const auto& style) { return TimelineAnnotationPresetKind{presetStyle(style)}; }, value);
}

TimelineAnnotationPresetCategory TimelineAnnotationPresetKind::category() const {
    // Uses the variant index as a position in the category's case table, so index 2 yields the
    // third category listed. Reordering either the alternatives or the table alone would give
    // presets the wrong category.
    return EnumTraits<TimelineAnnotationPresetCategory>::cases[value.index()].value;
}

std::optional<TimelineAnnotationKind> TimelineAnnotationPresetKind::applyingStyle(
    const TimelineAnnotationKind& kind) const {
    // Visits both variants together, so the lambda is instantiated for each pairing of a preset
    // style with an annotation style. Neither the preset nor the given annotation is changed.
    return std::visit(
        [](const auto& preset, const auto& style) -> std::optional<TimelineAnnotationKind> {
            // Only a matching pair has an applying overload; a callout preset on a title card, for
            // example, yields nullopt. The test happens at compile time, so a new style whose
            // overload was left out still builds and simply never applies.
            if constexpr (requires { applying(preset, style); })
                return TimelineAnnotationKind{applying(preset, style)};
            else
                return std::nullopt;
        },
        value, kind.value);
}

TimelineAnnotationPresetKind TimelineAnnotationPresetKind::fromJSON(const JSONReader& r) {
    // The position of a name in this list is the index handed to the callback. A seventh case
    // needs its name in presetKindCaseNames and an entry here as well as the new alternative.
    return decodeSingleValueCase(
        r,
        {presetKindCaseNames[0], presetKindCaseNames[1], presetKindCaseNames[2],
         presetKindCaseNames[3], presetKindCaseNames[4], presetKindCaseNames[5]},
        "TimelineAnnotationPresetKind", [](std::size_t index, const JSONReader& carried) {
            return decodePresetKindCase(index, carried);
        });
}

JSON TimelineAnnotationPresetKind::toJSON() const {
    return std::visit(
        [&](const auto& style) {
            // The name comes from the variant index and the payload from the visited style, so the
            // two always describe the same alternative. fromJSON looks names up in the same order,
            // which is what makes a written kind read back as itself.
            return encodeSingleValueCase(presetKindCaseNames[value.index()], encodeJSON(style));
        },
        value);
}

void TimelineAnnotationPresetKind::hashInto(Hasher& h) const {
    // The index goes in first so that two kinds whose styles feed the same values to the hasher
    // still contribute something different. The cast fixes the width, since the size of
    // std::size_t depends on the platform.
    h.combine(static_cast<std::int64_t>(value.index()));
    std::visit([&](const auto& style) { h.combine(style); }, value);
}

// Reorders the vector in place. The sort is stable, so presets with the same update time keep
// their earlier order: times 10, 30a, 30b become 30a, 30b, 10.
void sortAnnotationPresetsLatestFirst(std::vector<TimelineAnnotationPreset>& presets) {
    stableSortByOrder(presets.begin(), presets.end(),
                      [](const TimelineAnnotationPreset& a, const TimelineAnnotationPreset& b) {
                          // The comparison must stay strict. With >= two equal times would each
                          // come before the other, which is not a valid ordering.
                          return a.updatedAt.timeIntervalSinceReferenceDate >
                                 b.updatedAt.timeIntervalSinceReferenceDate;
                      });
}

// One shared instance, built on the first call and alive until the program ends, so callers may
// hold the reference.
const TimelineAnnotationDefaultPresets& TimelineAnnotationDefaultPresets::empty() {
    static const TimelineAnnotationDefaultPresets value{};
    return value;
}

std::optional<Uuid> TimelineAnnotationDefaultPresets::presetID(
    TimelineAnnotationPresetCategory category) const {
    using C = TimelineAnnotationPresetCategory;
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // here when a category is added.
    switch (category) {
        case C::titleCard:
            return titleCardPresetID;
        case C::lowerThird:
            return lowerThirdPresetID;
        case C::callout:
            return calloutPresetID;
        case C::codeSnippet:
            return codeSnippetPresetID;
        case C::stepCounter:
            return stepCounterPresetID;
        case C::spotlight:
            return spotlightPresetID;
    }
    // Reached only by a value that is none of the listed enumerators; it reads the same as a
    // category without a default.
    return std::nullopt;
}

// Passing nullopt clears the category's default. The ID is stored as given, without checking that
// such a preset exists or belongs to this category, so that is up to the caller. The other
// categories are not touched.
void TimelineAnnotationDefaultPresets::setPresetID(std::optional<Uuid> id,
                                                   TimelineAnnotationPresetCategory category) {
    using C = TimelineAnnotationPresetCategory;
    switch (category) {
        case C::titleCard:
            titleCardPresetID = id;
            return;
        case C::lowerThird:
            lowerThirdPresetID = id;
            return;
        case C::callout:
            calloutPresetID = id;
            return;
        case C::codeSnippet:
            codeSnippetPresetID = id;
            return;
        case C::stepCounter:
            stepCounterPresetID = id;
            return;
        case C::spotlight:
            spotlightPresetID = id;
            return;
    }
}

// True only when no category has a default, which is also the state of the value returned by
// empty(). Clearing the last ID through setPresetID makes it true again.
bool TimelineAnnotationDefaultPresets::isEmpty() const {
    return !titleCardPresetID && !lowerThirdPresetID && !calloutPresetID && !codeSnippetPresetID &&
           !stepCounterPresetID && !spotlightPresetID;
}

}  // namespace vexelo

/*
 * Checks how presets carry the look of an annotation without its content, and how presets and the
 * per-category default ids read and write as JSON. The fixtures come in pairs, an annotation style
 * and a preset style of the same kind with different looks, so a field that was not copied shows
 * up. applyingStyle puts a preset's look on an annotation, presetKind takes the look back out, and
 * the tests run the two against each other. Decoding failures go through expectDecodingError,
 * which compares kind, path and, if given, the message. The remaining tests cover hashing, sorting
 * and raw names.
 */
#include <gtest/gtest.h>

#include "Vexelo/Model/TimelineAnnotationPreset.h"

namespace vexelo {
namespace {

// Written in the same upper-case form the encoder produces, because tests compare these strings
// directly with encoded JSON.
constexpr const char* idA = "0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9";
constexpr const char* idB = "11111111-2222-4333-8444-555555555555";

// Dereferences the parse result unchecked, so it must only be given valid UUID text.
Uuid uuid(const char* text) {
    return *Uuid::fromString(text);
}

// The path is written with dots between keys, such as "callout._0", and is empty for the top-level
// object. A null description leaves the message unchecked.
struct Failure {
    DecodingError::Kind kind;
    const char* path;
    const char* description = nullptr;
};

// Starts from a parsed JSON value, so the failures it sees come from decoding into T and not from
// malformed text. T cannot be deduced and has to be named in the call.
template <class T>
void expectDecodingError(const JSON& json, const Failure& f) {
    SCOPED_TRACE(json.dump());
    try {
        decodeJSON<T>(json);
        ADD_FAILURE() << "decoded";
    } catch (const DecodingError& e) {
        EXPECT_EQ(e.kind, f.kind) << e.what();
        EXPECT_EQ(codingPathText(e.codingPath), f.path) << e.what();
        // Just the cases about the number of keys pin the message; elsewhere kind and path are
        // enough.
        if (f.description) {
            EXPECT_EQ(e.debugDescription, f.description);
        }
    }
}

const char* const invalidKeys = "Invalid number of keys found, expected one.";

// Annotation styles whose every field differs from the matching preset styles below.
TitleCardStyle titleCard() {
    // The text is content: the preset style below has no such member, so "Intro" must survive when
    // a preset is applied.
    return {.text = "Intro",
            .fontFamily = "Futura",
            .fontSize = 48,
            .fontWeight = TimelineAnnotationFontWeight::bold,
            .textColor = {1, 1, 1, 1},
            .backgroundColor = {0, 0, 0, 1},
            .backgroundOpacity = 0.7,
            .cornerRadius = 12,
            .paddingH = 24,
            .paddingV = 16};
}
// Nine members, all look. Tests count on the nine keys and on a font size of 64 against the
// annotation's 48.
TimelineTitleCardPresetStyle titleCardPreset() {
    return {.fontFamily = "Didot",
            .fontSize = 64,
            .fontWeight = TimelineAnnotationFontWeight::heavy,
            .textColor = {0.1, 0.2, 0.3, 1},
            .backgroundColor = {0.9, 0.8, 0.7, 0.5},
            .backgroundOpacity = 0.4,
            .cornerRadius = 4,
            .paddingH = 40,
            .paddingV = 30};
}
// Title and subtitle are content with no counterpart in the preset; the other eight members have
// one.
LowerThirdStyle lowerThird() {
    return {.title = "Ada",
            .subtitle = "Engineer",
            .fontFamily = "Avenir Next",
            .titleFontSize = 40,
            .subtitleFontSize = 24,
            .fontWeight = TimelineAnnotationFontWeight::semibold,
            .textColor = {1, 1, 1, 1},
            .accentColor = {1, 0.4, 0, 1},
            .backgroundColor = {0, 0, 0, 1},
            .backgroundOpacity = 0.6};
}
TimelineLowerThirdPresetStyle lowerThirdPreset() {
    return {.fontFamily = "Optima",
            .titleFontSize = 44,
            .subtitleFontSize = 20,
            .fontWeight = TimelineAnnotationFontWeight::medium,
            .textColor = {0, 0, 0, 1},
            .accentColor = {0, 0.5, 1, 1},
            .backgroundColor = {1, 1, 1, 1},
            .backgroundOpacity = 0.9};
}
// The text and both arrow target coordinates belong to the annotation. The line's width and colour
// are look and come from the preset.
CalloutStyle callout() {
    return {.text = "Click here",
            .fontFamily = "Helvetica Neue",
            .fontSize = 28,
            .fontWeight = TimelineAnnotationFontWeight::medium,
            .textColor = {0, 0, 0, 1},
            .backgroundColor = {1, 1, 0.8, 1},
            .backgroundOpacity = 1,
            .cornerRadius = 8,
            .arrowTargetX = 0.7,
            .arrowTargetY = 0.2,
            .lineWidth = 3,
            .lineColor = {1, 0, 0, 0.5}};
}
// Nine members, with nothing about where the arrow points.
TimelineCalloutPresetStyle calloutPreset() {
    return {.fontFamily = "Georgia",
            .fontSize = 30,
            .fontWeight = TimelineAnnotationFontWeight::regular,
            .textColor = {1, 1, 1, 1},
            .backgroundColor = {0.2, 0.2, 0.2, 1},
            .backgroundOpacity = 0.8,
            .cornerRadius = 16,
            .lineWidth = 5,
            .lineColor = {0, 1, 0, 1}};
}
// The code is content. Unlike the other text styles here, this one has no font weight, which
// leaves eight members for its preset.
CodeSnippetStyle codeSnippet() {
    return {.code = "let x = 1",
            .fontFamily = "Menlo",
            .fontSize = 22,
            .textColor = {0.9, 0.9, 0.9, 1},
            .backgroundColor = {0.1, 0.1, 0.1, 1},
            .backgroundOpacity = 0.95,
            .cornerRadius = 10,
            .paddingH = 20,
            .paddingV = 14};
}
TimelineCodeSnippetPresetStyle codeSnippetPreset() {
    return {.fontFamily = "Courier New",
            .fontSize = 18,
            .textColor = {0, 1, 0, 1},
            .backgroundColor = {0, 0, 0, 1},
            .backgroundOpacity = 1,
            .cornerRadius = 2,
            .paddingH = 12,
            .paddingV = 8};
}
// The step number and label are content, whereas numberFontSize is look and is replaced by a
// preset.
StepCounterStyle stepCounter() {
    return {.stepNumber = 3,
            .label = "Open settings",
            .fontFamily = "SF Pro Text",
            .fontSize = 26,
            .numberFontSize = 36,
            .fontWeight = TimelineAnnotationFontWeight::heavy,
            .textColor = {1, 1, 1, 1},
            .accentColor = {0.2, 0.6, 1, 1},
            .backgroundColor = {0, 0, 0, 1},
            .backgroundOpacity = 0.7};
}
// Eight members, which is the count the one-member JSON test expects inside "_0".
TimelineStepCounterPresetStyle stepCounterPreset() {
    return {.fontFamily = "Impact",
            .fontSize = 20,
            .numberFontSize = 50,
            .fontWeight = TimelineAnnotationFontWeight::bold,
            .textColor = {0, 0, 0, 1},
            .accentColor = {1, 0, 0, 1},
            .backgroundColor = {1, 1, 1, 1},
            .backgroundOpacity = 0.5};
}
SpotlightStyle spotlight() {
    // Starts from the default and changes the width from 0.34 to 0.5, so this value differs from a
    // plain default spotlight.
    SpotlightStyle s = SpotlightStyle::defaultValue();
    s.width = 0.5;
    return s;
}
// Sets all eleven members of the style, so none is left to a default.
TimelineSpotlightPresetStyle spotlightPreset() {
    return {.shape = TimelineSpotlightShape::ellipse,
            .dimColor = {0.1, 0, 0.2, 1},
            .dimOpacity = 0.3,
            .width = 0.2,
            .height = 0.6,
            .feather = 0.01,
            .cornerRadius = 0.5,
            .strokeEnabled = false,
            .strokeColor = {1, 0, 1, 1},
            .strokeWidth = 0.02,
            .strokeOpacity = 0.1};
}

// The id is fixed, so copies differ only where a test changes them. The fractions .25 and .5 are
// exact in binary, which allows exact comparison of the dates after a trip through JSON.
TimelineAnnotationPreset samplePreset() {
    return {.id = uuid(idA),
            .name = "Title Card Preset",
            .scope = TimelineAnnotationPresetScope::library,
            .kind = {titleCardPreset()},
            .createdAt = Date{700000000.25},
            .updatedAt = Date{700000123.5}};
}

TEST(TimelineAnnotationPresetKind, ApplyingKeepsContentTakesLook) {
    // The result is optional, being empty if the annotation is of another kind, so it is asserted
    // before the variant is opened.
    auto title = TimelineAnnotationPresetKind{titleCardPreset()}.applyingStyle({titleCard()});
    ASSERT_TRUE(title);
    const auto& t = std::get<TitleCardStyle>(title->value);
    EXPECT_EQ(t.text, "Intro");
    EXPECT_EQ(t.fontSize, 64);
    // Reading the look back out compares all the preset's members at once, so the single checks
    // above need not list them.
    EXPECT_EQ((TimelineAnnotationKind{t}.presetKind()),
              (TimelineAnnotationPresetKind{titleCardPreset()}));

    // Shows the split inside one style: the arrow target stays at 0.7, 0.2 while the line width
    // goes from 3 to 5 and the line colour changes.
    auto c = TimelineAnnotationPresetKind{calloutPreset()}.applyingStyle({callout()});
    ASSERT_TRUE(c);
    const auto& cs = std::get<CalloutStyle>(c->value);
    EXPECT_EQ(cs.text, "Click here");
    EXPECT_EQ(cs.arrowTargetX, 0.7);
    EXPECT_EQ(cs.arrowTargetY, 0.2);
    EXPECT_EQ(cs.lineWidth, 5);
    EXPECT_EQ(cs.lineColor, (TimelineRGBAColor{0, 1, 0, 1}));
    EXPECT_EQ(cs.fontFamily, "Georgia");

    auto l = TimelineAnnotationPresetKind{lowerThirdPreset()}.applyingStyle({lowerThird()});
    ASSERT_TRUE(l);
    EXPECT_EQ(std::get<LowerThirdStyle>(l->value).title, "Ada");
    EXPECT_EQ(std::get<LowerThirdStyle>(l->value).subtitle, "Engineer");
    EXPECT_EQ(std::get<LowerThirdStyle>(l->value).accentColor, (TimelineRGBAColor{0, 0.5, 1, 1}));

    // The step stays number 3, while the size that number is drawn at goes from 36 to 50.
    auto s = TimelineAnnotationPresetKind{stepCounterPreset()}.applyingStyle({stepCounter()});
    ASSERT_TRUE(s);
    const auto& ss = std::get<StepCounterStyle>(s->value);
    EXPECT_EQ(ss.stepNumber, 3);
    EXPECT_EQ(ss.label, "Open settings");
    EXPECT_EQ(ss.numberFontSize, 50);

    auto code = TimelineAnnotationPresetKind{codeSnippetPreset()}.applyingStyle({codeSnippet()});
    ASSERT_TRUE(code);
    EXPECT_EQ(std::get<CodeSnippetStyle>(code->value).code, "let x = 1");
    EXPECT_EQ(std::get<CodeSnippetStyle>(code->value).paddingV, 8);

    // The whole look must come back out equal to the preset, including the switched-off stroke; a
    // false value has to be copied like any other.
    auto spot = TimelineAnnotationPresetKind{spotlightPreset()}.applyingStyle({spotlight()});
    ASSERT_TRUE(spot);
    EXPECT_EQ(TimelineAnnotationKind{spot->value}.presetKind(),
              TimelineAnnotationPresetKind{spotlightPreset()});
    EXPECT_EQ(std::get<SpotlightStyle>(spot->value).shape, TimelineSpotlightShape::ellipse);
    EXPECT_FALSE(std::get<SpotlightStyle>(spot->value).strokeEnabled);
}

TEST(TimelineAnnotationPresetKind, NoConversionBetweenKinds) {
    // Both arrays list the kinds in the same order. The loop depends on that, since it expects a
    // match exactly where the indices are equal.
    const TimelineAnnotationPresetKind presets[] = {{titleCardPreset()},   {lowerThirdPreset()},
                                                    {calloutPreset()},     {codeSnippetPreset()},
                                                    {stepCounterPreset()}, {spotlightPreset()}};
    const TimelineAnnotationKind kinds[] = {{titleCard()},   {lowerThird()},  {callout()},
                                            {codeSnippet()}, {stepCounter()}, {spotlight()}};
    // Tries all 36 pairs: the 6 with equal indices give a value and the other 30 give none, even
    // where two styles share many members.
    for (std::size_t p = 0; p < 6; ++p)
        for (std::size_t k = 0; k < 6; ++k)
            EXPECT_EQ(presets[p].applyingStyle(kinds[k]).has_value(), p == k) << p << " on " << k;
}

// Covers both directions. Applying an annotation's own look changes nothing, and a foreign look
// that was applied can be read back unchanged. The three arrays must keep the same order.
TEST(TimelineAnnotationPresetKind, PresetKindAndApplyingAreInverse) {
    const TimelineAnnotationPresetKind presets[] = {{titleCardPreset()},   {lowerThirdPreset()},
                                                    {calloutPreset()},     {codeSnippetPreset()},
                                                    {stepCounterPreset()}, {spotlightPreset()}};
    const TimelineAnnotationKind kinds[] = {{titleCard()},   {lowerThird()},  {callout()},
                                            {codeSnippet()}, {stepCounter()}, {spotlight()}};
    const TimelineAnnotationPresetCategory categories[] = {
        TimelineAnnotationPresetCategory::titleCard,
        TimelineAnnotationPresetCategory::lowerThird,
        TimelineAnnotationPresetCategory::callout,
        TimelineAnnotationPresetCategory::codeSnippet,
        TimelineAnnotationPresetCategory::stepCounter,
        TimelineAnnotationPresetCategory::spotlight};
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(rawValue(categories[i]));
        const TimelineAnnotationKind& k = kinds[i];
        TimelineAnnotationPresetKind own = k.presetKind();
        EXPECT_EQ(own.category(), categories[i]);
        EXPECT_EQ(own.applyingStyle(k), k);
        auto applied = presets[i].applyingStyle(k);
        ASSERT_TRUE(applied);
        EXPECT_EQ(applied->presetKind(), presets[i]);
        // Guards the fixtures: if a preset looked like its annotation, the checks above would pass
        // even when applying did nothing.
        EXPECT_NE(*applied, k);
    }
    // The snippet's preset kind carries its look and no code.
    auto code = std::get<TimelineCodeSnippetPresetStyle>(
        TimelineAnnotationKind{codeSnippet()}.presetKind().value);
    EXPECT_EQ(code.fontFamily, "Menlo");
    EXPECT_EQ(code.backgroundOpacity, 0.95);
    EXPECT_EQ(code.paddingH, 20);
    // Also checks the written form, so the snippet's code cannot leak into a stored preset.
    EXPECT_FALSE(encodeJSON(code).contains("code"));
}

TEST(TimelineAnnotationPresetKind, OneMemberForm) {
    using K = DecodingError::Kind;
    const JSON calloutJSON = encodeJSON(calloutPreset());
    const JSON titleJSON = encodeJSON(titleCardPreset());

    // The kind is an object with one known key whose value sits under "_0". The unknown key
    // "comment" does not count towards that one.
    auto c = decodeJSON<TimelineAnnotationPresetKind>(
        {{"callout", {{"_0", calloutJSON}}}, {"comment", "mine"}});
    EXPECT_EQ(c, TimelineAnnotationPresetKind{calloutPreset()});

    // Two known keys are ambiguous and fail, even though both values would decode.
    expectDecodingError<TimelineAnnotationPresetKind>(
        {{"callout", {{"_0", calloutJSON}}}, {"titleCard", {{"_0", titleJSON}}}},
        {K::typeMismatch, "", invalidKeys});
    expectDecodingError<TimelineAnnotationPresetKind>(JSON::object(),
                                                      {K::typeMismatch, "", invalidKeys});
    // Two members are present, but neither is a known key since "Callout" has the wrong case. The
    // count is therefore zero and the error is the same as for an empty object.
    expectDecodingError<TimelineAnnotationPresetKind>({{"note", 1}, {"Callout", 2}},
                                                      {K::typeMismatch, "", invalidKeys});
    // An absent "_0" is reported at its container, "callout"; a "_0" of the wrong type is reported
    // one level deeper, at "callout._0".
    expectDecodingError<TimelineAnnotationPresetKind>({{"callout", JSON::object()}},
                                                      {K::keyNotFound, "callout"});
    expectDecodingError<TimelineAnnotationPresetKind>({{"callout", {{"_0", 3}}}},
                                                      {K::typeMismatch, "callout._0"});

    JSON written = encodeJSON(TimelineAnnotationPresetKind{stepCounterPreset()});
    EXPECT_EQ(written, (JSON{{"stepCounter", {{"_0", encodeJSON(stepCounterPreset())}}}}));
    EXPECT_EQ(written["stepCounter"]["_0"].size(), 8u);
}

TEST(TimelineAnnotationPresetStyles, RequiredKeysAndSpotlightDefaults) {
    using K = DecodingError::Kind;
    JSON title = encodeJSON(titleCardPreset());
    EXPECT_EQ(title.size(), 9u);
    EXPECT_EQ(decodeJSON<TimelineTitleCardPresetStyle>(title), titleCardPreset());
    // The text styles have no defaults for reading: a single absent key fails the decode, and the
    // path names the enclosing object, here the top level.
    title.erase("paddingV");
    expectDecodingError<TimelineTitleCardPresetStyle>(title, {K::keyNotFound, ""});
    JSON lower = encodeJSON(lowerThirdPreset());
    // For a required key null is not the same as absent: it gives valueNotFound, and the path
    // includes the key.
    lower["fontFamily"] = nullptr;
    expectDecodingError<TimelineLowerThirdPresetStyle>(lower, {K::valueNotFound, "fontFamily"});
    EXPECT_EQ(encodeJSON(calloutPreset()).size(), 9u);
    EXPECT_EQ(encodeJSON(codeSnippetPreset()).size(), 8u);

    // The empty object is the whole default spotlight, all eleven fields.
    auto spot = decodeJSON<TimelineSpotlightPresetStyle>(JSON::object());
    // Applying the decoded preset to a blank style compares all its members with the default in
    // one step.
    EXPECT_EQ(TimelineAnnotationPresetKind{spot}.applyingStyle({SpotlightStyle{}}),
              TimelineAnnotationKind{SpotlightStyle::defaultValue()});
    EXPECT_EQ(spot.dimOpacity, 0.58);
    EXPECT_EQ(spot.strokeColor, (TimelineRGBAColor{1, 1, 1, 1}));
    EXPECT_TRUE(spot.strokeEnabled);
    // Null and absent both take the default here, so dimOpacity is 0.58 and width 0.34, while the
    // members given keep their values. Writing then spells out all eleven.
    auto partial = decodeJSONText<TimelineSpotlightPresetStyle>(
        R"({"shape":"ellipse","dimOpacity":null,"strokeWidth":0.01})");
    EXPECT_EQ(partial.shape, TimelineSpotlightShape::ellipse);
    EXPECT_EQ(partial.dimOpacity, 0.58);
    EXPECT_EQ(partial.strokeWidth, 0.01);
    EXPECT_EQ(partial.width, 0.34);
    EXPECT_EQ(encodeJSON(partial).size(), 11u);
    // Defaults fill in for absent or null members only; an unknown shape name is still an error.
    expectDecodingError<TimelineSpotlightPresetStyle>(JSON{{"shape", "circle"}},
                                                      {K::dataCorrupted, "shape"});
}

TEST(TimelineAnnotationPreset, JSONForm) {
    using K = DecodingError::Kind;
    TimelineAnnotationPreset p = samplePreset();
    JSON j = encodeJSON(p);
    EXPECT_EQ(j.size(), 6u);
    EXPECT_EQ(j["id"], idA);
    EXPECT_EQ(j["scope"], "library");
    // Dates are written as plain numbers, the same values the fixture gave to Date, and not as
    // text.
    EXPECT_EQ(j["createdAt"], 700000000.25);
    EXPECT_EQ(j["updatedAt"], 700000123.5);
    EXPECT_TRUE(j["kind"].contains("titleCard"));
    EXPECT_EQ(decodeJSON<TimelineAnnotationPreset>(j), p);

    JSON extra = j;
    // Unknown members are ignored, so a preset with additional keys still decodes to the same
    // value.
    extra["color"] = "red";
    EXPECT_EQ(decodeJSON<TimelineAnnotationPreset>(extra), p);

    // All six keys are required. The pair of checks shows the two ways to fail: an absent key has
    // the empty path of the object, and a null one has the path of the key itself.
    for (const char* key : {"id", "name", "scope", "kind", "createdAt", "updatedAt"}) {
        JSON missing = j;
        missing.erase(key);
        expectDecodingError<TimelineAnnotationPreset>(missing, {K::keyNotFound, ""});
        JSON null = j;
        null[key] = nullptr;
        expectDecodingError<TimelineAnnotationPreset>(null, {K::valueNotFound, key});
    }
    // Scope names must match exactly, including case, and an unknown one fails the decode instead
    // of falling back to a scope.
    for (const char* scope : {"Project", "LIBRARY", "global", ""}) {
        JSON bad = j;
        bad["scope"] = scope;
        expectDecodingError<TimelineAnnotationPreset>(bad, {K::dataCorrupted, "scope"});
    }
    JSON badKind = j;
    // The path runs through the whole nesting and stops at the object that lacks the key, so it
    // ends in "_0" and not in "fontSize".
    badKind["kind"]["titleCard"]["_0"].erase("fontSize");
    expectDecodingError<TimelineAnnotationPreset>(badKind, {K::keyNotFound, "kind.titleCard._0"});
    JSON badDate = j;
    badDate["createdAt"] = "2024-01-01";
    expectDecodingError<TimelineAnnotationPreset>(badDate, {K::typeMismatch, "createdAt"});
}

// Changes one member at a time and resets b from a in between, so each inequality is due to that
// member alone.
TEST(TimelineAnnotationPreset, EqualityAndHashing) {
    TimelineAnnotationPreset a = samplePreset();
    TimelineAnnotationPreset b = a;
    EXPECT_EQ(hashValue(a), hashValue(b));
    b.scope = TimelineAnnotationPresetScope::project;
    EXPECT_NE(a, b);
    EXPECT_NE(hashValue(a), hashValue(b));
    b = a;
    // At this magnitude neighbouring doubles are about 1.2e-7 apart, so adding 0.001 does change
    // the stored date.
    b.updatedAt.timeIntervalSinceReferenceDate += 0.001;
    EXPECT_NE(a, b);
    EXPECT_NE(hashValue(a), hashValue(b));
    b = a;
    // Reaches into the variant: a padding of 41 instead of 40 must show in the equality and hash
    // of the whole preset.
    std::get<TimelineTitleCardPresetStyle>(b.kind.value).paddingH = 41;
    EXPECT_NE(a, b);
    EXPECT_NE(hashValue(a), hashValue(b));
}

// The entries share one id and differ only in name and date, so the order can depend on nothing
// but the date and the starting position.
TEST(TimelineAnnotationPreset, SortLatestFirstIsStable) {
    auto preset = [](const char* name, double updatedAt) {
        TimelineAnnotationPreset p = samplePreset();
        p.name = name;
        p.updatedAt = Date{updatedAt};
        return p;
    };
    std::vector<TimelineAnnotationPreset> list{preset("a", 10), preset("b", 30), preset("c", 30),
                                               preset("d", 5), preset("e", 30)};
    sortAnnotationPresetsLatestFirst(list);
    std::vector<std::string> names;
    for (const auto& p : list) names.push_back(p.name);
    // b, c and e tie at 30 and stay in that order ahead of a (10) and d (5). An unstable sort
    // could shuffle the three.
    EXPECT_EQ(names, (std::vector<std::string>{"b", "c", "e", "a", "d"}));
}

TEST(TimelineAnnotationPresetEnums, RawValuesAreExact) {
    using C = TimelineAnnotationPresetCategory;
    using S = TimelineAnnotationPresetScope;
    // The order is checked along with the names, since allCases returns a sequence.
    EXPECT_EQ(allCases<C>(), (std::vector<C>{C::titleCard, C::lowerThird, C::callout,
                                             C::codeSnippet, C::stepCounter, C::spotlight}));
    EXPECT_EQ(enumFromRawValue<C>("stepCounter"), C::stepCounter);
    EXPECT_FALSE(enumFromRawValue<C>("StepCounter"));
    EXPECT_FALSE(enumFromRawValue<C>("step_counter"));
    EXPECT_EQ(allCases<S>(), (std::vector<S>{S::project, S::library}));
    EXPECT_EQ(enumFromRawValue<S>("project"), S::project);
    EXPECT_FALSE(enumFromRawValue<S>("Library"));
}

TEST(TimelineAnnotationDefaultPresets, JSONFormAndAccessors) {
    using C = TimelineAnnotationPresetCategory;
    const auto& empty = TimelineAnnotationDefaultPresets::empty();
    EXPECT_TRUE(empty.isEmpty());
    // Compares addresses: both accessors must return the same object, not just equal ones.
    EXPECT_EQ(&TimelineAnnotationDefaultPresets::defaultValue(), &empty);
    // Unset ids are left out and not written as null, although null is accepted when reading.
    EXPECT_EQ(encodeJSON(empty), JSON::object());
    EXPECT_EQ(decodeJSONText<TimelineAnnotationDefaultPresets>("{}"), empty);
    EXPECT_EQ(decodeJSONText<TimelineAnnotationDefaultPresets>(R"({"calloutPresetID":null})"),
              empty);

    // Each category reads and writes its own field and leaves the other five alone.
    const std::pair<C, const char*> fields[] = {
        {C::titleCard, "titleCardPresetID"},     {C::lowerThird, "lowerThirdPresetID"},
        {C::callout, "calloutPresetID"},         {C::codeSnippet, "codeSnippetPresetID"},
        {C::stepCounter, "stepCounterPresetID"}, {C::spotlight, "spotlightPresetID"},
    };
    // For each category one id is set, then all six getters are queried, and only the chosen one
    // may return it. A category wired to another's field would fail here or in the JSON key check.
    for (auto [category, key] : fields) {
        SCOPED_TRACE(key);
        TimelineAnnotationDefaultPresets d;
        d.setPresetID(uuid(idA), category);
        EXPECT_FALSE(d.isEmpty());
        EXPECT_EQ(encodeJSON(d), (JSON{{key, idA}}));
        for (auto [other, _] : fields)
            EXPECT_EQ(d.presetID(other),
                      other == category ? std::optional(uuid(idA)) : std::nullopt);
        EXPECT_EQ(decodeJSON<TimelineAnnotationDefaultPresets>(JSON{{key, idA}}), d);
        // Setting no value clears the field, which makes the object empty again.
        d.setPresetID(std::nullopt, category);
        EXPECT_TRUE(d.isEmpty());
    }

    // The same id may stand in two categories, and a second set replaces the first. Clearing
    // codeSnippet must leave titleCard alone, even though both hold idA at that point.
    TimelineAnnotationDefaultPresets d;
    d.setPresetID(uuid(idA), C::titleCard);
    d.setPresetID(uuid(idB), C::codeSnippet);
    d.setPresetID(uuid(idA), C::codeSnippet);
    EXPECT_EQ(d.titleCardPresetID, uuid(idA));
    EXPECT_EQ(d.codeSnippetPresetID, uuid(idA));
    d.setPresetID(std::nullopt, C::codeSnippet);
    EXPECT_EQ(d.titleCardPresetID, uuid(idA));
    EXPECT_FALSE(d.codeSnippetPresetID);

    TimelineAnnotationDefaultPresets e;
    // Writes the members directly instead of through the setter, so the JSON round trip does not
    // depend on setPresetID.
    e.titleCardPresetID = uuid(idA);
    e.spotlightPresetID = uuid(idB);
    EXPECT_EQ(decodeJSON<TimelineAnnotationDefaultPresets>(encodeJSON(e)), e);
    TimelineAnnotationDefaultPresets f = e;
    // Both objects have the same fields filled, so the difference in equality and hash comes from
    // the id's value and not from its presence.
    f.spotlightPresetID = uuid(idA);
    EXPECT_NE(e, f);
    EXPECT_NE(hashValue(e), hashValue(f));

    // Null means unset, but text that is no UUID is an error at its key and is not dropped
    // silently.
    expectDecodingError<TimelineAnnotationDefaultPresets>(
        JSON{{"spotlightPresetID", "nope"}},
        {DecodingError::Kind::dataCorrupted, "spotlightPresetID"});
}

}  // namespace
}  // namespace vexelo

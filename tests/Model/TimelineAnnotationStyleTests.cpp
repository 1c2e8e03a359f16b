/*
 * Pins the JSON form, equality, hashing and font lists of the annotation style records. Most cases
 * encode a filled record, check key counts and raw strings, then decode it and compare with the
 * start. Failing cases change one key and hand the decode as a lambda to a shared helper, which
 * compares error kind and coding path. The spotlight style fills absent or null keys from its
 * default value, while the title card rejects both. The font family list is kept for the whole
 * process once built, so the test that installs its own source must be the first code to ask for
 * that list.
 */
#include <gtest/gtest.h>

#include "Vexelo/Model/TimelineAnnotationStyle.h"

namespace vexelo {
namespace {

// A missing key is reported at its container, naming the key.
void expectDecodingError(const std::function<void()>& decode, DecodingError::Kind kind,
                         std::string_view path, std::string_view missingKey = {}) {
    // Only DecodingError is caught here. Any other exception leaves the helper and fails the
    // calling test.
    try {
        decode();
        // Reached only when decode returns normally, so input that is wrongly accepted is reported
        // instead of passing with no check made.
        ADD_FAILURE() << "decoded";
    } catch (const DecodingError& e) {
        EXPECT_EQ(e.kind, kind) << e.what();
        // An empty path stands for the root value. A null key has itself as the path, unlike a
        // missing one.
        EXPECT_EQ(codingPathText(e.codingPath), path) << e.what();
        // With no missingKey given, expectedType is not looked at, so calls for the other kinds
        // can leave the argument out.
        if (!missingKey.empty()) {
            EXPECT_EQ(e.expectedType, missingKey);
        }
    }
}

// Designated initializers must follow the order in which the struct declares its members, so
// reordering them there breaks this code. Each call returns a new value, which lets a test change
// its copy and still compare with an unchanged card.
TitleCardStyle sampleTitleCard() {
    return {.text = "Welcome",
            .fontFamily = "Futura",
            .fontSize = 48,
            .fontWeight = TimelineAnnotationFontWeight::semibold,
            .textColor = {1, 1, 1, 1},
            .backgroundColor = {0.1, 0.2, 0.3, 0.9},
            .backgroundOpacity = 0.75,
            .cornerRadius = 12,
            .paddingH = 24,
            .paddingV = 16};
}

TEST(SpotlightStyle, DefaultValue) {
    const SpotlightStyle& d = SpotlightStyle::defaultValue();
    EXPECT_EQ(d.shape, TimelineSpotlightShape::roundedRect);
    EXPECT_EQ(d.dimColor, (TimelineRGBAColor{0, 0, 0, 1}));
    // These comparisons of doubles are exact. They hold because the same decimal literal gives the
    // same double on both sides.
    EXPECT_EQ(d.dimOpacity, 0.58);
    EXPECT_EQ(d.width, 0.34);
    EXPECT_EQ(d.height, 0.24);
    EXPECT_EQ(d.feather, 0.08);
    EXPECT_EQ(d.cornerRadius, 0.04);
    EXPECT_TRUE(d.strokeEnabled);
    EXPECT_EQ(d.strokeColor, (TimelineRGBAColor{1, 1, 1, 1}));
    EXPECT_EQ(d.strokeWidth, 0.006);
    EXPECT_EQ(d.strokeOpacity, 0.9);
    // A second call gives the same address: the default is one shared object, not a new copy per
    // call.
    EXPECT_EQ(&SpotlightStyle::defaultValue(), &d);
}

TEST(SpotlightStyle, MissingOrNullKeysComeFromTheDefault) {
    EXPECT_EQ(decodeJSONText<SpotlightStyle>("{}"), SpotlightStyle::defaultValue());

    // Two keys are given, so the other nine of the eleven must come from the default. The default
    // has strokeEnabled true, so a decoder that took false for absent would fail here.
    auto s = decodeJSONText<SpotlightStyle>(R"({"shape":"ellipse","strokeEnabled":false})");
    SpotlightStyle expected = SpotlightStyle::defaultValue();
    expected.shape = TimelineSpotlightShape::ellipse;
    expected.strokeEnabled = false;
    EXPECT_EQ(s, expected);

    // Null counts as absent, so dimOpacity falls back to 0.58, while width keeps the given 0.5 and
    // the unknown key is ignored.
    auto n = decodeJSONText<SpotlightStyle>(R"({"dimOpacity":null,"width":0.5,"extra":1})");
    EXPECT_EQ(n.dimOpacity, 0.58);
    EXPECT_EQ(n.width, 0.5);

    // Every key is written, also those filled from the default.
    JSON written = encodeJSON(s);
    EXPECT_EQ(written.size(), 11u);
    EXPECT_EQ(written["shape"], "ellipse");
    EXPECT_EQ(written["strokeEnabled"], false);
    EXPECT_EQ(written["dimOpacity"], 0.58);
    EXPECT_EQ(decodeJSON<SpotlightStyle>(written), s);
}

TEST(SpotlightStyle, PresentValuesAreStillChecked) {
    using K = DecodingError::Kind;
    // The default stands in for absence only. A present string must be a known raw value, and case
    // matters: "ellipse" decodes, "Ellipse" does not.
    expectDecodingError([] { decodeJSONText<SpotlightStyle>(R"({"shape":"circle"})"); },
                        K::dataCorrupted, "shape");
    expectDecodingError([] { decodeJSONText<SpotlightStyle>(R"({"shape":"Ellipse"})"); },
                        K::dataCorrupted, "shape");
    expectDecodingError([] { decodeJSONText<SpotlightStyle>(R"({"feather":"soft"})"); },
                        K::typeMismatch, "feather");
    // Numbers are not converted to booleans, so 1 is a type mismatch and not true.
    expectDecodingError([] { decodeJSONText<SpotlightStyle>(R"({"strokeEnabled":1})"); },
                        K::typeMismatch, "strokeEnabled");
    // The fallback does not reach inside a colour: once dimColor is present it must be complete.
    // With only r given, the error sits at dimColor and names g.
    expectDecodingError([] { decodeJSONText<SpotlightStyle>(R"({"dimColor":{"r":0}})"); },
                        K::keyNotFound, "dimColor", "g");
    expectDecodingError([] { decodeJSONText<SpotlightStyle>("[]"); }, K::typeMismatch, "");
}

TEST(TitleCardStyle, EveryKeyRequiredUnknownKeysDropped) {
    JSON j = encodeJSON(sampleTitleCard());
    EXPECT_EQ(j.size(), 10u);
    EXPECT_EQ(j["fontWeight"], "semibold");
    EXPECT_EQ(decodeJSON<TitleCardStyle>(j), sampleTitleCard());

    JSON extra = j;
    extra["shadow"] = true;
    // Comparing the encoded JSON, not just the structs, shows that the unknown key does not
    // survive a read and write.
    EXPECT_EQ(encodeJSON(decodeJSON<TitleCardStyle>(extra)), j);

    using K = DecodingError::Kind;
    for (const auto& item : j.items()) {
        const std::string key = item.key();
        // Adds the key to every failure message in this pass; otherwise all ten keys would report
        // from the same lines.
        SCOPED_TRACE(key);
        // Both variants start from a fresh copy of j, so one broken key never hides the effect of
        // another.
        JSON missing = j;
        missing.erase(key);
        expectDecodingError([&] { decodeJSON<TitleCardStyle>(missing); }, K::keyNotFound, "", key);
        JSON null = j;
        null[key] = nullptr;
        expectDecodingError([&] { decodeJSON<TitleCardStyle>(null); }, K::valueNotFound, key);
    }
    JSON badWeight = j;
    badWeight["fontWeight"] = "Bold";
    expectDecodingError([&] { decodeJSON<TitleCardStyle>(badWeight); }, K::dataCorrupted,
                        "fontWeight");
}

TEST(TextStyles, RoundTripWithEveryKey) {
    // The two font sizes differ, 40 and 24, so a decoder that reads one from the other's key fails
    // the comparison below.
    LowerThirdStyle lower{.title = "Ada",
                          .subtitle = "Engineer",
                          .fontFamily = "Avenir Next",
                          .titleFontSize = 40,
                          .subtitleFontSize = 24,
                          .fontWeight = TimelineAnnotationFontWeight::bold,
                          .textColor = {1, 1, 1, 1},
                          .accentColor = {1, 0.4, 0, 1},
                          .backgroundColor = {0, 0, 0, 1},
                          .backgroundOpacity = 0.6};
    CalloutStyle callout{.text = "Click here",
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
    CodeSnippetStyle code{.code = "let x = 1\nprint(x)",
                          .fontFamily = "Menlo",
                          .fontSize = 22,
                          .textColor = {0.9, 0.9, 0.9, 1},
                          .backgroundColor = {0.1, 0.1, 0.1, 1},
                          .backgroundOpacity = 0.95,
                          .cornerRadius = 10,
                          .paddingH = 20,
                          .paddingV = 14};
    StepCounterStyle step{.stepNumber = 3,
                          .label = "Open settings",
                          .fontFamily = "SF Pro Text",
                          .fontSize = 26,
                          .numberFontSize = 36,
                          .fontWeight = TimelineAnnotationFontWeight::heavy,
                          .textColor = {1, 1, 1, 1},
                          .accentColor = {0.2, 0.6, 1, 1},
                          .backgroundColor = {0, 0, 0, 1},
                          .backgroundOpacity = 0.7};

    JSON l = encodeJSON(lower), c = encodeJSON(callout), s = encodeJSON(code), n = encodeJSON(step);
    // The counts pin the set of keys. Adding or dropping a field in one of these records means
    // changing its number here.
    EXPECT_EQ(l.size(), 10u);
    EXPECT_EQ(c.size(), 12u);
    EXPECT_EQ(s.size(), 9u);
    EXPECT_EQ(n.size(), 10u);
    EXPECT_FALSE(s.contains("fontWeight"));
    // The number type is checked on its own because the JSON library treats 3 and 3.0 as equal, so
    // a comparison of values would not notice a floating point number.
    EXPECT_TRUE(n["stepNumber"].is_number_integer());
    EXPECT_EQ(decodeJSON<LowerThirdStyle>(l), lower);
    EXPECT_EQ(decodeJSON<CalloutStyle>(c), callout);
    EXPECT_EQ(decodeJSON<CodeSnippetStyle>(s), code);
    EXPECT_EQ(decodeJSON<StepCounterStyle>(n), step);

    // Changes n in place, so this must stay after its round trip check. 1.5 is a number, but not a
    // whole one, which makes it corrupted data and not a type mismatch.
    n["stepNumber"] = 1.5;
    expectDecodingError([&] { decodeJSON<StepCounterStyle>(n); },
                        DecodingError::Kind::dataCorrupted, "stepNumber");
    c.erase("arrowTargetY");
    expectDecodingError([&] { decodeJSON<CalloutStyle>(c); }, DecodingError::Kind::keyNotFound, "",
                        "arrowTargetY");
}

TEST(TextStyles, EqualityAndHashingHaveNoTolerance) {
    TitleCardStyle a = sampleTitleCard();
    TitleCardStyle b = a;
    // The alpha moves from 0.9 by only 0.0000001, a step that a comparison with a small tolerance
    // would miss.
    b.backgroundColor.a = 0.8999999;
    EXPECT_NE(a, b);
    // Different values may share a hash in principle. The check holds for these inputs and shows
    // that the nested colour takes part in the hash.
    EXPECT_NE(hashValue(a), hashValue(b));
    b = a;
    // Zero and minus zero compare equal but differ in their bits. The hash must treat them alike,
    // or equal records would get different hashes.
    b.cornerRadius = -0.0;
    a.cornerRadius = 0;
    EXPECT_EQ(a, b);
    EXPECT_EQ(hashValue(a), hashValue(b));
    b.fontWeight = TimelineAnnotationFontWeight::bold;
    EXPECT_NE(a, b);
    EXPECT_NE(hashValue(a), hashValue(b));
}

TEST(TimelineAnnotationFontWeight, RawValuesAndTraits) {
    using W = TimelineAnnotationFontWeight;
    // The order counts too: the cases run from lightest to heaviest.
    EXPECT_EQ(allCases<W>(),
              (std::vector<W>{W::regular, W::medium, W::semibold, W::bold, W::heavy}));
    EXPECT_EQ(enumFromRawValue<W>("bold"), W::bold);
    // An unknown raw value gives an empty result here; it becomes a DecodingError only when a
    // record is decoded.
    EXPECT_FALSE(enumFromRawValue<W>("Bold"));
    EXPECT_FALSE(enumFromRawValue<W>("black"));
    const std::pair<W, double> traits[] = {
        {W::regular, 0.0}, {W::medium, 0.23}, {W::semibold, 0.3}, {W::bold, 0.4}, {W::heavy, 0.56}};
    for (auto [w, trait] : traits) EXPECT_EQ(fontWeightTrait(w), trait) << rawValue(w);

    using S = TimelineSpotlightShape;
    EXPECT_EQ(allCases<S>(), (std::vector<S>{S::roundedRect, S::ellipse}));
    EXPECT_EQ(enumFromRawValue<S>("ellipse"), S::ellipse);
    EXPECT_FALSE(enumFromRawValue<S>("circle"));
}

TEST(AnnotationFontFamilies, PreferredFirstThenTheRestSorted) {
    struct Row {
        const char* name;
        std::vector<std::string> installed;
        std::vector<std::string> expected;
    };
    // By code point Z is 90 and z is 122, so "Zapfino" comes before "zapf", and É at 201 follows
    // both. In the third row Impact leads although "Futura Bold" sorts before it, because only
    // Impact is a preferred name; "menlo" does not count as Menlo.
    const Row rows[] = {
        {"none preferred: sorted by code point, upper case first",
         {"zapf", "Arial", "Zapfino", "Éclat", "Bitstream"},
         {"Arial", "Bitstream", "Zapfino", "zapf", "Éclat"}},
        {"preferred in their fixed order, whatever the installed order",
         {"Noto Sans", "Menlo", "DejaVu Sans", "Futura"},
         {"Futura", "Menlo", "DejaVu Sans", "Noto Sans"}},
        {"preferred names match exactly",
         {"menlo", "Futura Bold", "Impact"},
         {"Impact", "Futura Bold", "menlo"}},
        {"nothing installed", {}, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(orderedAnnotationFontFamilies(r.installed), r.expected);
    }
    EXPECT_EQ(preferredAnnotationFontFamilies.front(), "SF Pro Display");
    EXPECT_EQ(preferredAnnotationFontFamilies.back(), "Impact");
}

TEST(AnnotationFontFamilies, BuiltOnceFromTheInstalledSource) {
    int calls = 0;
    // The lambda holds a reference to a local counter, so it must not be called after this test
    // ends. It is replaced further down.
    setInstalledFontFamiliesSource([&] {
        ++calls;
        return std::vector<std::string>{"Ubuntu", "Georgia", "Cantarell", "Didot"};
    });
    // Didot and Georgia precede Cantarell although C sorts before D, which shows them being placed
    // as preferred names.
    const std::vector<std::string> expected{"Didot", "Georgia", "Cantarell", "Ubuntu"};
    EXPECT_EQ(annotationFontFamilies(), expected);
    // Setting another source after the first read changes nothing: the list already built is
    // returned and "Later Font" does not appear.
    setInstalledFontFamiliesSource([] { return std::vector<std::string>{"Later Font"}; });
    EXPECT_EQ(annotationFontFamilies(), expected);
    EXPECT_EQ(calls, 1);
    // The source is global, so it is cleared to keep it from outliving the test.
    setInstalledFontFamiliesSource(nullptr);
}

}  // namespace
}  // namespace vexelo

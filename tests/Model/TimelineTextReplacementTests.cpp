/*
 * Covers overlays that replace on-screen text: their JSON form, the exact error and path for bad
 * input, and the values derived from their fields. Nearly every overlay starts from overlayJSON,
 * which is decoded and then altered. Derived values follow a fallback order: the title and the
 * anchor region take the first source that has something to offer, and the effective style lays
 * the overrides over the sampled style field by field.
 */
#include <gtest/gtest.h>

#include "../Support/DecodingExpectations.h"
#include "Vexelo/Model/TimelineTextReplacement.h"

namespace vexelo {
namespace timeline_text_replacement_tests {
namespace {

// Any valid UUID would do; the tests compare overlays with their own copies and never look at this
// text.
constexpr const char* idText = "B7E2D9C4-1A35-4F68-8E0B-93C2A5D7F146";

// A braced list of key and value pairs becomes a JSON object. The values are doubles, so a
// rectangle compares equal after a round trip.
JSON rectJSON(double x, double y, double w, double h) {
    return {{"x", x}, {"y", y}, {"width", w}, {"height", h}};
}

// All eight keys are required, as the case without cornerRadius shows further down. Every value
// here differs from the full override set used for the effective style, so a field that isn't
// overridden there would be noticed.
JSON styleJSON() {
    return {{"fontFamily", "sfProDisplay"},
            {"fontSize", 0.02},
            {"fontWeight", "semibold"},
            {"textColor", {{"r", 1.0}, {"g", 1.0}, {"b", 1.0}, {"a", 1.0}}},
            {"backgroundColor", {{"r", 0.1}, {"g", 0.1}, {"b", 0.12}, {"a", 1.0}}},
            {"backgroundOpacity", 0.95},
            {"padding", 0.004},
            {"cornerRadius", 0.003}};
}

// An overlay with only its required keys.
JSON overlayJSON() {
    // The overrides are required as an object even when nothing is overridden. The sample gives
    // only its time and region, which leaves its source and confidence to be filled on decoding.
    return {{"id", idText},
            {"start", 2.0},
            {"end", 6.0},
            {"representativeTime", 3.0},
            {"region", rectJSON(0.1, 0.1, 0.2, 0.04)},
            {"replacementText", "jane@example.com"},
            {"sampledStyle", styleJSON()},
            {"styleOverrides", JSON::object()},
            {"samples", JSON::array({{{"t", 3.0}, {"region", rectJSON(0.1, 0.1, 0.2, 0.04)}}})},
            {"confidence", 0.9}};
}

TEST(TimelineTextReplacementOverlay, OptionalKeysAndRoundTrip) {
    auto o = decodeJSON<TimelineTextReplacementOverlay>(overlayJSON());
    EXPECT_FALSE(o.lockedRegion);
    EXPECT_FALSE(o.sourceText);
    EXPECT_FALSE(o.userLabel);
    EXPECT_FALSE(o.anchorTime);
    EXPECT_FALSE(o.samplesSmoothingVersion);
    // This must stop the test on failure, since the next lines index the first sample.
    ASSERT_EQ(o.samples.size(), 1u);
    EXPECT_EQ(o.samples[0].source, TimelineRedactionSampleSource::anchor);  // sample's own default
    // 1.0 is the sample's default; the overlay's own 0.9 isn't handed down to it.
    EXPECT_EQ(o.samples[0].confidence, 1.0);
    JSON written = encodeJSON(o);
    EXPECT_EQ(written.size(), 10u);
    EXPECT_EQ(written["styleOverrides"], JSON::object());
    EXPECT_EQ(decodeJSON<TimelineTextReplacementOverlay>(written), o);

    o.lockedRegion = TimelineNormalizedRect{0, 0, 0.5, 0.1};
    o.sourceText = "john@example.com";
    o.userLabel = "Email";
    o.anchorTime = 3.0;
    o.samplesSmoothingVersion = 2;
    o.styleOverrides.offsetY = -0.01;
    JSON full = encodeJSON(o);
    // Ten required keys plus the five optional ones just set. The offset adds none, because it is
    // written inside styleOverrides.
    EXPECT_EQ(full.size(), 15u);
    EXPECT_EQ(full["samplesSmoothingVersion"], 2);
    EXPECT_EQ(full["styleOverrides"], JSON::parse(R"({"offsetY":-0.01})"));
    auto back = decodeJSON<TimelineTextReplacementOverlay>(full);
    EXPECT_EQ(back, o);
    EXPECT_EQ(hashValue(back), hashValue(o));

    // The smoothing version takes part in equality and hash, so overlays that look the same but
    // differ in it aren't interchangeable.
    auto other = o;
    other.samplesSmoothingVersion.reset();
    EXPECT_NE(other, o);
    EXPECT_NE(hashValue(other), hashValue(o));
}

TEST(TimelineTextReplacementOverlay, DecodingFailures) {
    // The expected path is empty because a missing key is reported at the object that should hold
    // it, here the root.
    for (const char* key : {"representativeTime", "samples", "styleOverrides", "confidence",
                            "replacementText", "sampledStyle"}) {
        SCOPED_TRACE(key);
        JSON j = overlayJSON();
        j.erase(key);
        expectDecodingError<TimelineTextReplacementOverlay>(j, DecodingError::Kind::keyNotFound,
                                                            "");
    }

    JSON styleWithoutRadius = overlayJSON();
    styleWithoutRadius["sampledStyle"].erase("cornerRadius");
    // The same rule one level down: the path names sampledStyle, not cornerRadius. A key that is
    // present with a bad value is named itself, as in the next two cases.
    expectDecodingError<TimelineTextReplacementOverlay>(
        styleWithoutRadius, DecodingError::Kind::keyNotFound, "sampledStyle");

    JSON wrongCase = overlayJSON();
    wrongCase["sampledStyle"]["fontFamily"] = "SFProDisplay";
    expectDecodingError<TimelineTextReplacementOverlay>(
        wrongCase, DecodingError::Kind::dataCorrupted, "sampledStyle.fontFamily");

    JSON badOverride = overlayJSON();
    badOverride["styleOverrides"] = {{"fontSize", "big"}};
    expectDecodingError<TimelineTextReplacementOverlay>(
        badOverride, DecodingError::Kind::typeMismatch, "styleOverrides.fontSize");

    JSON badSample = overlayJSON();
    badSample["samples"][0].erase("region");
    // List positions appear in the path as "Index 0", counted from zero.
    expectDecodingError<TimelineTextReplacementOverlay>(badSample, DecodingError::Kind::keyNotFound,
                                                        "samples.Index 0");

    JSON fractionalVersion = overlayJSON();
    // 2.5 is a number, so this isn't a type mismatch, but it has no exact integer value and is
    // refused instead of being cut to 2.
    fractionalVersion["samplesSmoothingVersion"] = 2.5;
    expectDecodingError<TimelineTextReplacementOverlay>(
        fractionalVersion, DecodingError::Kind::dataCorrupted, "samplesSmoothingVersion");

    // Nothing is validated: odd values decode unchanged.
    JSON odd = overlayJSON();
    // The start now lies after the end, which is still 6.0.
    odd["start"] = 9.0;
    odd["replacementText"] = "";
    odd["sampledStyle"]["fontSize"] = 0;
    odd["sampledStyle"]["backgroundOpacity"] = 3;
    auto o = decodeJSON<TimelineTextReplacementOverlay>(odd);
    EXPECT_EQ(o.start, 9.0);
    EXPECT_EQ(o.sampledStyle.backgroundOpacity, 3);
}

TEST(TimelineTextReplacementStyleOverrides, AbsentFieldsAreNeverWritten) {
    auto empty = decodeJSONText<TimelineTextReplacementStyleOverrides>("{}");
    EXPECT_EQ(empty, TimelineTextReplacementStyleOverrides{});
    EXPECT_EQ(encodeJSON(empty), JSON::object());

    auto nullFont = decodeJSONText<TimelineTextReplacementStyleOverrides>(
        R"({"fontFamily":null,"fontWeight":"bold","textColor":{"r":1,"g":0,"b":0,"a":0.5}})");
    EXPECT_FALSE(nullFont.fontFamily);
    EXPECT_EQ(nullFont.fontWeight, "bold");
    EXPECT_EQ(nullFont.textColor, (TimelineRGBAColor{1, 0, 0, 0.5}));
    // The null font was read as "not overridden", so only the weight and the colour are written
    // back.
    JSON written = encodeJSON(nullFont);
    EXPECT_EQ(written.size(), 2u);
    EXPECT_FALSE(written.contains("fontFamily"));
    EXPECT_EQ(decodeJSON<TimelineTextReplacementStyleOverrides>(written), nullFont);
}

TEST(TimelineTextReplacementOverlay, DisplayTitle) {
    struct Row {
        const char* name;
        std::optional<std::string> userLabel;
        std::string replacementText;
        std::optional<std::string> sourceText;
        std::string expected;
    };
    // The order is label, replacement text, source text, then a fixed title. Each is trimmed first
    // and skipped if nothing remains: a label of three spaces gives way to "\tNew text\n", which
    // becomes "New text" and hides the source "Old". Trimming has to know Unicode spaces and line
    // separators, not just ASCII ones, and leaves inner spaces alone.
    const Row rows[] = {
        {"labelTrimmed", "  Card  ", "1234", "9876", "Card"},
        {"blankLabelFallsToReplacement", "   ", "\tNew text\n", "Old", "New text"},
        {"sourceWhenOthersBlank", "   ", "", "  Total  ", "Total"},
        {"unicodeSpacesAndBreaks", "\u00A0\u3000", "\u2028", "\u2003Total\u00A0\r\n", "Total"},
        {"allEmpty", std::nullopt, "", std::nullopt, "Text replacement"},
        {"allBlank", "", " \n ", " ", "Text replacement"},
        {"innerSpacesKept", std::nullopt, " a  b ", std::nullopt, "a  b"},
        {"nonBreakingInsideKept", std::nullopt, "caf\u00E9", std::nullopt, "caf\u00E9"},
    };
    auto base = decodeJSON<TimelineTextReplacementOverlay>(overlayJSON());
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A copy per row keeps the fields set for one row from reaching the next.
        auto o = base;
        o.userLabel = r.userLabel;
        o.replacementText = r.replacementText;
        o.sourceText = r.sourceText;
        EXPECT_EQ(o.displayTitle(), r.expected);
    }
}

TEST(TimelineTextReplacementOverlay, EffectiveStyle) {
    auto o = decodeJSON<TimelineTextReplacementOverlay>(overlayJSON());
    EXPECT_EQ(o.effectiveStyle(), o.sampledStyle);

    o.styleOverrides.fontSize = 0.05;
    o.styleOverrides.offsetX = 0.2;  // moves the box, not part of the style
    auto sizeOnly = o.sampledStyle;
    sizeOnly.fontSize = 0.05;
    EXPECT_EQ(o.effectiveStyle(), sizeOnly);

    // Every style field is overridden, so nothing of the sampled style may remain. Assigning the
    // whole set also drops the offset set earlier.
    TimelineTextReplacementStyleOverrides all;
    all.fontFamily = TimelineTextReplacementFontFamily::menlo;
    all.fontSize = 0.03;
    all.fontWeight = "heavy";
    all.textColor = TimelineRGBAColor{0, 0, 0, 1};
    all.backgroundColor = TimelineRGBAColor{1, 1, 0, 0.2};
    all.backgroundOpacity = 0.5;
    all.padding = 0.01;
    all.cornerRadius = 0.02;
    o.styleOverrides = all;
    // The expected style is filled by position, so it depends on the order of the struct's fields.
    EXPECT_EQ(o.effectiveStyle(),
              (TimelineTextReplacementStyle{TimelineTextReplacementFontFamily::menlo, 0.03, "heavy",
                                            TimelineRGBAColor{0, 0, 0, 1},
                                            TimelineRGBAColor{1, 1, 0, 0.2}, 0.5, 0.01, 0.02}));
}

TEST(TimelineTextReplacementOverlay, AnchorRegionAndSampleTimeRange) {
    const TimelineNormalizedRect own{0.1, 0.1, 0.2, 0.04};
    const TimelineNormalizedRect r1{0.2, 0, 0.1, 0.1}, r2{0.3, 0, 0.1, 0.1}, r3{0.4, 0, 0.1, 0.1};
    using Src = TimelineRedactionSampleSource;
    auto o = decodeJSON<TimelineTextReplacementOverlay>(overlayJSON());
    o.region = own;

    // The samples are out of time order on purpose. The time range must be the smallest and
    // largest time, 1.5 to 3.0; taking the first and last entries would give 3.0 to 2.0. The
    // anchor region passes over the tracked sample at the front and takes r2, the first anchor.
    o.samples = CowArray<TimelineRedactionSample>(
        {{3.0, r1, 1, Src::tracked}, {1.5, r2, 1, Src::anchor}, {2.0, r3, 1, Src::anchor}});
    EXPECT_EQ(o.anchorRegion(), r2);
    EXPECT_EQ(o.sampleTimeRange(), (TimelineSampleTimeRange{1.5, 3.0}));

    auto locked = o;
    // A locked region wins even though the samples still contain anchors.
    locked.lockedRegion = TimelineNormalizedRect{0, 0, 0.6, 0.2};
    EXPECT_EQ(locked.anchorRegion(), (TimelineNormalizedRect{0, 0, 0.6, 0.2}));

    // With no anchor among the samples, the first sample supplies the region.
    o.samples =
        CowArray<TimelineRedactionSample>({{1, r1, 1, Src::tracked}, {2, r2, 1, Src::tracked}});
    EXPECT_EQ(o.anchorRegion(), r1);

    // Without samples the overlay's own region is the last resort, and there is no time range at
    // all, rather than one from 0 to 0.
    o.samples = {};
    EXPECT_EQ(o.anchorRegion(), own);
    EXPECT_FALSE(o.sampleTimeRange());
}

TEST(TimelineTextReplacementFontFamily, NamesAndRawValues) {
    using F = TimelineTextReplacementFontFamily;
    auto all = allCases<F>();
    // Count and positions are fixed here, so adding or moving a family means updating these lines.
    ASSERT_EQ(all.size(), 27u);
    EXPECT_EQ(all.front(), F::system);
    EXPECT_EQ(all[4], F::sfProDisplay);
    EXPECT_EQ(all.back(), F::chalkboardSE);

    EXPECT_FALSE(fontFamilyName(F::serif));
    // These four name a kind of typeface, not a particular font, so there is no family name to
    // look up and a caller must handle the empty result.
    for (F f : {F::system, F::rounded, F::monospaced, F::serif}) EXPECT_FALSE(fontFamilyName(f));
    EXPECT_EQ(fontFamilyName(F::americanTypewriter), "American Typewriter");
    EXPECT_EQ(displayName(F::sfCompactDisplay), "SF Compact Display");
    EXPECT_EQ(displayName(F::monospaced), "Monospaced");
    EXPECT_EQ(displayName(F::trebuchetMS), "Trebuchet MS");
    // Every other family is installed under its display name.
    for (F f : all) {
        if (fontFamilyName(f)) {
            EXPECT_EQ(*fontFamilyName(f), displayName(f)) << rawValue(f);
        }
    }

    EXPECT_EQ(enumFromRawValue<F>("timesNewRoman"), F::timesNewRoman);
    EXPECT_FALSE(enumFromRawValue<F>("TimesNewRoman"));
    EXPECT_EQ(decodeJSON<F>(JSON("chalkboardSE")), F::chalkboardSE);
    EXPECT_EQ(encodeJSON(F::newYork), JSON("newYork"));
    // Decoding needs the raw value; capitalised "Georgia" isn't one. The value is decoded on its
    // own, so the path is empty.
    expectDecodingError<F>(JSON("Georgia"), DecodingError::Kind::dataCorrupted, "");
}

}  // namespace
}  // namespace timeline_text_replacement_tests
}  // namespace vexelo

/*
 * Fixes the stored form and the built-in values of subtitle segments, subtitle styles, style
 * presets and the watermark. Most tests decode JSON text, compare fields, then encode and decode
 * again to show that nothing is lost. Styles and watermarks fill missing keys from a shared
 * default, whereas a segment needs its text. Presets are complete styles built in code, so they
 * are checked both for rules they share and for their own numbers.
 */
#include <gtest/gtest.h>

#include "Vexelo/Model/TimelineSubtitleSettings.h"

namespace vexelo {
namespace {

// Upper case matters here: the encoded id is compared with this text character by character.
constexpr const char* idText = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";

TEST(TimelineSubtitleSegment, JSONFormAndIdentity) {
    // In the raw string, \n is a JSON escape of two characters that the parser turns into one line
    // break; the expected text below holds the line break itself.
    auto s = decodeJSONText<TimelineSubtitleSegment>(std::string(R"({"id":")") + idText +
                                                     R"(","start":4,"end":2,"text":"one\ntwo"})");
    EXPECT_EQ(s.start, 4);  // end before start is kept
    EXPECT_EQ(s.end, 2);
    EXPECT_EQ(s.text, "one\ntwo");
    EXPECT_EQ(decodeJSON<TimelineSubtitleSegment>(encodeJSON(s)), s);
    EXPECT_EQ(encodeJSON(s)["id"], idText);

    auto other = s;
    // Nothing but the id differs, so two segments with the same times and text are still unequal.
    other.id = Uuid::random();
    EXPECT_NE(other, s);

    try {
        decodeJSONText<TimelineSubtitleSegment>(std::string(R"({"id":")") + idText +
                                                R"(","start":0,"end":1})");
        // Reached only if decoding succeeds. Without it, a decoder that stopped throwing would
        // skip the catch block and the test would pass.
        ADD_FAILURE() << "decoded";
    } catch (const DecodingError& e) {
        EXPECT_EQ(e.kind, DecodingError::Kind::keyNotFound);
    }
    // A null text is refused just like a missing one; it doesn't become an empty string.
    EXPECT_THROW(decodeJSONText<TimelineSubtitleSegment>(std::string(R"({"id":")") + idText +
                                                         R"(","start":0,"end":1,"text":null})"),
                 DecodingError);
}

TEST(SubtitleStyleSettings, MissingKeysComeFromTheSharedDefault) {
    // The default is checked field by field first, because comparing it with a decoded "{}" shows
    // only that the two agree, not that the values are right.
    const auto& d = SubtitleStyleSettings::defaultValue();
    EXPECT_EQ(d.fontFamily, TimelineTextReplacementFontFamily::system);
    EXPECT_EQ(d.fontSize, 32);
    EXPECT_EQ(d.fontWeight, "semibold");
    EXPECT_EQ(d.textColor, (TimelineRGBAColor{1, 1, 1, 1}));
    EXPECT_TRUE(d.backgroundEnabled);
    EXPECT_EQ(d.backgroundColor, (TimelineRGBAColor{0, 0, 0, 1}));
    EXPECT_EQ(d.backgroundOpacity, 0.65);
    EXPECT_EQ(d.position, SubtitlePosition::bottom);
    EXPECT_EQ(d.backgroundPadding, 8);
    EXPECT_EQ(d.cornerRadius, 6);
    EXPECT_EQ(d.maxWidth, 0.8);
    EXPECT_FALSE(d.strokeEnabled);
    EXPECT_FALSE(d.shadowEnabled);
    EXPECT_EQ(d.shadowOffsetY, 3);
    EXPECT_EQ(decodeJSONText<SubtitleStyleSettings>("{}"), d);

    // A null position counts as a missing key and keeps the default, bottom, so fontSize is the
    // only difference from the default.
    auto big = decodeJSONText<SubtitleStyleSettings>(R"({"fontSize":48,"position":null})");
    auto expected = d;
    expected.fontSize = 48;
    EXPECT_EQ(big, expected);

    // Nothing is bounded or checked by the model.
    auto odd = decodeJSONText<SubtitleStyleSettings>(
        R"({"fontSize":500,"maxWidth":3,"fontWeight":"ultra","position":"center",
            "fontFamily":"avenirNext"})");
    EXPECT_EQ(odd.fontSize, 500);
    EXPECT_EQ(odd.maxWidth, 3);
    EXPECT_EQ(odd.fontWeight, "ultra");
    EXPECT_EQ(odd.position, SubtitlePosition::center);
    EXPECT_EQ(odd.fontFamily, TimelineTextReplacementFontFamily::avenirNext);

    // Five fields were set, yet 21 keys are written: fields that equal the default are stored too.
    // A saved style therefore keeps its look if the defaults change later. A new stored field
    // means raising this count.
    JSON j = encodeJSON(odd);
    EXPECT_EQ(j.size(), 21u);
    EXPECT_EQ(j["fontFamily"], "avenirNext");
    EXPECT_EQ(decodeJSON<SubtitleStyleSettings>(j), odd);
}

TEST(SubtitleStyleSettings, DecodingErrors) {
    struct Row {
        const char* json;
        DecodingError::Kind kind;
        const char* path;
    };
    // Defaults stand in for missing or null keys, not for bad values: "32" isn't read as a number,
    // nor 0 as false. For the colour without "a", the path stops at textColor, the object that
    // lacks the key, and doesn't name the key itself.
    const Row rows[] = {
        {R"({"position":"middle"})", DecodingError::Kind::dataCorrupted, "position"},
        {R"({"fontFamily":"Comic Sans"})", DecodingError::Kind::dataCorrupted, "fontFamily"},
        {R"({"fontSize":"32"})", DecodingError::Kind::typeMismatch, "fontSize"},
        {R"({"textColor":{"r":1,"g":1,"b":1}})", DecodingError::Kind::keyNotFound, "textColor"},
        {R"({"shadowEnabled":0})", DecodingError::Kind::typeMismatch, "shadowEnabled"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.json);
        try {
            decodeJSONText<SubtitleStyleSettings>(r.json);
            ADD_FAILURE() << "decoded";
        } catch (const DecodingError& e) {
            EXPECT_EQ(e.kind, r.kind) << e.what();
            EXPECT_EQ(codingPathText(e.codingPath), r.path) << e.what();
        }
    }
}

TEST(TimelineSubtitleStylePreset, NamesAndOrder) {
    using P = TimelineSubtitleStylePreset;
    const std::vector<P> order = {P::clean, P::bold,   P::karaoke,   P::flashy,
                                  P::pop,   P::shorts, P::highlight, P::minimal};
    // The declared order is part of the contract, and the names below are matched to it by index.
    EXPECT_EQ(allCases<P>(), order);
    const char* names[] = {"Clean", "Bold",   "Karaoke",   "Flashy",
                           "Pop",   "Shorts", "Highlight", "Minimal"};
    for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(displayName(order[i]), names[i]);
    EXPECT_EQ(rawValue(P::highlight), "highlight");
    // Raw values are case-sensitive, so the display name "Clean" doesn't find the preset stored as
    // "clean".
    EXPECT_FALSE(enumFromRawValue<P>("Clean"));
}

TEST(TimelineSubtitleStylePreset, StylesAreCompleteAndDistinct) {
    using P = TimelineSubtitleStylePreset;
    // Rules that hold across the presets. A new preset joins this loop through allCases, but needs
    // its own entry in the order and name lists above.
    const auto cases = allCases<P>();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto s = styleSettings(cases[i]);
        SCOPED_TRACE(std::string(rawValue(cases[i])));
        EXPECT_NE(s, SubtitleStyleSettings::defaultValue());
        // Red and alpha are 1 in white and in the yellow tints alike; green and blue differ
        // between presets, so they are left to the value checks.
        EXPECT_EQ(s.textColor.r, 1);
        EXPECT_EQ(s.textColor.a, 1);
        EXPECT_EQ(s.verticalOffset, 0);
        EXPECT_EQ(s.shadowColor, (TimelineRGBAColor{0, 0, 0, 1}));
        EXPECT_EQ(s.shadowOffsetX, 0);
        // Boxed presets cast no shadow; open ones have no plate.
        EXPECT_NE(s.backgroundEnabled, s.shadowEnabled);
        EXPECT_EQ(decodeJSON<SubtitleStyleSettings>(encodeJSON(s)), s);
        // Starting at i + 1 compares each pair once and never a preset with itself; eight presets
        // make 28 pairs.
        for (std::size_t k = i + 1; k < cases.size(); ++k) EXPECT_NE(s, styleSettings(cases[k]));
    }
}

TEST(TimelineSubtitleStylePreset, PresetValues) {
    using P = TimelineSubtitleStylePreset;
    using F = TimelineTextReplacementFontFamily;

    auto clean = styleSettings(P::clean);
    EXPECT_EQ(clean.fontSize, 38);
    EXPECT_EQ(clean.backgroundOpacity, 0.55);
    EXPECT_EQ(clean.backgroundPadding, 10);
    EXPECT_EQ(clean.cornerRadius, 8);
    EXPECT_EQ(clean.maxWidth, 0.82);
    EXPECT_FALSE(clean.strokeEnabled);
    EXPECT_EQ(clean.strokeWidth, 0);
    // Disabled parts still carry values.
    EXPECT_EQ(clean.shadowRadius, 6);
    EXPECT_EQ(clean.shadowOpacity, 0.55);
    EXPECT_EQ(clean.shadowOffsetY, 3);

    auto karaoke = styleSettings(P::karaoke);
    EXPECT_EQ(karaoke.fontWeight, "heavy");
    EXPECT_EQ(karaoke.textColor, (TimelineRGBAColor{1, 0.94, 0.28, 1}));
    EXPECT_EQ(karaoke.backgroundColor, (TimelineRGBAColor{0.04, 0.04, 0.05, 1}));
    EXPECT_EQ(karaoke.cornerRadius, 14);

    auto flashy = styleSettings(P::flashy);
    EXPECT_EQ(flashy.backgroundColor, (TimelineRGBAColor{0.247, 0.216, 0.788, 1}));
    EXPECT_EQ(flashy.backgroundOpacity, 0.9);

    auto pop = styleSettings(P::pop);
    EXPECT_EQ(pop.fontFamily, F::impact);
    EXPECT_EQ(pop.position, SubtitlePosition::center);
    EXPECT_EQ(pop.strokeWidth, 5);
    EXPECT_EQ(pop.shadowRadius, 8);
    EXPECT_EQ(pop.shadowOpacity, 0.42);
    // Comparing two truth values checks both directions: pop must be centred, and no other preset
    // may be.
    for (P p : allCases<P>()) {
        SCOPED_TRACE(std::string(rawValue(p)));
        EXPECT_EQ(styleSettings(p).position == SubtitlePosition::center, p == P::pop);
    }

    auto shorts = styleSettings(P::shorts);
    EXPECT_EQ(shorts.fontFamily, F::sfProDisplay);
    EXPECT_EQ(shorts.fontSize, 52);
    EXPECT_EQ(shorts.shadowRadius, 10);
    EXPECT_EQ(shorts.shadowOpacity, 0.35);

    auto highlight = styleSettings(P::highlight);
    EXPECT_EQ(highlight.fontFamily, F::avenirNext);
    EXPECT_EQ(highlight.textColor, (TimelineRGBAColor{1, 0.9, 0.16, 1}));
    EXPECT_EQ(highlight.strokeWidth, 4.5);
    EXPECT_EQ(highlight.strokeColor, (TimelineRGBAColor{0.02, 0.02, 0.025, 1}));
    EXPECT_EQ(highlight.shadowOpacity, 0.28);

    auto minimal = styleSettings(P::minimal);
    EXPECT_EQ(minimal.fontSize, 42);
    EXPECT_FALSE(minimal.strokeEnabled);
    EXPECT_TRUE(minimal.shadowEnabled);
    EXPECT_EQ(minimal.shadowRadius, 9);
    EXPECT_EQ(minimal.shadowOffsetY, 4);
    // This preset casts a shadow and so has no plate, but its padding is still stored and would
    // apply if the plate were switched on.
    EXPECT_EQ(minimal.backgroundPadding, 8);
}

TEST(TimelineWatermarkSettings, DefaultsAndJSONForm) {
    const auto& d = TimelineWatermarkSettings::defaultValue();
    EXPECT_FALSE(d.isEnabled);
    EXPECT_FALSE(d.imageAssetPath);
    EXPECT_EQ(d.frame, (TimelineNormalizedRect{0.72, 0.06, 0.22, 0.12}));
    EXPECT_EQ(d.opacity, 0.8);
    EXPECT_EQ(decodeJSONText<TimelineWatermarkSettings>("{}"), d);
    JSON j = encodeJSON(d);
    // An absent path is left out rather than written as null, which leaves isEnabled, frame and
    // opacity as the three keys.
    EXPECT_FALSE(j.contains("imageAssetPath"));
    EXPECT_EQ(j.size(), 3u);

    auto w = decodeJSONText<TimelineWatermarkSettings>(
        R"({"isEnabled":true,"imageAssetPath":"assets/logo.png",
            "frame":{"x":-1,"y":0,"width":3,"height":0.1},"opacity":2})");
    EXPECT_EQ(w.imageAssetPath, "assets/logo.png");
    EXPECT_EQ(w.frame, (TimelineNormalizedRect{-1, 0, 3, 0.1}));  // not clamped
    EXPECT_EQ(w.opacity, 2);
    EXPECT_EQ(decodeJSON<TimelineWatermarkSettings>(encodeJSON(w)), w);

    // An empty path isn't the same as no path: the two differ in equality and in hash.
    auto emptyPath = d;
    emptyPath.imageAssetPath = "";
    EXPECT_NE(emptyPath, d);
    EXPECT_NE(hashValue(emptyPath), hashValue(d));

    // A frame that is present must be complete; its missing width and height aren't taken from the
    // default frame.
    EXPECT_THROW(decodeJSONText<TimelineWatermarkSettings>(R"({"frame":{"x":0,"y":0}})"),
                 DecodingError);
    // Being optional excuses a missing path, not one of the wrong type.
    EXPECT_THROW(decodeJSONText<TimelineWatermarkSettings>(R"({"imageAssetPath":5})"),
                 DecodingError);
}

}  // namespace
}  // namespace vexelo

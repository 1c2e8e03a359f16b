/*
 * Checks how a background record is read from JSON, written back, compared and hashed. Most tests
 * patch one small valid document through decodeWith and inspect the decoded struct, so a case
 * states just its difference from that base. Together they pin three treatments of a key: a
 * fallback when it is missing or null, a value kept as written, and a DecodingError with a kind
 * and a path. Padding is clamped during decoding, not in memory, and ids made for missing stops
 * must repeat between reads because equality includes them.
 */
#include <gtest/gtest.h>

#include <set>

#include "Vexelo/Model/TimelineBackgroundSettings.h"

namespace vexelo {
namespace {

// Only the keys a background record cannot do without.
JSON minimalBackground() {
    // Later expectations are worked out from these numbers: shadow 0.8 gives the default
    // shadowBlur, the two gradient colours become the default stops, and padding 0.1 is the amount
    // that inset is added to. Changing one here changes those results.
    return JSON::parse(R"({
        "mode": "gradient",
        "wallpaperPresetID": "minimal-sky-mesh",
        "gradientPresetID": "sunset",
        "solidColor": {"r": 0.1, "g": 0.2, "b": 0.3, "a": 1},
        "gradientStart": {"r": 1, "g": 0, "b": 0, "a": 1},
        "gradientEnd": {"r": 0, "g": 0, "b": 1, "a": 0.5},
        "blur": 0.3,
        "padding": 0.1,
        "cornerRadius": 0.04,
        "shadow": 0.8
    })");
}

// Patches a fresh copy of the base document, so cases cannot affect one another. The string
// "<remove>" erases a key, while a null is stored as a JSON null; that lets a test tell a missing
// key from a null one. Other values replace or add the key, and a DecodingError passes through to
// the caller.
TimelineBackgroundSettings decodeWith(const JSON& changes) {
    JSON j = minimalBackground();
    for (const auto& [k, v] : changes.items()) {
        if (v.is_string() && v == "<remove>")
            j.erase(k);
        else
            j[k] = v;
    }
    return decodeJSON<TimelineBackgroundSettings>(j);
}

TEST(TimelineBackgroundSettings, MissingOptionalKeysTakeTheirDefaults) {
    auto s = decodeWith(JSON::object());
    EXPECT_TRUE(s.isEnabled);
    EXPECT_EQ(s.mode, TimelineBackgroundMode::gradient);
    EXPECT_EQ(s.gradientType, TimelineGradientType::linear);
    EXPECT_EQ(s.gradientAngle, 135);
    EXPECT_EQ(s.gradientRadialCenterX, 0.5);
    EXPECT_EQ(s.gradientRadialCenterY, 0.5);
    EXPECT_FALSE(s.gradientRadialInverted);
    EXPECT_FALSE(s.proceduralWallpaperAnimated);
    EXPECT_EQ(s.proceduralWallpaperAnimationSpeed, 1);
    EXPECT_FALSE(s.imageAssetPath);
    EXPECT_EQ(s.shadowBlur, 0.8);      // the decoded shadow
    EXPECT_EQ(s.shadowDistance, 0.4);  // half the blur
    EXPECT_EQ(s.shadowAngle, 0);

    // An explicit false must survive, whereas null counts as missing and gives the default true.
    EXPECT_FALSE(decodeWith({{"isEnabled", false}}).isEnabled);
    EXPECT_TRUE(decodeWith({{"isEnabled", nullptr}}).isEnabled);
}

TEST(TimelineBackgroundSettings, MissingStopsAreTheTwoGradientColoursWithStableIds) {
    auto a = decodeWith(JSON::object());
    ASSERT_EQ(a.gradientStops.size(), 2u);
    EXPECT_EQ(a.gradientStops[0].color, a.gradientStart);
    EXPECT_EQ(a.gradientStops[0].position, 0);
    EXPECT_EQ(a.gradientStops[1].color, a.gradientEnd);
    EXPECT_EQ(a.gradientStops[1].position, 1);
    // Ids have to differ within one record so that a stop can be told apart from its neighbour,
    // and must not be the nil id.
    EXPECT_NE(a.gradientStops[0].id, a.gradientStops[1].id);
    EXPECT_FALSE(a.gradientStops[0].id.isNil());

    // Reading the same document twice gives equal values, also through a write and read.
    auto b = decodeWith(JSON::object());
    // Equality includes stop ids, so this holds only if the made-up ids are derived from the
    // document's content. Random ids would make two reads of one document unequal.
    EXPECT_EQ(a, b);
    EXPECT_EQ(hashValue(a), hashValue(b));
    EXPECT_EQ(decodeJSON<TimelineBackgroundSettings>(encodeJSON(a)), a);

    // A different colour gives a different id; a stop with both ends alike still differs.
    auto c = decodeWith({{"gradientStart", {{"r", 1}, {"g", 1}, {"b", 0}, {"a", 1}}}});
    // Only the start colour changed, from red to yellow, so the first stop gets a new id while the
    // second keeps its own. An id therefore depends on its own stop and not on the whole gradient.
    EXPECT_NE(c.gradientStops[0].id, a.gradientStops[0].id);
    EXPECT_EQ(c.gradientStops[1].id, a.gradientStops[1].id);
    // Turning the end colour red makes both stops the same colour. Their ids must still differ, so
    // colour alone is not enough to derive an id.
    auto same = decodeWith({{"gradientEnd", {{"r", 1}, {"g", 0}, {"b", 0}, {"a", 1}}}});
    EXPECT_NE(same.gradientStops[0].id, same.gradientStops[1].id);

    // An empty list is a real value and stays empty. Null is treated like a missing key, so the
    // two stops are built again with the same ids as before.
    EXPECT_TRUE(decodeWith({{"gradientStops", JSON::array()}}).gradientStops.empty());
    EXPECT_EQ(decodeWith({{"gradientStops", nullptr}}).gradientStops, a.gradientStops);
}

TEST(TimelineBackgroundSettings, PresentStopsAreKeptAsWritten) {
    auto s = decodeWith({{"gradientStops", JSON::parse(R"([
        {"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "color": {"r": 0, "g": 1, "b": 0, "a": 1},
         "position": 1.5}])")}});
    ASSERT_EQ(s.gradientStops.size(), 1u);
    EXPECT_EQ(s.gradientStops[0].id.uuidString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_EQ(s.gradientStops[0].position, 1.5);  // not clamped

    auto other = s;
    // Just the id changes here, which shows that stops with equal colour and position are still
    // unequal when their ids differ.
    other.gradientStops[0].id = Uuid::random();
    EXPECT_NE(other, s);
}

TEST(TimelineBackgroundSettings, PaddingIsClampedWithTheLegacyInsetAdded) {
    struct Row {
        const char* name;
        JSON changes;
        double padding;
    };
    // A positive inset is added to padding and the result is held between 0 and 0.24. For example,
    // 0.2 + 0.1 = 0.3 becomes 0.24, while 0.1 with an inset of -0.2 stays 0.1 because a negative
    // inset counts as nothing.
    const Row rows[] = {
        {"aboveMaximum", {{"padding", 0.3}}, 0.24},
        {"negative", {{"padding", -0.1}}, 0},
        {"insetAdds", {{"padding", 0.1}, {"inset", 0.05}}, 0.15},
        {"negativeInsetIgnored", {{"padding", 0.1}, {"inset", -0.2}}, 0.1},
        {"sumClamped", {{"padding", 0.2}, {"inset", 0.1}}, 0.24},
        {"nullInsetIgnored", {{"padding", 0.1}, {"inset", nullptr}}, 0.1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The comparison allows for rounding, since 0.1 + 0.05 in binary doubles is not exactly
        // 0.15.
        EXPECT_DOUBLE_EQ(decodeWith(r.changes).padding, r.padding);
    }

    // An inset cannot stand in for the required padding key. An inset of the wrong type also fails
    // the record, although a null one is ignored.
    EXPECT_THROW(decodeWith({{"padding", "<remove>"}, {"inset", 0.1}}), DecodingError);
    EXPECT_THROW(decodeWith({{"inset", "wide"}}), DecodingError);
    // The inset is folded into padding and not written again. If both were written, the next read
    // would add 0.05 a second time and padding would grow with each save.
    JSON written = encodeJSON(decodeWith({{"inset", 0.05}}));
    EXPECT_FALSE(written.contains("inset"));
    EXPECT_DOUBLE_EQ(written["padding"].get<double>(), 0.15);

    // In memory nothing is clamped; a round trip clamps.
    auto wide = decodeWith(JSON::object());
    wide.padding = 0.5;
    EXPECT_EQ(decodeJSON<TimelineBackgroundSettings>(encodeJSON(wide)).padding, 0.24);
}

TEST(TimelineBackgroundSettings, ShadowDefaultsFollowTheDecodedShadow) {
    struct Row {
        const char* name;
        JSON changes;
        double blur, distance;
    };
    // A missing distance is half the blur, held between 0 and 1: blur 3 gives 1.5 and then 1, and
    // blur -1 gives -0.5 and then 0. The blur itself is not limited, and neither is an explicit
    // distance, so 2 stays 2.
    const Row rows[] = {
        {"fromShadow", JSON::object(), 0.8, 0.4},
        {"largeBlur", {{"shadowBlur", 3}}, 3, 1},
        {"negativeBlur", {{"shadowBlur", -1}}, -1, 0},
        {"explicitDistance", {{"shadowBlur", 3}, {"shadowDistance", 2}}, 3, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto s = decodeWith(r.changes);
        EXPECT_DOUBLE_EQ(s.shadowBlur, r.blur);
        EXPECT_DOUBLE_EQ(s.shadowDistance, r.distance);
    }
}

TEST(TimelineBackgroundSettings, ProceduralKeysFallBackToTheWallpaperPreset) {
    auto sky = decodeWith(JSON::object());
    // Style and colours are compared with the preset's own data, so a palette change there needs
    // no edit here. The seed is a literal, so changing it does fail this test.
    const auto skyPreset =
        *TimelineWallpaperImagePreset::preset("minimal-sky-mesh")->proceduralPreset;
    EXPECT_EQ(sky.proceduralWallpaperStyle, skyPreset.style);
    EXPECT_EQ(sky.proceduralWallpaperSeed, 83);
    EXPECT_EQ(sky.proceduralWallpaperColors, skyPreset.colors);

    auto amber = decodeWith({{"wallpaperPresetID", "minimal-amber-waves"}});
    EXPECT_EQ(amber.proceduralWallpaperStyle, TimelineProceduralWallpaperStyle::wavyBands);
    EXPECT_EQ(amber.proceduralWallpaperSeed, 37);

    const std::vector<TimelineRGBAColor> fallbackPalette = {
        {0.2, 0.18, 0.34, 1}, {0.72, 0.63, 0.95, 1}, {0.28, 0.72, 0.82, 1}, {0.98, 0.72, 0.6, 1}};
    // These ids all end in the same fallback style, seed and palette. An id that yields no
    // procedural preset is therefore not a decoding error.
    for (const char* id : {"custom", "abstract-ripple", ""}) {
        SCOPED_TRACE(id);
        auto s = decodeWith({{"wallpaperPresetID", id}});
        EXPECT_EQ(s.proceduralWallpaperStyle, TimelineProceduralWallpaperStyle::softMeshField);
        EXPECT_EQ(s.proceduralWallpaperSeed, 11);
        EXPECT_EQ(s.proceduralWallpaperColors, fallbackPalette);
    }

    // Explicit keys win whether or not the id has a preset of its own. The empty colour list is
    // kept too, and is not replaced by a palette.
    for (const char* id : {"minimal-amber-waves", "custom"}) {
        SCOPED_TRACE(id);
        auto s = decodeWith({{"wallpaperPresetID", id},
                             {"proceduralWallpaperSeed", 5},
                             {"proceduralWallpaperStyle", "liquidRipple"},
                             {"proceduralWallpaperColors", JSON::array()}});
        EXPECT_EQ(s.proceduralWallpaperSeed, 5);
        EXPECT_EQ(s.proceduralWallpaperStyle, TimelineProceduralWallpaperStyle::liquidRipple);
        EXPECT_TRUE(s.proceduralWallpaperColors.empty());
    }
}

TEST(TimelineBackgroundSettings, DecodingErrors) {
    struct Row {
        const char* name;
        JSON changes;
        DecodingError::Kind kind;
        std::string path;
    };
    // For a missing key the path names the container that lacks it: empty at the top level,
    // "gradientStops.Index 0" inside the first stop. For a bad value the path ends in the key
    // itself. Enum text is matched by exact letter case.
    const Row rows[] = {
        {"unknownMode", {{"mode", "solid"}}, DecodingError::Kind::dataCorrupted, "mode"},
        {"modeLetterCase", {{"mode", "Gradient"}}, DecodingError::Kind::dataCorrupted, "mode"},
        {"missingWallpaperID",
         {{"wallpaperPresetID", "<remove>"}},
         DecodingError::Kind::keyNotFound,
         ""},
        {"nullBlur", {{"blur", nullptr}}, DecodingError::Kind::valueNotFound, "blur"},
        {"unknownGradientType",
         {{"gradientType", "conic"}},
         DecodingError::Kind::dataCorrupted,
         "gradientType"},
        {"unknownStyle",
         {{"proceduralWallpaperStyle", "SoftMeshField"}},
         DecodingError::Kind::dataCorrupted,
         "proceduralWallpaperStyle"},
        {"stopWithoutPosition",
         {{"gradientStops", JSON::parse(R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F",
                            "color":{"r":0,"g":0,"b":0,"a":1}}])")}},
         DecodingError::Kind::keyNotFound,
         "gradientStops.Index 0"},
        {"enabledAsNumber", {{"isEnabled", 1}}, DecodingError::Kind::typeMismatch, "isEnabled"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        try {
            decodeWith(r.changes);
            // Without this line, a record that decodes when it should fail would pass unnoticed.
            // It records a failure without leaving the loop, so the remaining rows still run.
            ADD_FAILURE() << "decoded";
        } catch (const DecodingError& e) {
            EXPECT_EQ(e.kind, r.kind) << e.what();
            EXPECT_EQ(codingPathText(e.codingPath), r.path) << e.what();
        }
    }
}

TEST(TimelineBackgroundSettings, EncodingWritesEveryFieldAndRoundTrips) {
    auto s = decodeWith({{"imageAssetPath", "media/bg.png"}, {"gradientType", "radial"}});
    JSON j = encodeJSON(s);
    // The base document has 10 keys, yet 26 are written, because defaults filled in during
    // decoding are written out as well.
    EXPECT_EQ(j.size(), 26u);
    EXPECT_EQ(j["imageAssetPath"], "media/bg.png");
    EXPECT_EQ(j["gradientType"], "radial");
    EXPECT_EQ(decodeJSON<TimelineBackgroundSettings>(j), s);

    s.imageAssetPath.reset();
    j = encodeJSON(s);
    // An absent image path is left out rather than written as null, hence one key fewer.
    EXPECT_EQ(j.size(), 25u);
    EXPECT_FALSE(j.contains("imageAssetPath"));
    EXPECT_EQ(decodeJSON<TimelineBackgroundSettings>(j), s);

    const auto& d = TimelineBackgroundSettings::defaultValue();
    EXPECT_EQ(decodeJSON<TimelineBackgroundSettings>(encodeJSON(d)), d);
}

TEST(TimelineBackgroundSettings, SharedDefault) {
    const auto& d = TimelineBackgroundSettings::defaultValue();
    // Both calls must return the same object, so the reference stays valid and no copy is made per
    // call.
    EXPECT_EQ(&d, &TimelineBackgroundSettings::defaultValue());
    EXPECT_TRUE(d.isEnabled);
    EXPECT_EQ(d.mode, TimelineBackgroundMode::wallpaper);
    EXPECT_EQ(d.wallpaperPresetID, "minimal-sky-mesh");
    EXPECT_EQ(d.gradientPresetID, "violet-dawn");
    // The extra parentheses keep the commas inside the braces from being read as separators
    // between macro arguments.
    EXPECT_EQ(d.solidColor, (TimelineRGBAColor{0.247, 0.216, 0.788, 1}));
    EXPECT_EQ(d.gradientEnd, (TimelineRGBAColor{0.549, 0.529, 0.875, 1}));
    ASSERT_EQ(d.gradientStops.size(), 2u);
    EXPECT_EQ(d.gradientStops[0].color, d.gradientStart);
    EXPECT_EQ(d.gradientStops[1].color, d.gradientEnd);
    EXPECT_NE(d.gradientStops[0].id, d.gradientStops[1].id);
    EXPECT_EQ(d.proceduralWallpaperSeed, 83);
    EXPECT_EQ(d.proceduralWallpaperColors,
              TimelineWallpaperImagePreset::preset("minimal-sky-mesh")->proceduralPreset->colors);
    EXPECT_EQ(d.padding, 0.08);
    EXPECT_EQ(d.cornerRadius, 0.02);
    EXPECT_EQ(d.shadow, 0.5);
    EXPECT_EQ(d.shadowBlur, 0.5);
    // Half of the 0.5 blur, in line with the rule used when decoding.
    EXPECT_EQ(d.shadowDistance, 0.25);
    EXPECT_FALSE(d.imageAssetPath);
}

TEST(TimelineBackgroundMode, CaseListsAndRawValues) {
    using M = TimelineBackgroundMode;
    EXPECT_EQ(allCases<M>(),
              (std::vector<M>{M::wallpaper, M::gradient, M::animatedGradient, M::color, M::image}));
    // The selectable list leaves out animatedGradient and has its own order, with gradient before
    // wallpaper.
    EXPECT_EQ(selectableBackgroundModes(),
              (std::vector<M>{M::gradient, M::wallpaper, M::color, M::image}));
    EXPECT_EQ(rawValue(M::animatedGradient), "animatedGradient");
    EXPECT_EQ(allCases<TimelineGradientType>(),
              (std::vector<TimelineGradientType>{TimelineGradientType::linear,
                                                 TimelineGradientType::radial}));
}

TEST(TimelineBackgroundSettings, HashFollowsEveryField) {
    auto a = decodeWith(JSON::object());
    // Equal hashes collapse in the set, so a size of 4 means that the base and its three variants
    // all differ. One variant sets an empty image path, which must not hash like an absent one;
    // another moves the distance just from 0.4 to 0.41.
    std::set<std::size_t> hashes{hashValue(a)};
    auto b = a;
    b.imageAssetPath = "";
    hashes.insert(hashValue(b));
    b = a;
    b.gradientStops.pop_back();
    hashes.insert(hashValue(b));
    b = a;
    b.shadowDistance = 0.41;
    hashes.insert(hashValue(b));
    EXPECT_EQ(hashes.size(), 4u);
}

}  // namespace
}  // namespace vexelo

/*
 * Pins the sound effect settings: their defaults, the volume that results from them, their JSON
 * form and their equality. An effective volume is the master volume times the category's, each
 * limited to 0 through 1, and either switch can silence it. A category without a stored entry
 * falls back to a built-in one, so absent and stored entries are different states. In JSON the
 * entries form one flat array of alternating names and settings.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Vexelo/Model/SoundEffectsSettings.h"

namespace vexelo {
namespace {

using C = SoundEffectCategory;

// Returns the kind of error that decoding the text throws. An exception of another type is not
// caught here and fails the calling test.
DecodingError::Kind decodingErrorKind(const std::string& text) {
    try {
        decodeJSONText<SoundEffectsSettings>(text);
    } catch (const DecodingError& e) {
        return e.kind;
    }
    // ADD_FAILURE is used because FAIL returns without a value, which a function with a result
    // does not allow. The kind returned next is a filler: the test has already failed, even for a
    // row that expects dataCorrupted.
    ADD_FAILURE() << "decoded: " << text;
    return DecodingError::Kind::dataCorrupted;
}

TEST(SoundEffectCategory, CasesAndDefaultVolumes) {
    struct Row {
        C category;
        const char* raw;
        double volume;
    };
    const Row rows[] = {{C::transition, "transition", 0.55},
                        {C::zoom, "zoom", 0.45},
                        {C::click, "click", 0.6},
                        {C::animation, "animation", 0.4}};
    // Has to stop the test on a mismatch, since the loop indexes allCases by the length of rows.
    ASSERT_EQ(allCases<C>().size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(allCases<C>()[i], rows[i].category);
        EXPECT_EQ(rawValue(rows[i].category), rows[i].raw);
        EXPECT_EQ(defaultVolume(rows[i].category), rows[i].volume);
    }
}

TEST(SoundEffectsSettings, DefaultValue) {
    const auto& d = SoundEffectsSettings::defaultValue();
    EXPECT_TRUE(d.enabled);
    EXPECT_EQ(d.masterVolume, 0.65);
    // Only click starts switched on; the others store a volume but stay silent.
    EXPECT_EQ(d.categorySettings, (SoundEffectCategorySettingsMap{{C::transition, {false, 0.55}},
                                                                  {C::zoom, {false, 0.45}},
                                                                  {C::click, {true, 0.6}},
                                                                  {C::animation, {false, 0.4}}}));
    EXPECT_EQ(SoundEffectsSettings{}, d);

    // 0.65 * 0.6 = 0.39, compared with room for rounding.
    EXPECT_DOUBLE_EQ(d.effectiveVolume(C::click), 0.39);
    for (C c : {C::transition, C::zoom, C::animation}) EXPECT_EQ(d.effectiveVolume(c), 0);
}

TEST(SoundEffectsSettings, MissingEntryPlaysAtTheCategoryDefault) {
    SoundEffectsSettings s{true, 0.5, {}};
    // The fallback is switched on, unlike the entry that the default value stores for zoom,
    // {false, 0.45}. Removing that entry therefore turns the sound on, not off.
    EXPECT_EQ(s.settings(C::zoom), (SoundEffectCategorySettings{true, 0.45}));
    EXPECT_DOUBLE_EQ(s.effectiveVolume(C::zoom), 0.225);

    // A stored entry wins over the default, switched off or not.
    s.categorySettings[C::zoom] = {false, 0.9};
    EXPECT_EQ(s.settings(C::zoom), (SoundEffectCategorySettings{false, 0.9}));
    EXPECT_EQ(s.effectiveVolume(C::zoom), 0);
}

TEST(SoundEffectsSettings, EffectiveVolumeLimitsBothFactors) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        const char* name;
        bool enabled;
        double master;
        bool categoryEnabled;
        double volume;
        double expected;
    };
    // Limiting comes before multiplying: master 1.5 counts as 1, so with 0.6 the result is 0.6 and
    // not 0.9, and an infinite master leaves 0.25 as it is. NaN in either factor gives 0 and does
    // not spread to the result.
    const Row rows[] = {
        {"plain product", true, 0.5, true, 0.8, 0.4},
        {"negative category volume", true, 0.5, true, -0.2, 0},
        {"master above one", true, 1.5, true, 0.6, 0.6},
        {"category above one", true, 0.5, true, 3, 0.5},
        {"master switched off", false, 1, true, 1, 0},
        {"category switched off", true, 1, false, 1, 0},
        {"NaN category volume", true, 1, true, nan, 0},
        {"NaN master", true, nan, true, 1, 0},
        {"infinite master", true, inf, true, 0.25, 0.25},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SoundEffectsSettings s{
            row.enabled, row.master, {{C::click, {row.categoryEnabled, row.volume}}}};
        EXPECT_DOUBLE_EQ(s.effectiveVolume(C::click), row.expected);
    }
}

TEST(SoundEffectsSettings, CategorySettingsAreAFlatPairArray) {
    // The pairs come out in the order of the cases, and since JSON arrays compare by position, a
    // different order would fail.
    JSON j = encodeJSON(SoundEffectsSettings::defaultValue());
    EXPECT_EQ(j, JSON::parse(R"({"enabled":true,"masterVolume":0.65,"categorySettings":[
        "transition",{"enabled":false,"volume":0.55},"zoom",{"enabled":false,"volume":0.45},
        "click",{"enabled":true,"volume":0.6},"animation",{"enabled":false,"volume":0.4}]})"));
    EXPECT_EQ(decodeJSON<SoundEffectsSettings>(j), SoundEffectsSettings::defaultValue());

    // Pair order does not matter; a later pair for a category replaces an earlier one.
    auto s = decodeJSONText<SoundEffectsSettings>(R"({"enabled":false,"masterVolume":0.3,
        "categorySettings":["zoom",{"enabled":true,"volume":0.1},
                            "click",{"enabled":true,"volume":0.2},
                            "zoom",{"enabled":false,"volume":0.7}]})");
    // Three pairs leave two entries: the second zoom replaces {true, 0.1} with {false, 0.7}.
    EXPECT_EQ(
        s, (SoundEffectsSettings{false, 0.3, {{C::click, {true, 0.2}}, {C::zoom, {false, 0.7}}}}));

    EXPECT_EQ(decodeJSONText<SoundEffectsSettings>(
                  R"({"enabled":true,"masterVolume":0.5,"categorySettings":[]})"),
              (SoundEffectsSettings{true, 0.5, {}}));
}

TEST(SoundEffectsSettings, EveryKeyIsRequired) {
    using K = DecodingError::Kind;
    struct Row {
        const char* name;
        const char* json;
        K kind;
    };
    // An unknown name or an array of odd length is dataCorrupted, whereas a value of the wrong
    // JSON type is a typeMismatch. Errors inside an entry keep their own kind, such as keyNotFound
    // for a missing volume.
    const Row rows[] = {
        {"no masterVolume", R"({"enabled":true,"categorySettings":[]})", K::keyNotFound},
        {"no enabled", R"({"masterVolume":1,"categorySettings":[]})", K::keyNotFound},
        {"no categorySettings", R"({"enabled":true,"masterVolume":1})", K::keyNotFound},
        {"null masterVolume", R"({"enabled":true,"masterVolume":null,"categorySettings":[]})",
         K::valueNotFound},
        {"unknown category",
         R"({"enabled":true,"masterVolume":1,"categorySettings":["ding",{"enabled":true,"volume":1}]})",
         K::dataCorrupted},
        {"odd-length array",
         R"({"enabled":true,"masterVolume":1,"categorySettings":["click",{"enabled":true,"volume":1},"zoom"]})",
         K::dataCorrupted},
        {"object instead of array",
         R"({"enabled":true,"masterVolume":1,"categorySettings":{"click":{"enabled":true,"volume":1}}})",
         K::typeMismatch},
        {"entry without volume",
         R"({"enabled":true,"masterVolume":1,"categorySettings":["click",{"enabled":true}]})",
         K::keyNotFound},
        {"null entry", R"({"enabled":true,"masterVolume":1,"categorySettings":["click",null]})",
         K::valueNotFound},
        {"number as category",
         R"({"enabled":true,"masterVolume":1,"categorySettings":[1,{"enabled":true,"volume":1}]})",
         K::typeMismatch},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(decodingErrorKind(row.json), row.kind);
    }
}

TEST(SoundEffectsSettings, ErrorsCarryTheirPlaceInTheArray) {
    try {
        decodeJSONText<SoundEffectsSettings>(
            R"({"enabled":true,"masterVolume":1,"categorySettings":["click",{"enabled":1,"volume":1}]})");
        FAIL() << "decoded";
    } catch (const DecodingError& e) {
        // Positions count array elements from 0, not pairs: "click" is at 0 and its settings are
        // at 1.
        EXPECT_EQ(codingPathText(e.codingPath), "categorySettings.Index 1.enabled");
    }
}

TEST(SoundEffectsSettings, EqualityAndHashing) {
    SoundEffectsSettings a{true, 0.5, {{C::click, {true, 0.6}}}};
    SoundEffectsSettings b = a;
    b.categorySettings[C::click].volume = 0.6;
    EXPECT_EQ(a, b);
    EXPECT_EQ(hashValue(a), hashValue(b));

    // A missing entry is not the same as a stored one, even one equal to what it stands for.
    b.categorySettings[C::zoom] = {true, 0.45};
    // Asking either object for its zoom settings gives {true, 0.45}, so both play alike, yet they
    // have to compare unequal.
    EXPECT_NE(a, b);
    EXPECT_NE(hashValue(a), hashValue(b));

    SoundEffectsSettings c = a;
    c.categorySettings[C::click].enabled = false;
    EXPECT_NE(a, c);
    EXPECT_NE(hashValue(a), hashValue(c));
}

}  // namespace
}  // namespace vexelo

/*
 * Checks how cursor and keyboard overlay settings are read from JSON and written back. Both
 * records decode leniently: a missing or null key takes its default, so an empty object equals
 * defaultValue(). Values of the wrong type and unknown enum names still fail the whole record with
 * a DecodingError. Numbers are not limited while decoding, and encoding writes defaults out in
 * full.
 */
#include <gtest/gtest.h>

#include "Vexelo/Model/TimelineCursorSettings.h"

namespace vexelo {
namespace {

TEST(TimelineCursorSettings, EmptyObjectIsTheDefaultAndWritesEveryKey) {
    const auto& d = TimelineCursorSettings::defaultValue();
    EXPECT_TRUE(d.syntheticCursorEnabled);
    EXPECT_EQ(d.cursorScale, 1.5);
    EXPECT_TRUE(d.cursorSmoothingEnabled);
    EXPECT_EQ(d.cursorSmoothingAmount, 0.5);
    EXPECT_FALSE(d.ringEnabled);
    EXPECT_EQ(d.ringRadius, 24);
    EXPECT_EQ(d.ringWidth, 3);
    EXPECT_EQ(d.ringColor, (TimelineRGBAColor{1, 1, 0.2, 0.85}));
    EXPECT_TRUE(d.clickPulseEnabled);
    EXPECT_EQ(d.clickPulseMaxRadius, 60);
    EXPECT_EQ(d.clickPulseColor, (TimelineRGBAColor{1, 1, 0.2, 0.85}));
    EXPECT_TRUE(d.clickPressEnabled);
    EXPECT_EQ(d.clickPressScale, 0.86);
    EXPECT_EQ(d.clickSoundID, "vexel-click-001");
    EXPECT_FALSE(d.hideWhenIdle);
    EXPECT_EQ(d.idleTimeout, 2);
    // Two calls give the same address, so the default is one shared object. Tests that need a
    // variation copy it first.
    EXPECT_EQ(&d, &TimelineCursorSettings::defaultValue());

    auto decoded = decodeJSON<TimelineCursorSettings>(JSON::object());
    // Ties two sources of defaults together: those used while decoding and those in
    // defaultValue(). Changing just one of them breaks this line.
    EXPECT_EQ(decoded, d);
    JSON written = encodeJSON(decoded);
    EXPECT_EQ(written.size(), 16u);
    EXPECT_EQ(written["clickSoundID"], "vexel-click-001");
    // The colour is written as an object with r, g, b and a. JSON objects compare by key, so the
    // order of the members does not matter.
    EXPECT_EQ(written["ringColor"], (JSON{{"r", 1.0}, {"g", 1.0}, {"b", 0.2}, {"a", 0.85}}));
    EXPECT_EQ(decodeJSON<TimelineCursorSettings>(written), d);
}

TEST(TimelineCursorSettings, MissingOrNullKeysKeepTheirDefaults) {
    auto s = decodeJSON<TimelineCursorSettings>(
        JSON{{"ringEnabled", true}, {"clickSoundID", nullptr}, {"unknown", 3}});
    // Plain auto drops the reference, so this is a copy and the shared default stays unchanged.
    auto expected = TimelineCursorSettings::defaultValue();
    expected.ringEnabled = true;
    EXPECT_EQ(s, expected);

    // Taken as written: the renderers and exporter limit what they use.
    s = decodeJSON<TimelineCursorSettings>(JSON{{"cursorScale", 0}, {"cursorSmoothingAmount", 7}});
    EXPECT_EQ(s.cursorScale, 0);
    EXPECT_EQ(s.cursorSmoothingAmount, 7);
}

TEST(TimelineCursorSettings, WrongTypesFailTheRecord) {
    struct Case {
        const char* name;
        JSON json;
        DecodingError::Kind kind;
        std::string path;
    };
    // Leniency covers absent and null keys, not wrong types: the text "2" is not read as a number,
    // nor 1 as a flag. A colour that is present must be complete, and its missing alpha is
    // reported at the path of the colour, not of the alpha.
    const Case cases[] = {
        {"timeout as text", JSON{{"idleTimeout", "2"}}, DecodingError::Kind::typeMismatch,
         "idleTimeout"},
        {"flag as number", JSON{{"ringEnabled", 1}}, DecodingError::Kind::typeMismatch,
         "ringEnabled"},
        {"colour without alpha", JSON{{"clickPulseColor", {{"r", 1}, {"g", 1}, {"b", 1}}}},
         DecodingError::Kind::keyNotFound, "clickPulseColor"},
        {"colour as text", JSON{{"ringColor", "yellow"}}, DecodingError::Kind::typeMismatch,
         "ringColor"},
    };
    for (const auto& c : cases) {
        try {
            decodeJSON<TimelineCursorSettings>(c.json);
            // Reached just when decoding succeeded. It marks the case as failed and lets the loop
            // go on to the next one.
            ADD_FAILURE() << c.name;
        } catch (const DecodingError& e) {
            EXPECT_EQ(e.kind, c.kind) << c.name;
            EXPECT_EQ(codingPathText(e.codingPath), c.path) << c.name;
        }
    }
}

TEST(TimelineCursorSettings, EqualityAndHashCoverEveryField) {
    const auto& d = TimelineCursorSettings::defaultValue();
    auto sound = d;
    sound.clickSoundID = "vexel-click-002";
    auto colour = d;
    colour.clickPulseColor.a = 1;
    auto timeout = d;
    timeout.idleTimeout = 0.75;
    // The three variants change a string, a member nested in a colour and a number. Each must
    // alter both equality and hash.
    for (const auto& changed : {sound, colour, timeout}) {
        EXPECT_NE(changed, d);
        EXPECT_NE(hashValue(changed), hashValue(d));
    }
}

TEST(TimelineKeyboardOverlaySettings, DefaultsAndLenientReading) {
    auto s = decodeJSON<TimelineKeyboardOverlaySettings>(JSON::object());
    EXPECT_FALSE(s.isEnabled);
    EXPECT_EQ(s.position, TimelineKeyboardOverlayPosition::bottom);
    EXPECT_EQ(s.displayMode, TimelineKeyboardOverlayDisplayMode::allKeys);
    EXPECT_EQ(s.displayDuration, 1.0);
    EXPECT_EQ(s.scale, 1.0);
    EXPECT_EQ(s.opacity, 0.92);
    EXPECT_EQ(s, TimelineKeyboardOverlaySettings::defaultValue());
    // Comparing the whole object also proves that no further key is written and that enums are
    // stored by name.
    EXPECT_EQ(encodeJSON(s), (JSON{{"isEnabled", false},
                                   {"position", "bottom"},
                                   {"displayMode", "allKeys"},
                                   {"displayDuration", 1.0},
                                   {"scale", 1.0},
                                   {"opacity", 0.92}}));

    // Mixes a set, a null and several missing keys in one record, then checks that the result
    // survives being written and read again.
    s = decodeJSON<TimelineKeyboardOverlaySettings>(
        JSON{{"position", "top"}, {"displayMode", nullptr}, {"opacity", 0.5}});
    EXPECT_EQ(s.position, TimelineKeyboardOverlayPosition::top);
    EXPECT_EQ(s.displayMode, TimelineKeyboardOverlayDisplayMode::allKeys);
    EXPECT_EQ(s.opacity, 0.5);
    EXPECT_EQ(decodeJSON<TimelineKeyboardOverlaySettings>(encodeJSON(s)), s);
}

TEST(TimelineKeyboardOverlaySettings, UnknownEnumerationValuesFail) {
    // Covers a wrong letter case, an unknown name and a number in place of a name. An enum that is
    // present but unreadable does not fall back to its default.
    for (const JSON& json :
         {JSON{{"position", "Top"}}, JSON{{"displayMode", "shortcuts"}}, JSON{{"position", 1}}}) {
        EXPECT_THROW(decodeJSON<TimelineKeyboardOverlaySettings>(json), DecodingError)
            << json.dump();
    }
    // The loop above has shown that this input throws. Here the kind matters: text that names no
    // case is dataCorrupted.
    try {
        decodeJSON<TimelineKeyboardOverlaySettings>(JSON{{"position", "Top"}});
    } catch (const DecodingError& e) {
        EXPECT_EQ(e.kind, DecodingError::Kind::dataCorrupted);
    }
    EXPECT_EQ(allCases<TimelineKeyboardOverlayDisplayMode>(),
              (std::vector{TimelineKeyboardOverlayDisplayMode::allKeys,
                           TimelineKeyboardOverlayDisplayMode::shortcutsOnly}));
    EXPECT_EQ(allCases<TimelineKeyboardOverlayPosition>(),
              (std::vector{TimelineKeyboardOverlayPosition::top,
                           TimelineKeyboardOverlayPosition::bottom}));
    // The plain lookup returns an empty result instead of throwing, and it too respects letter
    // case.
    EXPECT_FALSE(enumFromRawValue<TimelineKeyboardOverlayDisplayMode>("AllKeys"));
}

}  // namespace
}  // namespace vexelo

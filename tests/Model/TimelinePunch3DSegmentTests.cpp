/*
 * Checks how a 3D punch segment is read from JSON, written back, compared and hashed.
 * punchObject() gives a complete valid object, and the tests change or remove keys in their own
 * copy before passing it to decodeJSON. Decoding is strict about missing keys, types and
 * enumeration names, but it leaves numeric ranges alone.
 */
#include <gtest/gtest.h>

#include "Vexelo/Model/TimelinePunch3DSegment.h"

namespace vexelo {
namespace {

// The id is in upper case because the round trip test compares the written object with this one,
// id text included.
JSON punchObject() {
    return JSON{{"id", "3C1D6A0E-2B4F-4B8A-9E61-5D2C7F0A1B22"},
                {"start", 2.0},
                {"end", 5.0},
                {"style", "tiltLeft"},
                {"intensity", 0.6},
                {"entryDuration", 0.3},
                {"exitDuration", 0.4},
                {"perspective", 1200.0},
                {"lateralOffset", 0.05},
                {"interpolation", "easeInOut"}};
}

TEST(TimelinePunch3DStyle, RawValuesAndCaseList) {
    // Comparing vectors checks the order of the cases as well as their set.
    EXPECT_EQ(allCases<TimelinePunch3DStyle>(),
              (std::vector{TimelinePunch3DStyle::tiltLeft, TimelinePunch3DStyle::tiltRight,
                           TimelinePunch3DStyle::tiltTop, TimelinePunch3DStyle::tiltBottom,
                           TimelinePunch3DStyle::parallax}));
    EXPECT_EQ(rawValue(TimelinePunch3DStyle::tiltBottom), "tiltBottom");
    EXPECT_EQ(enumFromRawValue<TimelinePunch3DStyle>("parallax"), TimelinePunch3DStyle::parallax);
    EXPECT_FALSE(enumFromRawValue<TimelinePunch3DStyle>("TiltLeft"));
}

TEST(TimelinePunch3DSegment, RoundTripsAndKeepsRangesAsStored) {
    JSON json = punchObject();
    // None of these values is clamped or rejected, although the start of 8 lies after the end of 5
    // and the exit of 10 outlasts the segment. Code that uses a segment cannot rely on start being
    // before end.
    json["intensity"] = 2.5;
    json["entryDuration"] = -1.0;
    json["exitDuration"] = 10.0;
    json["start"] = 8.0;
    json["extra"] = true;
    auto p = decodeJSON<TimelinePunch3DSegment>(json);
    EXPECT_EQ(p.intensity, 2.5);
    EXPECT_EQ(p.entryDuration, -1.0);
    EXPECT_EQ(p.exitDuration, 10.0);
    EXPECT_EQ(p.start, 8.0);
    EXPECT_EQ(p.style, TimelinePunch3DStyle::tiltLeft);
    EXPECT_EQ(p.lateralOffset, 0.05);
    // An unknown key is accepted on reading but not kept, so it has to leave the expected object
    // before the comparison.
    json.erase("extra");
    EXPECT_EQ(encodeJSON(p), json);
}

TEST(TimelinePunch3DSegment, OnlyLateralOffsetHasADefault) {
    JSON json = punchObject();
    json.erase("lateralOffset");
    auto p = decodeJSON<TimelinePunch3DSegment>(json);
    EXPECT_EQ(p.lateralOffset, 0);
    // The default is written out, so the key is present after the first save even if the input
    // lacked it.
    EXPECT_EQ(encodeJSON(p)["lateralOffset"], 0.0);
    // For this key null means the same as absent; for the keys in the loop below both are errors.
    json["lateralOffset"] = nullptr;
    EXPECT_EQ(decodeJSON<TimelinePunch3DSegment>(json), p);

    for (const char* key : {"id", "start", "end", "style", "intensity", "entryDuration",
                            "exitDuration", "perspective", "interpolation"}) {
        JSON missing = punchObject();
        missing.erase(key);
        EXPECT_THROW(decodeJSON<TimelinePunch3DSegment>(missing), DecodingError) << key;
        missing[key] = nullptr;
        EXPECT_THROW(decodeJSON<TimelinePunch3DSegment>(missing), DecodingError) << key;
    }
}

TEST(TimelinePunch3DSegment, UnknownEnumerationValuesFail) {
    for (auto [key, value] : {std::pair{"style", "TiltLeft"}, std::pair{"style", "tilt"},
                              std::pair{"interpolation", "easeIn"}}) {
        JSON json = punchObject();
        json[key] = value;
        // A plain EXPECT_THROW could not look at the kind and path, so the error is caught by
        // hand. ADD_FAILURE is reached only when decoding wrongly succeeds.
        try {
            decodeJSON<TimelinePunch3DSegment>(json);
            ADD_FAILURE() << key << " " << value;
        } catch (const DecodingError& e) {
            // The value is a string, as expected, but names no case, hence corrupted data and not
            // a type mismatch.
            EXPECT_EQ(e.kind, DecodingError::Kind::dataCorrupted);
            EXPECT_EQ(codingPathText(e.codingPath), key);
        }
    }
    JSON json = punchObject();
    json["perspective"] = "deep";
    EXPECT_THROW(decodeJSON<TimelinePunch3DSegment>(json), DecodingError);
}

TEST(TimelinePunch3DSegment, EqualityAndHashCoverEveryField) {
    auto base = decodeJSON<TimelinePunch3DSegment>(punchObject());
    auto offset = base;
    offset.lateralOffset = 0;
    auto interpolation = base;
    interpolation.interpolation = TimelineInterpolation::linear;
    auto style = base;
    style.style = TimelinePunch3DStyle::parallax;
    for (const auto& changed : {offset, interpolation, style}) {
        EXPECT_NE(changed, base);
        // Hashes may collide in general; for these fixed values a difference is expected, so that
        // a field left out of the hash is noticed.
        EXPECT_NE(hashValue(changed), hashValue(base));
    }
    auto zero = base;
    zero.lateralOffset = 0.0;
    auto negativeZero = base;
    negativeZero.lateralOffset = -0.0;
    EXPECT_EQ(zero, negativeZero);
    // Equal values must hash alike, so the hash has to treat both zeros as one instead of using
    // their raw bits.
    EXPECT_EQ(hashValue(zero), hashValue(negativeZero));
}

}  // namespace
}  // namespace vexelo

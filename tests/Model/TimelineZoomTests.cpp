/*
 * Checks how zoom segments, their camera path targets, keyframes, provenance and settings are read
 * from JSON, written back, compared and hashed. Most tests start from a minimal valid segment,
 * change some keys and look at the decoded value or at the error kind and path. Optional keys take
 * defaults when missing or null, and two durations are bounded while being read; the remaining
 * numbers checked here are kept as stored, even when out of range. A failure anywhere inside a
 * segment, including its nested objects, fails the whole segment.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "Vexelo/Model/TimelineZoom.h"

namespace vexelo {
namespace {

constexpr const char* segmentID = "0B5D0B8E-1C52-4E7C-9C0B-3F1E2A7D9A01";
// The two ids differ in their last digit and A sorts before B. Storing B first therefore shows
// whether decoding keeps the order of the document.
constexpr const char* targetA = "6F1C2B3A-0000-4000-8000-00000000000A";
constexpr const char* targetB = "6F1C2B3A-0000-4000-8000-00000000000B";

// A segment object holding only the required keys.
JSON minimalSegment() {
    // A confidence of 0.75 is exact in 32 bits, so it can be compared after a round trip without
    // any rounding.
    return JSON{{"id", segmentID},
                {"start", 1.0},
                {"end", 4.5},
                {"source", "agentBeat"},
                {"confidence", 0.75},
                {"region", {{"x", 0.25}, {"y", 0.25}, {"width", 0.5}, {"height", 0.5}}},
                {"interpolation", "easeInOut"}};
}

// Leaves out the target's own ease duration and curve, which are optional. Tests that need them
// add the keys to the returned object.
JSON cameraTarget(const char* id, double t) {
    return JSON{{"id", id},
                {"t", t},
                {"region", {{"x", 0.1}, {"y", 0.2}, {"width", 0.4}, {"height", 0.4}}}};
}

// Returns the error so that callers can check kind and path together. If decoding succeeds, the
// test is marked as failed but goes on, and the placeholder error exists so that there is
// something to return. Exceptions of another type pass through to the test framework.
DecodingError decodeFailure(const JSON& json) {
    try {
        decodeJSON<TimelineZoomSegment>(json);
    } catch (const DecodingError& e) {
        return e;
    }
    ADD_FAILURE() << "decoded " << json.dump();
    return DecodingError(DecodingError::Kind::dataCorrupted, {}, "none");
}

TEST(TimelineZoomEnums, RawValuesAndCaseLists) {
    EXPECT_EQ(allCases<TimelineInterpolation>(),
              (std::vector{TimelineInterpolation::hold, TimelineInterpolation::linear,
                           TimelineInterpolation::easeInOut}));
    EXPECT_EQ(allCases<TimelineZoomRampStyle>(),
              (std::vector{TimelineZoomRampStyle::holdInOut, TimelineZoomRampStyle::pushIn}));
    EXPECT_EQ(allCases<TimelineZoomCurve>(),
              (std::vector{TimelineZoomCurve::smooth, TimelineZoomCurve::snappy,
                           TimelineZoomCurve::gentle, TimelineZoomCurve::linear,
                           TimelineZoomCurve::spring}));
    // The enumerator and its raw value differ here: documents hold "auto", not "automatic".
    EXPECT_EQ(rawValue(TimelineZoomGenerationKind::automatic), "auto");
    EXPECT_EQ(enumFromRawValue<TimelineZoomGenerationKind>("auto"),
              TimelineZoomGenerationKind::automatic);
    EXPECT_EQ(enumFromRawValue<TimelineZoomGenerationKind>("manual"),
              TimelineZoomGenerationKind::manual);
    EXPECT_FALSE(enumFromRawValue<TimelineInterpolation>("EaseInOut"));
    EXPECT_FALSE(enumFromRawValue<TimelineZoomCurve>("automatic"));
}

TEST(TimelineZoomSegment, MinimalObjectTakesDefaultsAndWritesThem) {
    auto s = decodeJSON<TimelineZoomSegment>(minimalSegment());
    EXPECT_EQ(s.id.uuidString(), segmentID);
    EXPECT_EQ(s.source, "agentBeat");
    EXPECT_EQ(s.confidence, 0.75f);
    EXPECT_EQ(s.region, (TimelineNormalizedRect{0.25, 0.25, 0.5, 0.5}));
    EXPECT_EQ(s.interpolation, TimelineInterpolation::easeInOut);
    EXPECT_EQ(s.rampStyle, TimelineZoomRampStyle::holdInOut);
    EXPECT_EQ(s.curve, TimelineZoomCurve::smooth);
    EXPECT_FALSE(s.textClarityEnabled);
    EXPECT_TRUE(s.cameraPath.empty());
    EXPECT_FALSE(s.manualCenterX);
    EXPECT_FALSE(s.manualCenterY);
    EXPECT_FALSE(s.transitionDurationOverride);
    EXPECT_FALSE(s.generationProvenance);

    // Ramp style, curve, clarity flag and an empty camera path are written even when they came
    // from defaults. The unset optionals, such as the manual centre and the provenance, leave no
    // key at all.
    JSON expected = minimalSegment();
    expected["rampStyle"] = "holdInOut";
    expected["curve"] = "smooth";
    expected["textClarityEnabled"] = false;
    expected["cameraPath"] = JSON::array();
    EXPECT_EQ(encodeJSON(s), expected);

    // Null reads like a missing key.
    JSON nulls = minimalSegment();
    for (const char* key : {"manualCenterX", "rampStyle", "curve", "transitionDurationOverride",
                            "textClarityEnabled", "generationProvenance", "cameraPath"})
        nulls[key] = nullptr;
    EXPECT_EQ(decodeJSON<TimelineZoomSegment>(nulls), s);
}

TEST(TimelineZoomSegment, FullObjectRoundTrips) {
    JSON json = minimalSegment();
    json["start"] = 9.0;  // after "end": taken as stored
    json["confidence"] = 1.7;
    // Both coordinates lie outside 0 to 1 and must come back unchanged, since decoding does not
    // clamp the manual centre.
    json["manualCenterX"] = 1.2;
    json["manualCenterY"] = -0.1;
    json["rampStyle"] = "pushIn";
    json["curve"] = "spring";
    json["transitionDurationOverride"] = 0.3;
    json["textClarityEnabled"] = true;
    json["generationProvenance"] = {
        {"kind", "auto"},
        {"version", 2},
        {"intent", "Frame the element declared by the performing agent"},
        {"targetKey", "button#save"},
        {"isUserEdited", false}};
    JSON target = cameraTarget(targetB, 2.0);
    target["easeDuration"] = 0.4;
    target["curve"] = "snappy";
    // Mixes a target with its own ease and curve and one without, so the round trip covers both
    // forms in a single array.
    json["cameraPath"] = {target, cameraTarget(targetA, 30.0)};
    json["unknownKey"] = "ignored";

    auto s = decodeJSON<TimelineZoomSegment>(json);
    EXPECT_EQ(s.start, 9.0);
    EXPECT_EQ(s.confidence, 1.7f);
    EXPECT_EQ(s.manualCenterX, 1.2);
    EXPECT_EQ(s.manualCenterY, -0.1);
    EXPECT_EQ(s.rampStyle, TimelineZoomRampStyle::pushIn);
    EXPECT_EQ(s.curve, TimelineZoomCurve::spring);
    EXPECT_EQ(s.transitionDurationOverride, 0.3);
    ASSERT_TRUE(s.generationProvenance);
    EXPECT_EQ(s.generationProvenance->kind, TimelineZoomGenerationKind::automatic);
    EXPECT_EQ(s.generationProvenance->version, 2);
    ASSERT_EQ(s.cameraPath.size(), 2u);
    EXPECT_EQ(s.cameraPath[0].id.uuidString(), targetB);  // stored order, not sorted
    EXPECT_EQ(s.cameraPath[0].curve, TimelineZoomCurve::snappy);
    EXPECT_EQ(s.cameraPath[1].t, 30.0);  // outside the segment: not checked

    // Unknown keys are accepted when reading but not kept, so the key has to go before the written
    // form is compared. The confidence 1.7 still matches because a 32-bit value is written with
    // its own shortest digits.
    json.erase("unknownKey");
    EXPECT_EQ(encodeJSON(s), json);
    EXPECT_EQ(decodeJSON<TimelineZoomSegment>(encodeJSON(s)), s);
}

TEST(TimelineZoomSegment, ConfidenceIsThirtyTwoBit) {
    JSON json = minimalSegment();
    json["confidence"] = 0.9;
    auto s = decodeJSON<TimelineZoomSegment>(json);
    // The double 0.9 is rounded to the nearest float on reading, so the expected value needs the f
    // suffix.
    EXPECT_EQ(s.confidence, 0.9f);
    // Written as the 32-bit value's own shortest text.
    EXPECT_EQ(encodeJSON(s)["confidence"].dump(), "0.9");

    // Three failures of one key: 1e39 is a number beyond the float range, about 3.4e38, "0.9" is
    // text and not a number, and null is present but holds no value. A caller can tell them apart
    // by kind.
    json["confidence"] = 1e39;
    EXPECT_EQ(decodeFailure(json).kind, DecodingError::Kind::dataCorrupted);
    json["confidence"] = "0.9";
    EXPECT_EQ(decodeFailure(json).kind, DecodingError::Kind::typeMismatch);
    json["confidence"] = nullptr;
    EXPECT_EQ(decodeFailure(json).kind, DecodingError::Kind::valueNotFound);

    // A NaN can still be set in memory. Encoding then throws, because JSON cannot represent it.
    s.confidence = std::numeric_limits<float>::quiet_NaN();
    EXPECT_THROW(encodeJSON(s), EncodingError);
}

// Values under 0.05 are raised to it, so 0.01 and -2.0 both give 0.05, while 3.0 stays as it is.
// The project-wide duration differs in this respect: it is also capped, at 1.5.
TEST(TimelineZoomSegment, TransitionOverrideHasOnlyALowerBound) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        JSON value;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"below the floor", 0.01, 0.05},
        {"negative", -2.0, 0.05},
        {"at the floor", 0.05, 0.05},
        {"no upper bound", 3.0, 3.0},
        {"null is absent", nullptr, std::nullopt},
        // NaN would pass the bound unnoticed; the segment falls back to the project timing.
        {"NaN is absent", nan, std::nullopt},
    };
    for (const auto& c : cases) {
        JSON json = minimalSegment();
        json["transitionDurationOverride"] = c.value;
        EXPECT_EQ(decodeJSON<TimelineZoomSegment>(json).transitionDurationOverride, c.expected)
            << c.name;
    }
}

// Each row breaks one thing in a valid segment. The path leads from the segment to the fault, with
// a dot between steps and "Index n" for an array element; for a missing key it ends at the object
// that lacks the key.
TEST(TimelineZoomSegment, FailuresNameTheirKey) {
    struct Case {
        const char* name;
        std::function<void(JSON&)> edit;
        DecodingError::Kind kind;
        std::string path;
    };
    const Case cases[] = {
        {"ramp style with a capital", [](JSON& j) { j["rampStyle"] = "HoldInOut"; },
         DecodingError::Kind::dataCorrupted, "rampStyle"},
        {"interpolation value as ramp style", [](JSON& j) { j["rampStyle"] = "hold"; },
         DecodingError::Kind::dataCorrupted, "rampStyle"},
        {"unknown curve", [](JSON& j) { j["curve"] = "bouncy"; },
         DecodingError::Kind::dataCorrupted, "curve"},
        {"missing source", [](JSON& j) { j.erase("source"); }, DecodingError::Kind::keyNotFound,
         ""},
        {"null interpolation", [](JSON& j) { j["interpolation"] = nullptr; },
         DecodingError::Kind::valueNotFound, "interpolation"},
        {"clarity as a number", [](JSON& j) { j["textClarityEnabled"] = 1; },
         DecodingError::Kind::typeMismatch, "textClarityEnabled"},
        {"provenance without isUserEdited",
         [](JSON& j) {
             // The provenance itself is optional, but once present it needs isUserEdited. Its
             // absence fails the segment and does not drop the provenance.
             j["generationProvenance"] = {{"kind", "manual"}};
         },
         DecodingError::Kind::keyNotFound, "generationProvenance"},
        {"provenance with a fractional version",
         [](JSON& j) {
             // 1.5 is a number, so the type is right, but it has no exact integer value. It is
             // reported as corrupted data and is not truncated to 1.
             j["generationProvenance"] = {
                 {"kind", "manual"}, {"version", 1.5}, {"isUserEdited", true}};
         },
         DecodingError::Kind::dataCorrupted, "generationProvenance.version"},
        {"bad camera keyframe fails the array",
         [](JSON& j) {
             // The target at index 0 is valid and the one at index 1 is not. The array fails as a
             // whole, and the path names index 1 and its key "t".
             JSON bad = cameraTarget(targetB, 1.0);
             bad["t"] = "soon";
             j["cameraPath"] = {cameraTarget(targetA, 0.5), bad};
         },
         DecodingError::Kind::typeMismatch, "cameraPath.Index 1.t"},
        {"camera keyframe curve with a capital",
         [](JSON& j) {
             JSON bad = cameraTarget(targetB, 1.0);
             bad["curve"] = "Smooth";
             j["cameraPath"] = {bad};
         },
         DecodingError::Kind::dataCorrupted, "cameraPath.Index 0.curve"},
    };
    // A new minimal segment is built for each row, so one edit cannot influence the next.
    for (const auto& c : cases) {
        JSON json = minimalSegment();
        c.edit(json);
        DecodingError e = decodeFailure(json);
        EXPECT_EQ(e.kind, c.kind) << c.name;
        EXPECT_EQ(codingPathText(e.codingPath), c.path) << c.name;
    }
}

TEST(TimelineZoomGenerationProvenance, OptionalsStayAbsent) {
    auto p = decodeJSON<TimelineZoomGenerationProvenance>(
        JSON{{"kind", "manual"}, {"isUserEdited", true}, {"intent", nullptr}});
    // The three empty values in the middle are the version, the intent and the target key. A null
    // intent reads as empty and is left out again when written.
    EXPECT_EQ(p, (TimelineZoomGenerationProvenance{TimelineZoomGenerationKind::manual, std::nullopt,
                                                   std::nullopt, std::nullopt, true}));
    EXPECT_EQ(encodeJSON(p), (JSON{{"kind", "manual"}, {"isUserEdited", true}}));
    // Kind and isUserEdited have no defaults, so a null flag is an error, and "Auto" fails because
    // raw values are case sensitive.
    EXPECT_THROW(decodeJSON<TimelineZoomGenerationProvenance>(
                     JSON{{"kind", "manual"}, {"isUserEdited", nullptr}}),
                 DecodingError);
    EXPECT_THROW(decodeJSON<TimelineZoomGenerationProvenance>(
                     JSON{{"kind", "Auto"}, {"isUserEdited", false}}),
                 DecodingError);
}

TEST(TimelineZoomCameraPathTarget, OwnEaseIsOptional) {
    auto t = decodeJSON<TimelineZoomCameraPathTarget>(cameraTarget(targetA, 2.5));
    EXPECT_FALSE(t.easeDuration);
    EXPECT_FALSE(t.curve);
    // An ease or curve that is not set adds no key, so the target is written exactly as it was
    // read.
    EXPECT_EQ(encodeJSON(t), cameraTarget(targetA, 2.5));

    // Taken as written: no clamp on the ease duration.
    JSON json = cameraTarget(targetA, 2.5);
    // The negative value has to survive decoding because it carries meaning: the camera takes such
    // a target as a cut at its time. Clamping it to 0 here would lose what the document stored.
    json["easeDuration"] = -1.0;
    EXPECT_EQ(decodeJSON<TimelineZoomCameraPathTarget>(json).easeDuration, -1.0);
}

TEST(TimelineZoomSettings, DecodingClampsTheDuration) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        JSON json;
        double expected;
    };
    const Case cases[] = {
        {"empty", JSON::object(), 0.45},
        {"null", JSON{{"transitionDuration", nullptr}}, 0.45},
        {"below", JSON{{"transitionDuration", 0.01}}, 0.05},
        {"above", JSON{{"transitionDuration", 2.0}}, 1.5},
        {"inside", JSON{{"transitionDuration", 0.8}}, 0.8},
        {"negative", JSON{{"transitionDuration", -1}}, 0.05},
        // A NaN must not pass the clamp; it reads as no value.
        {"NaN", JSON{{"transitionDuration", nan}}, 0.45},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeJSON<TimelineZoomSettings>(c.json).transitionDuration, c.expected)
            << c.name;

    EXPECT_EQ(encodeJSON(TimelineZoomSettings{}), (JSON{{"transitionDuration", 0.45}}));
    // Clamping applies to numbers. Text is rejected even when it spells a number inside the range.
    EXPECT_THROW(decodeJSON<TimelineZoomSettings>(JSON{{"transitionDuration", "0.5"}}),
                 DecodingError);
}

TEST(TimelineZoomKeyframe, EveryKeyIsRequired) {
    JSON json{{"id", targetA},
              {"t", 3.25},
              {"source", "manual"},
              {"confidence", 0.5},
              {"region", {{"x", 0}, {"y", 0}, {"width", 0.5}, {"height", 0.5}}},
              {"interpolation", "hold"}};
    auto k = decodeJSON<TimelineZoomKeyframe>(json);
    EXPECT_EQ(k.t, 3.25);
    EXPECT_EQ(k.confidence, 0.5f);
    EXPECT_EQ(k.interpolation, TimelineInterpolation::hold);
    EXPECT_EQ(decodeJSON<TimelineZoomKeyframe>(encodeJSON(k)), k);

    // Removes one key at a time from a fresh copy, so a throw can be traced to that key. Unlike a
    // segment, a keyframe has no optional keys among these six.
    for (const char* key : {"id", "t", "source", "confidence", "region", "interpolation"}) {
        JSON missing = json;
        missing.erase(key);
        EXPECT_THROW(decodeJSON<TimelineZoomKeyframe>(missing), DecodingError) << key;
    }
}

TEST(TimelineZoomSegment, EqualityAndHashCoverEveryField) {
    auto base = decodeJSON<TimelineZoomSegment>(minimalSegment());
    // Two different targets are needed so that swapping them below changes the value. The order of
    // the camera path is part of a segment's identity.
    base.cameraPath = {decodeJSON<TimelineZoomCameraPathTarget>(cameraTarget(targetA, 1)),
                       decodeJSON<TimelineZoomCameraPathTarget>(cameraTarget(targetB, 2))};

    auto swapped = base;
    std::swap(swapped.cameraPath[0], swapped.cameraPath[1]);
    EXPECT_NE(swapped, base);
    EXPECT_NE(hashValue(swapped), hashValue(base));

    // Both zeros compare equal although their bits differ, so the hash has to bring them to one
    // form before mixing them in.
    auto zero = base;
    zero.start = 0.0;
    auto negativeZero = base;
    negativeZero.start = -0.0;
    EXPECT_EQ(zero, negativeZero);
    EXPECT_EQ(hashValue(zero), hashValue(negativeZero));

    // Each edit moves one field away from its value in base, for example confidence from 0.75 to
    // 0.5, or an optional from unset to set. The last one reaches into a camera target, so nested
    // values must count too.
    std::vector<std::function<void(TimelineZoomSegment&)>> edits = {
        [](auto& s) { s.confidence = 0.5f; },
        [](auto& s) { s.manualCenterY = 0.5; },
        [](auto& s) { s.transitionDurationOverride = 0.5; },
        [](auto& s) { s.textClarityEnabled = true; },
        [](auto& s) { s.curve = TimelineZoomCurve::gentle; },
        [](auto& s) {
            s.generationProvenance = TimelineZoomGenerationProvenance{
                TimelineZoomGenerationKind::manual, std::nullopt, std::nullopt, std::nullopt, true};
        },
        [](auto& s) { s.cameraPath[1].curve = TimelineZoomCurve::linear; },
    };
    for (std::size_t i = 0; i < edits.size(); ++i) {
        // Works on a new copy, so the edits do not add up and a failure points to the single edit
        // whose index is printed.
        auto changed = base;
        edits[i](changed);
        EXPECT_NE(changed, base) << i;
        EXPECT_NE(hashValue(changed), hashValue(base)) << i;
    }
}

}  // namespace
}  // namespace vexelo

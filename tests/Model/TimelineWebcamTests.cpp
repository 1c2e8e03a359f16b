/*
 * Checks how the webcam records of a timeline are read from JSON, written back, compared and
 * hashed. Fixture functions build a valid object, and a test then removes or alters one key to see
 * which error kind and coding path result. A missing key, a null, a wrong type and an unusable
 * value are four distinct failures. Optional keys and the background mode are read more leniently
 * than the rest, and the tests mark where that leniency ends.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "../Support/DecodingExpectations.h"
#include "Vexelo/Model/TimelineWebcam.h"

namespace vexelo {
namespace timeline_webcam_tests {
namespace {

constexpr const char* idText = "6A2F41A3-C54C-4B2E-9D7A-6B1D5E0F1C2B";

// Holds the 15 required keys and leaves out both slide directions, so a test can add these to
// choose between the default and a stored value.
JSON layoutSegmentJSON() {
    return {{"id", idText},
            {"start", 1.0},
            {"end", 4.5},
            {"positionX", 0.8},
            {"positionY", 0.2},
            {"size", 0.25},
            {"shape", "roundedRect"},
            {"opacity", 0.9},
            {"cornerRadius", 40.0},
            {"isVisible", true},
            {"isFullFrame", false},
            {"transitionIn", "slide"},
            {"transitionInDuration", 0.4},
            {"transitionOut", "fade"},
            {"transitionOutDuration", 0.3}};
}

TEST(TimelineWebcamLayoutSegment, DirectionsDefaultDifferentlyAndAreAlwaysWritten) {
    auto s = decodeJSON<TimelineWebcamLayoutSegment>(layoutSegmentJSON());
    // Missing directions do not fail the decode: the way in defaults to right and the way out to
    // left.
    EXPECT_EQ(s.transitionInDirection, TimelineWebcamLayoutSlideDirection::right);
    EXPECT_EQ(s.transitionOutDirection, TimelineWebcamLayoutSlideDirection::left);
    EXPECT_EQ(s.transitionIn, TimelineWebcamLayoutTransition::slide);
    EXPECT_EQ(s.id.uuidString(), idText);

    JSON written = encodeJSON(s);
    // The 15 keys of the fixture plus the two defaulted directions make 17, so a default becomes
    // explicit in the document once it has been written.
    EXPECT_EQ(written.size(), 17u);
    EXPECT_EQ(written["transitionInDirection"], "right");
    EXPECT_EQ(written["transitionOutDirection"], "left");
    EXPECT_EQ(decodeJSON<TimelineWebcamLayoutSegment>(written), s);

    // Null counts as missing for a direction and gives the default. The other direction uses "top"
    // because it differs from its default of left, which shows that a stored value wins.
    JSON nullIn = layoutSegmentJSON();
    nullIn["transitionInDirection"] = nullptr;
    nullIn["transitionOutDirection"] = "top";
    auto n = decodeJSON<TimelineWebcamLayoutSegment>(nullIn);
    EXPECT_EQ(n.transitionInDirection, TimelineWebcamLayoutSlideDirection::right);
    EXPECT_EQ(n.transitionOutDirection, TimelineWebcamLayoutSlideDirection::top);
}

// The path tells where decoding stopped. A missing key is reported at the object that lacks it,
// here the root with an empty path, while a null or bad value is reported at the key itself.
TEST(TimelineWebcamLayoutSegment, DecodingFailures) {
    JSON badDirection = layoutSegmentJSON();
    badDirection["transitionInDirection"] = "diagonal";
    expectDecodingError<TimelineWebcamLayoutSegment>(
        badDirection, DecodingError::Kind::dataCorrupted, "transitionInDirection");

    JSON noDuration = layoutSegmentJSON();
    noDuration.erase("transitionInDuration");
    expectDecodingError<TimelineWebcamLayoutSegment>(noDuration, DecodingError::Kind::keyNotFound,
                                                     "");

    JSON nullShape = layoutSegmentJSON();
    nullShape["shape"] = nullptr;
    expectDecodingError<TimelineWebcamLayoutSegment>(nullShape, DecodingError::Kind::valueNotFound,
                                                     "shape");

    JSON badTransition = layoutSegmentJSON();
    // Raw values are case sensitive: "fade" is a transition and "Fade" is not.
    badTransition["transitionOut"] = "Fade";
    expectDecodingError<TimelineWebcamLayoutSegment>(
        badTransition, DecodingError::Kind::dataCorrupted, "transitionOut");

    // Out-of-range numbers are the normalisation's business, not the decoder's.
    JSON outOfRange = layoutSegmentJSON();
    outOfRange["size"] = 3.0;
    outOfRange["end"] = -1.0;
    auto s = decodeJSON<TimelineWebcamLayoutSegment>(outOfRange);
    EXPECT_EQ(s.size, 3.0);
    EXPECT_EQ(s.end, -1.0);
}

// Holds the seven required keys. The custom coordinates are absent, so the number of keys written
// back shows whether an unset coordinate leaks into the output.
JSON styleKeyframeJSON() {
    return {{"id", idText}, {"t", 2.0},       {"shape", "circle"},    {"position", "bottomRight"},
            {"size", 0.2},  {"opacity", 0.9}, {"cornerRadius", 100.0}};
}

TEST(TimelineWebcamStyleKeyframe, CustomPositionKeysAreOptional) {
    JSON j = styleKeyframeJSON();
    j["positionX"] = nullptr;
    auto k = decodeJSON<TimelineWebcamStyleKeyframe>(j);
    EXPECT_FALSE(k.positionX);
    EXPECT_FALSE(k.positionY);
    JSON written = encodeJSON(k);
    // An unset coordinate is left out and not written as null, which keeps the object at its seven
    // keys even though the input held a null positionX.
    EXPECT_FALSE(written.contains("positionX"));
    EXPECT_FALSE(written.contains("positionY"));
    EXPECT_EQ(written.size(), 7u);

    // The two coordinates are independent: one may be set without the other, and it survives a
    // round trip alone. Setting it also changes equality and hash.
    auto onlyX = k;
    onlyX.positionX = 0.3;
    EXPECT_NE(onlyX, k);
    EXPECT_NE(hashValue(onlyX), hashValue(k));
    JSON writtenX = encodeJSON(onlyX);
    EXPECT_EQ(writtenX["positionX"], 0.3);
    EXPECT_FALSE(writtenX.contains("positionY"));
    EXPECT_EQ(decodeJSON<TimelineWebcamStyleKeyframe>(writtenX), onlyX);
}

TEST(TimelineWebcamStyleKeyframe, OpacityIsA32BitFloat) {
    auto k = decodeJSON<TimelineWebcamStyleKeyframe>(styleKeyframeJSON());
    // Compares with 0.9f because the stored value is the float nearest to 0.9, which does not
    // equal the double 0.9.
    EXPECT_EQ(k.opacity, 0.9f);
    // The float's own shortest digits, not 0.8999999761581421.
    EXPECT_EQ(encodeJSON(k)["opacity"].get<double>(), 0.9);
    EXPECT_EQ(decodeJSON<TimelineWebcamStyleKeyframe>(encodeJSON(k)), k);

    // 1e39 is a valid double but lies above the largest float, about 3.4e38. The decoder reports
    // it as corrupted data and does not store infinity.
    JSON tooLarge = styleKeyframeJSON();
    tooLarge["opacity"] = 1e39;
    expectDecodingError<TimelineWebcamStyleKeyframe>(tooLarge, DecodingError::Kind::dataCorrupted,
                                                     "opacity");
    JSON missing = styleKeyframeJSON();
    missing.erase("opacity");
    expectDecodingError<TimelineWebcamStyleKeyframe>(missing, DecodingError::Kind::keyNotFound, "");
    JSON null = styleKeyframeJSON();
    null["opacity"] = nullptr;
    expectDecodingError<TimelineWebcamStyleKeyframe>(null, DecodingError::Kind::valueNotFound,
                                                     "opacity");
    JSON text = styleKeyframeJSON();
    text["opacity"] = "0.9";
    expectDecodingError<TimelineWebcamStyleKeyframe>(text, DecodingError::Kind::typeMismatch,
                                                     "opacity");
    JSON noShape = styleKeyframeJSON();
    noShape.erase("shape");
    expectDecodingError<TimelineWebcamStyleKeyframe>(noShape, DecodingError::Kind::keyNotFound, "");

    // JSON has no notation for NaN, so encoding throws and no document with an unreadable opacity
    // is produced.
    k.opacity = std::numeric_limits<float>::quiet_NaN();
    EXPECT_THROW(encodeJSON(k), EncodingError);
}

TEST(TimelineWebcamStyleKeyframe, EqualValuesHashAlike) {
    auto a = decodeJSON<TimelineWebcamStyleKeyframe>(styleKeyframeJSON());
    auto b = a;
    // 0.0 and -0.0 compare equal but differ in their sign bit. The hash must treat them as one
    // value, or equal keyframes would land in different buckets of a hashed container.
    b.t = 0;
    a.t = -0.0;
    EXPECT_EQ(a, b);
    EXPECT_EQ(hashValue(a), hashValue(b));
    b.cornerRadius = 50;
    EXPECT_NE(a, b);
}

// The mode is read leniently as long as it is a string. "blendedHeadshot" becomes removed, and
// unknown, empty or wrongly cased text becomes normal without an error.
TEST(TimelineWebcamBackgroundMode, LenientDecoding) {
    struct Row {
        const char* raw;
        TimelineWebcamBackgroundMode mode;
    };
    const Row rows[] = {
        {"normal", TimelineWebcamBackgroundMode::normal},
        {"removed", TimelineWebcamBackgroundMode::removed},
        {"blurred", TimelineWebcamBackgroundMode::blurred},
        {"blendedHeadshot", TimelineWebcamBackgroundMode::removed},
        {"BLURRED", TimelineWebcamBackgroundMode::normal},
        {"Blurred", TimelineWebcamBackgroundMode::normal},
        {"", TimelineWebcamBackgroundMode::normal},
        {"none", TimelineWebcamBackgroundMode::normal},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.raw);
        auto mode = decodeJSON<TimelineWebcamBackgroundMode>(JSON(r.raw));
        EXPECT_EQ(mode, r.mode);
        // Writing uses the mode that was understood, not the text that was read. "blendedHeadshot"
        // therefore comes back as "removed", and "none" as "normal".
        EXPECT_EQ(encodeJSON(mode), JSON(std::string(rawValue(r.mode))));
    }
    // Construction from a raw value knows no legacy spelling.
    EXPECT_FALSE(enumFromRawValue<TimelineWebcamBackgroundMode>("blendedHeadshot"));
    // Leniency covers strings alone. A number or a null still fails, and the path is empty because
    // the value itself is the root.
    expectDecodingError<TimelineWebcamBackgroundMode>(JSON(1), DecodingError::Kind::typeMismatch,
                                                      "");
    expectDecodingError<TimelineWebcamBackgroundMode>(JSON(nullptr),
                                                      DecodingError::Kind::valueNotFound, "");

    // Inside a record the lenient reading applies too.
    struct Holder {
        TimelineWebcamBackgroundMode mode = TimelineWebcamBackgroundMode::normal;
        bool operator==(const Holder&) const = default;
        static Holder fromJSON(const JSONReader& r) {
            return {r.required<TimelineWebcamBackgroundMode>("mode")};
        }
        JSON toJSON() const { return {{"mode", encodeJSON(mode)}}; }
    };
    // Reading through required() goes by the type's own decoding, so the old spelling works inside
    // an object too. The type error below now carries the key "mode" as its path.
    EXPECT_EQ(decodeJSONText<Holder>(R"({"mode":"blendedHeadshot"})").mode,
              TimelineWebcamBackgroundMode::removed);
    expectDecodingError<Holder>(JSON::parse(R"({"mode":false})"), DecodingError::Kind::typeMismatch,
                                "mode");
}

// Unlike the background mode, these enumerations reject unknown text. The case lists are compared
// in order, so moving an enumerator changes the result.
TEST(TimelineWebcamEnumerations, StrictRawValues) {
    EXPECT_EQ(decodeJSON<TimelineWebcamMatteMethod>(JSON("greenScreen")),
              TimelineWebcamMatteMethod::greenScreen);
    expectDecodingError<TimelineWebcamMatteMethod>(JSON("GreenScreen"),
                                                   DecodingError::Kind::dataCorrupted, "");
    EXPECT_EQ(allCases<TimelineWebcamLayoutTransition>(),
              (std::vector{
                  TimelineWebcamLayoutTransition::cut, TimelineWebcamLayoutTransition::fade,
                  TimelineWebcamLayoutTransition::slide, TimelineWebcamLayoutTransition::scale}));
    EXPECT_EQ(
        allCases<TimelineWebcamLayoutSlideDirection>(),
        (std::vector{
            TimelineWebcamLayoutSlideDirection::top, TimelineWebcamLayoutSlideDirection::bottom,
            TimelineWebcamLayoutSlideDirection::left, TimelineWebcamLayoutSlideDirection::right}));
    EXPECT_EQ(allCases<TimelineWebcamBackgroundMode>().size(), 3u);
    EXPECT_EQ(allCases<TimelineWebcamMatteMethod>().front(),
              TimelineWebcamMatteMethod::personSegmentation);
}

TEST(TimelineWebcamProcessingSettings, DefaultsAndJSONForm) {
    const auto& g = TimelineGreenScreenSettings::defaultValue();
    EXPECT_EQ(g.keyColor, (TimelineRGBAColor{0, 0.69, 0.25, 1}));
    EXPECT_EQ(g.strength, 0.45);
    EXPECT_EQ(g.tolerance, 0.28);
    EXPECT_EQ(g.edgeSoftness, 0.1);
    EXPECT_EQ(g.spillReduction, 0.25);
    // defaultValue() returns a reference to one shared object, so changes must be made on a copy,
    // as with alpha below.
    EXPECT_EQ(&g, &TimelineGreenScreenSettings::defaultValue());
    EXPECT_EQ(decodeJSON<TimelineGreenScreenSettings>(encodeJSON(g)), g);

    // An alpha-only change of the key colour is a change the document must keep.
    auto alpha = g;
    alpha.keyColor.a = 0.9;
    EXPECT_NE(alpha, g);
    EXPECT_NE(hashValue(alpha), hashValue(g));

    JSON noSpill = encodeJSON(g);
    noSpill.erase("spillReduction");
    expectDecodingError<TimelineGreenScreenSettings>(noSpill, DecodingError::Kind::keyNotFound, "");
    // The component "b" is missing inside the colour, so the path names the object that lacks it,
    // "keyColor", and not "b".
    JSON badColor = encodeJSON(g);
    badColor["keyColor"].erase("b");
    expectDecodingError<TimelineGreenScreenSettings>(badColor, DecodingError::Kind::keyNotFound,
                                                     "keyColor");

    // The positional values stand for brightness, contrast, saturation and temperature, as the
    // JSON below shows. The neutral value is 0 for the first and last and 1 for the two in the
    // middle.
    EXPECT_EQ(TimelineWebcamColorCorrectionSettings::defaultValue(),
              (TimelineWebcamColorCorrectionSettings{0, 1, 1, 0}));
    JSON cc = encodeJSON(TimelineWebcamColorCorrectionSettings::defaultValue());
    EXPECT_EQ(
        cc, JSON::parse(R"({"brightness":0.0,"contrast":1.0,"saturation":1.0,"temperature":0.0})"));
    cc.erase("temperature");
    expectDecodingError<TimelineWebcamColorCorrectionSettings>(cc, DecodingError::Kind::keyNotFound,
                                                               "");

    EXPECT_EQ(TimelineWebcamCropInsets::defaultValue(), (TimelineWebcamCropInsets{0, 0, 0, 0}));
    // Left and right add up to 1 and are still accepted as stored. The integer 0 is also read as a
    // floating-point inset.
    auto crop =
        decodeJSONText<TimelineWebcamCropInsets>(R"({"left":0.5,"top":0,"right":0.5,"bottom":0})");
    EXPECT_EQ(crop, (TimelineWebcamCropInsets{0.5, 0, 0.5, 0}));
    EXPECT_THROW(decodeJSONText<TimelineWebcamCropInsets>(R"({"left":0,"top":0,"right":0})"),
                 DecodingError);
}

TEST(TimelineWebcamPresentationSegment, ArraysCompareInOrder) {
    auto a = decodeJSONText<TimelineWebcamPresentationSegment>(
        std::string(R"({"id":")") + idText + R"(","t":0,"isVisible":true,"isFullFrame":false})");
    // The time and both flags differ from those of a, so exchanging the two elements gives a list
    // that is really different. Equality and hash of a list must depend on order.
    TimelineWebcamPresentationSegment b{Uuid::random(), 3, false, true};
    EXPECT_EQ(encodeJSON(a).size(), 4u);
    EXPECT_EQ(decodeJSON<TimelineWebcamPresentationSegment>(encodeJSON(b)), b);
    std::vector<TimelineWebcamPresentationSegment> list{a, b};
    auto swapped = list;
    std::swap(swapped[0], swapped[1]);
    EXPECT_NE(list, swapped);
    EXPECT_NE(hashValue(list), hashValue(swapped));
    // A boolean must be a JSON true or false; the number 1 is a type mismatch and is not
    // converted.
    expectDecodingError<TimelineWebcamPresentationSegment>(
        JSON::parse(std::string(R"({"id":")") + idText +
                    R"(","t":0,"isVisible":1,"isFullFrame":false})"),
        DecodingError::Kind::typeMismatch, "isVisible");
}

}  // namespace
}  // namespace timeline_webcam_tests
}  // namespace vexelo

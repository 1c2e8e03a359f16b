/*
 * Checks how redaction detections, their samples and the redaction settings are read and written,
 * and how detections are placed in rows and judged for renewed tracking. minimalDetectionJSON()
 * gives a detection with just its required keys, which the decoding tests extend or damage.
 * detection() builds one directly for the tests of rows and tracking. Defaults are filled in
 * during decoding and become explicit on the next write, while the found text is read but not
 * written.
 */
#include <gtest/gtest.h>

#include "../Support/DecodingExpectations.h"
#include "Vexelo/Model/TimelineRedaction.h"

namespace vexelo {
namespace timeline_redaction_tests {
namespace {

constexpr const char* idText = "0F3C8E2A-7B41-4D6E-A9C5-2E8B1D4F6A70";

// A scan result with only its required keys.
JSON minimalDetectionJSON() {
    // The nested braces become JSON objects because each inner pair starts with a string.
    return {{"id", idText},
            {"kind", "apiKey"},
            {"start", 4.0},
            {"end", 9.0},
            {"region", {{"x", 0.1}, {"y", 0.2}, {"width", 0.3}, {"height", 0.05}}},
            {"summary", "API key"},
            {"preview", "sk-••••"},
            {"confidence", 0.8}};
}

TEST(TimelineRedactionDetection, MissingKeysTakeDefaultsFromEarlierKeys) {
    auto d = decodeJSON<TimelineRedactionDetection>(minimalDetectionJSON());
    // The default time is the start of the detection, not its middle, which would be 6.5.
    EXPECT_EQ(d.representativeTime, 4.0);
    // An assertion that stops the test, because the next step reads element 0.
    ASSERT_EQ(d.samples.size(), 1u);
    // The sample made up for a missing list takes its time and region from the detection, but its
    // confidence is 1.0 and not the detection's own 0.8.
    EXPECT_EQ(d.samples[0],
              (TimelineRedactionSample{4.0, d.region, 1.0, TimelineRedactionSampleSource::anchor}));
    EXPECT_EQ(d.origin, TimelineRedactionOrigin::ocr);
    EXPECT_EQ(d.row, 0);
    EXPECT_FALSE(d.canonicalValue);
    EXPECT_FALSE(d.userLabel);
    EXPECT_FALSE(d.anchorTime);

    // The default sample follows a representative time that is present.
    JSON withTime = minimalDetectionJSON();
    // The representative time must be settled before the samples are, since the default sample
    // copies it: 6.5 here, although the start is still 4.0.
    withTime["representativeTime"] = 6.5;
    withTime["origin"] = nullptr;
    auto e = decodeJSON<TimelineRedactionDetection>(withTime);
    EXPECT_EQ(e.representativeTime, 6.5);
    EXPECT_EQ(e.samples[0].t, 6.5);
    EXPECT_EQ(e.origin, TimelineRedactionOrigin::ocr);

    JSON empty = minimalDetectionJSON();
    // An empty list differs from a missing one. It is kept as it is, with no default sample, and
    // there is then no time range to report.
    empty["samples"] = JSON::array();
    auto f = decodeJSON<TimelineRedactionDetection>(empty);
    EXPECT_TRUE(f.samples.empty());
    EXPECT_FALSE(f.sampleTimeRange());
}

TEST(TimelineRedactionDetection, EncodingWritesAlwaysKeysAndOmitsAbsentOptionals) {
    auto d = decodeJSON<TimelineRedactionDetection>(minimalDetectionJSON());
    JSON written = encodeJSON(d);
    for (const char* key : {"row", "origin", "samples", "representativeTime", "confidence"})
        EXPECT_TRUE(written.contains(key)) << key;
    for (const char* key : {"canonicalValue", "userLabel", "anchorTime"})
        EXPECT_FALSE(written.contains(key)) << key;
    // The 8 required keys plus row, origin, samples and representativeTime make 12. A further key
    // that is written for every detection has to raise this count.
    EXPECT_EQ(written.size(), 12u);
    EXPECT_EQ(decodeJSON<TimelineRedactionDetection>(written), d);

    d.origin = TimelineRedactionOrigin::manual;
    d.userLabel = "Customer email";
    d.anchorTime = 5.25;
    d.row = -2;  // taken as written
    JSON manual = encodeJSON(d);
    EXPECT_EQ(manual["userLabel"], "Customer email");
    EXPECT_EQ(manual["anchorTime"], 5.25);
    EXPECT_EQ(manual["origin"], "manual");
    // The three optional values and the negative row must all survive the round trip unchanged.
    EXPECT_EQ(decodeJSON<TimelineRedactionDetection>(manual), d);
}

// The found text is the very secret the redaction hides: it stays in memory for the analysis
// that produced it but never reaches a saved document.
TEST(TimelineRedactionDetection, FoundTextIsNeverWritten) {
    const std::string secret = "sk-live-4f9a1c7e2b8d";
    auto d = decodeJSON<TimelineRedactionDetection>(minimalDetectionJSON());
    d.canonicalValue = secret;
    JSON written = encodeJSON(d);
    EXPECT_FALSE(written.contains("canonicalValue"));
    // Searches the whole written text, so a copy of the value under some other key would be found
    // too.
    EXPECT_EQ(written.dump().find(secret), std::string::npos);

    // A document written before still opens, and its next save no longer carries the text.
    JSON old = minimalDetectionJSON();
    old["canonicalValue"] = secret;
    auto read = decodeJSON<TimelineRedactionDetection>(old);
    // Reading still fills the field; the encoder alone drops it. A detection that holds found text
    // therefore comes back without it after a save and reload.
    EXPECT_EQ(read.canonicalValue, secret);
    EXPECT_EQ(encodeJSON(read).dump().find(secret), std::string::npos);

    // The key is still checked for its type on reading, even though it is not written.
    JSON wrongType = minimalDetectionJSON();
    wrongType["canonicalValue"] = 7;
    expectDecodingError<TimelineRedactionDetection>(wrongType, DecodingError::Kind::typeMismatch,
                                                    "canonicalValue");
}

TEST(TimelineRedactionDetection, DecodingFailures) {
    JSON noConfidence = minimalDetectionJSON();
    noConfidence.erase("confidence");
    // The empty path stands for the outermost object, which is where the missing key is reported.
    expectDecodingError<TimelineRedactionDetection>(noConfidence, DecodingError::Kind::keyNotFound,
                                                    "");

    JSON lowerKind = minimalDetectionJSON();
    lowerKind["kind"] = "apikey";
    expectDecodingError<TimelineRedactionDetection>(lowerKind, DecodingError::Kind::dataCorrupted,
                                                    "kind");

    JSON unknownKind = minimalDetectionJSON();
    unknownKind["kind"] = "password";
    expectDecodingError<TimelineRedactionDetection>(unknownKind, DecodingError::Kind::dataCorrupted,
                                                    "kind");

    // A wrong type is an error even for keys that have a default.
    JSON textRow = minimalDetectionJSON();
    textRow["row"] = "1";
    expectDecodingError<TimelineRedactionDetection>(textRow, DecodingError::Kind::typeMismatch,
                                                    "row");

    JSON badSample = minimalDetectionJSON();
    // The first sample lacks a source and is accepted with the default. The second has a source in
    // the wrong case, so the path must lead through the list to index 1.
    badSample["samples"] = JSON::parse(
        R"([{"t":1,"region":{"x":0,"y":0,"width":1,"height":1}},{"t":2,"region":{"x":0,"y":0,"width":1,"height":1},"source":"Tracked"}])");
    expectDecodingError<TimelineRedactionDetection>(badSample, DecodingError::Kind::dataCorrupted,
                                                    "samples.Index 1.source");
}

TEST(TimelineRedactionSample, DefaultsAndRoundTrip) {
    auto s = decodeJSONText<TimelineRedactionSample>(
        R"({"t":1.5,"region":{"x":0,"y":0.5,"width":0.2,"height":0.1}})");
    EXPECT_EQ(s.confidence, 1.0);
    EXPECT_EQ(s.source, TimelineRedactionSampleSource::anchor);
    JSON written = encodeJSON(s);
    // Defaults are written out explicitly, just as for a detection.
    EXPECT_EQ(written["confidence"], 1.0);
    EXPECT_EQ(written["source"], "anchor");

    auto tracked = decodeJSONText<TimelineRedactionSample>(
        R"({"t":2,"region":{"x":0,"y":0,"width":1,"height":1},"confidence":0.4,"source":"tracked"})");
    EXPECT_EQ(tracked.source, TimelineRedactionSampleSource::tracked);
    EXPECT_EQ(decodeJSON<TimelineRedactionSample>(encodeJSON(tracked)), tracked);
    // Time and region belong together: a sample without a region has no default to fall back on.
    EXPECT_THROW(decodeJSONText<TimelineRedactionSample>(R"({"t":1})"), DecodingError);
}

TEST(TimelineRedactionSettings, DefaultsClampAndJSONForm) {
    // A reference to the shared default value; further down it is copied into s before being
    // edited.
    const auto& d = TimelineRedactionSettings::defaultValue();
    EXPECT_FALSE(d.isEnabled);
    EXPECT_EQ(d.style, TimelineRedactionStyle::pixelate);
    EXPECT_EQ(d.intensity, 0.72);
    EXPECT_TRUE(d.dismissedDetectionIDs.empty());
    EXPECT_EQ(d.bleed, 0);

    struct Row {
        const char* name;
        // Starts with its own comma, so the empty text of the missing row still leaves valid JSON
        // once the closing brace is added.
        const char* bleedMember;  // appended to the core keys
        double bleed;
    };
    // Bleed is limited to the range 0 to 1 on decoding: 1.7 becomes 1 and -0.2 becomes 0, while
    // 0.35 passes through. Missing and null both give 0.
    const Row rows[] = {
        {"aboveOne", R"(,"bleed":1.7)", 1},
        {"belowZero", R"(,"bleed":-0.2)", 0},
        {"missing", "", 0},
        {"null", R"(,"bleed":null)", 0},
        {"inRange", R"(,"bleed":0.35)", 0.35},
    };
    for (const Row& r : rows) {
        // Adds the row name to the message of each expectation that fails within this pass of the
        // loop.
        SCOPED_TRACE(r.name);
        auto s = decodeJSONText<TimelineRedactionSettings>(
            std::string(R"({"isEnabled":true,"style":"blur","intensity":3)") + r.bleedMember + "}");
        EXPECT_EQ(s.bleed, r.bleed);
        EXPECT_EQ(s.intensity, 3);  // not clamped
        EXPECT_TRUE(s.dismissedDetectionIDs.empty());
    }

    TimelineRedactionSettings s = d;
    s.dismissedDetectionIDs = {*Uuid::fromString(idText)};
    JSON written = encodeJSON(s);
    // Dismissed ids are written as an array of strings, and a bleed of 0 is still written.
    EXPECT_EQ(
        written,
        JSON::parse(
            std::string(
                R"({"isEnabled":false,"style":"pixelate","intensity":0.72,"dismissedDetectionIDs":[")") +
            idText + R"("],"bleed":0.0})"));
    EXPECT_EQ(decodeJSON<TimelineRedactionSettings>(written), s);
    EXPECT_NE(s, d);

    // Unlike bleed, intensity has no default, so leaving it out is an error.
    expectDecodingError<TimelineRedactionSettings>(
        JSON::parse(R"({"isEnabled":true,"style":"blur"})"), DecodingError::Kind::keyNotFound, "");
    expectDecodingError<TimelineRedactionSettings>(
        JSON::parse(R"({"isEnabled":true,"style":"Blur","intensity":1})"),
        DecodingError::Kind::dataCorrupted, "style");
    expectDecodingError<TimelineRedactionSettings>(
        JSON::parse(R"({"isEnabled":true,"style":"blur","intensity":1,"bleed":"0.5"})"),
        DecodingError::Kind::typeMismatch, "bleed");
}

// Sets just what the row and tracking tests need. The random id keeps the detections of one list
// distinct.
TimelineRedactionDetection detection(TimelineRedactionOrigin origin, double start, double end,
                                     int row) {
    TimelineRedactionDetection d;
    d.id = Uuid::random();
    d.origin = origin;
    d.start = start;
    d.end = end;
    d.row = row;
    return d;
}

TEST(TimelineRedaction, FirstFreeRow) {
    using O = TimelineRedactionOrigin;
    struct Row {
        const char* name;
        std::vector<TimelineRedactionDetection> detections;
        int expected;
    };
    // Each row asks for a place for the range 4 to 8. Only manual detections that overlap it block
    // their row, and the lowest free row is taken: with 0, 1 and 3 in use the answer is 2. Ranges
    // that merely touch, such as 0 to 4 or 8 to 12, do not overlap.
    const Row rows[] = {
        {"empty", {}, 0},
        {"rowsZeroAndOne", {detection(O::manual, 0, 10, 0), detection(O::manual, 5, 6, 1)}, 2},
        {"gapIsReused",
         {detection(O::manual, 0, 10, 0), detection(O::manual, 0, 10, 1),
          detection(O::manual, 0, 10, 3)},
         2},
        {"scanResultsDoNotBlock", {detection(O::ocr, 0, 10, 0)}, 0},
        {"touchingAtStart", {detection(O::manual, 0, 4, 0)}, 0},
        {"touchingAtEnd", {detection(O::manual, 8, 12, 0)}, 0},
        {"insideRange", {detection(O::manual, 5, 6, 0)}, 1},
        {"negativeRowIgnored", {detection(O::manual, 0, 10, -1)}, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(firstFreeRedactionRow(r.detections, 4, 8), r.expected);
    }
}

TEST(TimelineRedactionDetection, NeedsTrackingRefresh) {
    using O = TimelineRedactionOrigin;
    // Each detection covers 10 to 20, and the given times become its tracked samples in the order
    // passed.
    auto withSamples = [](O origin, std::vector<double> times) {
        auto d = detection(origin, 10, 20, 0);
        std::vector<TimelineRedactionSample> samples;
        for (double t : times)
            samples.push_back({t, {}, 1, TimelineRedactionSampleSource::tracked});
        d.samples = CowArray<TimelineRedactionSample>(samples);
        return d;
    };
    struct Row {
        const char* name;
        TimelineRedactionDetection d;
        bool expected;
    };
    // Scan results need no refresh however few samples they have. A manual detection needs one
    // when its samples are missing or fall short of either end by more than a small tolerance:
    // 10.04 is close enough to 10 but 10.06 is not, and 19.96 is close enough to 20 but 19.9 is
    // not. The unsorted row passes because the earliest and latest times count, not the first and
    // last elements. Gaps in between are accepted, as with 10.04, 15 and 19.96.
    const Row rows[] = {
        {"scanResultNoSamples", withSamples(O::ocr, {}), false},
        {"scanResultShortSamples", withSamples(O::ocr, {15}), false},
        {"manualNoSamples", withSamples(O::manual, {}), true},
        {"withinTolerance", withSamples(O::manual, {10.04, 15, 19.96}), false},
        {"lateStart", withSamples(O::manual, {10.06, 20}), true},
        {"earlyStop", withSamples(O::manual, {10, 19.9}), true},
        {"unsortedCovering", withSamples(O::manual, {20, 10, 15}), false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.d.needsTrackingRefresh(), r.expected);
    }
}

TEST(TimelineRedactionDetection, SampleTimeRangeAndValueRules) {
    auto d = decodeJSON<TimelineRedactionDetection>(minimalDetectionJSON());
    d.samples = CowArray<TimelineRedactionSample>(
        {TimelineRedactionSample{3.0}, TimelineRedactionSample{1.5}, TimelineRedactionSample{2.0}});
    // The range is the smallest and largest time, so the samples need not be in order.
    EXPECT_EQ(d.sampleTimeRange(), (TimelineSampleTimeRange{1.5, 3.0}));

    auto nan = d;
    nan.samples = CowArray<TimelineRedactionSample>(
        {TimelineRedactionSample{std::numeric_limits<double>::quiet_NaN()}});
    // NaN cannot be ordered, so a list with nothing but a NaN time gives no range, just like an
    // empty list.
    EXPECT_FALSE(nan.sampleTimeRange());

    auto otherRow = d;
    // The row alone is changed, which shows that the placement takes part in both equality and the
    // hash.
    otherRow.row = 1;
    EXPECT_NE(otherRow, d);
    EXPECT_NE(hashValue(otherRow), hashValue(d));
    auto copy = d;
    EXPECT_EQ(copy, d);
    EXPECT_EQ(hashValue(copy), hashValue(d));

    // The count and the last case are fixed here, so adding a kind or moving custom from the end
    // requires a change to this test.
    EXPECT_EQ(allCases<TimelineRedactionKind>().size(), 8u);
    EXPECT_EQ(allCases<TimelineRedactionKind>().back(), TimelineRedactionKind::custom);
    EXPECT_EQ(rawValue(TimelineRedactionKind::businessIdentifier), "businessIdentifier");
    EXPECT_EQ(allCases<TimelineRedactionStyle>(),
              (std::vector{TimelineRedactionStyle::blur, TimelineRedactionStyle::pixelate}));
    EXPECT_FALSE(enumFromRawValue<TimelineRedactionOrigin>("OCR"));
}

}  // namespace
}  // namespace timeline_redaction_tests
}  // namespace vexelo

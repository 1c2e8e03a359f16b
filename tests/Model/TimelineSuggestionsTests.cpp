/*
 * Checks the JSON form, equality and hashing of edit suggestions, and the JSON form of transcript
 * words and chapters. The suggestion tests start from two fixtures, a JSON object with just the
 * required keys and a value with every field filled, and change one thing at a time. Together they
 * set the line between what decoding refuses (missing keys, wrong types, unknown enum names) and
 * what it takes as written, such as times out of order.
 */
#include <gtest/gtest.h>

#include "Vexelo/Model/TimelineSuggestions.h"

namespace vexelo {
namespace timeline_suggestions_tests {
namespace {

constexpr const char* uuidText = "6BA7B810-9DAD-41D1-80B4-00C04FD430C8";

// Holds the seven required keys and no optional one. Encoding must give back exactly this object,
// so an optional key added here would change what the tests prove.
JSON minimalSuggestion() {
    return JSON::parse(std::string(R"({"id":")") + uuidText +
                       R"(","kind":"speedUp","start":4,"end":9.5,"summary":"Long wait",)"
                       R"("reasons":["Idle for 5 s","No typing"],"confidence":0.8})");
}

// Fields are filled by position. Several neighbours are plain numbers (1, 3, 1.5), so reordering
// them in the struct would still compile and silently swap their meaning here. The id is
// dereferenced unchecked, which needs uuidText to stay a valid UUID.
TimelineAutoEditSuggestion fullSuggestion() {
    return TimelineAutoEditSuggestion{*Uuid::fromString(uuidText),
                                      TimelineAutoEditSuggestionKind::zoom,
                                      1,
                                      3,
                                      1.5,
                                      "Zoom on the reply",
                                      {"Agent answered"},
                                      0.6,
                                      TimelineAutoEditSuggestionSource::agentSession,
                                      TimelineNormalizedRect{0.1, 0.2, 0.5, 0.4},
                                      TimelineAutoEditZoomTarget::claudeResponse};
}

// Returns the kind of the error that decoding raises. If decoding succeeds, the recorded failure
// is what fails the test: the returned dataCorrupted is only there to have a value, and may equal
// the kind the caller expects.
DecodingError::Kind decodingFailure(const JSON& j) {
    try {
        decodeJSON<TimelineAutoEditSuggestion>(j);
    } catch (const DecodingError& e) {
        return e.kind;
    }
    ADD_FAILURE() << "decoded: " << j.dump();
    return DecodingError::Kind::dataCorrupted;
}

TEST(TimelineAutoEditSuggestion, EnumerationsAndRawValues) {
    EXPECT_EQ(allCases<TimelineAutoEditSuggestionKind>(),
              (std::vector<TimelineAutoEditSuggestionKind>{TimelineAutoEditSuggestionKind::cut,
                                                           TimelineAutoEditSuggestionKind::speedUp,
                                                           TimelineAutoEditSuggestionKind::zoom}));
    EXPECT_EQ(rawValue(TimelineAutoEditSuggestionKind::speedUp), "speedUp");
    EXPECT_EQ(rawValue(TimelineAutoEditSuggestionSource::agentSession), "agentSession");
    EXPECT_EQ(rawValue(TimelineAutoEditZoomTarget::terminalInput), "terminalInput");
    EXPECT_EQ(enumFromRawValue<TimelineAutoEditZoomTarget>("claudeResponse"),
              TimelineAutoEditZoomTarget::claudeResponse);
    // Raw values match by exact case, so "speedup" finds nothing although "speedUp" exists.
    EXPECT_FALSE(enumFromRawValue<TimelineAutoEditSuggestionKind>("speedup"));
    EXPECT_FALSE(enumFromRawValue<TimelineAutoEditSuggestionSource>("manual"));
}

TEST(TimelineAutoEditSuggestion, OptionalKeysAbsentOrNullAndLeftOutWhenWriting) {
    auto s = decodeJSON<TimelineAutoEditSuggestion>(minimalSuggestion());
    EXPECT_EQ(s.kind, TimelineAutoEditSuggestionKind::speedUp);
    EXPECT_EQ(s.reasons, (std::vector<std::string>{"Idle for 5 s", "No typing"}));
    // Each optional is tested for presence, not for its value: a stored speed of 0 would count as
    // set and fail this line.
    EXPECT_FALSE(s.suggestedSpeed || s.source || s.suggestedRegion || s.zoomTarget);
    EXPECT_EQ(encodeJSON(s), minimalSuggestion());

    // Null must mean the same as a missing key, so the result equals the suggestion decoded
    // without these keys.
    JSON nulls = minimalSuggestion();
    for (const char* key : {"suggestedSpeed", "source", "suggestedRegion", "zoomTarget"})
        nulls[key] = nullptr;
    EXPECT_EQ(decodeJSON<TimelineAutoEditSuggestion>(nulls), s);
}

TEST(TimelineAutoEditSuggestion, EveryFieldRoundTripsAndValuesAreTakenAsWritten) {
    TimelineAutoEditSuggestion s = fullSuggestion();
    JSON j = encodeJSON(s);
    EXPECT_EQ(j["source"], "agentSession");
    EXPECT_EQ(j["zoomTarget"], "claudeResponse");
    EXPECT_EQ(j["suggestedRegion"], JSON::parse(R"({"x":0.1,"y":0.2,"width":0.5,"height":0.4})"));
    EXPECT_EQ(decodeJSON<TimelineAutoEditSuggestion>(j), s);

    // Ranges and order aren't checked on reading: the end lies before the start, the confidence is
    // above 1, and a speed of 0 stays a value instead of turning into "not set". An unknown key is
    // ignored and is gone after writing.
    JSON odd = minimalSuggestion();
    odd["start"] = 10;
    odd["end"] = -2;
    odd["confidence"] = 3.5;
    odd["suggestedSpeed"] = 0;
    odd["unknownKey"] = {1, 2};
    auto decoded = decodeJSON<TimelineAutoEditSuggestion>(odd);
    EXPECT_EQ(decoded.start, 10);
    EXPECT_EQ(decoded.end, -2);
    EXPECT_EQ(decoded.confidence, 3.5);
    EXPECT_EQ(decoded.suggestedSpeed, 0.0);
    EXPECT_FALSE(encodeJSON(decoded).contains("unknownKey"));
}

TEST(TimelineAutoEditSuggestion, ReasonsAreRequiredButMayBeEmpty) {
    JSON noReasons = minimalSuggestion();
    noReasons.erase("reasons");
    EXPECT_EQ(decodingFailure(noReasons), DecodingError::Kind::keyNotFound);

    // An empty list is valid and is written as [], not left out. Since the key is required,
    // leaving it out would make the written suggestion unreadable.
    JSON empty = minimalSuggestion();
    empty["reasons"] = JSON::array();
    auto s = decodeJSON<TimelineAutoEditSuggestion>(empty);
    EXPECT_TRUE(s.reasons.empty());
    EXPECT_EQ(encodeJSON(s)["reasons"], JSON::array());
}

TEST(TimelineAutoEditSuggestion, DecodingFailures) {
    // Both helpers build a fresh object on each call, so no case carries over the change of
    // another.
    auto with = [](const char* key, JSON value) {
        JSON j = minimalSuggestion();
        j[key] = std::move(value);
        return j;
    };
    auto without = [](const char* key) {
        JSON j = minimalSuggestion();
        j.erase(key);
        return j;
    };
    EXPECT_EQ(decodingFailure(with("kind", "speedup")), DecodingError::Kind::dataCorrupted);
    EXPECT_EQ(decodingFailure(with("source", "manual")), DecodingError::Kind::dataCorrupted);
    EXPECT_EQ(decodingFailure(with("zoomTarget", "TerminalInput")),
              DecodingError::Kind::dataCorrupted);
    EXPECT_EQ(decodingFailure(with("id", "6BA7B810")), DecodingError::Kind::dataCorrupted);
    EXPECT_EQ(decodingFailure(with("confidence", "high")), DecodingError::Kind::typeMismatch);
    // One element of the wrong type fails the whole list; the valid "a" isn't kept.
    EXPECT_EQ(decodingFailure(with("reasons", JSON::parse(R"(["a", 1])"))),
              DecodingError::Kind::typeMismatch);
    // For a required key, null and absence are reported differently: valueNotFound here,
    // keyNotFound in the loop below.
    EXPECT_EQ(decodingFailure(with("summary", nullptr)), DecodingError::Kind::valueNotFound);
    // The region may be missing as a whole, but one that is given needs all four numbers; height
    // is absent here.
    EXPECT_EQ(decodingFailure(with("suggestedRegion", JSON::parse(R"({"x":0,"y":0,"width":1})"))),
              DecodingError::Kind::keyNotFound);
    for (const char* key : {"id", "kind", "start", "end", "summary", "confidence"})
        EXPECT_EQ(decodingFailure(without(key)), DecodingError::Kind::keyNotFound) << key;

    // Keys are read in table order: the missing id is reported before the bad kind.
    JSON both = with("kind", "nope");
    // The bad kind alone gives dataCorrupted, so keyNotFound can only come from the missing id.
    both.erase("id");
    EXPECT_EQ(decodingFailure(both), DecodingError::Kind::keyNotFound);
}

TEST(TimelineAutoEditSuggestion, EqualityAndHashing) {
    const TimelineAutoEditSuggestion a = fullSuggestion();
    TimelineAutoEditSuggestion b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(hashValue(a), hashValue(b));
    // -0.0 and 0.0 compare equal but have different bits. A hash taken from the raw bits would
    // give equal suggestions different hashes and break lookups in hashed containers.
    b.start = -0.0;
    TimelineAutoEditSuggestion c = a;
    c.start = 0.0;
    EXPECT_EQ(b, c);
    EXPECT_EQ(hashValue(b), hashValue(c));

    // Order counts: the same two reasons the other way round make a different suggestion, with a
    // different hash.
    TimelineAutoEditSuggestion reordered = a;
    reordered.reasons = {"x", "y"};
    TimelineAutoEditSuggestion swapped = a;
    swapped.reasons = {"y", "x"};
    EXPECT_NE(reordered, swapped);
    EXPECT_NE(hashValue(reordered), hashValue(swapped));

    TimelineAutoEditSuggestion noRegion = a;
    noRegion.suggestedRegion.reset();
    EXPECT_NE(noRegion, a);
    TimelineAutoEditSuggestion otherRegion = a;
    // Writing through the optional needs a region to be present, which fullSuggestion provides. A
    // change from 0.4 to 0.41 is enough, so the comparison has no tolerance.
    otherRegion.suggestedRegion->height = 0.41;
    EXPECT_NE(otherRegion, a);
}

TEST(TimelineTranscriptWord, RequiredKeysAndTakenAsWritten) {
    // The word ends at 1.0, before its start at 2.5, and is still kept unchanged.
    const std::string json =
        std::string(R"({"id":")") + uuidText + R"(","start":2.5,"end":1.0,"text":"um"})";
    auto w = decodeJSONText<TimelineTranscriptWord>(json);
    EXPECT_EQ(w, (TimelineTranscriptWord{*Uuid::fromString(uuidText), 2.5, 1.0, "um"}));
    EXPECT_EQ(encodeJSON(w), JSON::parse(json));
    // The text is parsed anew for each key, so exactly one key is missing each time.
    for (const char* key : {"id", "start", "end", "text"}) {
        JSON j = JSON::parse(json);
        j.erase(key);
        EXPECT_THROW(decodeJSON<TimelineTranscriptWord>(j), DecodingError) << key;
    }
}

TEST(TimelineChapter, RequiredKeysAndIdentity) {
    const std::string json =
        std::string(R"({"id":")") + uuidText + R"(","start":12,"title":"Setup"})";
    auto c = decodeJSONText<TimelineChapter>(json);
    EXPECT_EQ(c, (TimelineChapter{*Uuid::fromString(uuidText), 12, "Setup"}));
    EXPECT_EQ(encodeJSON(c), JSON::parse(json));
    for (const char* key : {"id", "start", "title"}) {
        JSON j = JSON::parse(json);
        j.erase(key);
        EXPECT_THROW(decodeJSON<TimelineChapter>(j), DecodingError) << key;
    }
    TimelineChapter other = c;
    // Same start and title, new id: chapters are told apart by id as well as by content.
    other.id = Uuid::random();
    EXPECT_NE(other, c);
}

}  // namespace
}  // namespace timeline_suggestions_tests
}  // namespace vexelo

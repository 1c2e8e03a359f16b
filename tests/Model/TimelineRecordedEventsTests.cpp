/*
 * Checks the JSON form, equality and hashing of the events recorded along a timeline, and the
 * lookup that tells whether the cursor is hidden at a given time. Most input is JSON text, since
 * the difference between 1, 1.5, "1" and null decides the outcome. withId puts a shared id in
 * front of the members under test, and decodingErrorOf hands back the thrown error so that its
 * kind and path can be compared. Successful decodes are usually encoded again and compared as
 * parsed JSON, which ignores key order and spacing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Vexelo/Model/TimelineRecordedEvents.h"

namespace vexelo {
namespace timeline_recorded_events_tests {
namespace {

// Upper case on purpose: expected JSON is built from this text and compared with ids that the
// encoder writes in upper case.
constexpr const char* idText = "0F8B2C3D-4E5F-4A1B-8C2D-3E4F5A6B7C8D";

// Takes bare members without braces. The comma is added only when there are members, so an empty
// argument still gives valid JSON.
std::string withId(const std::string& rest) {
    return std::string(R"({"id":")") + idText + "\"" + (rest.empty() ? "" : ",") + rest + "}";
}

// Returns the error by value for the caller to inspect. If decoding succeeds, the test is marked
// as failed but goes on with a placeholder error. That placeholder has kind dataCorrupted, so a
// caller expecting this kind passes its own check, and the failure recorded here is what reports
// the problem. Exceptions of other types pass through.
template <class T>
DecodingError decodingErrorOf(const std::string& text) {
    try {
        decodeJSONText<T>(text);
    } catch (const DecodingError& e) {
        return e;
    }
    ADD_FAILURE() << "decoded without error: " << text;
    return DecodingError(DecodingError::Kind::dataCorrupted, {}, "none");
}

TEST(TimelineCursorSample, KindDefaultsToArrowAndIsAlwaysWritten) {
    auto s = decodeJSONText<TimelineCursorSample>(R"({"t":1.5,"x":0.25,"y":0.75,"activity":1})");
    EXPECT_EQ(s, (TimelineCursorSample{1.5, 0.25, 0.75, 1, SyntheticCursorKind::arrow}));
    EXPECT_EQ(encodeJSON(s),
              JSON::parse(R"({"t":1.5,"x":0.25,"y":0.75,"activity":1.0,"kind":"arrow"})"));

    // A null kind is treated like a missing one, unlike a null in a required key such as x.
    auto n =
        decodeJSONText<TimelineCursorSample>(R"({"t":0,"x":0,"y":0,"activity":0,"kind":null})");
    EXPECT_EQ(n.kind, SyntheticCursorKind::arrow);

    // The stored text differs from the case name: pointing_hand in JSON, pointingHand in code. The
    // rejection table below makes sure that the case name is not accepted in its place.
    auto p = decodeJSONText<TimelineCursorSample>(
        R"({"t":0,"x":0,"y":0,"activity":0,"kind":"pointing_hand"})");
    EXPECT_EQ(p.kind, SyntheticCursorKind::pointingHand);
    EXPECT_EQ(encodeJSON(p)["kind"], "pointing_hand");
}

// A pointer outside the recorded source is marked; one inside writes no mark, so the files of
// recordings whose pointer stayed inside, and those made before the mark, read the same.
TEST(TimelineCursorSample, OnlyAPointerOutsideTheRecordingIsMarked) {
    const std::string outside =
        R"({"t":2.0,"x":1.0,"y":0.5,"activity":1.0,"kind":"arrow","outsideCapture":true})";
    const auto s = decodeJSONText<TimelineCursorSample>(outside);
    EXPECT_EQ(s.outsideCapture, true);
    EXPECT_EQ(encodeJSON(s), JSON::parse(outside));
    // This sample has the same x of 1 and y of 0.5 as the marked one, so the mark follows from its
    // key and is not worked out from the position.
    const auto inside =
        decodeJSONText<TimelineCursorSample>(R"({"t":2,"x":1,"y":0.5,"activity":1})");
    EXPECT_FALSE(inside.outsideCapture);
    EXPECT_FALSE(encodeJSON(inside).contains("outsideCapture"));
}

TEST(TimelineCursorSample, RejectsBadKindsAndMissingKeys) {
    struct Case {
        const char* name;
        const char* json;
        DecodingError::Kind kind;
    };
    // The kinds separate four situations: a string that names no cursor is dataCorrupted, a value
    // of another JSON type is typeMismatch, an absent required key is keyNotFound, and a null in a
    // required key is valueNotFound. Numbers are not read from text or booleans.
    const Case cases[] = {
        {"unknown kind", R"({"t":0,"x":0,"y":0,"activity":0,"kind":"pointer"})",
         DecodingError::Kind::dataCorrupted},
        {"case name instead of raw value",
         R"({"t":0,"x":0,"y":0,"activity":0,"kind":"pointingHand"})",
         DecodingError::Kind::dataCorrupted},
        {"kind not a string", R"({"t":0,"x":0,"y":0,"activity":0,"kind":3})",
         DecodingError::Kind::typeMismatch},
        {"missing activity", R"({"t":0,"x":0,"y":0})", DecodingError::Kind::keyNotFound},
        {"null x", R"({"t":0,"x":null,"y":0,"activity":0})", DecodingError::Kind::valueNotFound},
        {"text time", R"({"t":"0","x":0,"y":0,"activity":0})", DecodingError::Kind::typeMismatch},
        {"bool position", R"({"t":0,"x":true,"y":0,"activity":0})",
         DecodingError::Kind::typeMismatch},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodingErrorOf<TimelineCursorSample>(c.json).kind, c.kind) << c.name;
}

TEST(TimelineCursorSample, ValueRules) {
    double nan = std::numeric_limits<double>::quiet_NaN();
    TimelineCursorSample a{1, nan, 0.5, 1, SyntheticCursorKind::ibeam};
    EXPECT_NE(a, a);  // NaN equals nothing, not even the same sample
    TimelineCursorSample z{-0.0, 0, 0, 0, SyntheticCursorKind::arrow};
    TimelineCursorSample z2{0.0, 0, 0, 0, SyntheticCursorKind::arrow};
    EXPECT_EQ(z, z2);
    // The two samples differ only in the sign of a zero time. They are equal, so they must hash
    // alike.
    EXPECT_EQ(hashValue(z), hashValue(z2));
    z2.kind = SyntheticCursorKind::crosshair;
    EXPECT_NE(z, z2);
    EXPECT_NE(hashValue(z), hashValue(z2));
}

TEST(TimelineRecordedEvents, OneBadElementFailsTheArrayWithItsPath) {
    auto e =
        decodingErrorOf<std::vector<TimelineClickEvent>>(R"([{"t":0,"x":0,"y":0},{"x":0,"y":0}])");
    EXPECT_EQ(e.kind, DecodingError::Kind::keyNotFound);
    // Indexes count from zero, so this is the second element. A missing key is reported at the
    // object that lacks it, so the path stops at the element; the bad kind below is a present
    // value, and its key is added to the path.
    EXPECT_EQ(codingPathText(e.codingPath), "Index 1");
    auto s = decodingErrorOf<std::vector<TimelineCursorSample>>(
        R"([{"t":0,"x":0,"y":0,"activity":0},{"t":0,"x":0,"y":0,"activity":0,"kind":"hand"}])");
    EXPECT_EQ(codingPathText(s.codingPath), "Index 1.kind");
}

TEST(TimelineClickEvent, UnknownKeysAreDropped) {
    auto c = decodeJSONText<TimelineClickEvent>(R"({"t":2,"x":0.1,"y":0.9,"button":"right"})");
    EXPECT_EQ(c, (TimelineClickEvent{2, 0.1, 0.9}));
    EXPECT_EQ(encodeJSON(c), JSON::parse(R"({"t":2.0,"x":0.1,"y":0.9})"));
}

TEST(TimelineContextEvent, OptionalKeysStayAbsent) {
    // The null title is read as absent and then left out on writing, so the written object has
    // fewer keys than the input.
    auto e = decodeJSONText<TimelineContextEvent>(
        withId(R"("t":3,"appName":"Terminal","appCategory":"terminal","windowTitle":null)"));
    EXPECT_FALSE(e.appBundleID);
    EXPECT_FALSE(e.windowTitle);
    EXPECT_EQ(encodeJSON(e),
              JSON::parse(withId(R"("t":3.0,"appName":"Terminal","appCategory":"terminal")")));

    auto full = decodeJSONText<TimelineContextEvent>(withId(
        R"("t":1,"appBundleID":"org.x.term","appName":"Term","appCategory":"whatever","windowTitle":"~")"));
    EXPECT_EQ(full.appBundleID, "org.x.term");
    EXPECT_EQ(full.appCategory, "whatever");  // any category text is kept
    EXPECT_EQ(decodeJSON<TimelineContextEvent>(encodeJSON(full)), full);

    // A key being optional excuses its absence or a null, but not a value of the wrong type.
    EXPECT_EQ(decodingErrorOf<TimelineContextEvent>(
                  withId(R"("t":1,"appBundleID":7,"appName":"a","appCategory":"ide")"))
                  .kind,
              DecodingError::Kind::typeMismatch);
    EXPECT_EQ(decodingErrorOf<TimelineContextEvent>(withId(R"("t":1,"appName":"a")")).kind,
              DecodingError::Kind::keyNotFound);
}

TEST(TimelineScrollEvent, PhasesAndDeltasAreCarriedUnchanged) {
    // The phase values are kept as plain integers and are not matched against a list of known
    // phases. Negative deltas must also survive the round trip.
    std::string text = withId(
        R"("t":4,"deltaXLines":-2,"deltaYLines":3,"deltaXPoints":-0.5,"deltaYPoints":12.25,"isContinuous":true,"phaseRaw":128,"momentumPhaseRaw":4)");
    auto s = decodeJSONText<TimelineScrollEvent>(text);
    EXPECT_EQ(s.deltaXLines, -2);
    EXPECT_EQ(s.phaseRaw, 128);
    EXPECT_EQ(s.momentumPhaseRaw, 4);
    EXPECT_EQ(encodeJSON(s), JSON::parse(text));

    auto missing = decodingErrorOf<TimelineScrollEvent>(withId(
        R"("t":4,"deltaXLines":0,"deltaYLines":0,"deltaXPoints":0,"deltaYPoints":0,"isContinuous":false,"phaseRaw":0)"));
    EXPECT_EQ(missing.kind, DecodingError::Kind::keyNotFound);
    // For a missing key the error carries the key's name in expectedType, since the path names
    // just the enclosing object.
    EXPECT_EQ(missing.expectedType, "momentumPhaseRaw");

    // 1.5 is a number, so its type is accepted, but an integer field cannot hold it without loss;
    // that makes it corrupted data instead of a type mismatch.
    auto fractional = decodingErrorOf<TimelineScrollEvent>(withId(
        R"("t":4,"deltaXLines":1.5,"deltaYLines":0,"deltaXPoints":0,"deltaYPoints":0,"isContinuous":false,"phaseRaw":0,"momentumPhaseRaw":0)"));
    EXPECT_EQ(fractional.kind, DecodingError::Kind::dataCorrupted);
}

TEST(TimelineKeystrokeEvent, KeyCodeMustFitSixteenBitsUnsigned) {
    auto keystroke = [](const std::string& keyCode) {
        return withId(R"("t":1,"keyCode":)" + keyCode +
                      R"(,"combo":"\u2318S","hasModifiers":true)");
    };
    // 65535 is 2^16 - 1, the largest value the field can hold.
    auto k = decodeJSONText<TimelineKeystrokeEvent>(keystroke("65535"));
    EXPECT_EQ(k.keyCode, 65535);
    EXPECT_EQ(k.combo, "\u2318S");
    EXPECT_EQ(encodeJSON(k), JSON::parse(keystroke("65535")));
    // A number written with a fraction part is accepted if it is whole, so 1.0 gives 1 while 1.5
    // fails in the table below.
    EXPECT_EQ(decodeJSONText<TimelineKeystrokeEvent>(keystroke("1.0")).keyCode, 1);

    struct Case {
        const char* keyCode;
        DecodingError::Kind kind;
    };
    // Range errors must be caught before narrowing. An unchecked conversion to 16 bits would wrap
    // 70000 to 4464, 65536 to 0 and -1 to 65535, and each would look like a valid key code.
    const Case cases[] = {
        {"70000", DecodingError::Kind::dataCorrupted},
        {"65536", DecodingError::Kind::dataCorrupted},
        {"-1", DecodingError::Kind::dataCorrupted},
        {"1.5", DecodingError::Kind::dataCorrupted},
        {"\"12\"", DecodingError::Kind::typeMismatch},
        {"true", DecodingError::Kind::typeMismatch},
        {"null", DecodingError::Kind::valueNotFound},
    };
    for (const auto& c : cases) {
        auto e = decodingErrorOf<TimelineKeystrokeEvent>(keystroke(c.keyCode));
        EXPECT_EQ(e.kind, c.kind) << c.keyCode;
        // The key is present in each of these cases, even with null, so the path leads to it.
        EXPECT_EQ(codingPathText(e.codingPath), "keyCode") << c.keyCode;
    }
    EXPECT_EQ(
        decodingErrorOf<TimelineKeystrokeEvent>(withId(R"("t":1,"combo":"A","hasModifiers":false)"))
            .kind,
        DecodingError::Kind::keyNotFound);
    // The number 0 does not stand in for false.
    EXPECT_EQ(decodingErrorOf<TimelineKeystrokeEvent>(
                  withId(R"("t":1,"keyCode":0,"combo":"A","hasModifiers":0)"))
                  .kind,
              DecodingError::Kind::typeMismatch);
    // The id is a string, but not one that parses as a UUID, so the data counts as corrupted.
    EXPECT_EQ(decodingErrorOf<TimelineKeystrokeEvent>(
                  R"({"id":"nope","t":1,"keyCode":0,"combo":"A","hasModifiers":false})")
                  .kind,
              DecodingError::Kind::dataCorrupted);
}

TEST(TimelineKeystrokeEvent, EqualityAndHashCoverEveryField) {
    // fromString returns an optional; the dereference relies on idText being well formed.
    TimelineKeystrokeEvent base{*Uuid::fromString(idText), 1, 1, "A", false};
    // Applies one edit to a copy, so base stays the same for every variant. The generic lambda
    // lets each edit be written without naming the event type.
    auto changed = [&](auto change) {
        TimelineKeystrokeEvent e = base;
        change(e);
        return e;
    };
    // One variant for each value that base is built from. A new field needs its own variant, or
    // leaving it out of equality or the hash would go unnoticed.
    const TimelineKeystrokeEvent variants[] = {
        changed([](auto& e) { e.id = Uuid(); }),         changed([](auto& e) { e.t = 2; }),
        changed([](auto& e) { e.keyCode = 2; }),         changed([](auto& e) { e.combo = "B"; }),
        changed([](auto& e) { e.hasModifiers = true; }),
    };
    for (const auto& v : variants) {
        EXPECT_NE(v, base);
        EXPECT_NE(hashValue(v), hashValue(base));
    }
    // An unedited copy must hash like base, which shows that the hash depends on the content and
    // not on the object.
    EXPECT_EQ(hashValue(changed([](auto&) {})), hashValue(base));
}

TEST(TimelineActivityPoint, RoundTripsWithUpperCaseId) {
    // The id is given in lower case here. It is written in upper case, so the text changes over a
    // round trip while the decoded value stays equal.
    std::string text =
        R"({"id":"0f8b2c3d-4e5f-4a1b-8c2d-3e4f5a6b7c8d","t":2.5,"x":0.5,"y":0.25,"weight":1,"source":"terminalTyping"})";
    auto p = decodeJSONText<TimelineActivityPoint>(text);
    EXPECT_EQ(p.source, "terminalTyping");
    JSON written = encodeJSON(p);
    EXPECT_EQ(written["id"], idText);
    EXPECT_EQ(decodeJSON<TimelineActivityPoint>(written), p);
    EXPECT_EQ(decodingErrorOf<TimelineActivityPoint>(
                  withId(R"("t":2.5,"x":0.5,"y":0.25,"source":"click")"))
                  .kind,
              DecodingError::Kind::keyNotFound);
}

TEST(TimelineCursorVisibilitySegment, DecodesUncheckedRanges) {
    auto s = decodeJSONText<TimelineCursorVisibilitySegment>(
        withId(R"("start":2,"end":1,"hidesCursor":true)"));
    EXPECT_EQ(s.start, 2);
    EXPECT_EQ(s.end, 1);
    EXPECT_EQ(encodeJSON(s), JSON::parse(withId(R"("start":2.0,"end":1.0,"hidesCursor":true)")));
    // No time can be at or after 2 and also at or before 1, so a reversed segment hides nothing,
    // not even between its two bounds.
    for (double t : {0.5, 1.0, 1.5, 2.0, 2.5})
        EXPECT_FALSE(cursorHiddenBySegments(std::vector{s}, t)) << t;
    EXPECT_EQ(decodingErrorOf<TimelineCursorVisibilitySegment>(withId(R"("start":0,"end":1)")).kind,
              DecodingError::Kind::keyNotFound);
}

TEST(TimelineCursorVisibilitySegment, LatestCoveringSegmentDecides) {
    Uuid a = Uuid::random(), b = Uuid::random();
    // Both lists hold the same hiding range 0 to 10 and showing range 4 to 6, in opposite order.
    // At t = 5 both ranges cover the time and the last list element decides: shown in the first
    // list, hidden in the second. List position counts, not the start time, since the deciding
    // range in the second list starts earlier.
    std::vector<TimelineCursorVisibilitySegment> hiddenThenShown{{a, 0, 10, true},
                                                                 {b, 4, 6, false}};
    std::vector<TimelineCursorVisibilitySegment> shownThenHidden{{a, 4, 6, false},
                                                                 {b, 0, 10, true}};
    struct Case {
        double t;
        bool hiddenThenShown;
        bool shownThenHidden;
    };
    // Both ends of a segment are included: 0 and 10 are hidden, and 4 and 6 already belong to the
    // inner range. A time that no segment covers, such as -1 or 10.5, leaves the cursor visible.
    const Case cases[] = {
        {-1, false, false}, {0, true, true},  {3.9, true, true},
        {4, false, true},   {5, false, true}, {6, false, true},
        {6.1, true, true},  {10, true, true}, {10.5, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cursorHiddenBySegments(hiddenThenShown, c.t), c.hiddenThenShown) << c.t;
        EXPECT_EQ(cursorHiddenBySegments(shownThenHidden, c.t), c.shownThenHidden) << c.t;
    }
    EXPECT_FALSE(cursorHiddenBySegments({}, 1));
}

}  // namespace
}  // namespace timeline_recorded_events_tests
}  // namespace vexelo

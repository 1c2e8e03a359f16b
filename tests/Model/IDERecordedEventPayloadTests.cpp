/*
 * Pins how an editor event is read from JSON, written back and compared. One complete sample, held
 * as text, feeds the round trip and the equality test, while short inline objects cover absent,
 * null and malformed keys. Decoding reports failure by throwing a DecodingError, whose kind tells
 * a missing key from a null, a wrong type or an unfit number.
 */
#include <gtest/gtest.h>

#include "Vexelo/Model/IDERecordedEventPayload.h"

namespace vexelo {
namespace ide_recorded_event_payload_tests {
namespace {

// All seventeen fields are present here, and the equality test relies on that: resetting an
// optional changes the event only if it held something.
const char* full = R"({
    "t": 2.5, "type": "selection", "editorName": "Code", "workspaceName": "demo",
    "file": "/src/main.cpp", "documentURI": "file:///src/main.cpp", "language": "cpp",
    "cursorLine": 12, "cursorColumn": 4, "functionName": "main",
    "visibleStartLine": 1, "visibleEndLine": 40, "selectedStartLine": 9, "selectedEndLine": 4,
    "isDirty": true, "isUntitled": false, "isFocused": true})";

TEST(IDERecordedEventPayload, RoundTripsEveryKey) {
    auto e = decodeJSONText<IDERecordedEventPayload>(full);
    EXPECT_EQ(e.type, "selection");
    EXPECT_EQ(e.documentURI, "file:///src/main.cpp");
    EXPECT_EQ(e.selectedStartLine, 9);
    EXPECT_EQ(e.selectedEndLine, 4);  // stored as sent, not swapped
    EXPECT_EQ(e.isUntitled, false);
    // Comparing parsed JSON instead of text ignores spacing, yet still fails on a key that is
    // dropped, renamed or added.
    EXPECT_EQ(encodeJSON(e), JSON::parse(full));
}

TEST(IDERecordedEventPayload, AbsentOptionalsAreLeftOut) {
    // A null optional counts as absent and an unknown key such as "extra" is skipped, so neither
    // comes back when the event is encoded.
    auto e = decodeJSONText<IDERecordedEventPayload>(
        R"({"t":1,"type":"hello","isFocused":false,"file":null,"cursorLine":null,"extra":[1]})");
    EXPECT_EQ(e.type, "hello");  // unknown event types are kept
    EXPECT_FALSE(e.file);
    EXPECT_FALSE(e.cursorLine);
    EXPECT_FALSE(e.isDirty);
    EXPECT_EQ(encodeJSON(e), JSON::parse(R"({"t":1.0,"type":"hello","isFocused":false})"));

    // Lines beyond 32 bits are read as they stand.
    auto big = decodeJSONText<IDERecordedEventPayload>(
        R"({"t":0,"type":"cursorMove","isFocused":true,"cursorLine":9007199254740993})");
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so a detour through floating point
    // would change the value and fail.
    EXPECT_EQ(big.cursorLine, 9007199254740993);
}

TEST(IDERecordedEventPayload, RejectsMissingAndMistypedKeys) {
    struct Case {
        const char* name;
        const char* json;
        DecodingError::Kind kind;
    };
    // Null for a required key is valueNotFound, not keyNotFound. A line of 2.5 is dataCorrupted
    // because it is a number but not a whole one, while the text "3" is a typeMismatch and is not
    // converted.
    const Case cases[] = {
        {"no t", R"({"type":"selection","isFocused":true})", DecodingError::Kind::keyNotFound},
        {"no type", R"({"t":0,"isFocused":true})", DecodingError::Kind::keyNotFound},
        {"no isFocused", R"({"t":0,"type":"selection"})", DecodingError::Kind::keyNotFound},
        {"null isFocused", R"({"t":0,"type":"selection","isFocused":null})",
         DecodingError::Kind::valueNotFound},
        {"text line", R"({"t":0,"type":"x","isFocused":true,"cursorLine":"3"})",
         DecodingError::Kind::typeMismatch},
        {"fractional line", R"({"t":0,"type":"x","isFocused":true,"visibleEndLine":2.5})",
         DecodingError::Kind::dataCorrupted},
        {"number as bool", R"({"t":0,"type":"x","isFocused":true,"isDirty":1})",
         DecodingError::Kind::typeMismatch},
        {"number as text", R"({"t":0,"type":"x","isFocused":true,"language":7})",
         DecodingError::Kind::typeMismatch},
        {"not an object", R"([])", DecodingError::Kind::typeMismatch},
    };
    for (const auto& c : cases) {
        try {
            decodeJSONText<IDERecordedEventPayload>(c.json);
            // Reached only when nothing was thrown; without it, an input that decodes by mistake
            // would pass unnoticed.
            ADD_FAILURE() << "decoded: " << c.name;
        } catch (const DecodingError& e) {
            EXPECT_EQ(e.kind, c.kind) << c.name;
        }
    }
}

TEST(IDERecordedEventPayload, EqualityAndHashCoverAllSeventeenFields) {
    const auto base = decodeJSONText<IDERecordedEventPayload>(full);
    using P = IDERecordedEventPayload;
    // Each variant starts from a fresh copy of base, so it differs in a single field.
    auto changed = [&](auto change) {
        P e = base;
        change(e);
        return e;
    };
    const P variants[] = {
        changed([](P& e) { e.t = 2.5001; }),
        changed([](P& e) { e.type = "cursorMove"; }),
        changed([](P& e) { e.editorName.reset(); }),
        changed([](P& e) { e.workspaceName = "other"; }),
        changed([](P& e) { e.file = "/src/other.cpp"; }),
        changed([](P& e) { e.documentURI.reset(); }),
        changed([](P& e) { e.language = "c"; }),
        changed([](P& e) { e.cursorLine = 13; }),
        changed([](P& e) { e.cursorColumn.reset(); }),
        changed([](P& e) { e.functionName = ""; }),
        changed([](P& e) { e.visibleStartLine = 2; }),
        changed([](P& e) { e.visibleEndLine = 41; }),
        changed([](P& e) { e.selectedStartLine.reset(); }),
        changed([](P& e) { e.selectedEndLine = 5; }),
        changed([](P& e) { e.isDirty = false; }),
        changed([](P& e) { e.isUntitled.reset(); }),
        changed([](P& e) { e.isFocused = false; }),
    };
    for (std::size_t i = 0; i < std::size(variants); ++i) {
        // The number printed is the position in variants, counted from 0, so "field 9" is
        // functionName.
        EXPECT_NE(variants[i], base) << "field " << i;
        EXPECT_NE(hashValue(variants[i]), hashValue(base)) << "field " << i;
    }
    P copy = base;
    EXPECT_EQ(copy, base);
    EXPECT_EQ(hashValue(copy), hashValue(base));
    // An empty function name is present, not absent.
    P noName = changed([](P& e) { e.functionName.reset(); });
    EXPECT_NE(noName, changed([](P& e) { e.functionName = ""; }));
}

}  // namespace
}  // namespace ide_recorded_event_payload_tests
}  // namespace vexelo

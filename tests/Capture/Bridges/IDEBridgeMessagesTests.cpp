/*
 * Checks the JSON wire format of the IDE bridge without opening a socket. Incoming lines go
 * through decodeIDEBridgeIncomingLine, which yields a full message or throws DecodingError.
 * Outgoing commands go through encodeIDEBridgeCommandLine and are decoded again for comparison.
 * Event types and command responses get the same round trip, so a change to one direction shows up
 * against the other. The tests share nothing but the constant editorJSON.
 */
#include <gtest/gtest.h>

#include "Vexelo/Capture/Bridges/IDEBridgeMessages.h"
#include "Vexelo/Model/IDERecordedEventPayload.h"
#include "Vexelo/Model/IDEState.h"

namespace vexelo {
namespace {

// The object is left open on purpose: a test adds further keys or closes it with its own brace.
// The first "3" in the text is the value of cursorLine, and the rows that swap in a bad value find
// it by that, so keep other 3s behind it.
const std::string editorJSON =
    R"({"file":"/a.swift","language":"swift","cursorLine":3,"cursorColumn":1,)"
    R"("visibleStartLine":1,"visibleEndLine":30,"isDirty":true,"isUntitled":false)";

TEST(IDEBridgeMessages, IncomingLinesDecodeWholeOrNotAtAll) {
    struct Row {
        const char* name;
        std::string line;
        bool decodes;
    };
    // The outer object counts as a level too: 255 brackets inside it make 256 levels and decode,
    // while 256 brackets make 257 and are refused.
    const Row rows[] = {
        {"bare hello", R"({"type":"hello"})", true},
        {"unknown keys ignored", R"({"type":"cursorMove","future":[1,2]})", true},
        {"editor without isUntitled",
         R"({"type":"cursorMove","editor":{"file":"/a","language":"c","cursorLine":1,)"
         R"("cursorColumn":1,"visibleStartLine":1,"visibleEndLine":2,"isDirty":false}})",
         false},
        {"cursorLine as text",
         R"({"type":"cursorMove","editor":)" +
             std::string(editorJSON).replace(editorJSON.find("3"), 1, "\"3\"") + "}}",
         false},
        {"fractional line",
         R"({"type":"x","editor":)" +
             std::string(editorJSON).replace(editorJSON.find("3"), 1, "3.5") + "}}",
         false},
        {"id not a UUID", R"({"type":"commandResult","id":"abc"})", false},
        {"lower-case UUID",
         R"({"type":"commandResult","id":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f"})", true},
        {"no type", R"({"ok":true})", false},
        {"not an object", R"([1])", false},
        {"not JSON", R"({"type":)", false},
        {"a carriage return is white space", "{\"type\":\"hello\"}\r", true},
        {"a command result nested at the bound",
         R"({"type":"commandResult","result":)" + std::string(255, '[') + std::string(255, ']') +
             "}",
         true},
        {"a command result nested past the bound",
         R"({"type":"commandResult","result":)" + std::string(256, '[') + std::string(256, ']') +
             "}",
         false},
        // Deep enough to end the thread if anything walked it level by level.
        {"a command result a hundred thousand deep",
         R"({"type":"commandResult","result":)" + std::string(100000, '[') +
             std::string(100000, ']') + "}",
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.decodes)
            EXPECT_NO_THROW(decodeIDEBridgeIncomingLine(row.line));
        else
            EXPECT_THROW(decodeIDEBridgeIncomingLine(row.line), DecodingError);
    }
}

TEST(IDEBridgeMessages, OptionalNullsAreAbsentAndSnapshotsAreTakenAsSent) {
    // The appended text ends in two braces, one for the editor object that editorJSON leaves open
    // and one for the line itself.
    const auto e = decodeIDEBridgeIncomingLine(
        R"({"type":"commandResult","result":null,"editor":)" + editorJSON +
        R"(,"selectedStartLine":null,"selectedEndLine":4,"functionName":null}})");
    EXPECT_FALSE(e.result);
    EXPECT_FALSE(e.protocolVersion);
    ASSERT_TRUE(e.editor);
    EXPECT_FALSE(e.editor->selectedStartLine);
    EXPECT_EQ(e.editor->selectedEndLine, 4);

    // A selection from 9 back to 4 keeps its order, so code that needs a sorted range has to sort
    // it itself.
    const auto backwards =
        decodeIDEBridgeIncomingLine(R"({"type":"selection","editor":)" + editorJSON +
                                    R"(,"selectedStartLine":9,"selectedEndLine":4}})");
    EXPECT_EQ(backwards.editor->selectedStartLine, 9);
    EXPECT_EQ(backwards.editor->selectedEndLine, 4);
}

TEST(IDEBridgeMessages, ACommandIsOneCompactLine) {
    // The text holds a raw line feed. JSON must escape it, because a line feed ends a message on
    // the wire and an unescaped one would cut the command in two.
    IDEBridgeCommand command{Uuid::random(), "insertText",
                             VexelJSONValue::object({{"text", VexelJSONValue::string("a\nb")},
                                                     {"line", VexelJSONValue::number(7)}})};
    const std::string line = encodeIDEBridgeCommandLine(command);
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
    EXPECT_EQ(line.back(), '\n');
    EXPECT_NE(line.find(R"("line":7)"), std::string::npos);  // an integral number stays integral
    EXPECT_NE(line.find(command.id.uuidString()), std::string::npos);
    EXPECT_EQ(decodeJSONText<IDEBridgeCommand>(line), command);

    // Empty parameters still go out as an object, so the receiver finds the key with no null to
    // handle.
    IDEBridgeCommand empty{Uuid::random(), "snapshot", VexelJSONValue::object()};
    EXPECT_NE(encodeIDEBridgeCommandLine(empty).find(R"("params":{})"), std::string::npos);

    // JSON has no way to write NaN, so encoding throws before there is a line to send.
    IDEBridgeCommand notFinite{Uuid::random(), "scroll",
                               VexelJSONValue::object({{"by", VexelJSONValue::number(NAN)}})};
    EXPECT_THROW(encodeIDEBridgeCommandLine(notFinite), EncodingError);
}

TEST(IDEBridgeMessages, EventTypesMatchTheirRawValuesExactly) {
    EXPECT_EQ(ideBridgeEventTypeFromRawValue("editorBlur"), IDEBridgeEventType::editorBlur);
    EXPECT_FALSE(ideBridgeEventTypeFromRawValue("EditorBlur"));
    EXPECT_FALSE(ideBridgeEventTypeFromRawValue(""));
    // Walking the cases keeps the two conversions in step when an event type is added.
    for (IDEBridgeEventType t : allCases<IDEBridgeEventType>())
        EXPECT_EQ(ideBridgeEventTypeFromRawValue(rawValue(t)), t);
}

TEST(IDEBridgeMessages, AResponseWritesItsBeatRegionOnlyWhenThereIsOne) {
    IDEBridgeCommandResponse response{Uuid::random(), true,         std::nullopt,
                                      std::nullopt,   std::nullopt, std::nullopt};
    // A missing value leaves its key out of the object; it is not written as null.
    EXPECT_FALSE(response.toJSON().contains("beatRegion"));
    EXPECT_FALSE(response.toJSON().contains("error"));
    response.beatRegion = VexelNormalizedRect{0.08, 0.14, 0.84, 0.08};
    EXPECT_EQ(response.toJSON()["beatRegion"],
              JSON::parse(R"({"x":0.08,"y":0.14,"width":0.84,"height":0.08})"));
    // Decoding what toJSON wrote must give an equal response, with the unset fields still unset.
    EXPECT_EQ(decodeJSON<IDEBridgeCommandResponse>(response.toJSON()), response);
}

}  // namespace
}  // namespace vexelo

/*
 * Pins the JSON of the records for marking a beat, reporting an interaction and binding a
 * viewport. Whole texts are compared through expectWireGolden, and faulty ones are told apart by
 * the kind that decodingFailure reports. Marking a beat has a second way to fail: a coordinate
 * space with an unknown name raises VexelAgentError, so that test catches both error types itself.
 * Equal points must also hash alike, even when one holds a negative zero.
 */
#include <gtest/gtest.h>

#include "AgentWireTesting.h"
#include "Vexelo/Protocol/Agent/VexelAgentError.h"
#include "Vexelo/Protocol/Agent/VexelBeatPayloads.h"

namespace vexelo {
namespace agent_beat_payloads_tests {
namespace {

using test::decodingFailure;
using test::expectWireGolden;
using Kind = DecodingError::Kind;

TEST(VexelMarkBeatPayload, GoldenWireTexts) {
    expectWireGolden(VexelMarkBeatPayload{.label = "Open settings"},
                     R"({"label":"Open settings"})");
    // The cursor goes out as its raw value pointing_hand, not as the C++ name pointingHand, and
    // whole numbers in points and regions gain a .0.
    expectWireGolden(
        VexelMarkBeatPayload{"Pay", "pay", 3.5, "Press the pay button",
                             VexelBeatPointPayload{12, 40}, VexelBeatRegionPayload{0, 30, 200, 20},
                             SyntheticCursorKind::pointingHand, "click",
                             VexelBeatCoordinateSpace::region},
        R"({"label":"Pay","scriptBeatId":"pay","targetDurationSeconds":3.5,)"
        R"("detail":"Press the pay button","point":{"x":12.0,"y":40.0},)"
        R"("region":{"x":0.0,"y":30.0,"width":200.0,"height":20.0},)"
        R"("cursorKind":"pointing_hand","action":"click","space":"region"})");
}

TEST(VexelMarkBeatPayload, SpaceIsReadLastAndNamedInItsMessage) {
    struct Row {
        const char* name;
        const char* text;
        // Here nullopt means that a VexelAgentError is expected, not that the text decodes.
        std::optional<Kind> failure;
        const char* message;  // of the agent error, when there is one
    };
    // The row with a bad point holds two faults: the point lacks y and the space is unknown. Only
    // the point's keyNotFound comes out, which shows that the space is read after it. A space that
    // is not text is still a type mismatch; only text with a wrong name gets the agent error.
    const Row rows[] = {
        {"capital R", R"({"label":"a","space":"Region"})", std::nullopt,
         "Beat coordinate space must be 'viewport' or 'region'; received 'Region'."},
        {"empty", R"({"label":"a","space":""})", std::nullopt,
         "Beat coordinate space must be 'viewport' or 'region'; received ''."},
        {"a number", R"({"label":"a","space":1})", Kind::typeMismatch, nullptr},
        {"bad point first", R"({"label":"a","point":{"x":1},"space":"screen"})", Kind::keyNotFound,
         nullptr},
        {"case name of a cursor", R"({"label":"a","cursorKind":"pointingHand"})",
         Kind::dataCorrupted, nullptr},
        {"no label", R"({"space":"region"})", Kind::keyNotFound, nullptr},
    };
    for (const Row& row : rows) {
        try {
            decodeJSONText<VexelMarkBeatPayload>(row.text);
            ADD_FAILURE() << row.name << " decoded";
        } catch (const DecodingError& e) {
            EXPECT_EQ(std::optional(e.kind), row.failure) << row.name;
        } catch (const VexelAgentError& e) {
            // Fails a row that should have ended in a DecodingError but reached the agent error
            // instead.
            EXPECT_EQ(row.failure, std::nullopt) << row.name;
            EXPECT_EQ(e.kind(), VexelAgentError::Case::invalidRequest);
            EXPECT_EQ(e.errorDescription(), row.message) << row.name;
        }
    }
    EXPECT_EQ(decodeJSONText<VexelMarkBeatPayload>(R"({"label":"a","space":null})"),
              VexelMarkBeatPayload{.label = "a"});
    // An empty label decodes; a missing one does not, as the table shows.
    EXPECT_EQ(decodeJSONText<VexelMarkBeatPayload>(R"({"label":"","space":"viewport"})").space,
              VexelBeatCoordinateSpace::viewport);
}

TEST(VexelBeatPayloads, InteractionsAndViewportBindings) {
    // The letter A must keep its upper case through decoding and encoding.
    const Uuid id = *Uuid::fromString("00000000-0000-4000-8000-00000000000A");
    expectWireGolden(VexelAgentInteractionPayload{id, "Bash", std::nullopt, std::nullopt,
                                                  VexelAgentInteractionPhase::completed, true},
                     R"({"id":"00000000-0000-4000-8000-00000000000A","toolName":"Bash",)"
                     R"("phase":"completed","isError":true})");
    expectWireGolden(VexelAgentInteractionResult{false, std::nullopt}, R"({"recorded":false})");
    expectWireGolden(VexelAgentInteractionResult{true, 4.25},
                     R"({"recorded":true,"timestamp":4.25})");
    expectWireGolden(VexelMarkBeatResult{id, 2.5, VexelBeatPointPayload{0.25, 0.5}, std::nullopt},
                     R"({"id":"00000000-0000-4000-8000-00000000000A","timestamp":2.5,)"
                     R"("normalizedPoint":{"x":0.25,"y":0.5}})");
    // The numbers fit together: 720 of inner height plus the vertical offset of 88 make the
    // frame's 808.
    const VexelViewportBindingPayload binding{1280, 720, 0,
                                              88,   2,   VexelBeatRegionPayload{10, 20, 1280, 808}};
    expectWireGolden(VexelViewportBindingResult{true, binding},
                     R"({"bound":true,"viewport":{"innerWidth":1280.0,"innerHeight":720.0,)"
                     R"("offsetX":0.0,"offsetY":88.0,"devicePixelRatio":2.0,)"
                     R"("windowFrame":{"x":10.0,"y":20.0,"width":1280.0,"height":808.0}}})");

    // An unknown phase name such as ended is corrupt data, unlike an unknown coordinate space in
    // the beat record, which raises the agent error.
    const std::pair<const char*, std::optional<Kind>> rows[] = {
        {R"({"toolName":"Bash","phase":"began"})", Kind::keyNotFound},
        {R"({"id":"00000000-0000-4000-8000-00000000000A","toolName":"Bash","phase":"ended"})",
         Kind::dataCorrupted},
        {R"({"id":"00000000-0000-4000-8000-00000000000A","toolName":"Bash","phase":"began"})",
         std::nullopt},
    };
    for (const auto& [text, failure] : rows)
        EXPECT_EQ(decodingFailure<VexelAgentInteractionPayload>(text), failure) << text;
    EXPECT_EQ(
        decodingFailure<VexelViewportBindingPayload>(
            R"({"innerWidth":1,"innerHeight":1,"offsetX":0,"offsetY":0,"devicePixelRatio":1})"),
        std::nullopt);
    // The window frame may be left out, as above, but once given it must be complete: without its
    // height the whole binding fails.
    EXPECT_EQ(decodingFailure<VexelViewportBindingPayload>(
                  R"({"innerWidth":1,"innerHeight":1,"offsetX":0,"offsetY":0,"devicePixelRatio":1,)"
                  R"("windowFrame":{"x":0,"y":0,"width":1}})"),
              Kind::keyNotFound);
    EXPECT_EQ(hashValue(VexelBeatPointPayload{-0.0, 1}), hashValue(VexelBeatPointPayload{0, 1}));
    // A flag is a JSON boolean: neither 1 nor "true" stands for one.
    for (const char* text : {R"({"recorded":1})", R"({"recorded":"true"})"})
        EXPECT_EQ(decodingFailure<VexelAgentInteractionResult>(text), Kind::typeMismatch) << text;
    // The timestamp may be missing even when recorded is true.
    EXPECT_EQ(decodeJSONText<VexelAgentInteractionResult>(R"({"recorded":true})").recorded, true);
}

}  // namespace
}  // namespace agent_beat_payloads_tests
}  // namespace vexelo

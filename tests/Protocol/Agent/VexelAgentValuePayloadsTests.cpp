/*
 * Pins the JSON form of small value records (rectangle, position, colour, animation, position
 * preset) and the text of agent errors. Golden texts go through expectWireGolden, which encodes,
 * decodes and hashes, so key order and number format are fixed along with the values. Malformed
 * texts go through decodingFailure, which turns a DecodingError into its kind and lets other
 * exceptions escape. The last test ties the preset enum to two placement tables and to its raw
 * names.
 */
#include <gtest/gtest.h>

#include "AgentWireTesting.h"
#include "Vexelo/Protocol/Agent/VexelAgentError.h"
#include "Vexelo/Protocol/Agent/VexelAgentValuePayloads.h"

namespace vexelo {
namespace agent_value_payloads_tests {
namespace {

using test::decodingFailure;
using test::expectWireGolden;
using Kind = DecodingError::Kind;

TEST(VexelAgentError, DescriptionIsTheMessageAloneForEveryCase) {
    using C = VexelAgentError::Case;
    const std::pair<VexelAgentError, C> rows[] = {
        {VexelAgentError::invalidRequest("Invalid edit plan."), C::invalidRequest},
        {VexelAgentError::invalidTarget("Target is required."), C::invalidTarget},
        {VexelAgentError::ambiguousTarget("Multiple open Vexelo windows point at '/p'."),
         C::ambiguousTarget},
        {VexelAgentError::projectNotFound("Project package does not exist at '/p'."),
         C::projectNotFound},
        {VexelAgentError::exportConflict(
             "Export output already exists. Pass overwrite: true to replace it."),
         C::exportConflict},
        {VexelAgentError::fileConflict(
             "Destination project already exists. Pass overwrite: true to replace it."),
         C::fileConflict},
    };
    for (const auto& [error, errorCase] : rows) {
        EXPECT_EQ(error.kind(), errorCase);
        // This only compares the two accessors with each other. That they carry the given text
        // itself is checked once, by the throw below.
        EXPECT_EQ(error.errorDescription(), error.what());
    }
    try {
        // Caught as std::exception, so the error must derive from it publicly and override what();
        // code that knows nothing of agent errors still gets the message.
        throw VexelAgentError::invalidTarget("Target is required.");
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Target is required.");
    }
}

TEST(VexelAgentValuePayloads, GoldenWireTexts) {
    // Carried unchanged: a negative width and a zero height are no concern of the record.
    expectWireGolden(VexelRectPayload{0.25, 0.5, -0.1, 0},
                     R"({"x":0.25,"y":0.5,"width":-0.1,"height":0.0})");
    expectWireGolden(VexelPositionPayload{0.5, 0.85, "bottom"},
                     R"({"x":0.5,"y":0.85,"anchor":"bottom"})");
    expectWireGolden(VexelRGBAColorPayload{1, 0.5, 0, 0.9}, R"({"r":1.0,"g":0.5,"b":0.0,"a":0.9})");
    expectWireGolden(
        VexelAnimationSnapshot{"slideFade", 0.4, "easeOut", "up"},
        R"({"kind":"slideFade","duration":0.4,"easing":"easeOut","slideDirection":"up"})");
    // Members left unset are dropped from the text, not written as null.
    expectWireGolden(VexelAgentAnimationPayload{.kind = "fade"}, R"({"kind":"fade"})");
    // The initialisers follow declaration order, and the four Bezier numbers differ, so two
    // swapped members would change the text.
    expectWireGolden(
        VexelAgentAnimationPayload{"slide", 0.5, "cubicBezier", "left", 0.1, 0.2, 0.3, 0.4, 24},
        R"({"kind":"slide","duration":0.5,"easing":"cubicBezier","slideDirection":"left",)"
        R"("bezierX1":0.1,"bezierY1":0.2,"bezierX2":0.3,"bezierY2":0.4,"slideOffset":24.0})");
    expectWireGolden(VexelAgentPositionPreset::topCenter, R"("topCenter")");
}

TEST(VexelAgentValuePayloads, DecodingIsStrictAboutRequiredKeysAndTypes) {
    struct Row {
        const char* name;
        std::optional<Kind> failure;
        std::optional<Kind> (*decode)();
    };
    const Row rows[] = {
        {"colour without alpha", Kind::keyNotFound,
         [] { return decodingFailure<VexelRGBAColorPayload>(R"({"r":1,"g":1,"b":1})"); }},
        {"colour with alpha as text", Kind::typeMismatch,
         [] { return decodingFailure<VexelRGBAColorPayload>(R"({"r":1,"g":1,"b":1,"a":"1"})"); }},
        {"rect with a null height", Kind::valueNotFound,
         [] {
             // The key is present here but holds null, which is reported as valueNotFound; a
             // missing key gives keyNotFound, as in the first row.
             return decodingFailure<VexelRectPayload>(R"({"x":0,"y":0,"width":1,"height":null})");
         }},
        {"position with a numeric anchor", Kind::typeMismatch,
         [] { return decodingFailure<VexelPositionPayload>(R"({"x":0,"y":0,"anchor":4})"); }},
        {"animation without kind", Kind::keyNotFound,
         [] { return decodingFailure<VexelAgentAnimationPayload>(R"({"duration":1})"); }},
        {"snapshot without slide direction", Kind::keyNotFound,
         [] {
             // A snapshot needs its slide direction even for a fade, whereas
             // VexelAgentAnimationPayload decodes from the kind alone.
             return decodingFailure<VexelAnimationSnapshot>(
                 R"({"kind":"fade","duration":1,"easing":"linear"})");
         }},
        {"preset in lower case", Kind::dataCorrupted,
         [] { return decodingFailure<VexelAgentPositionPreset>(R"("topcenter")"); }},
        {"middle-left preset", Kind::dataCorrupted,
         [] { return decodingFailure<VexelAgentPositionPreset>(R"("centerLeft")"); }},
        {"unknown keys are ignored", std::nullopt,
         [] {
             return decodingFailure<VexelRectPayload>(
                 R"({"x":0,"y":0,"width":1,"height":1,"z":2})");
         }},
    };
    for (const Row& row : rows) EXPECT_EQ(row.decode(), row.failure) << row.name;

    // A null optional reads as absent.
    EXPECT_EQ(decodeJSONText<VexelAgentAnimationPayload>(R"({"kind":"fade","duration":null})"),
              VexelAgentAnimationPayload{.kind = "fade"});
}

TEST(VexelAgentValuePayloads, EqualityCoversEveryField) {
    EXPECT_NE((VexelPositionPayload{0.5, 0.5, "center"}), (VexelPositionPayload{0.5, 0.5, "top"}));
    // An absent offset and an offset of 0 are different values, so equality must compare presence
    // as well as the number.
    EXPECT_NE((VexelAgentAnimationPayload{.kind = "fade"}),
              (VexelAgentAnimationPayload{.kind = "fade", .slideOffset = 0}));
    // -0.0 equals 0.0 in floating point although the bits differ, so a hash over the raw bits
    // would give equal rectangles unequal hashes.
    EXPECT_EQ(hashValue(VexelRectPayload{-0.0, 0, 1, 1}), hashValue(VexelRectPayload{0, 0, 1, 1}));
}

TEST(VexelAgentPositionPreset, PlacesAnnotationsAndTheWebcamByTable) {
    using P = VexelAgentPositionPreset;
    using A = TimelineAnnotationAnchor;
    struct Row {
        P preset;
        TimelineAnnotationPosition annotation;
        VexelWebcamPipPoint webcam;
    };
    // Rows stand in the order of allCases, since the loop pairs them by index. Except at the
    // centre, annotations sit nearer the edge than the webcam: topLeft gives 0.12, 0.10 against
    // 0.18, 0.18.
    const Row rows[] = {
        {P::topLeft, {0.12, 0.10, A::topLeft}, {0.18, 0.18}},
        {P::topCenter, {0.50, 0.10, A::top}, {0.50, 0.18}},
        {P::topRight, {0.88, 0.10, A::topRight}, {0.82, 0.18}},
        {P::center, {0.50, 0.50, A::center}, {0.50, 0.50}},
        {P::bottomLeft, {0.12, 0.85, A::bottomLeft}, {0.18, 0.82}},
        {P::bottomCenter, {0.50, 0.85, A::bottom}, {0.50, 0.82}},
        {P::bottomRight, {0.88, 0.85, A::bottomRight}, {0.82, 0.82}},
    };
    // An ASSERT, because the loop indexes allCases by row number and would read past its end if a
    // case were missing; it also fails when a new preset has no row.
    ASSERT_EQ(allCases<P>().size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        EXPECT_EQ(allCases<P>()[i], row.preset);
        EXPECT_EQ(annotationPosition(row.preset), row.annotation) << rawValue(row.preset);
        EXPECT_EQ(webcamPipPosition(row.preset), row.webcam) << rawValue(row.preset);
        EXPECT_EQ(enumFromRawValue<P>(rawValue(row.preset)), row.preset);
    }
    EXPECT_EQ(enumFromRawValue<P>("TopLeft"), std::nullopt);
}

}  // namespace
}  // namespace agent_value_payloads_tests
}  // namespace vexelo

// Plans as they arrive in JSON, checked against the catalogue before anything is decoded.

#include "EditPlanTesting.h"
#include "Vexelo/Agent/EditPlans/EditPlanCatalogParameters.h"
#include "Vexelo/Agent/EditPlans/EditPlanValidation.h"

namespace vexelo {
namespace {

using test::invalidRequestMessage;
using test::json;
using test::planOfOperations;

// The table pins the order of the checks as well as their wording, because some plans break two
// rules and still get one message. The plan with version 1 and the members zeta and alpha is
// refused for the members, so unknown members are looked for before the version is judged. In the
// same way setPlayhead with foo and bar also lacks its time, yet only the unsupported names are
// reported. Both lists come out sorted, whatever order the JSON had. Moving a check changes which
// message such a plan receives.
TEST(EditPlanValidation, RejectsWithOneMessageThatSaysWhereAndWhy) {
    struct Row {
        const char* plan;
        // Compared in full, so punctuation and the path to the value, such as
        // setMasterVolume.volume, are part of the contract.
        const char* message;
    };
    // Numbers are judged by value: 16.5 fails as an integer for its fraction, while 1e19 is whole
    // but above 9223372036854775807. Type words match case exactly, so SetPlayhead is unknown. A
    // bad member inside a structured value is blamed on the whole value: customWidth 1e30 yields a
    // message about exportSettings, with no mention of customWidth.
    const Row rows[] = {
        {R"([])", "Edit plan must be an object."},
        {R"({"version":1,"operations":[],"zeta":1,"alpha":2})",
         "Edit plan contains unsupported parameter(s): alpha, zeta."},
        {R"({"version":2,"operations":[],"dryRun":false})",
         "Edit plan contains unsupported parameter(s): dryRun."},
        {R"({"version":"2","operations":[]})", "Edit plan requires version 2."},
        {R"({"version":2.5,"operations":[]})", "Edit plan requires version 2."},
        {R"({"operations":[]})", "Edit plan requires version 2."},
        {R"({"version":2,"operations":{}})", "Edit plan requires an operations array."},
        {R"({"version":2,"operations":null})", "Edit plan requires an operations array."},
        {R"({"version":2,"operations":[{"time":1}]})",
         "Edit plan operation 1 is invalid: Operation requires a supported string type."},
        {R"({"version":2,"operations":[{"type":3}]})",
         "Edit plan operation 1 is invalid: Operation requires a supported string type."},
        {R"({"version":2,"operations":[{"type":"SetPlayhead","time":1}]})",
         "Edit plan operation 1 is invalid: Operation has an unknown operation type "
         "'SetPlayhead'; call vexelo_describe_operations with no arguments to list every "
         "operation."},
        {R"({"version":2,"operations":[{"type":"setPlayhead","time":1},{"type":"addZoom"}]})",
         "Edit plan operation 2 is invalid: Operation has an unknown operation type 'addZoom'; "
         "call vexelo_describe_operations with no arguments to list every operation."},
        {R"({"version":2,"operations":[{}]})",
         "Edit plan operation 1 is invalid: Operation requires a supported string type."},
        {R"({"version":2,"operations":["setPlayhead"]})",
         "Edit plan operation 1 is invalid: Operation requires a supported string type."},
        {R"({"version":2,"operations":[{"type":"setPlayhead","time":1},{"type":"setPlayhead"}]})",
         "Edit plan operation 2 is invalid: setPlayhead requires parameter(s): time."},
        {R"({"version":2,"operations":[{"type":"setPlayhead","foo":1,"bar":2}]})",
         "Edit plan operation 1 is invalid: setPlayhead contains unsupported parameter(s): bar, "
         "foo."},
        {R"({"version":2,"operations":[{"type":"setPlayhead","time":"12"}]})",
         "Edit plan operation 1 is invalid: setPlayhead.time must be seconds."},
        {R"({"version":2,"operations":[{"type":"setPlayhead","time":null}]})",
         "Edit plan operation 1 is invalid: setPlayhead.time must be seconds."},
        {R"({"version":2,"operations":[{"type":"setOutputAspect","outputAspectPreset":"wide"}]})",
         "Edit plan operation 1 is invalid: setOutputAspect.outputAspectPreset must be one of: "
         "source, ratio16x9, ratio9x16, ratio4x3, ratio1x1, custom."},
        {R"({"version":2,"operations":[{"type":"setOutputAspect","outputAspectPreset":"custom",
            "customOutputAspectWidth":16.5,"customOutputAspectHeight":9}]})",
         "Edit plan operation 1 is invalid: setOutputAspect.customOutputAspectWidth must be "
         "integer."},
        // Whole numbers beyond the 64-bit range name no integer.
        {R"({"version":2,"operations":[{"type":"setOutputAspect","outputAspectPreset":"custom",
            "customOutputAspectWidth":1e19,"customOutputAspectHeight":9}]})",
         "Edit plan operation 1 is invalid: setOutputAspect.customOutputAspectWidth must be "
         "integer."},
        {R"({"version":2,"operations":[{"type":"setExportSettings","exportSettings":{
            "container":"mp4","codec":"h264","fps":30,"quality":"high","resolutionPreset":"custom",
            "customWidth":1e30,"customHeight":1080}}]})",
         "Edit plan operation 1 is invalid: setExportSettings.exportSettings must be "
         "exportSettings."},
        {R"({"version":2,"operations":[{"type":"setMasterVolume","volume":1.2}]})",
         "Edit plan operation 1 is invalid: setMasterVolume.volume must be at most 1.0."},
        {R"({"version":2,"operations":[{"type":"setMasterVolume","volume":-0.1}]})",
         "Edit plan operation 1 is invalid: setMasterVolume.volume must be at least 0.0."},
        {R"({"version":2,"operations":[{"type":"updateClip","clipID":"nope"}]})",
         "Edit plan operation 1 is invalid: updateClip.clipID must be uuid."},
        {R"({"version":2,"operations":[{"type":"setRippleOnSpeedChange","enabled":"true"}]})",
         "Edit plan operation 1 is invalid: setRippleOnSpeedChange.enabled must be boolean."},
        {R"({"version":2,"operations":[{"type":"updateClip",
            "clipID":"00000000-0000-4000-8000-000000000003","mode":"trimstart"}]})",
         "Edit plan operation 1 is invalid: updateClip.mode must be one of: move, trimStart, "
         "trimEnd."},
    };
    // A mismatch does not stop the loop, so one run shows every broken row; the streamed plan text
    // tells which row it was.
    for (const Row& row : rows)
        EXPECT_EQ(invalidRequestMessage([&] { validateEditPlan(json(row.plan)); }), row.message)
            << row.plan;
}

TEST(EditPlanValidation, RefusesAPlanLongerThanTheBoundBeforeReadingItsOperations) {
    // Builds the plan as text, with a comma before each operation but the first, so that a count
    // of one or of thousands gives well-formed JSON.
    auto planOf = [](std::size_t count, const char* operation) {
        std::string text = R"({"version":2,"operations":[)";
        for (std::size_t i = 0; i < count; ++i) text += std::string(i ? "," : "") + operation;
        return json(text + "]}");
    };
    const char* playhead = R"({"type":"setPlayhead","time":1})";
    // The bound is inclusive: a plan of exactly maxEditPlanOperations passes.
    EXPECT_NO_THROW(validateEditPlan(planOf(maxEditPlanOperations, playhead)));
    // Refused whole, even though every operation in it is broken.
    EXPECT_EQ(invalidRequestMessage(
                  [&] { validateEditPlan(planOf(maxEditPlanOperations + 1, R"({"type":1})")); }),
              "Edit plan holds 10001 operations; a plan may hold at most 10000. Split it into "
              "several plans.");
}

// Goes below whole plans to validateOperationParameter, so a type word can be tried without
// finding an operation that uses it. The cases fix how strict each word is, and the words differ:
// some refuse extra members, some check only that the members have the right kind.
TEST(EditPlanValidation, ChecksEveryValueAgainstItsTypeWord) {
    // Turns the outcome into a string: nothing when the value is accepted, the message when it is
    // refused. Exceptions other than VexelAgentError pass through and fail the test.
    auto check = [](const char* type, const char* value) {
        VexelOperationParameter p = plainParameter("p", type, "");
        try {
            validateOperationParameter(json(value), p, "op");
            return std::string();
        } catch (const VexelAgentError& e) {
            // Copied into a string because the text behind what() need not outlive the caught
            // exception.
            return std::string(e.what());
        }
    };
    // A colour takes exactly r, g, b and a. The value 1 is still accepted, 1.2 is not, a missing
    // alpha is not filled in, and an extra member such as w is refused.
    EXPECT_EQ(check("color", R"({"r":0,"g":1,"b":0,"a":1})"), "");
    EXPECT_EQ(check("color", R"({"r":0,"g":1,"b":0,"a":1.2})"), "op.p must be color.");
    EXPECT_EQ(check("color", R"({"r":0,"g":1,"b":0})"), "op.p must be color.");
    EXPECT_EQ(check("color", R"({"r":0,"g":1,"b":0,"a":1,"w":0})"), "op.p must be color.");
    // Only the shape of a rect is checked here: a width of -1 and a height of 0 pass, so code that
    // needs a positive size cannot rely on this check for it.
    EXPECT_EQ(check("rect", R"({"x":0,"y":0,"width":-1,"height":0})"), "");
    EXPECT_EQ(check("rect", R"({"x":0,"y":0,"width":1})"), "op.p must be rect.");
    // The anchor must be present, but its text is not compared with a list of known anchors.
    EXPECT_EQ(check("position", R"({"x":0.5,"y":0.5,"anchor":"anywhere"})"), "");
    EXPECT_EQ(check("position", R"({"x":0.5,"y":0.5})"), "op.p must be position.");
    EXPECT_EQ(check("animation", R"({"kind":"fade"})"), "");
    // The duration may be left out, as in the case above, but when given it must be a number; text
    // that looks like one is refused.
    EXPECT_EQ(check("animation", R"({"kind":"fade","duration":"0.4"})"), "op.p must be animation.");
    EXPECT_EQ(check("animation", R"({"kind":"fade","speed":1})"), "op.p must be animation.");
    // A whole number written with a decimal point counts as an integer.
    EXPECT_EQ(check("integer", "16.0"), "");
    // Upper and lower case hex digits may be mixed in one identifier.
    EXPECT_EQ(check("uuid", R"("0A1B2C3D-0000-4000-8000-00000000abcd")"), "");
    EXPECT_EQ(check("string", R"("")"), "");
    EXPECT_EQ(check("hex", R"("")"), "op.p must be hex.");

    // Both ends of the range belong to it: 0 and 0.9 pass, 0.95 does not.
    VexelOperationParameter bounded = boundedParameter(plainParameter("o", "number", ""), 0, 0.9);
    EXPECT_NO_THROW(validateOperationParameter(json("0"), bounded, "op"));
    EXPECT_NO_THROW(validateOperationParameter(json("0.9"), bounded, "op"));
    EXPECT_EQ(
        invalidRequestMessage([&] { validateOperationParameter(json("0.95"), bounded, "op"); }),
        "op.o must be at most 0.9.");
    // Values built in memory may hold what JSON cannot: a non-finite number is no number.
    EXPECT_EQ(invalidRequestMessage([&] {
                  // Infinity is also above the maximum of 0.9, so the message about the type shows
                  // that the kind of number is settled before the bounds are compared.
                  validateOperationParameter(VexelJSONValue::number(INFINITY), bounded, "op");
              }),
              "op.o must be number.");
}

// These predicates take the members of an object and return a bool with no message; the caller has
// to say what was wrong.
TEST(EditPlanShapes, AnswerOnlyYesOrNo) {
    // The return type is deduced as a value, so the members are a copy and outlive the temporary
    // that json() returns.
    auto members = [](const char* text) { return json(text).members(); };
    // A position tolerates the unknown member z, whereas an animation with an extra member is
    // refused below.
    EXPECT_TRUE(isPositionValue(members(R"({"x":0.5,"y":0.5,"anchor":"center","z":1})")));
    EXPECT_FALSE(isPositionValue(members(R"({"x":0.5,"y":0.5,"anchor":3})")));
    EXPECT_TRUE(isAnimationValue(members(R"({"kind":"fade","duration":0.4,"easing":"easeOut"})")));
    EXPECT_FALSE(isAnimationValue(members(R"({"kind":"fade","extra":"x"})")));
    EXPECT_FALSE(isAnimationValue(members(R"({"duration":0.4})")));
    const char* settings =
        R"({"container":"mp4","codec":"h264","fps":30,"quality":"high","resolutionPreset":"source"})";
    EXPECT_TRUE(isExportSettingsValue(members(settings)));
    // Each case starts again from the valid settings and changes one member, so a refusal can only
    // come from that member.
    VexelJSONObject changed = members(settings);
    // A frame rate of 29.97 is refused even though it is a number.
    changed["fps"] = VexelJSONValue::number(29.97);
    EXPECT_FALSE(isExportSettingsValue(changed));
    changed = members(settings);
    // The custom width is optional, as the valid settings lack it, but it is still checked when
    // present.
    changed["customWidth"] = VexelJSONValue::number(1920.5);
    EXPECT_FALSE(isExportSettingsValue(changed));
    changed = members(settings);
    changed["burnsInSubtitles"] = VexelJSONValue::string("true");
    EXPECT_FALSE(isExportSettingsValue(changed));
    changed = members(settings);
    changed.erase("quality");
    EXPECT_FALSE(isExportSettingsValue(changed));
}

TEST(EditPlanDecoding, ValidatesThenBuildsThePlan) {
    const VexelEditPlan empty = decodeEditPlanJSONText(R"({"version":2,"operations":[]})");
    EXPECT_EQ(empty.version, 2);
    EXPECT_TRUE(empty.operations.empty());
    // toJSON() sorts the members by name, so operations comes before version; the wire form
    // further down has its own order.
    EXPECT_EQ(empty.toJSON().dump(), R"({"operations":[],"version":2})");

    // A version of 2.0 equals 2 and is accepted. The second operation puts its type last, to show
    // that decoding does not depend on the type coming first.
    const VexelEditPlan plan = decodeEditPlanJSONText(
        R"({"version":2.0,"operations":[{"type":"setPlayhead","time":3},
            {"time":4,"type":"setPlayhead"}]})");
    // Stops the test here on a wrong count, since the lines below index the operations.
    ASSERT_EQ(plan.operations.size(), 2u);
    EXPECT_EQ(plan.operations[0].type, VexelEditPlanOperationType::setPlayhead);
    // The type lives in the operation's own field and is taken out of the payload, so that it is
    // not held twice.
    EXPECT_FALSE(plan.operations[0].payload.contains("type"));
    EXPECT_EQ(plan.operations[1].time(), 4);

    EXPECT_EQ(
        invalidRequestMessage([] { decodeEditPlanJSONText(R"({"version":1,"operations":[]})"); }),
        "Edit plan requires version 2.");

    // Member order plays no part; an encoded "type" is written once, as the operation's.
    const VexelEditPlanOperation a =
        test::planOperation(VexelEditPlanOperationType::addChapter, R"({"time":1,"title":"A"})");
    const VexelEditPlanOperation b =
        test::planOperation(VexelEditPlanOperationType::addChapter, R"({"title":"A","time":1})");
    EXPECT_TRUE(a == b);
    // Equal operations must hash alike, or a hashed container would treat them as different keys.
    EXPECT_EQ(hashValue(a), hashValue(b));
    VexelEditPlanOperation typed = a;
    // Plants a conflicting type in the payload. The operation's own type, addChapter, has to win
    // in both encodings, and deleteChapter must not appear in either.
    typed.payload["type"] = VexelJSONValue::string("deleteChapter");
    EXPECT_EQ(typed.toJSON().dump(), R"({"time":1,"title":"A","type":"addChapter"})");

    // On the wire the plan and each operation lead with their fixed keys.
    std::string wire;
    JSONTextWriter w(wire, JSONTextWriter::wireLine());
    planOfOperations({typed}).writeJSON(w);
    EXPECT_EQ(wire, R"({"version":2,"operations":[{"type":"addChapter","time":1,"title":"A"}]})");
    // Compared with the plan of a, not of typed: the planted member was dropped on writing, so the
    // round trip gives back the clean payload.
    EXPECT_TRUE(decodeEditPlanJSONText(wire) == planOfOperations({a}));
}

}  // namespace
}  // namespace vexelo

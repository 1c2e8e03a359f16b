// The catalogue rows of the subtitle, privacy, transition, chapter, zoom and cursor operations:
// where a row's parameter differs from the shared one of its name, a few rows whole as the wire
// shows them, and a plan that gives every parameter of every row.

#include "AgentWireTesting.h"
#include "EditPlanTesting.h"
#include "EditorFixtures.h"
#include "Vexelo/Agent/EditPlans/EditPlanCatalogParameters.h"
#include "Vexelo/Agent/EditPlans/EditPlanValidation.h"
#include "Vexelo/Agent/EditPlans/VexelOperationCatalog.h"

namespace vexelo {
namespace timeline_catalog_rows_tests {

using Type = VexelEditPlanOperationType;
using Shared = VexelSharedOperationParameters;

// Compares rows of the operation catalogue with shared parameter definitions, value lists and
// literal JSON, then sends one large plan through decoding and compiling. optionalNamed fetches a
// single optional parameter of a row for the tests that look at its fields. The plan test needs
// rows, validation and compilers to agree on names and types, and its operations depend on their
// order, because some of them use what earlier ones made or must come before a delete.
const VexelOperationParameter& optionalNamed(Type type, std::string_view name) {
    // Returned when the name is not found. Being static it outlives the call, so the reference
    // stays valid and the test can go on to its other checks after ADD_FAILURE has marked it as
    // failed.
    static const VexelOperationParameter none{};
    const VexelOperationCatalogEntry& row = operationCatalogEntry(type);
    // The list of optional parameters may be absent altogether, so it is tested before it is
    // walked. Names are compared exactly.
    if (row.optional)
        for (const VexelOperationParameter& p : *row.optional)
            if (p.name == name) return p;
    ADD_FAILURE() << row.type << " has no optional " << name;
    return none;
}

// Comparing a whole parameter with == shows that a row reuses the shared one; checks on single
// fields show what a row defines for itself.
TEST(TimelineCatalogRows, OwnParametersWhereTheSharedOnesWouldNotFit) {
    // The subtitle style's weight names the weights the renderers draw, without the annotation
    // weight's description; its colour and opacity are its own.
    EXPECT_EQ(optionalNamed(Type::updateSubtitleStyle, "fontWeight").values, fontWeightValues());
    EXPECT_EQ(optionalNamed(Type::updateSubtitleStyle, "backgroundColor").description,
              "Background color.");
    // An opacity is a bare fraction, so it has both bounds but no unit.
    const VexelOperationParameter& opacity =
        optionalNamed(Type::updateSubtitleStyle, "backgroundOpacity");
    EXPECT_EQ(opacity.minimum, 0.0);
    EXPECT_EQ(opacity.maximum, 1.0);
    EXPECT_FALSE(opacity.unit);
    // Padding has a floor of 0 and no ceiling in the row.
    EXPECT_EQ(optionalNamed(Type::updateSubtitleStyle, "padding").minimum, 0.0);
    EXPECT_FALSE(optionalNamed(Type::updateSubtitleStyle, "padding").maximum);

    // Text replacements pick from the font families; their other text fields are shared.
    for (Type type : {Type::insertTextReplacement, Type::updateTextReplacementStyle}) {
        EXPECT_EQ(optionalNamed(type, "fontFamily").values, fontFamilyValues());
        // The comparison above would still pass if the list and the row changed together. The
        // fixed count makes a change to the font families show up here.
        EXPECT_EQ(optionalNamed(type, "fontFamily").values->size(), 27u);
        EXPECT_TRUE(optionalNamed(type, "fontSize") == Shared::fontSize());
        EXPECT_TRUE(optionalNamed(type, "fontWeight") == Shared::fontWeight());
        EXPECT_TRUE(optionalNamed(type, "backgroundOpacity") == Shared::backgroundOpacity());
    }

    // Zoom's mode adds auto to the range edit modes; punch's mode is the shared one.
    EXPECT_EQ(optionalNamed(Type::updateZoomSegment, "mode").values,
              (std::vector<std::string>{"move", "trimStart", "trimEnd", "auto"}));
    EXPECT_TRUE(optionalNamed(Type::updatePunch3DSegment, "mode") == Shared::mode());
    // These bounds are enforced while a plan is decoded: a transitionDuration of 2 is refused with
    // "must be at most 1.5".
    const VexelOperationParameter& duration =
        optionalNamed(Type::updateZoomSegment, "transitionDuration");
    EXPECT_EQ(duration.minimum, 0.05);
    EXPECT_EQ(duration.maximum, 1.5);
    EXPECT_EQ(duration.unit, "seconds");

    // A chapter's time is its own: it says where the marker goes.
    EXPECT_FALSE(optionalNamed(Type::addChapter, "time") == Shared::time());
    // The counterpart to the chapter: a cursor split takes the shared time as it is.
    EXPECT_TRUE(optionalNamed(Type::splitCursorVisibilitySegment, "time") == Shared::time());
}

// Each literal is a complete row, so a change to a name, type, description or value list has to be
// made here as well.
TEST(TimelineCatalogRows, RowsAsTheWireShowsThem) {
    // Adjacent raw strings are joined into one, and some cuts fall inside a sentence, so a space
    // at the end of a piece belongs to the expected text.
    test::expectWireGolden(
        operationCatalogEntry(Type::addChapter),
        R"({"type":"addChapter","category":"chapters","summary":"Add a chapter marker.",)"
        R"("required":[{"name":"title","type":"string","description":"Chapter title."}],)"
        R"("optional":[{"name":"time","type":"seconds","description":"Chapter position. )"
        R"(Defaults to the playhead."},{"name":"chapterID","type":"uuid","description":)"
        R"("Chapter ID to create. Generated when omitted."}]})");
    // A row without optional parameters has no optional key, rather than an empty list. The closed
    // set of edges is spelled out in values.
    test::expectWireGolden(
        operationCatalogEntry(Type::deleteBoundaryTransition),
        R"({"type":"deleteBoundaryTransition","category":"transitions","summary":"Delete an )"
        R"(intro or outro transition.","required":[{"name":"boundaryEdge","type":"string",)"
        R"("description":"Project boundary.","values":["intro","outro"]}]})");
    // Notes are written as an array even when there is just one.
    test::expectWireGolden(
        operationCatalogEntry(Type::dismissRedaction),
        R"({"type":"dismissRedaction","category":"privacy","summary":"Dismiss a detected )"
        R"(redaction without deleting it.","required":[{"name":"redactionID","type":"uuid",)"
        R"("description":"Redaction to dismiss."}],"notes":["Dismissing keeps the detection on )"
        R"(record but stops it rendering; deleting removes it entirely."]})");
    // The row lists no bounds for duration. The compiler applies them instead, turning 3 into 1.5
    // and 0 into 0.05 where a bound in the row would have the plan refused.
    test::expectWireGolden(
        operationCatalogEntry(Type::setZoomSettings),
        R"({"type":"setZoomSettings","category":"zoom","summary":"Set the global zoom )"
        R"(transition duration.","required":[{"name":"duration","type":"seconds",)"
        R"("description":"Transition length."}]})");
}

// Every parameter these rows list passes validation and reaches its compiler: a plan sent as
// JSON with all of them compiles.
TEST(TimelineCatalogRows, PlansSentAsJSONWithEveryParameterCompile) {
    fixtures::EditorFixture f = fixtures::makeEditorFixture();
    // updateClipTransition and deleteClipTransition look their ID up in the project, so a
    // transition has to be stored before the plan is compiled.
    TimelineClipTransition seam;
    seam.id = fixtures::fixtureID(0x90);
    seam.trackID = "screen";
    seam.leadingClipID = f.screenClipA;
    seam.trailingClipID = f.screenClipB;
    f.project.clipTransitions = {seam};
    // Adds the quotes that make an ID a JSON string, so it can be pasted straight after a key.
    const auto id = [](const Uuid& uuid) { return "\"" + uuid.uuidString() + "\""; };
    // The ID is chosen here and not generated, because updateChapter and deleteChapter have to
    // name the chapter that addChapter creates in the same plan.
    const std::string chapter = id(fixtures::fixtureID(0x91));
    // All four components are given. A colour with some missing may be ignored without an error,
    // as the boundary transition does, and the plan would then compile without having tested it.
    const std::string color = R"({"r":0.2,"g":0.4,"b":0.6,"a":1})";
    const std::string rect = R"({"x":0.1,"y":0.2,"width":0.3,"height":0.1})";
    // Order matters, since an operation is compiled against the project as the ones before it
    // leave it. The chapter is added, updated and then deleted, and the deletes of the manual
    // redaction, text replacement, seam, zoom segment A, punch and cursor segment come after the
    // operations that use those IDs. A new operation on one of these targets has to go before its
    // delete.
    const std::string operations[] = {
        R"({"type":"addSubtitleSegment","start":4,"end":5,"text":"Hi"})",
        R"({"type":"updateSubtitleSegment","subtitleID":)" + id(f.subtitleHello) +
            R"(,"text":"Hello!","start":1,"end":2.5,"mode":"trimEnd"})",
        R"({"type":"deleteSubtitleSegment","subtitleID":)" + id(f.subtitleEnd) + "}",
        R"({"type":"updateSubtitleStyle","fontFamily":"avenirNext","fontSize":40,
            "fontWeight":"bold","textColor":)" +
            color + R"(,"backgroundEnabled":true,
            "backgroundColor":)" +
            color + R"(,"backgroundOpacity":0.5,"position":"top",
            "verticalOffset":0.1,"padding":8,"cornerRadius":6,"maxWidth":0.8,"strokeEnabled":true,
            "strokeColor":)" +
            color + R"(,"strokeWidth":2,"shadowEnabled":true,"shadowColor":)" + color +
            R"(,"shadowRadius":5,"shadowOpacity":0.4})",
        R"({"type":"applySubtitleStylePreset","preset":"minimal"})",
        R"({"type":"setRedactionSettings","enabled":true,"style":"blur","intensity":0.5,
            "bleed":0.2})",
        R"({"type":"insertManualRedaction","region":)" + rect +
            R"(,"start":2,"end":3,"label":"Key","style":"token"})",
        R"({"type":"updateRedaction","redactionID":)" + id(f.manualRedaction) +
            R"(,"start":5,"end":6,"label":"Card"})",
        R"({"type":"dismissRedaction","redactionID":)" + id(f.ocrRedaction) + "}",
        R"({"type":"deleteRedaction","redactionID":)" + id(f.manualRedaction) + "}",
        R"({"type":"insertTextReplacement","region":)" + rect +
            R"(,"start":3,"end":4,"text":"hidden","title":"secret","fontFamily":"menlo",
            "fontSize":12,"fontWeight":"bold","textColor":)" +
            color + R"(,"backgroundColor":)" + color +
            R"(,"backgroundOpacity":0.9,"x":0.01,"y":0.02})",
        R"({"type":"updateTextReplacement","textReplacementID":)" + id(f.textReplacement) +
            R"(,"text":"other","start":10,"end":11.5})",
        R"({"type":"updateTextReplacementStyle","textReplacementID":)" + id(f.textReplacement) +
            R"(,"fontFamily":"georgia","fontSize":14,"fontWeight":"medium","textColor":)" + color +
            R"(,"backgroundColor":)" + color +
            R"(,"backgroundOpacity":0.7,"padding":0.01,"cornerRadius":0.02,"x":0,"y":0})",
        R"({"type":"deleteTextReplacement","textReplacementID":)" + id(f.textReplacement) + "}",
        R"({"type":"addClipTransition","time":8})",
        R"({"type":"updateClipTransition","clipTransitionID":)" + id(seam.id) +
            R"(,"style":"slide","duration":0.5,"intensity":0.8,"color":)" + color +
            R"(,"mode":"right","curve":"easeOut"})",
        R"({"type":"deleteClipTransition","clipTransitionID":)" + id(seam.id) + "}",
        R"({"type":"setBoundaryTransition","boundaryEdge":"outro","transitionKind":"filmBurn",
            "transitionDuration":0.8,"transitionEasing":"cubicBezier",
            "transitionDirection":"up","transitionColor":)" +
            color + R"(,"transitionIntensity":0.6})",
        R"({"type":"deleteBoundaryTransition","boundaryEdge":"intro"})",
        R"({"type":"addChapter","title":"Wrap-up","time":9,"chapterID":)" + chapter + "}",
        R"({"type":"updateChapter","chapterID":)" + chapter + R"(,"time":9.5,"title":"Wrap up"})",
        R"({"type":"deleteChapter","chapterID":)" + chapter + "}",
        R"({"type":"addZoomSegment","time":9,"source":"agent"})",
        R"({"type":"updateZoomSegment","zoomSegmentID":)" + id(f.zoomSegmentA) +
            R"(,"start":2,"end":5,"mode":"trimEnd","region":)" + rect +
            R"(,"magnification":2,"x":0.4,"y":0.6,"rampStyle":"pushIn","curve":"gentle",
            "interpolation":"hold","transitionDuration":0.4,"enabled":true})",
        R"({"type":"splitZoomSegment","zoomSegmentID":)" + id(f.zoomSegmentB) + R"(,"time":14})",
        R"({"type":"duplicateZoomSegment","zoomSegmentID":)" + id(f.zoomSegmentB) + "}",
        R"({"type":"deleteZoomSegment","zoomSegmentID":)" + id(f.zoomSegmentA) + "}",
        R"({"type":"addPunch3DSegment","time":3,"style":"tiltBottom"})",
        R"({"type":"updatePunch3DSegment","punch3DSegmentID":)" + id(f.punch) +
            R"(,"start":12.5,"end":15,"mode":"trimStart","style":"parallax","intensity":0.7,
            "entryDuration":0.3,"exitDuration":0.3,"perspective":1200,"lateralOffset":0.1,
            "interpolation":"linear"})",
        R"({"type":"duplicatePunch3DSegment","punch3DSegmentID":)" + id(f.punch) + "}",
        R"({"type":"deletePunch3DSegment","punch3DSegmentID":)" + id(f.punch) + "}",
        R"({"type":"setZoomSettings","duration":0.5})",
        R"({"type":"addCursorVisibilitySegment","start":10,"end":11,"hidesCursor":false})",
        R"({"type":"updateCursorSettings","syntheticCursorEnabled":true,"cursorScale":2,
            "cursorSmoothingEnabled":true,"cursorSmoothingAmount":0.3,"ringEnabled":true,
            "ringRadius":20,"ringWidth":2,"ringColor":)" +
            color + R"(,"clickPulseEnabled":true,
            "clickPulseMaxRadius":50,"clickPulseColor":)" +
            color + R"(,"clickPressEnabled":true,
            "clickPressScale":0.8,"clickSoundID":"tick","hideWhenIdle":true,"idleTimeout":1.5})",
        R"({"type":"updateCursorVisibilitySegment","cursorVisibilitySegmentID":)" +
            id(f.cursorVisibility) + R"(,"start":6,"end":7.5,"mode":"trimEnd","hidesCursor":true})",
        R"({"type":"splitCursorVisibilitySegment","cursorVisibilitySegmentID":)" +
            id(f.cursorVisibility) + R"(,"time":7})",
        R"({"type":"deleteCursorVisibilitySegment","cursorVisibilitySegmentID":)" +
            id(f.cursorVisibility) + "}",
    };
    std::string text = R"({"version":2,"operations":[)";
    // The array name decays to the address of its first element, so the comma is left out before
    // that one only. This needs op to be a reference; a copy would have an address of its own and
    // the text would start with a comma.
    for (const std::string& op : operations) text += (&op == operations ? "" : ",") + op;
    text += "]}";
    // Decoding checks values against the catalogue rows as well as parsing them, so a value
    // outside a row's bounds or list is refused here, before anything is compiled.
    const VexelEditPlan plan = decodeEditPlanJSONText(text);
    // ASSERT ends the test at this point, because the count of descriptions below means little if
    // the decoded plan is not the one that was written.
    ASSERT_EQ(plan.operations.size(), std::size(operations));
    const EditPlanCompileResult r = compileEditPlanOperations(plan, f.project);
    // An operation gives one description even when it compiles to several edits, as
    // updateZoomSegment does, so this count is one per operation and not one per edit.
    EXPECT_EQ(r.descriptions.size(), std::size(operations));
    EXPECT_TRUE(r.warnings.empty());
}

}  // namespace timeline_catalog_rows_tests
}  // namespace vexelo

/*
 * Checks the catalogue rows of the annotation, background, visual asset, keyboard overlay and
 * webcam operations from three sides. One long JSON plan is decoded and compiled against the
 * editor fixture, the rows are read directly for their parameter order, bounds and notes, and a
 * table of bad operations has to be refused by decoding. The operations of the long plan build on
 * each other, so their order matters. The row checks use fixed positions and sizes, so adding a
 * parameter to one of those rows means updating the numbers here.
 */
#include <gtest/gtest.h>

#include "../../TimelineEditor/EditorFixtures.h"
#include "FamilyPlanTesting.h"
#include "Vexelo/Agent/EditPlans/EditPlanValidation.h"
#include "Vexelo/Agent/EditPlans/VexelOperationCatalog.h"
#include "Vexelo/Foundation/Enum.h"
#include "Vexelo/Protocol/Agent/VexelAgentError.h"

namespace vexelo::family_catalog_rows_tests {

using Type = VexelEditPlanOperationType;

// An absent list and an empty one both give an empty result. Where the difference matters, the
// tests look at the optional itself.
std::vector<std::string> names(const std::optional<std::vector<VexelOperationParameter>>& list) {
    std::vector<std::string> out;
    if (list)
        for (const VexelOperationParameter& p : *list) out.push_back(p.name);
    return out;
}

// The row must have an optional list, because it is dereferenced without a check. The result
// refers into the catalogue entry rather than to a copy, and callers keep it, so the entry has to
// outlive the call.
const VexelOperationParameter& optionalNamed(Type type, std::string_view name) {
    for (const VexelOperationParameter& p : *operationCatalogEntry(type).optional)
        if (p.name == name) return p;
    // A missing name ends the test with that name in the exception instead of handing back some
    // other parameter.
    throw std::out_of_range(std::string(name));
}

// One plan per operation type of these families, as an agent would send it: each passes the
// catalogue's validation and compiles against the editor fixture.
TEST(FamilyCatalogRows, EveryOperationOfTheFamiliesValidatesAndCompilesFromJSON) {
    // The identifiers below come from this fixture, and the plan is compiled against the same
    // fixture's project, so the operations name things that exist there.
    fixtures::EditorFixture f = fixtures::makeEditorFixture();
    const std::string annotation = f.annotation.uuidString();
    const std::string asset = f.visualAsset.uuidString();
    const std::string item = f.visualAssetLibraryItem.uuidString();
    const std::string segment = f.webcamLayoutA.uuidString();
    // Not taken from the fixture: addAnnotationPreset brings this identifier in, and the later
    // preset operations refer to it.
    const std::string preset = "00000000-0000-4000-8000-0000000000aa";
    // A JSON object spliced in without quotes, unlike the identifiers, which are placed between
    // quotes. Its components stay within 0 to 1, as the colour check requires.
    const std::string colour = R"({"r": 1, "g": 0.5, "b": 0, "a": 1})";
    // The order is part of the test. The preset is added before it is updated, made the default,
    // applied, cleared as the default and deleted. The annotation, the visual asset, the library
    // item and the layout segment are each deleted only after the last operation that names them.
    // A new operation that uses one of these identifiers belongs before the matching delete, and
    // one for a new operation type needs its own entry here, as nothing compares this list with
    // the catalogue.
    const std::vector<std::string> operations = {
        R"({"type": "addTitleCard", "text": "Intro", "start": 1, "end": 3, "position": "topCenter",
            "customPosition": {"x": 0.5, "y": 0.2, "anchor": "top"},
            "entranceAnimation": {"kind": "slide", "duration": 0.4, "slideDirection": "up"},
            "exitAnimation": {"kind": "fade"}, "fontFamily": "Avenir Next", "fontSize": 60,
            "fontWeight": "heavy", "textColor": )" +
            colour + R"(, "backgroundColor": )" + colour + R"(, "backgroundOpacity": 0.6})",
        R"({"type": "addLowerThird", "title": "Ada", "subtitle": "CTO", "titleFontSize": 30,
            "subtitleFontSize": 18, "accentColor": )" +
            colour + "}",
        R"({"type": "addCallout", "text": "Here", "arrowTargetX": 0.7, "arrowTargetY": 0.2,
            "lineColor": )" +
            colour + R"(, "lineWidth": 3, "cornerRadius": 6})",
        R"({"type": "addCodeSnippet", "code": "let x = 1", "fontSize": 14})",
        R"({"type": "addStepCounter", "stepNumber": 2, "label": "Install"})",
        R"({"type": "addSpotlight", "shape": "ellipse", "backgroundOpacity": 0.9, "width": 0.3,
            "height": 0.2, "feather": 0.1, "cornerRadius": 0.05, "strokeEnabled": true,
            "strokeColor": )" +
            colour + R"(, "strokeWidth": 0.01, "strokeOpacity": 1})",
        R"({"type": "updateAnnotation", "annotationID": ")" + annotation +
            R"(", "text": "Welcome back", "zOrder": 120, "accentColor": )" + colour + "}",
        R"({"type": "duplicateAnnotation", "annotationID": ")" + annotation + "\"}",
        R"({"type": "addAnnotationPreset", "annotationID": ")" + annotation +
            R"(", "title": "Cards", "assetID": ")" + preset + "\"}",
        R"({"type": "updateAnnotationPreset", "assetID": ")" + preset +
            R"(", "title": "Big cards"})",
        R"({"type": "setDefaultAnnotationPreset", "style": "titleCard", "assetID": ")" + preset +
            "\"}",
        R"({"type": "applyAnnotationPreset", "annotationID": ")" + annotation +
            R"(", "assetID": ")" + preset + "\"}",
        R"({"type": "setDefaultAnnotationPreset", "style": "titleCard", "mode": "clear",
            "assetID": ")" +
            preset + "\"}",
        R"({"type": "deleteAnnotationPreset", "assetID": ")" + preset + "\"}",
        R"({"type": "deleteAnnotation", "annotationID": ")" + annotation + "\"}",
        R"({"type": "setBackground", "mode": "gradient", "gradientStartColor": )" + colour +
            R"(, "gradientEndColor": )" + colour + R"(, "gradientType": "radial", "x": 0.5,
            "y": 0.5, "padding": 0.08, "shadowOpacity": 0.4})",
        R"({"type": "addVisualAssetLibraryItem", "title": "logo.png",
            "relativePath": "assets/logo.png", "mode": "public.png", "width": 64, "height": 64})",
        R"({"type": "addVisualAsset", "assetID": ")" + item + R"(", "start": 2, "end": 4,
            "frame": {"x": 0.1, "y": 0.1, "width": 0.2, "height": 0.2}, "zOrder": 5})",
        R"({"type": "updateVisualAsset", "visualAssetID": ")" + asset + R"(", "end": 16})",
        R"({"type": "duplicateVisualAsset", "visualAssetID": ")" + asset + "\"}",
        R"({"type": "deleteVisualAsset", "visualAssetID": ")" + asset + "\"}",
        R"({"type": "deleteVisualAssetLibraryItem", "assetID": ")" + item + "\"}",
        R"({"type": "setWatermark", "region": {"x": 0.8, "y": 0.05, "width": 0.15, "height": 0.1},
            "opacity": 0.7})",
        R"({"type": "setKeyboardOverlay", "keyboardEnabled": true, "keyboardPosition": "top",
            "displayMode": "allKeys", "displayDuration": 1.5, "keyboardOpacity": 0.8,
            "keyboardScale": 1.2})",
        R"({"type": "setWebcamPip", "webcamSize": 0.3, "position": "bottomRight",
            "shadowOffsetX": -2, "webcamBackgroundMode": "blurred"})",
        R"({"type": "setGreenScreen", "color": )" + colour + R"(, "tolerance": 0.3})",
        R"({"type": "setWebcamColorCorrection", "brightness": 0.1, "reset": false})",
        R"({"type": "setWebcamCrop", "x": 0.1, "y": 0.05})",
        R"({"type": "setWebcamLayoutEnabled", "enabled": true})",
        R"({"type": "addWebcamLayoutSegment", "time": 9})",
        R"({"type": "updateWebcamLayoutSegment", "webcamLayoutSegmentID": ")" + segment +
            R"(", "start": 1, "mode": "trimStart", "webcamSize": 0.4,
            "webcamTransitionOut": "slide", "webcamTransitionOutDirection": "bottom"})",
        R"({"type": "splitWebcamLayoutSegment", "webcamLayoutSegmentID": ")" + segment +
            R"(", "time": 3.5})",
        R"({"type": "duplicateWebcamLayoutSegment", "webcamLayoutSegmentID": ")" + segment + "\"}",
        R"({"type": "deleteWebcamLayoutSegment", "webcamLayoutSegmentID": ")" + segment + "\"}",
    };
    std::string planText = R"({"version": 2, "operations": [)";
    // Each entry is a complete JSON object, so joining them with commas gives the array; an entry
    // with a trailing comma would break the whole plan.
    for (std::size_t i = 0; i < operations.size(); ++i) planText += (i ? ", " : "") + operations[i];
    planText += "]}";

    // Decoding validates before it builds, so a single refused operation throws and fails the test
    // with the message for that operation.
    const VexelEditPlan plan = decodeEditPlanJSONText(planText);
    ASSERT_EQ(plan.operations.size(), operations.size());
    const EditPlanCompileResult result = family_testing::compile(plan, f.project);
    // A lower bound, since one operation may compile to several edits. It compares totals only:
    // three operations giving 0, 1 and 2 edits would satisfy it.
    EXPECT_GE(result.edits.size(), operations.size());
}

// Order is compared as well as content, so moving a parameter within a row fails here even when
// validation would treat the row the same.
TEST(FamilyCatalogRows, RowsCarryTheirParametersInOrder) {
    EXPECT_EQ(
        names(operationCatalogEntry(Type::addSpotlight).optional),
        (std::vector<std::string>{"start", "end", "position", "customPosition", "entranceAnimation",
                                  "exitAnimation", "shape", "backgroundColor", "backgroundOpacity",
                                  "width", "height", "feather", "cornerRadius", "strokeEnabled",
                                  "strokeColor", "strokeWidth", "strokeOpacity"}));
    // The same parameter name can carry different limits in different rows: backgroundOpacity ends
    // at 0.9 for a spotlight and has no bounds for a title card. A lookup by name alone, without
    // the operation type, would mix them up.
    const VexelOperationParameter& dim = optionalNamed(Type::addSpotlight, "backgroundOpacity");
    // Comparing the optional with a number also proves that the bound is there, because an empty
    // optional equals no number, not even 0.
    EXPECT_EQ(dim.minimum, 0);
    EXPECT_EQ(dim.maximum, 0.9);
    EXPECT_EQ(dim.unit, "normalized");
    const VexelOperationParameter& card = optionalNamed(Type::addTitleCard, "backgroundOpacity");
    EXPECT_FALSE(card.minimum);
    EXPECT_FALSE(card.maximum);

    const VexelOperationCatalogEntry& update = operationCatalogEntry(Type::updateAnnotation);
    EXPECT_EQ(names(update.required), std::vector<std::string>{"annotationID"});
    // The size and the two positions work together: a parameter inserted before index 7 shifts
    // both text and shape, one inserted between them shifts only shape, and one added at the end
    // changes only the size.
    EXPECT_EQ(update.optional->size(), 26u);
    EXPECT_EQ(update.optional->at(7).name, "text");
    EXPECT_EQ(update.optional->at(15).name, "shape");
    // The notes are compared word for word and in order, so rewording one in the catalogue has to
    // be repeated here.
    EXPECT_EQ(update.notes,
              (std::vector<std::string>{
                  "Style keys that do not apply to the annotation's kind are ignored.",
                  "End must stay after start."}));

    const VexelOperationCatalogEntry& background = operationCatalogEntry(Type::setBackground);
    EXPECT_EQ(background.category, "background");
    // The required list must be absent; a list that is present but empty would fail this line.
    EXPECT_FALSE(background.required);
    // With 33 parameters the last index is 32. The first, the one at 20 and the last are pinned,
    // which catches a shift in the row without spelling out every name.
    EXPECT_EQ(background.optional->size(), 33u);
    EXPECT_EQ(background.optional->front().name, "backgroundEnabled");
    EXPECT_EQ(background.optional->at(20).name, "assetID");
    EXPECT_EQ(background.optional->back().name, "shadowDistance");
    EXPECT_EQ(background.notes->size(), 3u);

    EXPECT_EQ(operationCatalogEntry(Type::setWebcamPip).optional->size(), 17u);
    // Going through names() gives 0 for an absent list, so that case fails as a plain mismatch.
    EXPECT_EQ(names(operationCatalogEntry(Type::updateWebcamLayoutSegment).optional).size(), 17u);
    EXPECT_EQ(optionalNamed(Type::setWebcamPip, "webcamSize").minimum, 0.05);
    EXPECT_EQ(optionalNamed(Type::setKeyboardOverlay, "keyboardScale").maximum, 2);
    // The scale has a maximum but no unit, so a bound does not imply a unit.
    EXPECT_FALSE(optionalNamed(Type::setKeyboardOverlay, "keyboardScale").unit);
    EXPECT_EQ(operationCatalogEntry(Type::setWatermark).category, "overlays");
    EXPECT_EQ(names(operationCatalogEntry(Type::setDefaultAnnotationPreset).required),
              (std::vector<std::string>{"style", "assetID"}));
    EXPECT_EQ(names(operationCatalogEntry(Type::addVisualAssetLibraryItem).required),
              (std::vector<std::string>{"title", "relativePath"}));
}

// Takes limits and lists that the catalogue rows declare and shows that decoding enforces them, so
// a row cannot promise a rule that plans may ignore.
TEST(FamilyCatalogRows, ValidationHoldsPlansToTheRows) {
    // Holds one operation rather than a plan, with the part of the message that is particular to
    // it.
    struct Row {
        const char* operation;
        const char* message;
    };
    // Each entry names Row because a range-based for over a bare braced list must deduce the
    // element type. The entries cover a maximum, a list of cases, a missing required parameter, an
    // unsupported one and a fraction given for an integer. Bounds are printed with a decimal, so a
    // limit of 2 reads as 2.0.
    for (const Row& row : {
             Row{R"({"type": "addSpotlight", "width": 0.95})",
                 "addSpotlight.width must be at most 0.9."},
             Row{R"({"type": "setKeyboardOverlay", "keyboardScale": 2.5})",
                 "setKeyboardOverlay.keyboardScale must be at most 2.0."},
             Row{R"({"type": "setDefaultAnnotationPreset", "style": "titleCard", "mode": "set",
                     "assetID": "00000000-0000-4000-8000-0000000000aa"})",
                 "setDefaultAnnotationPreset.mode must be one of: clear."},
             Row{R"({"type": "setWebcamPip", "matteMethod": "chroma"})",
                 "setWebcamPip.matteMethod must be one of: personSegmentation, greenScreen."},
             Row{R"({"type": "addVisualAsset"})", "addVisualAsset requires parameter(s): assetID."},
             Row{R"({"type": "setWatermark", "path": "a.png"})",
                 "setWatermark contains unsupported parameter(s): path."},
             Row{R"({"type": "addStepCounter", "stepNumber": 2.5})",
                 "addStepCounter.stepNumber must be integer."},
         }) {
        // Adds the operation's text to any failure inside this pass of the loop, since the table
        // entries have no names.
        SCOPED_TRACE(row.operation);
        try {
            decodeEditPlanJSONText(std::string(R"({"version": 2, "operations": [)") +
                                   row.operation + "]}");
            // Reached only if decoding returned normally. The failure is not fatal, so the
            // remaining rows are still tried.
            ADD_FAILURE() << "accepted";
        } catch (const VexelAgentError& error) {
            EXPECT_EQ(error.what(),
                      std::string("Edit plan operation 0 is invalid: ") + row.message);
        }
    }
}

}  // namespace vexelo::family_catalog_rows_tests

/*
 * Joins a list of JSON operation objects into one plan text, decodes it and compiles the whole
 * plan against the editor fixture. Because it is one plan and not one per operation, the list also
 * has to make sense from top to bottom: what an operation adds or deletes matters to those after
 * it. The ids of existing things are taken from the fixture as text and spliced into the JSON. The
 * closing checks compare counts, so a new operation needs just a new entry in the list.
 */
#include <gtest/gtest.h>

#include "../../TimelineEditor/EditorFixtures.h"
#include "EditPlanTesting.h"
#include "Vexelo/Agent/EditPlans/EditPlanValidation.h"

namespace vexelo::family_plans_from_json_tests {

// One plan per operation type of these families, as an agent would send it: each passes the
// catalogue's validation and compiles against the editor fixture.
TEST(FamilyPlansFromJSON, EveryOperationOfTheFamiliesValidatesAndCompiles) {
    fixtures::EditorFixture f = fixtures::makeEditorFixture();
    const std::string annotation = f.annotation.uuidString();
    const std::string asset = f.visualAsset.uuidString();
    const std::string item = f.visualAssetLibraryItem.uuidString();
    const std::string segment = f.webcamLayoutA.uuidString();
    // This id does not come from the fixture. The plan gives it to addAnnotationPreset, and the
    // update, default, apply and delete operations after that name the same preset by it.
    const std::string preset = "00000000-0000-4000-8000-0000000000aa";
    // One colour with its four channels, spliced in wherever an operation takes a colour. It is a
    // bare object, so the surrounding text must supply the key and the commas.
    const std::string colour = R"({"r": 1, "g": 0.5, "b": 0, "a": 1})";
    // The order counts. The preset is added before it is updated, made the default and applied,
    // and its default is cleared before it is deleted. The fixture's annotation, visual asset,
    // library item and webcam segment are each deleted only after the last operation that names
    // them. A new operation on one of them belongs above its delete. setDefaultAnnotationPreset
    // stands here twice, once to set and once with mode "clear"; the other types stand once.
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
    // The separator goes in front of each operation but the first, so the array has no trailing
    // comma, which JSON does not allow.
    for (std::size_t i = 0; i < operations.size(); ++i) planText += (i ? ", " : "") + operations[i];
    planText += "]}";

    const VexelEditPlan plan = decodeEditPlanJSONText(planText);
    // Shows that decoding kept one operation per entry. It stops the test on a mismatch, since the
    // comparison of edits below would mean little for a shorter plan.
    ASSERT_EQ(plan.operations.size(), operations.size());
    const EditPlanCompileResult result = test::compile(plan, f.project);
    // A lower bound, because one operation can give several edits. The setBackground entry alone
    // gives six: mode, gradient, gradient type, radial centre, padding and shadow. The two
    // gradient colours share one edit, and so do x and y.
    EXPECT_GE(result.edits.size(), operations.size());
}

}  // namespace vexelo::family_plans_from_json_tests

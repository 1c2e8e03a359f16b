/*
 * Checks how webcam operations written as JSON are compiled into timeline edits, descriptions or a
 * failure message, and what those edits do to a project. Two paths are used: some plans are
 * compiled against the fixture's project and their edits inspected, while others go through
 * applyPlan with a TimelineEditorStore so that the resulting project can be read back. The
 * expected edit order is part of the contract, because later edits act on what earlier ones left.
 * Tests that change the duration or playhead do so before compiling or building a store, since
 * omitted times are filled from the project.
 */
#include <gtest/gtest.h>

#include "../../TimelineEditor/EditorFixtures.h"
#include "EditPlanTesting.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo::webcam_operations_tests {

using namespace test;
using Edit = TimelineEditOperation;

// GoogleTest builds a new instance for each test, so a test may change f.project freely without
// affecting the others. Both helpers wrap a single operation in a plan and compile it against the
// current f.project, with no store involved.
class WebcamOperation : public testing::Test {
protected:
    std::string failure(std::string_view json) const {
        return compileFailure(planOf({json}), f.project);
    }
    EditPlanCompileResult compiled(std::string_view json) const {
        return compile(planOf({json}), f.project);
    }

    fixtures::EditorFixture f = fixtures::makeEditorFixture();
};

TEST_F(WebcamOperation, APresetMovesThePictureInPictureToItsCorner) {
    TimelineEditorStore store(f.project);
    const EditPlanCompileResult result =
        applyPlan(planOf({R"({"type": "setWebcamPip", "position": "topRight"})"}), store);
    const auto& position = onlyEdit<Edit::SetWebcamPipPosition>(result);
    // The preset becomes plain coordinates: right gives x 0.82 and top gives y 0.18, so y grows
    // downwards.
    EXPECT_EQ(position.x, 0.82);
    EXPECT_EQ(position.y, 0.18);
    EXPECT_EQ(result.descriptions, std::vector<std::string>{"Move webcam to the top right"});
    EXPECT_EQ(store.project().webcamPipPositionX, 0.82);
    EXPECT_EQ(store.project().webcamPipPositionY, 0.18);

    // Both coordinates win over the preset; one alone is not a position.
    const EditPlanCompileResult exact = compiled(R"({"type": "setWebcamPip",
        "webcamPositionX": 0.2, "webcamPositionY": 0.7, "position": "center"})");
    EXPECT_EQ(onlyEdit<Edit::SetWebcamPipPosition>(exact).x, 0.2);
    EXPECT_EQ(onlyEdit<Edit::SetWebcamPipPosition>(exact).y, 0.7);
    EXPECT_EQ(exact.descriptions, std::vector<std::string>{"Set webcam position"});
    // An unknown preset name is treated like an absent one. It gets the general message here, not
    // the "Unsupported value" message that a bad webcamBackgroundMode gets below.
    for (const char* json : {R"({"type": "setWebcamPip", "webcamPositionX": 0.2})",
                             R"({"type": "setWebcamPip", "position": "middle"})"}) {
        SCOPED_TRACE(json);
        EXPECT_EQ(failure(json),
                  "setWebcamPip needs a position, shape, size, style, or background mode.");
    }
}

TEST_F(WebcamOperation, EveryPipParameterGivesItsEditInTheFixedOrder) {
    // The keys are deliberately out of step with the expected edits: matteMethod comes first in
    // the JSON but last in the result. The order therefore comes from the compiler and not from
    // the input. The spaces around "removed" check that the value is trimmed before it is matched.
    const EditPlanCompileResult result = compiled(R"({"type": "setWebcamPip",
        "matteMethod": "greenScreen", "webcamBackgroundMode": " removed ", "shadowOffsetY": 4,
        "shadowOpacity": 0.5, "shadowRadius": 0.02, "shadowEnabled": false,
        "strokeColor": {"r": 1, "g": 0, "b": 0, "a": 1}, "strokeOpacity": 0.4,
        "strokeWidth": 0.01, "strokeEnabled": true, "position": "bottomLeft",
        "webcamCornerRadius": 12, "webcamShape": "hexagon", "webcamSize": 0.3})");
    EXPECT_EQ(
        caseNames(result),
        (std::vector<std::string>{
            "setWebcamPipSize", "setWebcamPipShape", "setWebcamPipCornerRadius",
            "setWebcamPipPosition", "setWebcamPipStrokeEnabled", "setWebcamPipStrokeWidth",
            "setWebcamPipStrokeOpacity", "setWebcamPipStrokeColor", "setWebcamPipShadowEnabled",
            "setWebcamPipShadowRadius", "setWebcamPipShadowOpacity", "setWebcamPipShadowOffset",
            "setWebcamBackgroundMode", "setWebcamMatteMethod"}));
    // Only the size, shape, corner, position and processing edits are described.
    EXPECT_EQ(result.descriptions, (std::vector<std::string>{
                                       "Set webcam PiP size", "Set webcam PiP shape",
                                       "Set webcam corner radius", "Move webcam to the bottom left",
                                       "Set webcam background mode", "Set webcam matte method"}));
    // The indices here follow the order asserted above, so a change to that order must be carried
    // over to them.
    EXPECT_EQ(result.edits[1].payloadIf<Edit::SetWebcamPipShape>()->value, "hexagon");
    const auto* offset = result.edits[11].payloadIf<Edit::SetWebcamPipShadowOffset>();
    // Just shadowOffsetY was given. The offset is a single edit holding both axes, and the missing
    // x becomes 0.
    EXPECT_EQ(offset->x, 0);
    EXPECT_EQ(offset->y, 4);
    EXPECT_EQ(result.edits[12].payloadIf<Edit::SetWebcamBackgroundMode>()->value,
              TimelineWebcamBackgroundMode::removed);

    // Stroke edits add no description, so a plan can succeed and change the project while its
    // description list stays empty.
    const EditPlanCompileResult undescribed =
        compiled(R"({"type": "setWebcamPip", "strokeEnabled": true, "strokeWidth": 2})");
    EXPECT_EQ(undescribed.edits.size(), 2u);
    EXPECT_TRUE(undescribed.descriptions.empty());

    // Trimming is the limit of the leniency: matching is case-sensitive, so "Removed" fails where
    // " removed " passed.
    EXPECT_EQ(failure(R"({"type": "setWebcamPip", "webcamBackgroundMode": "Removed"})"),
              "Unsupported value 'Removed' for 'webcamBackgroundMode'.");
    // A blank string counts as missing, and one bad parameter fails the whole operation even
    // though webcamSize is valid.
    EXPECT_EQ(failure(R"({"type": "setWebcamPip", "webcamSize": 0.3, "matteMethod": " "})"),
              "Missing required string parameter 'matteMethod'.");
}

TEST_F(WebcamOperation, KeyingAndColourCorrectionResetAfterTheirProperties) {
    TimelineEditorStore store(f.project);
    const EditPlanCompileResult result = applyPlan(
        planOf({R"({"type": "setGreenScreen", "strength": 0.9, "reset": true})",
                R"({"type": "setWebcamColorCorrection", "contrast": 1.2, "saturation": 5})",
                R"({"type": "setWebcamCrop", "width": 0.1})"}),
        store);
    // Several edits from one operation share one description here, so five edits give three
    // descriptions.
    EXPECT_EQ(caseNames(result), (std::vector<std::string>{
                                     "setGreenScreenStrength", "resetGreenScreenSettings",
                                     "setWebcamContrast", "setWebcamSaturation", "setWebcamCrop"}));
    EXPECT_EQ(result.descriptions, (std::vector<std::string>{"Update green screen settings",
                                                             "Update webcam color correction",
                                                             "Set webcam crop insets"}));
    const TimelineProject& p = store.project();
    // Strength reads 0.45 and not the requested 0.9, which shows that the reset ran after the
    // property edit. Were the two swapped, 0.9 would survive.
    EXPECT_EQ(p.greenScreenSettings.strength, 0.45);
    EXPECT_EQ(p.greenScreenSettings.tolerance, 0.28);
    EXPECT_EQ(p.webcamColorCorrectionSettings.contrast, 1.2);
    // The requested saturation of 5 ends up as 2, its upper limit, while the contrast of 1.2 is in
    // range and is stored unchanged.
    EXPECT_EQ(p.webcamColorCorrectionSettings.saturation, 2);
    EXPECT_EQ(p.webcamCrop, (TimelineWebcamCropInsets{0, 0, 0.1, 0}));

    // A crop without any insets is valid and yields the default insets, unlike the two operations
    // below, which insist on a property.
    EXPECT_EQ(onlyEdit<Edit::SetWebcamCrop>(compiled(R"({"type": "setWebcamCrop"})")).value,
              TimelineWebcamCropInsets{});
    // A reset of false asks for nothing, so it does not count as a property.
    EXPECT_EQ(failure(R"({"type": "setGreenScreen", "reset": false})"),
              "setGreenScreen needs at least one property.");
    // A value of the wrong type is handled as if it were absent, so the message is about having no
    // property rather than about "up".
    EXPECT_EQ(failure(R"({"type": "setWebcamColorCorrection", "brightness": "up"})"),
              "setWebcamColorCorrection needs at least one property.");
}

// --- Webcam layout lane

TEST_F(WebcamOperation, LayoutTimesDefaultToThePlayheadAndStayInTheProject) {
    // All three bounds are set to the same 60 so that the expected upper limit does not depend on
    // which of them is used.
    f.project.duration = f.project.sourceDuration = f.project.outPoint = 60;
    f.project.playhead = 12.5;
    struct Row {
        const char* json;
        double at;
    };
    // No time means the playhead, 12.5. Times outside the project are pulled to the nearest end:
    // -3 becomes 0 and 999 becomes 60.
    for (const Row& row : {
             Row{R"({"type": "addWebcamLayoutSegment"})", 12.5},
             Row{R"({"type": "addWebcamLayoutSegment", "time": -3})", 0},
             Row{R"({"type": "addWebcamLayoutSegment", "time": 999})", 60},
         }) {
        SCOPED_TRACE(row.json);
        const EditPlanCompileResult result = compiled(row.json);
        EXPECT_EQ(onlyEdit<Edit::AddWebcamLayoutSegment>(result).at, row.at);
        EXPECT_EQ(result.descriptions, std::vector<std::string>{"Add webcam layout segment"});
    }

    // Ids are not looked up for a split: the store ignores one that names no segment.
    const auto split =
        onlyEdit<Edit::SplitWebcamLayoutSegment>(compiled(R"({"type": "splitWebcamLayoutSegment",
                     "webcamLayoutSegmentID": "00000000-0000-4000-8000-0000000000ff"})"));
    // The operation gave no time, so the split also falls back to the playhead.
    EXPECT_EQ(split.at, 12.5);
    EXPECT_EQ(split.id, *Uuid::fromString("00000000-0000-4000-8000-0000000000ff"));
}

TEST_F(WebcamOperation, LayoutLaneSwitchAndSegmentEditsThroughAStore) {
    // The split below names no time, so the playhead decides where B is cut. It has to lie inside
    // B for the split to add a segment.
    f.project.playhead = 16;
    const std::string a = f.webcamLayoutA.uuidString();
    const std::string b = f.webcamLayoutB.uuidString();
    TimelineEditorStore store(f.project);
    // Order matters: A is duplicated before it is deleted, so its copy outlives it. Each raw
    // string ends with the quote that opens the id, and the text added after the id closes it.
    const EditPlanCompileResult result = applyPlan(
        planOf(
            {R"({"type": "duplicateWebcamLayoutSegment", "webcamLayoutSegmentID": ")" + a + "\"}",
             R"({"type": "splitWebcamLayoutSegment", "webcamLayoutSegmentID": ")" + b + "\"}",
             R"({"type": "deleteWebcamLayoutSegment", "webcamLayoutSegmentID": ")" + a + "\"}",
             R"({"type": "setWebcamLayoutEnabled", "enabled": false})"}),
        store);
    EXPECT_EQ(result.descriptions,
              (std::vector<std::string>{
                  "Duplicate webcam layout segment", "Split webcam layout segment",
                  "Delete webcam layout segment", "Disable webcam layout timeline"}));
    const TimelineProject& p = store.project();
    EXPECT_FALSE(p.webcamLayoutEnabled);
    EXPECT_FALSE(fixtures::findByID(p.webcamLayoutSegments, f.webcamLayoutA));
    // The duplicate of A, and B split at 16 s into two.
    EXPECT_EQ(p.webcamLayoutSegments.size(), 3u);

    // Compiled against the project as the store left it, with the lane switched off. Nothing is
    // applied, so this checks just the wording for the opposite switch.
    EXPECT_EQ(
        compile(planOf({R"({"type": "setWebcamLayoutEnabled", "enabled": true})"}), p).descriptions,
        std::vector<std::string>{"Enable webcam layout timeline"});
    struct Row {
        const char* json;
        const char* message;
    };
    // Values are not coerced: "yes" is no boolean and "segment" is no UUID, and both are reported
    // as missing. The last id is well formed but names no segment, which an update rejects, unlike
    // a split. Its message prints FF for the ff given, because the id is parsed and then formatted
    // again.
    for (const Row& row : {
             Row{R"({"type": "setWebcamLayoutEnabled", "enabled": "yes"})",
                 "Missing required boolean parameter 'enabled'."},
             Row{R"({"type": "deleteWebcamLayoutSegment", "webcamLayoutSegmentID": "segment"})",
                 "Missing required UUID parameter 'webcamLayoutSegmentID'."},
             Row{R"({"type": "updateWebcamLayoutSegment",
                     "webcamLayoutSegmentID": "00000000-0000-4000-8000-0000000000ff"})",
                 "Webcam layout segment '00000000-0000-4000-8000-0000000000FF' was not found."},
         }) {
        SCOPED_TRACE(row.json);
        EXPECT_EQ(failure(row.json), row.message);
    }
}

TEST_F(WebcamOperation, LayoutUpdateRestylesThenRetimes) {
    // Makes the project long enough for the end of 20 requested below to lie inside it.
    f.project.duration = f.project.sourceDuration = f.project.outPoint = 60;
    const std::string a = f.webcamLayoutA.uuidString();
    // Left without its closing brace on purpose, so that each use can append more parameters and
    // then close the object.
    const std::string update =
        R"({"type": "updateWebcamLayoutSegment", "webcamLayoutSegmentID": ")" + a + "\"";
    const TimelineWebcamLayoutSegment original =
        *fixtures::findByID(f.project.webcamLayoutSegments, f.webcamLayoutA);

    // An update with no properties is accepted. The edit carries the whole segment, here
    // unchanged, and no range edit follows because no time was given.
    const EditPlanCompileResult same = compiled(update + "}");
    EXPECT_EQ(onlyEdit<Edit::UpdateWebcamLayoutSegment>(same).value, original);
    EXPECT_EQ(same.descriptions, std::vector<std::string>{"Update webcam layout segment"});

    TimelineEditorStore store(f.project);
    const EditPlanCompileResult result =
        applyPlan(planOf({update + R"(, "end": 20, "webcamShape": "blob", "webcamOpacity": 0.5,
                   "webcamTransitionIn": " fade ", "webcamTransitionOutDirection": "top",
                   "webcamTransitionOutDuration": 0.7, "webcamVisible": false})"}),
                  store);
    // Must stop the test on a mismatch, because edits[1] is read next. Giving a time adds the
    // second edit, but not a second description.
    ASSERT_EQ(caseNames(result), (std::vector<std::string>{"updateWebcamLayoutSegment",
                                                           "setWebcamLayoutSegmentRange"}));
    EXPECT_EQ(result.descriptions, std::vector<std::string>{"Update webcam layout segment"});
    const auto* range = result.edits[1].payloadIf<Edit::SetWebcamLayoutSegmentRange>();
    // No start or mode was given: the start is filled in as 2 and the mode defaults to move.
    EXPECT_EQ(range->start, 2);
    EXPECT_EQ(range->end, 20);
    EXPECT_EQ(range->mode, TimelineClipEditMode::move);

    const auto stored = fixtures::findByID(store.project().webcamLayoutSegments, f.webcamLayoutA);
    ASSERT_TRUE(stored);
    TimelineWebcamLayoutSegment expected = original;
    expected.shape = "blob";
    expected.opacity = 0.5;
    expected.isVisible = false;
    expected.transitionIn = TimelineWebcamLayoutTransition::fade;
    expected.transitionOutDirection = TimelineWebcamLayoutSlideDirection::top;
    expected.transitionOutDuration = 0.7;
    // Taking the times from the stored segment leaves them out of the comparison, so it covers the
    // style fields and confirms that nothing else changed. The check after it merely requires that
    // the end moved later.
    expected.start = stored->start;
    expected.end = stored->end;
    EXPECT_EQ(*stored, expected);
    EXPECT_GT(stored->end, original.end);

    // The plan yields the restyle edit and then the range edit, while onlyEdit expects a single
    // one, so the first is erased. The result is kept by value because the lambda's return is a
    // temporary.
    const auto trimmed = onlyEdit<Edit::SetWebcamLayoutSegmentRange>([&] {
        EditPlanCompileResult r = compiled(update + R"(, "start": -4, "mode": "trimStart"})");
        r.edits.erase(r.edits.begin());
        return r;
    }());
    // The start of -4 is raised to 0, and the end that was not given is filled in as 5.
    EXPECT_EQ(trimmed.start, 0);
    EXPECT_EQ(trimmed.end, 5);
    EXPECT_EQ(trimmed.mode, TimelineClipEditMode::trimStart);

    EXPECT_EQ(failure(update + R"(, "webcamTransitionIn": "wipe"})"),
              "Unsupported value 'wipe' for 'webcamTransitionIn'.");
    // An empty transition is reported as missing, whereas the unknown name above is reported as
    // unsupported.
    EXPECT_EQ(failure(update + R"(, "webcamTransitionOut": ""})"),
              "Missing required string parameter 'webcamTransitionOut'.");
}

}  // namespace vexelo::webcam_operations_tests

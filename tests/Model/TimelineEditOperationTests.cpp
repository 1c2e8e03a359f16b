/*
 * Pins the closed set of timeline edit operations: the order and names of the cases, whether each
 * is recorded in history, which handler group owns it, and how payloads are stored. A case number
 * is the link between these, since the enum value, the payload type at that index and the rows of
 * the tables below must agree. The tests walk all the numbers against those tables and then check
 * single payloads through construction, copying, moving and assignment. Adding, removing or
 * reordering a case therefore means updating the tables together.
 */
#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "Vexelo/Model/TimelineEditOperation.h"

namespace vexelo {
namespace {

using Op = TimelineEditOperation;
using Case = TimelineEditOperationCase;
using Group = TimelineEditHandlerGroup;

// The whole vocabulary, in declaration order.
constexpr std::string_view expectedNames[] = {
    // 0 to 9
    "setPlayhead",
    "setTrimRange",
    "setProjectLength",
    "setMasterVolume",
    "setAudioSettings",
    "setAudioPreset",
    "setTrackAudioSettings",
    "setTrackAudioPreset",
    "addMediaItem",
    "appendMediaItemToTimeline",
    // 10 to 19
    "insertMediaItemAtPlayhead",
    "addVuzTake",
    "removeVuzTake",
    "setBackgroundMusicStyle",
    "setBackgroundMusicTrack",
    "setBackgroundMusicVolume",
    "setSoundEffectsEnabled",
    "setSoundEffectsMasterVolume",
    "setSoundEffectCategoryEnabled",
    "setSoundEffectCategoryVolume",
    // 20 to 29
    "setExportContainer",
    "setExportCodec",
    "setExportFPS",
    "setExportQuality",
    "setExportResolutionPreset",
    "setCustomExportResolution",
    "setExportSubtitleOptions",
    "setOutputAspectPreset",
    "setCustomOutputAspect",
    "setBackgroundEnabled",
    // 30 to 39
    "setBackgroundMode",
    "setBackgroundWallpaperPreset",
    "applyProceduralWallpaperTemplate",
    "setProceduralWallpaperStyle",
    "setProceduralWallpaperColor",
    "setProceduralWallpaperAnimated",
    "setProceduralWallpaperAnimationSpeed",
    "setBackgroundGradientPreset",
    "setBackgroundSolidColor",
    "setBackgroundGradient",
    // 40 to 49
    "setBackgroundGradientType",
    "setBackgroundGradientAngle",
    "setBackgroundGradientRadialCenter",
    "setBackgroundGradientRadialInverted",
    "setBackgroundGradientStopColor",
    "setBackgroundGradientStopPosition",
    "removeBackgroundGradientStop",
    "setBackgroundImageAssetPath",
    "setBackgroundBlur",
    "setBackgroundPadding",
    // 50 to 59
    "setBackgroundCornerRadius",
    "setBackgroundShadow",
    "setBackgroundShadowBlur",
    "setBackgroundShadowAngle",
    "setBackgroundShadowDistance",
    "setRedactionEnabled",
    "setRedactionStyle",
    "setRedactionIntensity",
    "setRedactionBleed",
    "setWebcamPipSize",
    // 60 to 69
    "setWebcamPipShape",
    "setWebcamPipCornerRadius",
    "setWebcamPipPosition",
    "setWebcamPipStrokeEnabled",
    "setWebcamPipStrokeWidth",
    "setWebcamPipStrokeOpacity",
    "setWebcamPipStrokeColor",
    "setWebcamPipShadowEnabled",
    "setWebcamPipShadowRadius",
    "setWebcamPipShadowOpacity",
    // 70 to 79
    "setWebcamPipShadowOffset",
    "setWebcamBackgroundMode",
    "setWebcamMatteMethod",
    "setGreenScreenSettings",
    "setGreenScreenKeyColor",
    "setGreenScreenStrength",
    "setGreenScreenTolerance",
    "setGreenScreenEdgeSoftness",
    "setGreenScreenSpillReduction",
    "setWebcamColorCorrectionSettings",
    // 80 to 89
    "setWebcamBrightness",
    "setWebcamContrast",
    "setWebcamSaturation",
    "setWebcamTemperature",
    "setWebcamCrop",
    "selectTimelineItem",
    "toggleTimelineItemSelection",
    "selectTimelineItems",
    "deleteSelectedTimelineItems",
    "selectClip",
    // 90 to 99
    "setClipRange",
    "splitAllClips",
    "splitClip",
    "mergeAdjacentClips",
    "deleteSelectedClip",
    "duplicateClip",
    "setClipSpeed",
    "insertFrameHold",
    "setRippleOnSpeedChange",
    "addClipTransition",
    // 100 to 109
    "updateClipTransition",
    "selectClipTransition",
    "deleteClipTransition",
    "setBoundaryTransition",
    "selectBoundaryTransition",
    "deleteBoundaryTransition",
    "toggleTrackVisibility",
    "addZoomSegment",
    "setZoomSegmentRange",
    "updateZoomSegmentRegion",
    // 110 to 119
    "updateZoomSegmentInterpolation",
    "setZoomSegmentManualCenter",
    "setZoomSegmentRampStyle",
    "setZoomSegmentCurve",
    "setZoomSegmentTransitionDuration",
    "setZoomSegmentTextClarity",
    "addZoomCameraKeyframe",
    "moveZoomCameraKeyframe",
    "updateZoomCameraKeyframeRegion",
    "setZoomCameraKeyframeEase",
    // 120 to 129
    "setZoomCameraKeyframeCurve",
    "deleteZoomCameraKeyframe",
    "selectZoomSegment",
    "deleteZoomSegment",
    "duplicateZoomSegment",
    "splitZoomSegment",
    "addPunch3DSegment",
    "setPunch3DSegmentRange",
    "updatePunch3DSegmentStyle",
    "updatePunch3DSegmentIntensity",
    // 130 to 139
    "updatePunch3DSegmentEntryDuration",
    "updatePunch3DSegmentExitDuration",
    "updatePunch3DSegmentPerspective",
    "updatePunch3DSegmentLateralOffset",
    "updatePunch3DSegmentInterpolation",
    "selectPunch3DSegment",
    "deletePunch3DSegment",
    "duplicatePunch3DSegment",
    "addZoomKeyframe",
    "moveZoomKeyframe",
    // 140 to 149
    "updateZoomKeyframeRegion",
    "updateZoomInterpolation",
    "selectZoomKeyframe",
    "deleteZoomKeyframe",
    "duplicateZoomKeyframe",
    "setCursorSettings",
    "setZoomSettings",
    "addCursorVisibilitySegment",
    "setCursorVisibilitySegmentRange",
    "updateCursorVisibilitySegment",
    // 150 to 159
    "selectCursorVisibilitySegment",
    "deleteCursorVisibilitySegment",
    "splitCursorVisibilitySegment",
    "addAnnotation",
    "updateAnnotation",
    "deleteAnnotation",
    "duplicateAnnotation",
    "selectAnnotation",
    "setAnnotationRange",
    "addAnnotationPreset",
    // 160 to 169
    "updateAnnotationPreset",
    "deleteAnnotationPreset",
    "setDefaultAnnotationPreset",
    "applyAnnotationPreset",
    "addVisualAssetLibraryItem",
    "deleteVisualAssetLibraryItem",
    "addVisualAsset",
    "updateVisualAsset",
    "deleteVisualAsset",
    "duplicateVisualAsset",
    // 170 to 179
    "selectVisualAsset",
    "setVisualAssetRange",
    "setSubtitleSegments",
    "setTranscriptWords",
    "setAutoEditSuggestions",
    "setRedactionDetections",
    "setTextReplacementOverlays",
    "addSubtitleSegment",
    "updateSubtitleSegmentText",
    "updateSubtitleSegmentRange",
    // 180 to 189
    "deleteSubtitleSegment",
    "selectSubtitleSegment",
    "selectAutoEditSuggestion",
    "selectRedactionDetection",
    "selectTextReplacementOverlay",
    "selectIDEEvent",
    "applyAutoEditSuggestion",
    "dismissAutoEditSuggestion",
    "addChapter",
    "updateChapter",
    // 190 to 199
    "deleteChapter",
    "setAgentClockOffset",
    "dismissRedactionDetection",
    "insertManualRedaction",
    "replaceRedactionDetection",
    "deleteRedactionDetection",
    "setRedactionUserLabel",
    "insertTextReplacementOverlay",
    "replaceTextReplacementOverlay",
    "deleteTextReplacementOverlay",
    // 200 to 209
    "setTextReplacementUserLabel",
    "setTextReplacementReplacementText",
    "setTextReplacementStyleOverrides",
    "setWatermarkSettings",
    "setWatermarkEnabled",
    "setWatermarkImageAssetPath",
    "setWatermarkFrame",
    "setWatermarkOpacity",
    "trimTextReplacement",
    "trimManualRedaction",
    // 210 to 219
    "setSubtitleFontFamily",
    "setSubtitleFontSize",
    "setSubtitleFontWeight",
    "setSubtitleTextColor",
    "setSubtitleBackgroundEnabled",
    "setSubtitleBackgroundColor",
    "setSubtitleBackgroundOpacity",
    "setSubtitlePosition",
    "setSubtitleVerticalOffset",
    "setSubtitleBackgroundPadding",
    // 220 to 229
    "setSubtitleCornerRadius",
    "setSubtitleMaxWidth",
    "setSubtitleStrokeEnabled",
    "setSubtitleStrokeColor",
    "setSubtitleStrokeWidth",
    "setSubtitleShadowEnabled",
    "setSubtitleShadowColor",
    "setSubtitleShadowRadius",
    "setSubtitleShadowOpacity",
    "setSubtitleShadowOffset",
    // 230 to 239
    "applySubtitleStylePreset",
    "setKeyboardOverlaySettings",
    "setWebcamLayoutEnabled",
    "addWebcamLayoutSegment",
    "setWebcamLayoutSegmentRange",
    "updateWebcamLayoutSegment",
    "selectWebcamLayoutSegment",
    "deleteWebcamLayoutSegment",
    "duplicateWebcamLayoutSegment",
    "splitWebcamLayoutSegment",
    // 240 to 249
    "randomizeProceduralWallpaperColors",
    "regenerateProceduralWallpaperSeed",
    "addBackgroundGradientStop",
    "resetGreenScreenSettings",
    "resetWebcamColorCorrection",
    "clearTimelineSelection",
    "splitSelectedClipAtPlayhead",
    "splitAllClipsAtPlayhead",
    "toggleRedactionsLaneCollapsed",
    "toggleOverlaysLaneCollapsed",
    // 250 to 250
    "applyShortsTemplate",
};

// Selections and the playhead; selectBoundaryTransition and selectIDEEvent are recorded.
const std::set<std::string_view> unrecordedNames = {
    "setPlayhead",
    "selectTimelineItem",
    "toggleTimelineItemSelection",
    "selectTimelineItems",
    "selectClip",
    "selectClipTransition",
    "selectZoomSegment",
    "selectPunch3DSegment",
    "selectZoomKeyframe",
    "selectCursorVisibilitySegment",
    "selectAnnotation",
    "selectVisualAsset",
    "selectSubtitleSegment",
    "selectAutoEditSuggestion",
    "selectRedactionDetection",
    "selectTextReplacementOverlay",
    "selectWebcamLayoutSegment",
    "clearTimelineSelection",
};

// Both ends are inclusive, so a single case is written with first equal to last, as in {106, 106}.
// A group may own several separate ranges.
struct GroupRange {
    std::size_t first;
    std::size_t last;
    Group group;
};

// Consecutive ranges of case numbers and the handler that owns them.
constexpr GroupRange groupRanges[] = {
    {0, 84, Group::projectSettings},       {85, 98, Group::selectionAndClips},
    {99, 105, Group::transitions},         {106, 106, Group::selectionAndClips},
    {107, 152, Group::zoomAndCursor},      {153, 202, Group::overlaysAndPrivacy},
    {203, 207, Group::styleSettings},      {208, 209, Group::overlaysAndPrivacy},
    {210, 231, Group::styleSettings},      {232, 239, Group::webcamLayout},
    {240, 244, Group::projectSettings},    {245, 247, Group::selectionAndClips},
    {248, 249, Group::overlaysAndPrivacy}, {250, 250, Group::styleSettings},
};

// Relies on enum values running from 0 without gaps in declaration order. The cast checks nothing,
// so callers keep the number below Op::caseCount.
Case caseAt(std::size_t number) {
    return static_cast<Case>(number);
}

// Builds one operation for each index by value-initialising the payload type at that index. This
// works at compile time over the type list, so a payload that cannot be built from empty braces
// stops the test from compiling. The fold runs from left to right, which puts the operation of
// case n at position n.
template <std::size_t... N>
std::vector<Op> oneOperationOfEachCase(std::index_sequence<N...>) {
    std::vector<Op> operations;
    // The final size is known from the index pack, so the vector does not have to move its
    // elements while it grows.
    operations.reserve(sizeof...(N));
    (operations.push_back(Op(Op::PayloadAt<N>{})), ...);
    return operations;
}

// Produces one flag per case, true when the payload struct has no data members. Position n of the
// array belongs to case n.
template <std::size_t... N>
constexpr std::array<bool, sizeof...(N)> payloadIsEmpty(std::index_sequence<N...>) {
    return {std::is_empty_v<Op::PayloadAt<N>>...};
}

TEST(TimelineEditOperationTests, CasesHaveTheirNamesInDeclarationOrder) {
    // The table is indexed by case number below, so a size mismatch has to end the test here.
    // Going on with a shorter table would read past its end.
    ASSERT_EQ(std::size(expectedNames), Op::caseCount);
    std::set<std::string_view> seen;
    for (std::size_t n = 0; n < Op::caseCount; ++n) {
        EXPECT_EQ(Op::caseName(caseAt(n)), expectedNames[n]) << "case " << n;
        seen.insert(Op::caseName(caseAt(n)));
    }
    // The set drops repeated names, so a full count proves that no two cases share one.
    EXPECT_EQ(seen.size(), Op::caseCount);
}

TEST(TimelineEditOperationTests, EveryPayloadBuildsAnOperationOfItsOwnCase) {
    // The index sequence supplies 0 up to caseCount - 1 as template arguments, so a newly added
    // case is covered without being listed here.
    const auto operations = oneOperationOfEachCase(std::make_index_sequence<Op::caseCount>{});
    ASSERT_EQ(operations.size(), Op::caseCount);
    for (std::size_t n = 0; n < Op::caseCount; ++n) {
        const Op& op = operations[n];
        // The number, the enum value and the name are three views of one case. Checking them
        // against the same n catches a payload placed at the wrong position in the type list.
        EXPECT_EQ(op.caseNumber(), n);
        EXPECT_EQ(op.operationCase(), caseAt(n));
        EXPECT_EQ(op.caseName(), expectedNames[n]);
        // Visiting reaches the payload of the operation's own case.
        const std::size_t visited = op.visit(
            [](const auto& payload) { return std::decay_t<decltype(payload)>::caseNumber; });
        // This number comes from the payload type that the visitor received, not from the
        // operation, so a visit that dispatched to a neighbouring case would show up here.
        EXPECT_EQ(visited, n) << expectedNames[n];
    }
}

TEST(TimelineEditOperationTests, OnlyTheLastElevenCasesCarryNoPayload) {
    // Being constexpr, the flags depend on the payload types alone and need no operation to be
    // built.
    constexpr auto empty = payloadIsEmpty(std::make_index_sequence<Op::caseCount>{});
    for (std::size_t n = 0; n < Op::caseCount; ++n)
        EXPECT_EQ(empty[n], n >= 240) << expectedNames[n];
}

TEST(TimelineEditOperationTests, SelectionsAndThePlayheadLeaveNoUndoStep) {
    std::size_t recorded = 0;
    for (std::size_t n = 0; n < Op::caseCount; ++n) {
        // A case is expected to be recorded unless it is listed as an exception, so a new case has
        // to be entered in unrecordedNames if it should leave no history step.
        const bool expected = !unrecordedNames.contains(expectedNames[n]);
        EXPECT_EQ(Op::isRecordedInHistory(caseAt(n)), expected) << expectedNames[n];
        // The bool adds 1 or 0, which counts the recorded cases.
        recorded += expected;
    }
    // 251 cases less the 18 listed exceptions. The fixed total also catches a misspelt exception,
    // which would match no case name and leave the count too high.
    EXPECT_EQ(recorded, 233u);
    // These calls use the member function on an operation, while the loop used the static one on a
    // case. Both must agree, also for the two selections that are recorded.
    EXPECT_TRUE(Op(Op::SelectBoundaryTransition{}).isRecordedInHistory());
    EXPECT_TRUE(Op(Op::SelectIDEEvent{}).isRecordedInHistory());
    EXPECT_FALSE(Op(Op::SelectClip{}).isRecordedInHistory());
    EXPECT_FALSE(Op(Op::ClearTimelineSelection{}).isRecordedInHistory());
}

TEST(TimelineEditOperationTests, EachCaseGoesToItsReducerHandler) {
    // The first case number not yet covered by a range.
    std::size_t next = 0;
    for (const auto& range : groupRanges) {
        // Each range has to start just after the previous one: {0, 84} leaves next at 85, so the
        // following row must begin with 85. A gap or an overlap stops the test at that row.
        ASSERT_EQ(range.first, next);
        for (std::size_t n = range.first; n <= range.last; ++n)
            EXPECT_EQ(Op::handlerGroup(caseAt(n)), range.group) << expectedNames[n];
        next = range.last + 1;
    }
    // The ranges must also reach the last case, so that together they cover the whole vocabulary
    // exactly once.
    EXPECT_EQ(next, Op::caseCount);
    // Toggling a track sits between the transition and zoom cases by number, yet belongs to
    // selectionAndClips. That is why it has a range of its own.
    EXPECT_EQ(Op(Op::ToggleTrackVisibility{.id = "screen"}).handlerGroup(),
              Group::selectionAndClips);
    EXPECT_EQ(Op(Op::ApplyShortsTemplate{}).handlerGroup(), Group::styleSettings);
}

TEST(TimelineEditOperationTests, PayloadElementsAreNamedByTheirLabels) {
    const Uuid clipID = Uuid::random();
    const Op range = Op::SetClipRange{
        .id = clipID, .start = 1.5, .end = 4, .snap = true, .mode = TimelineClipEditMode::trimEnd};
    // Asserted rather than expected, because the pointer is dereferenced two lines further down.
    ASSERT_NE(range.payloadIf<Op::SetClipRange>(), nullptr);
    // Asking for another case's payload gives a null pointer and does not throw, so callers can
    // probe for a type and then test the result.
    EXPECT_EQ(range.payloadIf<Op::SplitClip>(), nullptr);
    const auto& p = *range.payloadIf<Op::SetClipRange>();
    EXPECT_EQ(p.id, clipID);
    // The two times differ, so a mix-up of start and end would be noticed.
    EXPECT_EQ(p.start, 1.5);
    EXPECT_EQ(p.end, 4);
    EXPECT_TRUE(p.snap);
    EXPECT_EQ(p.mode, TimelineClipEditMode::trimEnd);

    // Unlabelled elements: `value` when alone, else named after their type.
    const Op volume =
        Op::SetSoundEffectCategoryVolume{.category = SoundEffectCategory::zoom, .volume = 0.4};
    // With two unlabelled elements a single `value` would be ambiguous, so each takes the name of
    // its type, here category and volume.
    EXPECT_EQ(volume.payloadIf<Op::SetSoundEffectCategoryVolume>()->category,
              SoundEffectCategory::zoom);
    const Op preset =
        Op::SetTrackAudioPreset{.trackID = "mic", .preset = AudioPreset::podcastVoice};
    EXPECT_EQ(preset.payloadIf<Op::SetTrackAudioPreset>()->preset, AudioPreset::podcastVoice);
    EXPECT_EQ(Op(Op::SetPlayhead{.value = 2.5}).payloadIf<Op::SetPlayhead>()->value, 2.5);

    // An absent coordinate clears it; the present one is kept apart from it.
    const Op center = Op::SetZoomSegmentManualCenter{.id = clipID, .x = std::nullopt, .y = 0.25};
    // One coordinate is absent and the other is set, so the test fails if an absent x were stored
    // as 0 or if y were dropped along with it.
    EXPECT_EQ(center.payloadIf<Op::SetZoomSegmentManualCenter>()->x, std::nullopt);
    EXPECT_EQ(center.payloadIf<Op::SetZoomSegmentManualCenter>()->y, 0.25);
}

TEST(TimelineEditOperationTests, PayloadsKeepWhatCallersPutIn) {
    // A select case built without a value clears its selection.
    EXPECT_EQ(Op(Op::SelectClip{}).payloadIf<Op::SelectClip>()->value, std::nullopt);
    EXPECT_EQ(
        Op(Op::SetDefaultAnnotationPreset{.category = TimelineAnnotationPresetCategory::callout})
            .payloadIf<Op::SetDefaultAnnotationPreset>()
            ->presetID,
        std::nullopt);

    // Ints are 64-bit: an oversized request reaches the reducer whole, to be clamped there.
    const Op size = Op::SetCustomExportResolution{.width = 5'000'000'000, .height = 1080};
    // 5,000,000,000 does not fit in 32 bits; cut down to that size it would become 705,032,704.
    // Equality shows that the operation stores the width in full.
    EXPECT_EQ(size.payloadIf<Op::SetCustomExportResolution>()->width, 5'000'000'000);

    // Two different kinds of selection item, a clip and a gap, go into the same set.
    const auto a = TimelineSelectionItem::clip(Uuid::random());
    const auto b = TimelineSelectionItem::gap(
        {.lane = TimelineGapLane::zoomSegment, .trackID = std::nullopt, .start = 2, .end = 3.5});
    const Op items = Op::SelectTimelineItems{.value = {a, b}};
    // The expected set lists the items in reverse, so equality must not depend on the order in
    // which they were inserted.
    EXPECT_EQ(items.payloadIf<Op::SelectTimelineItems>()->value, (TimelineSelectionSet{b, a}));
}

TEST(TimelineEditOperationTests, CopiesMovesAndAssignmentsCarryThePayload) {
    // Two entries with text of their own, so that the payload owns heap data and a shallow copy
    // would show up in the checks below.
    const std::vector<TimelineSubtitleSegment> segments = {
        {.id = Uuid::random(), .start = 0, .end = 1.2, .text = "Hello"},
        {.id = Uuid::random(), .start = 1.2, .end = 3, .text = "world"},
    };
    Op original = Op::SetSubtitleSegments{.value = segments};
    Op copy = original;
    EXPECT_EQ(copy.payloadIf<Op::SetSubtitleSegments>()->value, segments);
    // Copying must leave the source as it was, so the original is read again after the copy.
    EXPECT_EQ(original.payloadIf<Op::SetSubtitleSegments>()->value, segments);

    // Editing the copy leaves the original alone.
    copy.payloadIf<Op::SetSubtitleSegments>()->value.pop_back();
    // The copy is now down to one segment while the original still has two, so the two operations
    // do not share a vector.
    EXPECT_EQ(original.payloadIf<Op::SetSubtitleSegments>()->value.size(), 2u);

    TimelineAnnotation annotation;
    annotation.id = Uuid::random();
    annotation.startTime = 3;
    annotation.endTime = 6;
    Op other = Op::AddAnnotation{.value = annotation};

    // Assigning switches case and payload.
    copy = other;
    // Before the assignment the copy held one subtitle segment. Afterwards the case, the payload
    // and the answer for the old payload type must all have changed together; a case number that
    // lagged behind would make payloadIf look for the wrong type.
    EXPECT_EQ(copy.operationCase(), Case::addAnnotation);
    EXPECT_EQ(copy.payloadIf<Op::AddAnnotation>()->value, annotation);
    EXPECT_EQ(copy.payloadIf<Op::SetSubtitleSegments>(), nullptr);

    // From here on the original is not read again, since the test makes no promise about what a
    // moved-from operation contains.
    Op moved = std::move(original);
    EXPECT_EQ(moved.payloadIf<Op::SetSubtitleSegments>()->value, segments);
    // Move assignment also replaces a payload of another type: the copy goes from an annotation
    // back to the subtitle segments, all two of them.
    copy = std::move(moved);
    EXPECT_EQ(copy.operationCase(), Case::setSubtitleSegments);
    EXPECT_EQ(copy.payloadIf<Op::SetSubtitleSegments>()->value, segments);

    // The reference names the same object, so the next line is a self-assignment. An assignment
    // that destroyed the old payload before reading the source would lose the segments here.
    const Op& same = copy;
    copy = same;
    EXPECT_EQ(copy.payloadIf<Op::SetSubtitleSegments>()->value, segments);

    // Operations of different cases share one vector, which may relocate its elements as it grows.
    // Each must keep its case and payload through that.
    std::vector<Op> queue;
    queue.push_back(Op::SetPlayhead{.value = 1});
    queue.push_back(other);
    queue.push_back(Op::ClearTimelineSelection{});
    // Inserting at the front shifts the three earlier operations one place to the right, which
    // exercises moves between elements of different cases.
    queue.insert(queue.begin(), Op::SetTrimRange{.inPoint = 0, .outPoint = 9});
    EXPECT_EQ(queue[0].caseName(), "setTrimRange");
    // The playhead operation was pushed first and now stands at index 1.
    EXPECT_EQ(queue[1].payloadIf<Op::SetPlayhead>()->value, 1);
    EXPECT_EQ(queue[2].payloadIf<Op::AddAnnotation>()->value, annotation);
    // Case 245 is clearTimelineSelection, which has no payload to compare, so its number
    // identifies it.
    EXPECT_EQ(queue[3].caseNumber(), 245u);
}

}  // namespace
}  // namespace vexelo

/*
 * Checks how a project's length is recomputed from its lanes and how the selection of timeline
 * items is kept. Selection lives in two places: one id field per kind of item, which holds the
 * primary selection, and selectedTimelineItems, the multi-selection. The lower-level calls touch
 * the id fields alone, while selecting or toggling an item updates both. The functions under test
 * return whether they changed the project, so many tests repeat a call or compare with a snapshot
 * to prove that nothing else moved. Each test builds its own project.
 */
#include <gtest/gtest.h>

#include "EditorFixtures.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineDurationAndSelection.h"

namespace vexelo {
namespace {

using fixtures::changedFields;
using fixtures::fixtureID;
using fixtures::makeEditorFixture;

// ---- Duration ---------------------------------------------------------------------------

TEST(TimelineProjectDuration, FixtureAlreadyAtItsLengthIsUnchanged) {
    auto f = makeEditorFixture();
    const TimelineProject before = f.project;
    // False means the project was already consistent; the comparison below also rules out a silent
    // edit.
    EXPECT_FALSE(refreshProjectDuration(f.project));
    EXPECT_EQ(f.project, before);
}

TEST(TimelineProjectDuration, WhichLanesExtendTheProject) {
    // One item ending at 25 in an otherwise empty 30 s project whose out point was let go.
    struct Row {
        const char* name;
        std::function<void(TimelineProject&)> add;
        double duration;
    };
    // Takes the item by value and returns the changed copy, so one lambda serves every type that
    // has start and end members.
    auto range = [](auto item) {
        item.start = 3;
        item.end = 25;
        return item;
    };
    // Both redaction rows share the same range and differ only in origin, so origin alone decides
    // whether the lane counts.
    auto redaction = [&](TimelineRedactionOrigin origin) {
        TimelineRedactionDetection d = range(TimelineRedactionDetection{});
        d.origin = origin;
        return d;
    };
    // A row expecting 25 belongs to a lane that holds the project open. A row expecting 0.08
    // belongs to one that is ignored: with no counted content and the out point at 0, the length
    // falls to its lower bound.
    const Row rows[] = {
        {"clip", [&](auto& p) { p.trackClips.push_back(range(TimelineTrackClip{})); }, 25},
        {"zoom segment", [&](auto& p) { p.zoomSegments.push_back(range(TimelineZoomSegment{})); },
         25},
        {"punch", [&](auto& p) { p.punch3DSegments.push_back(range(TimelinePunch3DSegment{})); },
         25},
        {"webcam layout",
         [&](auto& p) { p.webcamLayoutSegments.push_back(range(TimelineWebcamLayoutSegment{})); },
         25},
        {"cursor visibility",
         [&](auto& p) {
             p.cursorVisibilitySegments.push_back(range(TimelineCursorVisibilitySegment{}));
         },
         25},
        {"annotation",
         [&](auto& p) {
             // Annotations and visual assets name their end endTime, so the range helper doesn't
             // fit them.
             TimelineAnnotation a;
             a.endTime = 25;
             p.annotations.push_back(a);
         },
         25},
        {"visual asset",
         [&](auto& p) {
             TimelineVisualAsset a;
             a.endTime = 25;
             p.visualAssets.push_back(a);
         },
         25},
        {"subtitle",
         [&](auto& p) { p.subtitleSegments.push_back(range(TimelineSubtitleSegment{})); }, 25},
        {"manual redaction",
         [&](auto& p) {
             p.redactionDetections.push_back(redaction(TimelineRedactionOrigin::manual));
         },
         25},
        {"text replacement",
         [&](auto& p) {
             p.textReplacementOverlays.push_back(range(TimelineTextReplacementOverlay{}));
         },
         25},
        {"OCR redaction",
         [&](auto& p) { p.redactionDetections.push_back(redaction(TimelineRedactionOrigin::ocr)); },
         0.08},
        {"chapter",
         [&](auto& p) {
             p.chapters.push_back({Uuid::random(), 25, "late"});
         },
         0.08},
        {"transcript word",
         [&](auto& p) { p.transcriptWords.push_back(range(TimelineTranscriptWord{})); }, 0.08},
        {"suggestion",
         [&](auto& p) { p.autoEditSuggestions.push_back(range(TimelineAutoEditSuggestion{})); },
         0.08},
        {"zoom keyframe",
         [&](auto& p) {
             TimelineZoomKeyframe k;
             k.t = 25;
             p.zoomKeyframes.push_back(k);
         },
         0.08},
        {"webcam presentation",
         [&](auto& p) {
             p.webcamPresentationSegments.push_back({Uuid::random(), 25, true, false});
         },
         0.08},
        {"recorded pointer sample",
         [&](auto& p) {
             p.cursorSamples.push_back(TimelineCursorSample{25, 0, 0});
         },
         0.08},
        {"agent event",
         [&](auto& p) {
             AgentSessionEvent e;
             // The event spans 3 to 25 like the counted items, which shows that having an end is
             // not enough to extend the project.
             e.t = 3;
             e.endT = 25;
             p.agentEvents.push_back(e);
         },
         0.08},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TimelineProject p;
        p.sourceDuration = 30;
        p.duration = 30;
        // An out point of 0 holds nothing up. A positive one would keep the length at least that
        // long and hide what the added item does.
        p.outPoint = 0;
        // 29 lies beyond both possible lengths, 25 and 0.08, so every row also shows the playhead
        // being pulled back to the new end.
        p.playhead = 29;
        row.add(p);
        EXPECT_TRUE(refreshProjectDuration(p));
        EXPECT_DOUBLE_EQ(p.duration, row.duration);
        EXPECT_DOUBLE_EQ(p.outPoint, 0);
        EXPECT_DOUBLE_EQ(p.playhead, row.duration);
    }
}

TEST(TimelineProjectDuration, BoundsOfTheLength) {
    struct Row {
        const char* name;
        double sourceDuration, outPoint, contentEnd;
        double duration;
    };
    // The rows agree with one order of steps: take the larger of out point and content end, cap it
    // at the source duration, then raise it to 0.08. For 0.05, 3 and 0 that gives 3, then 0.05,
    // then 0.08; capping last would leave 0.05.
    const Row rows[] = {
        {"empty lanes: the out point", 10, 5, 0, 5},
        {"empty lanes: capped by the source", 4, 5, 0, 4},
        {"empty lanes: floored at 0.08", 10, 0.01, 0, 0.08},
        {"floor applies after the cap", 0.05, 3, 0, 0.08},
        {"the out point holds the length up", 30, 15, 10, 15},
        {"content beyond the source is cut to it", 20, 0, 25, 20},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TimelineProject p;
        p.sourceDuration = row.sourceDuration;
        p.outPoint = row.outPoint;
        // A content end of 0 stands for empty lanes, so no segment is added at all.
        if (row.contentEnd > 0)
            p.subtitleSegments.push_back({Uuid::random(), 0, row.contentEnd, "x"});
        refreshProjectDuration(p);
        EXPECT_DOUBLE_EQ(p.duration, row.duration);
    }
}

TEST(TimelineProjectDuration, OutPointAndPlayheadComeInButNotTheInPoint) {
    auto f = makeEditorFixture();
    TimelineProject& p = f.project;
    // Everything after 10 s gone, as a deletion leaves it after letting go of the out point.
    erase_if(p.trackClips, [](const auto& c) { return c.start >= 10; });
    // Clips that start before 10 but run past it are cut, since a single later end would keep the
    // length above 10.
    for (auto& c : p.trackClips) c.end = std::min(c.end, 10.0);
    p.zoomSegments =
        TimelineZoomSegmentLane(std::vector(p.zoomSegments.begin(), p.zoomSegments.end() - 1));
    p.punch3DSegments.clear();
    p.visualAssets.clear();
    p.subtitleSegments = {p.subtitleSegments.front()};
    p.redactionDetections = {
        p.redactionDetections
            .front()};  // the manual one, 5…7; the OCR one at 13…16 would not count
    p.textReplacementOverlays.clear();
    p.webcamLayoutSegments = {p.webcamLayoutSegments.front()};
    p.outPoint = 0;
    // The in point is put past the coming length of 10 on purpose, to show that it stays at 12
    // while the playhead goes from 18 to 10.
    p.inPoint = 12;
    p.playhead = 18;
    // Taken after all the edits above, so the changed fields listed at the end are the work of
    // refreshProjectDuration alone.
    const TimelineProject before = p;

    EXPECT_TRUE(refreshProjectDuration(p));
    EXPECT_DOUBLE_EQ(p.duration, 10);
    EXPECT_DOUBLE_EQ(p.outPoint, 0);
    EXPECT_DOUBLE_EQ(p.playhead, 10);
    EXPECT_DOUBLE_EQ(p.inPoint, 12);
    EXPECT_EQ(changedFields(before, p), (std::vector<std::string>{"duration", "playhead"}));
}

// ---- Primary selection -------------------------------------------------------------------

// Every per-kind selection set, so a test sees what an operation clears.
void selectEverything(TimelineProject& p) {
    // One id serves for every kind, as these tests look at whether a field is cleared or replaced,
    // not at what it points to.
    const Uuid any = fixtureID(199);
    p.selectedClipID = p.selectedClipTransitionID = p.selectedZoomKeyframeID =
        p.selectedZoomSegmentID = p.selectedPunch3DSegmentID = p.selectedAnnotationID =
            p.selectedVisualAssetID = p.selectedSubtitleSegmentID = p.selectedAutoEditSuggestionID =
                p.selectedRedactionDetectionID = p.selectedTextReplacementOverlayID =
                    p.selectedWebcamLayoutSegmentID = p.selectedCursorVisibilitySegmentID = any;
    // The event selection is text rather than a Uuid, so it can't join the chained assignment.
    p.selectedIDEEventSignature = "2.000|cursorMove|/src/main.cpp|||none|-";
}

TEST(TimelinePrimarySelection, EachCaseSetsOnlyItsOwnID) {
    const Uuid id = fixtureID(7);
    using I = TimelineSelectionItem;
    struct Row {
        TimelineSelectionItem item;
        std::vector<std::string> set;  // the selection fields holding `id` afterwards
    };
    // Boundary transitions and gaps have no id field of their own, hence their empty lists: making
    // one primary just clears the other fields.
    const Row rows[] = {
        {I::clip(id), {"selectedClipID"}},
        {I::clipTransition(id), {"selectedClipTransitionID"}},
        {I::zoomSegment(id), {"selectedZoomSegmentID"}},
        {I::punch3DSegment(id), {"selectedPunch3DSegmentID"}},
        {I::annotation(id), {"selectedAnnotationID"}},
        {I::visualAsset(id), {"selectedVisualAssetID"}},
        {I::subtitleSegment(id), {"selectedSubtitleSegmentID"}},
        {I::redactionDetection(id), {"selectedRedactionDetectionID"}},
        {I::textReplacementOverlay(id), {"selectedTextReplacementOverlayID"}},
        {I::webcamLayoutSegment(id), {"selectedWebcamLayoutSegmentID"}},
        {I::cursorVisibilitySegment(id), {"selectedCursorVisibilitySegmentID"}},
        {I::boundaryTransition(TimelineBoundaryTransitionEdge::outro), {}},
        {I::gap({TimelineGapLane::clip, "screen", 8, 10}), {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.item.caseName()));
        auto f = makeEditorFixture();
        TimelineProject& p = f.project;
        selectEverything(p);
        // A non-empty multi-selection is needed here to show that setPrimarySelection leaves it
        // alone.
        p.selectedTimelineItems = {I::annotation(f.annotation)};
        const TimelineProject selected = p;

        // True even for the rows without a field, because clearing the ids filled by
        // selectEverything is itself a change.
        EXPECT_TRUE(setPrimarySelection(p, row.item));
        TimelineProject expected = selected;
        // Copying the multi-selection from p takes it out of the comparison that follows; it is
        // checked separately against the snapshot further down.
        expected.selectedTimelineItems = p.selectedTimelineItems;
        clearItemSelections(expected);
        EXPECT_EQ(changedFields(expected, p), row.set);
        if (row.set.empty()) {
            EXPECT_EQ(p, expected);
        }
        EXPECT_EQ(p.selectedTimelineItems, selected.selectedTimelineItems);
        // These three kinds have no row in the table, so they must end up empty whichever item
        // becomes primary.
        EXPECT_FALSE(p.selectedZoomKeyframeID || p.selectedAutoEditSuggestionID ||
                     p.selectedIDEEventSignature);
        // The same item again changes nothing.
        EXPECT_FALSE(setPrimarySelection(p, row.item));
    }
}

TEST(TimelinePrimarySelection, ClearingLeavesTheMultiSelection) {
    auto f = makeEditorFixture();
    TimelineProject& p = f.project;
    selectEverything(p);
    p.selectedTimelineItems = {TimelineSelectionItem::clip(f.screenClipA)};
    EXPECT_TRUE(clearItemSelections(p));
    // A fresh fixture can serve as the expected result because it starts with no per-kind
    // selection and is built with the same ids each time.
    TimelineProject expected = makeEditorFixture().project;
    expected.selectedTimelineItems = p.selectedTimelineItems;
    EXPECT_EQ(p, expected);
    // With nothing left to clear, both this call and setting no primary item report no change.
    EXPECT_FALSE(clearItemSelections(p));
    EXPECT_FALSE(setPrimarySelection(p, std::nullopt));
}

TEST(TimelinePrimarySelection, SelectingOneItemReplacesTheMultiSelection) {
    auto f = makeEditorFixture();
    TimelineProject& p = f.project;
    using I = TimelineSelectionItem;
    p.selectedTimelineItems = {I::clip(f.screenClipA), I::annotation(f.annotation)};
    p.selectedAnnotationID = f.annotation;

    // Replaces both parts of the selection: the two earlier members leave the set, and the
    // annotation's id gives way to the zoom segment's.
    EXPECT_TRUE(selectTimelineItem(p, I::zoomSegment(f.zoomSegmentB)));
    EXPECT_EQ(p.selectedTimelineItems, TimelineSelectionSet{I::zoomSegment(f.zoomSegmentB)});
    EXPECT_EQ(p.selectedZoomSegmentID, f.zoomSegmentB);
    EXPECT_FALSE(p.selectedAnnotationID);

    // An edge can be a member of the set but has no id field, so selecting it leaves the primary
    // ids empty.
    const auto edge = I::boundaryTransition(TimelineBoundaryTransitionEdge::intro);
    EXPECT_TRUE(selectTimelineItem(p, edge));
    EXPECT_EQ(p.selectedTimelineItems, TimelineSelectionSet{edge});
    EXPECT_FALSE(p.selectedZoomSegmentID);

    EXPECT_TRUE(selectTimelineItem(p, std::nullopt));
    EXPECT_TRUE(p.selectedTimelineItems.empty());
    // Equality with an untouched fixture shows that the three selections left no trace outside the
    // selection fields.
    EXPECT_EQ(p, makeEditorFixture().project);
}

TEST(TimelinePrimarySelection, TogglingInAndOut) {
    auto f = makeEditorFixture();
    TimelineProject& p = f.project;
    using I = TimelineSelectionItem;
    const auto clip = I::clip(f.screenClipA);
    const auto subtitle = I::subtitleSegment(f.subtitleMiddle);

    EXPECT_TRUE(toggleTimelineItemSelection(p, clip));
    EXPECT_EQ(p.selectedTimelineItems, TimelineSelectionSet{clip});
    EXPECT_EQ(p.selectedClipID, f.screenClipA);

    // The item toggled on last becomes primary, while the clip stays in the set and loses only its
    // id field.
    EXPECT_TRUE(toggleTimelineItemSelection(p, subtitle));
    EXPECT_EQ(p.selectedTimelineItems, (TimelineSelectionSet{clip, subtitle}));
    EXPECT_EQ(p.selectedSubtitleSegmentID, f.subtitleMiddle);
    EXPECT_FALSE(p.selectedClipID);

    // Toggling the subtitle off hands the primary selection to the remaining clip.
    EXPECT_TRUE(toggleTimelineItemSelection(p, subtitle));
    EXPECT_EQ(p.selectedTimelineItems, TimelineSelectionSet{clip});
    EXPECT_EQ(p.selectedClipID, f.screenClipA);
    EXPECT_FALSE(p.selectedSubtitleSegmentID);

    // Toggling off the only item leaves nothing selected anywhere.
    EXPECT_TRUE(toggleTimelineItemSelection(p, clip));
    EXPECT_EQ(p, makeEditorFixture().project);
}

TEST(TimelinePrimarySelection, TogglingDropsItemsThatNoLongerExist) {
    auto f = makeEditorFixture();
    TimelineProject& p = f.project;
    using I = TimelineSelectionItem;
    const auto clip = I::clip(f.screenClipA);
    // The annotation id 250 names nothing in the project and stands for a member whose item has
    // since been deleted.
    p.selectedTimelineItems = {clip, I::annotation(fixtureID(250))};

    // A missing clip never enters; the one existing member becomes primary.
    EXPECT_TRUE(toggleTimelineItemSelection(p, I::clip(fixtureID(251))));
    // The call reports a change although the requested clip was refused, because the stale
    // annotation was dropped on the way.
    EXPECT_EQ(p.selectedTimelineItems, TimelineSelectionSet{clip});
    EXPECT_EQ(p.selectedClipID, f.screenClipA);

    // A scanned redaction cannot be selected through the timeline.
    EXPECT_FALSE(toggleTimelineItemSelection(p, I::redactionDetection(f.ocrRedaction)));
    // After the refusal the valid clip is still a member, so the false result above means that
    // nothing needed dropping either.
    EXPECT_EQ(p.selectedTimelineItems, TimelineSelectionSet{clip});

    // An existing gap joins and becomes primary, which leaves every per-kind id none.
    const auto gap = I::gap({TimelineGapLane::clip, "screen", 8, 10});
    EXPECT_TRUE(toggleTimelineItemSelection(p, gap));
    EXPECT_EQ(p.selectedTimelineItems, (TimelineSelectionSet{clip, gap}));
    EXPECT_FALSE(p.selectedClipID);

    // With nothing left that exists the selection is cleared.
    p.trackClips.clear();
    // Removing the clips invalidates both members, the gap included, since a gap exists only in
    // relation to the clips of its track. The requested clip is missing too, so no item is left to
    // become primary.
    EXPECT_TRUE(toggleTimelineItemSelection(p, I::clip(fixtureID(252))));
    EXPECT_TRUE(p.selectedTimelineItems.empty());
    EXPECT_FALSE(p.selectedClipID);
}

}  // namespace
}  // namespace vexelo

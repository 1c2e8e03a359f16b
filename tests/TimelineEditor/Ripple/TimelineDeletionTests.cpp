/*
 * Checks how deleting clips, lane items and gaps changes a project, by comparing every lane's
 * times before and after. Most tests start from the same fixture: screen clips 0…8 and 10…20, a
 * webcam and a microphone clip 0…20, a music clip 2…6, and lanes of recorded and edited items
 * around them. A ripple cuts the span out and moves what follows earlier, while a lift empties the
 * span and leaves later times alone. Selection state drives the calls: a test first sets
 * selectedClipID, a per-kind id or selectedTimelineItems, then calls the deletion, then reads the
 * project that was changed in place. A copy taken just before the call is handed to changedFields,
 * so that a lane which should have stayed put is caught too.
 */
#include <gtest/gtest.h>

#include "EditorFixtures.h"
#include "Vexelo/TimelineEditor/Ripple/TimelineDeletion.h"

namespace vexelo {
namespace {

using fixtures::changedFields;
using fixtures::clipsOfTrack;
using fixtures::EditorFixture;
using fixtures::findByID;
using fixtures::fixtureClip;
using fixtures::fixtureID;
using fixtures::makeEditorFixture;
using fixtures::spans;
using fixtures::times;
using Item = TimelineSelectionItem;
using Spans = std::vector<std::pair<double, double>>;
using Times = std::vector<double>;
using Fields = std::vector<std::string>;

// Gives timeline start and end only. A test that cares which part of the media a clip plays has to
// check sourceStart as well.
Spans clipSpans(const TimelineProject& p, const std::string& trackID) {
    return spans(clipsOfTrack(p, trackID));
}

// Replaces the whole multi-selection but leaves per-kind ids such as selectedClipID as they are,
// so a test that needs both sets the ids itself.
void select(TimelineProject& p, std::initializer_list<Item> items) {
    p.selectedTimelineItems = TimelineSelectionSet(items.begin(), items.end());
}

// Two screen clips 0…5 and 5…10 and a zoom segment after the first, in a 10 s project whose
// out point sits at its end.
TimelineProject smallScreenProject() {
    TimelineProject p;
    p.tracks = {fixtures::fixtureTrack("screen", TimelineTrackKind::screencast)};
    // Source times equal timeline times, and the clips meet at 5 without a gap, so removing either
    // one leaves exactly 5 s of picture.
    p.trackClips = {fixtureClip(fixtureID(101), "screen", 0, 5, 0, 5),
                    fixtureClip(fixtureID(102), "screen", 5, 10, 5, 10)};
    TimelineZoomSegment zoom;
    zoom.id = fixtureID(103);
    zoom.start = 6;
    zoom.end = 8;
    p.zoomSegments = {zoom};
    // The out point has to equal the duration here: the tests that move it inside the project rely
    // on this as the contrasting case.
    p.sourceDuration = p.duration = p.outPoint = 10;
    return p;
}

// The number n becomes the id, and selections find segments by id, so it has to be unique among
// the items of a test.
TimelineZoomSegment zoomSegment(std::uint8_t n, double start, double end) {
    TimelineZoomSegment z;
    z.id = fixtureID(n);
    z.start = start;
    z.end = end;
    return z;
}

// ---- The selected clip -------------------------------------------------------------------

TEST(TimelineDeletion, RippleDeletingAScreenClipCarriesEveryRecordingLane) {
    auto f = makeEditorFixture();
    f.project.selectedClipID = f.screenClipA;  // 0…8
    // Taken after the selection is set, so that the cleared selectedClipID shows up as a change
    // below.
    const TimelineProject before = f.project;

    EXPECT_TRUE(deleteSelectedClip(f.project, TimelineDeleteMode::ripple));
    const TimelineProject& p = f.project;

    // Clip 10…20 moves 8 s earlier to 2…12. The 2 s gap that stood before it is kept and now leads
    // the track as 0…2.
    EXPECT_EQ(clipSpans(p, "screen"), (Spans{{2, 12}}));
    // The move changes only where the clip sits on the timeline. It still plays its media from 10.
    EXPECT_EQ(findByID(p.trackClips, f.screenClipB)->sourceStart, 10);
    // Recorded lanes: 0…8 cut out, what follows 8 s earlier.
    EXPECT_EQ(times(p.activityPoints), (Times{3, 8}));
    // The samples at 0 and 5 lie in the cut and go; 10, 15 and 19.5 become 2, 7 and 11.5.
    EXPECT_EQ(times(p.cursorSamples), (Times{2, 7, 11.5}));
    EXPECT_EQ(times(p.clickEvents), (Times{4.5}));
    EXPECT_EQ(times(p.scrollEvents), (Times{6}));
    EXPECT_EQ(times(p.keystrokeEvents), (Times{5}));
    // The event at 0 is cut and the one at 10 lands on 2.
    EXPECT_EQ(times(p.contextEvents), (Times{2}));
    EXPECT_EQ(times(p.ideEvents), (Times{4}));
    // The only segment was 6…8, wholly inside the cut, so the lane ends up empty.
    EXPECT_TRUE(p.cursorVisibilitySegments.empty());
    // Editable lanes.
    EXPECT_TRUE(p.zoomKeyframes.empty());
    // Segment 2…6 goes with the clip and 12…16 becomes 4…8.
    EXPECT_EQ(spans(p.zoomSegments), (Spans{{4, 8}}));
    EXPECT_EQ(spans(p.punch3DSegments), (Spans{{5, 7}}));
    // The annotation ran 4…9, past the end of the clip. The part 4…8 is cut and the last second,
    // 8…9, lands on 0…1.
    EXPECT_EQ(spans(p.annotations), (Spans{{0, 1}}));
    EXPECT_EQ(spans(p.visualAssets), (Spans{{3, 7}}));
    EXPECT_EQ(times(p.chapters), (Times{4}));
    // The event at 1 is cut, 10…14 becomes 2…6, and the point event at 16 becomes 8 without
    // gaining a length.
    EXPECT_EQ(spans(p.agentEvents), (Spans{{2, 6}, {8, 8}}));
    // The privacy lanes follow the frames they cover: the manual redaction lay inside the clip.
    ASSERT_EQ(p.redactionDetections.size(), 1u);
    EXPECT_EQ(p.redactionDetections[0].id, f.ocrRedaction);
    EXPECT_EQ(spans(p.redactionDetections), (Spans{{5, 8}}));
    // The samples inside the detection move by the same 8 s as its span: 13, 14.5 and 16 become 5,
    // 6.5 and 8. If only the span moved, the redaction would be placed from samples of other
    // moments.
    EXPECT_EQ(times(p.redactionDetections[0].samples), (Times{5, 6.5, 8}));
    EXPECT_EQ(spans(p.textReplacementOverlays), (Spans{{2, 4}}));
    EXPECT_EQ(times(p.textReplacementOverlays[0].samples), (Times{2, 3, 4}));

    // The id named the removed clip, so it must not outlive it.
    EXPECT_FALSE(p.selectedClipID);
    // The webcam and microphone lose the span with their picture, and the subtitles with the
    // microphone; the music clip keeps its place.
    EXPECT_EQ(clipSpans(p, "webcam"), (Spans{{0, 12}}));
    // The microphone clip covered 0…20 without a break. Cutting 8 s from its front leaves 12 s,
    // starting at 0 again.
    EXPECT_EQ(clipSpans(p, "microphone"), (Spans{{0, 12}}));
    EXPECT_EQ(clipSpans(p, "music"), (Spans{{2, 6}}));
    // Subtitle 1…3 is cut with the sound; 9…11 and 15…17 become 1…3 and 7…9.
    EXPECT_EQ(spans(p.subtitleSegments), (Spans{{1, 3}, {7, 9}}));
    EXPECT_EQ(spans(p.transcriptWords), (Spans{{1, 3}, {7, 9}}));
    // The last clip now ends at 12. The out point sat at the old end, 20, and so comes down to 12
    // as well.
    EXPECT_EQ(p.duration, 12);
    EXPECT_EQ(p.outPoint, 12);
    // The webcam's switches and layouts and the browser events follow the recording too.
    EXPECT_EQ(times(p.webcamPresentationSegments), (Times{2}));
    EXPECT_EQ(times(p.webcamStyleKeyframes), (Times{4}));
    EXPECT_EQ(spans(p.webcamLayoutSegments), (Spans{{6, 10}}));
    EXPECT_EQ(times(p.browserEvents), (Times{6}));
    // The list is compared element by element, so the names have to stand in the order in which
    // changedFields reports them. What is absent matters as much: autoEditSuggestions keeps its
    // times although the recording under it moved.
    EXPECT_EQ(changedFields(before, p), (Fields{"duration",
                                                "outPoint",
                                                "trackClips",
                                                "zoomKeyframes",
                                                "zoomSegments",
                                                "punch3DSegments",
                                                "activityPoints",
                                                "webcamPresentationSegments",
                                                "webcamStyleKeyframes",
                                                "webcamLayoutSegments",
                                                "keystrokeEvents",
                                                "contextEvents",
                                                "ideEvents",
                                                "browserEvents",
                                                "agentEvents",
                                                "chapters",
                                                "cursorSamples",
                                                "clickEvents",
                                                "scrollEvents",
                                                "cursorVisibilitySegments",
                                                "annotations",
                                                "visualAssets",
                                                "subtitleSegments",
                                                "transcriptWords",
                                                "redactionDetections",
                                                "textReplacementOverlays",
                                                "selectedClipID"}));
}

TEST(TimelineDeletion, LiftingAScreenClipEmptiesItsSpanAndMovesNothing) {
    auto f = makeEditorFixture();
    f.project.selectedClipID = f.screenClipA;
    // Needed for more than the field list: the privacy lanes are compared with it whole, samples
    // and ids included.
    const TimelineProject before = f.project;

    EXPECT_TRUE(deleteSelectedClip(f.project, TimelineDeleteMode::lift));
    const TimelineProject& p = f.project;

    // The second clip keeps its place at 10…20, and 0…10 is now empty on the screen track.
    EXPECT_EQ(clipSpans(p, "screen"), (Spans{{10, 20}}));
    EXPECT_EQ(times(p.activityPoints), (Times{11, 16}));
    // Only the samples at 0 and 5 are gone; the others keep their times, where the ripple would
    // take 8 s off each.
    EXPECT_EQ(times(p.cursorSamples), (Times{10, 15, 19.5}));
    EXPECT_EQ(times(p.ideEvents), (Times{12}));
    EXPECT_TRUE(p.cursorVisibilitySegments.empty());
    EXPECT_EQ(spans(p.zoomSegments), (Spans{{12, 16}}));
    // The annotation 4…9 reaches past the lifted span, yet it is removed whole here. The ripple
    // keeps its last second, so the two modes differ in more than whether things move.
    EXPECT_TRUE(p.annotations.empty());
    EXPECT_EQ(times(p.chapters), (Times{12}));
    // The event at 1 lay in the span and is dropped, while the later ones stay at their own times.
    EXPECT_EQ(spans(p.agentEvents), (Spans{{10, 14}, {16, 16}}));
    // Nothing moved, so the privacy items still cover their frames, the lifted span included.
    EXPECT_EQ(p.redactionDetections, before.redactionDetections);
    EXPECT_EQ(p.textReplacementOverlays, before.textReplacementOverlays);
    // The second screen clip still ends at 20, so the project does not get shorter.
    EXPECT_EQ(p.duration, 20);
    // What was recorded over the lifted span goes with it.
    EXPECT_EQ(times(p.webcamPresentationSegments), (Times{10}));
    EXPECT_EQ(times(p.webcamStyleKeyframes), (Times{12}));
    EXPECT_EQ(spans(p.webcamLayoutSegments), (Spans{{14, 18}}));
    EXPECT_EQ(times(p.browserEvents), (Times{14}));
    // The webcam and microphone are lifted with their picture, the subtitles with the microphone.
    EXPECT_EQ(clipSpans(p, "webcam"), (Spans{{8, 20}}));
    // A clip that crosses the span is trimmed, not removed: 0…20 loses 0…8 and keeps 8…20 at its
    // old place.
    EXPECT_EQ(clipSpans(p, "microphone"), (Spans{{8, 20}}));
    EXPECT_EQ(clipSpans(p, "music"), (Spans{{2, 6}}));
    EXPECT_EQ(spans(p.subtitleSegments), (Spans{{9, 11}, {15, 17}}));
    // The items of the first two lanes start after 8, at 13 and 11, and the first suggestion,
    // 8…10, only touches the end of the lifted span.
    for (const char* untouched : {"punch3DSegments", "visualAssets", "autoEditSuggestions"}) {
        const auto changed = changedFields(before, p);
        EXPECT_EQ(std::count(changed.begin(), changed.end(), untouched), 0) << untouched;
    }
}

TEST(TimelineDeletion, RippleDeletingAClipOfAnotherTrackMovesOnlyThatTrack) {
    auto f = makeEditorFixture();
    // A second music clip, 2 s after the first, gives the ripple something to move on this track.
    f.project.trackClips.push_back(fixtureClip(fixtureID(110), "music", 8, 10, 4, 6));
    f.project.selectedClipID = f.musicClip;  // 2…6
    const TimelineProject before = f.project;

    EXPECT_TRUE(deleteSelectedClip(f.project, TimelineDeleteMode::ripple));

    // The deleted clip was 4 s long, so 8…10 becomes 4…6. The 2 s gap between the two clips is
    // kept and now adds to the empty time at the front.
    EXPECT_EQ(clipSpans(f.project, "music"), (Spans{{4, 6}}));
    // No recorded lane and no duration is listed: the screen track is untouched and still ends at
    // 20.
    EXPECT_EQ(changedFields(before, f.project), (Fields{"trackClips", "selectedClipID"}));
}

TEST(TimelineDeletion, DeletingAMicrophoneClipCarriesTheSubtitles) {
    auto f = makeEditorFixture();
    auto mic = findByID(f.project.trackClips, f.micClip);
    // mic points into trackClips, so it is written to before the push_back below, which may move
    // the clips and leave the pointer dangling.
    mic->end = mic->sourceEnd = 10;
    f.project.trackClips.push_back(fixtureClip(fixtureID(111), "microphone", 10, 20, 10, 20));
    auto rippled = f.project;
    rippled.selectedClipID = f.micClip;
    // Copied after the selection is set and before either deletion runs, so both modes start from
    // the same project.
    auto lifted = rippled;

    EXPECT_TRUE(deleteSelectedClip(rippled, TimelineDeleteMode::ripple));
    EXPECT_EQ(clipSpans(rippled, "microphone"), (Spans{{0, 10}}));
    // The cut is 0…10. Subtitle 1…3 goes, 9…11 keeps only its second half, which lands on 0…1, and
    // 15…17 becomes 5…7.
    EXPECT_EQ(spans(rippled.subtitleSegments), (Spans{{0, 1}, {5, 7}}));
    EXPECT_EQ(spans(rippled.transcriptWords), (Spans{{0, 1}, {5, 7}}));
    // The comparison is with f.project, where no clip was selected, so the cleared selectedClipID
    // does not count as a change. Screen and webcam stay: a microphone clip takes the subtitles
    // and words along, but not the picture.
    EXPECT_EQ(changedFields(f.project, rippled),
              (Fields{"trackClips", "subtitleSegments", "transcriptWords"}));

    EXPECT_TRUE(deleteSelectedClip(lifted, TimelineDeleteMode::lift));
    EXPECT_EQ(clipSpans(lifted, "microphone"), (Spans{{10, 20}}));
    // The subtitle across 10 is trimmed to 10…11 and stays at its time. Unlike the annotation in
    // the screen clip lift, it is not removed whole.
    EXPECT_EQ(spans(lifted.subtitleSegments), (Spans{{10, 11}, {15, 17}}));
}

TEST(TimelineDeletion, TheOutPointFollowsTheProjectEndOnlyWhenItSatThere) {
    auto atEnd = smallScreenProject();
    atEnd.selectedClipID = fixtureID(101);
    EXPECT_TRUE(deleteSelectedClip(atEnd, TimelineDeleteMode::ripple));
    EXPECT_EQ(clipSpans(atEnd, "screen"), (Spans{{0, 5}}));
    // The segment 6…8 follows the recording 5 s earlier.
    EXPECT_EQ(spans(atEnd.zoomSegments), (Spans{{1, 3}}));
    EXPECT_EQ(atEnd.duration, 5);
    // The out point was at the end, 10, and moves with the end to 5.
    EXPECT_EQ(atEnd.outPoint, 5);

    auto inside = smallScreenProject();
    inside.outPoint = 8;
    inside.selectedClipID = fixtureID(101);
    EXPECT_TRUE(deleteSelectedClip(inside, TimelineDeleteMode::ripple));
    // The remaining clip ends at 5, but an out point inside the project is left at 8, and the
    // duration does not drop below it: 8, not 5.
    EXPECT_EQ(inside.duration, 8);
    EXPECT_EQ(inside.outPoint, 8);

    // Within 0.001 s counts as at the end.
    auto nearEnd = smallScreenProject();
    // 0.0005 s short of the end at 10, so inside the tolerance. Were it treated as an inside
    // point, it would stay at 9.9995.
    nearEnd.outPoint = 9.9995;
    nearEnd.selectedClipID = fixtureID(101);
    EXPECT_TRUE(deleteSelectedClip(nearEnd, TimelineDeleteMode::ripple));
    EXPECT_EQ(nearEnd.outPoint, 5);
}

TEST(TimelineDeletion, AZeroLengthClipIsRemovedAndNothingMoves) {
    auto p = smallScreenProject();
    // Placed at 0, where every other item follows it, so even a small wrong shift would be seen in
    // the clips or the zoom lane.
    p.trackClips.insert(p.trackClips.begin(), fixtureClip(fixtureID(104), "screen", 0, 0, 0, 0));
    p.selectedClipID = fixtureID(104);
    auto before = p;
    // Removing the clip counts as a change even though its span has no length to close. Through
    // selectedTimelineItems, a zero-length zoom segment is refused on a ripple instead.
    EXPECT_TRUE(deleteSelectedClip(p, TimelineDeleteMode::ripple));
    EXPECT_EQ(clipSpans(p, "screen"), (Spans{{0, 5}, {5, 10}}));
    EXPECT_EQ(changedFields(before, p), (Fields{"trackClips", "selectedClipID"}));
}

TEST(TimelineDeletion, ASelectedClipThatIsGoneChangesNothing) {
    auto f = makeEditorFixture();
    // An id that no clip of the fixture has, as when a clip was removed while it was still
    // selected.
    f.project.selectedClipID = fixtureID(199);
    const TimelineProject before = f.project;
    EXPECT_FALSE(deleteSelectedClip(f.project, TimelineDeleteMode::ripple));
    EXPECT_EQ(f.project, before);

    // With no id at all the call reports no change as well, here in the other mode.
    f.project.selectedClipID.reset();
    EXPECT_FALSE(deleteSelectedClip(f.project, TimelineDeleteMode::lift));
}

// ---- Selected timeline items -------------------------------------------------------------

TEST(TimelineDeletion, RippleDeletesLatestFirstSoEachMoveIsCountedOnce) {
    auto f = makeEditorFixture();
    // The third segment is not selected. It shows the sum of both moves, 3 s and 2 s.
    f.project.zoomSegments = {zoomSegment(120, 2, 4), zoomSegment(121, 6, 9),
                              zoomSegment(122, 10, 12)};
    select(f.project, {Item::zoomSegment(fixtureID(120)), Item::zoomSegment(fixtureID(121))});
    const TimelineProject before = f.project;

    EXPECT_TRUE(deleteSelectedTimelineItems(f.project, TimelineDeleteMode::ripple));

    // 6…9 goes first and brings 10…12 to 7…9, then 2…4 goes and brings it to 5…7. The other way
    // round, the first deletion would already have moved 6…9 to 4…7 before its own turn came.
    EXPECT_EQ(spans(f.project.zoomSegments), (Spans{{5, 7}}));
    EXPECT_TRUE(f.project.selectedTimelineItems.empty());
    EXPECT_EQ(changedFields(before, f.project), (Fields{"zoomSegments", "selectedTimelineItems"}));
}

TEST(TimelineDeletion, RippleDeletingASelectedScreenClipClearsTheSelection) {
    auto f = makeEditorFixture();
    select(f.project, {Item::clip(f.screenClipA)});
    // The same clip is also named by the per-kind id, and a zoom keyframe is selected besides, to
    // show that the call clears these as well as the multi-selection.
    f.project.selectedClipID = f.screenClipA;
    f.project.selectedZoomKeyframeID = f.zoomKeyframe;

    EXPECT_TRUE(deleteSelectedTimelineItems(f.project, TimelineDeleteMode::ripple));

    // The same result as deleteSelectedClip gives for this clip: the linked tracks and recorded
    // lanes have to follow whichever way the clip was selected.
    EXPECT_EQ(clipSpans(f.project, "screen"), (Spans{{2, 12}}));
    EXPECT_EQ(clipSpans(f.project, "webcam"), (Spans{{0, 12}}));
    EXPECT_EQ(clipSpans(f.project, "microphone"), (Spans{{0, 12}}));
    EXPECT_EQ(spans(f.project.zoomSegments), (Spans{{4, 8}}));
    EXPECT_EQ(times(f.project.keystrokeEvents), (Times{5}));
    EXPECT_EQ(spans(f.project.textReplacementOverlays), (Spans{{2, 4}}));
    EXPECT_TRUE(f.project.selectedTimelineItems.empty());
    EXPECT_FALSE(f.project.selectedClipID);
    // The keyframe was not in the multi-selection, yet its id is cleared too.
    EXPECT_FALSE(f.project.selectedZoomKeyframeID);
}

TEST(TimelineDeletion, TheOutPointFollowsTheEndAfterDeletingSelectedItems) {
    auto atEnd = smallScreenProject();
    // The last clip this time, 5…10. Nothing follows it, so only the project end has to be brought
    // back.
    select(atEnd, {Item::clip(fixtureID(102))});
    EXPECT_TRUE(deleteSelectedTimelineItems(atEnd, TimelineDeleteMode::ripple));
    EXPECT_EQ(atEnd.duration, 5);
    EXPECT_EQ(atEnd.outPoint, 5);

    auto inside = smallScreenProject();
    inside.outPoint = 9;
    select(inside, {Item::clip(fixtureID(102))});
    EXPECT_TRUE(deleteSelectedTimelineItems(inside, TimelineDeleteMode::ripple));
    // The clips now end at 5, but the out point stays at 9 and keeps the duration there.
    EXPECT_EQ(inside.duration, 9);
    EXPECT_EQ(inside.outPoint, 9);
}

TEST(TimelineDeletion, NothingDeletableOnlyEmptiesTheSelection) {
    auto f = makeEditorFixture();
    // Each case fills the selection and the mode; the name is printed with a failure, since the
    // checks are shared by all of them.
    struct Case {
        const char* name;
        TimelineSelectionSet selection;
        TimelineDeleteMode mode;
    };
    // This gap really exists between the two screen clips. The lift case is therefore refused
    // because of its mode and not because the gap fails to match.
    const TimelineGapSelection screenGap{TimelineGapLane::clip, "screen", 8, 10};
    const Case cases[] = {
        {"only an OCR redaction",
         {Item::redactionDetection(f.ocrRedaction)},
         TimelineDeleteMode::ripple},
        {"only items already gone",
         {Item::zoomSegment(fixtureID(199)), Item::clip(fixtureID(198))},
         TimelineDeleteMode::lift},
        {"a gap lifted", {Item::gap(screenGap)}, TimelineDeleteMode::lift},
        {"nothing selected", {}, TimelineDeleteMode::ripple},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh copy, so a change made by one cannot hide or cause a failure in
        // the next.
        auto p = f.project;
        p.selectedTimelineItems = c.selection;
        // Set so that clearing it can be observed even in the case where the multi-selection
        // starts out empty.
        p.selectedZoomKeyframeID = f.zoomKeyframe;
        EXPECT_FALSE(deleteSelectedTimelineItems(p, c.mode)) << c.name;
        // Everything but the selection is as it was.
        EXPECT_TRUE(p.selectedTimelineItems.empty()) << c.name;
        EXPECT_FALSE(p.selectedZoomKeyframeID) << c.name;
        // f.project has neither kind of selection set, so once the copy's selection is cleared the
        // two can be compared whole.
        EXPECT_EQ(p, f.project) << c.name;
    }
    // A per-kind id that names an OCR redaction is not deletable either.
    auto p = f.project;
    p.selectedRedactionDetectionID = f.ocrRedaction;
    EXPECT_FALSE(deleteSelectedTimelineItems(p, TimelineDeleteMode::lift));
    EXPECT_EQ(p, f.project);
}

TEST(TimelineDeletion, WithoutAMultiSelectionThePerKindSelectionIsDeleted) {
    auto f = makeEditorFixture();
    // Only the per-kind id is set and selectedTimelineItems stays empty, which is what makes the
    // call fall back to the single item.
    f.project.selectedSubtitleSegmentID = f.subtitleMiddle;
    const TimelineProject before = f.project;

    EXPECT_TRUE(deleteSelectedTimelineItems(f.project, TimelineDeleteMode::lift));

    // The middle subtitle, 9…11, is gone and 15…17 keeps its time, because this is a lift.
    EXPECT_EQ(spans(f.project.subtitleSegments), (Spans{{1, 3}, {15, 17}}));
    // transcriptWords is not listed: deleting a subtitle leaves the words spoken under it in
    // place.
    EXPECT_EQ(changedFields(before, f.project),
              (Fields{"subtitleSegments", "selectedSubtitleSegmentID"}));
}

TEST(TimelineDeletion, SingleSelectionFollowsTheInspectorOrder) {
    TimelineProject p;
    // With no id set there is no item, so callers have to check the result before using it.
    EXPECT_FALSE(singleSelectionItem(p));
    // The ids are set from the back of the order to the front, so that taking the first or the
    // latest one assigned would give a wrong answer.
    p.selectedCursorVisibilitySegmentID = fixtureID(1);
    p.selectedSubtitleSegmentID = fixtureID(2);
    p.selectedZoomSegmentID = fixtureID(3);
    p.selectedZoomKeyframeID = fixtureID(4);  // never consulted
    EXPECT_EQ(singleSelectionItem(p), Item::zoomSegment(fixtureID(3)));
    p.selectedZoomSegmentID.reset();
    // With the zoom segment cleared, the subtitle comes before the cursor visibility segment,
    // which was set first and is still there.
    EXPECT_EQ(singleSelectionItem(p), Item::subtitleSegment(fixtureID(2)));
    p.selectedClipID = fixtureID(5);
    // The clip comes ahead of all the others.
    EXPECT_EQ(singleSelectionItem(p), Item::clip(fixtureID(5)));
}

TEST(TimelineDeletion, RippleDeletingAPrivacyItemLeavesTheOthersOnTheirFrames) {
    auto f = makeEditorFixture();
    // A copy of the manual redaction, moved to 15…17. Its samples keep the copied times, which
    // does no harm because only ids and spans are compared here.
    auto laterManual = f.project.redactionDetections[0];
    laterManual.id = fixtureID(43);
    laterManual.start = 15;
    laterManual.end = 17;
    f.project.redactionDetections.push_back(laterManual);
    auto laterReplacement = f.project.textReplacementOverlays[0];
    laterReplacement.id = fixtureID(44);
    laterReplacement.start = 14;
    laterReplacement.end = 15;
    f.project.textReplacementOverlays.push_back(laterReplacement);
    select(f.project, {Item::redactionDetection(f.manualRedaction),
                       Item::textReplacementOverlay(f.textReplacement)});
    const TimelineProject before = f.project;

    EXPECT_TRUE(deleteSelectedTimelineItems(f.project, TimelineDeleteMode::ripple));

    // The removed redaction was 2 s long, but 13…16 and 15…17 do not move up. Deleting a privacy
    // item moves no picture, so a shift would take the others off the frames they cover.
    EXPECT_EQ(spans(f.project.redactionDetections), (Spans{{13, 16}, {15, 17}}));
    // The order is checked by id as well, to show that the added redaction is the one that stayed
    // at 15…17.
    EXPECT_EQ(f.project.redactionDetections[1].id, fixtureID(43));
    // The same holds for replacements: 10…12 goes and 14…15 stays, although the mode is ripple.
    EXPECT_EQ(spans(f.project.textReplacementOverlays), (Spans{{14, 15}}));
    EXPECT_EQ(changedFields(before, f.project),
              (Fields{"redactionDetections", "textReplacementOverlays", "selectedTimelineItems"}));
}

TEST(TimelineDeletion, RippleDeletingASubtitleMovesOnlyLaterSubtitles) {
    auto f = makeEditorFixture();
    select(f.project, {Item::subtitleSegment(f.subtitleMiddle)});
    const TimelineProject before = f.project;

    EXPECT_TRUE(deleteSelectedTimelineItems(f.project, TimelineDeleteMode::ripple));

    // 9…11 was 2 s long, so 15…17 becomes 13…15, and the earlier 1…3 stays.
    EXPECT_EQ(spans(f.project.subtitleSegments), (Spans{{1, 3}, {13, 15}}));
    // The words and the microphone clip keep their times. Only deleting the sound itself carries
    // them along.
    EXPECT_EQ(changedFields(before, f.project),
              (Fields{"subtitleSegments", "selectedTimelineItems"}));
}

TEST(TimelineDeletion, RippleOnEachLaneClosesTheItemsSpanOnThatLaneOnly) {
    auto f = makeEditorFixture();
    // A second item after the first on each lane, to see it move.
    auto& p = f.project;
    // Each second item is a copy of the lane's first, so that the fields without a bearing on the
    // move keep valid fixture values.
    auto punch2 = p.punch3DSegments[0];
    punch2.id = fixtureID(130);
    punch2.start = 16;
    punch2.end = 17;
    p.punch3DSegments.push_back(punch2);
    auto annotation2 = p.annotations[0];
    annotation2.id = fixtureID(131);
    annotation2.startTime = 10;
    annotation2.endTime = 11;
    p.annotations.push_back(annotation2);
    auto asset2 = p.visualAssets[0];
    asset2.id = fixtureID(132);
    asset2.startTime = 16;
    asset2.endTime = 18;
    p.visualAssets.push_back(asset2);
    // The added segment 9…10 comes after the fixture's 6…8. The webcam layout lane needs no
    // addition, since it already has a second item at 14…18.
    p.cursorVisibilitySegments.push_back({fixtureID(133), 9, 10, false});
    select(p, {Item::punch3DSegment(f.punch), Item::annotation(f.annotation),
               Item::visualAsset(f.visualAsset), Item::webcamLayoutSegment(f.webcamLayoutA),
               Item::cursorVisibilitySegment(f.cursorVisibility)});
    const TimelineProject before = p;

    EXPECT_TRUE(deleteSelectedTimelineItems(p, TimelineDeleteMode::ripple));

    // 13…15 closes 2 s here: 16…17 becomes 14…15. Each lane below moves by the length of its own
    // deleted item, not by the sum of all five.
    EXPECT_EQ(spans(p.punch3DSegments), (Spans{{14, 15}}));
    // 4…9 closes 5 s, so 10…11 becomes 5…6.
    EXPECT_EQ(spans(p.annotations), (Spans{{5, 6}}));
    // 11…15 closes 4 s, so 16…18 becomes 12…14.
    EXPECT_EQ(spans(p.visualAssets), (Spans{{12, 14}}));
    // 2…5 closes 3 s, so 14…18 becomes 11…15.
    EXPECT_EQ(spans(p.webcamLayoutSegments), (Spans{{11, 15}}));
    // 6…8 closes 2 s, so 9…10 becomes 7…8.
    EXPECT_EQ(spans(p.cursorVisibilitySegments), (Spans{{7, 8}}));
    // Clips, recorded events and the duration are absent: deleting an item from one of these lanes
    // leaves the recording itself alone.
    EXPECT_EQ(changedFields(before, p),
              (Fields{"punch3DSegments", "webcamLayoutSegments", "cursorVisibilitySegments",
                      "annotations", "visualAssets", "selectedTimelineItems"}));
}

TEST(TimelineDeletion, LiftRemovesEachKindAndMovesNothing) {
    auto f = makeEditorFixture();
    auto& p = f.project;
    // Built here to join the two screen clips by their ids, so that the lift has a clip transition
    // to remove.
    TimelineClipTransition transition;
    transition.id = fixtureID(140);
    transition.trackID = "screen";
    transition.leadingClipID = f.screenClipA;
    transition.trailingClipID = f.screenClipB;
    p.clipTransitions = {transition};
    select(p,
           {Item::clipTransition(transition.id),
            Item::boundaryTransition(TimelineBoundaryTransitionEdge::intro),
            Item::punch3DSegment(f.punch), Item::annotation(f.annotation),
            Item::visualAsset(f.visualAsset), Item::subtitleSegment(f.subtitleHello),
            Item::redactionDetection(f.manualRedaction),
            Item::textReplacementOverlay(f.textReplacement),
            Item::webcamLayoutSegment(f.webcamLayoutA),
            Item::cursorVisibilitySegment(f.cursorVisibility), Item::zoomSegment(f.zoomSegmentA)});
    const TimelineProject before = p;

    EXPECT_TRUE(deleteSelectedTimelineItems(p, TimelineDeleteMode::lift));

    EXPECT_TRUE(p.clipTransitions.empty());
    // The intro has no id and is selected by its edge. Deleting it empties the optional on the
    // project.
    EXPECT_FALSE(p.introTransition);
    EXPECT_TRUE(p.punch3DSegments.empty());
    EXPECT_TRUE(p.annotations.empty());
    EXPECT_TRUE(p.visualAssets.empty());
    EXPECT_EQ(spans(p.subtitleSegments), (Spans{{9, 11}, {15, 17}}));
    // Only the manual redaction 5…7 was selected; the OCR one stays where it was.
    EXPECT_EQ(spans(p.redactionDetections), (Spans{{13, 16}}));
    EXPECT_TRUE(p.textReplacementOverlays.empty());
    EXPECT_EQ(spans(p.webcamLayoutSegments), (Spans{{14, 18}}));
    EXPECT_TRUE(p.cursorVisibilitySegments.empty());
    EXPECT_EQ(spans(p.zoomSegments), (Spans{{12, 16}}));
    // trackClips is not listed: removing the transition leaves both clips it joined as they were.
    EXPECT_EQ(changedFields(before, p),
              (Fields{"clipTransitions", "introTransition", "zoomSegments", "punch3DSegments",
                      "webcamLayoutSegments", "cursorVisibilitySegments", "annotations",
                      "visualAssets", "subtitleSegments", "redactionDetections",
                      "textReplacementOverlays", "selectedTimelineItems"}));
}

TEST(TimelineDeletion, AZeroLengthItemStaysOnARipple) {
    auto f = makeEditorFixture();
    // Starts and ends at 18, so a ripple has no span to close.
    f.project.zoomSegments.push_back(zoomSegment(150, 18, 18));
    select(f.project, {Item::zoomSegment(fixtureID(150))});
    const TimelineProject before = f.project;
    // The refusal covers the removal too: the segment stays in the lane and the call returns
    // false.
    EXPECT_FALSE(deleteSelectedTimelineItems(f.project, TimelineDeleteMode::ripple));
    // Only the selection went.
    EXPECT_EQ(changedFields(before, f.project), (Fields{"selectedTimelineItems"}));

    // In a lift it goes like any other.
    select(f.project, {Item::zoomSegment(fixtureID(150))});
    EXPECT_TRUE(deleteSelectedTimelineItems(f.project, TimelineDeleteMode::lift));
    // The two segments of the fixture are left.
    EXPECT_EQ(f.project.zoomSegments.size(), 2u);
}

TEST(TimelineDeletion, ASelectedGapIsMatchedAgainstTheLaneWhenItsTurnComes) {
    auto f = makeEditorFixture();
    // Three segments with the gaps 2…5 and 7…9, the first of which is selected along with the
    // segment right after it.
    f.project.zoomSegments = {zoomSegment(160, 0, 2), zoomSegment(161, 5, 7),
                              zoomSegment(162, 9, 10)};
    // The segment 5…7 goes first (it starts later) and widens the gap 2…5 to 2…7, which then no
    // longer matches the selected gap.
    select(f.project, {Item::gap({TimelineGapLane::zoomSegment, std::nullopt, 2, 5}),
                       Item::zoomSegment(fixtureID(161))});

    // True because the segment was deleted. The gap that no longer matches is passed over without
    // failing the call.
    EXPECT_TRUE(deleteSelectedTimelineItems(f.project, TimelineDeleteMode::ripple));
    // Removing 5…7 brings 9…10 to 7…8. Had the gap been closed as well, the last segment would be
    // at 4…5.
    EXPECT_EQ(spans(f.project.zoomSegments), (Spans{{0, 2}, {7, 8}}));
}

TEST(TimelineDeletion, BoundaryTransitionDeletionDropsItFromTheSelection) {
    auto f = makeEditorFixture();
    const auto intro = Item::boundaryTransition(TimelineBoundaryTransitionEdge::intro);
    const auto outro = Item::boundaryTransition(TimelineBoundaryTransitionEdge::outro);
    select(f.project, {intro, Item::annotation(f.annotation)});
    // The fixture has no outro, so there is nothing to delete, and the selection must come through
    // with both its items.
    EXPECT_FALSE(deleteBoundaryTransition(f.project, TimelineBoundaryTransitionEdge::outro));
    EXPECT_TRUE(deleteBoundaryTransition(f.project, TimelineBoundaryTransitionEdge::intro));
    EXPECT_FALSE(f.project.introTransition);
    // Only the item of the deleted edge leaves the selection; the annotation stays selected and in
    // the project.
    EXPECT_EQ(f.project.selectedTimelineItems,
              TimelineSelectionSet{Item::annotation(f.annotation)});
    // An edge without a transition has no range, so the result has to be checked before it is
    // read.
    EXPECT_FALSE(selectionItemTimeRange(f.project, outro));
}

TEST(TimelineDeletion, TimeRangesOfTheItemsWithoutOwnTimes) {
    auto f = makeEditorFixture();
    auto& p = f.project;
    TimelineClipTransition transition;
    transition.id = fixtureID(170);
    transition.leadingClipID = f.screenClipA;  // ends at 8
    transition.duration = 1;
    // The transition has no times of its own. Its range is worked out from the end of its leading
    // clip, which is why that id has to name an existing clip.
    p.clipTransitions = {transition};
    auto range = selectionItemTimeRange(p, Item::clipTransition(transition.id));
    ASSERT_TRUE(range);
    // Half of the 1 s lies on each side of the cut at 8: 8 − 0.5 and 8 + 0.5.
    EXPECT_EQ(range->start, 7.5);
    EXPECT_EQ(range->end, 8.5);

    // Intro 0.5 s long in 0…20: 0…0.5. Outro 9 s long: at most 5 s (half the span, capped).
    range =
        selectionItemTimeRange(p, Item::boundaryTransition(TimelineBoundaryTransitionEdge::intro));
    ASSERT_TRUE(range);
    EXPECT_EQ(range->start, 0);
    EXPECT_EQ(range->end, 0.5);
    TimelineBoundaryTransition outro;
    outro.edge = TimelineBoundaryTransitionEdge::outro;
    outro.duration = 9;
    p.outroTransition = outro;
    range =
        selectionItemTimeRange(p, Item::boundaryTransition(TimelineBoundaryTransitionEdge::outro));
    ASSERT_TRUE(range);
    // Half of 0…20 would allow 10 s and the transition asks for 9, so the 5 s cap decides: 20 − 5
    // = 15.
    EXPECT_EQ(range->start, 15);
    EXPECT_EQ(range->end, 20);

    // An OCR redaction yields no range although it has a start and an end, whereas the manual one
    // below gives its own times.
    EXPECT_FALSE(selectionItemTimeRange(p, Item::redactionDetection(f.ocrRedaction)));
    range = selectionItemTimeRange(p, Item::redactionDetection(f.manualRedaction));
    ASSERT_TRUE(range);
    EXPECT_EQ(range->start, 5);
}

// ---- Selected gaps -----------------------------------------------------------------------

TEST(TimelineDeletion, ClosingAGapOfASegmentLane) {
    auto f = makeEditorFixture();
    // Two segments with one gap, 2…5, so the result shows a single move.
    f.project.zoomSegments = {zoomSegment(180, 0, 2), zoomSegment(181, 5, 7)};
    const TimelineProject before = f.project;

    const TimelineGapSelection gap{TimelineGapLane::zoomSegment, std::nullopt, 2, 5};
    EXPECT_TRUE(gapSelectionExists(f.project, gap));
    EXPECT_TRUE(rippleDeleteGap(f.project, gap));
    // The gap is 3 s long, so 5…7 becomes 2…4 and touches the first segment.
    EXPECT_EQ(spans(f.project.zoomSegments), (Spans{{0, 2}, {2, 4}}));
    // Called directly, the function touches the lane alone and leaves duration and selection as
    // they are.
    EXPECT_EQ(changedFields(before, f.project), (Fields{"zoomSegments"}));

    // A leading gap: the first subtitle then starts at 0.
    EXPECT_TRUE(rippleDeleteGap(f.project, {TimelineGapLane::subtitleSegment, std::nullopt, 0, 1}));
    // The gap 0…1 is 1 s long, so each subtitle moves 1 s earlier: 1…3 becomes 0…2, and so on.
    EXPECT_EQ(spans(f.project.subtitleSegments), (Spans{{0, 2}, {8, 10}, {14, 16}}));
    // Closing a gap between subtitles does not move the words, as with deleting a single subtitle.
    EXPECT_EQ(f.project.transcriptWords, before.transcriptWords);
}

TEST(TimelineDeletion, AGapThatNoLongerMatchesItsLaneIsLeftAlone) {
    auto f = makeEditorFixture();
    const TimelineProject before = f.project;
    // The zoom lane's gap is 6…12; within 0.0001 s still matches, beyond it does not.
    EXPECT_TRUE(gapSelectionExists(
        f.project, {TimelineGapLane::zoomSegment, std::nullopt, 6.00005, 11.99995}));
    // The first start is 0.0002 s off and the second end 0.1 s off, both beyond the tolerance. The
    // third has the times of the real screen gap but names no track, and a clip gap needs one.
    for (const auto& gap :
         {TimelineGapSelection{TimelineGapLane::zoomSegment, std::nullopt, 6.0002, 12},
          TimelineGapSelection{TimelineGapLane::zoomSegment, std::nullopt, 6, 11.9},
          TimelineGapSelection{TimelineGapLane::clip, std::nullopt, 8, 10}}) {
        EXPECT_FALSE(rippleDeleteGap(f.project, gap));
        EXPECT_EQ(f.project, before);
    }
}

TEST(TimelineDeletion, ClosingAScreenGapCarriesTheRecordingAndItsPrivacyItems) {
    auto f = makeEditorFixture();
    const TimelineProject before = f.project;
    select(f.project, {Item::gap({TimelineGapLane::clip, "screen", 8, 10})});

    EXPECT_TRUE(deleteSelectedTimelineItems(f.project, TimelineDeleteMode::ripple));
    const TimelineProject& p = f.project;

    // The 2 s between the clips close, so 10…20 becomes 8…18.
    EXPECT_EQ(clipSpans(p, "screen"), (Spans{{0, 8}, {8, 18}}));
    // The take's camera and sound close the same span; the music keeps its place.
    EXPECT_EQ(clipSpans(p, "webcam"), (Spans{{0, 8}, {8, 18}}));
    // The microphone clip 0…20 has no gap of its own, so 8…10 is cut out of it. That leaves two
    // clips which meet at 8.
    EXPECT_EQ(clipSpans(p, "microphone"), (Spans{{0, 8}, {8, 18}}));
    EXPECT_EQ(clipSpans(p, "music"), (Spans{{2, 6}}));
    EXPECT_EQ(times(p.activityPoints), (Times{1, 6, 9, 14}));
    // The sample at 10, the very end of the gap, is kept and lands on 8: the end does not belong
    // to the span that is cut.
    EXPECT_EQ(times(p.cursorSamples), (Times{0, 5, 8, 13, 17.5}));
    EXPECT_EQ(times(p.contextEvents), (Times{0, 8}));
    // This segment ends exactly where the gap starts, so it keeps its full length.
    EXPECT_EQ(spans(p.cursorVisibilitySegments), (Spans{{6, 8}}));
    EXPECT_EQ(spans(p.zoomSegments), (Spans{{2, 6}, {10, 14}}));
    EXPECT_EQ(times(p.chapters), (Times{0, 10}));
    EXPECT_EQ(spans(p.agentEvents), (Spans{{1, 1}, {8, 12}, {14, 14}}));
    // 5…7 lies before the gap and stays, and 13…16 moves with its frames to 11…14.
    EXPECT_EQ(spans(p.redactionDetections), (Spans{{5, 7}, {11, 14}}));
    EXPECT_EQ(spans(p.textReplacementOverlays), (Spans{{8, 10}}));
    EXPECT_EQ(times(p.textReplacementOverlays[0].samples), (Times{8, 9, 10}));
    EXPECT_EQ(times(p.webcamPresentationSegments), (Times{0, 8}));
    EXPECT_EQ(times(p.webcamStyleKeyframes), (Times{0, 10}));
    EXPECT_EQ(spans(p.webcamLayoutSegments), (Spans{{2, 5}, {12, 16}}));
    EXPECT_EQ(times(p.browserEvents), (Times{4, 12}));
    // The subtitles follow the microphone.
    EXPECT_EQ(spans(p.subtitleSegments), (Spans{{1, 3}, {8, 9}, {13, 15}}));
    // Lanes outside the recording keep their times.
    const auto changed = changedFields(before, p);
    // The first suggestion, 8…10, lies right on the closed gap and still keeps its times.
    EXPECT_EQ(std::count(changed.begin(), changed.end(), "autoEditSuggestions"), 0);
}

TEST(TimelineDeletion, ClosingAMicrophoneGapLeavesTheSubtitles) {
    auto f = makeEditorFixture();
    auto mic = findByID(f.project.trackClips, f.micClip);
    // Shortened through the pointer before the push_back, which may move the clips. Together with
    // the new clip 8…20 this leaves the gap 5…8.
    mic->end = mic->sourceEnd = 5;
    f.project.trackClips.push_back(fixtureClip(fixtureID(190), "microphone", 8, 20, 8, 20));
    const TimelineProject before = f.project;

    EXPECT_TRUE(rippleDeleteGap(f.project, {TimelineGapLane::clip, "microphone", 5, 8}));
    // The later clip moves by the 3 s of the gap, from 8…20 to 5…17.
    EXPECT_EQ(clipSpans(f.project, "microphone"), (Spans{{0, 5}, {5, 17}}));
    // The subtitles stay at 9…11 and 15…17 even though the later sound moved. Deleting a
    // microphone clip does carry them.
    EXPECT_EQ(changedFields(before, f.project), (Fields{"trackClips"}));
}

TEST(TimelineDeletion, AGapOfATrackWithoutATrackEntryMovesOnlyItsClips) {
    auto f = makeEditorFixture();
    // No entry in tracks has this id, so the track's kind cannot be looked up and no linked lanes
    // can be worked out from it.
    f.project.trackClips.push_back(fixtureClip(fixtureID(191), "orphan", 1, 2, 0, 1));
    f.project.trackClips.push_back(fixtureClip(fixtureID(192), "orphan", 4, 6, 0, 2));
    const TimelineProject before = f.project;

    EXPECT_TRUE(rippleDeleteGap(f.project, {TimelineGapLane::clip, "orphan", 2, 4}));
    // The gap 2…4 closes, so 4…6 becomes 2…4. The clip before the gap stays at 1…2.
    EXPECT_EQ(clipSpans(f.project, "orphan"), (Spans{{1, 2}, {2, 4}}));
    EXPECT_EQ(changedFields(before, f.project), (Fields{"trackClips"}));
}

}  // namespace
}  // namespace vexelo

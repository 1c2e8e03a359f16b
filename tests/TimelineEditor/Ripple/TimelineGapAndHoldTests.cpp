/*
 * Checks the two ways of making room on the timeline: rippleInsertGap, which moves every lane from
 * a given time, and insertFrameHold, which freezes one picture frame for a while. The gap tests
 * fix the rules at the insertion time: what starts at or after it moves, a range across it
 * stretches, and a clip across it stays as it is. The hold tests cover choosing the hold point,
 * splitting the clips there, moving the rest on and filling the space with a hold clip. A hold
 * also looks after the project's ends, the playhead and the selection, which the plain insertion
 * leaves to its caller. Refused holds are compared with a copy taken beforehand, because the
 * project is edited in place.
 */
#include <gtest/gtest.h>

#include <limits>

#include "EditorFixtures.h"
#include "Vexelo/TimelineEditor/Ripple/TimelineGapAndHold.h"

namespace vexelo {
namespace timeline_gap_and_hold_tests {

using fixtures::changedFields;
using fixtures::clipsOfTrack;
using fixtures::findByID;
using fixtures::fixtureClip;
using fixtures::fixtureID;
using fixtures::fixtureSample;
using fixtures::fixtureTrack;
using fixtures::makeEditorFixture;
using fixtures::spans;
using fixtures::times;
using Spans = std::vector<std::pair<double, double>>;
using Times = std::vector<double>;
using Fields = std::vector<std::string>;

// These two stand for times and durations that cannot be placed on a timeline. A NaN compares
// false with every number, so a plain range check can let it through.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Timeline spans only, so the source times of split and moved clips are checked separately.
Spans clipSpans(const TimelineProject& p, const std::string& trackID) {
    return spans(clipsOfTrack(p, trackID));
}

// ---- Gap insertion -----------------------------------------------------------------------

TEST(TimelineGapInsertion, EveryLaneMovesFromTheInsertionTime) {
    auto f = makeEditorFixture();
    const TimelineProject before = f.project;

    rippleInsertGap(f.project, 10, 2);
    const TimelineProject& p = f.project;

    // Clips: only those starting at or after 10 move; one across 10 stays and overlaps the gap.
    EXPECT_EQ(clipSpans(p, "screen"), (Spans{{0, 8}, {12, 22}}));
    // The clip crosses 10 and is neither split nor stretched, although a subtitle across 10 is
    // stretched. A frame hold, by contrast, splits such clips.
    EXPECT_EQ(clipSpans(p, "microphone"), (Spans{{0, 20}}));
    EXPECT_EQ(clipSpans(p, "music"), (Spans{{2, 6}}));
    // The clip moves on the timeline from 10 to 12 but still plays its media from 10.
    EXPECT_EQ(findByID(p.trackClips, f.screenClipB)->sourceStart, 10);
    // Point lanes.
    EXPECT_EQ(times(p.zoomKeyframes), (Times{3}));
    EXPECT_EQ(times(p.activityPoints), (Times{1, 6, 13, 18}));
    // The entry at exactly 10 moves to 12, so the insertion time itself belongs to the part that
    // moves.
    EXPECT_EQ(times(p.webcamPresentationSegments), (Times{0, 12}));
    EXPECT_EQ(times(p.webcamStyleKeyframes), (Times{0, 14}));
    EXPECT_EQ(times(p.keystrokeEvents), (Times{3, 15}));
    EXPECT_EQ(times(p.contextEvents), (Times{0, 12}));
    EXPECT_EQ(times(p.ideEvents), (Times{2, 14}));
    EXPECT_EQ(times(p.browserEvents), (Times{4, 16}));
    EXPECT_EQ(times(p.cursorSamples), (Times{0, 5, 12, 17, 21.5}));
    EXPECT_EQ(times(p.clickEvents), (Times{5.5, 14.5}));
    EXPECT_EQ(times(p.scrollEvents), (Times{7, 16}));
    EXPECT_EQ(times(p.chapters), (Times{0, 14}));
    // Both ends of 10…14 move, and the point event at 16 becomes 18 without gaining a length.
    EXPECT_EQ(spans(p.agentEvents), (Spans{{1, 1}, {12, 16}, {18, 18}}));
    // Range lanes: ranges across 10 stretch.
    EXPECT_EQ(spans(p.cursorVisibilitySegments), (Spans{{6, 8}}));
    EXPECT_EQ(spans(p.annotations), (Spans{{4, 9}}));
    EXPECT_EQ(spans(p.visualAssets), (Spans{{13, 17}}));
    // 9…11 crosses 10: its start stays and its end moves, which gives 9…13.
    EXPECT_EQ(spans(p.subtitleSegments), (Spans{{1, 3}, {9, 13}, {17, 19}}));
    EXPECT_EQ(spans(p.transcriptWords), (Spans{{1, 2}, {2, 3}, {9, 13}, {17, 19}}));
    // A range that ends exactly at 10 does not cross it, so 8…10 is not stretched, while 16…18
    // moves whole.
    EXPECT_EQ(spans(p.autoEditSuggestions), (Spans{{8, 10}, {18, 20}}));
    EXPECT_EQ(spans(p.zoomSegments), (Spans{{2, 6}, {14, 18}}));
    EXPECT_EQ(times(p.zoomSegments[0].cameraPath), (Times{3, 5}));
    EXPECT_EQ(spans(p.punch3DSegments), (Spans{{15, 17}}));
    EXPECT_EQ(spans(p.webcamLayoutSegments), (Spans{{2, 5}, {16, 20}}));
    EXPECT_EQ(spans(p.redactionDetections), (Spans{{5, 7}, {15, 18}}));
    EXPECT_EQ(times(p.redactionDetections[1].samples), (Times{15, 16.5, 18}));
    // The representative time has to move with the span and the samples, from 14.5 to 16.5, or it
    // would point at a moment before the detection's new middle.
    EXPECT_EQ(p.redactionDetections[1].representativeTime, 16.5);
    EXPECT_EQ(spans(p.textReplacementOverlays), (Spans{{12, 14}}));
    EXPECT_EQ(times(p.textReplacementOverlays[0].samples), (Times{12, 13, 14}));

    // The caller looks after the ends and the playhead; the selection and settings stay.
    EXPECT_EQ(changedFields(before, p), (Fields{"trackClips",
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
                                                "visualAssets",
                                                "subtitleSegments",
                                                "transcriptWords",
                                                "autoEditSuggestions",
                                                "redactionDetections",
                                                "textReplacementOverlays"}));
    // A lane in which some entries move and others stay could lose its time order, so the order is
    // checked over the whole project.
    EXPECT_TRUE(fixtures::unsortedLanes(p).empty());
}

TEST(TimelineGapInsertion, BoundaryTimes) {
    TimelineProject p;
    // One event at the insertion time and one just before it, deliberately not in time order.
    p.keystrokeEvents = {TimelineKeystrokeEvent{fixtureID(1), 10},
                         TimelineKeystrokeEvent{fixtureID(2), 9.999}};
    TimelineAnnotation a;
    // In this order the ranges end at 10, start at 10, cross 10 and lie before 10.
    for (auto [s, e] : {std::pair{5.0, 10.0}, {10.0, 12.0}, {8.0, 12.0}, {4.0, 9.0}}) {
        a.startTime = s;
        a.endTime = e;
        p.annotations.push_back(a);
    }
    // One event with an end and one without, both starting before the insertion.
    AgentSessionEvent across, point;
    across.t = 9;
    across.endT = 11;
    point.t = 9;
    p.agentEvents = {across, point};
    // Its t is left unset, so the insertion has to settle which time such an event counts as.
    BrowserRecordedEventPayload untimed;
    p.browserEvents = {untimed};
    // On track s one clip starts at 10 and the other ends there; the clip on t crosses 10.
    p.trackClips = {fixtureClip(fixtureID(3), "s", 10, 15, 0, 5),
                    fixtureClip(fixtureID(4), "s", 5, 10, 0, 5),
                    fixtureClip(fixtureID(5), "t", 8, 12, 0, 4)};

    rippleInsertGap(p, 10, 2);

    // The events keep the order they were given in, 12 before 9.999. This lane is not re-sorted,
    // unlike the annotations below.
    EXPECT_EQ(times(p.keystrokeEvents), (Times{12, 9.999}));
    // Re-sorted by start: 4…9, 5…10, 8…14, 12…14.
    EXPECT_EQ(spans(p.annotations), (Spans{{4, 9}, {5, 10}, {8, 14}, {12, 14}}));
    // The first event starts before 10 and ends after it, so only its end moves, from 11 to 13.
    EXPECT_EQ(spans(p.agentEvents), (Spans{{9, 13}, {9, 9}}));
    // An event without an end must not be given one by the move.
    EXPECT_FALSE(p.agentEvents[1].endT);
    ASSERT_TRUE(p.browserEvents[0].t);
    // The untimed event is treated as being at 0. It is not moved, but it comes out with that time
    // written into it.
    EXPECT_EQ(*p.browserEvents[0].t, 0);
    EXPECT_EQ(clipSpans(p, "s"), (Spans{{5, 10}, {12, 17}}));
    // A clip across the insertion keeps both its ends, as on the fixture's microphone track.
    EXPECT_EQ(clipSpans(p, "t"), (Spans{{8, 12}}));

    // At 0 an untimed browser event counts as at the start, so it moves.
    TimelineProject atStart;
    atStart.browserEvents = {untimed};
    rippleInsertGap(atStart, 0, 2);
    EXPECT_EQ(*atStart.browserEvents[0].t, 2);
}

TEST(TimelineGapInsertion, CameraTargetsAndPrivacySamplesMoveByTheirOwnTimes) {
    TimelineProject p;
    TimelineZoomSegment zoom;
    zoom.start = 10;
    zoom.end = 14;
    zoom.cameraPath = {TimelineZoomCameraPathTarget{fixtureID(1), 11, {}},
                       TimelineZoomCameraPathTarget{fixtureID(2), 13, {}}};
    p.zoomSegments = {zoom};
    // Copied before the first insertion, so both insertion times are tried on the same segment.
    auto atTwelve = p;

    rippleInsertGap(p, 10, 2);
    EXPECT_EQ(spans(p.zoomSegments), (Spans{{12, 16}}));
    // The whole segment lies after the insertion, so both camera targets move with it.
    EXPECT_EQ(times(p.zoomSegments[0].cameraPath), (Times{13, 15}));

    rippleInsertGap(atTwelve, 12, 2);
    EXPECT_EQ(spans(atTwelve.zoomSegments), (Spans{{10, 16}}));
    // The segment is stretched to 10…16, but its targets go by their own times: 11 is before 12
    // and stays, 13 becomes 15.
    EXPECT_EQ(times(atTwelve.zoomSegments[0].cameraPath), (Times{11, 15}));

    TimelineProject privacy;
    TimelineRedactionDetection redaction;
    redaction.id = fixtureID(3);
    redaction.start = 8;
    redaction.end = 12;
    // Both single times lie before the insertion at 10 while the span crosses it, so they should
    // stay when the end moves.
    redaction.representativeTime = 9;
    redaction.anchorTime = 9.5;
    redaction.origin = TimelineRedactionOrigin::manual;
    redaction.samples = {fixtureSample(8), fixtureSample(10), fixtureSample(11)};
    privacy.redactionDetections = {redaction};
    rippleInsertGap(privacy, 10, 2);
    const TimelineRedactionDetection moved = privacy.redactionDetections[0];
    EXPECT_EQ(moved.start, 8);
    EXPECT_EQ(moved.end, 14);
    EXPECT_EQ(moved.representativeTime, 9);
    EXPECT_EQ(moved.anchorTime, 9.5);
    // The sample at 8 stays, the one at exactly 10 becomes 12, and 11 becomes 13.
    EXPECT_EQ(times(moved.samples), (Times{8, 12, 13}));
}

TEST(TimelineGapInsertion, EditorEventsKeepTheirTypeAndFocus) {
    TimelineProject p;
    IDERecordedEventPayload before, after;
    before.t = 5;
    before.type = "somethingNew";
    before.isFocused = true;
    // after takes over the focus flag and then gets its own time and type. The checks read the
    // flag from the event that stays and the type from the one that moves.
    after = before;
    after.t = 15;
    after.type = "selection";
    p.ideEvents = {before, after};

    rippleInsertGap(p, 10, 2);

    ASSERT_EQ(p.ideEvents.size(), 2u);
    EXPECT_EQ(p.ideEvents[0].t, 5);
    EXPECT_TRUE(p.ideEvents[0].isFocused);
    EXPECT_EQ(p.ideEvents[1].t, 17);
    EXPECT_EQ(p.ideEvents[1].type, "selection");
}

TEST(TimelineGapInsertion, RecordedLanesWithNothingToMoveKeepSharingTheirStorage) {
    auto f = makeEditorFixture();
    const TimelineProject before = f.project;
    // At 19 only the cursor sample at 19.5 is late enough to move among these lanes; the other
    // four have nothing after 16.
    rippleInsertGap(f.project, 19, 1);
    // The copy shares its lanes with the project until one of them is written to. Lost sharing
    // means that a lane was rewritten although nothing in it moved, which costs a full copy of a
    // recorded lane.
    EXPECT_TRUE(f.project.activityPoints.sharesStorageWith(before.activityPoints));
    EXPECT_TRUE(f.project.keystrokeEvents.sharesStorageWith(before.keystrokeEvents));
    EXPECT_TRUE(f.project.browserEvents.sharesStorageWith(before.browserEvents));
    EXPECT_TRUE(f.project.agentEvents.sharesStorageWith(before.agentEvents));
    EXPECT_FALSE(f.project.cursorSamples.sharesStorageWith(before.cursorSamples));  // 19.5 moved
    EXPECT_EQ(times(f.project.cursorSamples), (Times{0, 5, 10, 15, 20.5}));
}

// ---- Frame holds -------------------------------------------------------------------------

// One screen clip 10…20 (source 10…20) after a clip 0…10 of another track, in a 20 s project.
TimelineProject holdProject() {
    TimelineProject p;
    p.tracks = {fixtureTrack("screen", TimelineTrackKind::screencast),
                fixtureTrack("microphone", TimelineTrackKind::audio)};
    // Source times equal timeline times, so the frame shown at 15 is the one at 15 in the media
    // and both can be checked with the same number.
    p.trackClips = {fixtureClip(fixtureID(1), "screen", 10, 20, 10, 20)};
    // All three ends start at 20, so a hold can be seen to move each of them.
    p.sourceDuration = p.duration = p.outPoint = 20;
    return p;
}

// Gives the first hold clip in storage order, or null if there is none. The pointer goes into
// p.trackClips, so it is good only until the clips change.
const TimelineTrackClip* holdClip(const TimelineProject& p) {
    for (const auto& c : p.trackClips)
        if (c.isHold) return &c;
    return nullptr;
}

TEST(TimelineFrameHold, SplitsTheClipAndFillsTheGapWithTheFrame) {
    auto p = holdProject();
    // Set on the original clip to show that the hold takes over its media and label.
    p.trackClips[0].mediaRelativePath = "assets/media/take.mov";
    p.trackClips[0].sourceLabel = "Terminal";

    ASSERT_TRUE(insertFrameHold(p, "screen", 15, 2));

    // Cut at 15, the clip gives 10…15 and 15…20. The right part moves on by 2 s to 17…22 and the
    // hold fills 15…17.
    EXPECT_EQ(clipSpans(p, "screen"), (Spans{{10, 15}, {15, 17}, {17, 22}}));
    const auto* hold = holdClip(p);
    ASSERT_NE(hold, nullptr);
    EXPECT_EQ(hold->sourceStart, 15);
    // Source start and end are equal: the hold lasts 2 s on the timeline but covers no media time,
    // which is what makes it a single frame.
    EXPECT_EQ(hold->sourceEnd, 15);
    EXPECT_EQ(hold->speed, 1);
    EXPECT_EQ(hold->mediaRelativePath, "assets/media/take.mov");
    EXPECT_EQ(hold->sourceLabel, "Terminal");
    // The indexes show the storage order: left part, hold, right part.
    EXPECT_EQ(p.trackClips[0].sourceEnd, 15);
    // Both parts meet at source 15, so no media is lost or played twice around the hold.
    EXPECT_EQ(p.trackClips[2].sourceStart, 15);
    EXPECT_EQ(p.trackClips[2].sourceEnd, 20);
    // The new hold becomes the selected clip.
    EXPECT_EQ(p.selectedClipID, hold->id);
    // sourceDuration grows by the 2 s as well, not just duration and the out point.
    EXPECT_EQ(p.sourceDuration, 22);
    EXPECT_EQ(p.duration, 22);
    EXPECT_EQ(p.outPoint, 22);
}

TEST(TimelineFrameHold, TheHoldPointKeepsClearOfTheClipsEnds) {
    // In the clip 10…20 the hold point is kept within 10.08…19.92, 0.08 s from either end. 15 is
    // used as it is, 10.02 and 19.99 are pulled inside, and 50, far past the last clip, is taken
    // back to 19.92 as well.
    const std::pair<double, double> cases[] = {
        {15, 15}, {10.02, 10.08}, {19.99, 19.92}, {50, 19.92}};
    for (const auto& [at, holdPoint] : cases) {
        auto p = holdProject();
        ASSERT_TRUE(insertFrameHold(p, "screen", at, 2)) << at;
        const auto* hold = holdClip(p);
        ASSERT_NE(hold, nullptr);
        // Compared with a tolerance, since values such as 20 − 0.08 are not exact in binary.
        EXPECT_NEAR(hold->start, holdPoint, 1e-9) << at;
        EXPECT_NEAR(hold->sourceStart, holdPoint, 1e-9) << at;
    }
}

TEST(TimelineFrameHold, StartOfTheProjectForTimesBeforeItOrNotFinite) {
    // All three times count as 0. Infinity is not read as the end of the project, although a
    // finite time past the end goes to the last clip.
    for (double at : {-3.0, nan, inf}) {
        auto p = holdProject();
        // The clip has to reach back to 0, or there would be no picture there to hold. Moving the
        // source start too keeps source and timeline times equal.
        p.trackClips[0].start = 0;
        p.trackClips[0].sourceStart = 0;
        ASSERT_TRUE(insertFrameHold(p, "screen", at, 1)) << at;
        // Held at 0, which lies 0.08 s inside the clip.
        EXPECT_NEAR(holdClip(p)->start, 0.08, 1e-12) << at;
    }
}

TEST(TimelineFrameHold, AShortHoldIsLengthenedAndAShortClipMovesWhole) {
    auto p = holdProject();
    ASSERT_TRUE(insertFrameHold(p, "screen", 15, 0.03));
    // 0.03 s is raised to the shortest hold, 0.08 s.
    EXPECT_NEAR(holdClip(p)->end - holdClip(p)->start, 0.08, 1e-12);

    auto shortClip = holdProject();
    // The clip is only 0.1 s long. Keeping 0.08 s clear at both ends would take 0.16 s, so there
    // is no point at which it could be split.
    shortClip.trackClips = {fixtureClip(fixtureID(2), "screen", 10, 10.1, 30, 30.1)};
    ASSERT_TRUE(insertFrameHold(shortClip, "screen", 10.05, 0.08));
    const auto* hold = holdClip(shortClip);
    // The hold therefore goes in front, at the clip's start, instead of at the requested 10.05.
    EXPECT_EQ(hold->start, 10);
    EXPECT_NEAR(hold->end, 10.08, 1e-12);
    // It shows the clip's first frame, source 30. The unusual source times make sure that this is
    // not mistaken for the timeline time.
    EXPECT_EQ(hold->sourceStart, 30);
    const auto* moved = findByID(shortClip.trackClips, fixtureID(2));
    // The clip moves on in one piece by the 0.08 s of the hold and keeps its length of 0.1 s.
    EXPECT_NEAR(moved->start, 10.08, 1e-12);
    EXPECT_NEAR(moved->end, 10.18, 1e-12);
}

TEST(TimelineFrameHold, RefusedHoldsChangeNothing) {
    auto p = holdProject();
    // A hold clip on the screen track at 25…27, apart from the normal clip 10…20, so that at 26
    // only a hold can be found.
    TimelineTrackClip existingHold = fixtureClip(fixtureID(3), "screen", 25, 27, 20, 20);
    existingHold.isHold = true;
    p.trackClips.push_back(existingHold);
    p.duration = 30;
    // Gives the audio track a clip at 5, so that case is refused because of the track's kind and
    // not for want of a clip.
    p.trackClips.push_back(fixtureClip(fixtureID(4), "microphone", 0, 10, 0, 10));
    const TimelineProject before = p;
    struct Case {
        const char* name;
        std::string trackID;
        double at;
        double duration;
    };
    // At 5 the screen track has nothing, since its first clip starts at 10. The zero, negative,
    // NaN and infinite durations are tried at 15, where a hold would otherwise succeed.
    const Case cases[] = {
        {"zero duration", "screen", 15, 0},          {"negative duration", "screen", 15, -1},
        {"NaN duration", "screen", 15, nan},         {"infinite duration", "screen", 15, inf},
        {"unknown track", "nowhere", 15, 1},         {"audio track", "microphone", 5, 1},
        {"only a hold clip there", "screen", 26, 1}, {"no clip there", "screen", 5, 1},
    };
    for (const auto& c : cases) {
        auto q = p;
        EXPECT_FALSE(insertFrameHold(q, c.trackID, c.at, c.duration)) << c.name;
        // The whole project is compared, so a refusal may not leave behind a split clip, a moved
        // lane or a new selection.
        EXPECT_EQ(q, before) << c.name;
    }
}

TEST(TimelineFrameHold, AtASeamTheEarlierClipIsHeld) {
    auto p = holdProject();
    p.trackClips = {fixtureClip(fixtureID(5), "screen", 0, 10, 0, 10),
                    fixtureClip(fixtureID(6), "screen", 10, 20, 10, 20)};
    ASSERT_TRUE(insertFrameHold(p, "screen", 10, 1));
    // At 10 one clip ends and the next begins. The earlier one is taken, and its end margin puts
    // the hold at 10 − 0.08 = 9.92.
    EXPECT_NEAR(holdClip(p)->start, 9.92, 1e-12);
    EXPECT_NEAR(holdClip(p)->sourceStart, 9.92, 1e-12);
    // The later clip moves on by the 1 s of the hold, from 10 to 11.
    EXPECT_EQ(clipsOfTrack(p, "screen").back().start, 11);
}

TEST(TimelineFrameHold, AHoldThatWouldOverlapAClipRestoresTheProject) {
    auto p = holdProject();
    // A clip of the same track across the hold point, too short to split there.
    p.trackClips.push_back(fixtureClip(fixtureID(7), "screen", 14.95, 15.05, 0, 0.1));
    // The short clip starts before 15, so it would not move on and would lie across the start of
    // the hold 15…17.
    const TimelineProject before = p;
    EXPECT_FALSE(insertFrameHold(p, "screen", 15, 2));
    // The long clip alone could be split at 15. The comparison makes sure that no part of such a
    // split is left after the refusal.
    EXPECT_EQ(p, before);
}

TEST(TimelineFrameHold, OutPointAndPlayheadAfterTheHold) {
    auto p = holdProject();
    p.playhead = 15;
    ASSERT_TRUE(insertFrameHold(p, "screen", 15, 2));
    EXPECT_EQ(p.playhead, 17);  // at the hold point: moves with it
    EXPECT_EQ(p.outPoint, 22);  // at the old end: follows the new end

    auto q = holdProject();
    // Here the playhead is before the hold point and the out point is inside the project, so both
    // have to stay.
    q.playhead = 14;
    q.outPoint = 12;
    ASSERT_TRUE(insertFrameHold(q, "screen", 15, 2));
    EXPECT_EQ(q.playhead, 14);
    EXPECT_EQ(q.outPoint, 12);
    // The project still grows by the 2 s, even though the out point does not follow.
    EXPECT_EQ(q.duration, 22);
}

TEST(TimelineFrameHold, EveryLaneOfTheFixtureFollowsTheHold) {
    auto f = makeEditorFixture();
    const TimelineProject before = f.project;
    ASSERT_TRUE(insertFrameHold(f.project, "screen", 15, 2));
    const TimelineProject& p = f.project;

    // Every clip across 15 is split there, and the right parts move on.
    EXPECT_EQ(clipSpans(p, "screen"), (Spans{{0, 8}, {10, 15}, {15, 17}, {17, 22}}));
    // The sound 0…20 is split at 15 and its right part starts at 17, so there is silence while the
    // frame is held. Without the split, the clip would run on under the hold and be out of step
    // with the picture after it.
    EXPECT_EQ(clipSpans(p, "microphone"), (Spans{{0, 15}, {17, 22}}));
    EXPECT_EQ(clipSpans(p, "webcam"), (Spans{{0, 15}, {17, 22}}));
    EXPECT_EQ(clipSpans(p, "music"), (Spans{{2, 6}}));
    // 11 is before the hold point and stays; 16 becomes 18.
    EXPECT_EQ(times(p.activityPoints), (Times{1, 6, 11, 18}));
    // The sample at exactly 15 moves to 17, the end of the hold.
    EXPECT_EQ(times(p.cursorSamples), (Times{0, 5, 10, 17, 21.5}));
    EXPECT_EQ(spans(p.agentEvents), (Spans{{1, 1}, {10, 14}, {18, 18}}));
    // A subtitle that starts at the hold point moves whole, from 15…17 to 17…19, and is not shown
    // during the hold. Privacy items starting there are treated differently.
    EXPECT_EQ(spans(p.subtitleSegments), (Spans{{1, 3}, {9, 11}, {17, 19}}));
    // 12…16 crosses 15 and is stretched to 12…18, so the zoom lasts through the hold.
    EXPECT_EQ(spans(p.zoomSegments), (Spans{{2, 6}, {12, 18}}));
    EXPECT_EQ(spans(p.webcamLayoutSegments), (Spans{{2, 5}, {14, 20}}));
    EXPECT_EQ(spans(p.autoEditSuggestions), (Spans{{8, 10}, {18, 20}}));
    // The OCR redaction 13…16 showed the held frame: it covers the whole hold.
    EXPECT_EQ(spans(p.redactionDetections), (Spans{{5, 7}, {13, 18}}));
    // 10…12 ends before the hold point, so its frames do not move.
    EXPECT_EQ(spans(p.textReplacementOverlays), (Spans{{10, 12}}));
    EXPECT_EQ(p.duration, 22);
    EXPECT_EQ(p.outPoint, 22);
    // The playhead lies well before 15 and keeps its place.
    EXPECT_EQ(p.playhead, 6);
    EXPECT_TRUE(fixtures::unsortedLanes(p).empty());
    // textReplacementOverlays is in the list because its only item ends before 15; an item
    // reaching the hold point would change.
    for (const char* untouched :
         {"zoomKeyframes", "textReplacementOverlays", "tracks", "clipTransitions", "inPoint"}) {
        const auto changed = changedFields(before, p);
        EXPECT_EQ(std::count(changed.begin(), changed.end(), untouched), 0) << untouched;
    }
}

TEST(TimelineFrameHold, APrivacyItemStartingAtTheHoldPointCoversTheHold) {
    auto p = holdProject();
    TimelineRedactionDetection redaction;
    redaction.id = fixtureID(8);
    redaction.origin = TimelineRedactionOrigin::manual;
    redaction.start = 15;
    redaction.end = 18;
    redaction.samples = {fixtureSample(15), fixtureSample(17)};
    // The copy starts at 16, so it does not cover the held frame at 15 and serves as the contrast.
    TimelineRedactionDetection later = redaction;
    later.id = fixtureID(9);
    later.start = 16;
    later.samples = {fixtureSample(16)};
    p.redactionDetections = {redaction, later};
    TimelineTextReplacementOverlay replacement;
    replacement.id = fixtureID(10);
    replacement.start = 15;
    replacement.end = 16;
    replacement.samples = {fixtureSample(15)};
    p.textReplacementOverlays = {replacement};

    ASSERT_TRUE(insertFrameHold(p, "screen", 15, 2));

    // The frame at 15 now shows from 15 to 17: both items that covered it cover all of that.
    ASSERT_EQ(p.redactionDetections.size(), 2u);
    // A plain insertion at 15 would move the start to 17 and leave the held frame uncovered from
    // 15 to 17. Here the start stays.
    EXPECT_EQ(p.redactionDetections[0].start, 15);
    // The end still moves by the hold, 18 + 2 = 20, so the frames after the hold stay covered too.
    EXPECT_EQ(p.redactionDetections[0].end, 20);
    EXPECT_EQ(p.redactionDetections[1].start, 18);  // its frames come after the hold
    EXPECT_EQ(p.redactionDetections[1].end, 20);
    // Replacements follow the same rule: 15…16 becomes 15…18, with the start kept and the end
    // moved by 2 s.
    EXPECT_EQ(p.textReplacementOverlays[0].start, 15);
    EXPECT_EQ(p.textReplacementOverlays[0].end, 18);
}

}  // namespace timeline_gap_and_hold_tests
}  // namespace vexelo

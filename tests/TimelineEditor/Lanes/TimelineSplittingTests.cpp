/*
 * Checks the cutting of clips and zoom segments at a given time, one by one or across the whole
 * timeline, and the marking of zoom segments as edited by the user. A successful cut shortens the
 * item to its left part, which keeps the id, and inserts a right part with a new id directly after
 * it. A refused cut returns false and leaves the project as it was. Two kinds of comparison work
 * together: spans shows where the cuts fell, while a copy taken beforehand shows that nothing else
 * moved.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "EditorFixtures.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineSplitting.h"

namespace vexelo {
namespace {

using fixtures::changedFields;
using fixtures::clipsOfTrack;
using fixtures::findByID;
using fixtures::fixtureClip;
using fixtures::fixtureID;
using fixtures::makeEditorFixture;
using fixtures::spans;

using Spans = std::vector<std::pair<double, double>>;

std::vector<Uuid> ids(const auto& list) {
    std::vector<Uuid> out;
    for (const auto& item : list) out.push_back(item.id);
    return out;
}

// ---- Clips -------------------------------------------------------------------------------

TEST(TimelineSplitting, ClipSplitsOnlyMoreThanAQuarterSecondInsideItsEnds) {
    const Uuid id = fixtureID(1);
    struct Row {
        double time;
        bool splits;
    };
    // The clip is 2…3, and a time must lie strictly more than 0.25 from both ends. 2.25 and 2.75
    // are exactly on the limit and are refused, while 2.3 and 2.7 pass. The two limits are exact
    // in binary, so these rows don't hinge on rounding.
    const Row rows[] = {{2.3, true}, {2.25, false}, {2.75, false}, {2.7, true},
                        {2.5, true}, {1.0, false},  {3.5, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.time);
        // Each row needs a new project, since a successful split would leave two clips behind for
        // the next one.
        TimelineProject p;
        p.duration = 10;
        p.trackClips = {fixtureClip(id, "screen", 2, 3, 2, 3)};
        const TimelineProject before = p;
        EXPECT_EQ(splitClip(p, id, row.time, TimelineSplitMode::blade), row.splits);
        if (!row.splits)
            EXPECT_EQ(p, before);
        else
            EXPECT_EQ(spans(p.trackClips), (Spans{{2, row.time}, {row.time, 3}}));
    }
    // A clip of 0.5 s or less has no time more than 0.25 s inside both ends.
    TimelineProject p;
    p.duration = 10;
    p.trackClips = {fixtureClip(id, "screen", 2, 2.5, 2, 2.5)};
    EXPECT_FALSE(splitClip(p, id, 2.25, TimelineSplitMode::blade));
    // An id that matches no clip is answered with false, just like an unsuitable time.
    EXPECT_FALSE(splitClip(p, fixtureID(2), 2.25, TimelineSplitMode::blade));
}

TEST(TimelineSplitting, ClipSplitMapsTheSourceLinearlyAndInsertsRightAfterTheClip) {
    TimelineProject p;
    p.duration = 10;
    // The clip plays 2 s of source, 10…12, over 4 s of timeline. A cut at 1 is a quarter of the
    // way in, so the source is cut at 10 + 2 * 1/4 = 10.5. The same follows from the speed: 1 s at
    // 0.5 covers 0.5 s of source.
    TimelineTrackClip clip = fixtureClip(fixtureID(1), "screen", 0, 4, 10, 12);
    clip.speed = 0.5;
    clip.mediaRelativePath = "assets/media/media-A.mov";
    clip.sourceIdentifier = "window-1";
    clip.sourceLabel = "Terminal";
    const TimelineTrackClip later = fixtureClip(fixtureID(2), "screen", 6, 8, 14, 16);
    const TimelineTrackClip other = fixtureClip(fixtureID(3), "webcam", 0, 8, 0, 8);
    p.trackClips = {clip, later, other};

    ASSERT_TRUE(splitClip(p, clip.id, 1, TimelineSplitMode::selectedAtPlayhead));
    ASSERT_EQ(p.trackClips.size(), 4u);
    // The references are taken only after the split, since inserting into a list can invalidate
    // earlier ones.
    const TimelineTrackClip& left = p.trackClips[0];
    const TimelineTrackClip& right = p.trackClips[1];
    EXPECT_EQ(left.id, clip.id);
    EXPECT_DOUBLE_EQ(left.end, 1);
    EXPECT_DOUBLE_EQ(left.sourceEnd, 10.5);
    EXPECT_NE(right.id, clip.id);
    // Starting from the original and changing only id, start and sourceStart makes the full
    // comparison cover what must be inherited as well: end, speed, media path, source identifier
    // and label.
    TimelineTrackClip expectedRight = clip;
    expectedRight.id = right.id;
    expectedRight.start = 1;
    expectedRight.sourceStart = 10.5;
    EXPECT_EQ(right, expectedRight);
    // The other clips move one place along and are otherwise unaltered, including the later one on
    // the same track.
    EXPECT_EQ(p.trackClips[2], later);
    EXPECT_EQ(p.trackClips[3], other);
    EXPECT_EQ(p.selectedClipID, right.id);
}

TEST(TimelineSplitting, HoldClipPartsShareItsSourcePoint) {
    TimelineProject p;
    p.duration = 10;
    // A hold has an empty source range, 7…7, so the linear mapping yields 7 for any cut time. Both
    // parts must keep the isHold flag.
    TimelineTrackClip hold = fixtureClip(fixtureID(1), "screen", 2, 4, 7, 7);
    hold.isHold = true;
    p.trackClips = {hold};
    ASSERT_TRUE(splitClip(p, hold.id, 3, TimelineSplitMode::blade));
    for (const auto& part : p.trackClips) {
        EXPECT_DOUBLE_EQ(part.sourceStart, 7);
        EXPECT_DOUBLE_EQ(part.sourceEnd, 7);
        EXPECT_TRUE(part.isHold);
    }
}

TEST(TimelineSplitting, SplitTimeIsClampedIntoTheProject) {
    const Uuid id = fixtureID(1);
    TimelineProject p;
    p.duration = 5;
    p.trackClips = {fixtureClip(id, "screen", 4, 8, 0, 4)};  // runs past the project end
    // The time 9 is first clamped to the duration 5, which is 1 s inside the clip 4…8, so the cut
    // falls at 5. Without the clamp 9 would lie outside the clip and be refused.
    ASSERT_TRUE(splitClip(p, id, 9, TimelineSplitMode::blade));
    EXPECT_EQ(spans(p.trackClips), (Spans{{4, 5}, {5, 8}}));

    // NaN and infinities become 0, which no clip starting at 0 or later can be split at.
    for (double bad :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity()}) {
        TimelineProject q;
        q.duration = 10;
        q.trackClips = {fixtureClip(id, "screen", 0, 10, 0, 10)};
        EXPECT_FALSE(splitClip(q, id, bad, TimelineSplitMode::blade));
    }
    // A clip reaching before 0 does split at 0.
    TimelineProject q;
    q.duration = 10;
    // The replacement time 0 is 2 s after this clip's start and 4 s before its end, far enough
    // from both.
    q.trackClips = {fixtureClip(id, "screen", -2, 4, 0, 6)};
    ASSERT_TRUE(
        splitClip(q, id, std::numeric_limits<double>::quiet_NaN(), TimelineSplitMode::blade));
    EXPECT_EQ(spans(q.trackClips), (Spans{{-2, 0}, {0, 4}}));
}

TEST(TimelineSplitting, OnlyAllAtPlayheadLeavesTheClipSelection) {
    for (auto mode : {TimelineSplitMode::blade, TimelineSplitMode::selectedAtPlayhead,
                      TimelineSplitMode::allAtPlayhead}) {
        auto f = makeEditorFixture();
        f.project.selectedClipID = f.screenClipA;
        ASSERT_TRUE(splitClip(f.project, f.screenClipA, 4, mode));
        // The right part directly follows the clip that was cut, so index 3 assumes that the
        // fixture keeps screenClipA at index 2. Changing the fixture's clip order would break this
        // line.
        const Uuid rightID = f.project.trackClips[3].id;
        // With allAtPlayhead the selection stays on the left part, which has kept the old id; the
        // other two modes move it to the right part.
        EXPECT_EQ(f.project.selectedClipID,
                  mode == TimelineSplitMode::allAtPlayhead ? f.screenClipA : rightID);
    }
}

TEST(TimelineSplitting, ClipSplitTouchesNoOtherLane) {
    auto f = makeEditorFixture();
    TimelineProject& p = f.project;
    // The transition and the selected items refer to the clip by id. The left part keeps that id,
    // so both still name an existing clip after the split, and neither may appear among the
    // changed fields.
    TimelineClipTransition transition;
    transition.id = fixtureID(100);
    transition.trackID = "screen";
    transition.leadingClipID = f.screenClipA;
    transition.trailingClipID = f.screenClipB;
    p.clipTransitions = {transition};
    p.selectedTimelineItems = {TimelineSelectionItem::clip(f.screenClipA)};
    const TimelineProject before = p;

    ASSERT_TRUE(splitClip(p, f.screenClipA, 4, TimelineSplitMode::blade));
    EXPECT_EQ(changedFields(before, p), (std::vector<std::string>{"trackClips", "selectedClipID"}));
    EXPECT_EQ(spans(clipsOfTrack(p, "screen")), (Spans{{0, 4}, {4, 8}, {10, 20}}));
}

// ---- Zoom segments -----------------------------------------------------------------------

TEST(TimelineSplitting, ZoomSegmentSplitsCameraPathAndResetsTheRightRamp) {
    TimelineProject p;
    p.duration = 10;
    TimelineZoomSegment segment;
    segment.id = fixtureID(1);
    segment.start = 1;
    segment.end = 5;
    segment.source = "agentBeat";
    segment.confidence = 0.75f;
    segment.region = {0.1, 0.2, 0.3, 0.4};
    segment.interpolation = TimelineInterpolation::linear;
    segment.manualCenterX = 0.4;
    segment.manualCenterY = 0.6;
    segment.rampStyle = TimelineZoomRampStyle::pushIn;
    segment.curve = TimelineZoomCurve::spring;
    segment.transitionDurationOverride = 0.7;
    segment.textClarityEnabled = true;
    // The last value is isUserEdited. It starts as false so that its change to true can be seen on
    // both parts.
    segment.generationProvenance = TimelineZoomGenerationProvenance{
        TimelineZoomGenerationKind::automatic, 2, "Frame the element", "agentBeat:abc", false};
    // The targets lie at 2, 3 and 4 and the cut at 3. The one exactly on the cut goes to both
    // parts, so the left path ends and the right path begins with the same view.
    const TimelineZoomCameraPathTarget at2{fixtureID(2), 2, {0, 0, 0.5, 0.5}};
    const TimelineZoomCameraPathTarget at3{fixtureID(3), 3, {0.1, 0, 0.5, 0.5}};
    const TimelineZoomCameraPathTarget at4{fixtureID(4), 4, {0.2, 0, 0.5, 0.5}};
    segment.cameraPath = {at2, at3, at4};
    // Built by a lambda that is called at once, so that the finished segment can be const. It lies
    // beyond the cut and must only move one place along.
    const TimelineZoomSegment after = [] {
        TimelineZoomSegment s;
        s.id = fixtureID(9);
        s.start = 7;
        s.end = 9;
        return s;
    }();
    p.zoomSegments = {segment, after};

    ASSERT_TRUE(splitZoomSegment(p, segment.id, true, 3));
    ASSERT_EQ(p.zoomSegments.size(), 3u);
    const TimelineZoomSegment& left = p.zoomSegments[0];
    const TimelineZoomSegment& right = p.zoomSegments[1];
    EXPECT_EQ(p.zoomSegments[2], after);

    // The left part still begins where the original did and keeps its ramp style, curve and
    // transition override; only its end, its path and the edited mark change.
    TimelineZoomSegment expectedLeft = segment;
    expectedLeft.end = 3;
    expectedLeft.cameraPath = {at2, at3};
    expectedLeft.generationProvenance->isUserEdited = true;
    EXPECT_EQ(left, expectedLeft);

    // The right part doesn't repeat the way the zoom began: pushIn becomes holdInOut, spring
    // becomes smooth and the override is removed. Region, interpolation, manual centre and text
    // clarity are inherited.
    TimelineZoomSegment expectedRight = segment;
    expectedRight.id = right.id;
    expectedRight.start = 3;
    expectedRight.rampStyle = TimelineZoomRampStyle::holdInOut;
    expectedRight.curve = TimelineZoomCurve::smooth;
    expectedRight.transitionDurationOverride.reset();
    expectedRight.generationProvenance->isUserEdited = true;
    expectedRight.cameraPath = {at3, at4};
    EXPECT_EQ(right, expectedRight);
    EXPECT_NE(right.id, segment.id);
    EXPECT_EQ(p.selectedZoomSegmentID, right.id);
}

TEST(TimelineSplitting, ZoomSegmentWithoutProvenanceGetsAManualOne) {
    auto f = makeEditorFixture();
    TimelineProject& p = f.project;
    const TimelineProject before = p;
    // The flag decides about the selection: true selects the right part, as in the test above,
    // while with false zoomSegments must be the only field that changes.
    ASSERT_TRUE(splitZoomSegment(p, f.zoomSegmentB, false, 14));
    EXPECT_EQ(changedFields(before, p), std::vector<std::string>{"zoomSegments"});
    EXPECT_EQ(spans(p.zoomSegments), (Spans{{2, 6}, {12, 14}, {14, 16}}));
    // Both parts receive the new provenance, not just the inserted one. Everything except
    // isUserEdited is left at its default.
    const TimelineZoomGenerationProvenance manual{.isUserEdited = true};
    EXPECT_EQ(p.zoomSegments[1].generationProvenance, manual);
    EXPECT_EQ(p.zoomSegments[2].generationProvenance, manual);
    // The untouched segment keeps having no provenance.
    EXPECT_FALSE(p.zoomSegments[0].generationProvenance);
}

TEST(TimelineSplitting, ZoomSegmentSplitRefusedWithinEightyMillisecondsOfAnEnd) {
    auto f = makeEditorFixture();  // zoom segment A is 2…6
    const TimelineProject before = f.project;
    // 2.05 and 5.95 are 0.05 s from an end, 2.0 and 6.0 lie on one, and 1.0 and 7.0 are outside.
    // The margin is smaller than for clips: 2.1, only 0.1 s after the start, is accepted at the
    // end of this test.
    for (double t : {2.05, 2.0, 5.95, 6.0, 1.0, 7.0}) {
        SCOPED_TRACE(t);
        EXPECT_FALSE(splitZoomSegment(f.project, f.zoomSegmentA, true, t));
        // One project serves all the rows, which works only because each refused split leaves it
        // unchanged.
        EXPECT_EQ(f.project, before);
    }
    EXPECT_FALSE(splitZoomSegment(f.project, fixtureID(250), true, 4));
    EXPECT_TRUE(splitZoomSegment(f.project, f.zoomSegmentA, true, 2.1));
}

TEST(TimelineSplitting, MarkingUserEdited) {
    auto f = makeEditorFixture();
    TimelineProject& p = f.project;
    const TimelineProject before = p;
    // The fixture has two zoom segments, so 2 is one past the last index and -1 is below the
    // first. Both are answered with false instead of being used to reach an element.
    EXPECT_FALSE(markZoomSegmentUserEdited(p, 2));
    EXPECT_FALSE(markZoomSegmentUserEdited(p, -1));
    EXPECT_EQ(p, before);

    EXPECT_TRUE(markZoomSegmentUserEdited(p, 1));
    EXPECT_EQ(p.zoomSegments[1].generationProvenance,
              TimelineZoomGenerationProvenance{.isUserEdited = true});
    // True means that something changed, so a repeated call on the same segment gives false.
    EXPECT_FALSE(markZoomSegmentUserEdited(p, 1));  // already marked

    // An existing provenance must keep its other values while only the last one turns to true. The
    // item is edited through update, whose callback receives it by reference.
    p.zoomSegments.update(0, [](auto& s) {
        s.generationProvenance = TimelineZoomGenerationProvenance{
            TimelineZoomGenerationKind::automatic, 2, "intent", "agentBeat:x", false};
    });
    EXPECT_TRUE(markZoomSegmentUserEdited(p, 0));
    EXPECT_EQ(p.zoomSegments[0].generationProvenance,
              (TimelineZoomGenerationProvenance{TimelineZoomGenerationKind::automatic, 2, "intent",
                                                "agentBeat:x", true}));
}

// ---- Everything at a time ----------------------------------------------------------------

TEST(TimelineSplitting, SplitAllClipsSplitsEveryTrackAndZoomSegmentAtTheTime) {
    auto f = makeEditorFixture();
    TimelineProject& p = f.project;
    // Both selected items span 14 and are cut. Their selections end up empty and don't move to a
    // right part, unlike with a single split in blade mode.
    p.selectedClipID = f.micClip;
    p.selectedZoomSegmentID = f.zoomSegmentB;
    const TimelineProject before = p;

    ASSERT_TRUE(splitAllClips(p, 14));
    EXPECT_EQ(changedFields(before, p),
              (std::vector<std::string>{"trackClips", "zoomSegments", "selectedClipID",
                                        "selectedZoomSegmentID"}));
    EXPECT_EQ(spans(clipsOfTrack(p, "microphone")), (Spans{{0, 14}, {14, 20}}));
    // The music clip 2…6 doesn't span 14 and stays whole, without keeping the other tracks from
    // being cut.
    EXPECT_EQ(spans(clipsOfTrack(p, "music")), (Spans{{2, 6}}));
    EXPECT_EQ(spans(clipsOfTrack(p, "screen")), (Spans{{0, 8}, {10, 14}, {14, 20}}));
    EXPECT_EQ(spans(clipsOfTrack(p, "webcam")), (Spans{{0, 14}, {14, 20}}));
    EXPECT_EQ(spans(p.zoomSegments), (Spans{{2, 6}, {12, 14}, {14, 16}}));
    EXPECT_FALSE(p.selectedClipID);
    EXPECT_FALSE(p.selectedZoomSegmentID);
}

TEST(TimelineSplitting, SplitAllClipsAtATimeOnlyAZoomSegmentSpans) {
    TimelineProject p;
    p.duration = 20;
    p.trackClips = {fixtureClip(fixtureID(1), "screen", 0, 8, 0, 8)};
    TimelineZoomSegment z;
    z.id = fixtureID(2);
    z.start = 10;
    z.end = 14;
    p.zoomSegments = {z};
    // The selected clip 0…8 isn't reached by a cut at 12, yet its selection is cleared. One cut
    // anywhere, here in the zoom segment 10…14, is enough for a true result and for clearing both
    // selections.
    p.selectedClipID = fixtureID(1);
    p.selectedZoomSegmentID = z.id;
    ASSERT_TRUE(splitAllClips(p, 12));
    EXPECT_EQ(p.trackClips.size(), 1u);
    EXPECT_EQ(spans(p.zoomSegments), (Spans{{10, 12}, {12, 14}}));
    EXPECT_FALSE(p.selectedClipID);
    EXPECT_FALSE(p.selectedZoomSegmentID);
}

TEST(TimelineSplitting, SplitAllClipsNearEveryEndSplitsNothing) {
    auto f = makeEditorFixture();
    TimelineProject& p = f.project;
    // Only the screen clip 0…8 and a zoom segment ending at 7.95 span 7.9, both too near
    // their ends to split.
    p.trackClips = {fixtureClip(f.screenClipA, "screen", 0, 8, 0, 8)};
    p.zoomSegments = {p.zoomSegments[0]};
    // At 7.9 the clip has about 0.1 s left and the zoom segment about 0.05 s, so each falls short
    // of its own margin. With a zoom end of 8 the remaining 0.1 s would be enough for a cut.
    p.zoomSegments.update(0, [](auto& s) { s.end = 7.95; });
    p.selectedClipID = f.screenClipA;
    p.selectedZoomSegmentID = f.zoomSegmentA;
    const TimelineProject before = p;
    // The selections must survive as well: they are cleared only when something was cut, which the
    // full comparison with the earlier copy confirms.
    EXPECT_FALSE(splitAllClips(p, 7.9));
    EXPECT_EQ(p, before);
    EXPECT_FALSE(splitAllClips(p, 9));  // the screen gap: nothing spans it
    EXPECT_EQ(p, before);
}

}  // namespace
}  // namespace vexelo

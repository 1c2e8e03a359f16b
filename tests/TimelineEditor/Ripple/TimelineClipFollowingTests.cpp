/*
 * Checks what happens to timed data when a clip on the timeline is trimmed or moved: the lanes
 * recorded with the screen follow a screen clip, subtitles and transcript words follow a
 * microphone clip. Both functions under test take the project, the clip with its old times and the
 * new times, and they return false when nothing had to follow. They leave the clip itself alone,
 * so they have to run while its old times are still at hand. The tests use either a small 60 s
 * project, whose numbers can be followed by hand, or the shared editor fixture, which fills many
 * lanes at once.
 */
#include <gtest/gtest.h>

#include "EditorFixtures.h"
#include "Vexelo/TimelineEditor/Ripple/TimelineClipFollowing.h"

namespace vexelo {
namespace {

using fixtures::changedFields;
using fixtures::findByID;
using fixtures::fixtureClip;
using fixtures::fixtureID;
using fixtures::fixtureTrack;
using fixtures::makeEditorFixture;
using fixtures::spans;
using fixtures::times;
using Spans = std::vector<std::pair<double, double>>;
using Times = std::vector<double>;
using Fields = std::vector<std::string>;

TimelineClickEvent click(double t) {
    return TimelineClickEvent{t, 0.5, 0.5};
}

TimelineKeystrokeEvent key(double t) {
    TimelineKeystrokeEvent k;
    // The events need distinct identities, but the tests compare them by time alone, so a random
    // ID does no harm to the expected values.
    k.id = Uuid::random();
    k.t = t;
    return k;
}

// A 60 s project with a screen clip 4…10, a microphone clip 20…30 and a music clip.
TimelineProject clipProject() {
    TimelineProject p;
    // The 60 s end matters beyond setup: subtitles pushed past it are cut back to it in the test
    // that moves them off the project.
    p.sourceDuration = p.duration = p.outPoint = 60;
    p.tracks = {fixtureTrack("screen", TimelineTrackKind::screencast),
                fixtureTrack("microphone", TimelineTrackKind::audio, "Microphone"),
                fixtureTrack("music", TimelineTrackKind::audio, "Music")};
    // The IDs 1, 2 and 3 are what clip() looks up. The microphone and music clips share the span
    // 20 to 30, so a difference in how they behave can't come from their times.
    p.trackClips = {fixtureClip(fixtureID(1), "screen", 4, 10, 0, 6),
                    fixtureClip(fixtureID(2), "microphone", 20, 30, 0, 10),
                    fixtureClip(fixtureID(3), "music", 20, 30, 0, 10)};
    return p;
}

// The ID has to exist in the project, because the lookup result is dereferenced unchecked. The
// reference points into trackClips and would dangle if that vector were reallocated. The
// const_cast gives findByID the mutable vector it is called with elsewhere; nothing is written
// through it here.
const TimelineTrackClip& clip(const TimelineProject& p, std::uint8_t n) {
    return *findByID(const_cast<TimelineProject&>(p).trackClips, fixtureID(n));
}

// ---- Lanes following a screen clip -------------------------------------------------------

TEST(TimelineClipFollowing, TrimmingAScreenClipLiftsTheTrimmedSpan) {
    struct Case {
        const char* name;
        TimelineClipEditMode mode;
        double newStart;
        double newEnd;
        Times clicks;
    };
    // The lifted span includes its start and excludes its end. Trimming the start from 4 to 5
    // removes the clicks at 4 and 4.9 but keeps 5; trimming the end from 10 to 9 removes 9 and 9.5
    // but keeps 10. Extending the start to 3 uncovers no old content, so all six clicks stay.
    const Case cases[] = {
        {"start in to 5", TimelineClipEditMode::trimStart, 5, 10, {5, 9, 9.5, 10}},
        {"end in to 9", TimelineClipEditMode::trimEnd, 4, 9, {4, 4.9, 5, 10}},
        {"start out to 3", TimelineClipEditMode::trimStart, 3, 10, {4, 4.9, 5, 9, 9.5, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TimelineProject p = clipProject();
        p.clickEvents = {click(4), click(4.9), click(5), click(9), click(9.5), click(10)};
        // The zoom begins before the clip and ends inside it. Lifting 4 to 5 takes its tail and
        // leaves 3 to 4, while lifting 9 to 10 doesn't reach it.
        TimelineZoomSegment zoom;
        zoom.id = fixtureID(7);
        zoom.start = 3;
        zoom.end = 4.5;
        p.zoomSegments = {zoom};
        // The clip passed in still reads 4 to 10, and the new edges come as separate arguments.
        // The trimmed span is the difference between the two, so a clip that had already been
        // updated would leave nothing to lift.
        syncLanesWithScreenClipEdit(p, clip(p, 1), c.mode, c.newStart, c.newEnd);
        EXPECT_EQ(times(p.clickEvents), c.clicks);
        // Nothing after the clip moves; a zoom across the trimmed start is cut back, id kept.
        const double zoomEnd =
            c.mode == TimelineClipEditMode::trimStart && c.newStart > 4 ? 4 : 4.5;
        EXPECT_EQ(spans(p.zoomSegments), (Spans{{3, zoomEnd}}));
        EXPECT_EQ(p.zoomSegments.front().id, fixtureID(7));
    }
}

TEST(TimelineClipFollowing, MovingAScreenClipCarriesItsLanes) {
    TimelineProject p = clipProject();
    p.keystrokeEvents = {key(6), key(12), key(15)};
    TimelineAnnotation annotation;
    annotation.id = fixtureID(8);
    annotation.startTime = 5;
    annotation.endTime = 7;
    p.annotations = {annotation};
    const TimelineProject before = p;
    // The clip goes from 4 to 14, so its content shifts by 10 and the annotation at 5 to 7 lands
    // at 15 to 17. The destination 14 to 20 is emptied of what it held before.
    syncLanesWithScreenClipEdit(p, clip(p, 1), TimelineClipEditMode::move, 14, 20);
    // 6 moves to 16; 15 lay in the destination and goes; 12 stays.
    EXPECT_EQ(times(p.keystrokeEvents), (Times{12, 16}));
    EXPECT_EQ(spans(p.annotations), (Spans{{15, 17}}));
    // The clip itself is the reducer's; only the lanes changed.
    EXPECT_EQ(changedFields(before, p), (Fields{"keystrokeEvents", "annotations"}));
}

TEST(TimelineClipFollowing, MovingAScreenClipOfTheFixtureCarriesEveryLaneOverIt) {
    auto f = makeEditorFixture();
    // The project is lengthened to 40 so that the destination, 24 to 34, lies fully inside it.
    f.project.duration = f.project.outPoint = 40;
    const TimelineProject before = f.project;
    // Taken as a copy, so the old times don't depend on the project that the call is changing.
    const TimelineTrackClip old = *findByID(f.project.trackClips, f.screenClipB);  // 10…20
    syncLanesWithScreenClipEdit(f.project, old, TimelineClipEditMode::move, 24, 34);
    const TimelineProject& p = f.project;
    // The shift is 14 for all lanes. An expected time from 24 up to 34 is an old time plus 14,
    // such as the cursor sample at 33.5, which was at 19.5. Times before 10 lie ahead of the clip
    // and stay as they were.
    EXPECT_EQ(times(p.activityPoints), (Times{1, 6, 25, 30}));
    EXPECT_EQ(times(p.cursorSamples), (Times{0, 5, 24, 29, 33.5}));
    EXPECT_EQ(times(p.clickEvents), (Times{5.5, 26.5}));
    EXPECT_EQ(times(p.scrollEvents), (Times{7, 28}));
    EXPECT_EQ(times(p.keystrokeEvents), (Times{3, 27}));
    EXPECT_EQ(times(p.contextEvents), (Times{0, 24}));
    EXPECT_EQ(times(p.ideEvents), (Times{2, 26}));
    // Nothing in this lane lies over 10 to 20, so it is untouched and missing from the list of
    // changed fields at the end. The same goes for the zoom keyframes and the annotations.
    EXPECT_EQ(spans(p.cursorVisibilitySegments), (Spans{{6, 8}}));
    EXPECT_EQ(times(p.zoomKeyframes), (Times{3}));
    EXPECT_EQ(spans(p.zoomSegments), (Spans{{2, 6}, {26, 30}}));
    EXPECT_EQ(spans(p.punch3DSegments), (Spans{{27, 29}}));
    EXPECT_EQ(spans(p.annotations), (Spans{{4, 9}}));
    EXPECT_EQ(spans(p.visualAssets), (Spans{{25, 29}}));
    EXPECT_EQ(times(p.chapters), (Times{0, 26}));
    // An event of zero length is carried as a point: the one at 30 was at 16 and still starts and
    // ends at the same time.
    EXPECT_EQ(spans(p.agentEvents), (Spans{{1, 1}, {24, 28}, {30, 30}}));
    EXPECT_EQ(spans(p.redactionDetections), (Spans{{5, 7}, {27, 30}}));
    EXPECT_EQ(spans(p.textReplacementOverlays), (Spans{{24, 26}}));
    // The webcam's switches and layouts and the browser events over the clip go with it.
    EXPECT_EQ(times(p.webcamPresentationSegments), (Times{0, 24}));
    EXPECT_EQ(times(p.webcamStyleKeyframes), (Times{0, 26}));
    EXPECT_EQ(spans(p.webcamLayoutSegments), (Spans{{2, 5}, {28, 32}}));
    EXPECT_EQ(times(p.browserEvents), (Times{4, 28}));
    // The subtitles and suggestions keep their times.
    EXPECT_EQ(changedFields(before, p),
              (Fields{"zoomSegments", "punch3DSegments", "activityPoints",
                      "webcamPresentationSegments", "webcamStyleKeyframes", "webcamLayoutSegments",
                      "keystrokeEvents", "contextEvents", "ideEvents", "browserEvents",
                      "agentEvents", "chapters", "cursorSamples", "clickEvents", "scrollEvents",
                      "visualAssets", "redactionDetections", "textReplacementOverlays"}));
}

TEST(TimelineClipFollowing, EditsOfOtherClipsLeaveTheLanes) {
    auto f = makeEditorFixture();
    const TimelineProject before = f.project;
    const auto& mic = *findByID(f.project.trackClips, f.micClip);
    EXPECT_FALSE(syncLanesWithScreenClipEdit(f.project, mic, TimelineClipEditMode::move, 5, 25));
    EXPECT_FALSE(
        syncLanesWithScreenClipEdit(f.project, mic, TimelineClipEditMode::trimStart, 5, 20));
    // The kind of a clip comes from its track, found through trackID. With no such track the clip
    // can't count as a screen clip, and the edit is turned down.
    TimelineTrackClip orphan = mic;
    orphan.trackID = "nowhere";
    EXPECT_FALSE(
        syncLanesWithScreenClipEdit(f.project, orphan, TimelineClipEditMode::trimEnd, 0, 10));
    // A move by no more than 0.0001 s is no move.
    const auto& screen = *findByID(f.project.trackClips, f.screenClipB);
    // The shift here is 0.00005 s, half of the tolerance.
    EXPECT_FALSE(syncLanesWithScreenClipEdit(f.project, screen, TimelineClipEditMode::move,
                                             10.00005, 20.00005));
    // One comparison covers all four calls, since they ran on the same project and none of them
    // may leave a trace.
    EXPECT_EQ(f.project, before);
}

// ---- Subtitles following a microphone clip -----------------------------------------------

TEST(TimelineClipFollowing, SubtitlesMoveWithAMicrophoneClip) {
    TimelineProject p = clipProject();
    // The clip moves from 20 to 25, a shift of 5. A segment that overlaps it moves whole, even if
    // it starts earlier: 18 to 22 becomes 23 to 27. An overlap of just 0.00005 s counts as
    // touching, and those two segments stay.
    p.subtitleSegments = {TimelineSubtitleSegment{fixtureID(10), 18, 22, "across the start"},
                          TimelineSubtitleSegment{fixtureID(11), 24, 26, "inside"},
                          TimelineSubtitleSegment{fixtureID(12), 19, 20.00005, "touching"},
                          TimelineSubtitleSegment{fixtureID(13), 29.99995, 31, "touching"},
                          TimelineSubtitleSegment{fixtureID(14), 40, 41, "later"}};
    p.transcriptWords = {TimelineTranscriptWord{fixtureID(20), 24, 25, "in"},
                         TimelineTranscriptWord{fixtureID(21), 35, 36, "out"}};
    ASSERT_TRUE(moveSubtitlesWithClip(p, clip(p, 2), 25));
    // The result is ordered by start time. Unlike the lanes under a screen clip, subtitles already
    // in the destination are kept: the segment at 29.99995 remains and now overlaps the one moved
    // to 29 to 31.
    EXPECT_EQ(spans(p.subtitleSegments),
              (Spans{{19, 20.00005}, {23, 27}, {29, 31}, {29.99995, 31}, {40, 41}}));
    EXPECT_EQ(spans(p.transcriptWords), (Spans{{29, 30}, {35, 36}}));
}

TEST(TimelineClipFollowing, SubtitlesMovedOffTheProjectCollapseAndGo) {
    TimelineProject p = clipProject();
    p.subtitleSegments = {TimelineSubtitleSegment{fixtureID(10), 20, 21, "first"},
                          TimelineSubtitleSegment{fixtureID(11), 28, 30, "last"}};
    // The selected segment is the one the first move will remove, so the test can check that the
    // selection is cleared along with it.
    p.selectedSubtitleSegmentID = fixtureID(10);
    // Copied before the first move, so both directions start from the same two segments.
    TimelineProject later = p;

    // Moved 25 s earlier: the first segment ends at 0 and goes; the last starts at 3.
    ASSERT_TRUE(moveSubtitlesWithClip(p, clip(p, 2), -5));
    // The shift is -25. The segment at 20 to 21 would land at -5 to -4, is clamped to zero length
    // at 0 and dropped; the one at 28 to 30 lands at 3 to 5.
    EXPECT_EQ(spans(p.subtitleSegments), (Spans{{3, 5}}));
    EXPECT_FALSE(p.selectedSubtitleSegmentID);

    // Moved 32 s later on a 60 s project: the last one collapses at the project's end.
    ASSERT_TRUE(moveSubtitlesWithClip(later, clip(later, 2), 52));
    // The shift is 32. The segment at 20 to 21 fits at 52 to 53, while 28 to 30 would become 60 to
    // 62 and has no length left once cut at 60.
    EXPECT_EQ(spans(later.subtitleSegments), (Spans{{52, 53}}));
}

TEST(TimelineClipFollowing, OnlyAMicrophoneClipCarriesSubtitles) {
    TimelineProject p = clipProject();
    // The segment lies under both the microphone and the music clip, so the music clip's refusal
    // comes from its track and not from a lack of overlap.
    p.subtitleSegments = {TimelineSubtitleSegment{fixtureID(10), 22, 24, "x"}};
    const TimelineProject before = p;
    EXPECT_FALSE(moveSubtitlesWithClip(p, clip(p, 3), 25));        // music
    EXPECT_FALSE(moveSubtitlesWithClip(p, clip(p, 1), 25));        // screen
    EXPECT_FALSE(moveSubtitlesWithClip(p, clip(p, 2), 20.00005));  // too small a move
    EXPECT_EQ(p, before);
}

}  // namespace
}  // namespace vexelo

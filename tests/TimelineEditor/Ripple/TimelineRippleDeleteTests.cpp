/*
 * Pins what rippleDeleteRange does to a project: it takes a stretch of time out of the clip tracks
 * and the timed lanes, moves later content earlier and adapts the duration, out point and
 * playhead. The tests build a small project by hand or take the shared fixture, run a cut and
 * compare spans, times and ids with numbers worked out beforehand. Copies taken before a call show
 * which fields it changed, or that a refused call changed nothing. The last tests call
 * splitClipTracks directly, the step that divides clips at a given time without moving them.
 */
#include <gtest/gtest.h>

#include "EditorFixtures.h"
#include "Vexelo/TimelineEditor/Ripple/TimelineRippleDelete.h"

namespace vexelo {
namespace timeline_ripple_delete_tests {

using fixtures::changedFields;
using fixtures::clipsOfTrack;
using fixtures::findByID;
using fixtures::fixtureClip;
using fixtures::fixtureID;
using fixtures::fixtureTrack;
using fixtures::makeEditorFixture;
using fixtures::spans;
using fixtures::times;
using fixtures::unsortedLanes;
using Spans = std::vector<std::pair<double, double>>;
using Times = std::vector<double>;
using Fields = std::vector<std::string>;

// Spans come in the order of the clip list, not sorted by start, so the expectations also pin
// where a split puts its new part. Clips are picked by track id alone; the track itself need not
// be in p.tracks, which the "ghost" clip below relies on.
Spans clipSpans(const TimelineProject& p, const std::string& trackID) {
    return spans(clipsOfTrack(p, trackID));
}

// A 10 s project: one screen clip 0…10 and keystrokes every second.
TimelineProject tenSeconds() {
    TimelineProject p;
    // The out point starts at the very end, so a cut carries it along with the duration unless a
    // test sets another one first.
    p.sourceDuration = p.duration = p.outPoint = 10;
    p.tracks = {fixtureTrack("screen", TimelineTrackKind::screencast)};
    p.trackClips = {fixtureClip(fixtureID(1), "screen", 0, 10, 0, 10)};
    std::vector<TimelineKeystrokeEvent> keys;
    for (int t = 0; t < 10; ++t) {
        TimelineKeystrokeEvent k;
        // Ids from 100 up keep the keystrokes apart from the clips, which the tests number from 1.
        k.id = fixtureID(static_cast<std::uint8_t>(100 + t));
        k.t = t;
        keys.push_back(k);
    }
    p.keystrokeEvents = keys;
    return p;
}

TEST(TimelineRippleDeleteRange, EveryLaneOfTheFixtureLosesTheRange) {
    auto f = makeEditorFixture();
    const TimelineProject before = f.project;
    // The cut takes 5 s: a time from 11 on becomes t - 5, and a span reaching into 6…11 keeps just
    // the part outside. The screen clip 10…20, for example, loses 10…11 and ends up at 6…15.
    ASSERT_TRUE(rippleDeleteRange(f.project, 6, 11));
    const TimelineProject& p = f.project;

    EXPECT_EQ(clipSpans(p, "screen"), (Spans{{0, 6}, {6, 15}}));
    EXPECT_EQ(clipSpans(p, "microphone"), (Spans{{0, 6}, {6, 15}}));
    EXPECT_EQ(clipSpans(p, "webcam"), (Spans{{0, 6}, {6, 15}}));
    EXPECT_EQ(clipSpans(p, "music"), (Spans{{2, 6}}));
    // The screen clip that starts at 11 after the cut shows the recording from 11.
    EXPECT_EQ(clipsOfTrack(p, "screen")[1].sourceStart, 11);

    // For single times the range includes its start but not its end: of 1, 6, 11 and 16 the 6
    // goes, while 11 moves to 6 and 16 to 11.
    EXPECT_EQ(times(p.activityPoints), (Times{1, 6, 11}));
    EXPECT_EQ(times(p.cursorSamples), (Times{0, 5, 10, 14.5}));
    EXPECT_EQ(times(p.clickEvents), (Times{5.5, 7.5}));
    EXPECT_EQ(times(p.scrollEvents), (Times{9}));
    EXPECT_EQ(times(p.keystrokeEvents), (Times{3, 8}));
    EXPECT_EQ(times(p.contextEvents), (Times{0}));
    EXPECT_EQ(times(p.ideEvents), (Times{2, 7}));
    EXPECT_EQ(times(p.browserEvents), (Times{4, 9}));
    // The one hidden-cursor span, 6…8, lies wholly inside the range, so nothing of it remains.
    EXPECT_TRUE(p.cursorVisibilitySegments.empty());

    EXPECT_EQ(times(p.zoomKeyframes), (Times{3}));
    EXPECT_EQ(spans(p.zoomSegments), (Spans{{2, 6}, {7, 11}}));
    EXPECT_EQ(spans(p.punch3DSegments), (Spans{{8, 10}}));
    EXPECT_EQ(spans(p.annotations), (Spans{{4, 6}}));
    EXPECT_EQ(spans(p.visualAssets), (Spans{{6, 10}}));
    EXPECT_EQ(times(p.chapters), (Times{0, 7}));
    // The middle event ran 10…14; its first second is cut away and the rest lands at 6…9. Events
    // without a length keep start and end equal after the move.
    EXPECT_EQ(spans(p.agentEvents), (Spans{{1, 1}, {6, 9}, {11, 11}}));

    EXPECT_EQ(spans(p.subtitleSegments), (Spans{{1, 3}, {10, 12}}));
    EXPECT_EQ(spans(p.transcriptWords), (Spans{{1, 2}, {2, 3}, {10, 12}}));
    EXPECT_EQ(times(p.webcamPresentationSegments), (Times{0}));
    EXPECT_EQ(times(p.webcamStyleKeyframes), (Times{0, 7}));
    EXPECT_EQ(spans(p.webcamLayoutSegments), (Spans{{2, 5}, {9, 13}}));
    EXPECT_EQ(spans(p.autoEditSuggestions), (Spans{{11, 13}}));

    // The privacy items keep covering their frames: what lay in the range is gone with it.
    EXPECT_EQ(spans(p.redactionDetections), (Spans{{5, 6}, {8, 11}}));
    EXPECT_EQ(spans(p.textReplacementOverlays), (Spans{{6, 7}}));

    EXPECT_EQ(p.duration, 15);
    EXPECT_EQ(p.outPoint, 15);
    // The playhead already stood at 6, the start of the cut, and stays; that is why it is missing
    // from the changed fields below.
    EXPECT_EQ(p.playhead, 6);
    EXPECT_TRUE(unsortedLanes(p).empty());
    // The comparison is exact in both directions: a lane the cut forgets and a field it touches
    // needlessly both fail here. The zoom keyframes are absent because their single time, 3, lies
    // before the range.
    EXPECT_EQ(changedFields(before, p), (Fields{"duration",
                                                "outPoint",
                                                "trackClips",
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
                                                "autoEditSuggestions",
                                                "redactionDetections",
                                                "textReplacementOverlays"}));
}

TEST(TimelineRippleDeleteRange, TheRangeIsBroughtIntoTheProject) {
    struct Case {
        const char* name;
        double start;
        double end;
        bool removed;
        Times keys;
        double duration;
    };
    // Ends outside the project are clamped first: -3…2 becomes 0…2 and removes 2 s, 7…50 becomes
    // 7…10 and leaves 7 s. The minimum length of 0.08 s is inclusive. A backwards range is
    // refused, not swapped. With 5…5.08 the key at 5 goes and the key at 6 lands at 5.92.
    const Case cases[] = {
        {"before the start", -3, 2, true, {0, 1, 2, 3, 4, 5, 6, 7}, 8},
        {"past the end", 7, 50, true, {0, 1, 2, 3, 4, 5, 6}, 7},
        {"shorter than 0.08 s", 5, 5.079, false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 10},
        {"exactly 0.08 s", 5, 5.08, true, {0, 1, 2, 3, 4, 5 - 0.08 + 1, 6.92, 7.92, 8.92}, 9.92},
        {"backwards", 6, 4, false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TimelineProject p = tenSeconds();
        const TimelineProject before = p;
        EXPECT_EQ(rippleDeleteRange(p, c.start, c.end), c.removed);
        const Times keys = times(p.keystrokeEvents);
        // The size is asserted before the loop because the loop indexes both lists. The values get
        // a tolerance since subtracting 0.08 is not exact in binary.
        ASSERT_EQ(keys.size(), c.keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_NEAR(keys[i], c.keys[i], 1e-9);
        EXPECT_NEAR(p.duration, c.duration, 1e-9);
        if (!c.removed) {
            // A refusal has to leave the whole project equal, not just its keystrokes and
            // duration.
            EXPECT_EQ(p, before);
        }
    }
}

TEST(TimelineRippleDeleteRange, ClipsAtTheEdgesOfTheRange) {
    TimelineProject p = tenSeconds();
    p.trackClips = {fixtureClip(fixtureID(1), "screen", 0, 2, 0, 2),
                    fixtureClip(fixtureID(2), "screen", 2, 4, 2, 4),
                    fixtureClip(fixtureID(3), "screen", 4, 10, 4, 10)};
    ASSERT_TRUE(rippleDeleteRange(p, 2, 4));
    // Ending exactly at the start: stays; exactly the range: removed; starting at its end: moved.
    EXPECT_EQ(clipSpans(p, "screen"), (Spans{{0, 2}, {2, 8}}));
    // The ids tell the two survivors apart from new parts: the clip now at 2…8 is the old third
    // clip, moved 2 s, and not a remainder of the second.
    EXPECT_EQ(p.trackClips[0].id, fixtureID(1));
    EXPECT_EQ(p.trackClips[1].id, fixtureID(3));
}

TEST(TimelineRippleDeleteRange, AClipTooShortToSplitLosesOnlyItsPartInTheRange) {
    // The split refuses to cut 0.1 s off the first clip; left whole, it would keep frames every
    // other lane lost and the moved clip would overlap it.
    TimelineProject p = tenSeconds();
    p.trackClips = {fixtureClip(fixtureID(1), "screen", 0, 5.1, 0, 5.1),
                    fixtureClip(fixtureID(2), "screen", 5.1, 10, 5.1, 10)};
    ASSERT_TRUE(rippleDeleteRange(p, 5, 7));
    const auto clips = clipsOfTrack(p, "screen");
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0].id, fixtureID(1));
    EXPECT_EQ(clips[0].end, 5);
    // The source end takes a tolerance, unlike the timeline end above, which has to be exactly 5
    // so that the moved clip meets it without a gap or an overlap.
    EXPECT_NEAR(clips[0].sourceEnd, 5, 1e-12);
    EXPECT_EQ(clips[1].start, 5);
    EXPECT_EQ(clips[1].end, 8);
    // The second clip loses 5.1…7 and its remainder 7…10 moves to 5…8. Its source start must stay
    // at 7, otherwise the moved picture would show other frames.
    EXPECT_EQ(clips[1].sourceStart, 7);
}

TEST(TimelineRippleDeleteRange, OnlyClipTracksAreCut) {
    TimelineProject p = tenSeconds();
    p.tracks.push_back(fixtureTrack("voice", TimelineTrackKind::audio, "Microphone"));
    p.tracks.push_back(fixtureTrack("overlays", TimelineTrackKind::overlays));
    p.trackClips.push_back(fixtureClip(fixtureID(2), "voice", 0, 10, 0, 10));
    p.trackClips.push_back(fixtureClip(fixtureID(3), "overlays", 3, 6, 0, 3));
    // No track has the id "ghost", so this clip belongs to no clip track and has to be left as it
    // is.
    p.trackClips.push_back(fixtureClip(fixtureID(4), "ghost", 3, 6, 0, 3));
    ASSERT_TRUE(rippleDeleteRange(p, 2, 4));
    EXPECT_EQ(clipSpans(p, "screen"), (Spans{{0, 2}, {2, 8}}));
    EXPECT_EQ(clipSpans(p, "voice"), (Spans{{0, 2}, {2, 8}}));
    // Both clips overlap the range 2…4 and would change if the cut went by time alone.
    EXPECT_EQ(clipSpans(p, "overlays"), (Spans{{3, 6}}));
    EXPECT_EQ(clipSpans(p, "ghost"), (Spans{{3, 6}}));

    // Without any clip track the lanes still lose the range and the length follows.
    TimelineProject q = tenSeconds();
    // With the track list empty the screen clip is in the same position as the "ghost" clip above,
    // and the cut must still report success.
    q.tracks.clear();
    q.outPoint = 10;
    ASSERT_TRUE(rippleDeleteRange(q, 2, 4));
    EXPECT_EQ(clipSpans(q, "screen"), (Spans{{0, 10}}));
    EXPECT_EQ(times(q.keystrokeEvents), (Times{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(q.duration, 10);  // the untouched clip still reaches 10
}

TEST(TimelineRippleDeleteRange, TransitionsOfRemovedClipsAreLeftToTheReducer) {
    TimelineProject p = tenSeconds();
    p.trackClips = {fixtureClip(fixtureID(1), "screen", 0, 3, 0, 3),
                    fixtureClip(fixtureID(2), "screen", 3, 10, 3, 10)};
    TimelineClipTransition transition;
    transition.id = fixtureID(9);
    transition.trackID = "screen";
    transition.leadingClipID = fixtureID(1);
    transition.trailingClipID = fixtureID(2);
    p.clipTransitions = {transition};
    // The range matches the first clip exactly, so the clip is removed whole and the second one
    // moves from 3…10 to 0…7.
    ASSERT_TRUE(rippleDeleteRange(p, 0, 3));
    EXPECT_EQ(clipSpans(p, "screen"), (Spans{{0, 7}}));
    // The transition survives although its leading clip is gone. Code that calls rippleDeleteRange
    // directly has to deal with such leftovers itself.
    EXPECT_EQ(p.clipTransitions.size(), 1u);
}

TEST(TimelineRippleDeleteRange, TheOutPointFollowsTheEndOnlyWhenItSatThere) {
    TimelineProject atEnd = tenSeconds();
    // An out point 0.0005 s short of the end still counts as standing there. It snaps to the new
    // end, 8, and is not shifted to 7.9995.
    atEnd.outPoint = 9.9995;
    ASSERT_TRUE(rippleDeleteRange(atEnd, 2, 4));
    EXPECT_EQ(atEnd.duration, 8);
    EXPECT_EQ(atEnd.outPoint, 8);

    TimelineProject inside = tenSeconds();
    inside.outPoint = 6;
    inside.playhead = 9;
    ASSERT_TRUE(rippleDeleteRange(inside, 2, 4));
    EXPECT_EQ(inside.duration, 8);
    // The out point keeps its time, not its content: what was shown at 6 now plays at 4.
    EXPECT_EQ(inside.outPoint, 6);
    // Moving with the content would give 7; limiting the old 9 to the new duration gives 8.
    EXPECT_EQ(inside.playhead, 8);  // pulled in, not moved with the content
}

TEST(TimelineRippleDeleteRange, SplittingTheClipTracksAndTheirIDs) {
    TimelineProject p = tenSeconds();
    p.tracks.push_back(fixtureTrack("music", TimelineTrackKind::audio, "Music"));
    p.tracks.push_back(fixtureTrack("zoom", TimelineTrackKind::zoom));
    p.trackClips.push_back(fixtureClip(fixtureID(2), "music", 0, 10, 0, 10));
    p.trackClips.push_back(fixtureClip(fixtureID(3), "zoom", 0, 10, 0, 10));
    // Cutting this clip at 5 would leave a part of 0.1 s, which is too short, so it must come
    // through the split whole.
    p.trackClips.push_back(fixtureClip(fixtureID(4), "music", 4.9, 5.2, 0, 0.3));
    p.selectedClipID = fixtureID(1);
    // The zoom track is left out although it holds a clip: membership depends on the kind of the
    // track, not on its clips.
    EXPECT_EQ(clipTrackIDs(p), (std::set<std::string>{"music", "screen"}));
    ASSERT_TRUE(splitClipTracks(p, 5));
    EXPECT_EQ(clipSpans(p, "screen"), (Spans{{0, 5}, {5, 10}}));
    // The new part 5…10 stands right after the part it was split from, ahead of the short clip
    // that was added later.
    EXPECT_EQ(clipSpans(p, "music"), (Spans{{0, 5}, {5, 10}, {4.9, 5.2}}));
    EXPECT_EQ(clipSpans(p, "zoom"), (Spans{{0, 10}}));
    EXPECT_EQ(p.selectedClipID, fixtureID(1));
    // A second split at 5 finds a seam in both long clips and the same refusal in the short one,
    // so it reports no change.
    EXPECT_FALSE(splitClipTracks(p, 5));
}

// A cut splits at both of its ends at once; it must leave what one split after the other
// leaves, and copy a clip list it shares with an undo snapshot once, with room for every part.
TEST(TimelineRippleDeleteRange, SplitsAtBothEndsAsOneAfterTheOther) {
    struct Row {
        const char* name;
        std::vector<std::pair<double, double>> screen;
        double first;
        double second;
    };
    // The rows differ in which clip the second time hits. In the first it falls into the part the
    // first split has just made; a seam at 4 or the clip's end at 10 gives the screen track
    // nothing to cut there.
    const Row rows[] = {
        {"one clip across both", {{0, 10}}, 2, 5},
        {"each in its own clip", {{0, 4}, {4, 10}}, 2, 7},
        {"the first on a seam", {{0, 4}, {4, 10}}, 4, 7},
        {"the second at the end", {{0, 4}, {4, 10}}, 4, 10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TimelineProject p;
        p.sourceDuration = p.duration = p.outPoint = 10;
        p.tracks = {fixtureTrack("screen", TimelineTrackKind::screencast),
                    fixtureTrack("microphone", TimelineTrackKind::audio, "Microphone")};
        std::uint8_t id = 1;
        for (const auto& [start, end] : row.screen)
            p.trackClips.push_back(fixtureClip(fixtureID(id++), "screen", start, end, start, end));
        // The source runs 2 s ahead of the timeline here, so mixing up the two clocks shows: a
        // split at 2 must fall on source time 4. The clip also contains the first time of each
        // row, so the list grows in all four.
        p.trackClips.push_back(fixtureClip(fixtureID(id++), "microphone", 1, 9, 3, 11));

        TimelineProject oneByOne = p;
        // The results are stored separately because writing both calls into one || expression
        // would skip the second split once the first had changed something.
        const bool changedOneByOne = splitClipTracks(oneByOne, row.first);
        const bool changedSecond = splitClipTracks(oneByOne, row.second);
        // The copy has to be taken right before the call, so that p shares its clip list at the
        // moment it is split.
        const TimelineProject snapshot = p;
        EXPECT_EQ(splitClipTracks(p, row.first, row.second), changedOneByOne || changedSecond);
        // Comparing track by track leaves the order between tracks open. The ids of the parts are
        // not compared.
        for (const char* track : {"screen", "microphone"}) {
            SCOPED_TRACE(track);
            const auto clips = clipsOfTrack(p, track);
            const auto expected = clipsOfTrack(oneByOne, track);
            ASSERT_EQ(clips.size(), expected.size());
            for (std::size_t i = 0; i < clips.size(); ++i) {
                EXPECT_EQ(clips[i].start, expected[i].start);
                EXPECT_EQ(clips[i].end, expected[i].end);
                EXPECT_EQ(clips[i].sourceStart, expected[i].sourceStart);
                EXPECT_EQ(clips[i].sourceEnd, expected[i].sourceEnd);
            }
        }
        // A capacity equal to the size shows that room for all parts was reserved in one go;
        // growing part by part may leave spare room.
        if (p.trackClips.size() > snapshot.trackClips.size()) {
            EXPECT_EQ(p.trackClips.elements().capacity(), p.trackClips.size());
        }
        // The snapshot must still hold the screen clips of the row plus the one microphone clip,
        // so the split did not write into the shared list.
        EXPECT_EQ(snapshot.trackClips.size(), row.screen.size() + 1);
    }
}

}  // namespace timeline_ripple_delete_tests
}  // namespace vexelo

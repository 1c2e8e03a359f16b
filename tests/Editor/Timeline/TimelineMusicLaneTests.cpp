/*
 * Checks when the timeline shows a background music lane, how long it runs and where the music
 * file starts over, then where its row sits in the pane. Small builders make a project and a music
 * source. The first two tests put these through the span calculation and query the resulting span,
 * and the last passes the same source to the pane layout and reads row positions. The pane layout
 * takes the music as a separate optional argument, so the same project can be laid out with and
 * without it.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Vexelo/Editor/Timeline/TimelineMusicLane.h"
#include "Vexelo/Editor/Timeline/TimelinePaneLayout.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {
namespace timeline_music_lane_tests {
namespace {

using Times = std::vector<double>;

TimelineTrack laneTrack(std::string id, TimelineTrackKind kind) {
    TimelineTrack t;
    t.id = std::move(id);
    t.kind = kind;
    t.isVisible = true;
    return t;
}

// The in and out points are set apart from the duration, so a case can narrow the export range
// without shortening the project.
TimelineProject project(double duration, double in, double out) {
    TimelineProject p;
    p.duration = duration;
    p.inPoint = in;
    p.outPoint = out;
    return p;
}

// An empty duration stands for a file whose length has not been read yet, which is a different
// case from a length of 0.
TimelineMusicLaneSource dusk(std::optional<double> fileDuration) {
    return {"Dusk Tape", "Vexelo", fileDuration};
}

TEST(TimelineMusicLane, SpanFollowsTheExportRangeAndRepeatsWithTheFile) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        TimelineProject project;
        std::optional<TimelineMusicLaneSource> music;
        bool shown;
        // Compared only when shown is true; the cases without a lane fill them with 0.
        double start, end;
        bool loops;
        Times loopStarts;
    };
    // Repeats count from the in point: with 8 s of music from 2, the file starts again at 10 and
    // 18, and the next start, 26, lies past the end at 19. A 16 s file in a 16 s range gives no
    // repeat, since that one would fall right on the end. A missing, zero or NaN length still
    // shows the lane, but as one unbroken play.
    const Case cases[] = {
        {"no music", project(19, 0, 19), std::nullopt, false, 0, 0, false, {}},
        {"one play longer than the project", project(19, 0, 19), dusk(30), true, 0, 19, false, {}},
        {"a file exactly as long plays once", project(16, 0, 16), dusk(16), true, 0, 16, false, {}},
        {"repeats every file length", project(19, 0, 19), dusk(8), true, 0, 19, true, {8, 16}},
        {"starts at the in point", project(19, 2, 19), dusk(8), true, 2, 19, true, {10, 18}},
        {"ends at the out point", project(19, 2, 12), dusk(8), true, 2, 12, true, {10}},
        {"length not read yet", project(19, 0, 19), dusk(std::nullopt), true, 0, 19, false, {}},
        {"a file too short to play", project(19, 0, 19), dusk(0), true, 0, 19, false, {}},
        {"a length that is no number", project(19, 0, 19), dusk(nan), true, 0, 19, false, {}},
        {"an empty export range", project(19, 5, 5), dusk(8), false, 0, 0, false, {}},
        {"an empty project", project(0, 0, 0), dusk(8), false, 0, 0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<TimelineMusicLaneSpan> span = timelineMusicLaneSpan(c.project, c.music);
        // Must come before the span is read: a mismatch ends the test here, and the cases that
        // rightly have no span skip the rest.
        ASSERT_EQ(span.has_value(), c.shown);
        if (!span) continue;
        EXPECT_EQ(span->title, "Dusk Tape");
        EXPECT_DOUBLE_EQ(span->start, c.start);
        EXPECT_DOUBLE_EQ(span->end, c.end);
        EXPECT_EQ(span->loops(), c.loops);
        // The window is wider than any span in the table and the cap of 100 is far above the two
        // repeats at most, so this compares the full list.
        EXPECT_EQ(span->loopStartsBetween(0, 1e9, 100), c.loopStarts);
    }
}

TEST(TimelineMusicLane, RepeatsAskedForAPartOfTheSpanLandWhereTheFileStartsAgain) {
    const TimelineMusicLaneSpan span = *timelineMusicLaneSpan(project(3600, 2, 3600), dusk(8));
    // From the span's start, not from the part asked for: 2 + 8k.
    EXPECT_EQ(span.loopStartsBetween(100, 130, 100), (Times{106, 114, 122, 130}));
    // The last argument caps how many starts come back, and the earliest ones are kept.
    EXPECT_EQ(span.loopStartsBetween(100, 130, 2), (Times{106, 114}));
    EXPECT_EQ(span.loopStartsBetween(0, 1, 100), Times{});
    // 2 + 8 * 449 is 3594; the next start would be 3602, past the span's end at 3600, though the
    // window reaches 4000.
    EXPECT_EQ(span.loopStartsBetween(3590, 4000, 100), (Times{3594}));
    // A window whose end lies before its start gives an empty list.
    EXPECT_EQ(span.loopStartsBetween(130, 100, 100), Times{});
    // The length in the text is the span's own, 3600 - 2 = 3598 s, which reads as 59:58.
    EXPECT_EQ(timelineMusicLaneDescription(span),
              "Background music: Dusk Tape by Vexelo, from 2.0s for 59:58, starts again every "
              "8.0s");
}

// Screen, two audio lanes and subtitles: the music's row after the audio lanes, apart from the
// track rows.
TEST(TimelineMusicLane, RowLiesBelowTheAudioLanesAndIsNoTrackRow) {
    TimelineProject p = project(20, 0, 20);
    p.tracks = {laneTrack("subtitles", TimelineTrackKind::subtitles),
                laneTrack("mic", TimelineTrackKind::audio),
                laneTrack("screen", TimelineTrackKind::screencast),
                laneTrack("system", TimelineTrackKind::audio)};
    // The same project without music gives the baseline for how far the subtitles row is pushed
    // down.
    const TimelinePaneLayout without = makeTimelinePaneLayout(p, 1, 1000, 300);
    EXPECT_FALSE(without.musicRow);

    const TimelinePaneLayout pane = makeTimelinePaneLayout(p, 1, 1000, 300, {}, dusk(8));
    ASSERT_TRUE(pane.musicRow);
    ASSERT_EQ(pane.rows.size(), 4u);
    EXPECT_EQ(pane.rows[2].track.id, "system");
    EXPECT_EQ(pane.rows[3].track.id, "subtitles");
    // 26 + screen 40 + 4 + mic 40 + 4 + system 40 + 4.
    EXPECT_DOUBLE_EQ(pane.musicRow->top, 158);
    EXPECT_DOUBLE_EQ(pane.musicRow->height, 28);
    EXPECT_DOUBLE_EQ(pane.rows[3].top, 158 + 28 + 4);
    EXPECT_DOUBLE_EQ(pane.rows[3].top - without.rows[3].top, 28 + 4);
    EXPECT_DOUBLE_EQ(pane.musicRow->span.end, 20);

    // What is visible in its band is no track row.
    const TimelineClipIndex index(p);
    // The band asked for runs from 160 to 180, wholly inside the music row's 158 to 186, so the
    // range of track rows must come out empty.
    const TimelineVisibleLayout visible =
        visibleTimelineLayout(pane, p, index, 0, pane.musicRow->top + 2, 988, 20);
    EXPECT_EQ(visible.rowBegin, visible.rowEnd);

    // Without audio lanes it takes their place; with only lanes below it, the top.
    p.tracks = {laneTrack("subtitles", TimelineTrackKind::subtitles),
                laneTrack("screen", TimelineTrackKind::screencast)};
    TimelinePaneLayout shorter = makeTimelinePaneLayout(p, 1, 1000, 300, {}, dusk(8));
    ASSERT_TRUE(shorter.musicRow);
    EXPECT_DOUBLE_EQ(shorter.musicRow->top, 26 + 40 + 4);
    EXPECT_DOUBLE_EQ(shorter.rows[1].top, 26 + 40 + 4 + 28 + 4);
    p.tracks = {laneTrack("subtitles", TimelineTrackKind::subtitles)};
    shorter = makeTimelinePaneLayout(p, 1, 1000, 300, {}, dusk(8));
    ASSERT_TRUE(shorter.musicRow);
    EXPECT_DOUBLE_EQ(shorter.musicRow->top, 26);
    EXPECT_DOUBLE_EQ(shorter.rows[0].top, 26 + 28 + 4);
    // Hidden audio lanes leave it where they were: the music still plays.
    p.tracks = {laneTrack("screen", TimelineTrackKind::screencast),
                laneTrack("mic", TimelineTrackKind::audio)};
    p.tracks[1].isVisible = false;
    shorter = makeTimelinePaneLayout(p, 1, 1000, 300, {}, dusk(8));
    ASSERT_TRUE(shorter.musicRow);
    EXPECT_EQ(shorter.rows.size(), 1u);
    EXPECT_DOUBLE_EQ(shorter.musicRow->top, 26 + 40 + 4);
    // The music row ends at 70 + 28 = 98, yet the content height stays at the 300 passed in for
    // the pane.
    EXPECT_DOUBLE_EQ(shorter.contentHeight, 300);
}

}  // namespace
}  // namespace timeline_music_lane_tests
}  // namespace vexelo

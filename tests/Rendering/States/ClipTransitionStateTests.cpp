/*
 * Checks which transition, if any, ClipTransitionState::evaluate reports at a given time, and the
 * two helpers boundaryScreenClip and clipSourceTime. A transition is either a seam between two
 * adjoining clips or an intro or outro at the ends of the in-to-out range. Most tests start from
 * SeamProject, alter its project and evaluate it at times just inside and outside the expected
 * window. The cases also fix which transition wins where windows overlap and how stored durations,
 * colours and intensities are limited.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Rendering/States/ClipTransitionState.h"

namespace vexelo {
namespace clip_transition_state_tests {

// The first two times are on the timeline and the last two in the source, all in seconds. Each
// call makes a new id, so clips with equal ranges can still be told apart.
TimelineTrackClip clip(const std::string& track, double start, double end, double sourceStart,
                       double sourceEnd) {
    TimelineTrackClip c;
    c.id = Uuid::random();
    c.trackID = track;
    c.start = start;
    c.end = end;
    c.sourceStart = sourceStart;
    c.sourceEnd = sourceEnd;
    return c;
}

// Takes the track from the leading clip and does not check that the clips touch, so tests can also
// build seams that do not join.
TimelineClipTransition transition(const TimelineTrackClip& leading,
                                  const TimelineTrackClip& trailing, double duration) {
    TimelineClipTransition t;
    t.id = Uuid::random();
    t.trackID = leading.trackID;
    t.leadingClipID = leading.id;
    t.trailingClipID = trailing.id;
    t.kind = TimelineClipTransitionKind::dissolve;
    t.duration = duration;
    t.easing = TimelineAnnotationEasing::linear;
    t.intensity = 0.5;
    return t;
}

// Colour components 2 and -1 and intensity 3 lie outside 0 to 1 on purpose;
// BoundaryTransitionIsBuiltFromTheBoundary expects them to come out clamped.
TimelineBoundaryTransition boundary(TimelineBoundaryTransitionEdge edge, double duration) {
    TimelineBoundaryTransition b;
    b.edge = edge;
    b.kind = TimelineClipTransitionKind::dipColor;
    b.duration = duration;
    b.easing = TimelineAnnotationEasing::linear;
    b.direction = TimelineClipTransitionDirection::up;
    b.color = {2, 0.5, -1, 1};
    b.intensity = 3;
    return b;
}

// A screen track with clips A [0, 5] and B [5, 10] joined by a 1 s linear dissolve, and an
// audio track whose clip is never a boundary clip; the project runs from 0 to 10.
struct SeamProject {
    TimelineProject project;
    // The project receives copies of a and b. Changing f.a or f.b later has no effect on it until
    // the clip is stored in trackClips again.
    TimelineTrackClip a = clip("screen", 0, 5, 0, 5);
    TimelineTrackClip b = clip("screen", 5, 10, 10, 15);

    SeamProject() {
        TimelineTrack screen;
        screen.id = "screen";
        screen.kind = TimelineTrackKind::screencast;
        TimelineTrack audio;
        audio.id = "mic";
        audio.kind = TimelineTrackKind::audio;
        project.tracks = {screen, audio};
        // Tests address these by index: 0 is the audio clip, 1 is A and 2 is B. The audio clip
        // comes first and covers the whole range, so a search that ignored the track kind would
        // pick it.
        project.trackClips = {clip("mic", -1, 11, 0, 12), a, b};
        project.clipTransitions = {transition(a, b, 1)};
        // Longer than the project on purpose; the ClipSourceTime test uses it as the cap for clips
        // without a media path.
        project.sourceDuration = 20;
        project.duration = 10;
        project.inPoint = 0;
        project.outPoint = 10;
    }
};

// The 1 s window runs from 4.5 to 5.5 and includes both ends. Progress rises evenly across it,
// while dip climbs to 1 at the seam and falls back: at 4.75 progress is 0.25 and dip is 2 * 0.25 =
// 0.5.
TEST(ClipTransitionState, SeamWindowIsCentredOnTheSeam) {
    const SeamProject f;
    struct Row {
        const char* name;
        double t;
        // Empty when no transition is expected at that time.
        std::optional<double> progress;
        double dip;
    };
    const Row rows[] = {
        {"before the window", 4.49, std::nullopt, 0},
        {"window start", 4.5, 0, 0},
        {"quarter", 4.75, 0.25, 0.5},
        {"seam", 5, 0.5, 1},
        {"window end", 5.5, 1, 0},
        {"after the window", 5.51, std::nullopt, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto state = ClipTransitionState::evaluate(f.project, row.t);
        ASSERT_EQ(state.has_value(), row.progress.has_value());
        // The check above has already matched this row's expectation, so an empty state here is a
        // correct result with nothing more to compare.
        if (!state) continue;
        EXPECT_NEAR(state->progress, *row.progress, 1e-9);
        EXPECT_NEAR(state->easedProgress, *row.progress, 1e-9);
        EXPECT_NEAR(state->dip, row.dip, 1e-9);
        EXPECT_EQ(state->seamTime, 5);
        // Empty for a seam between two clips; intro and outro states set it.
        EXPECT_FALSE(state->boundaryEdge);
        EXPECT_EQ(state->leadingClip, f.a);
        EXPECT_EQ(state->trailingClip, f.b);
        EXPECT_EQ(state->transition.id, f.project.clipTransitions[0].id);
    }
}

// Dip follows the eased progress, not the linear one. Half way, easeIn gives 0.5 cubed = 0.125,
// and the dip is 2 * 0.125 = 0.25 instead of the 1 a linear seam reaches.
TEST(ClipTransitionState, EasingShapesProgressAndDip) {
    SeamProject f;
    f.project.clipTransitions[0].easing = TimelineAnnotationEasing::easeIn;
    const auto state = ClipTransitionState::evaluate(f.project, 5);
    ASSERT_TRUE(state);
    EXPECT_NEAR(state->progress, 0.5, 1e-9);
    EXPECT_NEAR(state->easedProgress, 0.125, 1e-9);
    EXPECT_NEAR(state->dip, 0.25, 1e-9);
}

// The stored transition stays the same in all three cases and only the clips change, so the seam
// has to be checked against the clips at evaluation.
TEST(ClipTransitionState, SeamsThatNoLongerJoinYieldNothing) {
    {
        SeamProject f;
        // Leaves a gap of 1.1 ms after A, which is already too wide for the clips to count as
        // joined.
        f.project.trackClips[2].start = 5.0011;
        EXPECT_FALSE(ClipTransitionState::evaluate(f.project, 5));
    }
    {
        SeamProject f;
        // B still starts where A ends, but on a different track from A.
        f.project.trackClips[2].trackID = "mic";
        EXPECT_FALSE(ClipTransitionState::evaluate(f.project, 5));
    }
    {
        SeamProject f;
        // The trailing clip is gone, so its id in the transition finds nothing.
        f.project.trackClips = {f.project.trackClips[0], f.a};
        EXPECT_FALSE(ClipTransitionState::evaluate(f.project, 5));
    }
}

TEST(ClipTransitionState, TheSanitisedDurationSetsTheWindow) {
    SeamProject f;
    // Requested 30 s; at most 5 s between clips of 5 s.
    f.project.clipTransitions[0].duration = 30;
    // Held to 5 s, the window reaches 2.5 s to each side of the seam, so it opens at exactly 2.5.
    EXPECT_TRUE(ClipTransitionState::evaluate(f.project, 2.5));
    EXPECT_FALSE(ClipTransitionState::evaluate(f.project, 2.49));
    const auto state = ClipTransitionState::evaluate(f.project, 5);
    ASSERT_TRUE(state);
    // The returned transition carries the limited duration, not the stored 30.
    EXPECT_EQ(state->transition.duration, 5);
}

// The time 5.3 falls in both windows. Only the order in clipTransitions differs between the two
// halves, so the winner follows storage order and not the position of the seam.
TEST(ClipTransitionState, FirstStoredOfOverlappingSeamsWins) {
    SeamProject f;
    // Split B: A [0, 5], B1 [5, 5.5], B2 [5.5, 10]; the second seam's window is 5.25…5.75.
    TimelineTrackClip b1 = clip("screen", 5, 5.5, 10, 10.5);
    TimelineTrackClip b2 = clip("screen", 5.5, 10, 10.5, 15);
    f.project.trackClips = {f.a, b1, b2};
    const TimelineClipTransition first = transition(b1, b2, 0.5);
    const TimelineClipTransition second = transition(f.a, b1, 1);
    f.project.clipTransitions = {first, second};
    auto state = ClipTransitionState::evaluate(f.project, 5.3);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->transition.id, first.id);
    EXPECT_EQ(state->seamTime, 5.5);

    f.project.clipTransitions = {second, first};
    state = ClipTransitionState::evaluate(f.project, 5.3);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->transition.id, second.id);
    EXPECT_EQ(state->seamTime, 5);
}

// An intro starts fully dipped and clears, so its dip is 1 - progress. An outro does the reverse
// and its dip equals progress. Their windows start at the in point and end at the out point
// instead of being centred.
TEST(ClipTransitionState, IntroAndOutroDipTowardsTheirEdge) {
    SeamProject f;
    f.project.introTransition = boundary(TimelineBoundaryTransitionEdge::intro, 1);
    f.project.outroTransition = boundary(TimelineBoundaryTransitionEdge::outro, 1);
    struct Row {
        const char* name;
        double t;
        TimelineBoundaryTransitionEdge edge;
        double progress;
        double dip;
    };
    using Edge = TimelineBoundaryTransitionEdge;
    const Row rows[] = {
        {"intro at the in point", 0, Edge::intro, 0, 1},
        {"intro half way", 0.5, Edge::intro, 0.5, 0.5},
        {"intro end", 1, Edge::intro, 1, 0},
        {"outro start", 9, Edge::outro, 0, 0},
        {"outro at the out point", 10, Edge::outro, 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto state = ClipTransitionState::evaluate(f.project, row.t);
        ASSERT_TRUE(state);
        EXPECT_EQ(state->boundaryEdge, row.edge);
        EXPECT_NEAR(state->progress, row.progress, 1e-9);
        EXPECT_NEAR(state->dip, row.dip, 1e-9);
        // A boundary has a single clip, which fills both the leading and the trailing role. The
        // seam time is the in or out point itself.
        const TimelineTrackClip& shown = row.edge == Edge::intro ? f.a : f.b;
        EXPECT_EQ(state->leadingClip, shown);
        EXPECT_EQ(state->trailingClip, shown);
        EXPECT_EQ(state->seamTime, row.edge == Edge::intro ? 0 : 10);
    }
    // Just past the 1 s windows neither applies, and the seam's window at 4.5 to 5.5 is far away.
    EXPECT_FALSE(ClipTransitionState::evaluate(f.project, 1.01));
    EXPECT_FALSE(ClipTransitionState::evaluate(f.project, 8.99));
}

// Evaluation creates an ordinary clip transition from the boundary, so both kinds reach the caller
// in the same form.
TEST(ClipTransitionState, BoundaryTransitionIsBuiltFromTheBoundary) {
    SeamProject f;
    f.project.introTransition = boundary(TimelineBoundaryTransitionEdge::intro, 1);
    f.project.outroTransition = boundary(TimelineBoundaryTransitionEdge::outro, 99);
    const auto intro = ClipTransitionState::evaluate(f.project, 0.2);
    ASSERT_TRUE(intro);
    const TimelineClipTransition& t = intro->transition;
    // Each edge has a fixed id of its own, ending in 101 for the intro and 102 for the outro.
    EXPECT_EQ(t.id.uuidString(), "00000000-0000-0000-0000-000000000101");
    EXPECT_EQ(t.trackID, "screen");
    EXPECT_EQ(t.leadingClipID, f.a.id);
    EXPECT_EQ(t.trailingClipID, f.a.id);
    EXPECT_EQ(t.kind, TimelineClipTransitionKind::dipColor);
    EXPECT_EQ(t.direction, TimelineClipTransitionDirection::up);
    EXPECT_EQ(t.duration, 1);
    // Clamped from {2, 0.5, -1, 1}, as the intensity below is from 3.
    EXPECT_EQ(t.color, (TimelineRGBAColor{1, 0.5, 0, 1}));
    EXPECT_EQ(t.intensity, 1);
    // boundary() has no sound settings to copy, so these are the values a built transition gets by
    // itself.
    EXPECT_TRUE(t.soundEnabled);
    EXPECT_FALSE(t.soundID);
    EXPECT_EQ(t.soundVolume, 1);
    // The same id on every frame.
    EXPECT_EQ(ClipTransitionState::evaluate(f.project, 0.7)->transition.id, t.id);

    // 99 s is held to half the in-to-out range.
    const auto outro = ClipTransitionState::evaluate(f.project, 5.2);
    ASSERT_TRUE(outro);
    EXPECT_EQ(outro->transition.id.uuidString(), "00000000-0000-0000-0000-000000000102");
    EXPECT_EQ(outro->transition.duration, 5);
    // A 5 s outro ending at 10 starts at 5, so 5.2 gives 0.2 / 5 = 0.04. The seam's window also
    // covers 5.2, so this shows too that the outro comes before a seam.
    EXPECT_NEAR(outro->progress, 0.04, 1e-9);
}

// The intro is tried first, so it wins wherever its window touches another one.
TEST(ClipTransitionState, IntroBeatsOutroAndSeamsWhereTheyMeet) {
    SeamProject f;
    f.project.outPoint = 1;
    f.project.introTransition = boundary(TimelineBoundaryTransitionEdge::intro, 5);
    f.project.outroTransition = boundary(TimelineBoundaryTransitionEdge::outro, 5);
    // Both are held to 0.5 s and meet in the middle.
    EXPECT_EQ(ClipTransitionState::evaluate(f.project, 0.5)->boundaryEdge,
              TimelineBoundaryTransitionEdge::intro);
    // The intro ended at 0.5, so only the outro's window, 0.5 to 1, contains this time.
    EXPECT_EQ(ClipTransitionState::evaluate(f.project, 0.6)->boundaryEdge,
              TimelineBoundaryTransitionEdge::outro);

    SeamProject g;
    g.project.introTransition = boundary(TimelineBoundaryTransitionEdge::intro, 1);
    // The intro now covers 4.6 to 5.6 and so overlaps the seam at 5, where the dissolve would
    // otherwise be reported.
    g.project.inPoint = 4.6;
    EXPECT_EQ(ClipTransitionState::evaluate(g.project, 5)->boundaryEdge,
              TimelineBoundaryTransitionEdge::intro);
}

// With its track turned into audio, no clip qualifies as a screen clip. The intro is then left out
// although its window contains 0.5.
TEST(ClipTransitionState, NoScreenClipMeansNoIntro) {
    SeamProject f;
    f.project.introTransition = boundary(TimelineBoundaryTransitionEdge::intro, 1);
    f.project.tracks[0].kind = TimelineTrackKind::audio;
    EXPECT_FALSE(ClipTransitionState::evaluate(f.project, 0.5));
    EXPECT_FALSE(boundaryScreenClip(f.project, TimelineBoundaryTransitionEdge::intro, 0));
}

TEST(ClipTransitionState, BoundaryScreenClipAtTheEdges) {
    SeamProject f;
    // Screen clips stored out of order, with a gap 5…6: C [6, 8] stored before A and B.
    TimelineTrackClip c = clip("screen", 6, 8, 0, 2);
    // B now runs from 8 to 10 and adjoins C. In time order the clips are A [0, 5], C [6, 8] and B
    // [8, 10].
    f.b.start = 8;
    f.project.trackClips = {c, f.b, f.a};
    using Edge = TimelineBoundaryTransitionEdge;
    struct Row {
        const char* name;
        Edge edge;
        double time;
        Uuid expected;
    };
    // The edges mirror each other when no clip contains the time: an intro takes the next clip
    // and, failing that, the first, while an outro takes the one before and, failing that, the
    // last. First and last go by time, so the stored order with C in front must not matter.
    const Row rows[] = {
        {"intro inside A", Edge::intro, 1, f.a.id},
        {"intro at the A–gap edge within tolerance", Edge::intro, 5.0005, f.a.id},
        {"intro in the gap takes the next clip", Edge::intro, 5.5, c.id},
        {"intro after every clip takes the first", Edge::intro, 20, f.a.id},
        {"outro inside B", Edge::outro, 9, f.b.id},
        {"outro at the C–B seam takes the later", Edge::outro, 8, f.b.id},
        {"outro in the gap takes the clip before", Edge::outro, 5.5, f.a.id},
        {"outro before every clip takes the last", Edge::outro, -3, f.b.id},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto found = boundaryScreenClip(f.project, row.edge, row.time);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->id, row.expected);
    }
}

// The position in the clip is mapped linearly and held to its ends. For [2, 6] onto [10, 30], t =
// 3 is a quarter of the way, giving 10 + 0.25 * 20 = 15.
TEST(ClipSourceTime, MapsTheTimelineRangeOntoTheSourceRange) {
    const SeamProject f;
    TimelineTrackClip withMedia = clip("screen", 2, 6, 10, 30);
    withMedia.mediaRelativePath = "media/other.mov";
    // Same ranges but no media path, so the result is capped by the project's sourceDuration of
    // 20: t = 5 would map to 25 and gives 20.
    const TimelineTrackClip beyondRecording = clip("screen", 2, 6, 10, 30);
    // With no length there is no ratio to divide by: at its start the clip gives sourceStart,
    // after it sourceEnd.
    const TimelineTrackClip zeroLength = clip("screen", 3, 3, 4, 6);
    struct Row {
        const char* name;
        // A reference, so the clips above must outlive the table.
        const TimelineTrackClip& clip;
        double t;
        double expected;
    };
    const Row rows[] = {
        {"before the clip", withMedia, 0, 10},
        {"in the clip", withMedia, 3, 15},
        {"after the clip", withMedia, 9, 30},
        {"capped at the recording without a media path", beyondRecording, 5, 20},
        {"below the recording's length", beyondRecording, 3, 15},
        {"zero length at its start", zeroLength, 3, 4},
        {"zero length after its start", zeroLength, 3.5, 6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(clipSourceTime(row.clip, f.project, row.t), row.expected, 1e-9);
    }
}

}  // namespace clip_transition_state_tests
}  // namespace vexelo

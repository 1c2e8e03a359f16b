/*
 * Checks how edits add, change, select and delete transitions, both at seams between two clips and
 * at the intro and outro of a project. Most tests build a small project, send one operation
 * through reduceEdit, and compare the result with a copy taken beforehand. Selecting changes the
 * selection yet returns false, whereas deleting returns true even if nothing was there to delete.
 * The last two tests call revalidateClipTransitions directly after moving clips, since a stored
 * transition is valid only while its clips still meet and its duration fits them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "EditorFixtures.h"
#include "Reducer/ReducerTestSupport.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineClipTransitions.h"

namespace vexelo {
namespace {

using Op = TimelineEditOperation;
using Item = TimelineSelectionItem;
using Edge = TimelineBoundaryTransitionEdge;
using fixtures::changedFields;
using fixtures::fixtureClip;
using fixtures::fixtureID;
using fixtures::fixtureTrack;
using reducertest::reduceEdit;

using reducertest::inf;
using reducertest::nan;

// A screen track "screen" holding clips that touch at 2 (different sources, so the seam is a
// real cut), and an audio track with the same seam.
struct SeamProject {
    // Declared ahead of the constructor body, which uses these ids to build the clips; tests then
    // refer to the clips through them.
    Uuid a = fixtureID(1), b = fixtureID(2), audioA = fixtureID(3), audioB = fixtureID(4);
    TimelineProject project;

    SeamProject() {
        project.duration = project.sourceDuration = project.outPoint = 8;
        project.tracks = {fixtureTrack("screen", TimelineTrackKind::screencast),
                          fixtureTrack("voice", TimelineTrackKind::audio, "Microphone")};
        // The order matters, because tests reach the screen clips as elements 0 and 1. The first
        // clip of each track ends at source time 2 and the next begins at 10, and that jump is
        // what makes the seam a cut.
        project.trackClips = {
            fixtureClip(a, "screen", 0, 2, 0, 2), fixtureClip(b, "screen", 2, 4, 10, 12),
            fixtureClip(audioA, "voice", 0, 2, 0, 2), fixtureClip(audioB, "voice", 2, 4, 10, 12)};
    }
};

TimelineClipTransition transitionBetween(const Uuid& id, const std::string& track,
                                         const Uuid& leading, const Uuid& trailing) {
    TimelineClipTransition t;
    t.id = id;
    t.trackID = track;
    t.leadingClipID = leading;
    t.trailingClipID = trailing;
    // Duration and intensity lie within the limits for the 2 s clips of SeamProject, so a test
    // that sees them change knows its own edit did it.
    t.duration = 0.5;
    t.intensity = 1;
    t.color = {0, 0, 0, 1};
    return t;
}

// The seam lies at 2, so 1.8 and 2.2 are close enough and 2.3 is not. The audio track has a seam
// at the same time, which must not be picked.
TEST(ReduceTransitions, AddClipTransitionFindsTheSeamWithinAQuarterSecond) {
    struct Row {
        const char* name;
        double seamTime;
        bool added;
    };
    const Row rows[] = {
        {"on the seam", 2, true},   {"0.2 s before", 1.8, true}, {"0.2 s after", 2.2, true},
        {"0.3 s away", 2.3, false}, {"far before", 0.5, false},
    };
    for (const Row& row : rows) {
        SeamProject f;
        const TimelineProject before = f.project;
        // The return value has to agree with the outcome: true for a new transition, false when no
        // seam is near enough.
        EXPECT_EQ(reduceEdit(f.project, Op::AddClipTransition{.seamTime = row.seamTime}), row.added)
            << row.name;
        if (!row.added) {
            // A miss must leave the project untouched, selection included.
            EXPECT_EQ(f.project, before) << row.name;
            continue;
        }
        // Ends the test on a wrong count, because element 0 is read next.
        ASSERT_EQ(f.project.clipTransitions.size(), 1u) << row.name;
        const TimelineClipTransition& t = f.project.clipTransitions[0];
        EXPECT_EQ(t.trackID, "screen") << row.name;
        EXPECT_EQ(t.leadingClipID, f.a) << row.name;
        EXPECT_EQ(t.trailingClipID, f.b) << row.name;
    }
}

TEST(ReduceTransitions, AddedTransitionTakesTheDefaultLookAndIsSelected) {
    SeamProject f;
    // An earlier selection of another kind, there to show that adding a transition replaces it.
    f.project.selectedVisualAssetID = fixtureID(90);
    ASSERT_TRUE(reduceEdit(f.project, Op::AddClipTransition{.seamTime = 2}));
    ASSERT_EQ(f.project.clipTransitions.size(), 1u);
    const TimelineClipTransition& t = f.project.clipTransitions[0];
    // The operation carries only a time, so the id has to be made during the edit.
    EXPECT_FALSE(t.id.isNil());
    EXPECT_EQ(t.kind, TimelineClipTransitionKind::dissolve);
    // The default length fits here, as 2 s clips would allow up to 4 s.
    EXPECT_DOUBLE_EQ(t.duration, 0.45);
    EXPECT_EQ(t.easing, TimelineAnnotationEasing::easeInOut);
    EXPECT_EQ(t.direction, TimelineClipTransitionDirection::left);
    EXPECT_EQ(t.color, (TimelineRGBAColor{0, 0, 0, 1}));
    EXPECT_EQ(t.intensity, 1);
    EXPECT_TRUE(t.soundEnabled);
    EXPECT_EQ(t.soundID, std::nullopt);
    EXPECT_EQ(t.soundVolume, 1);
    // The selection is held twice, as a single id and as a set of items, and both must name the
    // new transition.
    EXPECT_EQ(f.project.selectedClipTransitionID, t.id);
    EXPECT_EQ(f.project.selectedVisualAssetID, std::nullopt);
    EXPECT_EQ(f.project.selectedTimelineItems, TimelineSelectionSet{Item::clipTransition(t.id)});
}

TEST(ReduceTransitions, AddClipTransitionDurationIsLimitedByTheClips) {
    SeamProject f;
    // A 0.1 s leading clip allows at most twice its length.
    f.project.trackClips[0] = fixtureClip(f.a, "screen", 1.9, 2, 0, 0.1);
    ASSERT_TRUE(reduceEdit(f.project, Op::AddClipTransition{.seamTime = 2}));
    // The default of 0.45 s is cut to 2 * 0.1 = 0.2 s. A tolerance is needed because 2 - 1.9 is
    // not exactly 0.1 in floating point.
    EXPECT_NEAR(f.project.clipTransitions.at(0).duration, 0.2, 1e-12);
}

// Three cases return false, but only the first two leave the project as it was; the third still
// moves the selection.
TEST(ReduceTransitions, AddClipTransitionRefusesWhatNeedsNoNewTransition) {
    {
        SeamProject f;  // a plain split: the trailing clip continues the source
        // The leading clip stops at source time 2 and this one resumes there, so playback runs on
        // without a jump and there is nothing to blend.
        f.project.trackClips[1] = fixtureClip(f.b, "screen", 2, 4, 2, 4);
        const TimelineProject before = f.project;
        EXPECT_FALSE(reduceEdit(f.project, Op::AddClipTransition{.seamTime = 2}));
        EXPECT_EQ(f.project, before);
    }
    {
        SeamProject f;  // only the audio track has a seam
        // Removes the two screen clips, which come first in the list, and leaves the audio pair.
        f.project.trackClips.erase(f.project.trackClips.begin(), f.project.trackClips.begin() + 2);
        const TimelineProject before = f.project;
        EXPECT_FALSE(reduceEdit(f.project, Op::AddClipTransition{.seamTime = 2}));
        EXPECT_EQ(f.project, before);
    }
    {
        SeamProject f;  // the seam already has a transition: it is selected, nothing is added
        const Uuid existing = fixtureID(20);
        f.project.clipTransitions = {transitionBetween(existing, "screen", f.a, f.b)};
        // Taken before the edit and then given the new selection, so anything else that changes
        // shows up as a difference.
        TimelineProject expected = f.project;
        // 2.1 is not the exact seam time, so the existing transition is found with the same
        // tolerance as a new one would be.
        EXPECT_FALSE(reduceEdit(f.project, Op::AddClipTransition{.seamTime = 2.1}));
        expected.selectedClipTransitionID = existing;
        expected.selectedTimelineItems = {Item::clipTransition(existing)};
        EXPECT_EQ(changedFields(expected, f.project), std::vector<std::string>{});
    }
}

// The time is brought into the span from 0 to the project duration before a seam is looked for.
// The two outer seams lie 0.125 s from the ends, within reach of a clamped time.
TEST(ReduceTransitions, AddClipTransitionClampsTheRequestedTime) {
    struct Row {
        const char* name;
        double seamTime;
        Uuid expectedLeading;
    };
    // Seams at 0.125 and at 7.875, the project ends at 8.
    const Uuid first = fixtureID(1), middle = fixtureID(2), last = fixtureID(3);
    // 100 becomes 8 and finds the seam at 7.875, whose leading clip is the middle one. Infinity
    // does not follow it to the end: like nan it is treated as 0 and finds the seam at 0.125.
    const Row rows[] = {
        {"beyond the end", 100, middle},
        {"infinite", inf, first},
        {"negative", -3, first},
        {"not a number", nan, first},
    };
    for (const Row& row : rows) {
        TimelineProject p;
        p.duration = 8;
        p.tracks = {fixtureTrack("screen", TimelineTrackKind::screencast)};
        p.trackClips = {fixtureClip(first, "screen", 0, 0.125, 0, 0.125),
                        fixtureClip(middle, "screen", 0.125, 7.875, 5, 12.75),
                        fixtureClip(last, "screen", 7.875, 8, 20, 20.125)};
        ASSERT_TRUE(reduceEdit(p, Op::AddClipTransition{.seamTime = row.seamTime})) << row.name;
        EXPECT_EQ(p.clipTransitions.at(0).leadingClipID, row.expectedLeading) << row.name;
    }
}

// Track ids decide a tie. "a-screen" comes second in both the track list and the clip list and its
// seam is the later one, so neither list order nor time could make it win.
TEST(ReduceTransitions, EquallyNearSeamsGoByTrackThenStart) {
    TimelineProject p;
    p.duration = 8;
    p.tracks = {fixtureTrack("b-screen", TimelineTrackKind::screencast),
                fixtureTrack("a-screen", TimelineTrackKind::screencast)};
    // Seam at 1.875 on "b-screen" and at 2.125 on "a-screen": both 0.125 from 2.
    p.trackClips = {fixtureClip(fixtureID(1), "b-screen", 0, 1.875, 0, 1.875),
                    fixtureClip(fixtureID(2), "b-screen", 1.875, 4, 10, 12.125),
                    fixtureClip(fixtureID(3), "a-screen", 0, 2.125, 0, 2.125),
                    fixtureClip(fixtureID(4), "a-screen", 2.125, 4, 10, 11.875)};
    // 1.875 and 2.125 are exact in binary, so the two distances are truly equal and the tie rule
    // is what gets tested.
    ASSERT_TRUE(reduceEdit(p, Op::AddClipTransition{.seamTime = 2}));
    EXPECT_EQ(p.clipTransitions.at(0).trackID, "a-screen");
    EXPECT_EQ(p.clipTransitions.at(0).leadingClipID, fixtureID(3));

    // A strictly nearer seam wins whatever its track.
    ASSERT_TRUE(reduceEdit(p, Op::AddClipTransition{.seamTime = 1.9}));
    // 1.9 is 0.025 from the seam on "b-screen" and 0.225 from the other, so both are in reach and
    // the nearer one wins. Its transition is read at index 0 although it was added second, as its
    // seam comes earlier.
    EXPECT_EQ(p.clipTransitions.at(0).leadingClipID, fixtureID(1));
}

// The later seam gets its transition first, so plain appending would leave the list in the wrong
// order.
TEST(ReduceTransitions, TransitionsStayInSeamOrder) {
    TimelineProject p;
    p.duration = 8;
    p.tracks = {fixtureTrack("screen", TimelineTrackKind::screencast)};
    p.trackClips = {fixtureClip(fixtureID(1), "screen", 0, 2, 0, 2),
                    fixtureClip(fixtureID(2), "screen", 2, 4, 10, 12),
                    fixtureClip(fixtureID(3), "screen", 4, 6, 20, 22)};
    ASSERT_TRUE(reduceEdit(p, Op::AddClipTransition{.seamTime = 4}));
    ASSERT_TRUE(reduceEdit(p, Op::AddClipTransition{.seamTime = 2}));
    ASSERT_EQ(p.clipTransitions.size(), 2u);
    EXPECT_EQ(p.clipTransitions[0].leadingClipID, fixtureID(1));
    EXPECT_EQ(p.clipTransitions[1].leadingClipID, fixtureID(2));
}

TEST(ReduceTransitions, UpdateClipTransition) {
    const Uuid id = fixtureID(20);
    {
        SeamProject f;  // unknown id
        f.project.clipTransitions = {transitionBetween(id, "screen", f.a, f.b)};
        const TimelineProject before = f.project;
        // Matches the stored transition in everything but its id, so the refusal can only come
        // from the id.
        auto edited = transitionBetween(fixtureID(21), "screen", f.a, f.b);
        EXPECT_FALSE(reduceEdit(f.project, Op::UpdateClipTransition{.value = edited}));
        EXPECT_EQ(f.project, before);
    }
    {
        SeamProject f;  // the clips no longer touch: the stored transition stays as it was
        f.project.clipTransitions = {transitionBetween(id, "screen", f.a, f.b)};
        // Opens a gap of 0.5 s between the clips. An update is refused in that state, but the
        // stored transition is not removed by it.
        f.project.trackClips[1].start = 2.5;
        const TimelineProject before = f.project;
        auto edited = transitionBetween(id, "screen", f.a, f.b);
        // A visible change, so that the comparison below would notice if the edit were stored
        // after all.
        edited.kind = TimelineClipTransitionKind::dipColor;
        EXPECT_FALSE(reduceEdit(f.project, Op::UpdateClipTransition{.value = edited}));
        EXPECT_EQ(f.project, before);
    }
    {
        SeamProject f;  // out-of-range and non-finite values are clamped before they are stored
        f.project.clipTransitions = {transitionBetween(id, "screen", f.a, f.b)};
        auto edited = transitionBetween(id, "screen", f.a, f.b);
        edited.kind = TimelineClipTransitionKind::dipColor;
        edited.duration = 30;
        // Non-finite values have a fallback per field: nan intensity gives 0 and infinite sound
        // volume gives 1.
        edited.intensity = nan;
        edited.soundVolume = inf;
        edited.color = {2, -1, nan, 0.5};
        EXPECT_TRUE(reduceEdit(f.project, Op::UpdateClipTransition{.value = edited}));
        const TimelineClipTransition& t = f.project.clipTransitions.at(0);
        EXPECT_EQ(t.kind, TimelineClipTransitionKind::dipColor);
        EXPECT_EQ(t.duration, 4);  // twice the 2 s clips
        EXPECT_EQ(t.intensity, 0);
        EXPECT_EQ(t.soundVolume, 1);
        // Red 2 is cut to 1, green -1 is raised to 0, and the nan blue becomes 0, unlike the
        // subtitle colours, where nan becomes 1.
        EXPECT_EQ(t.color, (TimelineRGBAColor{1, 0, 0, 0.5}));
    }
}

// Selecting never counts as a change to the project, so the return value is false for an unknown
// id, a known one and none alike. Callers can't tell from it whether the selection moved.
TEST(ReduceTransitions, SelectClipTransitionOnlySelects) {
    SeamProject f;
    const Uuid id = fixtureID(20);
    f.project.clipTransitions = {transitionBetween(id, "screen", f.a, f.b)};
    // A zoom segment is selected at first, both by id and in the item set, to show which calls
    // clear it.
    f.project.selectedZoomSegmentID = fixtureID(30);
    f.project.selectedTimelineItems = {Item::zoomSegment(fixtureID(30))};

    TimelineProject unknown = f.project;
    EXPECT_FALSE(reduceEdit(unknown, Op::SelectClipTransition{.value = fixtureID(99)}));
    // An unknown id keeps the previous selection instead of clearing it.
    EXPECT_EQ(unknown, f.project);

    TimelineProject known = f.project;
    EXPECT_FALSE(reduceEdit(known, Op::SelectClipTransition{.value = id}));
    EXPECT_EQ(known.selectedClipTransitionID, id);
    EXPECT_EQ(known.selectedZoomSegmentID, std::nullopt);
    EXPECT_EQ(known.selectedTimelineItems, TimelineSelectionSet{Item::clipTransition(id)});
    EXPECT_EQ(known.clipTransitions, f.project.clipTransitions);

    // Goes on from the project with the transition selected, so there is something to clear.
    TimelineProject none = known;
    EXPECT_FALSE(reduceEdit(none, Op::SelectClipTransition{.value = std::nullopt}));
    EXPECT_EQ(none.selectedClipTransitionID, std::nullopt);
    EXPECT_TRUE(none.selectedTimelineItems.empty());
}

TEST(ReduceTransitions, DeleteClipTransition) {
    SeamProject f;
    const Uuid id = fixtureID(20);
    f.project.clipTransitions = {transitionBetween(id, "screen", f.a, f.b)};

    TimelineProject unknown = f.project;
    // Deleting an id that isn't there returns true and changes nothing, so true is no proof that a
    // transition was removed.
    EXPECT_TRUE(reduceEdit(unknown, Op::DeleteClipTransition{.id = fixtureID(99)}));
    EXPECT_EQ(unknown, f.project);

    // Deleting the selected transition empties the whole selection.
    TimelineProject selected = f.project;
    selected.selectedClipTransitionID = id;
    // A second selected item of another kind; it is dropped together with the deleted transition.
    selected.selectedVisualAssetID = fixtureID(40);
    selected.selectedTimelineItems = {Item::clipTransition(id), Item::visualAsset(fixtureID(40))};
    EXPECT_TRUE(reduceEdit(selected, Op::DeleteClipTransition{.id = id}));
    EXPECT_TRUE(selected.clipTransitions.empty());
    EXPECT_EQ(selected.selectedClipTransitionID, std::nullopt);
    EXPECT_EQ(selected.selectedVisualAssetID, std::nullopt);
    EXPECT_TRUE(selected.selectedTimelineItems.empty());

    // An unselected one leaves the other selections alone.
    TimelineProject other = f.project;
    other.selectedVisualAssetID = fixtureID(40);
    // The transition is in the item set but is not the one named by selectedClipTransitionID.
    // Deleting it then takes only its own item out of the set and spares the visual asset.
    other.selectedTimelineItems = {Item::clipTransition(id), Item::visualAsset(fixtureID(40))};
    EXPECT_TRUE(reduceEdit(other, Op::DeleteClipTransition{.id = id}));
    EXPECT_EQ(other.selectedVisualAssetID, fixtureID(40));
    EXPECT_EQ(other.selectedTimelineItems, TimelineSelectionSet{Item::visualAsset(fixtureID(40))});
}

// The upper limit is half the span between the in and out points and at most 5 s, with 0.08 s as
// the floor. Intensity and colour are clamped in the same edit.
TEST(ReduceTransitions, SetBoundaryTransitionLimitsItsDurationByTheTrimRange) {
    struct Row {
        const char* name;
        double inPoint, outPoint, requested, stored;
    };
    // From 1 to 7 is 6 s, so 10 is cut to 3. Half of 0.1 s would be 0.05, below the floor, so 0.08
    // wins. Over 20 s the half is 10, so the 5 s cap applies, and nan gives the default 0.45.
    const Row rows[] = {
        {"half a 6 s range", 1, 7, 10, 3}, {"a 0.1 s range", 1, 1.1, 10, 0.08},
        {"at most 5 s", 0, 20, 9, 5},      {"at least 0.08 s", 0, 20, 0.01, 0.08},
        {"not finite", 0, 20, nan, 0.45},
    };
    for (const Row& row : rows) {
        TimelineProject p;
        p.duration = p.sourceDuration = 20;
        p.inPoint = row.inPoint;
        p.outPoint = row.outPoint;
        TimelineBoundaryTransition t;
        // The edge inside the value decides which slot is written, so the intro must stay empty.
        t.edge = Edge::outro;
        t.duration = row.requested;
        t.intensity = 7;
        t.color = {nan, 0.5, 2, 1};
        EXPECT_TRUE(reduceEdit(p, Op::SetBoundaryTransition{.value = t})) << row.name;
        ASSERT_TRUE(p.outroTransition.has_value()) << row.name;
        EXPECT_FALSE(p.introTransition.has_value()) << row.name;
        EXPECT_NEAR(p.outroTransition->duration, row.stored, 1e-12) << row.name;
        EXPECT_EQ(p.outroTransition->intensity, 1) << row.name;
        EXPECT_EQ(p.outroTransition->color, (TimelineRGBAColor{0, 0.5, 1, 1})) << row.name;
        // Setting a boundary transition also selects it, as adding a clip transition does.
        EXPECT_EQ(p.selectedTimelineItems,
                  TimelineSelectionSet{Item::boundaryTransition(Edge::outro)})
            << row.name;
    }
}

TEST(ReduceTransitions, SelectAndDeleteBoundaryTransition) {
    TimelineProject p;
    p.duration = 10;
    // Only the intro exists, so the same project serves for both the present and the missing edge.
    p.introTransition = TimelineBoundaryTransition{};
    p.selectedZoomSegmentID = fixtureID(30);
    p.selectedTimelineItems = {Item::zoomSegment(fixtureID(30))};

    TimelineProject noOutro = p;
    EXPECT_FALSE(reduceEdit(noOutro, Op::SelectBoundaryTransition{.value = Edge::outro}));
    // Asking for an edge without a transition keeps the zoom segment selected.
    EXPECT_EQ(noOutro, p);

    TimelineProject intro = p;
    EXPECT_FALSE(reduceEdit(intro, Op::SelectBoundaryTransition{.value = Edge::intro}));
    EXPECT_EQ(intro.selectedZoomSegmentID, std::nullopt);
    EXPECT_EQ(intro.selectedTimelineItems,
              TimelineSelectionSet{Item::boundaryTransition(Edge::intro)});

    TimelineProject none = intro;
    EXPECT_FALSE(reduceEdit(none, Op::SelectBoundaryTransition{.value = std::nullopt}));
    EXPECT_TRUE(none.selectedTimelineItems.empty());

    TimelineProject deleteMissing = p;
    EXPECT_TRUE(reduceEdit(deleteMissing, Op::DeleteBoundaryTransition{.edge = Edge::outro}));
    // As with clip transitions, deleting a missing one returns true and leaves the project,
    // including its selection, alone.
    EXPECT_EQ(deleteMissing, p);

    // Starts from the copy where the intro is selected, so the deletion has a selection to empty
    // as well.
    TimelineProject deleteSelected = intro;
    EXPECT_TRUE(reduceEdit(deleteSelected, Op::DeleteBoundaryTransition{.edge = Edge::intro}));
    EXPECT_FALSE(deleteSelected.introTransition.has_value());
    EXPECT_TRUE(deleteSelected.selectedTimelineItems.empty());
}

TEST(RevalidateClipTransitions, DropsTransitionsWhoseClipsNoLongerMeet) {
    struct Row {
        const char* name;
        // Applied after the whole project is set up and just before revalidation, so it breaks a
        // seam that was valid.
        std::function<void(SeamProject&)> edit;
        bool kept;
    };
    // Clips may be slightly apart and still count as touching: 0.001 s passes and 0.01 s does not.
    // Beyond that, both clips must exist and share the transition's track.
    const Row rows[] = {
        {"clips untouched", [](SeamProject&) {}, true},
        {"gap of 0.001 s", [](SeamProject& f) { f.project.trackClips[1].start = 2.001; }, true},
        {"gap of 0.01 s", [](SeamProject& f) { f.project.trackClips[1].start = 2.01; }, false},
        {"trailing clip on another track",
         [](SeamProject& f) { f.project.trackClips[1].trackID = "voice"; }, false},
        {"leading clip gone",
         [](SeamProject& f) { f.project.trackClips.erase(f.project.trackClips.begin()); }, false},
    };
    // Alone, and beside twenty other seams' transitions, which are checked another way.
    for (const std::size_t others : {0u, 20u})
        for (const Row& row : rows) {
            // Adds the number of extra transitions to failure messages, since row.name is the same
            // in both rounds.
            SCOPED_TRACE(std::to_string(others) + " other transitions");
            SeamProject f;
            const Uuid id = fixtureID(20);
            f.project.clipTransitions = {transitionBetween(id, "screen", f.a, f.b)};
            for (std::size_t k = 0; k < others; ++k) {
                // The ids run from 100 to 139 for clips and from 300 for transitions, clear of the
                // fixture's 1 to 4 and of 20. A shared id would confuse the lookup.
                const Uuid leading = fixtureID(100 + 2 * k), trailing = fixtureID(101 + 2 * k);
                // Each pair takes up 4 s: the first meets at 12, the next at 16. Starting at 10
                // keeps them away from the clips under test, which end at 4.
                const double start = 10.0 + 4 * k;
                // Added behind the existing clips, so the row edits still find the tested pair at
                // elements 0 and 1.
                f.project.trackClips.push_back(
                    fixtureClip(leading, "screen", start, start + 2, 0, 2));
                f.project.trackClips.push_back(
                    fixtureClip(trailing, "screen", start + 2, start + 4, 10, 12));
                f.project.clipTransitions.push_back(
                    transitionBetween(fixtureID(300 + k), "screen", leading, trailing));
            }
            f.project.selectedClipTransitionID = id;
            f.project.selectedTimelineItems = {Item::clipTransition(id)};
            row.edit(f);
            revalidateClipTransitions(f.project);
            // The unrelated transitions must all survive, whether or not the tested one is
            // dropped.
            EXPECT_EQ(f.project.clipTransitions.size(), (row.kept ? 1u : 0u) + others) << row.name;
            // A dropped transition must leave both forms of the selection too, or they would point
            // at an id that no longer exists.
            EXPECT_EQ(f.project.selectedClipTransitionID.has_value(), row.kept) << row.name;
            EXPECT_EQ(f.project.selectedTimelineItems.size(), row.kept ? 1u : 0u) << row.name;
        }
}

TEST(RevalidateClipTransitions, ReclampsTheDurationToShortenedClips) {
    SeamProject f;
    f.project.clipTransitions = {transitionBetween(fixtureID(20), "screen", f.a, f.b)};
    // Allowed at first, since the 2 s clips permit up to 4 s; it becomes too long only through the
    // next line.
    f.project.clipTransitions[0].duration = 3;
    f.project.trackClips[0].start = 1.5;  // the leading clip is now 0.5 s long
    // The limit is now twice 0.5 s, so 3 is cut to 1 and the call reports a change.
    EXPECT_TRUE(revalidateClipTransitions(f.project));
    EXPECT_EQ(f.project.clipTransitions.at(0).duration, 1);
    // A second pass finds nothing left to correct and returns false, so here the result does tell
    // whether something changed.
    EXPECT_FALSE(revalidateClipTransitions(f.project));
}

}  // namespace
}  // namespace vexelo

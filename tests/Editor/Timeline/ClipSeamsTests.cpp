#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "EditorFixtures.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Timeline/ClipSeams.h"
#include "Vexelo/Editor/Timeline/TimelineSelectionRules.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace clip_seams_tests {

using fixtures::fixtureClip;
using fixtures::fixtureID;
using fixtures::fixtureTrack;
using Kind = ClipSeamControl::Kind;

// 20 s over a 262 pt lane: x(t) = 56 + 10 t.
constexpr double laneWidth = 262;
double xAt(double t) {
    return 56 + 10 * t;
}

const Uuid a = fixtureID(1), b = fixtureID(2), c = fixtureID(3), cam1 = fixtureID(4),
           cam2 = fixtureID(5);

// Screen clips a 0…8 and b 8…20 (b continues a's source: a split point), webcam clips that
// touch without continuing.
TimelineProject seamProject() {
    TimelineProject p;
    p.duration = p.sourceDuration = p.outPoint = 20;
    p.tracks = {fixtureTrack("screen", TimelineTrackKind::screencast),
                fixtureTrack("cam", TimelineTrackKind::webcam)};
    p.trackClips = {fixtureClip(a, "screen", 0, 8, 0, 8), fixtureClip(b, "screen", 8, 20, 8, 20),
                    fixtureClip(cam1, "cam", 0, 5, 0, 5), fixtureClip(cam2, "cam", 5, 20, 9, 24)};
    return p;
}

TimelineClipTransition transitionAt(const Uuid& left, const Uuid& right, double duration) {
    TimelineClipTransition t;
    t.id = fixtureID(40);
    t.trackID = "screen";
    t.leadingClipID = left;
    t.trailingClipID = right;
    t.kind = TimelineClipTransitionKind::whipPan;
    t.duration = duration;
    return t;
}

TEST(ClipSeams, SeamListsPairNeighboursByStartWithTheirTolerances) {
    struct Case {
        const char* name;
        double secondStart;
        double secondSourceStart;
        double secondSpeed;
        std::size_t merge, transition;
    };
    const Case cases[] = {
        {"a split point", 8, 8, 1, 1, 1},
        {"0.00005 apart, continuing", 8.00005, 8.00005, 1, 1, 1},
        {"0.0005 apart", 8.0005, 8.0005, 1, 0, 1},
        {"0.002 apart", 8.002, 8.002, 1, 0, 0},
        {"source jumps", 8, 30, 1, 0, 1},
        {"speed differs", 8, 8, 1.001, 0, 1},
    };
    for (const Case& k : cases) {
        TimelineProject p = seamProject();
        p.trackClips[1].start = k.secondStart;
        p.trackClips[1].sourceStart = k.secondSourceStart;
        p.trackClips[1].speed = k.secondSpeed;
        EXPECT_EQ(mergeSeams(p, "screen").size(), k.merge) << k.name;
        EXPECT_EQ(transitionSeams(p, "screen").size(), k.transition) << k.name;
    }

    const TimelineProject p = seamProject();
    const std::vector<TrackMergeSeam> merge = mergeSeams(p, "screen");
    ASSERT_EQ(merge.size(), 1u);
    EXPECT_EQ(merge[0].id(), a.uuidString() + "-" + b.uuidString());
    EXPECT_EQ(merge[0].leftClipID, a);
    EXPECT_DOUBLE_EQ(merge[0].t, 8);
    EXPECT_EQ(transitionSeamID(transitionSeams(p, "screen")[0]),
              "transition-00000000-0000-4000-8000-000000000001-"
              "00000000-0000-4000-8000-000000000002");
    // The webcam clips touch without continuing: a transition seam only.
    EXPECT_TRUE(mergeSeams(p, "cam").empty());
    EXPECT_EQ(transitionSeams(p, "cam").size(), 1u);

    // No clip or one clip: no seams.
    TimelineProject single = seamProject();
    single.trackClips.erase(single.trackClips.begin() + 1);
    EXPECT_TRUE(mergeSeams(single, "screen").empty());
    EXPECT_TRUE(transitionSeams(single, "screen").empty());
    EXPECT_TRUE(transitionSeams(single, "nothing").empty());
}

TEST(ClipSeams, ClipsListedOutOfOrderPairByStartAndEqualStartsKeepTheirOrder) {
    TimelineProject p = seamProject();
    p.duration = p.outPoint = 24;
    // c (20…24) listed first; `late` (8…20) starts with b and is listed after it, so the start
    // order is a, b, late, c: a pairs with b, late with c, and b never with c.
    const Uuid late = fixtureID(6);
    p.trackClips.insert(p.trackClips.begin(), fixtureClip(c, "screen", 20, 24, 20, 24));
    p.trackClips.push_back(fixtureClip(late, "screen", 8, 20, 8, 20));
    const std::vector<TrackMergeSeam> seams = transitionSeams(p, "screen");
    ASSERT_EQ(seams.size(), 2u);
    EXPECT_EQ(seams[0].leftClipID, a);
    EXPECT_EQ(seams[0].rightClipID, b);
    EXPECT_EQ(seams[1].leftClipID, late);
    EXPECT_EQ(seams[1].rightClipID, c);
}

TEST(ClipSeams, HoverControlsComeUpNearTheSeamOnlyInTheSelectToolWithoutDrags) {
    TimelineProject p = seamProject();
    // Make the screen seam a cut (b's source jumps) so it takes a transition.
    p.trackClips[1].sourceStart = 30;
    p.trackClips[1].sourceEnd = 42;
    const TrackMergeSeam screenSeam = transitionSeams(p, "screen")[0];
    TimelineEditorState state;
    struct Case {
        double hoverX;
        bool shows;
    };
    // 16 pt either side of x(8) = 136.
    for (const Case& k : {Case{136, true}, Case{151.5, true}, Case{120.5, true}, Case{152.5, false},
                          Case{119.5, false}}) {
        state.hoverPreviewTime = (k.hoverX - 56) / 10;
        EXPECT_EQ(showsTransitionControl(p, state, screenSeam, laneWidth), k.shows) << k.hoverX;
    }
    state.hoverPreviewTime = 8;
    EXPECT_TRUE(showsTransitionControl(p, state, screenSeam, laneWidth));
    // The blade, a clip drag or a lane item drag hide it; an existing transition stays.
    for (int i = 0; i < 3; ++i) {
        TimelineEditorState busy = state;
        if (i == 0) busy.interactionMode = TimelineInteractionMode::blade;
        if (i == 1) busy.activeDragClipID = a;
        if (i == 2) busy.isItemDragging = true;
        EXPECT_FALSE(showsTransitionControl(p, busy, screenSeam, laneWidth)) << i;
        TimelineProject withTransition = p;
        withTransition.clipTransitions.push_back(transitionAt(a, b, 0.4));
        EXPECT_TRUE(showsTransitionControl(withTransition, busy, screenSeam, laneWidth)) << i;
    }
    state.hoverPreviewTime.reset();
    EXPECT_FALSE(showsTransitionControl(p, state, screenSeam, laneWidth));
}

TEST(ClipSeams, ASplitPointShowsAMergeButtonAndNeverATransition) {
    TimelineProject p = seamProject();
    // A transition stored on the split point is still not drawn, even selected.
    p.clipTransitions.push_back(transitionAt(a, b, 0.4));
    p.selectedTimelineItems = {TimelineSelectionItem::clipTransition(fixtureID(40))};
    const TimelineSeamIndex seams(p);
    TimelineEditorState state;
    const TimelineTrack screen = p.tracks[0];
    const TimelineTrack cam = p.tracks[1];
    auto kinds = [&](const TimelineTrack& track, double hoverX) {
        state.hoverPreviewTime = (hoverX - 56) / 10;
        std::vector<Kind> out;
        for (const ClipSeamControl& control :
             clipSeamControls(p, state, seams, track, laneWidth, 40, 0, 20))
            out.push_back(control.kind);
        return out;
    };
    // 12 pt is the merge button's reach; the two ends always show on the screen row.
    EXPECT_EQ(kinds(screen, 147.5), (std::vector<Kind>{Kind::intro, Kind::outro, Kind::merge}));
    EXPECT_EQ(kinds(screen, 148.5), (std::vector<Kind>{Kind::intro, Kind::outro}));
    // The webcam row: never a transition control, nor the ends; no merge on a cut.
    EXPECT_TRUE(kinds(cam, xAt(5)).empty());
    TimelineProject continuing = p;
    continuing.trackClips[3].sourceStart = 5;
    const TimelineSeamIndex camSeams(continuing);
    state.hoverPreviewTime = 5;
    const auto camControls =
        clipSeamControls(continuing, state, camSeams, cam, laneWidth, 40, 0, 20);
    ASSERT_EQ(camControls.size(), 1u);
    EXPECT_EQ(camControls[0].kind, Kind::merge);
    // Centred on the seam, 17 pt above the row's middle: from 5 pt above its top.
    EXPECT_DOUBLE_EQ(camControls[0].x, xAt(5) - 8);
    EXPECT_DOUBLE_EQ(camControls[0].y, -5);
    EXPECT_EQ(camControls[0].help, "Merge adjacent clips");
}

TEST(ClipSeams, ChipsSpanTheirTransitionWithinTheClipsAndAtLeast24Points) {
    TimelineProject p = seamProject();
    p.trackClips[1].sourceStart = 30;
    p.trackClips[1].sourceEnd = 42;
    const TrackMergeSeam seam = transitionSeams(p, "screen")[0];
    struct Case {
        double duration;
        double leftStart;
        double width;
    };
    const Case cases[] = {
        {0, 0, 24},    // no transition (below)
        {4, 0, 40},    // 2 s each side: 20 pt each side
        {20, 0, 180},  // 10 s each side: stops at a's start (0)
        {20, 5, 130},  // a starts at 5
        {0.4, 0, 24},  // 0.2 s each side is 4 pt: widened to 24
    };
    for (const Case& k : cases) {
        TimelineProject q = p;
        q.trackClips[0].start = k.leftStart;
        const TimelineClipTransition t = transitionAt(a, b, k.duration);
        const TimelineClipTransition* transition = k.duration > 0 ? &t : nullptr;
        EXPECT_DOUBLE_EQ(transitionControlWidth(q, transition, seam, laneWidth), k.width)
            << k.duration << " " << k.leftStart;
    }
    // A transition whose clips are gone falls back to the seam ∓ half.
    TimelineProject orphan = p;
    orphan.trackClips.clear();
    const TimelineClipTransition wide = transitionAt(a, b, 4);
    EXPECT_DOUBLE_EQ(transitionControlWidth(orphan, &wide, seam, laneWidth), 40);

    // The chip on the row: centred on the seam, resting on the bottom edge, with its code.
    p.clipTransitions.push_back(transitionAt(a, b, 4));
    TimelineEditorState state;
    const auto controls =
        clipSeamControls(p, state, TimelineSeamIndex(p), p.tracks[0], laneWidth, 40, 0, 20);
    const auto chip = std::find_if(controls.begin(), controls.end(),
                                   [](const auto& k) { return k.kind == Kind::transitionChip; });
    ASSERT_NE(chip, controls.end());
    EXPECT_DOUBLE_EQ(chip->x, xAt(8) - 20);
    EXPECT_DOUBLE_EQ(chip->y, 16);
    EXPECT_EQ(chip->code, "Wh");
    EXPECT_EQ(chip->help, "Whip Pan");
    EXPECT_FALSE(chip->selected);
}

TEST(ClipSeams, BoundaryControlsMeasureTheirTransitionWithinTheTrimmedProject) {
    struct Case {
        double inPoint, outPoint, duration;
        bool present;
        double width;
    };
    const Case cases[] = {
        {0, 20, 0, false, 24},    // no transition
        {0, 3, 2, true, 24},      // half of 3 s: 1.5 s = 15 pt, widened to 24
        {0, 20, 4, true, 40},     // 4 s
        {0, 20, 8, true, 50},     // at most 5 s
        {0, 20, 0.01, true, 24},  // 0.08 s
        {5, 5, 2, true, 24},      // a project of no length
    };
    for (const Case& k : cases) {
        TimelineProject p = seamProject();
        p.inPoint = k.inPoint;
        p.outPoint = k.outPoint;
        if (k.present) {
            p.introTransition = defaultBoundaryTransition(TimelineBoundaryTransitionEdge::intro);
            p.introTransition->duration = k.duration;
        }
        EXPECT_DOUBLE_EQ(
            boundaryTransitionWidth(p, TimelineBoundaryTransitionEdge::intro, laneWidth), k.width)
            << k.inPoint << "…" << k.outPoint << " " << k.duration;
    }
    TimelineProject p = seamProject();
    p.outPoint = 18;
    p.outroTransition = defaultBoundaryTransition(TimelineBoundaryTransitionEdge::outro);
    p.outroTransition->duration = std::numeric_limits<double>::quiet_NaN();
    // A length that is not a number is measured as 0.45 s: 45 pt where a second is 100.
    EXPECT_NEAR(boundaryTransitionWidth(p, TimelineBoundaryTransitionEdge::outro, 2062), 45, 1e-9);
    EXPECT_EQ(boundaryTransitionHelp(p, TimelineBoundaryTransitionEdge::outro),
              "Edit Outro Cross Dissolve");
    EXPECT_EQ(boundaryTransitionHelp(p, TimelineBoundaryTransitionEdge::intro),
              "Add Intro transition");
    // The outro control ends at the out point.
    p.outroTransition->duration = 4;
    TimelineEditorState state;
    for (const ClipSeamControl& control :
         clipSeamControls(p, state, TimelineSeamIndex(p), p.tracks[0], laneWidth, 40, 0, 20)) {
        if (control.kind == Kind::outro) {
            EXPECT_DOUBLE_EQ(control.x + control.width, xAt(18));
            EXPECT_DOUBLE_EQ(control.width, 40);
            EXPECT_EQ(control.code, "D");
        }
        if (control.kind == Kind::intro) EXPECT_DOUBLE_EQ(control.x, xAt(0));
    }
}

ClipSeamControl controlOf(const TimelineProject& p, const TimelineEditorState& state, Kind kind) {
    for (const ClipSeamControl& control :
         clipSeamControls(p, state, TimelineSeamIndex(p), p.tracks[0], laneWidth, 40, 0, 20))
        if (control.kind == kind) return control;
    ADD_FAILURE() << "no control of kind " << int(kind);
    return {};
}

TEST(ClipSeams, PressingTheControlsAddsSelectsAndMerges) {
    TimelineProject cut = seamProject();
    cut.trackClips[1].sourceStart = 30;
    cut.trackClips[1].sourceEnd = 42;
    TimelineEditorStore store(cut);
    TimelineEditorState state;
    state.hoverPreviewTime = 8;
    // Add transition: one undoable edit, the new transition selected, the animation tab shown.
    pressClipSeamControl(store, state, controlOf(store.project(), state, Kind::addTransition), {});
    ASSERT_EQ(store.project().clipTransitions.size(), 1u);
    const Uuid added = store.project().clipTransitions.front().id;
    EXPECT_TRUE(
        isTimelineItemSelected(store.project(), TimelineSelectionItem::clipTransition(added)));
    EXPECT_EQ(state.selectedInspectorTab, InspectorTab::animation);
    EXPECT_EQ(store.undoStack().size(), 1u);
    // The chip now: a press selects it by the item-click rules and focuses it.
    store.apply(TimelineEditOperation::ClearTimelineSelection{});
    const ClipSeamControl chip = controlOf(store.project(), state, Kind::transitionChip);
    pressClipSeamControl(store, state, chip, {});
    EXPECT_TRUE(
        isTimelineItemSelected(store.project(), TimelineSelectionItem::clipTransition(added)));
    EXPECT_EQ(state.pendingInspectorFocusItem, TimelineSelectionItem::clipTransition(added));

    // Where the store adds nothing (a split point), only the tab changes.
    TimelineEditorStore split(seamProject());
    TimelineEditorState splitState;
    split.apply(TimelineEditOperation::SelectClip{cam1});
    ClipSeamControl add;
    add.kind = Kind::addTransition;
    add.seam = transitionSeams(split.project(), "screen")[0];
    pressClipSeamControl(split, splitState, add, {});
    EXPECT_TRUE(split.project().clipTransitions.empty());
    EXPECT_EQ(split.project().selectedClipID, cam1);
    EXPECT_EQ(splitState.selectedInspectorTab, InspectorTab::animation);
    // The merge button joins the split clips.
    splitState.hoverPreviewTime = 8;
    pressClipSeamControl(split, splitState, controlOf(split.project(), splitState, Kind::merge),
                         {});
    EXPECT_EQ(fixtures::clipsOfTrack(split.project(), "screen").size(), 1u);
    EXPECT_TRUE(mergeSeams(split.project(), "screen").empty());
}

TEST(ClipSeams, PressingAnEmptyEndAddsABlackDissolveAndASetOneSelectsIt) {
    TimelineEditorStore store(seamProject());
    TimelineEditorState state;
    pressClipSeamControl(store, state, controlOf(store.project(), state, Kind::intro), {});
    ASSERT_TRUE(store.project().introTransition);
    const TimelineBoundaryTransition& intro = *store.project().introTransition;
    EXPECT_EQ(intro.kind, TimelineClipTransitionKind::dissolve);
    EXPECT_DOUBLE_EQ(intro.duration, 0.45);
    EXPECT_EQ(intro.easing, TimelineAnnotationEasing::easeInOut);
    EXPECT_EQ(intro.direction, TimelineClipTransitionDirection::left);
    EXPECT_EQ(intro.color, (TimelineRGBAColor{0, 0, 0, 1}));
    EXPECT_DOUBLE_EQ(intro.intensity, 1);
    EXPECT_EQ(state.selectedInspectorTab, InspectorTab::animation);
    EXPECT_FALSE(state.pendingInspectorFocusItem);
    EXPECT_FALSE(store.project().outroTransition);

    store.apply(TimelineEditOperation::ClearTimelineSelection{});
    const ClipSeamControl set = controlOf(store.project(), state, Kind::intro);
    EXPECT_EQ(set.code, "D");
    pressClipSeamControl(store, state, set, {});
    const auto item =
        TimelineSelectionItem::boundaryTransition(TimelineBoundaryTransitionEdge::intro);
    EXPECT_TRUE(isTimelineItemSelected(store.project(), item));
    EXPECT_EQ(state.pendingInspectorFocusItem, item);
    EXPECT_TRUE(controlOf(store.project(), state, Kind::intro).selected);
}

TEST(ClipSeams, TheIndexFindsTheSeamsOfATimeRange) {
    TimelineProject p;
    p.duration = p.outPoint = 1000;
    p.tracks = {fixtureTrack("screen", TimelineTrackKind::screencast)};
    for (int i = 0; i < 100; ++i)
        p.trackClips.push_back(
            fixtureClip(Uuid::random(), "screen", i * 10, i * 10 + 10, i * 10, i * 10 + 10));
    const TimelineSeamIndex index(p);
    const auto between = index.mergeSeamsBetween("screen", 95, 125);
    ASSERT_EQ(between.size(), 3u);
    EXPECT_DOUBLE_EQ(between.front().t, 100);
    EXPECT_DOUBLE_EQ(between.back().t, 120);
    EXPECT_EQ(index.transitionSeamsBetween("screen", 0, 1000).size(), 99u);
    EXPECT_TRUE(index.mergeSeamsBetween("other", 0, 1000).empty());
    TimelineProject moved = p;
    moved.trackClips[3].sourceStart += 1;
    EXPECT_NE(TimelineSeamIndex::clipKey(moved), TimelineSeamIndex::clipKey(p));
}

}  // namespace clip_seams_tests
}  // namespace vexelo

/*
 * Drives the zoom inspector over a store built on the editor fixture. A test finds a card's row,
 * sends a value through it or calls an inspector method, then reads the project, the selection
 * state or the log of sent operations. ZoomTab ties one store, one editor state and one set of
 * open sections to the inspector; KeyframeTab adds the fixture's ids and a lookup of segment A.
 * The tests of levels, length limits, eases and drag pacing call their functions directly, without
 * a store.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "../Camera/CameraInspectorTestStore.h"
#include "EditorFixtures.h"
#include "Vexelo/Editor/Features/Zoom/ZoomInspector.h"
#include "Vexelo/Editor/Features/Zoom/ZoomKeyframeScale.h"
#include "Vexelo/Editor/Features/Zoom/ZoomLevelDragPacer.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineSelectionSync.h"

namespace vexelo {
namespace zoom_inspector_tests {

using Op = TimelineEditOperation;

void expectRegion(const TimelineNormalizedRect& r, double x, double y, double w, double h) {
    EXPECT_NEAR(r.x, x, 1e-6);
    EXPECT_NEAR(r.y, y, 1e-6);
    EXPECT_NEAR(r.width, w, 1e-6);
    EXPECT_NEAR(r.height, h, 1e-6);
}

TimelineZoomSegment segmentWith(TimelineNormalizedRect region,
                                std::optional<double> manualX = std::nullopt,
                                std::optional<double> manualY = std::nullopt) {
    TimelineZoomSegment s;
    s.id = Uuid::random();
    s.start = 3;
    s.end = 4;
    s.region = region;
    s.manualCenterX = manualX;
    s.manualCenterY = manualY;
    return s;
}

// A store over the fixture project that logs what is sent, with the Zoom tab over it.
struct ZoomTab {
    // The store's environment gets the same shared log that the test reads, so sent must exist
    // before store. Members are built in the order they are declared, not in the order of this
    // list; moving sent below store would hand over a pointer that isn't set yet.
    explicit ZoomTab(TimelineProject project)
        : sent(std::make_shared<std::vector<TimelineEditOperation>>()),
          store(project, fixtures::CameraInspectorTestStore::environment(sent)),
          inspector(store, state, sections) {}
    // The selection is set in the project beforehand, so it leaves no entry in sent. The result is
    // built directly in the caller's variable, which matters because the inspector works on the
    // store, state and sections of the same object.
    static ZoomTab withSelected(const Uuid& id) {
        fixtures::EditorFixture f = fixtures::makeEditorFixture();
        f.project.selectedZoomSegmentID = id;
        return ZoomTab(f.project);
    }
    // Returns a copy of what the store holds now, so a value taken before an edit stays as it was.
    // With nothing selected it records a failure and returns a default segment.
    TimelineZoomSegment selected() const {
        const auto segment = selectedZoomSegment(store.project());
        if (!segment) ADD_FAILURE() << "no zoom segment is selected";
        return segment.value_or(TimelineZoomSegment{});
    }
    // Looks the row up by name in the inspector's own card. Slider texts, picker choices and
    // captions are worked out when asked, so a test can hold one row and read it again after an
    // edit.
    const InspectorRow& row(ZoomInspectorCardKind kind, std::string_view name) const {
        const InspectorRow* found = findInspectorRow(inspector.card(kind), name);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }

    std::shared_ptr<std::vector<TimelineEditOperation>> sent;
    TimelineEditorState state;
    InspectorDisclosureSectionSet sections;
    TimelineEditorStore store;
    ZoomInspector inspector;
};

// The level is 1/width, limited to 0.25…4. Width 0.8474576 gives 1.18, so 118%; width 8 would give
// 0.125 and stops at 25%. Width 0 has no reciprocal and counts as the deepest zoom.
TEST(ZoomSegmentInspector, LevelTextsFollowTheRegionsWidth) {
    const std::pair<double, const char*> rows[] = {
        {0.5, "200%"}, {1, "100%"},   {0.8474576, "118%"}, {2, "50%"},  {4, "25%"},
        {8, "25%"},    {0.1, "400%"}, {0.08, "400%"},      {0, "400%"},
    };
    for (const auto& [width, text] : rows) {
        const TimelineZoomSegment segment = segmentWith({0, 0, width, width});
        EXPECT_EQ(zoomLevelPercentText(zoomSegmentLevel(segment)), text) << width;
    }
}

// The region for a level is a square with side 1/level whose centre moves just far enough to keep
// the square inside the frame. At level 2 the side is 0.5, so the centre may lie in 0.25…0.75:
// 0.95 becomes 0.75 and the origin 0.5. At level 1 that leaves 0.5 as the one possible centre.
TEST(ZoomSegmentInspector, RegionForALevelKeepsTheCentreInsideTheFrame) {
    // Level 2 around (0.95, 0.5) is pushed back inside the frame.
    expectRegion(zoomRegionForLevel(segmentWith({0.7, 0.25, 0.5, 0.5}), 2), 0.5, 0.25, 0.5, 0.5);
    // Below 1 the region covers the frame.
    expectRegion(zoomRegionForLevel(segmentWith({0.25, 0.25, 0.5, 0.5}), 0.5), -0.5, -0.5, 2, 2);
    // Level 1 is the whole frame from any centre.
    expectRegion(zoomRegionForLevel(segmentWith({0.6, 0.1, 0.3, 0.3}, 0.9, 0.2), 1), 0, 0, 1, 1);
    // A manual centre wins over the region's own, each axis clamped.
    expectRegion(zoomRegionForLevel(segmentWith({0.6, 0.1, 0.3, 0.3}, 0.2, 0.8), 2), 0, 0.5, 0.5,
                 0.5);
    expectRegion(zoomRegionForLevel(segmentWith({0, 0, 1, 1}, 0.9, 0.1), 2), 0.5, 0, 0.5, 0.5);
    // Out-of-range levels are limited to 0.25…4.
    expectRegion(zoomRegionForLevel(segmentWith({0, 0, 1, 1}), 10), 0.375, 0.375, 0.25, 0.25);
}

// The limit is the length the segment could have from its own start: up to the first segment that
// starts at or after its end, or else up to the project's end.
TEST(ZoomSegmentInspector, LengthLimitStopsAtTheNextSegmentOrTheProjectEnd) {
    TimelineProject project = fixtures::makeEditorFixture().project;
    project.duration = 10;
    TimelineZoomSegment segment = segmentWith({0, 0, 1, 1});
    TimelineZoomSegment later = segmentWith({0, 0, 1, 1});
    later.start = 5;
    later.end = 6;
    // This one starts at 3.5, inside 3…4, so it does not count as the next segment. If it did, the
    // limit would be 0.5, less than the segment's present length of 1 s.
    TimelineZoomSegment overlapping = segmentWith({0, 0, 1, 1});
    overlapping.start = 3.5;
    overlapping.end = 4.5;
    project.zoomSegments = {segment, later, overlapping};
    EXPECT_DOUBLE_EQ(zoomSegmentLengthLimit(project, segment), 2);
    project.zoomSegments = {segment, overlapping};
    EXPECT_DOUBLE_EQ(zoomSegmentLengthLimit(project, segment), 7);
    // A start equal to the segment's end does count as next: 4 - 3 = 1, which leaves no room to
    // grow. The project holds copies, so the list is assigned again after this change.
    later.start = 4;
    project.zoomSegments = {segment, later};
    EXPECT_DOUBLE_EQ(zoomSegmentLengthLimit(project, segment), zoomSegmentLength(segment));
    // Never below 0.08, even past the project's end.
    segment.start = 11;
    segment.end = 12;
    project.zoomSegments = {segment};
    EXPECT_DOUBLE_EQ(zoomSegmentLengthLimit(project, segment), 0.08);
}

TEST(ZoomSegmentInspector, EaseFollowsTheOverrideOrTheSmoothnessWithinHalfTheLength) {
    TimelineProject project = fixtures::makeEditorFixture().project;
    struct Row {
        double length;
        std::optional<double> override_;
        double smoothness;
        double ease;
        double limit;
    };
    // The ease is held between 0.05 and half the length. At 1 s a smoothness of 0.6 is cut to 0.5.
    // At 0.06 s the half is 0.03, so the limit itself rises to 0.05. At 4 s an override of 3 stops
    // at 2, a smoothness of 0.02 rises to 0.05, and an override of 0.3 beats a smoothness of 1.2.
    const Row rows[] = {
        {1, std::nullopt, 0.6, 0.5, 0.5},
        {0.06, std::nullopt, 0.6, 0.05, 0.05},
        {4, 3, 0.6, 2, 2},
        {4, std::nullopt, 0.02, 0.05, 2},
        {4, 0.3, 1.2, 0.3, 2},
    };
    for (const Row& r : rows) {
        TimelineZoomSegment segment = segmentWith({0, 0, 1, 1});
        segment.end = segment.start + r.length;
        segment.transitionDurationOverride = r.override_;
        project.zoomSettings.transitionDuration = r.smoothness;
        EXPECT_NEAR(zoomSegmentEaseValue(project, segment), r.ease, 1e-9) << r.length;
        EXPECT_NEAR(zoomSegmentEaseLimit(segment), r.limit, 1e-9) << r.length;
    }
}

TEST(ZoomSegmentInspector, RowsSendTheirEditsForTheSelectedSegment) {
    const fixtures::EditorFixture f = fixtures::makeEditorFixture();
    ZoomTab tab = ZoomTab::withSelected(f.zoomSegmentA);
    const TimelineZoomSegment before = tab.selected();
    using Kind = ZoomInspectorCardKind;

    // Length keeps the start and trims the end.
    const InspectorRow& length = tab.row(Kind::segment, zoom_row::length);
    EXPECT_DOUBLE_EQ(inspectorSliderLook(length).maximum,
                     zoomSegmentLengthLimit(tab.store.project(), before));
    ASSERT_TRUE(setInspectorSlider(tab.store, length, 1.5));
    const auto& range = *tab.sent->back().payloadIf<Op::SetZoomSegmentRange>();
    EXPECT_EQ(range.id, before.id);
    EXPECT_DOUBLE_EQ(range.start, before.start);
    EXPECT_DOUBLE_EQ(range.end, before.start + 1.5);
    EXPECT_EQ(range.mode, TimelineClipEditMode::trimEnd);
    EXPECT_EQ(inspectorSliderLook(length).valueText, "1.50s");

    // The smoothness setter clamps whatever it is given.
    const InspectorRow& smoothness = tab.row(Kind::screenMotion, zoom_row::smoothness);
    // 0.01 rises to 0.05, 2.0 falls to 1.5 and 0.6 passes unchanged. The pair with 0.6 must stay
    // last, because the 0.60s text checked after the loop reads what it stored.
    for (const auto [given, stored] : {std::pair{0.01, 0.05}, {2.0, 1.5}, {0.6, 0.6}}) {
        ASSERT_TRUE(setInspectorSlider(tab.store, smoothness, given));
        EXPECT_DOUBLE_EQ(tab.store.project().zoomSettings.transitionDuration, stored);
    }
    EXPECT_EQ(inspectorSliderLook(smoothness).valueText, "0.60s");

    // The level sets a square region around the centre; reset is off at 100%.
    tab.store.apply(*tab.inspector.zoomLevelEdit(1));
    EXPECT_FALSE(tab.inspector.canResetZoomLevel());
    tab.store.apply(*tab.inspector.zoomLevelEdit(1.01));
    EXPECT_TRUE(tab.inspector.canResetZoomLevel());
    tab.inspector.resetZoomLevel();
    expectRegion(tab.selected().region, 0, 0, 1, 1);
    EXPECT_EQ(tab.inspector.zoomLevelText(), "100%");
}

// Picker index 1 is manual and 0 is auto. Manual starts from the centre of the present region,
// here 0.2 + 0.5 / 2 = 0.45 on both axes, and auto clears both coordinates.
TEST(ZoomSegmentInspector, ModeSwitchSetsOrClearsTheManualCentreAndDropsTheKeyframe) {
    const fixtures::EditorFixture f = fixtures::makeEditorFixture();
    ZoomTab tab = ZoomTab::withSelected(f.zoomSegmentA);
    tab.store.apply(
        Op::UpdateZoomSegmentRegion{.id = f.zoomSegmentA, .region = {0.2, 0.2, 0.5, 0.5}});
    tab.state.selectedZoomCameraKeyframeID = Uuid::random();
    const InspectorRow& mode = tab.row(ZoomInspectorCardKind::segment, zoom_row::zoomMode);
    ASSERT_TRUE(setInspectorPicker(tab.store, mode, 1));
    EXPECT_EQ(tab.selected().manualCenterX, 0.45);
    EXPECT_EQ(tab.selected().manualCenterY, 0.45);
    EXPECT_FALSE(tab.state.selectedZoomCameraKeyframeID);
    EXPECT_EQ(std::get<InspectorPicker>(mode.control).selected(), 1);
    EXPECT_TRUE(
        isInspectorRowShown(tab.row(ZoomInspectorCardKind::segment, zoom_row::manualCenterPicker)));

    // The picker's corner is (0, 0); beyond the box is clamped.
    tab.inspector.setManualCenterFromPicker(0, 0, 300, 160);
    EXPECT_EQ(tab.selected().manualCenterX, 0.0);
    tab.inspector.setManualCenterFromPicker(400, -20, 300, 160);
    EXPECT_EQ(tab.selected().manualCenterX, 1.0);
    EXPECT_EQ(tab.selected().manualCenterY, 0.0);

    // Selected again, because the first switch cleared it; otherwise the check after the switch to
    // auto would pass without proving anything.
    tab.state.selectedZoomCameraKeyframeID = Uuid::random();
    ASSERT_TRUE(setInspectorPicker(tab.store, mode, 0));
    EXPECT_FALSE(tab.selected().manualCenterX);
    EXPECT_FALSE(tab.selected().manualCenterY);
    EXPECT_FALSE(tab.state.selectedZoomCameraKeyframeID);
    EXPECT_FALSE(
        isInspectorRowShown(tab.row(ZoomInspectorCardKind::segment, zoom_row::manualCenterPicker)));
}

// A quick add puts a segment at the playhead, selects it and sets its region to a centred square
// with side 1/scale. For 1.8 the side is 0.5555556 and the origin (1 - 0.5555556) / 2 = 0.2222222;
// 1.18 gives 0.8474576 and 0.0762712.
TEST(SmartZoomCard, QuickAddsMakeACentredSegmentAtAFreePlayhead) {
    const fixtures::EditorFixture f = fixtures::makeEditorFixture();
    struct Row {
        std::size_t add;
        const char* source;
        double origin;
        double side;
    };
    const Row rows[] = {{1, "preset", 0.2222222, 0.5555556},
                        {0, "reframe", 0.0762712, 0.8474576},
                        {2, "reframe", 0.0762712, 0.8474576}};
    for (const Row& r : rows) {
        TimelineProject project = f.project;
        // 9 lies in the free stretch between the segments at 2…6 and 12…16. Each row works on a
        // fresh copy, as the segment added by the row before would cover the playhead.
        project.playhead = 9;
        ZoomTab tab(project);
        EXPECT_TRUE(tab.inspector.canQuickAdd());
        EXPECT_EQ(tab.inspector.cards().front(), ZoomInspectorCardKind::screenMotion);
        EXPECT_NE(tab.inspector.panReframeNote().find("calm camera reframing"), std::string::npos);
        const ZoomQuickAdd& add = zoomQuickAdds.at(r.add);
        const std::size_t steps = tab.store.undoStack().size();
        ASSERT_TRUE(tab.inspector.addQuickZoom(add.source, add.scale)) << add.title;
        const TimelineZoomSegment made = tab.selected();
        EXPECT_EQ(made.source, r.source);
        expectRegion(made.region, r.origin, r.origin, r.side, r.side);
        EXPECT_FALSE(made.manualCenterX);
        // The add and the region are two edits.
        EXPECT_EQ(tab.store.undoStack().size(), steps + 2);
        EXPECT_EQ(tab.inspector.cards().front(), ZoomInspectorCardKind::segment);
        EXPECT_NE(tab.inspector.panReframeNote().find("existing zoom segment model"),
                  std::string::npos);
    }
}

// Both ends belong to a segment, so 2 and 6 are covered while 1.99 and 6.01 are free. Quick adds
// are open exactly when the message is absent.
TEST(SmartZoomCard, APlayheadOnASegmentsEdgeIsCovered) {
    const fixtures::EditorFixture f = fixtures::makeEditorFixture();
    // Segments lie at 2…6 and 12…16.
    const std::pair<double, bool> rows[] = {{2, true},     {6, true},     {12, true}, {16, true},
                                            {1.99, false}, {6.01, false}, {9, false}};
    for (const auto& [playhead, covered] : rows) {
        TimelineProject project = f.project;
        project.playhead = playhead;
        ZoomTab tab(project);
        EXPECT_EQ(zoomSegmentCoversPlayhead(project), covered) << playhead;
        EXPECT_EQ(tab.inspector.canQuickAdd(), !covered) << playhead;
        const auto message =
            std::get<InspectorCaption>(
                tab.row(ZoomInspectorCardKind::panReframe, "zoomCoveredMessage").control)
                .text();
        EXPECT_EQ(message.has_value(), covered) << playhead;
    }
    TimelineProject empty = f.project;
    empty.zoomSegments = {};
    EXPECT_FALSE(zoomSegmentCoversPlayhead(empty));
}

// A quick add is two edits, and the later one changes a region. When the add finds no room, second
// is still the selected segment, so the region edit must not be sent, or it could overwrite the
// framing of second.
TEST(SmartZoomCard, AQuickAddWithNoRoomAddsNothingAndKeepsTheSelection) {
    const fixtures::EditorFixture f = fixtures::makeEditorFixture();
    TimelineProject project = f.project;
    // The lane is full from start to end.
    TimelineZoomSegment first = segmentWith({0, 0, 1, 1});
    first.start = 0;
    first.end = 10;
    // Its region differs from the centred square that a quick add at 1.8 asks for, so a stray
    // region edit would show.
    TimelineZoomSegment second = segmentWith({0.1, 0.1, 0.5, 0.5});
    second.start = 10;
    second.end = project.duration;
    project.zoomSegments = {first, second};
    project.selectedZoomSegmentID = second.id;
    project.playhead = 5;
    ZoomTab tab(project);
    const TimelineProject before = tab.store.project();
    EXPECT_FALSE(tab.inspector.addQuickZoom("preset", 1.8));
    EXPECT_EQ(tab.store.project().selectedZoomSegmentID, second.id);
    ASSERT_EQ(tab.store.project().zoomSegments.size(), 2u);
    EXPECT_EQ(tab.selected().region, second.region);
    EXPECT_EQ(tab.store.project().zoomSegments[0].region, first.region);
    for (const TimelineEditOperation& op : *tab.sent)
        EXPECT_EQ(op.payloadIf<Op::UpdateZoomSegmentRegion>(), nullptr);
    EXPECT_EQ(before.zoomSegments.size(), tab.store.project().zoomSegments.size());
}

// Holds back values that come faster than one per frame. offer tells whether the value went out at
// once, flush whether a waiting one did. Times are passed in, so the test needs no clock.
TEST(ZoomLevelDragPacer, TheNewestValueWinsAtEachFrame) {
    std::vector<double> applied;
    ZoomLevelDragPacer pacer(0.1, [&](double v) { applied.push_back(v); });
    // The first value of a drag goes at once.
    EXPECT_TRUE(pacer.offer(1.0, 0.0));
    // Values inside the frame wait; each newer one replaces the one before.
    EXPECT_FALSE(pacer.offer(1.5, 0.02));
    EXPECT_FALSE(pacer.offer(2.0, 0.05));
    // 1.5 is gone without having been applied. The wait ends at 0.1, one frame after the value
    // sent at 0.0.
    EXPECT_EQ(pacer.pending(), 2.0);
    EXPECT_DOUBLE_EQ(*pacer.dueAt(), 0.1);
    // Not yet due.
    EXPECT_FALSE(pacer.flush(0.09));
    EXPECT_TRUE(pacer.flush(0.1));
    EXPECT_EQ(applied, (std::vector<double>{1.0, 2.0}));
    // A value after a full frame goes at once, dropping nothing newer.
    EXPECT_TRUE(pacer.offer(3.0, 0.25));
    EXPECT_FALSE(pacer.offer(3.5, 0.26));
    // The drag's end sends the last value whatever the time.
    EXPECT_TRUE(pacer.flush(0.27, true));
    // Nothing waits after the forced flush, so a second one returns false and the last value isn't
    // applied twice.
    EXPECT_FALSE(pacer.flush(0.5, true));
    EXPECT_EQ(applied, (std::vector<double>{1.0, 2.0, 3.0, 3.5}));
    EXPECT_DOUBLE_EQ(zoomDragFrameInterval(30), 1.0 / 30);
    EXPECT_DOUBLE_EQ(zoomDragFrameInterval(0), 1.0 / 60);
}

// --- Camera keyframes

struct KeyframeTab {
    // f is declared before tab, so the id of segment A is ready when tab is built. withSelected
    // makes a second fixture of its own, so this relies on the fixture giving its segments the
    // same ids on each build.
    KeyframeTab() : f(fixtures::makeEditorFixture()), tab(ZoomTab::withSelected(f.zoomSegmentA)) {}
    // Finds segment A by id and not through the selection, so it also works after a test has
    // cleared the selection. Call it again after an edit, since it returns a copy.
    TimelineZoomSegment segment() const {
        for (TimelineZoomSegment s : tab.store.project().zoomSegments)
            if (s.id == f.zoomSegmentA) return s;
        ADD_FAILURE() << "segment A is gone";
        return {};
    }
    std::vector<Uuid> ids() const {
        std::vector<Uuid> ids;
        for (const auto& k : sortedCameraKeyframes(segment())) ids.push_back(k.id);
        return ids;
    }
    fixtures::EditorFixture f;
    ZoomTab tab;
};

// A row's gap is the time since the keyframe before it, or since the segment's start for the first
// one. The ease it shows is held to that gap.
TEST(CameraKeyframeCard, RowsShowTheirGapEaseAndLevel) {
    TimelineZoomSegment segment = segmentWith({0, 0, 1, 1});
    segment.start = 0;
    segment.end = 10;
    const auto keyframe = [](double t, double width, std::optional<double> ease) {
        return TimelineZoomCameraPathTarget{
            .id = Uuid::random(), .t = t, .region = {0.1, 0.2, width, width}, .easeDuration = ease};
    };
    // Stored out of order; equal times keep their stored order.
    segment.cameraPath = {keyframe(5, 0.5, std::nullopt), keyframe(2, 0.08, std::nullopt),
                          keyframe(5.3, 0.3, std::nullopt), keyframe(0, 1, 0.4),
                          keyframe(5.3, 1, 0.2)};
    // Times 5, 2, 5.3, 0, 5.3 sort to 0, 2, 5, 5.3, 5.3. The two at 5.3 have stored places 2 and 4
    // and must come out in that order, or their gaps of 0.3 and 0 would land on the wrong rows.
    const std::vector<TimelineZoomCameraPathTarget> sorted = sortedCameraKeyframes(segment);
    ASSERT_EQ(sorted.size(), 5u);
    EXPECT_EQ(sorted[3].id, segment.cameraPath[2].id);
    EXPECT_EQ(sorted[4].id, segment.cameraPath[4].id);
    struct Row {
        std::size_t sortedIndex;
        double gap;
        double ease;
        const char* level;
    };
    // The keyframe at 0 asks for an ease of 0.4 and gets 0, as its gap is 0. The one at 5 has 3 s
    // of room and keeps the 0.9 of an unset ease, while the first at 5.3 is cut to 0.3. Levels
    // follow the widths: 1/0.3 is 333%, and 0.08 stops at 400%.
    const Row rows[] = {
        {0, 0, 0, "100%"},                           // at the start: no room to ease
        {1, 2, 0.9, "400%"},                         // nil ease reads 0.9 within a 2 s gap
        {2, 3, 0.9, "200%"}, {3, 0.3, 0.3, "333%"},  // limited to the gap
        {4, 0, 0, "100%"},
    };
    for (const Row& r : rows) {
        const ZoomCameraKeyframeRowValues v =
            zoomCameraKeyframeRowValues(segment, sorted[r.sortedIndex].id);
        EXPECT_NEAR(v.gap, r.gap, 1e-9) << r.sortedIndex;
        EXPECT_NEAR(v.shownEase, r.ease, 1e-9) << r.sortedIndex;
        EXPECT_EQ(zoomLevelPercentText(v.scale), r.level) << r.sortedIndex;
    }
}

TEST(CameraKeyframeCard, CollapsedSummaryCountsTheKeyframes) {
    KeyframeTab k;
    const InspectorCard card = k.tab.inspector.cameraKeyframeCard(k.f.zoomSegmentA, k.ids());
    EXPECT_EQ(card.disclosure->summary(), std::to_string(k.segment().cameraPath.size()));
    EXPECT_FALSE(isInspectorRowShown(*findInspectorRow(card, "zoomKeyframeHint")));
    const InspectorCard none = k.tab.inspector.cameraKeyframeCard(k.f.zoomSegmentB, {});
    EXPECT_EQ(none.disclosure->summary(), "None");
    // The hint reads the segment of its own card.
    EXPECT_TRUE(isInspectorRowShown(*findInspectorRow(none, "zoomKeyframeHint")));
}

TEST(CameraKeyframeCard, AddButtonFollowsThePlayheadAtTheSegmentsBounds) {
    KeyframeTab k;
    const TimelineZoomSegment s = k.segment();
    for (const auto [playhead, enabled] : {std::pair{s.start, true},
                                           {s.end, true},
                                           {s.start - 0.01, false},
                                           {s.end + 0.01, false}}) {
        k.tab.store.apply(Op::SetPlayhead{playhead});
        EXPECT_EQ(k.tab.inspector.canAddCameraKeyframeAtPlayhead(s.id), enabled) << playhead;
    }
}

// A time 0.005 s from an existing keyframe adds nothing, yet that keyframe is focused just like a
// new one: it and its segment are selected, the playhead moves to it, the section opens and its
// row is marked for scrolling.
TEST(CameraKeyframeCard, AddingNearAnExistingKeyframeFocusesIt) {
    KeyframeTab k;
    const std::vector<Uuid> ids = k.ids();
    ASSERT_FALSE(ids.empty());
    const TimelineZoomCameraPathTarget existing = sortedCameraKeyframes(k.segment()).front();
    k.tab.store.apply(Op::SelectZoomSegment{std::nullopt});
    const std::size_t count = k.segment().cameraPath.size();
    k.tab.inspector.addCameraKeyframe(k.f.zoomSegmentA, existing.t + 0.005);
    EXPECT_EQ(k.segment().cameraPath.size(), count);
    EXPECT_EQ(k.tab.state.selectedZoomCameraKeyframeID, existing.id);
    EXPECT_DOUBLE_EQ(k.tab.store.project().playhead, existing.t);
    EXPECT_EQ(k.tab.store.project().selectedZoomSegmentID, k.f.zoomSegmentA);
    EXPECT_TRUE(k.tab.sections.contains(InspectorDisclosureSectionID::zoomKeyframes));
    EXPECT_EQ(k.tab.inspector.pendingKeyframeScroll, existing.id);

    // A free time adds one, limited to the segment, and focuses the new one.
    k.tab.inspector.addCameraKeyframe(k.f.zoomSegmentA, 100);
    ASSERT_EQ(k.segment().cameraPath.size(), count + 1);
    // The new keyframe sits at the segment's end, so it sorts last. None was close to the end
    // before, or that one would have been focused and the count would not have grown.
    const auto added = sortedCameraKeyframes(k.segment()).back();
    EXPECT_DOUBLE_EQ(added.t, k.segment().end);
    EXPECT_EQ(k.tab.state.selectedZoomCameraKeyframeID, added.id);
}

// The card is built once and its rows are found by prefix and keyframe id. They act on the
// keyframe as the store holds it now, so several edits can follow each other through the same
// card.
TEST(CameraKeyframeCard, FieldsAndSlidersEditTheirKeyframe) {
    KeyframeTab k;
    const std::vector<Uuid> ids = k.ids();
    const InspectorCard card = k.tab.inspector.cameraKeyframeCard(k.f.zoomSegmentA, ids);
    const Uuid id = ids.front();
    const auto row = [&](std::string_view prefix) {
        return findInspectorRow(card, zoomKeyframeRowName(prefix, id));
    };
    const auto keyframe = [&] {
        for (const auto& kf : k.segment().cameraPath)
            if (kf.id == id) return kf;
        return TimelineZoomCameraPathTarget{};
    };
    TimelineEditorStore& store = k.tab.store;

    // Letters and leading blanks send nothing.
    k.tab.sent->clear();
    for (const char* text : {"abc", " 50", "", "12,5"})
        EXPECT_FALSE(setInspectorNumberField(store, *row(zoom_row::keyframeXPrefix), text));
    EXPECT_TRUE(k.tab.sent->empty());

    // 150% is the right edge: the region stays inside the frame at its zoom.
    const double scale = zoomKeyframeScale(keyframe().region.width);
    // 150 asks for a centre at 1.5 times the frame's width. The centre stops half a region before
    // the edge instead, so the right side lands on 1 while the width, and with it the level,
    // stays.
    ASSERT_TRUE(setInspectorNumberField(store, *row(zoom_row::keyframeXPrefix), "150"));
    const TimelineNormalizedRect r = keyframe().region;
    EXPECT_NEAR(r.x + r.width, 1, 1e-9);
    EXPECT_NEAR(zoomKeyframeScale(r.width), scale, 1e-9);

    // A time past the segment's end is limited to it.
    ASSERT_TRUE(setInspectorNumberField(store, *row(zoom_row::keyframeTimePrefix), "12.5"));
    EXPECT_DOUBLE_EQ(keyframe().t, k.segment().end);
    EXPECT_EQ(inspectorNumberFieldText(*row(zoom_row::keyframeTimePrefix)),
              fmt::format("{:.2f}", k.segment().end));

    // Zoom level 2 around the current centre.
    ASSERT_TRUE(setInspectorSlider(store, *row(zoom_row::keyframeLevelPrefix), 2));
    EXPECT_NEAR(keyframe().region.width, 0.5, 1e-9);
    EXPECT_EQ(inspectorSliderLook(*row(zoom_row::keyframeLevelPrefix)).valueText, "200%");

    // The curve reads smooth when unset and stores the choice.
    const InspectorRow& curve = *row(zoom_row::keyframeCurvePrefix);
    ASSERT_TRUE(setInspectorPicker(store, curve, 4));
    EXPECT_EQ(keyframe().curve, TimelineZoomCurve::spring);
}

// Deleting another keyframe must leave the selection alone; deleting the selected one must clear
// it, or the state would go on naming a keyframe that no longer exists.
TEST(CameraKeyframeCard, DeletingTheSelectedKeyframeClearsTheSelection) {
    KeyframeTab k;
    const std::vector<Uuid> ids = k.ids();
    ASSERT_GE(ids.size(), 2u);
    k.tab.state.selectedZoomCameraKeyframeID = ids[0];
    k.tab.inspector.deleteCameraKeyframe(k.f.zoomSegmentA, ids[1]);
    EXPECT_EQ(k.tab.state.selectedZoomCameraKeyframeID, ids[0]);
    k.tab.inspector.deleteCameraKeyframe(k.f.zoomSegmentA, ids[0]);
    EXPECT_FALSE(k.tab.state.selectedZoomCameraKeyframeID);
    // Holds only as long as segment A of the fixture has exactly two keyframes.
    EXPECT_TRUE(k.segment().cameraPath.empty());
}

}  // namespace zoom_inspector_tests
}  // namespace vexelo

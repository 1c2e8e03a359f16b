#include <QAction>
#include <QMenu>
#include <cmath>
#include <memory>

#include "../../ViewsTestApplication.h"
#include "../SegmentStripTestStore.h"
#include "StripLaneViewTesting.h"
#include "Vexelo/Editor/Features/Cursor/CursorVisibilityLane.h"
#include "Vexelo/Editor/Features/Cursor/Views/CursorVisibilityLaneView.h"
#include "Vexelo/Editor/Features/Subtitles/SubtitleLane.h"
#include "Vexelo/Editor/Features/Subtitles/Views/SubtitleLaneView.h"

namespace vexelo {
namespace cursor_visibility_lane_view_tests {

using fixtures::fixtureID;
using segment_strip_testing::StripHarness;
using segment_strip_testing::stripScale;
using strip_lane_view_testing::clickAt;
using strip_lane_view_testing::dragFrom;
using strip_lane_view_testing::sendMouse;

// The strip over a 40-point screen-recording lane: 22.4…36 from its top.
class CursorVisibilityLaneViewTest : public ViewsTest {
protected:
    void SetUp() override {
        harness = std::make_unique<StripHarness>([](TimelineProject& p) {
            p.cursorVisibilitySegments = {{fixtureID(1), 5, 9, true}};
        });
        lane = std::make_unique<CursorVisibilityLane>(*harness->store, harness->ports());
        parent = std::make_unique<QWidget>();
        parent->resize(406, 40);
        view = new CursorVisibilityLaneView(*lane, parent.get());
        view->setGeometry(0, 0, 406, 40);
        view->setLaneScale(stripScale());
        parent->show();
    }

    std::pair<double, double> range() const {
        const auto& s = harness->project().cursorVisibilitySegments;
        return {s[0].start, s[0].end};
    }

    std::unique_ptr<StripHarness> harness;
    std::unique_ptr<CursorVisibilityLane> lane;
    std::unique_ptr<QWidget> parent;
    CursorVisibilityLaneView* view = nullptr;
};

TEST_F(CursorVisibilityLaneViewTest, TakesOnlyTheBottomBandSoClipsAboveReachTheCanvas) {
    EXPECT_FALSE(view->accessibleName().isEmpty());
    EXPECT_EQ(parent->childAt(140, 10), nullptr);
    EXPECT_EQ(parent->childAt(140, 30), view);
    // Empty strip space is the canvas's too.
    EXPECT_FALSE(sendMouse(view, QEvent::MouseButtonPress, {300, 30}, Qt::LeftButton));
    EXPECT_TRUE(sendMouse(view, QEvent::MouseButtonPress, {140, 30}, Qt::LeftButton));
    sendMouse(view, QEvent::MouseButtonRelease, {140, 30}, Qt::NoButton);
    EXPECT_EQ(harness->project().selectedCursorVisibilitySegmentID, fixtureID(1));
}

TEST_F(CursorVisibilityLaneViewTest, DragsTheBodyAndTrimsTheEdges) {
    // A drag of x points shifts by x / 406 of the 20-second project.
    const double second = 406 / 20.0;
    dragFrom(view, {140, 30}, {10, 41});
    EXPECT_NEAR(range().first, 5 + 41 / second, 1e-9);
    EXPECT_NEAR(range().second, 9 + 41 / second, 1e-9);
    // The trailing edge now lies at about 220.
    const double end = range().second;
    dragFrom(view, {219, 30}, {-10, -20});
    EXPECT_NEAR(range().second, end - 20 / second, 1e-9);
    EXPECT_EQ(harness->saves, 2);  // one save per drag, on release
    EXPECT_FALSE(lane->strip().state().drag.activeID);
}

TEST(CursorVisibilityLaneRunsTest, ItemsUnderAPixelColumnAreDrawnAsOneRunAndWideOnesAlone) {
    // 2000 s over 406 points: a fifth of a point a second. Twenty one-second segments 0.3 s
    // apart, one wide segment and a selected sliver.
    const Uuid selected = Uuid::random();
    StripHarness harness([&](TimelineProject& p) {
        p.duration = p.outPoint = p.sourceDuration = 2000;
        p.cursorVisibilitySegments.clear();
        for (int i = 0; i < 20; ++i)
            p.cursorVisibilitySegments.push_back(
                {Uuid::random(), 100 + i * 1.3, 101 + i * 1.3, i % 2 == 0});
        p.cursorVisibilitySegments.push_back({Uuid::random(), 1000, 1500, true});
        p.cursorVisibilitySegments.push_back({selected, 1800, 1801, true});
        p.selectedCursorVisibilitySegmentID = selected;
    });
    CursorVisibilityLane lane(*harness.store, harness.ports());
    QWidget parent;
    parent.resize(406, 40);
    auto* view = new CursorVisibilityLaneView(lane, &parent);
    view->setGeometry(0, 0, 406, 40);
    const TimelineLaneScale scale{2000, 406, 0};
    view->setLaneScale(scale);
    const QImage shot = view->grab().toImage();
    ASSERT_EQ(view->paintedRuns().size(), 1u);
    const LanePixelRun run = view->paintedRuns().front();
    EXPECT_EQ(run.left, int(std::floor(scale.timelineX(100))));
    // Past the last sliver's drawn width, short of the wide one.
    EXPECT_GE(run.right, int(scale.timelineX(125.7)) + 20);
    EXPECT_LT(run.right, scale.timelineX(1000));
    const int y = int(view->bandTop() + view->bandHeight() / 2);
    EXPECT_NE(shot.pixel(run.left + 2, y), shot.pixel(10, y));
}

TEST_F(CursorVisibilityLaneViewTest, AWideItemIsDrawnInFull) {
    view->grab();
    EXPECT_TRUE(view->paintedRuns().empty());
}

TEST_F(CursorVisibilityLaneViewTest, TheBladeSplitsWhereClicked) {
    lane->strip().setInteractionMode(TimelineInteractionMode::blade);
    clickAt(view, {120, 30});
    ASSERT_EQ(harness->project().cursorVisibilitySegments.size(), 2u);
    EXPECT_NEAR(range().second, 6, 1e-9);
}

TEST_F(CursorVisibilityLaneViewTest, RightClickOffersTheMenuWithoutSelecting) {
    harness->store->apply(TimelineEditOperation::SetPlayhead{7});
    std::unique_ptr<QMenu> menu(view->makeContextMenu(140));
    ASSERT_TRUE(menu);
    QStringList titles;
    for (QAction* action : menu->actions())
        titles << (action->isSeparator() ? QStringLiteral("—") : action->text());
    EXPECT_EQ(titles, (QStringList{"Split Here", "Set Project End to Segment End", "—", "Delete"}));
    EXPECT_TRUE(menu->actions()[0]->isEnabled());
    EXPECT_FALSE(harness->project().selectedCursorVisibilitySegmentID);
    menu->actions()[3]->trigger();
    EXPECT_TRUE(harness->project().cursorVisibilitySegments.empty());
    EXPECT_EQ(view->makeContextMenu(140), nullptr);
}

// The strip shows while its switch is on: hidden, it takes no click and draws nothing; shown
// with no segment, its empty band marks where the first one goes.
TEST_F(CursorVisibilityLaneViewTest, FollowsTheStripsSwitchAndDrawsTheEmptyBand) {
    EXPECT_TRUE(view->isVisible());
    harness->store->apply(TimelineEditOperation::ToggleTrackVisibility{"cursor"});
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(parent->childAt(140, 30), nullptr);
    // The canvas placing the lane again does not bring a hidden strip back.
    view->show();
    EXPECT_FALSE(view->isVisible());
    harness->store->apply(TimelineEditOperation::ToggleTrackVisibility{"cursor"});
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(view->toolTip().isEmpty());

    const QImage before = view->grab().toImage();
    harness->store->apply(TimelineEditOperation::DeleteCursorVisibilitySegment{fixtureID(1)});
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(view->toolTip().contains("Hide Cursor In Clip"));
    const QImage empty = view->grab().toImage();
    // Where there was no segment before, the band is drawn now; above it nothing is.
    EXPECT_NE(empty.pixelColor(300, 30), before.pixelColor(300, 30));
    EXPECT_EQ(empty.pixelColor(300, 10), before.pixelColor(300, 10));
    // A strip that was never switched by hand hides with its last segment.
    harness->store->apply(TimelineEditOperation::ToggleTrackVisibility{"cursor"});
    harness->store->apply(TimelineEditOperation::ToggleTrackVisibility{"cursor"});
    TimelineProject untouched = harness->project();
    untouched.tracks.erase(
        std::remove_if(untouched.tracks.begin(), untouched.tracks.end(),
                       [](const TimelineTrack& t) { return t.kind == TimelineTrackKind::cursor; }),
        untouched.tracks.end());
    harness->store->setProject(untouched);
    EXPECT_FALSE(view->isVisible());
}

TEST(SubtitleLaneViewTest, TheBladeLeavesCuesAlone) {
    ensureViewsTestApplication();
    StripHarness h;
    SubtitleLane lane(*h.store, h.ports());
    SubtitleLaneView view(lane);
    view.resize(406, 20);
    view.setLaneScale(stripScale());
    lane.strip().setInteractionMode(TimelineInteractionMode::blade);
    const TimelineProject before = h.project();
    // The cue 1…3 lies at 20…60.
    clickAt(&view, {40, 10});
    EXPECT_EQ(h.project(), before);
    lane.strip().setInteractionMode(TimelineInteractionMode::select);
    clickAt(&view, {40, 10});
    EXPECT_EQ(h.project().selectedSubtitleSegmentID, fixtureID(30));
    EXPECT_EQ(h.focused, (std::vector<InspectorTab>{InspectorTab::subtitles}));
}

}  // namespace cursor_visibility_lane_view_tests
}  // namespace vexelo

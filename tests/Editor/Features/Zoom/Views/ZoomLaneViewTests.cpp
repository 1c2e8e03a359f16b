/*
 * Sends synthetic mouse events to a lane view standing on a test harness, then reads the harness's
 * project, focus list and save count to see what each gesture did. The fixture maps time to x at
 * 20 points a second, so positions in its tests are times: x 100 is 5 s. A capsule's new range
 * reaches the project at the release, which is why checks stand both before and after it. The
 * tests of merged runs grab the view first, because they read what painting recorded; the last
 * test compares label and capsule colours without a view.
 */
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <cmath>
#include <memory>
#include <vector>

#include "../../ViewsTestApplication.h"
#include "../ZoomLaneTestStore.h"
#include "Vexelo/Editor/Features/Zoom/Views/ZoomLaneView.h"
#include "Vexelo/Editor/Timeline/Views/TimelineNativeContextMenu.h"
#include "Vexelo/UI/Theme/KelvarContrast.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeID.h"

namespace vexelo {
namespace zoom_lane_view_tests {

using fixtures::fixtureID;
using zoom_lane_testing::keyframeID;
using zoom_lane_testing::laneWidth;
using zoom_lane_testing::ZoomLaneHarness;
using zoom_lane_testing::zoomSegment;

void sendMouse(QWidget* widget, QEvent::Type type, QPointF local, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // A fixed shift keeps distances the same in local and global coordinates, whichever of them a
    // handler measures.
    const QPointF global = local + QPointF(1000, 500);
    QMouseEvent event(type, local, local, global, Qt::LeftButton, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

// Presses at `from`, moves by each x in `path`, releases at the last.
void drag(QWidget* view, QPointF from, std::initializer_list<double> path) {
    // Offsets count from the press, not from the previous move: {20, 40} from x 60 visits 80 and
    // then 100.
    sendMouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (double dx : path)
        sendMouse(view, QEvent::MouseMove, from + QPointF(dx, 2), Qt::LeftButton);
    // Reads the last offset, so `path` must hold at least one.
    sendMouse(view, QEvent::MouseButtonRelease, from + QPointF(*(path.end() - 1), 2), Qt::NoButton);
}

void click(QWidget* view, QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    sendMouse(view, QEvent::MouseButtonPress, at, Qt::LeftButton, modifiers);
    sendMouse(view, QEvent::MouseButtonRelease, at, Qt::NoButton, modifiers);
}

// Separators come out as empty strings and keep their place, so an index into the list is also an
// index into the menu's actions.
QStringList actionTitles(QMenu* menu) {
    QStringList titles;
    for (QAction* action : menu->actions()) titles << action->text();
    return titles;
}

class ZoomLaneViewTest : public ViewsTest {
protected:
    void make(std::vector<TimelineZoomSegment> segments) {
        harness = std::make_unique<ZoomLaneHarness>(std::move(segments));
        view = std::make_unique<ZoomLaneView>(*harness->lane);
        view->setGeometry(0, 0, int(laneWidth), 20);
        // The view gets the same width as its geometry and the project's duration; the x positions
        // in the tests hold only for this scale.
        view->setLaneScale({harness->project().duration, laneWidth, 0});
    }

    // Declared before the view, so it is destroyed after it: the view is built on the harness's
    // lane.
    std::unique_ptr<ZoomLaneHarness> harness;
    std::unique_ptr<ZoomLaneView> view;
};

TEST_F(ZoomLaneViewTest, AClickOnTheEmptyLaneAddsASegmentThatTheNextClickSelects) {
    make({zoomSegment(1, 12, 16)});
    click(view.get(), {100, 9});  // 5 s
    ASSERT_EQ(harness->project().zoomSegments.size(), 2u);
    // A copy, so the id is still at hand whatever later edits do to the list. The new segment lies
    // before the one at 12…16 and is read at index 0.
    const TimelineZoomSegment added = harness->project().zoomSegments[0];
    EXPECT_LE(added.start, 5);
    EXPECT_GE(added.end, 5);
    EXPECT_EQ(harness->project().selectedZoomSegmentID, added.id);
    EXPECT_EQ(harness->focused, std::vector{InspectorTab::zoom});
    // A click on the other capsule selects it and shows the Zoom tab.
    click(view.get(), {280, 9});
    // x 280 is 14 s, the middle of 12…16.
    EXPECT_EQ(harness->project().selectedZoomSegmentID, fixtureID(1));
    EXPECT_EQ(harness->focused.size(), 2u);
    EXPECT_EQ(harness->project().zoomSegments.size(), 2u);
    EXPECT_FALSE(view->grab().isNull());
}

TEST_F(ZoomLaneViewTest, DragsMoveAndTrimOnReleaseOnly) {
    make({zoomSegment(1, 2, 6), zoomSegment(2, 12, 16)});
    // Under a point of movement nothing starts.
    sendMouse(view.get(), QEvent::MouseButtonPress, {60, 9}, Qt::LeftButton);
    sendMouse(view.get(), QEvent::MouseMove, {60.4, 9}, Qt::LeftButton);  // under a point
    EXPECT_FALSE(harness->lane->state().activeZoomSegmentID);
    sendMouse(view.get(), QEvent::MouseMove, {100, 9}, Qt::LeftButton);  // +2 s
    EXPECT_EQ(harness->lane->state().activeZoomSegmentID, fixtureID(1));
    // The lane already marks the segment active, but the project keeps the old range until the
    // button goes up.
    EXPECT_EQ(harness->range(1), std::pair(2.0, 6.0));
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ClosedHandCursor);
    sendMouse(view.get(), QEvent::MouseButtonRelease, {100, 9}, Qt::NoButton);
    // From x 60 to 100 is 40 points, or 2 s, so 2…6 becomes 4…8.
    EXPECT_EQ(harness->range(1), std::pair(4.0, 8.0));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(harness->saves, 1);

    // The trailing edge (x 158…160) trims up to the next segment.
    drag(view.get(), {158, 9}, {40, 200});
    // The last offset of 200 points would put the end at about 18 s; it stops at 12, where segment
    // 2 starts.
    EXPECT_EQ(harness->range(1), std::pair(4.0, 12.0));
    // The leading edge trims the start.
    drag(view.get(), {81, 9}, {20});
    EXPECT_EQ(harness->range(1), std::pair(5.0, 12.0));
    // One save for the move and one for each trim, however many moves a drag had.
    EXPECT_EQ(harness->saves, 3);
}

TEST_F(ZoomLaneViewTest, TheHoverTimeFollowsThePointerThroughADrag) {
    make({zoomSegment(1, 2, 6)});
    sendMouse(view.get(), QEvent::MouseMove, {300, 9}, Qt::NoButton);
    EXPECT_EQ(harness->lane->state().zoomLaneHoverTime, 15);
    drag(view.get(), {60, 9}, {20, 40});  // ends at x 100, the segment at 4…8
    EXPECT_EQ(harness->range(1), std::pair(4.0, 8.0));
    // The drag's last x is 100, hence 5 s; the 15 from the earlier hover must not linger.
    EXPECT_EQ(harness->lane->state().zoomLaneHoverTime, 5);
    // So the menu adds its keyframe where the pointer is, and no hint shows over the segment.
    EXPECT_FALSE(harness->lane->layout(laneWidth, 0, laneWidth).hint);
    std::unique_ptr<QMenu> menu(timelineNativeContextMenuAt(view.get(), {100, 9}));
    ASSERT_TRUE(menu);
    menu->actions()[0]->trigger();
    ASSERT_EQ(harness->segment(1).cameraPath.size(), 1u);
    EXPECT_EQ(harness->segment(1).cameraPath[0].t, 5);
}

TEST_F(ZoomLaneViewTest, ADiamondDragsItsKeyframeAndAClickOpensIt) {
    make({zoomSegment(1, 2, 6, {3})});
    // The diamond at 3 s is at x 60; 20 points of the 80-point capsule are 1 s.
    drag(view.get(), {60, 9}, {10, 20});
    // Released at x 80, so the keyframe goes from 3 s to 4 s, and the click below has to aim at 80
    // to hit it.
    EXPECT_EQ(harness->segment(1).cameraPath[0].t, 4);
    EXPECT_EQ(harness->project().playhead, 4);
    EXPECT_EQ(harness->range(1), std::pair(2.0, 6.0));  // the segment stays
    EXPECT_EQ(harness->saves, 1);
    click(view.get(), {80, 9});
    EXPECT_EQ(harness->state.selectedZoomCameraKeyframeID, keyframeID(1, 0));
    EXPECT_TRUE(harness->expanded.contains(InspectorDisclosureSectionID::zoomKeyframes));
}

TEST_F(ZoomLaneViewTest, RightClicksOpenTheCapsulesOrTheDiamondsMenu) {
    make({zoomSegment(1, 2, 6, {3})});
    std::unique_ptr<QMenu> segmentMenu(timelineNativeContextMenuAt(view.get(), {100, 9}));
    ASSERT_TRUE(segmentMenu);
    EXPECT_EQ(actionTitles(segmentMenu.get()),
              (QStringList{"Add Keyframe Here", "", "Duplicate", "Set Project End to Segment End",
                           "Zoom Mode", "Zoom Motion", "Zoom Curve", "", "Delete"}));
    // x 60 is 3 s, on the diamond, which takes precedence over the capsule around it; x 100 above
    // is on the capsule alone.
    std::unique_ptr<QMenu> keyframeMenu(timelineNativeContextMenuAt(view.get(), {60, 9}));
    ASSERT_TRUE(keyframeMenu);
    EXPECT_EQ(actionTitles(keyframeMenu.get()), QStringList{"Delete Keyframe"});
    keyframeMenu->actions()[0]->trigger();
    EXPECT_TRUE(harness->segment(1).cameraPath.empty());
    // Off the items no menu opens and the click goes through.
    EXPECT_EQ(timelineNativeContextMenuAt(view.get(), {300, 9}), nullptr);
    // The curve submenu's choice is applied.
    QMenu* curves = segmentMenu->actions()[6]->menu();
    // Index 6 counts the separator at 1, which makes it "Zoom Curve".
    ASSERT_TRUE(curves);
    curves->actions()[4]->trigger();
    EXPECT_EQ(harness->segment(1).curve, TimelineZoomCurve::spring);
}

TEST_F(ZoomLaneViewTest, TheBladeCutsWhereItIsReleased) {
    make({zoomSegment(1, 2, 6)});
    harness->state.interactionMode = TimelineInteractionMode::blade;
    click(view.get(), {80, 9});  // 4 s
    ASSERT_EQ(harness->project().zoomSegments.size(), 2u);
    // The cut at 4 s leaves the left half with the original id.
    EXPECT_EQ(harness->range(1), std::pair(2.0, 4.0));
    // Dragging in the blade tool moves nothing.
    drag(view.get(), {50, 9}, {30});
    // A move by 30 points would have taken the start from 2 to 3.5 s.
    EXPECT_EQ(harness->range(1).first, 2.0);
}

TEST(ZoomLaneRunsTest, CapsulesUnderAPixelColumnAreDrawnAsOneRunAndWideOnesAlone) {
    // 2000 s over 406 points: a fifth of a point a second. Twenty one-second capsules 0.3 s
    // apart (one with a keyframe), one wide capsule and a selected sliver.
    std::vector<TimelineZoomSegment> segments;
    // The last capsule is 124.7…125.7, the end the run is checked against below. The gaps of 0.3 s
    // are about 0.06 points, too narrow to show as separate columns.
    for (int i = 0; i < 20; ++i) {
        const double start = 100 + i * 1.3;
        segments.push_back(zoomSegment(std::uint8_t(i + 1), start, start + 1,
                                       i == 4 ? std::vector{start + 0.5} : std::vector<double>{}));
    }
    // 500 s is about 100 points, far too wide to merge.
    segments.push_back(zoomSegment(30, 1000, 1500));
    // As narrow as the merged ones, but selected below, which must keep it out of a run.
    segments.push_back(zoomSegment(31, 1800, 1801));
    ZoomLaneHarness harness(segments, 2000);
    harness.selectAll({31});
    ZoomLaneView view(*harness.lane);
    view.setGeometry(0, 0, int(laneWidth), 20);
    view.setLaneScale({2000, laneWidth, 0});
    const QImage shot = view.grab().toImage();
    // The grab above painted the view and so filled this list. One entry means the keyframe did
    // not split the twenty capsules, and neither the wide nor the selected one formed a run.
    ASSERT_EQ(view.paintedRuns().size(), 1u);
    const LanePixelRun run = view.paintedRuns().front();
    const TimelineLaneScale scale = harness.lane->scale(laneWidth);
    EXPECT_EQ(run.left, int(std::floor(scale.timelineX(100))));
    // The run is widened at its end by the minimum item width, so that even a sliver stays
    // visible, yet it must stop short of the wide capsule at 1000 s.
    EXPECT_GE(run.right, int(scale.timelineX(125.7)) + zoomLaneMinimumItemWidth);
    EXPECT_LT(run.right, scale.timelineX(1000));
    // Column 10 is about 50 s, ahead of the first capsule, so it shows the bare lane; the run must
    // differ from it.
    EXPECT_NE(shot.pixel(run.left + 1, 4), shot.pixel(10, 4));
}

TEST_F(ZoomLaneViewTest, WideCapsulesAreDrawnInFull) {
    make({zoomSegment(1, 2, 6), zoomSegment(2, 8, 8.1)});
    view->grab();
    // Even the short capsule, 0.1 s, is 2 points wide at this scale and so is drawn by itself.
    EXPECT_TRUE(view->paintedRuns().empty());
}

}  // namespace zoom_lane_view_tests
}  // namespace vexelo

namespace vexelo {
namespace zoom_lane_view_tests {

// A capsule's label reads at 4.5:1 at least against both ends of the capsule's gradient as
// drawn over the lane, plain and selected, in every theme and in a light one.
TEST(ZoomCapsuleLabel, ContrastsWithTheCapsuleInEveryTheme) {
    std::vector<std::pair<std::string, KelvarPalette>> palettes;
    for (KelvarThemeID id : allKelvarThemeIDs)
        palettes.emplace_back(std::string(rawValue(id)), kelvarThemePalette(id));
    // Only the canvas and the zoom lane's body colours are replaced, since the label is judged
    // against the body as blended over the canvas.
    KelvarPalette light = KelvarPalette::iceBlue();
    light.timelineCanvasBackground = QColor(244, 246, 248);
    light.laneTokensByRole[KelvarLaneRole::zoom].bodyTop = QColor(120, 190, 255);
    light.laneTokensByRole[KelvarLaneRole::zoom].bodyBottom = QColor(150, 205, 255);
    palettes.emplace_back("light", light);
    for (const auto& [name, palette] : palettes) {
        for (const bool selected : {false, true}) {
            // Names the palette and state in a failure, which the loop would otherwise hide.
            SCOPED_TRACE(name + (selected ? " selected" : " plain"));
            const QColor label = zoomCapsuleLabelColor(palette, selected);
            const auto [top, bottom] = zoomCapsuleBodyColors(palette, selected);
            EXPECT_GE(kelvarContrastRatio(label, top), 4.5);
            EXPECT_GE(kelvarContrastRatio(label, bottom), 4.5);
        }
    }
    // These two pin the choice in both directions: a bright body takes black and a dark one white,
    // so a fixed label colour cannot pass.
    EXPECT_EQ(zoomCapsuleLabelColor(light, true), QColor(Qt::black));
    EXPECT_EQ(zoomCapsuleLabelColor(KelvarPalette::midnightNeon(), true), QColor(Qt::white));
}

}  // namespace zoom_lane_view_tests
}  // namespace vexelo

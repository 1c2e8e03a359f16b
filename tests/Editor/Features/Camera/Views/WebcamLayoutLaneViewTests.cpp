/*
 * Sends real mouse, context menu and leave events to the webcam layout lane's view and checks what
 * reaches the project behind it. Events pass from the view to the lane, which applies edits to the
 * harness's store and reports focus and saves through the harness's ports. The tests read the
 * project, the recorded focus and the save count afterwards. The last test also renders the view
 * to an image to see the hover ghost on screen.
 */
#include <QAction>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <memory>

#include "../../Cursor/SegmentStripTestStore.h"
#include "../../Cursor/Views/StripLaneViewTesting.h"
#include "../../ViewsTestApplication.h"
#include "Vexelo/Editor/Features/Camera/Views/WebcamLayoutLaneView.h"
#include "Vexelo/Editor/Features/Camera/WebcamLayoutLane.h"

namespace vexelo {
namespace webcam_layout_lane_view_tests {

using fixtures::fixtureID;
using segment_strip_testing::StripHarness;
using segment_strip_testing::stripScale;
using strip_lane_view_testing::clickAt;
using strip_lane_view_testing::dragFrom;
using strip_lane_view_testing::sendMouse;

// The fixture's layouts A 2…5 (40…100) and B 14…18 (280…360) on a 20-point lane.
class WebcamLayoutLaneViewTest : public ViewsTest {
protected:
    // Built from the inside out, since the lane works on the harness's store and the view on the
    // lane. The members are declared in the same order, so they are destroyed in the reverse one.
    void SetUp() override {
        harness = std::make_unique<StripHarness>();
        lane = std::make_unique<WebcamLayoutLane>(*harness->store, harness->ports());
        view = std::make_unique<WebcamLayoutLaneView>(*lane);
        view->resize(406, 20);
        view->setLaneScale(stripScale());
    }

    std::size_t count() const { return harness->project().webcamLayoutSegments.size(); }

    std::unique_ptr<StripHarness> harness;
    std::unique_ptr<WebcamLayoutLane> lane;
    std::unique_ptr<WebcamLayoutLaneView> view;
};

TEST_F(WebcamLayoutLaneViewTest, AClickOnEmptySpaceAddsASegmentAndOneOnAnItemSelectsIt) {
    EXPECT_FALSE(view->accessibleName().isEmpty());
    // x = 200 is second 10 at 20 points a second, in the gap between A and B.
    clickAt(view.get(), {200, 10});
    ASSERT_EQ(count(), 3u);
    EXPECT_EQ(harness->focused, (std::vector<InspectorTab>{InspectorTab::camera}));
    // Something is selected now: the next plain click clears it and adds nothing.
    clickAt(view.get(), {390, 10});
    EXPECT_EQ(count(), 3u);
    EXPECT_FALSE(harness->project().selectedWebcamLayoutSegmentID);
    // x = 70 is second 3.5, inside A.
    clickAt(view.get(), {70, 10});
    EXPECT_EQ(harness->project().selectedWebcamLayoutSegmentID, fixtureID(51));
    EXPECT_EQ(count(), 3u);
}

TEST_F(WebcamLayoutLaneViewTest, AnAltClickOnAGapSelectsTheGap) {
    // With a clip selected, a plain click here would merely clear the selection, so the gap found
    // below is the modifier's doing.
    harness->store->apply(TimelineEditOperation::SelectClip{fixtureID(3)});
    clickAt(view.get(), {200, 10}, Qt::AltModifier);
    EXPECT_EQ(count(), 2u);
    ASSERT_EQ(harness->project().selectedTimelineItems.size(), 1u);
    const auto* gap = std::get_if<TimelineSelectionItem::Gap>(
        &harness->project().selectedTimelineItems.begin()->value);
    ASSERT_TRUE(gap);
    // The gap runs from the end of A to the start of B.
    EXPECT_EQ(gap->value.start, 5);
    EXPECT_EQ(gap->value.end, 14);
}

TEST_F(WebcamLayoutLaneViewTest, DragsMoveAndTrimAndEachSavesOnRelease) {
    // A drag of x points shifts by x / 406 of the 20-second project.
    const double second = 406 / 20.0;
    // The offsets are distances from the press, not steps to add up: the result follows the last
    // one, 41 points or about 2.02 seconds, so A ends near 4.02…7.02.
    dragFrom(view.get(), {70, 10}, {5, 41});
    const auto& segments = harness->project().webcamLayoutSegments;
    EXPECT_NEAR(segments[0].start, 2 + 41 / second, 1e-9);
    EXPECT_NEAR(segments[0].end, 5 + 41 / second, 1e-9);
    // The leading edge now lies at about 80.
    const double start = segments[0].start;
    // Pressing at 81 grips the leading edge instead of the body, so the drag trims: the start goes
    // back by 20 / 20.3, about 0.99 seconds.
    dragFrom(view.get(), {81, 10}, {-20});
    EXPECT_NEAR(harness->project().webcamLayoutSegments[0].start, start - 20 / second, 1e-9);
    EXPECT_EQ(harness->project().selectedWebcamLayoutSegmentID, fixtureID(51));
    EXPECT_EQ(harness->saves, 2);  // the move, then the trim
}

TEST_F(WebcamLayoutLaneViewTest, ARightClickOnASegmentOpensItsMenuWithoutSelecting) {
    QContextMenuEvent empty(QContextMenuEvent::Mouse, QPoint(200, 10), QPoint(1200, 510));
    QApplication::sendEvent(view.get(), &empty);
    // Second 10 is empty, and a right click there must not even create a menu.
    EXPECT_TRUE(view->findChildren<QMenu*>().isEmpty());
    QContextMenuEvent onItem(QContextMenuEvent::Mouse, QPoint(300, 10), QPoint(1300, 510));
    QApplication::sendEvent(view.get(), &onItem);
    // The menu is a child of the view and opens without blocking; a menu run modally would hold
    // the test inside sendEvent.
    const QList<QMenu*> menus = view->findChildren<QMenu*>();
    ASSERT_EQ(menus.size(), 1);
    QStringList titles;
    for (QAction* action : menus[0]->actions())
        titles << (action->isSeparator() ? QStringLiteral("—") : action->text());
    EXPECT_EQ(titles, (QStringList{"Split Here", "Duplicate", "Set Project End to Segment End", "—",
                                   "Delete"}));
    EXPECT_FALSE(harness->project().selectedWebcamLayoutSegmentID);
    // The playhead (6) lies outside B (14…18).
    EXPECT_FALSE(menus[0]->actions()[0]->isEnabled());
    // Duplicate works on B although nothing is selected, so the menu keeps its own note of the
    // clicked segment.
    menus[0]->actions()[1]->trigger();
    EXPECT_EQ(count(), 3u);
    menus[0]->close();
}

TEST_F(WebcamLayoutLaneViewTest, HoveringEmptySpacePaintsTheGhost) {
    // Renders onto a transparent image of the view's size, so two pictures differ just where the
    // view painted differently.
    const auto picture = [&] {
        QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        view->render(&image);
        return image;
    };
    const QImage before = picture();
    sendMouse(view.get(), QEvent::MouseMove, {200, 10}, Qt::NoButton);
    EXPECT_TRUE(lane->ghostRange());
    const QImage after = picture();
    // The ghost spans 7.5…12.5 s, about 152…254 on the lane, over the gap mark.
    int changed = 0;
    // Compares one row of pixels through the lane's middle, over a stretch wider than the ghost on
    // both sides. Five seconds at 20.3 points are about 102 pixels; the limits below leave some
    // room for edges and for pixels that happen to match.
    for (int x = 140; x < 270; ++x)
        if (before.pixel(x, 10) != after.pixel(x, 10)) ++changed;
    EXPECT_GT(changed, 90);
    EXPECT_LT(changed, 115);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view.get(), &leave);
    EXPECT_FALSE(lane->ghostRange());
}

}  // namespace webcam_layout_lane_view_tests
}  // namespace vexelo

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <memory>
#include <optional>

#include "../../ViewsTestApplication.h"
#include "EditorFixtures.h"
#include "Vexelo/Editor/Features/Animation/PunchLane.h"
#include "Vexelo/Editor/Features/Animation/Views/PunchLaneView.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace punch_lane_view_tests {

using fixtures::fixtureID;

// 20 s over 406 points: 20 points a second.
constexpr double laneWidth = 406;

TimelinePunch3DSegment punch(std::uint8_t n, double start, double end) {
    TimelinePunch3DSegment s;
    s.id = fixtureID(n);
    s.start = start;
    s.end = end;
    s.style = TimelinePunch3DStyle::tiltRight;
    s.entryDuration = s.exitDuration = 0;
    return s;
}

void sendMouse(QWidget* widget, QEvent::Type type, QPointF local, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPointF global = local + QPointF(1000, 500);
    QMouseEvent event(type, local, local, global, Qt::LeftButton, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

class PunchLaneViewTest : public ViewsTest {
protected:
    void make(std::vector<TimelinePunch3DSegment> segments, double duration = 20,
              double width = laneWidth) {
        TimelineProject p;
        p.duration = p.sourceDuration = p.outPoint = duration;
        for (TimelinePunch3DSegment& s : segments) p.punch3DSegments.push_back(s);
        store = std::make_unique<TimelineEditorStore>(p);
        SegmentLanePorts ports;
        ports.save = [this] { ++saves; };
        lane = std::make_unique<PunchLane>(*store, ports);
        view = std::make_unique<PunchLaneView>(*lane, width);
    }
    std::pair<double, double> range(std::uint8_t n) const {
        for (const TimelinePunch3DSegment& s : store->project().punch3DSegments)
            if (s.id == fixtureID(n)) return {s.start, s.end};
        return {-1, -1};
    }

    std::unique_ptr<TimelineEditorStore> store;
    std::unique_ptr<PunchLane> lane;
    std::unique_ptr<PunchLaneView> view;
    int saves = 0;
};

TEST_F(PunchLaneViewTest, PlacesSegmentsAndShowsTheBadgeOnlyWhenWide) {
    make({punch(1, 1, 6), punch(2, 8, 8.2)});
    ASSERT_EQ(view->itemViewCount(), 2u);
    EXPECT_EQ(view->segmentView(fixtureID(1))->geometry(), QRect(20, 1, 100, 18));
    // A short segment keeps 14 points.
    EXPECT_EQ(view->segmentView(fixtureID(2))->geometry(), QRect(160, 1, 14, 18));
    EXPECT_EQ(view->segmentView(fixtureID(1))->badgeText(), QString::fromUtf8("Tilt Right · 5.0s"));
    EXPECT_TRUE(view->segmentView(fixtureID(2))->badgeText().isEmpty());
    EXPECT_FALSE(view->segmentView(fixtureID(1))->accessibleName().isEmpty());
}

TEST_F(PunchLaneViewTest, AMoveDragPreviewsLiveStopsAtTheNeighbourAndCommitsOnRelease) {
    make({punch(1, 1, 3), punch(2, 6, 8)});
    auto* item = view->segmentView(fixtureID(1));
    ASSERT_TRUE(item);
    const QPointF from(20, 9);
    sendMouse(item, QEvent::MouseButtonPress, from, Qt::LeftButton);
    sendMouse(item, QEvent::MouseMove, from + QPointF(20, 0), Qt::LeftButton);
    // Live: the segment's view follows, the project does not.
    EXPECT_EQ(item->geometry().x(), 40);
    EXPECT_EQ(range(1), (std::pair<double, double>{1, 3}));
    EXPECT_EQ(
        QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor,
        Qt::ClosedHandCursor);
    // Far to the right it stops flush at the next segment.
    sendMouse(item, QEvent::MouseMove, from + QPointF(400, 0), Qt::LeftButton);
    EXPECT_EQ(item->geometry().x(), 80);
    sendMouse(item, QEvent::MouseButtonRelease, from + QPointF(400, 0), Qt::NoButton);
    EXPECT_EQ(range(1), (std::pair<double, double>{4, 6}));
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(QApplication::overrideCursor());
    EXPECT_EQ(store->project().selectedPunch3DSegmentID, fixtureID(1));
}

TEST_F(PunchLaneViewTest, ATrimOnTheEdgeKeepsTheMinimumAndABadgeThatFollows) {
    make({punch(1, 1, 7)});
    auto* item = view->segmentView(fixtureID(1));
    const QPointF edge(item->width() - 2, 9);
    sendMouse(item, QEvent::MouseButtonPress, edge, Qt::LeftButton);
    sendMouse(item, QEvent::MouseMove, edge + QPointF(-20, 0), Qt::LeftButton);
    EXPECT_EQ(item->badgeText(), QString::fromUtf8("Tilt Right · 5.0s"));
    sendMouse(item, QEvent::MouseMove, edge + QPointF(-400, 0), Qt::LeftButton);
    sendMouse(item, QEvent::MouseButtonRelease, edge + QPointF(-400, 0), Qt::NoButton);
    EXPECT_NEAR(range(1).first, 1, 1e-9);
    EXPECT_NEAR(range(1).second, 1.6, 1e-9);
    EXPECT_EQ(saves, 1);
}

TEST_F(PunchLaneViewTest, AClickOnEmptySpaceAddsASegmentAndTheMenuChecksTheStyle) {
    make({punch(1, 1, 3)});
    sendMouse(view.get(), QEvent::MouseButtonPress, QPointF(300, 9), Qt::LeftButton);
    sendMouse(view.get(), QEvent::MouseButtonRelease, QPointF(300, 9), Qt::NoButton);
    ASSERT_EQ(store->project().punch3DSegments.size(), 2u);
    EXPECT_EQ(store->project().punch3DSegments[1].style, TimelinePunch3DStyle::tiltRight);
    ASSERT_TRUE(view->segmentView(store->project().punch3DSegments[1].id));

    std::unique_ptr<QMenu> menu(view->segmentView(fixtureID(1))->makeContextMenu());
    QMenu* style = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == "Style") style = action->menu();
    ASSERT_TRUE(style);
    QStringList checked;
    for (QAction* action : style->actions())
        if (action->isChecked()) checked << action->text();
    EXPECT_EQ(checked, QStringList{"Tilt Right"});
    style->actions().front()->trigger();
    EXPECT_EQ(store->project().punch3DSegments[0].style, TimelinePunch3DStyle::tiltLeft);
}

// An hour of segments on a lane whose parent shows 400 points: only the segments in and near
// what shows have views, and a scroll builds those it comes to.
TEST_F(PunchLaneViewTest, BuildsViewsOnlyNearWhatShows) {
    std::vector<TimelinePunch3DSegment> segments;
    for (int i = 0; i < 3000; ++i) segments.push_back(punch(0, i * 1.2, i * 1.2 + 1));
    for (TimelinePunch3DSegment& s : segments) s.id = Uuid::random();
    const double width = 3600 * 20 + 6;
    QWidget parent;
    parent.resize(400, 40);
    make(segments, 3600, width);
    view->setParent(&parent);
    view->move(0, 0);
    parent.show();
    view->show();
    view->rebuild();
    // The 400 points shown and 400 after them: 40 s, 34 segments.
    EXPECT_GT(view->itemViewCount(), 30u);
    EXPECT_LT(view->itemViewCount(), 40u);
    EXPECT_FALSE(view->segmentView(store->project().punch3DSegments[1000].id));
    view->move(-int(1000 * 1.2 * 20), 0);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(view->segmentView(store->project().punch3DSegments[1000].id));
    EXPECT_FALSE(view->segmentView(store->project().punch3DSegments[0].id));
    // 400 points a side around the 400 shown: 60 s, 50 segments.
    EXPECT_LT(view->itemViewCount(), 60u);
    view->setParent(nullptr);
}

}  // namespace punch_lane_view_tests
}  // namespace vexelo

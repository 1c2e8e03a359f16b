#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <cmath>
#include <memory>
#include <optional>

#include "../../ViewsTestApplication.h"
#include "../PunchLaneTestSegments.h"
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

using punch_lane_testing::punch;

void sendMouse(QWidget* widget, QEvent::Type type, QPointF local, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPointF global = local + QPointF(1000, 500);
    QMouseEvent event(type, local, local, global, Qt::LeftButton, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

class PunchLaneViewTest : public ViewsTest {
protected:
    void make(std::vector<TimelinePunch3DSegment> segments, double duration = 20,
              double width = laneWidth, std::optional<Uuid> selected = std::nullopt) {
        TimelineProject p;
        p.duration = p.sourceDuration = p.outPoint = duration;
        p.selectedPunch3DSegmentID = selected;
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
    EXPECT_EQ(view->segmentRect(fixtureID(1)), QRectF(20, 1, 100, 18));
    // A short segment keeps 14 points, and is found over all of them.
    EXPECT_EQ(view->segmentRect(fixtureID(2)), QRectF(160, 1, 14, 18));
    EXPECT_EQ(view->segmentAt(172)->id, fixtureID(2));
    EXPECT_FALSE(view->segmentAt(175));
    EXPECT_EQ(view->segmentAt(20)->id, fixtureID(1));
    EXPECT_FALSE(view->segmentAt(19));
    EXPECT_EQ(view->badgeText(fixtureID(1)), QString::fromUtf8("Tilt Right · 5.0s"));
    EXPECT_TRUE(view->badgeText(fixtureID(2)).isEmpty());
    EXPECT_FALSE(view->accessibleName().isEmpty());
}

TEST_F(PunchLaneViewTest, AMoveDragPreviewsLiveStopsAtTheNeighbourAndCommitsOnRelease) {
    make({punch(1, 1, 3), punch(2, 6, 8)});
    const QPointF from(40, 9);
    sendMouse(view.get(), QEvent::MouseButtonPress, from, Qt::LeftButton);
    sendMouse(view.get(), QEvent::MouseMove, from + QPointF(20, 0), Qt::LeftButton);
    // Live: the segment shows where it goes, the project keeps it until the release.
    EXPECT_EQ(view->segmentRect(fixtureID(1)).left(), 40);
    EXPECT_EQ(range(1), (std::pair<double, double>{1, 3}));
    ASSERT_TRUE(QApplication::overrideCursor());
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ClosedHandCursor);
    // Far to the right it stops flush at the next segment.
    sendMouse(view.get(), QEvent::MouseMove, from + QPointF(400, 0), Qt::LeftButton);
    EXPECT_EQ(view->segmentRect(fixtureID(1)).left(), 80);
    sendMouse(view.get(), QEvent::MouseButtonRelease, from + QPointF(400, 0), Qt::NoButton);
    EXPECT_EQ(range(1), (std::pair<double, double>{4, 6}));
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(QApplication::overrideCursor());
    EXPECT_EQ(store->project().selectedPunch3DSegmentID, fixtureID(1));
}

TEST_F(PunchLaneViewTest, ATrimOnTheEdgeKeepsTheMinimumAndABadgeThatFollows) {
    make({punch(1, 1, 7)});
    const QPointF edge(138, 9);
    sendMouse(view.get(), QEvent::MouseButtonPress, edge, Qt::LeftButton);
    sendMouse(view.get(), QEvent::MouseMove, edge + QPointF(-20, 0), Qt::LeftButton);
    EXPECT_EQ(view->badgeText(fixtureID(1)), QString::fromUtf8("Tilt Right · 5.0s"));
    sendMouse(view.get(), QEvent::MouseMove, edge + QPointF(-400, 0), Qt::LeftButton);
    sendMouse(view.get(), QEvent::MouseButtonRelease, edge + QPointF(-400, 0), Qt::NoButton);
    EXPECT_NEAR(range(1).first, 1, 1e-9);
    EXPECT_NEAR(range(1).second, 1.6, 1e-9);
    EXPECT_EQ(saves, 1);
}

TEST_F(PunchLaneViewTest, AClickSelectsAClickOnEmptySpaceAddsAndTheMenuChecksTheStyle) {
    make({punch(1, 1, 3)});
    sendMouse(view.get(), QEvent::MouseButtonPress, QPointF(40, 9), Qt::LeftButton);
    sendMouse(view.get(), QEvent::MouseButtonRelease, QPointF(40, 9), Qt::NoButton);
    EXPECT_EQ(store->project().selectedPunch3DSegmentID, fixtureID(1));
    EXPECT_EQ(saves, 0);
    // With a segment selected the first click on empty space clears, the next adds.
    for (int click = 0; click < 2; ++click) {
        sendMouse(view.get(), QEvent::MouseButtonPress, QPointF(300, 9), Qt::LeftButton);
        sendMouse(view.get(), QEvent::MouseButtonRelease, QPointF(300, 9), Qt::NoButton);
    }
    ASSERT_EQ(store->project().punch3DSegments.size(), 2u);
    EXPECT_EQ(store->project().punch3DSegments[1].style, TimelinePunch3DStyle::tiltRight);
    EXPECT_EQ(view->segmentAt(300)->id, store->project().punch3DSegments[1].id);

    std::unique_ptr<QMenu> menu(view->makeContextMenu(fixtureID(1)));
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

// An hour of segments: the segment under a point is the one drawn there, wherever it is.
TEST_F(PunchLaneViewTest, FindsTheSegmentUnderAPointInAnHour) {
    std::vector<TimelinePunch3DSegment> segments;
    for (int i = 0; i < 3000; ++i) segments.push_back(punch(0, i * 1.2, i * 1.2 + 1));
    for (TimelinePunch3DSegment& s : segments) s.id = Uuid::random();
    make(segments, 3600, 3600 * 20 + 6);
    for (const int i : {0, 1, 1499, 2999}) {
        const TimelinePunch3DSegment& s = store->project().punch3DSegments[std::size_t(i)];
        const QRectF r = view->segmentRect(s.id);
        EXPECT_EQ(r.left(), s.start * 20);
        EXPECT_EQ(view->segmentAt(r.center().x())->id, s.id) << i;
        // Between two segments lies nothing.
        EXPECT_FALSE(view->segmentAt(r.right() + 1)) << i;
    }
}

TEST_F(PunchLaneViewTest, SegmentsUnderAPixelColumnAreDrawnAsOneRunAndWideOnesAlone) {
    // 2000 s over 406 points: a fifth of a point a second. Twenty one-second segments 0.3 s
    // apart, one wide segment, and a selected sliver.
    std::vector<TimelinePunch3DSegment> segments;
    for (int i = 0; i < 20; ++i) segments.push_back(punch(0, 100 + i * 1.3, 101 + i * 1.3));
    segments.push_back(punch(0, 1000, 1500));
    segments.push_back(punch(0, 1800, 1801));
    for (TimelinePunch3DSegment& s : segments) s.id = Uuid::random();
    make(segments, 2000, laneWidth, segments.back().id);
    view->resize(int(laneWidth), 20);
    const QImage shot = view->grab().toImage();
    ASSERT_EQ(view->paintedRuns().size(), 1u);
    const LanePixelRun run = view->paintedRuns().front();
    // From the first sliver's column to past the last one's 14 points, short of the wide one.
    EXPECT_EQ(run.left, int(std::floor(view->segmentRect(segments[0].id).left())));
    EXPECT_EQ(run.right, int(std::ceil(view->segmentRect(segments[19].id).right())));
    EXPECT_LT(run.right, view->segmentRect(segments[20].id).left());
    // The run is painted; the empty lane before it is not.
    // The run's strip is painted along its top; the lane before it is empty there.
    EXPECT_NE(shot.pixel(24, 3), shot.pixel(10, 3));

    // At 20 points a second even a fifth of a second is drawn in full: no runs.
    make({punch(1, 1, 6), punch(2, 8, 8.2), punch(3, 8.4, 8.5)});
    view->resize(int(laneWidth), 20);
    view->grab();
    EXPECT_TRUE(view->paintedRuns().empty());
}

}  // namespace punch_lane_view_tests
}  // namespace vexelo

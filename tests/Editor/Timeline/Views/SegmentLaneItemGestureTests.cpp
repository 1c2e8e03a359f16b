/*
 * Feeds hand-made mouse events to the gesture object behind a segment lane item and checks how it
 * tells a drag from a click. A press fixes the edit mode, moves report steps through a callback,
 * and the release calls either the drag-end or the click callback. The last test follows the
 * application-wide override cursor, which a drag may change and has to restore.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <memory>
#include <optional>
#include <vector>

#include "TimelineViewsTestApplication.h"
#include "Vexelo/Editor/Timeline/Views/SegmentLaneItemGesture.h"

namespace vexelo {
namespace segment_lane_item_gesture_tests {

QMouseEvent mouse(QEvent::Type type, double x, Qt::MouseButton button = Qt::LeftButton,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPointF point(x, 5);
    // Qt's buttons() on a release no longer includes the button that was let go, while a press or
    // a move still lists it as held.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    return QMouseEvent(type, point, point, button, held, modifiers);
}

class SegmentLaneItemGestureTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ensureTimelineViewsTestApplication(); }

protected:
    // Override cursors form a stack shared by the whole application, so one left behind by a
    // failed test would upset the next test's null checks. The loop pops them all.
    void TearDown() override {
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    }
};

TEST_F(SegmentLaneItemGestureTest, ThePressPointPicksTheEditAndOnlyADragEndsIt) {
    struct Row {
        const char* name;
        double pressX;
        std::optional<TimelineClipEditMode> mode;
    };
    // The item is 100 points wide, so 2 and 97 lie two and three points from its edges, and 50 is
    // well inside the body.
    const Row rows[] = {{"left edge", 2, TimelineClipEditMode::trimStart},
                        {"body", 50, TimelineClipEditMode::move},
                        {"right edge", 97, TimelineClipEditMode::trimEnd}};
    for (const Row& row : rows) {
        SegmentLaneItemGesture gesture;
        ASSERT_TRUE(gesture.press(mouse(QEvent::MouseButtonPress, row.pressX), 100, true));
        std::vector<TimelineClipEditMode> steps;
        std::vector<bool> firsts;
        const auto step = [&](TimelineClipEditMode mode, double, bool first) {
            steps.push_back(mode);
            firsts.push_back(first);
            return false;
        };
        // Less than a point from the press is no drag yet.
        EXPECT_FALSE(gesture.move(mouse(QEvent::MouseMove, row.pressX + 0.5), step)) << row.name;
        EXPECT_TRUE(gesture.move(mouse(QEvent::MouseMove, row.pressX + 4), step)) << row.name;
        EXPECT_TRUE(gesture.move(mouse(QEvent::MouseMove, row.pressX + 8), step)) << row.name;
        // The move of half a point added no step, and the mode stays the one chosen at the press:
        // the left-edge drag goes from 2 to 10 and is still a trimStart. Only the first real step
        // carries the first flag.
        EXPECT_EQ(steps, (std::vector{*row.mode, *row.mode})) << row.name;
        EXPECT_EQ(firsts, (std::vector{true, false})) << row.name;
        EXPECT_TRUE(gesture.isDragging()) << row.name;

        std::optional<TimelineClipEditMode> ended;
        bool clicked = false;
        gesture.release(
            mouse(QEvent::MouseButtonRelease, row.pressX + 8),
            [&](TimelineClipEditMode mode) {
                // The gesture has reset itself before the lane hears of the end.
                EXPECT_FALSE(gesture.isDragging());
                ended = mode;
            },
            [&](TimelineClickModifiers) { clicked = true; });
        // The optional starts empty, so this also fails if the end callback was not called at all.
        EXPECT_EQ(ended, row.mode) << row.name;
        EXPECT_FALSE(clicked) << row.name;
    }
}

TEST_F(SegmentLaneItemGestureTest, APressThatNeverMovesIsAClickWithItsKeys) {
    for (const bool draggable : {true, false}) {
        SegmentLaneItemGesture gesture;
        // The press carries no modifiers, so the shift and command flags checked below can only
        // come from the release event. Control is reported as command.
        ASSERT_TRUE(gesture.press(mouse(QEvent::MouseButtonPress, 50), 100, draggable));
        // An item that cannot be dragged takes no step even far from the press.
        EXPECT_FALSE(gesture.move(mouse(QEvent::MouseMove, draggable ? 50.5 : 90),
                                  [](TimelineClipEditMode, double, bool) { return false; }));
        std::optional<TimelineClickModifiers> clicked;
        gesture.release(
            mouse(QEvent::MouseButtonRelease, 50, Qt::LeftButton,
                  Qt::ShiftModifier | Qt::ControlModifier),
            [](TimelineClipEditMode) { ADD_FAILURE() << "no drag ran"; },
            [&](TimelineClickModifiers modifiers) { clicked = modifiers; });
        ASSERT_TRUE(clicked) << draggable;
        EXPECT_TRUE(clicked->shift);
        EXPECT_TRUE(clicked->command);
    }

    SegmentLaneItemGesture gesture;
    EXPECT_FALSE(gesture.press(mouse(QEvent::MouseButtonPress, 50, Qt::RightButton), 100, true));
    // The refused right press must leave no state behind, so this left release calls neither
    // callback.
    gesture.release(
        mouse(QEvent::MouseButtonRelease, 50), [](TimelineClipEditMode) { ADD_FAILURE(); },
        [](TimelineClickModifiers) { ADD_FAILURE() << "a refused press makes no click"; });
}

TEST_F(SegmentLaneItemGestureTest, TheClosedHandShowsOnceAndIsGivenBack) {
    const auto asksForTheHand = [](TimelineClipEditMode, double, bool) { return true; };
    {
        SegmentLaneItemGesture gesture;
        gesture.press(mouse(QEvent::MouseButtonPress, 50), 100, true);
        gesture.move(mouse(QEvent::MouseMove, 60), asksForTheHand);
        // The second step asks for the hand again. If each request pushed another override cursor,
        // the single restore on release would leave one on the stack and the null check below
        // would fail.
        gesture.move(mouse(QEvent::MouseMove, 70), asksForTheHand);
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ClosedHandCursor);
        gesture.release(
            mouse(QEvent::MouseButtonRelease, 70), [](TimelineClipEditMode) {},
            [](TimelineClickModifiers) {});
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    // A view dropped in the middle of a drag gives the hand back too.
    auto gesture = std::make_unique<SegmentLaneItemGesture>();
    gesture->press(mouse(QEvent::MouseButtonPress, 50), 100, true);
    gesture->move(mouse(QEvent::MouseMove, 60), asksForTheHand);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    // Destroying the gesture without a release has to restore the cursor, since no later event can
    // reach it to do so.
    gesture.reset();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace segment_lane_item_gesture_tests
}  // namespace vexelo

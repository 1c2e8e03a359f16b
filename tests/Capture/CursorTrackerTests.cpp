#include <gtest/gtest.h>

#include "CaptureFakes.h"
#include "Vexelo/Capture/CursorTracker.h"
#include "Vexelo/Capture/ManualCaptureRunLoop.h"

namespace vexelo {
namespace {

using test::FakePointerPlatform;

HostTime at(double seconds) {
    return HostTime::fromSeconds(seconds);
}

class CursorTrackerTests : public ::testing::Test {
protected:
    ManualCaptureRunLoop runLoop{Date{700000000.0}, at(100)};
    FakePointerPlatform platform;
    CursorTracker tracker{runLoop, platform};

    // Moves the pointer and lets the monitor's task run.
    void moveTo(double x, double y) {
        platform.location = {x, y};
        platform.send(pointerEventMouseMoved);
        runLoop.runPosted();
    }
    void press(std::uint32_t type = pointerEventLeftMouseDown) {
        platform.send(type);
        runLoop.runPosted();
    }
};

TEST_F(CursorTrackerTests, StartRecordsWhereThePointerIsAndInstallsItsMonitorsAndPoll) {
    platform.location = {40, 50};
    platform.kind = SyntheticCursorKind::ibeam;
    tracker.start();

    EXPECT_EQ(tracker.position(), (CanvasPoint{40, 50}));
    EXPECT_EQ(tracker.currentKind(), SyntheticCursorKind::ibeam);
    ASSERT_EQ(tracker.sampleHistory().size(), 1u);
    EXPECT_EQ(tracker.sampleHistory().front(),
              (CursorTimedSample{at(100), {40, 50}, SyntheticCursorKind::ibeam}));
    ASSERT_EQ(platform.monitors.size(), 3u);
    EXPECT_EQ(platform.monitors.at(*tracker.mouseMoveMonitor()).first, 0x80000E0u);
    EXPECT_EQ(platform.monitors.at(*tracker.mouseDownMonitor()).first, 0xAu);
    EXPECT_EQ(platform.monitors.at(*tracker.mouseUpMonitor()).first, 0x14u);
    EXPECT_EQ(runLoop.activeTimerCount(), 1u);
    EXPECT_EQ(tracker.activityLevel(1.0, 0.5), 0);
}

TEST_F(CursorTrackerTests, StartingTwiceLeavesThreeMonitorsAndOnePoll) {
    tracker.start();
    tracker.start();
    EXPECT_EQ(platform.monitors.size(), 3u);
    EXPECT_EQ(runLoop.activeTimerCount(), 1u);
    EXPECT_EQ(tracker.sampleHistory().size(), 1u);
}

TEST_F(CursorTrackerTests, DeclinedMonitorsStayUnsetAndStopSkipsThem) {
    platform.declinesMonitors = true;
    tracker.start();
    EXPECT_FALSE(tracker.mouseMoveMonitor());
    EXPECT_FALSE(tracker.mouseDownMonitor());
    EXPECT_FALSE(tracker.mouseUpMonitor());
    EXPECT_TRUE(tracker.kindPollTimer());
    tracker.stop();
    EXPECT_EQ(runLoop.activeTimerCount(), 0u);
}

TEST_F(CursorTrackerTests, MonitorWorkRunsAsALaterTaskReadingThePointerThen) {
    tracker.start();
    platform.location = {1, 1};
    platform.send(pointerEventLeftMouseDragged);
    platform.location = {7, 8};
    EXPECT_EQ(tracker.sampleHistory().size(), 1u);
    runLoop.runPosted();
    ASSERT_EQ(tracker.sampleHistory().size(), 2u);
    EXPECT_EQ(tracker.sampleHistory().back().position, (CanvasPoint{7, 8}));
    EXPECT_EQ(tracker.lastActivityTime(), runLoop.now());
}

TEST_F(CursorTrackerTests, PressRecordsSampleClickAndAnimationAndReleaseEndsTheClick) {
    tracker.start();
    platform.location = {30, 20};
    platform.kind = SyntheticCursorKind::pointingHand;
    runLoop.advance(1);
    press(pointerEventRightMouseDown);

    EXPECT_TRUE(tracker.isClicking());
    EXPECT_EQ(tracker.lastClickPosition(), (CanvasPoint{30, 20}));
    EXPECT_EQ(tracker.lastClickTime(), runLoop.now());
    EXPECT_EQ(tracker.lastActivityTime(), runLoop.now());
    EXPECT_EQ(tracker.sampleHistory().back(),
              (CursorTimedSample{at(101), {30, 20}, SyntheticCursorKind::pointingHand}));
    ASSERT_EQ(tracker.clickHistory().size(), 1u);
    EXPECT_EQ(tracker.clickHistory().back(), (CursorClickSample{at(101), {30, 20}}));
    EXPECT_EQ(tracker.clickAnimationProgress(), 1.0f);

    press(pointerEventLeftMouseUp);
    EXPECT_FALSE(tracker.isClicking());
    // A release without a press changes nothing.
    press(pointerEventRightMouseUp);
    EXPECT_FALSE(tracker.isClicking());
    EXPECT_EQ(tracker.clickHistory().size(), 1u);
}

TEST_F(CursorTrackerTests, ClickAnimationFallsToZeroOnItsTwentyFourthTick) {
    tracker.start();
    press();
    for (int tick = 1; tick < 24; ++tick) {
        runLoop.advance(CursorTracker::clickAnimationInterval);
        ASSERT_GT(tracker.clickAnimationProgress(), 0.0f) << "tick " << tick;
    }
    runLoop.advance(CursorTracker::clickAnimationInterval);
    EXPECT_EQ(tracker.clickAnimationProgress(), 0.0f);
    EXPECT_FALSE(tracker.clickAnimationTimer());
    EXPECT_EQ(runLoop.activeTimerCount(), 1u);  // the shape poll
}

TEST_F(CursorTrackerTests, APressDuringTheAnimationRestartsItWithOneTimer) {
    tracker.start();
    press();
    runLoop.advance(CursorTracker::clickAnimationInterval * 10);
    ASSERT_LT(tracker.clickAnimationProgress(), 1.0f);
    press();
    EXPECT_EQ(tracker.clickAnimationProgress(), 1.0f);
    EXPECT_EQ(runLoop.activeTimerCount(), 2u);  // animation and shape poll
    EXPECT_TRUE(runLoop.isValid(*tracker.clickAnimationTimer()));
}

TEST_F(CursorTrackerTests, ShapePollAddsASampleOnlyWhenTheShapeChangesAtTheStoredPosition) {
    platform.location = {10, 10};
    tracker.start();
    runLoop.advance(0.1);
    EXPECT_EQ(tracker.sampleHistory().size(), 1u);

    platform.location = {99, 99};  // not seen by a monitor
    platform.kind = SyntheticCursorKind::crosshair;
    runLoop.advance(0.1);
    ASSERT_EQ(tracker.sampleHistory().size(), 2u);
    EXPECT_EQ(tracker.sampleHistory().back(),
              (CursorTimedSample{at(100.2), {10, 10}, SyntheticCursorKind::crosshair}));
    EXPECT_EQ(tracker.currentKind(), SyntheticCursorKind::crosshair);
    EXPECT_FALSE(tracker.lastActivityTime());
}

TEST_F(CursorTrackerTests, InterpolatedSample) {
    platform.location = {0, 0};
    tracker.start();  // (0, 0) arrow at 100
    runLoop.advance(1);
    platform.kind = SyntheticCursorKind::ibeam;
    moveTo(100, 50);  // at 101
    tracker.recordSample(SyntheticCursorKind::crosshair, at(101.00005), {500, 500});

    struct Case {
        const char* name;
        double t;
        CursorTimedSample expected;
    };
    const Case cases[] = {
        {"before every sample: the oldest", 99, {at(100), {0, 0}, SyntheticCursorKind::arrow}},
        {"at a sample with a later one: stamped with the query",
         100,
         {at(100), {0, 0}, SyntheticCursorKind::arrow}},
        {"between two samples: along the line, earlier kind",
         100.25,
         {at(100.25), {25, 12.5}, SyntheticCursorKind::arrow}},
        {"neighbours too close: the earlier unchanged",
         101.00002,
         {at(101), {100, 50}, SyntheticCursorKind::ibeam}},
        {"after the newest: the newest with its own time",
         150,
         {at(101.00005), {500, 500}, SyntheticCursorKind::crosshair}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tracker.interpolatedSample(at(c.t)), c.expected) << c.name;
}

TEST_F(CursorTrackerTests, EmptyHistoryAnswersFromTheCurrentState) {
    EXPECT_EQ(tracker.interpolatedSample(at(5)),
              (CursorTimedSample{at(5), {0, 0}, SyntheticCursorKind::arrow}));

    platform.location = {3, 4};
    platform.kind = SyntheticCursorKind::openHand;
    tracker.start();
    moveTo(6, 8);
    press();
    tracker.stop();
    EXPECT_TRUE(tracker.sampleHistory().empty());
    EXPECT_TRUE(tracker.clickHistory().empty());
    EXPECT_EQ(tracker.interpolatedSample(at(7)),
              (CursorTimedSample{at(7), {6, 8}, SyntheticCursorKind::openHand}));
    // Published state survives the stop; monitors and timers do not.
    EXPECT_TRUE(tracker.isClicking());
    EXPECT_TRUE(tracker.lastClickTime());
    EXPECT_TRUE(platform.monitors.empty());
    EXPECT_EQ(runLoop.activeTimerCount(), 0u);
    EXPECT_FALSE(tracker.kindPollTimer());
    EXPECT_FALSE(tracker.clickAnimationTimer());
}

TEST_F(CursorTrackerTests, LatestClick) {
    tracker.recordClick(at(10), {1, 1});
    tracker.recordClick(at(12), {2, 2});
    EXPECT_FALSE(tracker.latestClick(at(9.999)));
    EXPECT_EQ(tracker.latestClick(at(10)), (CursorClickSample{at(10), {1, 1}}));
    EXPECT_EQ(tracker.latestClick(at(11.9)), (CursorClickSample{at(10), {1, 1}}));
    EXPECT_EQ(tracker.latestClick(at(30)), (CursorClickSample{at(12), {2, 2}}));
}

TEST_F(CursorTrackerTests, HistoriesKeepEightSecondsInclusive) {
    tracker.recordSample(SyntheticCursorKind::arrow, at(10), {1, 0});
    tracker.recordSample(SyntheticCursorKind::arrow, HostTime{at(10).nanoseconds + 1}, {2, 0});
    tracker.recordClick(at(10), {1, 0});
    tracker.recordClick(HostTime{at(10).nanoseconds + 1}, {2, 0});

    tracker.recordSample(SyntheticCursorKind::arrow, HostTime{at(18).nanoseconds + 1}, {3, 0});
    ASSERT_EQ(tracker.sampleHistory().size(), 2u);
    EXPECT_EQ(tracker.sampleHistory().front().position.x, 2);
    // Every append prunes both histories.
    ASSERT_EQ(tracker.clickHistory().size(), 1u);
    EXPECT_EQ(tracker.clickHistory().front().position.x, 2);
}

// A frame's grab sees where the pointer is however it got there: a warp that no event reported
// joins the history in time order and counts as activity; what the history already says adds
// nothing.
TEST_F(CursorTrackerTests, APositionAFrameSawJoinsTheHistoryInTimeOrder) {
    tracker.notePointerSeen(at(100), {500, 500});
    EXPECT_TRUE(tracker.sampleHistory().empty()) << "nothing while not tracking";
    platform.location = {10, 10};
    tracker.start();
    runLoop.advance(0.5);
    moveTo(20, 10);
    // Halfway between the two samples, where the history already has it.
    tracker.notePointerSeen(at(100.25), {15, 10});
    EXPECT_EQ(tracker.sampleHistory().size(), 2u);

    runLoop.advance(2.0);
    EXPECT_EQ(tracker.activityLevel(1.0, 0.5), 0);
    tracker.notePointerSeen(at(102.0), {400, 300});
    ASSERT_EQ(tracker.sampleHistory().size(), 3u);
    EXPECT_EQ(tracker.sampleHistory().back(),
              (CursorTimedSample{at(102.0), {400, 300}, SyntheticCursorKind::arrow}));
    EXPECT_EQ(tracker.position(), (CanvasPoint{400, 300}));
    EXPECT_EQ(tracker.activityLevel(1.0, 0.5), 1);

    // A frame handed on after a later event: its sample goes before the event's.
    moveTo(401, 300);
    tracker.notePointerSeen(at(102.25), {300, 200});
    ASSERT_EQ(tracker.sampleHistory().size(), 5u);
    EXPECT_EQ(tracker.sampleHistory()[3],
              (CursorTimedSample{at(102.25), {300, 200}, SyntheticCursorKind::arrow}));
    EXPECT_EQ(tracker.sampleHistory().back().position, (CanvasPoint{401, 300}));
    EXPECT_EQ(tracker.position(), (CanvasPoint{401, 300}));
    EXPECT_EQ(tracker.interpolatedSample(at(102.25)).position, (CanvasPoint{300, 200}));
}

TEST_F(CursorTrackerTests, ActivityHoldsThenFades) {
    tracker.start();
    moveTo(1, 1);
    const struct {
        double age;
        double level;
    } cases[] = {{0, 1}, {1.0, 1}, {0.25, 0.5}, {0.25, 0}, {10, 0}};
    for (const auto& c : cases) {
        runLoop.advance(c.age);
        EXPECT_DOUBLE_EQ(tracker.activityLevel(1.0, 0.5), c.level);
    }
}

TEST_F(CursorTrackerTests, ObserversHearChangesButNotEqualAssignments) {
    std::vector<CursorTracker::Property> heard;
    const Subscription subscription =
        tracker.observers().subscribe([&](CursorTracker::Property p) { heard.push_back(p); });
    tracker.recordSample(SyntheticCursorKind::arrow, at(1), {0, 0});
    // Same position and kind: only the history grew.
    EXPECT_EQ(heard, std::vector{CursorTracker::Property::sampleHistory});
    heard.clear();
    tracker.recordSample(SyntheticCursorKind::ibeam, at(2), {1, 0});
    EXPECT_EQ(heard,
              (std::vector{CursorTracker::Property::position, CursorTracker::Property::currentKind,
                           CursorTracker::Property::sampleHistory}));
}

TEST_F(CursorTrackerTests, WorkForADestroyedTrackerDoesNothing) {
    auto owned = std::make_unique<CursorTracker>(runLoop, platform);
    owned->start();
    platform.send(pointerEventLeftMouseDown);  // its task is still queued
    auto handler = platform.monitors.begin()->second.second;
    owned.reset();
    EXPECT_TRUE(platform.monitors.empty());
    handler();
    runLoop.advance(1);
    EXPECT_EQ(runLoop.activeTimerCount(), 0u);
}

}  // namespace
}  // namespace vexelo

/*
 * Sends made-up scroll events through a fake tap into a ScrollTracker and checks which are
 * recorded and how their fields are copied. The run loop's clock moves only when a test advances
 * it, so timestamps can be compared exactly. Starting capture empties the list and the last scroll
 * time, while stopping leaves both readable.
 */
#include <gtest/gtest.h>

#include "CaptureFakes.h"
#include "Vexelo/Capture/ManualCaptureRunLoop.h"
#include "Vexelo/Capture/ScrollTracker.h"

namespace vexelo {
namespace {

using test::FakeTapProvider;

// Vertical values come before horizontal ones, in lines and then in points. Arguments left out are
// zero, so scroll(1) is a single vertical line step with no phase.
InputTapEvent scroll(std::int64_t yLines, std::int64_t xLines = 0, std::int64_t yPoints = 0,
                     std::int64_t xPoints = 0, std::int64_t phase = 0, std::int64_t momentum = 0,
                     std::int64_t continuous = 0) {
    InputTapEvent event;
    event.type = inputEventScrollWheel;
    event.integerFields = {{inputFieldScrollWheelDeltaAxis1, yLines},
                           {inputFieldScrollWheelDeltaAxis2, xLines},
                           {inputFieldScrollWheelPointDeltaAxis1, yPoints},
                           {inputFieldScrollWheelPointDeltaAxis2, xPoints},
                           {inputFieldScrollPhase, phase},
                           {inputFieldMomentumPhase, momentum},
                           {inputFieldScrollWheelIsContinuous, continuous}};
    return event;
}

class ScrollTrackerTests : public ::testing::Test {
protected:
    ManualCaptureRunLoop runLoop;
    FakeTapProvider taps;
    // Declared last because it is built from the two members above, and so destroyed before them.
    ScrollTracker tracker{runLoop, taps};
};

TEST_F(ScrollTrackerTests, RefusedTapLeavesTheTrackerResetAndIdle) {
    ASSERT_TRUE(tracker.startCapture());
    taps.send(scroll(1));
    // Refused during a running capture, so the event recorded above must be gone as well.
    taps.refuses = true;
    EXPECT_FALSE(tracker.startCapture());
    EXPECT_FALSE(tracker.isCapturing());
    EXPECT_FALSE(tracker.hasEventTap());
    EXPECT_TRUE(tracker.capturedEvents().empty());
    EXPECT_FALSE(tracker.lastScrollTime());
}

TEST_F(ScrollTrackerTests, EventFieldsLandInTheirPlaces) {
    ASSERT_TRUE(tracker.startCapture());
    // Bit 22 alone, the scroll wheel event type.
    EXPECT_EQ(taps.lastMask, 0x400000u);
    EXPECT_TRUE(taps.tap->isEnabled());
    runLoop.advance(1.5);
    // The nonzero values all differ, so two swapped axes or units would show up below.
    taps.send(scroll(-3, 2, -31, 17, 4, 0, 1));

    ASSERT_EQ(tracker.capturedEvents().size(), 1u);
    const ScrollEvent& event = tracker.capturedEvents().front();
    EXPECT_EQ(event.timestamp, runLoop.now());
    EXPECT_EQ(event.deltaYLines, -3);
    EXPECT_EQ(event.deltaXLines, 2);
    EXPECT_EQ(event.deltaYPoints, -31.0);
    EXPECT_EQ(event.deltaXPoints, 17.0);
    EXPECT_TRUE(event.isContinuous);
    EXPECT_EQ(event.phaseRaw, 4);
    EXPECT_EQ(event.momentumPhaseRaw, 0);
    EXPECT_EQ(tracker.lastScrollTime(), event.timestamp);
}

TEST_F(ScrollTrackerTests, EmptyEventsAreIgnoredButAPhaseAloneCounts) {
    ASSERT_TRUE(tracker.startCapture());
    taps.send(scroll(1));
    const Date recordedAt = runLoop.now();
    runLoop.advance(1);
    taps.send(scroll(0, 0, 0, 0, 0, 0, 1));  // continuous, yet nothing moved
    EXPECT_EQ(tracker.capturedEvents().size(), 1u);
    EXPECT_EQ(tracker.lastScrollTime(), recordedAt);

    // A momentum phase alone and then a scroll phase alone, both without movement, are each
    // recorded and move the last scroll time on.
    taps.send(scroll(0, 0, 0, 0, 0, 8));
    taps.send(scroll(0, 0, 0, 0, 1, 0));
    EXPECT_EQ(tracker.capturedEvents().size(), 3u);
    EXPECT_EQ(tracker.lastScrollTime(), runLoop.now());
}

TEST_F(ScrollTrackerTests, TheOldestEventsGoPastFiftyThousand) {
    ASSERT_TRUE(tracker.startCapture());
    // The line delta numbers the events. Counting starts at 1 because scroll(0) is empty and would
    // be ignored; with 50001 sent, only number 1 is dropped.
    for (int i = 1; i <= 50001; ++i) taps.send(scroll(i));
    ASSERT_EQ(tracker.capturedEvents().size(), 50000u);
    EXPECT_EQ(tracker.capturedEvents().front().deltaYLines, 2);
    EXPECT_EQ(tracker.capturedEvents().back().deltaYLines, 50001);
}

TEST_F(ScrollTrackerTests, StopKeepsTheEventsAndTheNextStartEmptiesThem) {
    ASSERT_TRUE(tracker.startCapture());
    taps.send(scroll(1));
    tracker.stopCapture();
    EXPECT_FALSE(tracker.isCapturing());
    EXPECT_EQ(taps.liveTaps, 0);
    EXPECT_EQ(tracker.capturedEvents().size(), 1u);
    EXPECT_TRUE(tracker.lastScrollTime());

    ASSERT_TRUE(tracker.startCapture());
    EXPECT_TRUE(tracker.capturedEvents().empty());
    EXPECT_FALSE(tracker.lastScrollTime());
}

TEST_F(ScrollTrackerTests, TapSwitchedOffBySystemIsSwitchedOnAgain) {
    ASSERT_TRUE(tracker.startCapture());
    taps.tap->setEnabled(false);
    // The notice has no scroll fields; it must only bring the tap back and add nothing to the
    // list.
    InputTapEvent notice;
    notice.type = inputEventTapDisabledByTimeout;
    taps.send(notice);
    EXPECT_TRUE(taps.tap->isEnabled());
    EXPECT_TRUE(tracker.capturedEvents().empty());
}

}  // namespace
}  // namespace vexelo

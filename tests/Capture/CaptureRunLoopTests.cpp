#include <gtest/gtest.h>

#include "Vexelo/Capture/ManualCaptureRunLoop.h"
#include "Vexelo/Capture/QtCaptureRunLoop.h"
#include "XvfbServer.h"

namespace vexelo {
namespace {

TEST(ManualCaptureRunLoopTests, TimersFireInTimeOrderAndOneShotsOnce) {
    ManualCaptureRunLoop runLoop;
    std::vector<std::string> fired;
    const auto repeating = runLoop.scheduleTimer(0.1, true, [&] { fired.push_back("repeat"); });
    runLoop.scheduleTimer(0.2, false, [&] { fired.push_back("once"); });
    runLoop.scheduleTimer(0.15, false, [&] {
        fired.push_back("posting");
        runLoop.post([&] { fired.push_back("posted"); });
    });

    runLoop.advance(0.3);
    // At 0.2 the repeating timer was scheduled first, so it goes first.
    EXPECT_EQ(fired, (std::vector<std::string>{"repeat", "posting", "posted", "repeat", "once",
                                               "repeat"}));
    EXPECT_EQ(runLoop.activeTimerCount(), 1u);
    EXPECT_TRUE(runLoop.isValid(repeating));
    runLoop.invalidate(repeating);
    runLoop.advance(1);
    EXPECT_EQ(fired.size(), 6u);
    EXPECT_THROW(runLoop.scheduleTimer(0, false, [] {}), std::invalid_argument);
}

TEST(ManualCaptureRunLoopTests, BothClocksMoveTogether) {
    ManualCaptureRunLoop runLoop(Date{1000}, HostTime::fromSeconds(5));
    runLoop.advance(2.5);
    EXPECT_EQ(runLoop.now(), Date{1002.5});
    EXPECT_EQ(runLoop.hostTime(), HostTime::fromSeconds(7.5));
}

TEST(QtCaptureRunLoopTests, TimersAndPostedTasksRunOnTheEventLoop) {
    test::ensureQtCoreApplication();
    QtCaptureRunLoop runLoop;
    int once = 0, repeats = 0;
    bool posted = false;
    const auto oneShot = runLoop.scheduleTimer(0.005, false, [&] { ++once; });
    std::optional<CaptureRunLoop::TimerID> repeating;
    repeating = runLoop.scheduleTimer(0.005, true, [&] {
        if (++repeats == 3) runLoop.invalidate(*repeating);
    });
    runLoop.post([&] { posted = true; });
    EXPECT_FALSE(posted);

    ASSERT_TRUE(test::pumpEventsUntil([&] { return posted && once == 1 && repeats == 3; }));
    EXPECT_FALSE(runLoop.isValid(oneShot));
    EXPECT_FALSE(runLoop.isValid(*repeating));
    const HostTime before = runLoop.hostTime();
    // Nothing fires after it finished or was invalidated.
    ASSERT_TRUE(
        test::pumpEventsUntil([&] { return (runLoop.hostTime() - before).seconds() > 0.05; }));
    EXPECT_EQ(once, 1);
    EXPECT_EQ(repeats, 3);
}

}  // namespace
}  // namespace vexelo

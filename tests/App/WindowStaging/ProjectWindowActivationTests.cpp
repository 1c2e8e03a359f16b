// Bringing a project's editor window forward after it was asked to open: five tries at growing
// delays, and the application raised only when no try found the window.

#include <gtest/gtest.h>

#include <QTimer>

#include "RecordingWindowTestSupport.h"

namespace vexelo {
namespace project_window_activation_tests {

struct Timeline {
    std::vector<int> delays;
    int now = 0;
    int raisedAt = -1;
};

// The project's window registers itself `registersAfter` milliseconds after the request, or
// never.
Timeline bringForward(std::optional<int> registersAfter) {
    test::RecordingWindowFixture fixture;
    RecordingWindowEnvironment environment = fixture.environment();
    auto timeline = std::make_shared<Timeline>();
    auto recording = std::make_shared<bool>(false);
    environment.schedule = [timeline, recording](int milliseconds, std::function<void()> work) {
        if (!*recording) {
            QTimer::singleShot(milliseconds, QCoreApplication::instance(), std::move(work));
            return;
        }
        timeline->delays.push_back(milliseconds);
        timeline->now += milliseconds;
        work();
    };
    environment.activateProjectWindow = [timeline, registersAfter](const std::filesystem::path&) {
        return registersAfter && timeline->now >= *registersAfter;
    };
    environment.activateApplication = [timeline] { timeline->raisedAt = timeline->now; };
    RecordingWindowState state(std::move(environment));
    *recording = true;
    state.openProjectWindow("/tmp/Talks/Demo.vexelo", true);
    *recording = false;
    return *timeline;
}

TEST(ProjectWindowActivation, TriesAtGrowingDelaysAndRaisesTheApplicationLast) {
    const Timeline early = bringForward(120);
    EXPECT_EQ(early.delays, (std::vector<int>{0, 50, 150}));
    EXPECT_EQ(early.now, 200) << "found at the third try";
    EXPECT_EQ(early.raisedAt, -1);

    const Timeline never = bringForward(std::nullopt);
    EXPECT_EQ(never.delays, (std::vector<int>{0, 50, 150, 300, 600}));
    EXPECT_EQ(never.raisedAt, 1100);
}

}  // namespace project_window_activation_tests
}  // namespace vexelo

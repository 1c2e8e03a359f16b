#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <vector>

#include "DevicesTestSupport.h"
#include "Vexelo/Capture/Devices/MicrophoneLevelMonitor.h"

namespace vexelo {
namespace {

using MicStatus = MicrophoneLevelMonitorStatus;

// A monitor on the test thread's queue, with a clock the test moves, recording what it publishes.
struct MonitorFixture {
    explicit MonitorFixture(
        CaptureAuthorizationStatus access = CaptureAuthorizationStatus::authorized)
        : authorization(access) {
        monitor = MicrophoneLevelMonitor::create(
            {&mainQueue, &authorization, [this] { return now.load(); }});
        monitor->onLevelChange = [this](float level) {
            levels.push_back(level);
            events.push_back("level");
        };
        monitor->onStatusChange = [this](const MicStatus& status) {
            statuses.push_back(status);
            events.push_back("status");
        };
    }
    ~MonitorFixture() {
        monitor->stop(false);
        mainQueue.runUntil([] { return false; }, std::chrono::milliseconds(50));
    }
    bool waitForStatusCount(std::size_t n) {
        return mainQueue.runUntil([&] { return statuses.size() >= n; });
    }

    test::TestMainQueue mainQueue;
    test::ScriptedAuthorization authorization;
    std::atomic<double> now{100.0};
    std::shared_ptr<MicrophoneLevelMonitor> monitor;
    std::vector<float> levels;
    std::vector<MicStatus> statuses;
    std::vector<std::string> events;
};

TEST(MicrophoneLevel, NormalisesTheLoudestChannel) {
    struct Row {
        const char* name;
        std::vector<float> powers;
        float expected;
    };
    const Row rows[] = {
        {"no channels", {}, 0.0f},
        {"full scale", {0.0f}, 1.0f},
        {"above full scale", {3.0f, -80.0f}, 1.0f},
        {"floor", {-60.0f}, 0.0f},
        {"below the floor", {-90.0f}, 0.0f},
        {"silence", {-HUGE_VALF}, 0.0f},
        {"half way", {-30.0f}, 0.5f},
        {"loudest channel wins", {-50.0f, -30.0f, -45.0f}, 0.5f},
        {"a channel without a number is silence", {NAN, -30.0f}, 0.5f},
    };
    for (const auto& row : rows)
        EXPECT_FLOAT_EQ(MicrophoneLevelMonitor::normalizedPowerLevel(row.powers), row.expected)
            << row.name;
}

TEST(MicrophoneLevel, SmoothsEveryBufferAndPublishesAtMostEveryFiftiethOfASecondOfTheClock) {
    MonitorFixture f;
    const float fullScale[] = {0.0f};
    f.monitor->processChannelPowers(fullScale);
    EXPECT_NEAR(f.monitor->smoothedLevel(), 0.28f, 1e-6);
    f.monitor->processChannelPowers(fullScale);
    EXPECT_NEAR(f.monitor->smoothedLevel(), 0.4816f, 1e-6);
    f.monitor->processChannelPowers(fullScale);
    EXPECT_NEAR(f.monitor->smoothedLevel(), 0.626752f, 1e-5);

    // Buffers every 0.01 s: one level about every fifth buffer, the first at once.
    f.mainQueue.runPosted();
    f.levels.clear();
    for (int i = 0; i < 50; ++i) {
        f.now += 0.01;
        f.monitor->processChannelPowers(fullScale);
    }
    f.mainQueue.runPosted();
    EXPECT_GE(f.levels.size(), 9u);
    EXPECT_LE(f.levels.size(), 11u);
}

TEST(MicrophoneLevel, MeasuresAverageChannelPowerOfTheSamples) {
    MonitorFixture f;
    // A stereo buffer: a full-scale square wave on the left (0 dB), silence on the right.
    std::vector<float> samples;
    for (int i = 0; i < 480; ++i) {
        samples.push_back(i % 2 ? 1.0f : -1.0f);
        samples.push_back(0.0f);
    }
    f.monitor->processAudioBuffer(samples.data(), 480, 2);
    EXPECT_NEAR(f.monitor->smoothedLevel(), 0.28f, 1e-5);
}

TEST(MicrophoneLevelMonitor, PermissionAnswersOfAnEarlierStartAreDropped) {
    {
        MonitorFixture f(CaptureAuthorizationStatus::denied);
        f.monitor->start(std::nullopt);
        ASSERT_TRUE(f.waitForStatusCount(1));
        EXPECT_EQ(f.statuses[0], MicStatus::permissionDenied());
        ASSERT_TRUE(f.mainQueue.runUntil([&] { return f.levels.size() >= 2; }));
        EXPECT_EQ(f.levels.back(), 0.0f);
    }
    {
        MonitorFixture f(CaptureAuthorizationStatus::notDetermined);
        f.monitor->start("mic");
        ASSERT_TRUE(f.waitForStatusCount(1));
        EXPECT_EQ(f.statuses[0], MicStatus::requestingPermission());
        f.monitor->stop(false);
        f.authorization.answer(true);
        f.mainQueue.runUntil([] { return false; }, std::chrono::milliseconds(200));
        EXPECT_EQ(f.statuses.size(), 1u);  // nothing configured, nothing said
    }
    {
        MonitorFixture f(CaptureAuthorizationStatus::notDetermined);
        f.monitor->start("first");
        f.monitor->start("second");
        auto first = std::move(f.authorization.pending[0]);
        f.authorization.pending.erase(f.authorization.pending.begin());
        first(false);  // the first start's refusal comes late: dropped
        f.authorization.answer(false);
        ASSERT_TRUE(f.waitForStatusCount(3));
        f.mainQueue.runUntil([] { return false; }, std::chrono::milliseconds(100));
        EXPECT_EQ(f.statuses, (std::vector<MicStatus>{MicStatus::requestingPermission(),
                                                      MicStatus::requestingPermission(),
                                                      MicStatus::permissionDenied()}));
    }
    {
        MonitorFixture f(static_cast<CaptureAuthorizationStatus>(7));
        f.monitor->start(std::nullopt);
        ASSERT_TRUE(f.waitForStatusCount(1));
        EXPECT_EQ(f.statuses[0],
                  MicStatus::unavailable("Microphone access is unavailable on this computer."));
    }
}

TEST(MicrophoneLevelMonitor, WithoutASoundServerThereIsNoMicrophone) {
    ::setenv("PULSE_SERVER", "unix:/nonexistent/vexelo-no-server", 1);
    {
        EXPECT_TRUE(availableMicrophoneDevices().empty());
        MonitorFixture f;
        f.monitor->start(std::nullopt);
        ASSERT_TRUE(f.waitForStatusCount(1));
        EXPECT_EQ(f.statuses[0],
                  MicStatus::unavailable("No microphone is available on this computer."));
        ASSERT_TRUE(f.mainQueue.runUntil([&] { return f.levels.size() >= 2; }));
        EXPECT_EQ(f.levels, (std::vector<float>{0.0f, 0.0f}));
    }
    ::unsetenv("PULSE_SERVER");
}

class MicrophoneOnPulseAudio : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (test::PulseAudioServer::isInstalled())
            server = test::PulseAudioServer::start().release();
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        if (!server) GTEST_SKIP() << "no PulseAudio server could be started";
    }
    static test::PulseAudioServer* server;
};
test::PulseAudioServer* MicrophoneOnPulseAudio::server = nullptr;

TEST_F(MicrophoneOnPulseAudio, ListsMicrophonesButNotTheOutputMonitors) {
    const auto devices = availableMicrophoneDevices();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].uniqueID, "vexelo_sine");
    EXPECT_FALSE(devices[0].localizedName.empty());
    EXPECT_EQ(microphoneDevice("vexelo_sine"), devices[0]);
    EXPECT_EQ(microphoneDevice("vexelo_null.monitor"), std::nullopt);
    EXPECT_EQ(microphoneDevice(""), std::nullopt);
}

TEST_F(MicrophoneOnPulseAudio, MetersTheSineAtItsAmplitude) {
    for (std::optional<std::string> id :
         {std::optional<std::string>("vexelo_sine"), std::optional<std::string>("unknown"),
          std::optional<std::string>()}) {
        MonitorFixture f;
        f.monitor->start(id);
        ASSERT_TRUE(f.waitForStatusCount(2));
        const std::string name = availableMicrophoneDevices().at(0).localizedName;
        EXPECT_EQ(f.statuses[0], MicStatus::starting(name));
        EXPECT_EQ(f.statuses[1], MicStatus::running(name));
        // The start's own stop says level 0 first.
        ASSERT_GE(f.events.size(), 3u);
        EXPECT_EQ(f.events[0], "level");
        EXPECT_EQ(f.levels[0], 0.0f);

        // A sine of amplitude 0.5 has an average power of 20 log10(0.5 / sqrt 2) = -9.03 dB;
        // the server sends a few buffers a second, and the smoothing needs about 20 to settle.
        const float expected = (60.0f + 20.0f * std::log10(0.5f / std::sqrt(2.0f))) / 60.0f;
        const std::size_t wanted = id == std::optional<std::string>("vexelo_sine") ? 22 : 3;
        f.now = 1000;
        ASSERT_TRUE(f.mainQueue.runUntil(
            [&] {
                f.now += 1.0;  // every buffer may publish
                return f.levels.size() > wanted;
            },
            // A loaded machine's server sends fewer buffers a second.
            std::chrono::seconds(60)))
            << f.levels.size() << " levels";
        if (wanted > 3)
            EXPECT_NEAR(f.levels.back(), expected, 0.01f);
        else
            EXPECT_GT(f.levels.back(), 0.2f);

        f.monitor->stop(true);
        const std::size_t before = f.statuses.size();
        ASSERT_TRUE(f.waitForStatusCount(before + 1));
        EXPECT_EQ(f.statuses.back(), MicStatus::idle());
        ASSERT_TRUE(f.mainQueue.runUntil([&] { return f.levels.back() == 0.0f; }));
    }
}

TEST_F(MicrophoneOnPulseAudio, OnlyTheLatestOfTwoStartsConfigures) {
    MonitorFixture f;
    f.monitor->start("vexelo_sine");
    f.monitor->start("vexelo_sine");
    ASSERT_TRUE(f.waitForStatusCount(2));
    f.mainQueue.runUntil([] { return false; }, std::chrono::milliseconds(300));
    // One starting and one running: the first start's configuration found a newer token.
    EXPECT_EQ(f.statuses.size(), 2u);
}

TEST_F(MicrophoneOnPulseAudio, ReleasingARunningMonitorEndsItsStream) {
    MonitorFixture f;
    f.monitor->start(std::nullopt);
    ASSERT_TRUE(f.waitForStatusCount(2));
    std::weak_ptr<MicrophoneLevelMonitor> weak = f.monitor;
    f.monitor->stop(false);
    f.monitor = MicrophoneLevelMonitor::create({&f.mainQueue, &f.authorization, {}});
    f.mainQueue.runUntil([&] { return weak.expired(); });
    EXPECT_TRUE(weak.expired());
}

}  // namespace
}  // namespace vexelo

/*
 * Drives a webcam capture manager with a scripted permission answer, a list of test cameras and a
 * main queue that the test pumps by hand. Statuses and frames travel separately: statuses are
 * collected while the fixture's queue runs, and frames go to a callback whose shared data is
 * guarded by a mutex and waited for through a condition variable. A typical test adds a camera,
 * calls start, pumps the queue until enough statuses have come, then checks frames or the session.
 * Whatever a callback captures has to live as long as the manager may call it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "DevicesTestSupport.h"
#include "Vexelo/Capture/Devices/WebcamCaptureManager.h"
#include "Vexelo/Foundation/Log.h"

namespace vexelo {
namespace {

using WebcamStatus = WebcamCaptureStatus;
using WR = RecordingWebcamResolution;

struct WebcamFixture {
    explicit WebcamFixture(
        CaptureAuthorizationStatus access = CaptureAuthorizationStatus::authorized)
        : authorization(access) {
        manager = WebcamCaptureManager::create({&mainQueue, &authorization, &discovery});
        manager->setOnStatusChange([this](const WebcamStatus& s) { statuses.push_back(s); });
    }
    // Runs before any member is destroyed, so the queue and the status list still exist while the
    // session shuts down. Tests that stopped the manager themselves reach stop a second time here,
    // so it has to accept a repeat call.
    ~WebcamFixture() { manager->stop(); }
    bool waitForStatusCount(std::size_t n) {
        // More than n statuses also satisfies this, so a surplus one goes unnoticed. Tests that
        // care pump the queue a little longer and compare the whole vector.
        return mainQueue.runUntil([&] { return statuses.size() >= n; });
    }
    void addCamera(std::shared_ptr<CameraDevice> camera) {
        discovery.listed.push_back({CameraDeviceType::external, camera});
        // The first camera added also becomes the system default; later ones are just listed.
        if (!discovery.systemDefault) discovery.systemDefault = camera;
    }

    // The manager holds the addresses of these three members, so they are declared before it:
    // members are destroyed in reverse order, and the manager's pointer is released first.
    test::TestMainQueue mainQueue;
    test::ScriptedAuthorization authorization;
    test::ListedCameraDiscovery discovery;
    std::shared_ptr<WebcamCaptureManager> manager;
    std::vector<WebcamStatus> statuses;
};

// Frames seen by the callback, waited for from the test thread.
struct FrameLog {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<CameraSampleBuffer> frames;

    WebcamCaptureManager::SampleBufferHandler handler() {
        return [this](const CameraSampleBuffer& frame) {
            std::lock_guard lock(mutex);
            frames.push_back(frame);
            changed.notify_all();
        };
    }
    bool waitFor(std::size_t n) {
        std::unique_lock lock(mutex);
        // The predicate is tested before the first wait, so frames that came before the call count
        // too. A camera that delivers nothing ends this with false after 10 seconds instead of
        // hanging the test.
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return frames.size() >= n; });
    }
};

TEST(WebcamCaptureManager, DeliversBGRAFramesOfTheChosenFormatAndReportsRunning) {
    FrameLog log;  // outlives the fixture, whose manager may still be calling into it
    WebcamFixture f;
    f.addCamera(test::lavfiCamera(
        "cam", "testsrc2=size=1280x720:rate=30",
        {test::cameraFormat(640, 480, 1, 30), test::cameraFormat(1280, 720, 1, 30)}));
    f.manager->setOnSampleBuffer(log.handler());
    f.manager->start("cam", WR::p720, 30);
    EXPECT_TRUE(f.statuses.empty());  // statuses never arrive inside start
    ASSERT_TRUE(f.waitForStatusCount(2));
    EXPECT_EQ(f.statuses[0], WebcamStatus::starting("Pattern cam", "720p • 30 fps"));
    EXPECT_EQ(f.statuses[1], WebcamStatus::running("Pattern cam", "720p • 30 fps"));

    ASSERT_TRUE(log.waitFor(5));
    // Frames may still be arriving, and push_back could move the vector's storage under the loops
    // below. The lock is declared after the fixture, so it is released before the fixture stops
    // the manager.
    std::lock_guard lock(log.mutex);
    for (const auto& frame : log.frames) {
        EXPECT_EQ(frame.width, 1280);
        EXPECT_EQ(frame.height, 720);
        EXPECT_EQ(frame.pixelFormat, 0x42475241u);
        // Rows carry no padding: 1280 pixels of 4 bytes make 5120 bytes, and 720 such rows make
        // 3686400.
        EXPECT_EQ(frame.bytesPerRow, 1280 * 4);
        ASSERT_EQ(frame.pixels->size(), std::size_t(1280 * 720 * 4));
        EXPECT_EQ((*frame.pixels)[3], 255);  // opaque
    }
    // The 30 fps cap holds the frames 1/30 s apart on the camera's clock.
    for (std::size_t i = 1; i < log.frames.size(); ++i)
        EXPECT_GE(log.frames[i].presentationTime - log.frames[i - 1].presentationTime,
                  1.0 / 30 - 1e-3);
}

TEST(WebcamCaptureManager, ACameraWithoutTheWantedFormatStartsWithAPresetAndCapsItsRate) {
    FrameLog log;  // outlives the fixture, whose manager may still be calling into it
    WebcamFixture f;
    f.addCamera(test::lavfiCamera("cam", "testsrc2=size=320x240:rate=60",
                                  {test::cameraFormat(320, 240, 1, 60)}));
    f.manager->setOnSampleBuffer(log.handler());
    f.manager->start("", WR::p1080, 60);
    ASSERT_TRUE(f.waitForStatusCount(2));
    EXPECT_EQ(f.statuses[1], WebcamStatus::running("Pattern cam", "High • 30 fps max"));
    ASSERT_TRUE(log.waitFor(6));
    std::lock_guard lock(log.mutex);
    EXPECT_EQ(log.frames[0].width, 320);
    // The pattern gives 60 frames a second, so its neighbouring frames are about 0.0167 s apart.
    // The smallest gap accepted here is about 0.0323 s, so a single uncapped pair would fail.
    for (std::size_t i = 1; i < log.frames.size(); ++i)
        EXPECT_GE(log.frames[i].presentationTime - log.frames[i - 1].presentationTime,
                  1.0 / 30 - 1e-3);
}

TEST(WebcamCaptureManager, ASlowFrameCallbackLosesFramesInsteadOfQueueingThem) {
    std::mutex dropMutex;
    std::condition_variable dropsChanged;
    int dropped = 0;
    // Level and sink belong to the whole process, so both are put back at the end of the test.
    Logger::setMinimumLevel(LogLevel::debug);
    Logger::setSink([&](LogLevel, std::string_view category, std::string_view message) {
        if (category == "com.kelvar.WebcamCaptureManager" &&
            message == "Dropped webcam sample buffer.") {
            std::lock_guard lock(dropMutex);
            ++dropped;
            dropsChanged.notify_all();
        }
    });
    {
        WebcamFixture f;
        f.addCamera(test::lavfiCamera("cam", "testsrc2=size=160x120:rate=30"));
        std::mutex mutex;
        std::condition_variable changed;
        bool release = false;
        int delivered = 0;
        f.manager->setOnSampleBuffer([&](const CameraSampleBuffer&) {
            std::unique_lock lock(mutex);
            ++delivered;
            changed.notify_all();
            // Waiting gives up the mutex, so the test can lock it and read delivered while the
            // callback is held.
            changed.wait(lock, [&] { return release; });  // the first frame holds the queue
        });
        f.manager->start(std::nullopt, WR::automatic, 30);
        ASSERT_TRUE(f.waitForStatusCount(2));
        EXPECT_EQ(f.statuses[1], WebcamStatus::running("Pattern cam", "High • 30 fps max"));
        // The camera keeps giving frames: they pile up behind the held callback.
        std::unique_lock lock(mutex);
        ASSERT_TRUE(
            changed.wait_for(lock, std::chrono::seconds(10), [&] { return delivered == 1; }));
        lock.unlock();
        {
            std::unique_lock dropLock(dropMutex);
            // The result is ignored on purpose of order: on a timeout the callback still has to be
            // released below, and the count is checked after that.
            dropsChanged.wait_for(dropLock, std::chrono::seconds(10),
                                  [&] { return dropped >= 20; });
        }
        lock.lock();
        EXPECT_EQ(delivered, 1);
        release = true;
        changed.notify_all();
        lock.unlock();
        f.manager->stop();
        std::lock_guard dropLock(dropMutex);
        EXPECT_GE(dropped, 20);
    }
    // The sink refers to locals of this test, so it is removed before they go. That happens after
    // the inner block, since the manager may log until the fixture is gone.
    Logger::setSink({});
    Logger::setMinimumLevel(LogLevel::info);
}

TEST(WebcamCaptureManager, FramesGoToTheLatestCallbackAndAreIgnoredWithoutOne) {
    FrameLog first, second;  // outlive the fixture, whose manager may still be calling into them
    WebcamFixture f;
    f.addCamera(test::lavfiCamera("cam", "testsrc2=size=160x120:rate=30"));
    f.manager->start("cam", WR::automatic, 30);
    ASSERT_TRUE(f.waitForStatusCount(2));
    f.manager->setOnSampleBuffer(first.handler());
    ASSERT_TRUE(first.waitFor(3));
    f.manager->setOnSampleBuffer(second.handler());
    std::size_t firstCount;
    {
        std::lock_guard lock(first.mutex);
        // Read after the switch and compared once the second callback has three frames, so one
        // late frame to the first would show. The lock ends with this block, so a call into the
        // first callback is not held up during the wait.
        firstCount = first.frames.size();
    }
    ASSERT_TRUE(second.waitFor(3));
    std::lock_guard lock(first.mutex);
    EXPECT_EQ(first.frames.size(), firstCount);
}

TEST(WebcamCaptureManager, FailuresAreStatusesAfterStartReturns) {
    {
        WebcamFixture f;  // no camera at all
        f.manager->start(std::nullopt, WR::p720, 30);
        ASSERT_TRUE(f.waitForStatusCount(1));
        // The condition is never true, so this pumps the queue for the whole 50 ms and gives an
        // unwanted second status time to arrive.
        f.mainQueue.runUntil([] { return false; }, std::chrono::milliseconds(50));
        EXPECT_EQ(f.statuses, std::vector<WebcamStatus>{WebcamStatus::unavailable(
                                  "No camera is available on this computer.")});
    }
    {
        WebcamFixture f;
        f.addCamera(std::make_shared<CameraDevice>(
            "/nonexistent/video3", "Gone", CameraDeviceType::external, std::vector<CameraFormat>{},
            "v4l2", "/nonexistent/video3"));
        f.manager->start(std::nullopt, WR::automatic, 30);
        ASSERT_TRUE(f.waitForStatusCount(2));
        EXPECT_EQ(f.statuses[1], WebcamStatus::unavailable("Could not open Gone."));
    }
    {
        WebcamFixture f;
        f.addCamera(test::lavfiCamera("bad", "nosuchfilter=1"));
        f.manager->start("bad", WR::automatic, 30);
        ASSERT_TRUE(f.waitForStatusCount(2));
        EXPECT_EQ(f.statuses[1],
                  WebcamStatus::unavailable("The camera session for Pattern bad failed to start."));
        EXPECT_FALSE(f.manager->session().isRunning());
    }
    {
        // No camera is added, yet the status is about permission: access is settled before cameras
        // are looked for.
        WebcamFixture f(CaptureAuthorizationStatus::restricted);
        f.manager->start(std::nullopt, WR::automatic, 30);
        ASSERT_TRUE(f.waitForStatusCount(1));
        EXPECT_EQ(f.statuses[0], WebcamStatus::permissionDenied());
    }
    {
        WebcamFixture f(static_cast<CaptureAuthorizationStatus>(9));
        f.manager->start(std::nullopt, WR::automatic, 30);
        ASSERT_TRUE(f.waitForStatusCount(1));
        EXPECT_EQ(f.statuses[0],
                  WebcamStatus::unavailable("Camera access is unavailable on this computer."));
    }
}

TEST(WebcamCaptureManager, OnlyTheCurrentStartActsOnAPermissionAnswer) {
    WebcamFixture f(CaptureAuthorizationStatus::notDetermined);
    f.addCamera(test::lavfiCamera("cam", "testsrc2=size=160x120:rate=30"));
    f.manager->start("cam", WR::automatic, 30);
    f.manager->stop();
    f.authorization.answer(true);
    f.mainQueue.runUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(f.statuses, std::vector<WebcamStatus>{WebcamStatus::requestingPermission()});
    EXPECT_FALSE(f.manager->session().isRunning());

    f.statuses.clear();
    f.manager->start("cam", WR::automatic, 30);
    f.manager->start("cam", WR::automatic, 30);
    // Both starts have asked, so two questions are pending. The older is taken out first, which
    // leaves the newer for answer(false). If the stale grant were obeyed, a status other than the
    // two requests and the denial would appear.
    auto first = std::move(f.authorization.pending[0]);
    f.authorization.pending.erase(f.authorization.pending.begin());
    first(true);
    f.authorization.answer(false);
    ASSERT_TRUE(f.waitForStatusCount(3));
    f.mainQueue.runUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(f.statuses, (std::vector<WebcamStatus>{WebcamStatus::requestingPermission(),
                                                     WebcamStatus::requestingPermission(),
                                                     WebcamStatus::permissionDenied()}));
    EXPECT_FALSE(f.manager->session().isRunning());
}

TEST(WebcamCaptureManager, StartingAgainReplacesTheRunningSession) {
    WebcamFixture f;
    f.addCamera(test::lavfiCamera("cam", "testsrc2=size=160x120:rate=30"));
    f.manager->start("cam", WR::automatic, 30);
    ASSERT_TRUE(f.waitForStatusCount(2));
    f.manager->start("cam", WR::automatic, 15);
    // Two statuses from each start make four, so index 3 is the running status of the second.
    ASSERT_TRUE(f.waitForStatusCount(4));
    EXPECT_EQ(f.statuses[3], WebcamStatus::running("Pattern cam", "High • 15 fps max"));
    EXPECT_TRUE(f.manager->session().isRunning());
    f.manager->stop();
    EXPECT_FALSE(f.manager->session().isRunning());
}

}  // namespace
}  // namespace vexelo

/*
 * Runs the recording window and its permissions coordinator against a platform whose microphone
 * answer is held back, to pin down what happens while a permission check is still out. The check
 * blocks on another thread inside the platform, while the test thread pumps Qt events and looks at
 * paints, counters and permission states. Releasing the platform lets the check end, and its
 * answer reaches the coordinator through further event pumping. A test therefore has to make its
 * "not known yet" assertions before the release and pump events after it.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QStackedWidget>
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "RecordingWindowTestSupport.h"
#include "Vexelo/App/RecordingSetup/Views/RecordingSetupBinding.h"
#include "Vexelo/App/RecordingWindow/Views/RecordingWindow.h"

namespace vexelo {
namespace recordingwindowpermissionchecktests {

using namespace std::chrono_literals;

// Answers the microphone's question only once released, as a sound server that is slow to
// answer does. A check on the main thread would stop it here; the wait is bounded so that such a
// fault fails the test instead of hanging it.
class HeldPermissionPlatform final : public PermissionPlatform {
public:
    // The release is a latch: nothing sets the flag back, so a later microphone check passes
    // straight through and a second release, as from the holder's destructor, changes nothing.
    void release() {
        {
            // The flag changes under the mutex so that a waiter cannot test it, find it false and
            // then miss the wake-up before it sleeps. The scope ends before the notify, so the
            // woken thread does not run into a lock still held here.
            const std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_wake.notify_all();
    }
    int microphoneChecks() const { return m_microphoneChecks; }
    bool checkedOnMainThread() const { return m_checkedOnMainThread; }

    bool preflightScreenCaptureAccess() override { return true; }
    bool requestScreenCaptureAccess() override { return true; }
    int captureAuthorizationStatus(CaptureMediaType type) override {
        // The camera is answered before the counter and the wait, so it neither blocks nor adds to
        // the microphone count.
        if (type == CaptureMediaType::video) return captureStatusAuthorized;
        // Counted before the wait: a count of 1 tells the test that the check has arrived, even
        // though it is still held.
        ++m_microphoneChecks;
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            m_checkedOnMainThread = true;
        std::unique_lock lock(m_mutex);
        // The predicate covers spurious wake-ups and a release that came before the wait. The
        // answer is denied whether the wait ended by release or by its limit.
        m_wake.wait_for(lock, 10s, [this] { return m_released; });
        return captureStatusDenied;
    }
    bool requestCaptureAccess(CaptureMediaType) override { return false; }
    int checkListenEventAccess() override { return listenAccessDenied; }
    bool requestListenEventAccess() override { return false; }
    bool isProcessTrusted() override { return true; }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_released = false;
    // Atomic because the checking thread writes these while the test thread polls them without
    // taking the mutex.
    std::atomic<int> m_microphoneChecks{0};
    std::atomic<bool> m_checkedOnMainThread{false};
};

// The condition is tested before any event is handled, so one that already holds returns at once.
// The last call decides the result, so a condition met by the final round of events still counts
// as met.
bool settleWithin(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done() && std::chrono::steady_clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Counts the paints of a window's widgets: the window itself is covered by its screens.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget& window) : m_window(window) {
        // Filtering at the application sees events for widgets created later too, with no need to
        // install on each one.
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~PaintCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            if (auto* widget = qobject_cast<QWidget*>(watched);
                widget && (widget == &m_window || m_window.isAncestorOf(widget)))
                ++paints;
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& m_window;
};

struct HeldCheck {
    std::shared_ptr<HeldPermissionPlatform> platform = std::make_shared<HeldPermissionPlatform>();
    std::shared_ptr<PermissionsCoordinator> coordinator;

    explicit HeldCheck(const test::RecordingWindowFixture& fixture) {
        PermissionsCoordinator::Environment environment;
        environment.platform = platform;
        environment.settingsFile = fixture.scratch.filePath("permissions.ini");
        environment.usageEventLogPath = fixture.usageEventLog();
        environment.checksOnWorker = true;
        coordinator = PermissionsCoordinator::create(std::move(environment));
    }
    // The order matters: without the release, the pool would sit out a held check's 10 seconds.
    // Pumping events last delivers an answer already queued while the coordinator still exists,
    // since members are destroyed after this body. This also covers a test that a failed assertion
    // ends early.
    ~HeldCheck() {
        platform->release();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
};

TEST(RecordingWindowPermissionCheck, TheFirstScreenPaintsWhileTheCheckIsOutAndShowsItsAnswerAfter) {
    for (const char* screen : {"chooser-screen", "onboarding-screen"}) {
        SCOPED_TRACE(screen);
        test::RecordingWindowFixture fixture;
        // The QByteArray makes this a comparison of text; two plain char pointers would compare
        // addresses.
        fixture.settings->setValue("Vexel.hasCompletedOnboarding",
                                   QByteArray(screen) == "chooser-screen");
        HeldCheck check(fixture);
        RecordingWindowEnvironment environment = fixture.environment();
        environment.permissionsCoordinator = check.coordinator;
        RecordingWindow window(std::move(environment));
        // Installed before the window is shown, so that its first paint is counted.
        PaintCounter painted(window);
        window.show();

        ASSERT_TRUE(settleWithin([&] { return painted.paints > 0; }, 5s));
        EXPECT_EQ(window.screens()->currentWidget()->objectName(), screen);
        ASSERT_TRUE(settleWithin([&] { return check.platform->microphoneChecks() == 1; }, 5s));
        EXPECT_FALSE(check.platform->checkedOnMainThread());
        // Not known yet: nothing reads as refused.
        const PermissionsCoordinator& permissions = *check.coordinator;
        // The platform would grant screen recording and camera without delay, yet these too stay
        // undetermined until the whole check has answered.
        EXPECT_FALSE(permissions.hasAnswered());
        for (PermissionState state : {permissions.screenRecording(), permissions.microphone(),
                                      permissions.camera(), permissions.inputMonitoring()})
            EXPECT_EQ(state, PermissionState::notDetermined);
        EXPECT_FALSE(permissionBannerInput(window.state()).showsInputMonitoringHint());

        check.platform->release();
        ASSERT_TRUE(settleWithin([&] { return permissions.hasAnswered(); }, 5s));
        EXPECT_EQ(permissions.microphone(), PermissionState::denied);
        EXPECT_EQ(permissions.inputMonitoring(), PermissionState::denied);
        EXPECT_EQ(permissions.camera(), PermissionState::granted);
        EXPECT_TRUE(permissions.screenRecordingGrantedAtLaunch());
        EXPECT_FALSE(permissions.needsRestartToFinishEnabling());
        // The listing waited for the answer, and the hint about keyboard access follows it.
        EXPECT_TRUE(settleWithin(
            [&] { return permissionBannerInput(window.state()).showsInputMonitoringHint(); }, 5s));
        EXPECT_EQ(recordingSetupSnapshot(window.state()).inputMonitoring, PermissionState::denied);
        // The start asked the platform once: not at the coordinator's making, once for the window.
        EXPECT_EQ(check.platform->microphoneChecks(), 1);
    }
}

TEST(RecordingWindowPermissionCheck, AsksWhileACheckIsOutJoinThatCheck) {
    test::RecordingWindowFixture fixture;
    HeldCheck check(fixture);
    int answered = 0;
    check.coordinator->refreshAsync([&] { ++answered; });
    check.coordinator->refreshAsync([&] { ++answered; });
    ASSERT_TRUE(settleWithin([&] { return check.platform->microphoneChecks() == 1; }, 5s));
    EXPECT_EQ(answered, 0);
    check.platform->release();
    ASSERT_TRUE(settleWithin([&] { return answered == 2; }, 5s));
    EXPECT_EQ(check.platform->microphoneChecks(), 1);
    EXPECT_EQ(check.coordinator->microphone(), PermissionState::denied);
    // Once answered, a new ask checks anew.
    check.coordinator->refreshAsync([&] { ++answered; });
    // No second release is needed here, as the platform stays released. The counts run from 2
    // answers and 1 check to 3 answers and 2 checks.
    ASSERT_TRUE(settleWithin([&] { return answered == 3; }, 5s));
    EXPECT_EQ(check.platform->microphoneChecks(), 2);
}

}  // namespace recordingwindowpermissionchecktests
}  // namespace vexelo

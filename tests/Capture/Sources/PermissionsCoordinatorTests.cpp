/*
 * Checks how PermissionsCoordinator turns what the system can reach into permission states,
 * requests, usage events and the need for a restart. Most cases build a real
 * LinuxPermissionPlatform and grant or refuse by pointing it at a live or an unreachable X
 * display, sound server and device directory. The coordinator reads its states when created and
 * again on refresh or a request. Settings and usage events go to files in a temporary directory,
 * which coordinators of the same test share.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QSettings>
#include <QTemporaryDir>
#include <fstream>

#include "PulseAudioServer.h"
#include "Vexelo/Capture/Sources/PermissionsCoordinator.h"
#include "Vexelo/Capture/Sources/SystemSettingsPanes.h"
#include "Vexelo/Capture/Sources/WindowResizeHelperClient.h"
#include "Vexelo/Foundation/Coding.h"
#include "XvfbServer.h"

namespace vexelo {
namespace {

using P = PermissionState;

// Hands the questions to one of two real platforms, so a test can grant a permission while a
// coordinator lives.
class SwitchablePlatform final : public PermissionPlatform {
public:
    explicit SwitchablePlatform(std::shared_ptr<PermissionPlatform> current)
        : m_current(std::move(current)) {}
    // Changes the answers only. The coordinator holds on to this object and is not told, so it
    // keeps its old states until it is refreshed.
    void use(std::shared_ptr<PermissionPlatform> next) { m_current = std::move(next); }

    bool preflightScreenCaptureAccess() override {
        return m_current->preflightScreenCaptureAccess();
    }
    bool requestScreenCaptureAccess() override { return m_current->requestScreenCaptureAccess(); }
    int captureAuthorizationStatus(CaptureMediaType t) override {
        return m_current->captureAuthorizationStatus(t);
    }
    bool requestCaptureAccess(CaptureMediaType t) override {
        return m_current->requestCaptureAccess(t);
    }
    int checkListenEventAccess() override { return m_current->checkListenEventAccess(); }
    bool requestListenEventAccess() override { return m_current->requestListenEventAccess(); }
    bool isProcessTrusted() override { return m_current->isProcessTrusted(); }

private:
    std::shared_ptr<PermissionPlatform> m_current;
};

// Keeps everything a coordinator reads or writes inside one temporary directory per test, so
// neither the user's settings nor the machine's devices affect the result.
class PermissionsCoordinatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureQtCoreApplication();
        ASSERT_TRUE(m_dir.isValid());
        m_settings = m_dir.path() + "/defaults.ini";
        m_events = (m_dir.path() + "/usage-events.jsonl").toStdString();
        m_devices = (m_dir.path() + "/dev").toStdString();
        // Empty at first, so there is no camera until a test puts a device file in it.
        std::filesystem::create_directories(m_devices);
        // The helper's path names nothing in the new directory, so no test depends on a helper
        // being installed.
        m_helper = std::make_unique<WindowResizeHelperClient>(WindowResizeHelperClient::Options{
            (m_dir.path() + "/no-helper").toStdString(), std::chrono::seconds(2),
            [] { return std::optional<double>(800); }});
    }

    // No sound server answers at the default socket of the tests.
    std::shared_ptr<PermissionPlatform> platform(const std::string& display,
                                                 std::string pulseServer = {}) {
        // An empty name is replaced by a socket path that does not exist, so a sound server
        // running on the machine is not asked by mistake.
        if (pulseServer.empty()) pulseServer = "unix:" + (m_dir.path() + "/no-pulse").toStdString();
        return std::make_shared<LinuxPermissionPlatform>(
            LinuxPermissionPlatform::Options{display, std::move(pulseServer), m_devices});
    }

    // The coordinator gets a plain pointer to the helper, which stays the fixture's and must
    // outlive it. Coordinators made by one test use the same settings and event files, so a later
    // one sees what an earlier one recorded.
    std::shared_ptr<PermissionsCoordinator> coordinator(std::shared_ptr<PermissionPlatform> p,
                                                        QStringList arguments = {"vexelo"}) {
        return PermissionsCoordinator::create(
            {std::move(p), m_settings, m_events, std::move(arguments), m_helper.get()});
    }

    // Reads the file again on each call, one JSON object per line. A file not yet written gives an
    // empty list.
    std::vector<JSON> usageEvents() const {
        std::vector<JSON> events;
        std::ifstream in(m_events);
        for (std::string line; std::getline(in, line);) events.push_back(JSON::parse(line));
        return events;
    }

    // Declared first and so destroyed last: the directory goes only after the helper client that
    // was given a path in it.
    QTemporaryDir m_dir;
    QString m_settings;
    std::string m_events;
    std::string m_devices;
    std::unique_ptr<WindowResizeHelperClient> m_helper;
};

TEST_F(PermissionsCoordinatorTest, EverythingReachableIsGranted) {
    test::XvfbServer* const server = test::sharedXvfbServer();
    ASSERT_TRUE(server);
    const auto pulse = test::PulseAudioServer::start();
    ASSERT_TRUE(pulse) << "pulseaudio did not start";
    // An empty ordinary file is enough, as the camera counts as reachable once video0 is in the
    // device directory.
    std::ofstream(m_devices + "/video0") << "";

    const auto c = coordinator(platform(server->display(), "unix:" + pulse->socket()));
    EXPECT_EQ(c->screenRecording(), P::granted);
    EXPECT_EQ(c->microphone(), P::granted);
    EXPECT_EQ(c->camera(), P::granted);
    EXPECT_EQ(c->inputMonitoring(), P::granted);
    EXPECT_EQ(c->accessibility(), P::granted);
    EXPECT_TRUE(c->screenRecordingGrantedAtLaunch());
    EXPECT_TRUE(c->inputMonitoringGrantedAtLaunch());
    // Everything was granted when the coordinator was created, so there is nothing a restart would
    // add.
    EXPECT_FALSE(c->needsRestartToFinishEnabling());

    int changes = 0;
    const auto subscription = c->subscribe([&](const auto&) { ++changes; });
    c->refresh();
    // A refresh that finds the same answers does not notify subscribers.
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(c->needsRestartToFinishEnabling());
}

TEST_F(PermissionsCoordinatorTest, ASoundServerWithoutAMicrophoneDeniesTheMicrophone) {
    // The server answers but offers no microphone, which separates "no sound server" from "nothing
    // to record from". Both end as denied.
    const auto pulse = test::PulseAudioServer::start(/*microphone=*/false);
    ASSERT_TRUE(pulse) << "pulseaudio did not start";
    const auto c = coordinator(platform(":997", "unix:" + pulse->socket()));
    EXPECT_EQ(c->microphone(), P::denied);
}

// The same lack of access reads differently for each permission: screen recording stays
// notDetermined, accessibility is optional, and the rest are denied.
TEST_F(PermissionsCoordinatorTest, NothingReachableIsDeniedInEachPermissionsOwnTerms) {
    const auto c = coordinator(platform(":997"));
    EXPECT_EQ(c->screenRecording(), P::notDetermined);
    EXPECT_EQ(c->microphone(), P::denied);
    EXPECT_EQ(c->camera(), P::denied);
    EXPECT_EQ(c->inputMonitoring(), P::denied);
    EXPECT_EQ(c->accessibility(), P::optionalNotGranted);
    EXPECT_FALSE(c->screenRecordingGrantedAtLaunch());

    bool done = false;
    // This request answers through a callback, so events are pumped before the state is read. The
    // input monitoring request below has its result when it returns.
    c->requestMicrophonePermission([&] { done = true; });
    ASSERT_TRUE(test::pumpEventsUntil([&] { return done; }));
    EXPECT_EQ(c->microphone(), P::denied);
    c->requestInputMonitoringPermission();
    EXPECT_EQ(c->inputMonitoring(), P::denied);
}

TEST_F(PermissionsCoordinatorTest, PlatformAnswersMapOntoStates) {
    EXPECT_EQ(screenRecordingStateFor(false), P::notDetermined);
    EXPECT_EQ(captureStateFor(captureStatusRestricted), P::denied);
    EXPECT_EQ(captureStateFor(captureStatusDenied), P::denied);
    // An unexpected status falls to denied for capture, but to notDetermined for listen events
    // further down.
    EXPECT_EQ(captureStateFor(42), P::denied);
    EXPECT_EQ(captureStateFor(captureStatusNotDetermined), P::notDetermined);
    EXPECT_EQ(listenEventStateFor(listenAccessUnknown), P::notDetermined);
    EXPECT_EQ(listenEventStateFor(7), P::notDetermined);
    EXPECT_EQ(listenEventStateFor(listenAccessDenied), P::denied);
    EXPECT_EQ(accessibilityStateFor(false), P::optionalNotGranted);
}

// The first request only leaves a mark in the settings, as the user may not have answered yet. A
// later request that finds the mark and still has no access is reported as a denial.
TEST_F(PermissionsCoordinatorTest, ScreenRecordingDenialIsReportedFromTheSecondRequestOn) {
    const auto c = coordinator(platform(":997"));
    c->requestScreenRecordingPermission();
    EXPECT_TRUE(usageEvents().empty());
    // Read through a separate QSettings on the same file, not through the coordinator.
    EXPECT_TRUE(QSettings(m_settings, QSettings::IniFormat)
                    .value(PermissionsCoordinator::screenRecordingPromptedKey)
                    .toBool());
    c->requestScreenRecordingPermission();
    const auto events = usageEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["event"], "permission_denied");
    EXPECT_EQ(events[0]["properties"]["kind"], "screen_recording");
    // Reporting the denial does not change the state, which for screen recording has no denied
    // form.
    EXPECT_EQ(c->screenRecording(), P::notDetermined);

    // The mark is already in the shared settings file, so this request would be reported too; the
    // -uiTesting argument is what keeps the count at 1.
    const auto uiTesting = coordinator(platform(":997"), {"vexelo", "-uiTesting"});
    uiTesting->requestScreenRecordingPermission();
    EXPECT_EQ(usageEvents().size(), 1u);

    test::XvfbServer* const server = test::sharedXvfbServer();
    ASSERT_TRUE(server);
    // The mark is set here as well, but access is granted, so there is no denial to report.
    const auto granted = coordinator(platform(server->display()));
    granted->requestScreenRecordingPermission();
    EXPECT_EQ(usageEvents().size(), 1u);
    EXPECT_EQ(granted->screenRecording(), P::granted);
}

TEST_F(PermissionsCoordinatorTest, AGrantDuringTheRunNeedsARestart) {
    // Starts with nothing reachable, so the coordinator records at launch that screen recording
    // and input monitoring were not granted.
    auto switchable = std::make_shared<SwitchablePlatform>(platform(":997"));
    const auto c = coordinator(switchable);
    EXPECT_FALSE(c->needsRestartToFinishEnabling());
    test::XvfbServer* const server = test::sharedXvfbServer();
    ASSERT_TRUE(server);
    // Only the display becomes reachable. The sound server is still missing, so the microphone
    // stays denied and must not show among the changes.
    switchable->use(platform(server->display()));
    PermissionsCoordinatorChanges seen;
    // Collects changes from all notifications, so it does not matter whether a refresh sends them
    // together or one by one.
    const auto subscription = c->subscribe([&](const auto& changes) { seen.formUnion(changes); });
    c->refresh();
    EXPECT_TRUE(seen.contains(PermissionsCoordinatorProperty::screenRecording));
    EXPECT_TRUE(seen.contains(PermissionsCoordinatorProperty::inputMonitoring));
    EXPECT_FALSE(seen.contains(PermissionsCoordinatorProperty::microphone));
    // A restart is needed because the grant came after launch: the state is now granted while the
    // value kept from launch still says no.
    EXPECT_TRUE(c->needsRestartToFinishEnabling());
}

TEST_F(PermissionsCoordinatorTest, AccessibilityRequestOpensThePaneWhateverTheHelperSays) {
    std::vector<std::string> opened;
    // The opener is shared by the whole program. It records the URL instead of opening it, and is
    // set back to an empty function after use because it refers to a local vector.
    setSystemSettingsURLOpener([&](const std::string& url) { opened.push_back(url); });
    test::XvfbServer* const server = test::sharedXvfbServer();
    ASSERT_TRUE(server);
    const auto c = coordinator(platform(server->display()));
    bool done = false;
    c->requestAccessibilityPermission([&] { done = true; });
    // The helper cannot be started from its missing path, yet the request must finish and the pane
    // must have been asked for exactly once.
    ASSERT_TRUE(test::pumpEventsUntil([&] { return done; }));
    setSystemSettingsURLOpener({});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0],
              "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility");
    // The grant comes from the reachable display, not from the helper or the pane.
    EXPECT_EQ(c->accessibility(), P::granted);

    std::vector<std::string> others;
    setSystemSettingsURLOpener([&](const std::string& url) { others.push_back(url); });
    openInputMonitoringSettings();
    openMicrophoneSettings();
    setSystemSettingsURLOpener({});
    // Both functions call the opener before they return, so the URLs are complete without pumping
    // events and stand in the order of the calls.
    EXPECT_EQ(others,
              (std::vector<std::string>{
                  "x-apple.systempreferences:com.apple.preference.security?Privacy_ListenEvent",
                  "x-apple.systempreferences:com.apple.preference.security?Privacy_Microphone"}));
}

}  // namespace
}  // namespace vexelo

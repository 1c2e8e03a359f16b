/*
 * Builds everything a recording window test needs without touching the real screen, permissions or
 * user settings. The fixture first makes sure the one application object exists, then owns the
 * fakes, the scratch folder and the shared services. Its `environment()` wires them into a
 * RecordingWindowEnvironment, mostly through raw pointers and lambdas that capture the fixture, so
 * the fixture must outlive any window or state built from it. Tests steer a window by changing the
 * fakes' public fields, and see its effects in the bus, the opened projects and the usage event
 * log.
 */
#pragma once

// A recording window state over fakes: a screen listing of our choice, permissions granted, an
// engine whose pointer, keys and workspace are fakes and whose clocks are the Qt main thread's,
// settings in a scratch file and its own bus.

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>
#include <QThreadPool>
#include <memory>
#include <optional>
#include <vector>

#include "CaptureFakes.h"
#include "Vexelo/Agent/Requests/MenuBarState.h"
#include "Vexelo/Agent/Requests/RecordingCoordinator.h"
#include "Vexelo/Agent/Requests/VexelRecordingRequests.h"
#include "Vexelo/Agent/Requests/VexelRequestBus.h"
#include "Vexelo/App/Onboarding/Tour/TutorialCoordinator.h"
#include "Vexelo/App/RecordingWindow/RecordingWindowState.h"
#include "Vexelo/Automation/Import/PerformancePolicyStore.h"
#include "Vexelo/Capture/Bridges/BrowserBridge.h"
#include "Vexelo/Capture/Bridges/IDEBridge.h"
#include "Vexelo/Capture/Devices/CaptureMainQueue.h"
#include "Vexelo/Capture/Devices/MicrophoneLevelMonitor.h"
#include "Vexelo/Capture/Engine/CaptureEngine.h"
#include "Vexelo/Capture/QtCaptureRunLoop.h"
#include "Vexelo/Capture/Sources/CaptureSourcePlatform.h"
#include "Vexelo/Capture/Sources/CaptureSourceProvider.h"
#include "Vexelo/Capture/Sources/PermissionPlatform.h"
#include "Vexelo/Capture/Sources/PermissionsCoordinator.h"
#include "XvfbServer.h"

namespace vexelo::test {

// Lists the sources from `provider` and finds their content filters there.
inline void useSourceProvider(RecordingWindowEnvironment& environment,
                              std::shared_ptr<CaptureSourceProvider> provider) {
    // The parameter is held by value, so a caller may pass the environment's own `sourceProvider`,
    // as the fixture does, and the pointer is simply put back.
    environment.sourceProvider = std::move(provider);
    std::weak_ptr<CaptureSourceProvider> weak = environment.sourceProvider;
    // The filter holds only a weak pointer, so it does not prolong the provider's life. Once the
    // last owner has let go, it answers nullopt instead of reaching a dead provider.
    environment.contentFilter = [weak](CaptureSourceType source) {
        auto strong = weak.lock();
        return strong ? strong->contentFilter(source) : std::nullopt;
    };
}

// The widget application, made before anything asks for a core one.
inline QApplication& recordingWindowApplication() {
    // QApplication keeps references to `argc` and `argv` for as long as it lives, so these must be
    // static rather than locals of the call.
    static int argc = 1;
    static char name[] = "AppRecordingWindowTests";
    static char* argv[] = {name, nullptr};
    // The lambda runs on the first call only; later calls return the same object. It is held by a
    // plain pointer and never deleted, so it lasts until the process ends.
    static auto* app = [] {
        // The offscreen platform's own screen is 800 x 600, smaller than the setup class: the
        // tests give it a 1920 x 1080 one, as under Xvfb, so the window keeps its sizes.
        if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
            // Static, so the folder with the screen description stays until exit instead of
            // vanishing when the lambda returns.
            static QTemporaryDir folder;
            const QString config = folder.filePath(QStringLiteral("screen.json"));
            QFile file(config);
            // If the file cannot be written, the variable keeps its plain value and the platform's
            // default screen is used.
            if (file.open(QIODevice::WriteOnly)) {
                file.write(R"({"screens": [{"name": "offscreen", "x": 0, "y": 0, "width": 1920,
                               "height": 1080, "logicalDpi": 96, "dpr": 1}]})");
                file.close();
                // The platform plugin and its arguments are read while QApplication is being
                // constructed, so this has to come before `new QApplication`.
                qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toUtf8());
            }
        }
        auto* made = new QApplication(argc, argv);
        // As in the application, which lives on in the tray: a closed window ends no event loop.
        made->setQuitOnLastWindowClosed(false);
        return made;
    }();
    return *app;
}

// Answers permission questions from its fields, which a test may change at any time through the
// fixture's `permissions`.
class GrantingPermissionPlatform final : public PermissionPlatform {
public:
    // Answers both the check and the request, so asking never turns a refusal into a grant.
    bool screen = true;
    bool camera = true;
    // The microphone's authorization status: 3 authorised, 2 denied, 0 not asked yet (asking
    // then answers `microphoneAnswer`).
    int microphone = 3;
    bool microphoneAnswer = true;
    bool preflightScreenCaptureAccess() override { return screen; }
    bool requestScreenCaptureAccess() override { return screen; }
    int captureAuthorizationStatus(CaptureMediaType type) override {
        // The camera uses the same codes as the microphone but has no "not asked yet" state: true
        // gives 3, false gives 2.
        if (type == CaptureMediaType::video) return camera ? 3 : 2;
        return microphone;
    }
    bool requestCaptureAccess(CaptureMediaType type) override {
        if (type == CaptureMediaType::video) return camera;
        // Asking rewrites the stored status, so later status checks agree with the answer. With
        // `microphone` at 0 and `microphoneAnswer` false, the request returns false and the status
        // then reads 2.
        microphone = microphoneAnswer ? 3 : 2;
        return microphoneAnswer;
    }
    int checkListenEventAccess() override { return 0; }
    bool requestListenEventAccess() override { return true; }
    bool isProcessTrusted() override { return true; }
};

class ListedSourcePlatform final : public CaptureSourcePlatform {
public:
    // An engaged but empty listing means there is nothing to record, while nullopt stands for a
    // listing that could not be had. The fixture's constructor writes through this optional, so it
    // starts engaged.
    std::optional<ShareableContent> content = ShareableContent{};
    std::optional<ShareableContent> shareableContent() override { return content; }
    // Derived from the listed displays, so the two always agree: display 1 at 1280 x 800 gives one
    // screen with id 1 and that same frame. With no listing there are no screens either.
    std::vector<ScreenDescription> screens() override {
        std::vector<ScreenDescription> result;
        if (content)
            for (const auto& display : content->displays)
                result.push_back({display.displayID, display.frame, "Screen"});
        return result;
    }
    std::optional<bool> isWindowMinimized(const ShareableWindow&) override { return false; }
    bool windowServerKnows(std::uint32_t) override { return true; }
    std::optional<QImage> screenshot(const CaptureContentFilter&, int, int) override {
        return std::nullopt;
    }
    std::string ownBundleIdentifier() override { return {}; }
};

// Member order matters here: members are destroyed in reverse, so `scratch` goes last, after the
// settings that write into it, and `tutorial` goes before the settings it points to.
struct RecordingWindowFixture {
    explicit RecordingWindowFixture(bool listsADisplay = true) {
        recordingWindowApplication();
        settings =
            std::make_unique<QSettings>(scratch.filePath("settings.ini"), QSettings::IniFormat);
        // One display with id 1 at the origin; passing false leaves the listing empty but still
        // engaged.
        if (listsADisplay) sources->content->displays.push_back({1, {0, 0, 1280, 800}});
        IDEBridge::Options ideOptions;
        ideOptions.port = 0;
        ideBridge = std::make_unique<IDEBridge>(ideOptions);
        BrowserBridge::Options browserOptions;
        browserOptions.port = 0;
        browserBridge = std::make_unique<BrowserBridge>(browserOptions);
        policy = std::make_unique<PerformancePolicyStore>(nullptr);
        tutorial = std::make_unique<TutorialCoordinator>(settings.get());
    }

    // Each call makes a new engine, source provider, level monitor and permissions coordinator,
    // while the settings, bus, tour, policy and launch coordinator are the fixture's own. Two
    // windows from one fixture therefore share those.
    RecordingWindowEnvironment environment() {
        RecordingWindowEnvironment environment;
        CaptureEngine::Environment engine;
        engine.mainQueue = &qtCaptureMainQueue();
        engine.runLoop = &runLoop;
        engine.pointerPlatform = &pointer;
        engine.inputTaps = &taps;
        engine.workspace = &workspace;
        engine.permissions = permissions.get();
        engine.ideBridge = ideBridge.get();
        engine.browserBridge = browserBridge.get();
        environment.captureEngine = std::make_unique<CaptureEngine>(engine);
        environment.sourceProvider = CaptureSourceProvider::create(sources);
        environment.microphoneLevelMonitor = MicrophoneLevelMonitor::create();
        PermissionsCoordinator::Environment permissionEnvironment;
        permissionEnvironment.platform = permissions;
        permissionEnvironment.settingsFile = scratch.filePath("permissions.ini");
        // The same file as `usageEventLog()`, so events from the permissions coordinator and from
        // the window end up in one log.
        permissionEnvironment.usageEventLogPath = scratch.filePath("usage.jsonl").toStdString();
        environment.permissionsCoordinator = PermissionsCoordinator::create(permissionEnvironment);
        environment.performancePolicy = policy.get();
        environment.recordingCoordinator = &coordinator;
        environment.menuBarState = &menuBarState;
        environment.launchCoordinator = &launch;
        // A tour of the window's own: the shared one would carry a replay into later tests.
        environment.tutorial = tutorial.get();
        environment.settings = settings.get();
        environment.recentProjects.settings = settings.get();
        environment.recentProjects.bus = &bus;
        // A fixed clock, so times taken from it are the same on every run.
        environment.recentProjects.now = [] { return 1.7e9; };
        environment.recordingsFolder = [this] {
            return std::optional(std::filesystem::path(scratch.path().toStdString()) / "Vexelo");
        };
        // Read at each call, so a test can fill `microphones` after the environment has been made.
        environment.microphoneDevices = [this] { return microphones; };
        environment.usageEventLogPath = usageEventLog();
        environment.openProjectWindow = [this](const std::filesystem::path& package) {
            openedProjects.push_back(package);
        };
        // Reports every project as already having a window and records nothing, so
        // `openedProjects` holds only packages passed to `openProjectWindow`.
        environment.activateProjectWindow = [](const std::filesystem::path&) { return true; };
        // Must follow the assignment of `sourceProvider` above: with a null provider the filter
        // would find nothing for any source.
        useSourceProvider(environment, environment.sourceProvider);
        return environment;
    }

    std::string usageEventLog() const { return scratch.filePath("usage.jsonl").toStdString(); }
    // The names of the usage events logged so far (they are written off the main thread).
    std::vector<std::string> usageEventNames() const;

    QTemporaryDir scratch;
    std::unique_ptr<QSettings> settings;
    std::vector<MicrophoneDevice> microphones;
    std::shared_ptr<ListedSourcePlatform> sources = std::make_shared<ListedSourcePlatform>();
    std::shared_ptr<GrantingPermissionPlatform> permissions =
        std::make_shared<GrantingPermissionPlatform>();
    QtCaptureRunLoop runLoop;
    FakePointerPlatform pointer;
    FakeTapProvider taps;
    FakeWorkspace workspace;
    std::unique_ptr<IDEBridge> ideBridge;
    std::unique_ptr<BrowserBridge> browserBridge;
    std::unique_ptr<PerformancePolicyStore> policy;
    std::unique_ptr<TutorialCoordinator> tutorial;
    VexelRequestBus bus;
    // Takes the bus by reference in its initialiser, so `bus` has to be declared before it.
    MenuBarState menuBarState{bus};
    RecordingCoordinator coordinator;
    RecordingWindowLaunchCoordinator launch;
    std::vector<std::filesystem::path> openedProjects;
};

inline std::vector<std::string> RecordingWindowFixture::usageEventNames() const {
    // Blocks until the global thread pool is idle, so writes queued there before this call are in
    // the file when it is read.
    QThreadPool::globalInstance()->waitForDone();
    std::vector<std::string> names;
    QFile file(QString::fromStdString(usageEventLog()));
    // No log file yet means no events, so the list comes back empty rather than failing.
    if (!file.open(QIODevice::ReadOnly)) return names;
    // A log ending in a newline splits into one extra empty piece, which is skipped: two lines
    // give three pieces and two names. A line without an `event` string adds an empty name.
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.isEmpty())
            names.push_back(QJsonDocument::fromJson(line)["event"].toString().toStdString());
    return names;
}

}  // namespace vexelo::test

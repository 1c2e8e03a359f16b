// Opening a take's package while the take still records, by every road there is to it, on the
// real capture engine: a private X server whose whole screen changes every frame and a sound
// server with a sine microphone. No road reads, rewrites or sweeps the package meanwhile, each
// says that it still records, and once stopped the take's movie is as long as the take.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QMessageBox>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "BusyTakeSupport.h"
#include "CaptureEngineTestSupport.h"
#include "PulseAudioServer.h"
#include "RecordingWindowTestSupport.h"
#include "Vexelo/Agent/Bridge/VexelAgentDispatchTypes.h"
#include "Vexelo/Agent/Bridge/VexelAgentMethods.h"
#include "Vexelo/Agent/Bridge/VexelAgentSessionManager.h"
#include "Vexelo/Agent/Sessions/VexelProjectWindowRegistry.h"
#include "Vexelo/App/RecordingWindow/Views/NativeToolbarActionButton.h"
#include "Vexelo/App/RecordingWindow/Views/RecordingWindow.h"
#include "Vexelo/App/RecordingWindow/Views/RecordingWindowScene.h"
#include "Vexelo/App/Shell/State/AppUpdater.h"
#include "Vexelo/App/Shell/State/KelvarBundleInfo.h"
#include "Vexelo/App/Shell/Views/KelvarApp.h"
#include "Vexelo/Capture/Sources/X11CaptureSourcePlatform.h"
#include "Vexelo/Capture/Telemetry/RecordingTakeLock.h"
#include "Vexelo/Capture/Telemetry/RecordingTelemetrySidecar.h"
#include "Vexelo/Editor/Window/Views/EditorWindowView.h"
#include "Vexelo/Platform/Encoding/MovieFileWriter.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {
namespace recordingwindowopenmidtaketests {

namespace fs = std::filesystem;

// The "Still Recording" alerts shown.
std::vector<QMessageBox*> stillRecordingAlerts() {
    std::vector<QMessageBox*> shown;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == "stillRecordingAlert" && widget->isVisible())
            shown.push_back(qobject_cast<QMessageBox*>(widget));
    return shown;
}

// The "Still Recording" alert shown, or none.
QMessageBox* stillRecordingAlert() {
    const std::vector<QMessageBox*> shown = stillRecordingAlerts();
    return shown.empty() ? nullptr : shown.front();
}

ino_t inodeOf(const fs::path& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? info.st_ino : ino_t(0);
}

// An agent's open, the hand-over of a second launch, the Open dialog, the start chooser's recent
// list and a second window's read, each in the middle of a take: none opens a project window or
// changes the package, each says the take still records, and the recording window is up. Once
// stopped, the take opens as a stopped one, and its movie, given its index at the end, lasts as
// long as the take and its session file and decodes to its end, where a file manager's rename
// put it meanwhile.
TEST(RecordingWindowOpenMidTake, EveryRoadToTheTakesPackageLeavesItToTheTake) {
    test::recordingWindowApplication();
    test::XvfbServer* server = test::engineTestDisplay();
    if (!server) GTEST_SKIP() << "Xvfb is not installed";
    if (!test::PulseAudioServer::isInstalled()) GTEST_SKIP() << "PulseAudio is not installed";
    auto pulse = test::PulseAudioServer::start(true);
    ASSERT_TRUE(pulse);
    const test::SoundOutputClosedBeforeServer soundOutputClosed{pulse.get()};
    test::RecordingWindowFixture fixture;
    QtCaptureRunLoop runLoop;
    test::EngineWorld world(server->display(), runLoop, qtCaptureMainQueue());
    const test::NoiseWindow busy(server->display());

    KelvarBundleInfo::setLookup([](const QString&) { return QVariant(); });
    AppUpdater updater;
    KelvarThemeStore themeStore{false, KelvarThemeID::graphiteLime};
    std::optional<QString> chosen;
    KelvarApp::Services services;
    services.openRecordingWindow = [] {
        return qobject_cast<QWidget*>(RecordingWindowRegistry::shared().window.data());
    };
    services.chooseProjectPackage = [&chosen](QWidget*) { return chosen; };
    std::vector<QString> noted;
    services.recordRecentProject = [&noted](const QString& path) { noted.push_back(path); };
    KelvarApp app(std::move(services), updater, themeStore);

    RecordingWindowServices windowServices;
    windowServices.openProjectWindow = [&app](const fs::path& package) {
        app.openProjectWindowNotedOnceRead(QString::fromStdString(package.string()));
    };
    RecordingWindow* window =
        test::openRealTakeWindow(fixture, server->display(), world.environment, windowServices);
    ASSERT_TRUE(window);
    QPointer<RecordingWindow> alive(window);
    CaptureEngine& engine = window->state().captureEngine();

    VexelProjectWindowRegistry& registry = VexelProjectWindowRegistry::shared();
    VexelAgentSessionManager::Environment agentEnvironment;
    agentEnvironment.windows = &registry;
    agentEnvironment.menuBar = &fixture.menuBarState;
    VexelAgentSessionManager sessions(std::move(agentEnvironment));
    VexelAgentMethodServices bridge;
    bridge.sessions = &sessions;
    bridge.windows = &registry;
    bridge.menuBar = &fixture.menuBarState;

    fixture.bus.postStartRecording(false);
    ASSERT_TRUE(
        test::pumpEventsUntil([&] { return engine.isRecording(); }, std::chrono::seconds(15)))
        << window->state().errorMessage().value_or("");
    const fs::path movie = *engine.activeOutputURL();
    const fs::path package = movie.parent_path();
    const QString packagePath = QString::fromStdString(package.string());
    const fs::path sidecarURL = RecordingTelemetrySidecar::resolveURL(package);
    ASSERT_TRUE(
        test::pumpEventsUntil([&] { return fs::exists(sidecarURL); }, std::chrono::seconds(15)));
    test::pumpEventsUntil([] { return false; }, std::chrono::seconds(3));
    const ino_t written = inodeOf(movie);
    ASSERT_NE(written, ino_t(0));

    // What every road must leave as it found it, and the alert it must show instead.
    const auto leftToTheTake = [&](const char* road, bool alerted) {
        SCOPED_TRACE(road);
        test::pumpEventsUntil([] { return false; }, std::chrono::milliseconds(800));
        EXPECT_TRUE(engine.isRecording());
        EXPECT_EQ(app.projectWindow(packagePath), nullptr) << "a project window opened";
        EXPECT_FALSE(app.isOpeningProjectWindow(packagePath));
        EXPECT_EQ(inodeOf(movie), written) << "the movie was exchanged under its writer";
        EXPECT_FALSE(fs::exists(movieRewriteFile(movie)));
        EXPECT_FALSE(isMovieBeingRewritten(movie));
        EXPECT_TRUE(RecordingTelemetrySidecar::read(sidecarURL).isFirstOfTake());
        EXPECT_EQ(recordingTakeState(package), RecordingTakeState::recording);
        QMessageBox* alert = stillRecordingAlert();
        EXPECT_EQ(alert != nullptr, alerted);
        if (alert) {
            EXPECT_NE(alert->text().toStdString().find("is still being recorded"),
                      std::string::npos)
                << alert->text().toStdString();
            alert->close();
        }
        if (alerted) EXPECT_TRUE(alive && alive->isVisible()) << "the recording window is down";
        EXPECT_TRUE(noted.empty()) << "noted as recent";
    };

    const auto agent = [&](const std::string& method,
                           std::map<std::string, VexelJSONValue> params) -> std::string {
        std::optional<std::string> answer;
        dispatchAgentMethod(bridge, method, VexelJSONValue::object(std::move(params)),
                            [&answer](VexelAgentDispatchOutcome outcome) {
                                answer = outcome.error ? "!" + agentErrorMessage(outcome.error)
                                                       : outcome.resultValue().toJSON().dump();
                            });
        test::pumpEventsUntil([&] { return answer.has_value(); }, std::chrono::seconds(20));
        return answer.value_or("no answer");
    };
    const VexelJSONValue path = VexelJSONValue::string(package.string());
    EXPECT_EQ(agent("vexelo_open_project", {{"path", path}}),
              "!\"" + package.stem().string() +
                  "\" is still being recorded: its project opens once its recording stops.");
    leftToTheTake("the agent's open", false);
    // Nor does an agent copy, move or remove it meanwhile.
    const std::string refused =
        "!\"" + package.stem().string() + "\" is still being recorded: stop its recording first.";
    const VexelJSONValue elsewhere =
        VexelJSONValue::string((package.parent_path() / "Elsewhere.vexelo").string());
    EXPECT_EQ(
        agent("vexelo_duplicate_project", {{"sourcePath", path}, {"destinationPath", elsewhere}}),
        refused);
    EXPECT_EQ(agent("vexelo_rename_project", {{"source", path}, {"destinationPath", elsewhere}}),
              refused);
    EXPECT_EQ(agent("vexelo_delete_project", {{"source", path}}), refused);
    EXPECT_FALSE(fs::exists(package.parent_path() / "Elsewhere.vexelo"));
    leftToTheTake("the agent's copy, move and removal", false);

    // A file manager's double-click: a second launch hands the package over.
    app.openURLs({packagePath});
    leftToTheTake("the hand-over", true);

    chosen = packagePath;
    KelvarMenuItem open;
    open.action = KelvarMenuAction::openProject;
    app.perform(open);
    leftToTheTake("the Open dialog", true);

    // What a row of the start chooser's recent list does when it is clicked.
    window->state().openProjectWindow(package, true);
    leftToTheTake("the recent list", true);

    // Another window's read of the package, as a window opened on it would make.
    const EditorPackageRead read = std::async(std::launch::async, [&] {
                                       return readEditorPackage(package, nullptr, Date::now());
                                   }).get();
    EXPECT_FALSE(read.project);
    EXPECT_TRUE(read.stillRecording) << read.failure;
    leftToTheTake("a second window's read", false);

    // A file manager's rename while it records: the package is still this Vexelo's take, and two
    // roads to it at once (a second launch's hand-over, the Open dialog) show one alert, which
    // says that its project opens at the stop.
    const fs::path renamed = package.parent_path() / (package.stem().string() + " renamed.vexelo");
    fs::rename(package, renamed);
    const QString renamedPath = QString::fromStdString(renamed.string());
    app.openURLs({renamedPath});
    chosen = renamedPath;
    app.perform(open);
    test::pumpEventsUntil([] { return false; }, std::chrono::milliseconds(800));
    ASSERT_EQ(stillRecordingAlerts().size(), 1u) << "an alert for each road";
    EXPECT_EQ(stillRecordingAlert()->informativeText().toStdString(),
              "Its project opens when you stop the recording.");
    EXPECT_TRUE(alive && alive->isVisible()) << "the recording window is down";
    EXPECT_EQ(app.projectWindow(renamedPath), nullptr) << "a project window opened";
    EXPECT_TRUE(noted.empty()) << "noted as recent";
    const fs::path takeMovie = renamed / movie.filename();
    const fs::path takeSidecar = RecordingTelemetrySidecar::resolveURL(renamed);

    const double take = engine.recordingDuration();
    auto* record = window->findChild<NativeToolbarActionButton*>("record-button");
    ASSERT_TRUE(record);
    ASSERT_EQ(record->text(), "Stop");
    record->click();
    // The stop opens its own take's project: as a stopped recording, with nothing to tell.
    ASSERT_TRUE(test::pumpEventsUntil(
        [&] {
            EditorWindowView* opened = app.projectWindow(renamedPath);
            return opened && opened->controller().hasProject();
        },
        std::chrono::seconds(60)))
        << window->state().errorMessage().value_or("");
    EditorWindowView* opened = app.projectWindow(renamedPath);
    if (const auto& notice = opened->controller().openNotice())
        ADD_FAILURE() << notice->title << ": " << notice->text;
    EXPECT_FALSE(stillRecordingAlert());
    ASSERT_TRUE(waitForBackgroundMovieRewrites(std::chrono::seconds(60)));
    EXPECT_EQ(recordingTakeState(renamed), RecordingTakeState::none);
    EXPECT_FALSE(fs::exists(renamed / recordingTakeLockFileName));
    EXPECT_FALSE(fs::exists(package)) << "the stop made something at the old path";

    const test::MovieShape shape = test::movieShape(takeMovie);
    const RecordingTelemetrySidecar sidecar = RecordingTelemetrySidecar::read(takeSidecar);
    const double last = testmedia::lastDecodedVideoSeconds(takeMovie);
    std::printf("take %.2f s: movie %.2f s, session file %.2f s, last picture at %.2f s\n", take,
                shape.seconds, sidecar.recordingDuration.value_or(0), last);
    EXPECT_TRUE(shape.indexed);
    EXPECT_FALSE(shape.fragmented) << "the movie was left in fragments";
    EXPECT_NEAR(shape.seconds, take, 1.0);
    ASSERT_TRUE(sidecar.recordingDuration);
    EXPECT_NEAR(*sidecar.recordingDuration, shape.seconds, 0.25);
    EXPECT_GT(last, shape.seconds - 0.5) << "the movie does not decode to its end";
    delete opened;
    delete alive.data();
    KelvarBundleInfo::setLookup({});
    world.webcam->stop();
}

}  // namespace recordingwindowopenmidtaketests
}  // namespace vexelo

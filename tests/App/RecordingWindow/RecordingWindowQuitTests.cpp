// A quit that comes while the recording window's take is still being finished, on the real
// capture engine: a private X server whose whole screen changes every frame, as a busy picture
// does, so that the encoder has frames queued when the take is stopped.

#include <gtest/gtest.h>
#include <sched.h>

#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "BusyTakeSupport.h"
#include "CaptureEngineTestSupport.h"
#include "PulseAudioServer.h"
#include "RecordingWindowTestSupport.h"
#include "Vexelo/Agent/Sessions/VexelProjectWindowRegistry.h"
#include "Vexelo/App/RecordingWindow/Views/NativeToolbarActionButton.h"
#include "Vexelo/App/RecordingWindow/Views/RecordingWindow.h"
#include "Vexelo/App/RecordingWindow/Views/RecordingWindowScene.h"
#include "Vexelo/App/Shell/State/AppUpdater.h"
#include "Vexelo/App/Shell/State/KelvarBundleInfo.h"
#include "Vexelo/App/Shell/Views/KelvarApp.h"
#include "Vexelo/Automation/Import/SidecarResolver.h"
#include "Vexelo/Capture/Sources/X11CaptureSourcePlatform.h"
#include "Vexelo/Capture/Telemetry/RecordingTelemetrySidecar.h"
#include "Vexelo/Editor/Window/Views/EditorWindowView.h"
#include "Vexelo/Foundation/FileURL.h"
#include "Vexelo/Platform/Encoding/MovieFileWriter.h"
#include "Vexelo/Platform/MediaFileProbe.h"
#include "Vexelo/Platform/X11/X11Connection.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {
namespace recordingwindowquittests {

namespace fs = std::filesystem;
using test::movieShape;
using test::MovieShape;
using test::NoiseWindow;

// Keeps the threads the test thread starts meanwhile (the take's encoder among them) to `cpus` of
// the processors it may use, as a busy machine leaves a recording: the encoder falls behind a
// picture like this and the frames queue up.
class FewProcessors {
public:
    explicit FewProcessors(int cpus) {
        m_kept = ::sched_getaffinity(0, sizeof m_former, &m_former) == 0;
        if (!m_kept) return;
        cpu_set_t few;
        CPU_ZERO(&few);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cpus; ++cpu)
            if (CPU_ISSET(cpu, &m_former)) {
                CPU_SET(cpu, &few);
                ++taken;
            }
        ::sched_setaffinity(0, sizeof few, &few);
    }
    ~FewProcessors() {
        if (m_kept) ::sched_setaffinity(0, sizeof m_former, &m_former);
    }

private:
    cpu_set_t m_former;
    bool m_kept = false;
};

// The same event-loop turn as the window's Stop: the quit waits for the stop, which finishes
// the movie (its index at the end) and writes the whole session file before Vexelo goes; a
// second quit meanwhile does not cut the wait short. The reopened package is no recording that
// was never stopped.
TEST(RecordingWindowQuit, AQuitInTheTurnOfTheStopWaitsForTheFinishedTake) {
    test::recordingWindowApplication();
    test::XvfbServer* server = test::engineTestDisplay();
    if (!server) GTEST_SKIP() << "Xvfb is not installed";
    if (!test::PulseAudioServer::isInstalled()) GTEST_SKIP() << "PulseAudio is not installed";
    auto pulse = test::PulseAudioServer::start(true);
    ASSERT_TRUE(pulse);
    test::RecordingWindowFixture fixture;
    QtCaptureRunLoop runLoop;
    test::EngineWorld world(server->display(), runLoop, qtCaptureMainQueue());
    const NoiseWindow busy(server->display());

    RecordingWindow* window =
        test::openRealTakeWindow(fixture, server->display(), world.environment);
    ASSERT_TRUE(window);
    QPointer<RecordingWindow> alive(window);
    CaptureEngine& engine = window->state().captureEngine();

    KelvarBundleInfo::setLookup([](const QString&) { return QVariant(); });
    AppUpdater updater;
    KelvarThemeStore themeStore{false, KelvarThemeID::graphiteLime};
    KelvarApp::Services services;
    services.finishRecording = &finishRecordingBeforeQuit;
    KelvarApp app(std::move(services), updater, themeStore);
    bool quit = false;
    QObject::connect(&app, &KelvarApp::quitRequested, [&] { quit = true; });

    const FewProcessors behind(1);
    fixture.bus.postStartRecording(false);
    ASSERT_TRUE(
        test::pumpEventsUntil([&] { return engine.isRecording(); }, std::chrono::seconds(15)))
        << window->state().errorMessage().value_or("");
    const fs::path movie = *engine.activeOutputURL();
    const fs::path package = movie.parent_path();
    test::pumpEventsUntil([] { return false; }, std::chrono::seconds(5));
    const double take = engine.recordingDuration();

    auto* record = window->findChild<NativeToolbarActionButton*>("record-button");
    ASSERT_TRUE(record);
    ASSERT_EQ(record->text(), "Stop");
    const auto stoppedAt = std::chrono::steady_clock::now();
    record->click();
    EXPECT_TRUE(app.quit());
    EXPECT_TRUE(app.quit()) << "a second quit waits with the first";
    EXPECT_FALSE(quit) << "the quit went ahead while the take was still being finished";
    // The window says why Vexelo is still there once the wait lasts.
    bool saidWhy = false;
    std::optional<std::chrono::steady_clock::time_point> engineStopped;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (!engineStopped && alive && !engine.isStopping())
            engineStopped = std::chrono::steady_clock::now();
        auto* status = alive ? alive->findChild<QLabel*>("quit-status") : nullptr;
        saidWhy = saidWhy || (status && status->isVisible() &&
                              status->text() == QString::fromUtf8(finishingBeforeQuitMessage));
    });
    look.start(20);
    ASSERT_TRUE(test::pumpEventsUntil([&] { return quit; }, std::chrono::seconds(70)));
    look.stop();
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - stoppedAt).count();
    const double stopping =
        engineStopped ? std::chrono::duration<double>(*engineStopped - stoppedAt).count() : waited;
    std::printf("take %.2f s; the stop took %.2f s, the quit waited %.2f s\n", take, stopping,
                waited);
    // What the process's end would take with it: the window, its engine and anything it still ran.
    delete alive.data();
    if (waited > 1.0) EXPECT_TRUE(saidWhy) << "the window did not say why Vexelo waited";

    const MovieShape shape = movieShape(movie);
    EXPECT_TRUE(shape.indexed);
    EXPECT_FALSE(shape.fragmented) << "the movie was left in fragments";
    EXPECT_NEAR(shape.seconds, take, 1.5);
    const RecordingTelemetrySidecar sidecar =
        RecordingTelemetrySidecar::read(RecordingTelemetrySidecar::resolveURL(package));
    EXPECT_GT(sidecar.cursorSamples.size(), std::size_t(take * 10))
        << "the session file is still the one the start wrote";
    std::vector<SidecarResolverNotice> notices;
    EXPECT_NO_THROW(SidecarResolver::resolve(package, nullptr, notices));
    for (const SidecarResolverNotice& notice : notices)
        EXPECT_NE(notice.kind, SidecarResolverNotice::Kind::unfinishedRecording) << notice.message;
    EXPECT_TRUE(fixture.openedProjects.empty()) << "a project window opened while Vexelo quit";
    RecentProjectsEnvironment recent;
    recent.settings = fixture.settings.get();
    const std::vector<fs::path> recentPackages = recentProjectURLs(1, recent);
    EXPECT_EQ(recentPackages, std::vector<fs::path>{standardizedFileURL(package)})
        << "the take is not among the recent projects";
    KelvarBundleInfo::setLookup({});
    world.webcam->stop();
}

// A recording window on the real engine, on the private X server, with the shell around it.
struct RealTakeWindow {
    explicit RealTakeWindow(test::XvfbServer& server,
                            std::function<void(CaptureEngine::Environment&)> adjust = {})
        : world(server.display(), runLoop, qtCaptureMainQueue()) {
        CaptureEngine::Environment engineEnvironment = world.environment;
        if (adjust) adjust(engineEnvironment);
        window = test::openRealTakeWindow(fixture, server.display(), engineEnvironment);
        KelvarBundleInfo::setLookup([](const QString&) { return QVariant(); });
    }
    ~RealTakeWindow() {
        delete window.data();
        KelvarBundleInfo::setLookup({});
        world.webcam->stop();
    }
    // Starts a take and records for `seconds`; the take's package.
    std::optional<fs::path> record(double seconds) {
        CaptureEngine& engine = window->state().captureEngine();
        fixture.bus.postStartRecording(false);
        if (!test::pumpEventsUntil([&] { return engine.isRecording(); }, std::chrono::seconds(15)))
            return std::nullopt;
        const fs::path package = engine.activeOutputURL()->parent_path();
        test::pumpEventsUntil([] { return false; },
                              std::chrono::milliseconds(static_cast<int>(seconds * 1000)));
        return package;
    }
    std::vector<fs::path> recentPackages() {
        RecentProjectsEnvironment recent;
        recent.settings = fixture.settings.get();
        return storedRecentProjectURLs(recent);
    }

    test::RecordingWindowFixture fixture;
    QtCaptureRunLoop runLoop;
    test::EngineWorld world;
    QPointer<RecordingWindow> window;
    AppUpdater updater;
    KelvarThemeStore themeStore{false, KelvarThemeID::graphiteLime};
};

// A take whose movie's finish is cut off is a take of the length that reached the disk, its
// picture's: the window opens it and says where it ends. Cut off as Vexelo quits, nobody sees the
// window: the package is noted as recent, and the next launch's window says what happened.
TEST(RecordingWindowQuit, ATakeCutOffAtItsLengthOpensOrIsToldAtTheNextLaunch) {
    test::recordingWindowApplication();
    test::XvfbServer* server = test::engineTestDisplay();
    if (!server) GTEST_SKIP() << "Xvfb is not installed";
    if (!test::PulseAudioServer::isInstalled()) GTEST_SKIP() << "PulseAudio is not installed";
    auto pulse = test::PulseAudioServer::start(true);
    ASSERT_TRUE(pulse);
    const NoiseWindow busy(server->display());
    for (const bool quitting : {false, true}) {
        SCOPED_TRACE(quitting ? "as Vexelo quits" : "by Stop");
        // The writer's finish is held past its limit, as a writer on a stalled disk holds it.
        auto released = std::make_shared<std::atomic<bool>>(false);
        RealTakeWindow take(*server, [released](CaptureEngine::Environment& environment) {
            environment.writerFinishStallSeconds = 1.0;
            environment.holdWriterFinish = [released] {
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (!*released && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
            };
        });
        ASSERT_TRUE(take.window);
        RecordingWindowState& state = take.window->state();
        const std::optional<fs::path> package = take.record(2.0);
        ASSERT_TRUE(package) << state.errorMessage().value_or("");
        const fs::path standardized = standardizedFileURL(*package);

        KelvarApp::Services services;
        services.finishRecording = &finishRecordingBeforeQuit;
        KelvarApp app(std::move(services), take.updater, take.themeStore);
        bool quit = false;
        QObject::connect(&app, &KelvarApp::quitRequested, [&] { quit = true; });
        if (quitting)
            EXPECT_TRUE(app.quit());
        else
            state.stopRecording();
        ASSERT_TRUE(test::pumpEventsUntil([&] { return !state.holdsTake() && (!quitting || quit); },
                                          std::chrono::seconds(30)));
        *released = true;
        EXPECT_TRUE(waitForBackgroundMovieRewrites(std::chrono::seconds(60)));

        const RecordingTelemetrySidecar sidecar =
            RecordingTelemetrySidecar::read(RecordingTelemetrySidecar::resolveURL(*package));
        ASSERT_TRUE(sidecar.recordingDuration);
        const MediaFileInfo probed =
            probeMediaFile(*package / "recording.mov", MediaProbeReach::samplesEnd);
        ASSERT_TRUE(probed.pictureSamplesEnd);
        EXPECT_NEAR(*sidecar.recordingDuration, *probed.pictureSamplesEnd, 0.05)
            << "the session file's length is not the picture's end";
        const long long tenths = std::llround(*sidecar.recordingDuration * 10);
        char at[48];
        std::snprintf(at, sizeof at, "%lld:%02lld.%lld", tenths / 600, tenths / 10 % 60,
                      tenths % 10);
        const std::string cut = "The recording was cut off at " + std::string(at) +
                                ": its movie could not be finished in time";
        ASSERT_TRUE(state.errorMessage());
        EXPECT_EQ(state.errorMessage()->rfind(cut, 0), 0u) << *state.errorMessage();
        if (!quitting) {
            EXPECT_EQ(take.fixture.openedProjects, std::vector<fs::path>{standardized})
                << "the take did not open (its opener notes it as recent)";
            continue;
        }
        EXPECT_TRUE(take.fixture.openedProjects.empty())
            << "a project window opened as Vexelo quit";
        EXPECT_EQ(take.recentPackages(), std::vector<fs::path>{standardized});
        // The next launch's window, once.
        RecordingWindowState next(take.fixture.environment());
        ASSERT_TRUE(next.errorMessage()) << "the next launch said nothing";
        EXPECT_EQ(
            next.errorMessage()->rfind("Vexelo quit while its recording was stopping. " + cut, 0),
            0u)
            << *next.errorMessage();
        EXPECT_NE(next.errorMessage()->find("The take is listed among the recent projects."),
                  std::string::npos)
            << *next.errorMessage();
        RecordingWindowState after(take.fixture.environment());
        EXPECT_FALSE(after.errorMessage()) << "said at every launch";
    }
}

// A quit that waited for the take and was then refused (an editor that could not be saved, kept)
// leaves the take with its project window after all.
TEST(RecordingWindowQuit, AQuitRefusedAfterItsTakeFinishedOpensTheTake) {
    test::recordingWindowApplication();
    test::XvfbServer* server = test::engineTestDisplay();
    if (!server) GTEST_SKIP() << "Xvfb is not installed";
    if (!test::PulseAudioServer::isInstalled()) GTEST_SKIP() << "PulseAudio is not installed";
    auto pulse = test::PulseAudioServer::start(true);
    ASSERT_TRUE(pulse);
    RealTakeWindow take(*server);
    ASSERT_TRUE(take.window);
    RecordingWindowState& state = take.window->state();
    const std::optional<fs::path> package = take.record(1.5);
    ASSERT_TRUE(package) << state.errorMessage().value_or("");

    // An editor whose package is gone: its save fails.
    TimelineProject project;
    project.packageURL = take.fixture.scratch.filePath("Gone.vexelo").toStdString();
    TimelineEditorStore store(project);
    TimelineProject edited = store.project();
    edited.playhead = 1;
    store.setProject(edited);
    QObject editorWindow;
    VexelProjectWindowRegistry::shared().registerWindow("window:gone", &store, &editorWindow,
                                                        "Gone");
    int asked = 0;
    KelvarApp::Services services;
    services.finishRecording = &finishRecordingBeforeQuit;
    services.quitCancelled = &resumeRecordingWindowAfterCancelledQuit;
    services.confirmQuitWithUnsavedEditors = [&asked](const QString&) {
        ++asked;
        return false;
    };
    KelvarApp app(std::move(services), take.updater, take.themeStore);
    bool quit = false;
    QObject::connect(&app, &KelvarApp::quitRequested, [&] { quit = true; });
    EXPECT_TRUE(app.quit());
    EXPECT_TRUE(take.fixture.openedProjects.empty()) << "the take opened while Vexelo quit";
    ASSERT_TRUE(test::pumpEventsUntil([&] { return asked > 0; }, std::chrono::seconds(30)));
    EXPECT_FALSE(quit);
    EXPECT_TRUE(test::pumpEventsUntil([&] { return !take.fixture.openedProjects.empty(); },
                                      std::chrono::seconds(5)));
    EXPECT_EQ(take.fixture.openedProjects, std::vector<fs::path>{standardizedFileURL(*package)});
    VexelProjectWindowRegistry::shared().unregister("window:gone");
    EXPECT_TRUE(waitForBackgroundMovieRewrites(std::chrono::seconds(60)));
}

// Without a recording window (a launch with packages), a quit waits for a movie being written
// again with its index, as an open starts it, instead of leaving it to the process's end.
TEST(RecordingWindowQuit, AQuitWithoutTheRecordingWindowWaitsForAMoviesRewrite) {
    test::recordingWindowApplication();
    ASSERT_FALSE(RecordingWindowRegistry::shared().window) << "a recording window is open";
    QTemporaryDir folder;
    const fs::path movie = fs::path(folder.path().toStdString()) / "recording.mov";
    ASSERT_EQ(std::system(("ffmpeg -v error -f lavfi -i testsrc2=s=640x360:r=30,noise=alls=60:"
                           "allf=t -t 20 -c:v libx264 -preset ultrafast -g 30 -movflags "
                           "+frag_keyframe+empty_moov '" +
                           movie.string() + "'")
                              .c_str()),
              0);
    AppUpdater updater;
    KelvarThemeStore themeStore{false, KelvarThemeID::graphiteLime};
    KelvarBundleInfo::setLookup([](const QString&) { return QVariant(); });
    KelvarApp::Services services;
    services.finishRecording = &finishRecordingBeforeQuit;
    KelvarApp app(std::move(services), updater, themeStore);
    bool quit = false;
    bool rewritingAtQuit = false;
    QObject::connect(&app, &KelvarApp::quitRequested, [&] {
        quit = true;
        rewritingAtQuit = isMovieBeingRewritten(movie);
    });
    ASSERT_TRUE(rewriteMovieInFragmentsInBackground(movie));
    EXPECT_TRUE(app.quit());
    ASSERT_TRUE(test::pumpEventsUntil([&] { return quit; }, std::chrono::seconds(60)));
    EXPECT_FALSE(rewritingAtQuit) << "Vexelo quit while the movie was written again";
    EXPECT_TRUE(movieShape(movie).indexed);
    EXPECT_FALSE(movieShape(movie).fragmented);
    KelvarBundleInfo::setLookup({});
}

// A package read for its window as a long take's is, for a second or more: until the test lets
// it go on.
struct HeldPackageReads {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    bool let = false;
    ~HeldPackageReads() { letGo(); }
    void letGo() {
        if (!std::exchange(let, true)) release.set_value();
    }
    std::function<EditorPackageRead(const fs::path&, const TimelineBackgroundMusicCatalogIndex*,
                                    Date)>
    reader() {
        return [released = released](const fs::path& package,
                                     const TimelineBackgroundMusicCatalogIndex* catalog, Date now) {
            released.wait();
            return readEditorPackage(package, catalog, now);
        };
    }
};

// Stopped and quit at once, while the stop's project window still reads its package: the quit
// waits for the read, and the take heads the recent projects at the next launch. A read that never
// ends holds the quit no longer than its bound, and its package is not noted.
TEST(RecordingWindowQuit, ATakeStoppedAndQuitAtOnceHeadsTheRecentProjects) {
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
    KelvarBundleInfo::setLookup([](const QString&) { return QVariant(); });
    AppUpdater updater;
    KelvarThemeStore themeStore{false, KelvarThemeID::graphiteLime};
    RecentProjectsEnvironment recent;
    recent.settings = fixture.settings.get();
    recent.bus = &fixture.bus;
    const auto shellServices = [&](HeldPackageReads& reads) {
        KelvarApp::Services services;
        services.finishRecording = &finishRecordingBeforeQuit;
        services.recordRecentProject = [&recent](const QString& path) {
            recordRecentProject(path.toStdString(), recent);
        };
        services.readPackage = reads.reader();
        return services;
    };

    HeldPackageReads reads;
    KelvarApp app(shellServices(reads), updater, themeStore);
    bool quit = false;
    QObject::connect(&app, &KelvarApp::quitRequested, [&] { quit = true; });
    RecordingWindowServices windowServices;
    windowServices.openProjectWindow = [&app](const fs::path& package) {
        app.openProjectWindowNotedOnceRead(QString::fromStdString(package.string()));
    };
    QPointer<RecordingWindow> window =
        test::openRealTakeWindow(fixture, server->display(), world.environment, windowServices);
    ASSERT_TRUE(window);
    CaptureEngine& engine = window->state().captureEngine();
    fixture.bus.postStartRecording(false);
    ASSERT_TRUE(
        test::pumpEventsUntil([&] { return engine.isRecording(); }, std::chrono::seconds(15)))
        << window->state().errorMessage().value_or("");
    const fs::path package = standardizedFileURL(engine.activeOutputURL()->parent_path());
    const QString packagePath = QString::fromStdString(package.string());
    test::pumpEventsUntil([] { return false; }, std::chrono::milliseconds(1500));

    auto* record = window->findChild<NativeToolbarActionButton*>("record-button");
    ASSERT_TRUE(record);
    record->click();
    ASSERT_TRUE(test::pumpEventsUntil([&] { return app.isOpeningProjectWindow(packagePath); },
                                      std::chrono::seconds(30)))
        << window->state().errorMessage().value_or("");
    EXPECT_TRUE(app.quit());
    test::pumpEventsUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_FALSE(quit) << "the quit went ahead while the take was being read";
    reads.letGo();
    ASSERT_TRUE(test::pumpEventsUntil([&] { return quit; }, std::chrono::seconds(30)));
    const std::vector<fs::path> listed = storedRecentProjectURLs(recent);
    ASSERT_FALSE(listed.empty()) << "the take is not among the recent projects";
    EXPECT_EQ(listed.front(), package);
    delete window.data();
    EXPECT_TRUE(waitForBackgroundMovieRewrites(std::chrono::seconds(60)));

    // A read that never ends: the quit goes on at its bound, noting nothing.
    HeldPackageReads stuck;
    KelvarApp::Services bounded = shellServices(stuck);
    bounded.recentNoteLimit = std::chrono::milliseconds(300);
    {
        KelvarApp second(std::move(bounded), updater, themeStore);
        bool secondQuit = false;
        QObject::connect(&second, &KelvarApp::quitRequested, [&] { secondQuit = true; });
        const fs::path other = package.parent_path() / "Never Read.vexelo";
        fs::create_directories(other);
        const QString otherPath = QString::fromStdString(other.string());
        second.openProjectWindowNotedOnceRead(otherPath);
        ASSERT_TRUE(second.isOpeningProjectWindow(otherPath));
        EXPECT_TRUE(second.quit());
        EXPECT_TRUE(test::pumpEventsUntil([&] { return secondQuit; }, std::chrono::seconds(10)));
        stuck.letGo();
    }
    EXPECT_EQ(storedRecentProjectURLs(recent), listed) << "a package never read was noted";
    KelvarBundleInfo::setLookup({});
    world.webcam->stop();
}

}  // namespace recordingwindowquittests
}  // namespace vexelo

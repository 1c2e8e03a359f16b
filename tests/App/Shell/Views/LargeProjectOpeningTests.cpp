// A package whose sidecar holds an hour and more of pointer samples opens without stopping the
// GUI thread: it is read on a worker, and the event loop answers the whole time.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <filesystem>

#include "../../../Support/TestMedia.h"
#include "../ShellTestApplication.h"
#include "Vexelo/App/Shell/State/AppUpdater.h"
#include "Vexelo/App/Shell/State/KelvarBundleInfo.h"
#include "Vexelo/App/Shell/Views/KelvarApp.h"
#include "Vexelo/Capture/Telemetry/RecordingTelemetrySidecar.h"
#include "Vexelo/Editor/Window/Views/EditorWindowView.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo::large_project_opening_tests {

namespace fs = std::filesystem;

// 2,000,000 pointer samples: a take of about 9 hours at 60 frames a second.
constexpr int pointerSamples = 2'000'000;

fs::path largePackage(const fs::path& folder) {
    const fs::path package = folder / "Long.vexelo";
    fs::create_directories(package);
    if (!testmedia::makeMovie(package / "recording.mov", 2, false, 64, 48)) return {};
    RecordingTelemetrySidecar s;
    s.createdAt = "2026-12-30T10:00:00.000Z";
    s.sessionID = Uuid::random();
    s.recordingFileName = "recording.mov";
    s.recordingRelativePath = "./recording.mov";
    s.frameRate = 60;
    s.recordingDuration = pointerSamples / 60.0;
    s.captureSize = {64, 48};
    s.captureSourceType = "display";
    s.cursorCaptureMode = CursorCaptureMode::syntheticOverlay;
    s.cursorEnabled = true;
    s.cursorSamples.reserve(pointerSamples);
    for (int i = 0; i < pointerSamples; ++i)
        s.cursorSamples.push_back(
            {i / 60.0, {0.5 + 0.4 * ((i / 97) % 2 ? 1 : -1) * (i % 97) / 97.0, 0.5}, 1.0,
             std::nullopt});
    s.tracks = recordingTimelineTracks(s, RecordingTrackFacts{});
    s.write(package / "session.vexelo.json");
    return package;
}

TEST(LargeProjectOpening, TheEventLoopAnswersWhileAPackageOfTwoMillionPointerSamplesOpens) {
    ensureShellTestApplication();
    KelvarBundleInfo::setLookup([](const QString&) { return QVariant(); });
    testmedia::TemporaryFolder folder;
    const fs::path package = largePackage(folder.path());
    ASSERT_FALSE(package.empty()) << "ffmpeg made no movie";

    AppUpdater updater;
    KelvarThemeStore themeStore{false, KelvarThemeID::graphiteLime};
    KelvarApp app(KelvarApp::Services{}, updater, themeStore);
    // The longest the event loop went without answering a timer due every 10 ms.
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    beat.start(10);
    const QString path = QString::fromStdString(package.string());
    app.openProjectWindow(path);
    EditorWindowView* window = nullptr;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 120'000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!app.isOpeningProjectWindow(path) && (window = app.projectWindow(path)) &&
            window->isVisible())
            break;
    }
    ASSERT_TRUE(window && window->isVisible());
    const qint64 opened = clock.elapsed();
    // And a moment after it shows, with its lanes laid out and painted.
    while (clock.elapsed() < opened + 1500) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::printf("opened after %lld ms; the event loop's longest silence %lld ms\n",
                static_cast<long long>(opened), static_cast<long long>(longest));
    EXPECT_LT(longest, 500);
    delete window;
    KelvarBundleInfo::setLookup({});
}

}  // namespace vexelo::large_project_opening_tests

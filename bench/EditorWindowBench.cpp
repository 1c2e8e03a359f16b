// The "Project" window's costs on the GUI thread and its export against the headless exporter:
// - a save of the edited hour while editing: what the window's thread does (a copy of the
//   project handed to the writer) against the whole save done in place;
// - autosave of an unchanged project: how many files a tick writes;
// - an export started from the window (worker thread, throttled progress back to the event
//   loop) against the exporter run directly, alternated, in frames per second.

#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <string>

#include "../tests/Support/TestMedia.h"
#include "BenchUtil.h"
#include "EditCaseTable.h"
#include "Vexelo/Automation/Import/ImportedMediaProjectBuilder.h"
#include "Vexelo/Editor/Window/EditorWindowController.h"
#include "Vexelo/Export/Pipeline/TimelineExporter.h"
#include "Vexelo/Model/TimelineSessionWorker.h"
#include "Vexelo/Model/TimelineSessionWriter.h"
#include "Vexelo/TimelineEditor/Store/TimelineAutosaveScheduler.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace fs = std::filesystem;
using namespace vexelo;

static double windowExportSeconds(EditorWindowController& window, const std::string& name) {
    window.openExportOptions();
    EditorExportDrafts drafts = window.exportState().drafts();
    drafts.fileName = name;
    drafts.fps = TimelineExportFPS::fps30;
    window.exportState().setDrafts(drafts);
    bool done = false;
    QEventLoop loop;
    QObject::connect(&window, &EditorWindowController::exportFinished, &loop, [&](bool) {
        done = true;
        loop.quit();
    });
    QElapsedTimer clock;
    // The start pause is the window's own wait for its sheet to go; it is not rendering.
    QObject::connect(&window.exportState(), &EditorExportState::runChanged, &loop, [&] {
        if (window.isExporting() && !clock.isValid()) clock.start();
    });
    window.confirmExport(true);
    if (!done) loop.exec();
    return clock.elapsed() / 1000.0;
}

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const fs::path folder =
        fs::temp_directory_path() / ("vexelo-window-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);

    // --- Saving the edited hour
    TimelineProject hour = editcases::editedHourProject();
    hour.packageURL = folder;
    TimelineEditorStore store(hour);
    TimelineSessionWorker writer;
    const double wholeSave =
        bench::bestSeconds(5, [&] { saveTimelineSession(store.project(), nullptr); });
    const double onGuiThread =
        bench::bestSeconds(21, [&] { writer.save(store.project(), nullptr, {}); });
    writer.waitUntilIdle();
    std::printf(
        "save of the edited hour: whole save %.1f ms; on the window's thread %.3f ms "
        "(%.4fx of the whole)\n",
        wholeSave * 1000, onGuiThread * 1000, onGuiThread / wholeSave);

    // --- Autosave of an unchanged project, and the export
    const fs::path movie = folder / "bench.mov";
    if (!testmedia::runFFmpeg({"-f", "lavfi", "-i", "testsrc2=s=1280x720:r=30:d=20", "-f", "lavfi",
                               "-i", "sine=frequency=330:sample_rate=48000:d=20", "-c:v", "libx264",
                               "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac",
                               "-shortest", movie.string()})) {
        std::printf("ffmpeg could not make the bench movie\n");
        return 1;
    }
    const fs::path package = ImportedMediaProjectBuilder::createProject({movie}, nullptr, folder);
    auto autosave = std::make_shared<ManualAutosaveScheduler>();
    EditorWindowEnvironment environment;
    environment.autosaveScheduler = autosave;
    environment.exportStartPauseMilliseconds = 0;
    environment.defaultExportDirectory = [folder] { return folder; };
    EditorWindowController window(EditorWindowRoute{package.string()}, environment);
    window.loadProject();
    if (!window.hasProject()) {
        std::printf("the bench package did not open: %s\n",
                    window.errorMessage().value_or("").c_str());
        return 1;
    }
    for (int tick = 0; tick < 10; ++tick) autosave->advance(30);
    window.sessionWriter().waitUntilIdle();
    std::printf("autosave of an unchanged project: %zu files written in 10 ticks\n",
                window.sessionWriter().writtenCount());

    const TimelineProject project = window.timelineEditorStore()->project();
    TimelineExportSettings settings = project.exportSettings;
    settings.fps = TimelineExportFPS::fps30;
    const double frames = 20.0 * 30;
    double bestHeadless = 1e300, bestWindow = 1e300;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer clock;
        clock.start();
        TimelineExporter::exportMovie(project, settings, folder / "headless.mov");
        bestHeadless = std::min(bestHeadless, clock.elapsed() / 1000.0);
        bestWindow = std::min(bestWindow, windowExportSeconds(window, "window"));
    }
    std::printf(
        "export of 20 s at 720p30: headless %.1f fps, from the window %.1f fps "
        "(%.3fx)\n",
        frames / bestHeadless, frames / bestWindow, bestHeadless / bestWindow);
    window.discardAndCloseProject();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}

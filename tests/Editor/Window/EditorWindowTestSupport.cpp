/*
 * Sets up what the editor window's tests stand on: a lasting QApplication, throwaway folders and
 * packages, and an environment whose hooks write to a shared record instead of reaching the
 * desktop. Harness::environment() builds those hooks, and tests read the results from `recorded`.
 * Saves and exports finish through the event loop, so waitUntil and settleSaves run it before a
 * test looks at the outcome.
 */
#include "EditorWindowTestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <fstream>
#include <sstream>

#include "Vexelo/Automation/Import/ImportedMediaProjectBuilder.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineSessionWorker.h"
#include "Vexelo/TimelineEditor/Store/TimelineAutosaveScheduler.h"

namespace vexelo::editorwindowtest {

namespace fs = std::filesystem;

void ensureApplication() {
    // Never destroyed: tearing Qt down during static destruction is not safe.
    static QApplication* application = [] {
        // A platform set by the caller wins; otherwise the tests run offscreen. It must be set
        // before QApplication is constructed, which reads it.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // QApplication keeps references to argc and argv, so both must live as long as it does,
        // hence static.
        static int argc = 1;
        static char name[] = "EditorWindowTests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    (void)application;
}

TemporaryFolder::TemporaryFolder()
    : path(fs::temp_directory_path() / ("editor-window-" + Uuid::random().uuidString())) {
    fs::create_directories(path);
}

TemporaryFolder::~TemporaryFolder() {
    // The error_code overload keeps a failed removal from throwing out of a destructor, which
    // would end the program.
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

fs::path testMedia(const std::string& name) {
    return fs::path(VEXELO_EDITOR_WINDOW_MEDIA) / name;
}

fs::path makePackage(const fs::path& folder) {
    return ImportedMediaProjectBuilder::createProject({testMedia("recording.mov")}, nullptr,
                                                      folder);
}

std::vector<QString> Recorded::eventNames() const {
    std::vector<QString> names;
    for (const auto& [name, properties] : usageEvents) names.push_back(name);
    return names;
}

Harness::Harness(const fs::path& folder)
    : autosave(std::make_shared<ManualAutosaveScheduler>()), exportFolder(folder) {}

EditorWindowEnvironment Harness::environment() {
    EditorWindowEnvironment environment;
    environment.autosaveScheduler = autosave;
    // The hooks hold the shared pointer by value, so the record outlives the harness if a hook
    // does.
    auto record = recorded;
    environment.trackUsageEvent = [record](const QString& event, const QVariantMap& properties) {
        record->usageEvents.emplace_back(event, properties);
    };
    environment.showRecordingWindow = [record] { ++record->recordingWindowShown; };
    environment.revealInFileViewer = [record](const fs::path& item,
                                              std::function<void(const std::string&)>) {
        record->revealed.push_back(item);
    };
    // Captures `this` so that trashFails is read when the hook is called and can be switched after
    // the window exists. The harness must therefore outlive every window using this environment.
    environment.moveToTrash = [record, this](const fs::path& item) {
        if (trashFails) throw std::runtime_error("The Trash is not available.");
        record->trashed.push_back(item);
        fs::remove_all(item);
    };
    environment.defaultExportDirectory = [folder = exportFolder] { return folder; };
    environment.exportStartPauseMilliseconds = 10;
    return environment;
}

bool waitUntil(EditorWindowController& controller, const std::function<bool()>& done,
               double seconds) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        // Each wake-up gets only the time that is left: after 12 of 30 seconds the next loop may
        // run for 18.
        const qint64 left = static_cast<qint64>(seconds * 1000) - clock.elapsed();
        if (left <= 0) return false;
        QEventLoop loop;
        const auto wake = [&loop] { loop.quit(); };
        QObject::connect(&controller, &EditorWindowController::projectChanged, &loop, wake);
        QObject::connect(&controller, &EditorWindowController::errorMessageChanged, &loop, wake);
        QObject::connect(&controller, &EditorWindowController::sessionSaved, &loop, wake);
        QObject::connect(&controller, &EditorWindowController::sessionConflictChanged, &loop, wake);
        QObject::connect(&controller, &EditorWindowController::exportFinished, &loop, wake);
        QObject::connect(&controller.exportState(), &EditorExportState::runChanged, &loop, wake);
        // A change that comes with none of the signals above is seen only when this timer fires,
        // because `done` is tested once more before giving up.
        QTimer::singleShot(left, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void settleSaves(EditorWindowController& controller) {
    // The order matters: the writer must be idle first, so that its replies are already queued
    // when the next two calls deliver them.
    controller.sessionWriter().waitUntilIdle();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace vexelo::editorwindowtest

#include "Vexelo/App/RecordingWindow/Views/RecordingWindowScene.h"

#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <chrono>

#include "Vexelo/Agent/Requests/MenuBarState.h"
#include "Vexelo/Agent/Requests/RecordingWindowLaunch.h"
#include "Vexelo/App/RecordingWindow/RecentProjects.h"
#include "Vexelo/App/RecordingWindow/Views/RecordingWindow.h"
#include "Vexelo/Capture/Telemetry/RecordingPackageLocation.h"
#include "Vexelo/Foundation/FileURL.h"
#include "Vexelo/Platform/Encoding/MovieFileWriter.h"
#include "Vexelo/UI/Kit/KelvarDialogFolders.h"

namespace vexelo {

namespace {

QWidget* registeredRecordingWindow() {
    return qobject_cast<QWidget*>(RecordingWindowRegistry::shared().window.data());
}

// Runs `then` on the main thread once no movie is being written again in the background.
void whenMovieRewritesEnd(std::function<void()> then) {
    QTimer::singleShot(50, QCoreApplication::instance(), [then = std::move(then)]() mutable {
        if (waitForBackgroundMovieRewrites(std::chrono::nanoseconds(0)))
            then();
        else
            whenMovieRewritesEnd(std::move(then));
    });
}

}  // namespace

QWidget* openRecordingWindowScene(const RecordingWindowServices& services) {
    return openRecordingWindowScene(services,
                                    [] { return RecordingWindowEnvironment::application(); });
}

QWidget* openRecordingWindowScene(
    const RecordingWindowServices& services,
    const std::function<RecordingWindowEnvironment()>& makeEnvironment) {
    // One recording window: a hidden one is shown again rather than joined by a second.
    if (QWidget* existing = registeredRecordingWindow()) {
        existing->show();
        existing->raise();
        existing->activateWindow();
        return existing;
    }
    RecordingWindowEnvironment environment = makeEnvironment();
    if (services.openProjectWindow) environment.openProjectWindow = services.openProjectWindow;
    if (services.activateProjectWindow)
        environment.activateProjectWindow = services.activateProjectWindow;
    if (services.activateApplication)
        environment.activateApplication = services.activateApplication;
    if (services.bundleValue) environment.bundleValue = services.bundleValue;
    if (services.reduceMotion) environment.reduceMotion = services.reduceMotion;
    if (services.browserExtensions) environment.browserExtensions = services.browserExtensions;
    if (services.startProductTutorial)
        environment.startProductTutorial = services.startProductTutorial;
    if (services.createProjectFromVideos)
        environment.createProjectFromVideos = services.createProjectFromVideos;
    if (services.chooseVideos)
        environment.chooseVideos = [choose = services.chooseVideos] { return choose(nullptr); };
    auto* window = new RecordingWindow(std::move(environment));
    window->setAttribute(Qt::WA_DeleteOnClose);
    RecordingWindowRegistry::shared().window = window;
    window->resize(560, 700);
    // Placed by the program, not the window manager: a manager that fits new windows around
    // those already open puts it off-centre whenever another window is up at the start.
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame(QPoint(), window->size());
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    window->show();
    return window;
}

void refreshRecordingWindow() {
    if (auto* window = qobject_cast<RecordingWindow*>(registeredRecordingWindow()))
        window->refresh();
}

bool finishRecordingBeforeQuit(std::function<void()> finished) {
    if (auto* window = qobject_cast<RecordingWindow*>(registeredRecordingWindow()))
        return window->state().finishRecordingBeforeQuit(std::move(finished));
    // Without the window (a launch with packages), a package opened with its movie in fragments
    // has it written again: the process's end would cut that short.
    if (waitForBackgroundMovieRewrites(std::chrono::nanoseconds(0))) return false;
    whenMovieRewritesEnd(std::move(finished));
    return true;
}

bool isRecordingWindowStoppingTake() {
    auto* window = qobject_cast<RecordingWindow*>(registeredRecordingWindow());
    return window && (window->state().holdsTake() || window->state().isStartingRecording());
}

void resumeRecordingWindowAfterCancelledQuit() {
    if (auto* window = qobject_cast<RecordingWindow*>(registeredRecordingWindow()))
        window->state().resumeAfterCancelledQuit();
}

void showRecordingWindow(const std::function<void()>& openScene) {
    QWidget* window = registeredRecordingWindow();
    if (window && (window->isVisible() || window->isMinimized())) {
        if (window->isMinimized()) window->showNormal();
        window->raise();
        window->activateWindow();
        return;
    }
    if (openScene) openScene();
    if (QWidget* opened = registeredRecordingWindow()) {
        opened->raise();
        opened->activateWindow();
    }
}

std::optional<std::filesystem::path> chooseProjectPackageURL(QWidget* parent) {
    QFileDialog dialog(parent);
    // Recordings are kept in the Videos folder.
    openKelvarDialogIn(dialog, KelvarDialogFolderKind::movies);
    // Never inside a package, where Open Project would take the same package again: beside it.
    const std::filesystem::path start = dialog.directory().absolutePath().toStdString();
    if (const std::filesystem::path holder = recordingPackageURL(start);
        isRecordingPackageURL(holder))
        dialog.setDirectory(QString::fromStdString(holder.parent_path().string()));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, false);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Open Project"));
    dialog.setWindowTitle(QStringLiteral("Choose a ") +
                          QString::fromStdString(packageExtensionsDisplayList()) +
                          QStringLiteral(" package"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const std::filesystem::path chosen =
        standardizedFileURL(dialog.selectedFiles().front().toStdString());
    const std::filesystem::path package = recordingPackageURL(chosen);
    if (!isRecordingPackageURL(package)) {
        showInvalidProjectPackageAlert(parent);
        return std::nullopt;
    }
    // The next panel starts in the folder that holds it.
    rememberKelvarDialogPick(KelvarDialogFolderKind::movies,
                             QString::fromStdString(package.parent_path().string()));
    // Noted by whoever opens it, once it was read.
    return package;
}

void showInvalidProjectPackageAlert(QWidget* parent) {
    QMessageBox alert(QMessageBox::Warning, QStringLiteral("Invalid Project"),
                      QStringLiteral("Invalid Project"), QMessageBox::Ok, parent);
    alert.setInformativeText(invalidProjectPackageInformativeText());
    alert.exec();
}

}  // namespace vexelo

#include "Vexelo/App/RecordingWindow/Views/RecordingWindowScene.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>

#include "Vexelo/Agent/Requests/MenuBarState.h"
#include "Vexelo/Agent/Requests/RecordingWindowLaunch.h"
#include "Vexelo/App/RecordingWindow/RecentProjects.h"
#include "Vexelo/App/RecordingWindow/Views/RecordingWindow.h"
#include "Vexelo/Capture/Telemetry/RecordingPackageLocation.h"

namespace vexelo {

namespace {

QWidget* registeredRecordingWindow() {
    return qobject_cast<QWidget*>(RecordingWindowRegistry::shared().window.data());
}

}  // namespace

QWidget* openRecordingWindowScene(const RecordingWindowServices& services) {
    // One recording window: a hidden one is shown again rather than joined by a second.
    if (QWidget* existing = registeredRecordingWindow()) {
        existing->show();
        existing->raise();
        existing->activateWindow();
        return existing;
    }
    RecordingWindowEnvironment environment = RecordingWindowEnvironment::application();
    environment.openProjectWindow = services.openProjectWindow;
    environment.activateProjectWindow = services.activateProjectWindow;
    environment.activateApplication = services.activateApplication;
    environment.bundleValue = services.bundleValue;
    auto* window = new RecordingWindow(std::move(environment));
    window->setAttribute(Qt::WA_DeleteOnClose);
    RecordingWindowRegistry::shared().window = window;
    window->resize(560, 700);
    window->show();
    return window;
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
    recordRecentProject(package);
    return package;
}

void showInvalidProjectPackageAlert(QWidget* parent) {
    QMessageBox alert(QMessageBox::Warning, QStringLiteral("Invalid Project"),
                      QStringLiteral("Invalid Project"), QMessageBox::Ok, parent);
    alert.setInformativeText(invalidProjectPackageInformativeText());
    alert.exec();
}

}  // namespace vexelo

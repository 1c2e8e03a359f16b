#pragma once

// What the application shell calls to show the recording window and to pick a project package.
// The recording window exists at most once: opening its scene while it exists shows that one.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace vexelo {

class BrowserExtensionManager;

// What the recording window asks of the application around it.
struct RecordingWindowServices {
    // Opens (or brings up) the "Project" window of a package, by its standardized path, and
    // notes the package as recent once its read succeeded.
    std::function<void(const std::filesystem::path& packagePath)> openProjectWindow;
    // Brings the package's open editor window forward; false when there is none yet.
    std::function<bool(const std::filesystem::path& packagePath)> activateProjectWindow;
    // Raises the application itself.
    std::function<void()> activateApplication;
    // "New Project from Video…": the movie panel (none when cancelled) and the builder of a new
    // project package from movies, which throws with the reason when it cannot.
    std::function<std::optional<std::vector<std::filesystem::path>>(QWidget* parent)> chooseVideos;
    std::function<std::filesystem::path(const std::vector<std::filesystem::path>&)>
        createProjectFromVideos;
    // A value of the build's information ("CFBundleShortVersionString", "CFBundleVersion"), for
    // the start chooser's footer; none: the application's version only.
    std::function<std::optional<std::string>(const std::string& key)> bundleValue;
    // The desktop's reduce-motion preference, asked each time the window refreshes.
    std::function<bool()> reduceMotion;
    // The onboarding's: the shared browser extension manager its browser cards read (none: no
    // browser is listed), and the coach-mark tour it starts when it ends, unless the tour was
    // completed before (none: no tour).
    std::shared_ptr<BrowserExtensionManager> browserExtensions;
    std::function<void()> startProductTutorial;
};

// The scene "recording-window": creates the window on first use (and after it was closed) and
// shows it; shows the existing one otherwise. Returns the window.
QWidget* openRecordingWindowScene(const RecordingWindowServices& services);

struct RecordingWindowEnvironment;
// The same with the window's services made by `makeEnvironment` (tests, previews); the
// services' callbacks are put into what it makes.
QWidget* openRecordingWindowScene(
    const RecordingWindowServices& services,
    const std::function<RecordingWindowEnvironment()>& makeEnvironment);

// Shows the open recording window's state again, after something outside it changed (the
// desktop's motion preference); nothing without one.
void refreshRecordingWindow();

// Before a quit: the recording window's take is finished (a stop under way ends, a take that
// runs is stopped as Stop does) and `finished` runs once it is, and once no finished movie is
// still being given its index, whether or not there is a recording window (an open starts that
// too); false, and `finished` is dropped, when there is nothing to finish. The window says why
// Vexelo is still there when that takes more than a moment.
bool finishRecordingBeforeQuit(std::function<void()> finished);
// Whether the recording window's take is still being stopped (or started), rather than only its
// movie given its index.
bool isRecordingWindowStoppingTake();
// After a quit that waited and was then refused: the take it finished opens its project window.
void resumeRecordingWindowAfterCancelledQuit();

// Brings a visible or minimised recording window forward, else asks `openScene` for one; then
// raises the application.
void showRecordingWindow(const std::function<void()>& openScene);

// The modal Open Project panel: a package, or a file or folder inside one; none when cancelled
// or when the choice is no package (the invalid-project alert is shown then). Not noted as
// recent: its opener does that once the package was read.
std::optional<std::filesystem::path> chooseProjectPackageURL(QWidget* parent = nullptr);

void showInvalidProjectPackageAlert(QWidget* parent = nullptr);

}  // namespace vexelo

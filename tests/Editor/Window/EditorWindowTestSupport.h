#pragma once

// What the editor window's tests share: the application object, a package made from the test
// recording, an environment that records what the window asks of the system, and waiting for
// the work the window hands to its workers.

#include <QVariantMap>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Vexelo/Editor/Window/EditorWindowController.h"

namespace vexelo {

class ManualAutosaveScheduler;

namespace editorwindowtest {

void ensureApplication();

// A fresh folder under the system's temporary folder, removed with the object.
struct TemporaryFolder {
    TemporaryFolder();
    ~TemporaryFolder();
    std::filesystem::path path;
};

// A project package made by the package builder from the test recording, inside `folder`.
std::filesystem::path makePackage(const std::filesystem::path& folder);
std::filesystem::path testMedia(const std::string& name);

// What the window asked of the system.
struct Recorded {
    std::vector<std::pair<QString, QVariantMap>> usageEvents;
    std::vector<std::filesystem::path> revealed;
    std::vector<std::filesystem::path> trashed;
    int recordingWindowShown = 0;

    std::vector<QString> eventNames() const;
};

struct Harness {
    explicit Harness(const std::filesystem::path& exportFolder);
    EditorWindowEnvironment environment();

    std::shared_ptr<Recorded> recorded = std::make_shared<Recorded>();
    std::shared_ptr<ManualAutosaveScheduler> autosave;
    std::filesystem::path exportFolder;
    bool trashFails = false;
};

// Runs the event loop until `done` holds or `seconds` pass, checking whenever the controller
// tells of a change; returns whether it held.
bool waitUntil(EditorWindowController& controller, const std::function<bool()>& done,
               double seconds = 30);
// Waits for the writer and the replies it queued.
void settleSaves(EditorWindowController& controller);

std::string readFile(const std::filesystem::path& file);

}  // namespace editorwindowtest

}  // namespace vexelo

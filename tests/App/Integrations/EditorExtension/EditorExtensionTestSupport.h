#pragma once

// What the editor extension tests share: a Qt application, a scratch folder that holds a home
// folder, a search path and a resources folder, stand-in editor tools and a wait on the event
// loop for an operation's end.

#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "Vexelo/App/Integrations/EditorExtension/VexelExtensionManager.h"

namespace vexelo::test {

void ensureEditorExtensionApplication();

// Runs the event loop until `start`'s `done` is called, for at most `bound`; answers whether it
// was.
bool runUntilDone(const std::function<void(std::function<void()> done)>& start,
                  std::chrono::milliseconds bound = std::chrono::seconds(20));

void writeFile(const std::filesystem::path& path, const std::string& text);

// What a stand-in editor tool does when it is run.
struct StandInEditor {
    // The version an install writes into "extensions.json" and the folder's name.
    std::string installs = "1.2.0";
    // Exit with this status after printing `errorText` on standard error.
    int exitStatus = 0;
    // Printed within single quotes: holds none.
    std::string errorText;
    // Exit 0 from an install without writing anything.
    bool installWritesNothing = false;
    // Leave "extensions.json" and the folders as they are on removal.
    bool removalKeepsFiles = false;
    // Start a child that sleeps, note its pid in "<root>/child.pid" and wait for it.
    bool hangs = false;
};

class EditorExtensionScratch {
public:
    EditorExtensionScratch();
    std::filesystem::path root() const;
    std::filesystem::path home() const { return root() / "home"; }
    std::filesystem::path bin() const { return root() / "bin"; }
    std::filesystem::path resources() const { return root() / "share"; }
    std::filesystem::path privateParent() const { return root() / "run"; }
    std::filesystem::path log() const { return root() / "calls.log"; }
    std::filesystem::path extensions(const std::string& editorFolder) const {
        return home() / editorFolder / "extensions";
    }

    // An executable "<bin>/<name>" that behaves as `editor` and appends one line a call to the
    // log: its arguments in brackets, HOME and the user-data folder's mode.
    void addEditorTool(const std::string& name, const StandInEditor& editor);
    // The manifest and a VSIX named `fileName` of `version`.
    void addShippedPackage(const std::string& version, const std::string& fileName = "vexelo.vsix");
    // An "extensions.json" listing the extension at `version`, and its folder.
    void addInstalledExtension(const std::string& editorFolder, const std::string& version);

    // Everything in the scratch folder; the clock moves a second each time it is read, and the
    // folder is polled without pause, so a 20-second wait ends at once.
    EditorExtensionEnvironment environment() const;
    std::string logText() const;

private:
    QTemporaryDir m_folder;
};

}  // namespace vexelo::test

#pragma once

// The editors the extension is for, and how one is found on this computer: its command-line tool
// on the search path and its extensions folder in the home folder. The folder is read directly;
// there is no grant to ask for. Discovery reads the disk: call it off the main thread.

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Vexelo/App/Integrations/EditorExtension/EditorExtensionError.h"

namespace vexelo {

struct VexelSupportedEditor {
    std::string editorID;
    std::string displayName;
    // The names the editor reports itself by, as its applications are called.
    std::vector<std::string> appNames;
    // Its command-line tools, in lookup order.
    std::vector<std::string> cliNames;
    // Relative to the home folder; none when the editor keeps no fixed extensions folder.
    std::optional<std::string> extensionDirectoryPath;
    // The scheme under which the editor opens links to its own extension view.
    std::optional<std::string> extensionDeepLinkScheme;
    bool operator==(const VexelSupportedEditor&) const = default;
};

// Cursor, VS Code and Devin, in that order.
const std::vector<VexelSupportedEditor>& supportedEditors();
// Exact, case-sensitive.
const VexelSupportedEditor* findSupportedEditor(const std::string& editorID);

struct VexelEditorInstallStatus {
    VexelSupportedEditor editor;
    // The editor's own folder in the home folder, when this user has run it.
    std::optional<std::string> appURL;
    // The command-line tool; install and removal need it.
    std::optional<std::string> cliURL;
    // The extensions folder can be read (always, for an editor without a known folder).
    bool hasExtensionDirectoryAccess = false;
    std::optional<std::string> installedVersion;
    bool operator==(const VexelEditorInstallStatus&) const = default;
};

// Where discovery looks.
struct EditorDiscoveryPlaces {
    // None: no folder of any editor is known.
    std::optional<std::filesystem::path> home;
    // The search path's folders, in order.
    std::vector<std::filesystem::path> searchPath;
};

// The folders of a PATH value, empty and relative entries dropped.
std::vector<std::filesystem::path> searchPathFolders(const std::string& pathVariable);

// The first of the editor's tools that is an executable file in a folder of the search path.
std::optional<std::filesystem::path> findCommandLineTool(const VexelSupportedEditor& editor,
                                                         const EditorDiscoveryPlaces& places);

// The home folder joined with the editor's extensions folder; none without either.
std::optional<std::filesystem::path> expectedExtensionsFolder(const VexelSupportedEditor& editor,
                                                              const EditorDiscoveryPlaces& places);
// That folder when the install may change it (it is a folder of this user's, or not there yet),
// or why not.
std::variant<std::filesystem::path, EditorExtensionError> extensionDirectoryAccess(
    const VexelSupportedEditor& editor, const EditorDiscoveryPlaces& places);

VexelEditorInstallStatus editorStatus(const VexelSupportedEditor& editor,
                                      const EditorDiscoveryPlaces& places);

}  // namespace vexelo

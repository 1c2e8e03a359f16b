/*
 * Answers, for one editor of a fixed table, which command-line tool can run, where its extensions
 * live and whether that folder may be changed. editorStatus gathers the answers, and the other
 * functions can be called alone for a single one. Tool and folder are looked up independently, so
 * either may be found without the other. Only the table is kept between calls; the disk is asked
 * afresh, so a result describes the moment of the call.
 */
#include "Vexelo/App/Integrations/EditorExtension/EditorDiscovery.h"

#include <unistd.h>

#include <system_error>

#include "Vexelo/App/Integrations/EditorExtension/InstalledExtensionDetection.h"

namespace vexelo {

namespace {

// The type test is needed because X_OK also holds for a folder that may be entered. Links are
// followed, so a link to a tool counts.
bool isExecutableFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

// A folder that does not exist yet counts: the editor's tool makes it on the first install.
bool isUsableFolder(const std::filesystem::path& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    // Must come before the test of `error`: status can set it for a missing path too, and a first
    // install would then be refused.
    if (status.type() == std::filesystem::file_type::not_found) return true;
    if (error || status.type() != std::filesystem::file_type::directory) return false;
    return ::access(path.c_str(), R_OK | W_OK | X_OK) == 0;
}

}  // namespace

const std::vector<VexelSupportedEditor>& supportedEditors() {
    // Built on the first call and kept until exit, so the pointers findSupportedEditor hands out
    // stay valid.
    static const std::vector<VexelSupportedEditor> editors{
        {"cursor", "Cursor", {"Cursor"}, {"cursor"}, ".cursor/extensions", "cursor"},
        {"vscode",
         "VS Code",
         {"Visual Studio Code", "Visual Studio Code - Insiders"},
         {"code", "code-insiders"},
         ".vscode/extensions",
         "vscode"},
        {"devin", "Devin", {"Devin"}, {"devin"}, std::nullopt, std::nullopt},
    };
    return editors;
}

const VexelSupportedEditor* findSupportedEditor(const std::string& editorID) {
    for (const auto& editor : supportedEditors())
        if (editor.editorID == editorID) return &editor;
    return nullptr;
}

std::vector<std::filesystem::path> searchPathFolders(const std::string& pathVariable) {
    std::vector<std::filesystem::path> folders;
    std::size_t start = 0;
    // `<=` lets the piece after the last colon be visited, even an empty one. "/usr/bin::bin:/opt"
    // gives /usr/bin and /opt: the empty piece and "bin" are not absolute.
    while (start <= pathVariable.size()) {
        std::size_t colon = pathVariable.find(':', start);
        if (colon == std::string::npos) colon = pathVariable.size();
        const std::filesystem::path folder = pathVariable.substr(start, colon - start);
        // A relative entry would make the lookup depend on the working folder.
        if (folder.is_absolute()) folders.push_back(folder);
        start = colon + 1;
    }
    return folders;
}

std::optional<std::filesystem::path> findCommandLineTool(const VexelSupportedEditor& editor,
                                                         const EditorDiscoveryPlaces& places) {
    // Names are the outer loop, so "code" in the last folder wins over "code-insiders" in the
    // first.
    for (const auto& name : editor.cliNames)
        for (const auto& folder : places.searchPath)
            if (isExecutableFile(folder / name)) return folder / name;
    return std::nullopt;
}

std::optional<std::filesystem::path> expectedExtensionsFolder(const VexelSupportedEditor& editor,
                                                              const EditorDiscoveryPlaces& places) {
    if (!editor.extensionDirectoryPath || !places.home) return std::nullopt;
    // Works on the text alone: the folder need not exist, and links are not resolved.
    return (*places.home / *editor.extensionDirectoryPath).lexically_normal();
}

std::variant<std::filesystem::path, EditorExtensionError> extensionDirectoryAccess(
    const VexelSupportedEditor& editor, const EditorDiscoveryPlaces& places) {
    const auto folder = expectedExtensionsFolder(editor, places);
    if (!folder)
        return EditorExtensionError{
            editorExtensionAccessErrorDomain, 2,
            "Vexelo does not know where " + editor.displayName + " stores extensions."};
    if (!isUsableFolder(*folder))
        return EditorExtensionError{editorExtensionAccessErrorDomain, 5,
                                    "Vexelo cannot open the " + editor.displayName +
                                        " extensions folder at " + folder->string() + "."};
    return *folder;
}

VexelEditorInstallStatus editorStatus(const VexelSupportedEditor& editor,
                                      const EditorDiscoveryPlaces& places) {
    VexelEditorInstallStatus status;
    status.editor = editor;
    if (const auto tool = findCommandLineTool(editor, places)) status.cliURL = tool->string();
    // A folder that can be read but not changed still tells what is installed.
    if (const auto folder = expectedExtensionsFolder(editor, places)) {
        std::error_code error;
        if (std::filesystem::is_directory(*folder, error)) status.appURL = folder->string();
        status.installedVersion = installedExtensionVersion(*folder);
    }
    // The first test spares an editor without a known folder, such as Devin, the code 2 error that
    // would turn the flag false. An editor with a folder but no known home does get false.
    status.hasExtensionDirectoryAccess =
        !editor.extensionDirectoryPath ||
        std::holds_alternative<std::filesystem::path>(extensionDirectoryAccess(editor, places));
    return status;
}

}  // namespace vexelo

#pragma once

// The editor tool's command lines for installing and removing the extension, and the shell
// command the settings copy for the user to run by hand.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vexelo {

// --user-data-dir <folder> [--extensions-dir <folder>] --install-extension <vsix> --force
std::vector<std::string> installArguments(
    const std::filesystem::path& vsix,
    const std::optional<std::filesystem::path>& extensionsDirectory,
    const std::filesystem::path& userDataDirectory);
// --user-data-dir <folder> [--extensions-dir <folder>] --uninstall-extension vexelo.vexelo
std::vector<std::string> uninstallArguments(
    const std::optional<std::filesystem::path>& extensionsDirectory,
    const std::filesystem::path& userDataDirectory);

// A shell word that the shell reads back as exactly `text` (single quotes; a quote inside ends
// the quoting, is escaped and reopens it).
std::string shellQuoted(const std::string& text);

// Installs the VSIX with the tool into "$HOME/<extensionDirectoryPath>", with a fresh private
// user-data folder from mktemp that is removed afterwards. The relative folder is one of the
// editor table's, which holds nothing special inside double quotes.
std::string editorExtensionInstallCommand(const std::string& cliPath,
                                          const std::string& extensionDirectoryPath,
                                          const std::string& vsixPath);

}  // namespace vexelo

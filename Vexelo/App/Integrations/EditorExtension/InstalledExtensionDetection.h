#pragma once

// Which version of the extension an editor's extensions folder holds: the editor's registry file
// "extensions.json" first, the "vexelo.vexelo-<version>" folders only when the registry gives
// none. All of it reads the disk: call it off the main thread.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace vexelo {

// The extension's identifier in the registry file, the removal command and the links.
inline constexpr const char* extensionIdentifier = "vexelo.vexelo";

// A registry file larger than this is no editor's: it is not read.
inline constexpr std::size_t maximumExtensionsJSONBytes = std::size_t{32} << 20;

// The "version" of the first entry whose "identifier"."id" is exactly the identifier and whose
// version is a non-empty string; nothing when the file is missing, not a regular file (a FIFO
// is never waited on), larger than the bound, or not an array of objects.
std::optional<std::string> installedVersionFromExtensionsJSON(const std::filesystem::path& folder);

// The version in the name of the first "vexelo.vexelo-" folder in listing order, without its
// platform suffix; may be empty (the extension is there, of no known version).
std::optional<std::string> installedVersionFromFolders(const std::filesystem::path& folder);

// The registry's version, else the folders'.
std::optional<std::string> installedExtensionVersion(const std::filesystem::path& folder);

// Deletes every "vexelo.vexelo-" entry of the folder; a failed deletion is passed over. Answers
// the listing's error, or nothing when the folder could be listed.
std::optional<std::string> removeExtensionFolders(const std::filesystem::path& folder);

}  // namespace vexelo

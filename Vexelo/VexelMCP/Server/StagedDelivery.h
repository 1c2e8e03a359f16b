#pragma once

// Delivery of the files the application renders for an agent: the application writes them into
// a staging folder of its own, and VexelMCP checks that the path it answered with lies in one,
// then copies the files to the destination the agent named.

#include <filesystem>
#include <string>
#include <vector>

namespace vexelo {

// Refuses a destination whose folder is missing or not a folder ("Destination directory does not
// exist."), one inside a project package (as written or through a link), one that exists when
// `overwrite` is false ("Output already exists. Pass overwrite: true to replace it."), and one
// that names a folder (a delivery never deletes a folder tree). Throws MCPToolArgumentError.
void checkStagedDestination(const std::filesystem::path& destination, bool overwrite);

// "." and ".." removed, symbolic links resolved, and a leading "/private" before "/var" dropped.
std::string normalizedStagingPath(const std::filesystem::path& file);

// The roots a staged file may lie in, in the order they are tried: this process's temporary
// folder, then the application's temporary folder for its release and development identifiers.
std::vector<std::filesystem::path> stagingRoots(const std::filesystem::path& home);

// Throws MCPToolArgumentError "Vexelo returned an invalid staged file path." unless the file lies
// inside one of the roots (a path that only continues a root's last name does not).
void validateStagedFile(const std::filesystem::path& staged, const std::filesystem::path& home);

// Checks the destination again, then copies through a hidden file beside it that is renamed into
// place, so a failed copy leaves an existing destination whole. Without `overwrite` the rename
// never replaces a file that appeared meanwhile. File-system failures throw MCPRuntimeError with
// the system's description.
void copyStagedFile(const std::filesystem::path& source, const std::filesystem::path& destination,
                    bool overwrite);

// Removes a file, or a folder with its contents; failures are ignored.
void removeItemIgnoringErrors(const std::filesystem::path& item);

}  // namespace vexelo

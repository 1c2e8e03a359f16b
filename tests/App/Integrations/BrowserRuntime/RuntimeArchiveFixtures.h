#pragma once

// Runtime archives made in the tests, a private temporary folder per case, and the machine's
// own node as the runtime to install.

#include <filesystem>
#include <string>
#include <vector>

namespace vexelo::test {

struct ArchiveEntry {
    enum class Kind { file, symlink, hardlink, folder };
    std::string path;
    Kind kind = Kind::file;
    // A file's bytes, or a link's target.
    std::string contents;
    // A file's bytes read from here instead (large files are streamed).
    std::filesystem::path source;
};

// A gzip-compressed tar file of `entries` in order.
void writeRuntimeArchive(const std::filesystem::path& archive,
                         const std::vector<ArchiveEntry>& entries);

// "sha512-<base64>" of the file.
std::string sha512Integrity(const std::filesystem::path& file);

// A new folder of its own under the temporary folder, removed by the caller.
std::filesystem::path makeTemporaryFolder(const std::string& name);

// `uname`'s machine name.
std::string machineName();

// The machine's node (the build's), and the version it reports without the "v".
std::filesystem::path machineNode();
std::string machineNodeVersion();

}  // namespace vexelo::test

#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>

namespace vexelo {

// Which file or folder a path leads to, by device and inode: two paths lead to the same one
// when their identities are equal, whatever links or spellings they take.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;

    bool operator==(const FileIdentity&) const = default;
};

// Follows links; none when nothing is there.
std::optional<FileIdentity> fileIdentity(const std::filesystem::path& path);

}  // namespace vexelo

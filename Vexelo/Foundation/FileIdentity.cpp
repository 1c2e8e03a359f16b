/*
 * Asks stat for device and inode; an empty path or any stat failure, denied access included, gives
 * nothing.
 */
#include "Vexelo/Foundation/FileIdentity.h"

#include <sys/stat.h>

namespace vexelo {

std::optional<FileIdentity> fileIdentity(const std::filesystem::path& path) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino};
}

}  // namespace vexelo

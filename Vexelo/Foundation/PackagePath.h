#pragma once

#include <sys/types.h>

#include <array>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Vexelo/Foundation/FileDescriptor.h"

namespace vexelo {

// The extensions of a project package folder, in any letter case: the current one, used for new
// packages, then the legacy one that is still recognised.
inline constexpr std::array<std::string_view, 2> packageExtensions = {"vexelo", "kelvar"};

// The project package a file at `path` would land in: the nearest folder above it whose name
// carries a package extension, on the path as written or once its existing part's links are
// followed. None when no folder above it is a package.
std::optional<std::filesystem::path> enclosingProjectPackage(const std::filesystem::path& path);

class PackagePathError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Resolves a relative path read from a document or sent by an agent inside its package
// folder. Empty, absolute and ".." paths are refused, and so is any path that a symbolic link
// would lead out of the package, whether or not the link's target exists. The result need not
// exist yet.
std::filesystem::path resolvePackagePath(const std::filesystem::path& packageRoot,
                                         std::string_view relativePath);

// Opens (with `flags`, creating with `mode` under O_CREAT) a file beneath the package folder's
// descriptor, so no link, whenever it appears, leads the open out of the package. Refused paths
// and links leading out fail with PackagePathError; the system's refusals with FileError.
FileDescriptor openPackageFile(const std::filesystem::path& packageRoot,
                               std::string_view relativePath, int flags, mode_t mode = 0666);

// Every document the program reads from a package goes through here: the whole of a regular
// file beneath the package folder, at most `limit` bytes (512 MiB by default), opened as
// openPackageFile opens, never waiting on a FIFO. Links leading out fail with PackagePathError;
// the rest with FileError saying why.
std::string readPackageFileText(const std::filesystem::path& packageRoot,
                                std::string_view relativePath,
                                std::size_t limit = std::size_t{512} << 20);

// How openPackageFile opens where the kernel has no openat2: folder by folder, following no
// link at all. `folder` is a descriptor of the package folder.
FileDescriptor openBeneathFollowingNoLinks(int folder, const std::filesystem::path& relative,
                                           int flags, mode_t mode);

}  // namespace vexelo

#pragma once

#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace vexelo {

class PackagePathError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Resolves a relative path read from a document or sent by an agent inside its package
// folder. Empty, absolute and ".." paths are refused, and so is any path that a symbolic link
// would lead out of the package. The result need not exist yet.
std::filesystem::path resolvePackagePath(const std::filesystem::path& packageRoot,
                                         std::string_view relativePath);

}  // namespace vexelo

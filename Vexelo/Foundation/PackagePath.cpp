#include "Vexelo/Foundation/PackagePath.h"

#include <fmt/format.h>

namespace vexelo {

namespace fs = std::filesystem;

static bool isInside(const fs::path& root, const fs::path& candidate) {
    auto r = root.begin(), c = candidate.begin();
    for (; r != root.end(); ++r, ++c) {
        if (r->empty()) continue;  // a trailing separator
        if (c == candidate.end() || *r != *c) return false;
    }
    return true;
}

fs::path resolvePackagePath(const fs::path& packageRoot, std::string_view relativePath) {
    auto refuse = [&](std::string_view why) -> fs::path {
        throw PackagePathError(
            fmt::format("The path \"{}\" is not inside the project package: {}.", relativePath, why));
    };
    if (relativePath.empty()) return refuse("it is empty");
    if (relativePath.find('\0') != std::string_view::npos) return refuse("it holds a NUL character");
    fs::path relative(relativePath);
    if (relative.is_absolute() || relative.has_root_name() || relative.has_root_directory())
        return refuse("it is absolute");
    fs::path cleaned;
    for (const auto& part : relative) {
        if (part == "..") return refuse("it leads to a parent folder");
        if (part.empty() || part == ".") continue;
        cleaned /= part;
    }
    if (cleaned.empty()) return refuse("it names the package itself");

    std::error_code ec;
    fs::path root = fs::weakly_canonical(packageRoot, ec);
    if (ec) return refuse("the package folder cannot be read");
    fs::path resolved = fs::weakly_canonical(root / cleaned, ec);
    if (ec) return refuse("it cannot be resolved");
    if (!isInside(root, resolved) || resolved == root) return refuse("a link leads out of the package");
    return resolved;
}

}  // namespace vexelo

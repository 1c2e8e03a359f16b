/*
 * Works on path text: apart from the working folder, nothing is looked up on disk, so the paths
 * need not exist.
 */
#include "Vexelo/Foundation/FileURL.h"

#include <string>
#include <system_error>

namespace vexelo {

std::filesystem::path standardizedFileURL(const std::filesystem::path& url) {
    if (url.empty()) return url;
    std::error_code noWorkingFolder;
    std::filesystem::path absolute =
        url.is_absolute() ? url : std::filesystem::absolute(url, noWorkingFolder);
    if (noWorkingFolder) absolute = url;
    // Normalizing "/a/b/.." leaves "/a/", so trailing separators are stripped afterwards; the root
    // "/" keeps its only one.
    std::string text = absolute.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return std::filesystem::path(text);
}

std::string packageRelativePath(const std::filesystem::path& fileURL,
                                const std::filesystem::path& packageURL) {
    std::string package = standardizedFileURL(packageURL).string();
    // The closing separator makes the prefix end at a folder boundary: "/a/bc" is not inside
    // "/a/b".
    if (package.empty() || package.back() != '/') package += '/';
    const std::string file = standardizedFileURL(fileURL).string();
    if (file.rfind(package, 0) == 0) return file.substr(package.size());
    return fileURL.filename().string();
}

}  // namespace vexelo

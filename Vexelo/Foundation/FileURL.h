#pragma once

#include <filesystem>
#include <string>

namespace vexelo {

// A file path in the one form the application compares paths in (the recent list, the request
// bus, the open editors): absolute against the working folder, with "." and ".." folded and no
// trailing separator. Symbolic links are not followed. Empty stays empty; a relative path stays
// relative when there is no working folder.
std::filesystem::path standardizedFileURL(const std::filesystem::path& url);

// The file's path inside the package ("assets/media/segment-….mov"), both standardized first;
// the file name alone when the file lies outside the package.
std::string packageRelativePath(const std::filesystem::path& fileURL,
                                const std::filesystem::path& packageURL);

}  // namespace vexelo

#pragma once

#include <filesystem>

namespace vexelo {

// A file path in the one form the application compares paths in (the recent list, the request
// bus, the open editors): absolute against the working folder, with "." and ".." folded and no
// trailing separator. Symbolic links are not followed. Empty stays empty; a relative path stays
// relative when there is no working folder.
std::filesystem::path standardizedFileURL(const std::filesystem::path& url);

}  // namespace vexelo

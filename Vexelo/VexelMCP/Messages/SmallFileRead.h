#pragma once

// Reads the small files of the user's own folders that VexelMCP looks at (the endpoint file, the
// browser automation record): only a regular file, never waiting on a FIFO or a device, and at
// most a bound of bytes, so that a file someone put in their place costs a refusal, not a hang.

#include <cstddef>
#include <filesystem>
#include <string>
#include <variant>

namespace vexelo {

inline constexpr std::size_t smallFileReadLimit = 1024 * 1024;

struct SmallFileRefusal {
    // Why, in a few words after the file's name: "No such file or directory", "it is a FIFO, not
    // a regular file", "it is larger than 1048576 bytes".
    std::string reason;
    bool missing = false;
};

std::variant<std::string, SmallFileRefusal> readSmallFile(const std::filesystem::path& path,
                                                          std::size_t limit = smallFileReadLimit);

}  // namespace vexelo

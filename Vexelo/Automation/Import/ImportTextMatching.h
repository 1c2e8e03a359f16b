#pragma once

// Case-insensitive tests of recorded texts (application names, window titles, element labels)
// against the ASCII words the import looks for.

#include <string>
#include <string_view>

namespace vexelo {

inline std::string asciiLowercased(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lowered;
}

}  // namespace vexelo

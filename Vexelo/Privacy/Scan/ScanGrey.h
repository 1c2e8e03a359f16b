#pragma once

#include <cstdint>

namespace vexelo {

// The grey the scan reads a frame's pixel as (blue, green, red, alpha bytes): text and its
// background by their brightness, as the recogniser sees them.
inline std::uint8_t scanGrey(const std::uint8_t* bgra) {
    return static_cast<std::uint8_t>((29 * bgra[0] + 150 * bgra[1] + 77 * bgra[2]) >> 8);
}

}  // namespace vexelo

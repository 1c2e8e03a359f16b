#pragma once

// SHA-256 of the files the build makes, for the digests their manifest carries.

#include <cstdint>
#include <span>
#include <string>

namespace vexelo {

// Lower-case hexadecimal.
std::string sha256Hex(std::span<const std::uint8_t> bytes);

}  // namespace vexelo

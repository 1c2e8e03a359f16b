#pragma once

// Telling and converting the text encodings of files the user brings in.

#include <optional>
#include <string>
#include <string_view>

namespace vexelo {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUTF8(std::string_view bytes);

// UTF-16 bytes as UTF-8 text. A leading byte-order mark picks the byte order and is kept as
// U+FEFF; without one the bytes are big-endian. None for an odd length or a lone surrogate.
std::optional<std::string> utf8FromUTF16(std::string_view bytes);

}  // namespace vexelo

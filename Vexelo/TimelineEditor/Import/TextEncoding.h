#pragma once

// Telling and converting the text encodings of files the user brings in.

#include <optional>
#include <string>
#include <string_view>

#include "Vexelo/Foundation/UTF8.h"

namespace vexelo {

// UTF-16 bytes as UTF-8 text. A leading byte-order mark picks the byte order and is kept as
// U+FEFF; without one the bytes are big-endian. None for an odd length or a lone surrogate.
std::optional<std::string> utf8FromUTF16(std::string_view bytes);

}  // namespace vexelo

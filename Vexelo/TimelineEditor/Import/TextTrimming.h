#pragma once

// Trimming blank space (every Unicode space separator and the tab, but no line break) from UTF-8
// text; for white space and line breaks together, trimmedWhitespaceAndNewlines of the model.
// Bytes that are not valid UTF-8 are never trimmed.

#include <string_view>

namespace vexelo {

bool isUnicodeWhitespace(char32_t c);

// Drops white space (no line breaks) from both ends.
std::string_view trimmingWhitespace(std::string_view text);

}  // namespace vexelo

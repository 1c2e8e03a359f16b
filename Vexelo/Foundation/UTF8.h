#pragma once

// UTF-8 scalar decoding and encoding for the few places that walk text by code point.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vexelo {

struct UTF8Scalar {
    char32_t value;
    std::size_t length;  // bytes, 1 to 4
};

// The scalar whose sequence starts at byte `at` (below text.size()), or none where no well-formed
// sequence starts there: a continuation or invalid lead byte, a truncated or broken sequence, an
// overlong form, a surrogate or a value past U+10FFFF.
std::optional<UTF8Scalar> decodeUTF8Scalar(std::string_view text, std::size_t at);

// Appends the UTF-8 form of a scalar value.
void appendUTF8(std::string& out, char32_t scalar);

bool isValidUTF8(std::string_view text);

// The text with every byte that starts no well-formed sequence replaced by U+FFFD: for names
// from the file system, which are bytes in whatever encoding they were made in.
std::string validUTF8(std::string_view text);

// Latin-1 text (each byte one code point, as older X11 properties hold it) in UTF-8.
std::string latin1ToUTF8(std::string_view latin1);

// The first `count` user-perceived characters of UTF-8 text: a base character keeps its
// combining marks, variation selectors and emoji modifiers, emoji joined by a zero-width joiner
// and flag pairs stay whole, and CR LF counts as one.
std::string userPerceivedPrefix(std::string_view text, std::size_t count);
// How many user-perceived characters the text holds, by the same rules.
std::size_t userPerceivedLength(std::string_view text);

// The text without its leading and trailing whitespace and newlines (the Unicode separators
// included, with U+0009…U+000D and U+0085).
std::string trimmedWhitespaceAndNewlines(std::string_view text);
// The same, as a part of `text`: a check that finds nothing to trim allocates nothing.
std::string_view trimmedWhitespaceAndNewlinesView(std::string_view text);
// The byte length of the whitespace or newline character (as trimmed above) that starts at byte
// `at` (below text.size()), or 0 when another character starts there.
std::size_t whitespaceOrNewlineLength(std::string_view text, std::size_t at);

}  // namespace vexelo

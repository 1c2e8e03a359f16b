#pragma once

// Looks at JSON text without building a tree: what a server checks at its door before it hands
// outside input to a parser and to conversions that recurse once per nesting level.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vexelo {

// Deeper than any request, plan or file of ours, and shallow enough for every recursive walk to
// stay far from the end of a thread's stack.
inline constexpr std::size_t maximumJSONNestingDepth = 256;

// True when arrays and objects open deeper than `limit` levels anywhere in the text (brackets
// inside strings do not count). The text need not be valid JSON; one pass, no allocation.
bool jsonNestingExceeds(std::string_view text, std::size_t limit = maximumJSONNestingDepth);

// The text with every escaped surrogate that has no partner (a high one not followed by an
// escaped low one, or a low one on its own) written as \uFFFD, as text cut in the middle of a
// UTF-16 pair arrives; nothing when the text has none.
std::optional<std::string> withLoneSurrogateEscapesReplaced(std::string_view text);

// The text of the value of `key` in the object the text starts with, read member by member
// from the start without parsing the other values; nothing when the text is no object, or
// ends or goes wrong before that member's value is complete. For answering a request that was
// refused (too large, too deep) with its own id.
std::optional<std::string_view> jsonLeadingObjectMember(std::string_view text,
                                                        std::string_view key);

}  // namespace vexelo

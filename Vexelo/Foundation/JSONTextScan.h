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

// What the text shows of the member `key` of the object it starts with, read member by member
// from the start without parsing the other values: for answering a request that was refused
// (too large, too deep, malformed further on) with its own id.
struct JSONLeadingMember {
    // The key stands before the text ends or goes wrong.
    bool present = false;
    // The text of its value, when that is complete too.
    std::optional<std::string_view> value;
};
JSONLeadingMember jsonLeadingObjectMember(std::string_view text, std::string_view key);

}  // namespace vexelo

#pragma once

// Reads the members of a JSON object backwards from its closing brace, for the end of a line
// whose start is gone (a request too large to keep whole): the SDK clients write "id" last.

#include <optional>
#include <string_view>

namespace vexelo {

// The text of the value of the member `key` of the object the text ends with, read member by
// member from the end without parsing the other values; nothing when the text goes wrong or
// starts before the member is reached.
std::optional<std::string_view> jsonTrailingObjectMember(std::string_view text,
                                                         std::string_view key);

}  // namespace vexelo

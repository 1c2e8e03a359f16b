#pragma once

// Checks a tool call's arguments against the subset of JSON Schema the tool catalogue uses, and
// throws MCPToolArgumentError at the first violation: "<tool> <path><rule text>", where the path
// starts at "arguments" and grows by ".key" and "[index]".

#include <string>

#include "Vexelo/VexelMCP/Messages/MCPMessages.h"

namespace vexelo {

void validateJSONSchema(const JSONValue& value, const std::string& path,
                        const std::string& toolName, const JSONValue& schema);

}  // namespace vexelo

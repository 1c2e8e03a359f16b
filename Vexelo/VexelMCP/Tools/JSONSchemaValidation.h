#pragma once

// Checks a tool call's arguments against the subset of JSON Schema the tool catalogue uses, and
// throws MCPToolArgumentError at the first violation: "<tool> <path><rule text>", where the path
// starts at "arguments" and grows by ".key" and "[index]".

#include <cstddef>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "Vexelo/VexelMCP/Messages/MCPMessages.h"

namespace vexelo {

// For each "oneOf" of a schema whose alternatives name the one text their "type" property must
// be (a plan operation's shape, say), the alternatives by that text: a value whose "type" is an
// ASCII text is tried only against those that can match it, not against all ninety-odd. It
// refers into the schema, which must outlive it unchanged.
class JSONSchemaShapeIndex {
public:
    explicit JSONSchemaShapeIndex(const JSONValue& schema);

    // The alternatives of `oneOf` worth trying, in order, for a value whose "type" is the ASCII
    // text `type`; null when that "oneOf" is not indexed.
    const std::vector<std::size_t>* candidates(const JSONValue::Array& oneOf,
                                               const std::string& type) const;

private:
    struct Alternatives {
        std::map<std::string, std::vector<std::size_t>, std::less<>> byType;
        // Those without one ASCII text: tried whatever the value's type.
        std::vector<std::size_t> always;
    };
    void indexSchema(const JSONValue& schema);
    std::unordered_map<const JSONValue::Array*, Alternatives> m_oneOfs;
};

// `index`, when given, was built from `schema`.
void validateJSONSchema(const JSONValue& value, const std::string& path,
                        const std::string& toolName, const JSONValue& schema,
                        const JSONSchemaShapeIndex* index = nullptr);

}  // namespace vexelo

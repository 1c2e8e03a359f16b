/*
 * Walks a JSON value and its schema side by side and throws at the first keyword the value breaks,
 * so only one violation is ever reported. The validator calls itself for object members, array
 * elements and "allOf", and lengthens the path on the way down to a member or element. For
 * "oneOf", "anyOf" and "not" it goes through a helper that turns the throw into a yes or no, which
 * drops the inner message. An optional index, built from the same schema beforehand, cuts down the
 * "oneOf" alternatives that are tried. Small helpers read bounds and build the message texts.
 */
#include "Vexelo/VexelMCP/Tools/JSONSchemaValidation.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "Vexelo/Foundation/UTF8.h"

namespace vexelo {

namespace {

// The rule text brings its own leading space because it follows the path directly, as in
// "vexelo_ide_scroll arguments.lineDelta must be integer."
[[noreturn]] void violation(const std::string& toolName, const std::string& path,
                            const std::string& text) {
    throw MCPToolArgumentError(toolName + " " + path + text);
}

// Runs the full validation and takes a thrown MCPToolArgumentError as "no"; the text built for it
// is lost. Other exceptions pass through.
bool matches(const JSONValue& value, const std::string& path, const std::string& toolName,
             const JSONValue& schema, const JSONSchemaShapeIndex* index) {
    // An alternative that is not an object constrains nothing, so it counts as a match.
    if (!schema.asObject()) return true;
    try {
        validateJSONSchema(value, path, toolName, schema, index);
        return true;
    } catch (const MCPToolArgumentError&) {
        return false;
    }
}

// A count bound: the number truncated toward zero, clamped to what a size can hold.
std::size_t countBound(double bound) {
    // Written as a negation so that NaN also ends up as 0, along with zero and negative bounds.
    if (!(bound > 0)) return 0;
    // 9.0e18 lies below the largest long long, so the cast in countText cannot overflow.
    if (bound >= 9.0e18) return static_cast<std::size_t>(9.0e18);
    return static_cast<std::size_t>(std::trunc(bound));
}

// Prints the bound as it was compared: a limit of 2.7 is enforced as 2 and shown as "2".
std::string countText(double bound) {
    return std::to_string(static_cast<long long>(countBound(bound)));
}

// Sorted by code point: UTF-8 byte order is code-point order.
std::string joinedSorted(std::set<std::string> names) {
    std::string text;
    for (const auto& name : names) {
        if (!text.empty()) text += ", ";
        text += name;
    }
    return text;
}

// A type name not listed here puts no constraint on the value.
bool isOfType(const JSONValue& value, const std::string& type) {
    if (type == "string") return value.kind() == JSONValue::Kind::string;
    if (type == "number") return value.asNumber() && std::isfinite(*value.asNumber());
    if (type == "integer") {
        auto number = value.asNumber();
        // Whole-valued numbers count as integers however they were written: 3.0 passes, 3.5 does
        // not.
        return number && std::isfinite(*number) && *number == std::trunc(*number);
    }
    if (type == "boolean") return value.kind() == JSONValue::Kind::boolean;
    if (type == "object") return value.kind() == JSONValue::Kind::object;
    if (type == "array") return value.kind() == JSONValue::Kind::array;
    return true;
}

// Lists text and number members only. Members of other kinds are left out of the message, though
// the "enum" check still compares against them.
std::string enumList(const JSONValue::Array& members) {
    std::string text;
    for (const auto& member : members) {
        std::string item;
        if (const std::string* s = member.asString())
            item = *s;
        else if (auto number = member.asNumber())
            item = renderedNumber(*number);
        else
            continue;
        if (!text.empty()) text += ", ";
        text += item;
    }
    return text;
}

bool isASCIIText(const std::string& text) {
    // The cast matters where char is signed: a byte such as 0xC3 would be negative there and pass
    // as below 0x80.
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The one text an alternative's "type" property must equal, when it names exactly one.
const std::string* requiredTypeText(const JSONValue& member) {
    const JSONValue* properties = member.member("properties");
    const JSONValue* property = properties ? properties->member("type") : nullptr;
    const JSONValue* allowed = property ? property->member("enum") : nullptr;
    const JSONValue::Array* values = allowed ? allowed->asArray() : nullptr;
    // With two or more allowed texts the alternative cannot be filed under one of them, so it goes
    // to the list that is tried for every value.
    if (!values || values->size() != 1) return nullptr;
    return values->front().asString();
}

// Gives nothing for a keyword that is absent or not a number, and the caller then skips that rule.
std::optional<double> numberKeyword(const JSONValue& schema, const char* key) {
    const JSONValue* value = schema.member(key);
    return value ? value->asNumber() : std::nullopt;
}

}  // namespace

JSONSchemaShapeIndex::JSONSchemaShapeIndex(const JSONValue& schema) {
    indexSchema(schema);
}

// Descends through every member and element, not just schema keywords, so a "oneOf" at any depth
// is found, including those nested inside alternatives.
void JSONSchemaShapeIndex::indexSchema(const JSONValue& schema) {
    if (const JSONValue::Array* elements = schema.asArray()) {
        for (const JSONValue& element : *elements) indexSchema(element);
        return;
    }
    const JSONValue::Object* members = schema.asObject();
    if (!members) return;
    if (const JSONValue* oneOf = schema.member("oneOf"); oneOf && oneOf->asArray()) {
        Alternatives alternatives;
        const JSONValue::Array& list = *oneOf->asArray();
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string* type = list[i].asObject() ? requiredTypeText(list[i]) : nullptr;
            // Another text may be canonically equivalent to an ASCII one: such alternatives are
            // always tried.
            if (type && isASCIIText(*type))
                alternatives.byType[*type].push_back(i);
            else
                alternatives.always.push_back(i);
        }
        // Keyed by the address of the array, not by its content, so a lookup must pass the very
        // array that lies inside the indexed schema.
        m_oneOfs.emplace(&list, std::move(alternatives));
    }
    for (const auto& [key, member] : *members) indexSchema(member);
}

const std::vector<std::size_t>* JSONSchemaShapeIndex::candidates(const JSONValue::Array& oneOf,
                                                                 const std::string& type) const {
    const auto found = m_oneOfs.find(&oneOf);
    if (found == m_oneOfs.end()) return nullptr;
    // Reused by every call on the thread, so the returned pointer holds good only until the next
    // call on that thread.
    thread_local std::vector<std::size_t> merged;
    merged.clear();
    if (const auto typed = found->second.byType.find(type); typed != found->second.byType.end())
        merged = typed->second;
    merged.insert(merged.end(), found->second.always.begin(), found->second.always.end());
    // The two lists interleave: typed {4} and always {1, 6} join as 4, 1, 6 and must come out as
    // 1, 4, 6. No position occurs twice, since each went into just one list.
    std::sort(merged.begin(), merged.end());
    return &merged;
}

// The order of the checks decides which message a caller sees: combinators come first, then
// "const", "type" and "enum", then the rules for the value's kind. A call that breaks a "oneOf"
// and also lacks a required field is told about the shape.
void validateJSONSchema(const JSONValue& value, const std::string& path,
                        const std::string& toolName, const JSONValue& schema,
                        const JSONSchemaShapeIndex* index) {
    if (!schema.asObject()) return;

    // Members are validated directly, not through matches, so the message of the broken rule
    // itself reaches the caller.
    if (const JSONValue* allOf = schema.member("allOf"); allOf && allOf->asArray())
        for (const auto& member : *allOf->asArray())
            if (member.asObject()) validateJSONSchema(value, path, toolName, member, index);

    if (const JSONValue* oneOf = schema.member("oneOf"); oneOf && oneOf->asArray()) {
        const JSONValue::Array& members = *oneOf->asArray();
        const JSONValue* typeMember = value.asObject() ? value.member("type") : nullptr;
        const std::string* type = typeMember ? typeMember->asString() : nullptr;
        // A value whose "type" names its shape is tried against the alternatives that can take
        // that text; the others fail at their "type" property whatever else the value holds.
        const std::vector<std::size_t>* candidates =
            index && type && isASCIIText(*type) ? index->candidates(members, *type) : nullptr;
        // Counts all matches instead of stopping at the first, because two matching alternatives
        // are refused just as none is.
        int matched = 0;
        if (candidates) {
            // Copied because validating an alternative may reach a nested "oneOf", whose lookup
            // clears the shared vector behind the pointer.
            const std::vector<std::size_t> tried = *candidates;
            for (const std::size_t i : tried)
                if (matches(value, path, toolName, members[i], index)) ++matched;
        } else {
            for (const auto& member : members)
                if (matches(value, path, toolName, member, index)) ++matched;
        }
        if (matched != 1) violation(toolName, path, " must match exactly one allowed shape.");
    }

    // An empty "anyOf" refuses every value, as no member can match.
    if (const JSONValue* anyOf = schema.member("anyOf"); anyOf && anyOf->asArray()) {
        const auto& members = *anyOf->asArray();
        bool any = std::any_of(members.begin(), members.end(), [&](const JSONValue& member) {
            return matches(value, path, toolName, member, index);
        });
        if (!any) violation(toolName, path, " does not match any allowed shape.");
    }

    if (const JSONValue* forbidden = schema.member("not"); forbidden && forbidden->asObject())
        if (matches(value, path, toolName, *forbidden, index))
            violation(toolName, path, " matches a disallowed shape.");

    if (const JSONValue* constant = schema.member("const"); constant && !(value == *constant))
        violation(toolName, path, " must equal the required constant.");

    if (const JSONValue* type = schema.member("type"); type && type->asString())
        if (!isOfType(value, *type->asString()))
            violation(toolName, path, " must be " + *type->asString() + ".");

    if (const JSONValue* allowed = schema.member("enum"); allowed && allowed->asArray()) {
        const auto& members = *allowed->asArray();
        if (std::find(members.begin(), members.end(), value) == members.end())
            violation(toolName, path, " must be one of: " + enumList(members) + ".");
    }

    // Chosen by the kind of the value, not by the schema's "type": "minLength" in a schema without
    // "type" has no effect on a number.
    switch (value.kind()) {
        case JSONValue::Kind::string:
            // The length is what userPerceivedLength counts, not the number of bytes.
            if (auto bound = numberKeyword(schema, "minLength"))
                if (userPerceivedLength(*value.asString()) < countBound(*bound))
                    violation(toolName, path,
                              " must contain at least " + countText(*bound) + " characters.");
            break;
        case JSONValue::Kind::number: {
            const double number = *value.asNumber();
            // "minimum" and "maximum" include the bound, "exclusiveMinimum" does not: with a bound
            // of 0, the value 0 passes the first and fails the last.
            if (auto bound = numberKeyword(schema, "minimum"); bound && number < *bound)
                violation(toolName, path, " must be at least " + renderedNumber(*bound) + ".");
            if (auto bound = numberKeyword(schema, "exclusiveMinimum"); bound && number <= *bound)
                violation(toolName, path, " must be greater than " + renderedNumber(*bound) + ".");
            if (auto bound = numberKeyword(schema, "maximum"); bound && number > *bound)
                violation(toolName, path, " must be at most " + renderedNumber(*bound) + ".");
            break;
        }
        case JSONValue::Kind::object: {
            const auto& members = *value.asObject();
            if (const JSONValue* required = schema.member("required");
                required && required->asArray()) {
                // Gathers all missing names before throwing: a frame holding only x and y is told
                // "height, width" in one message.
                std::set<std::string> missing;
                for (const auto& name : *required->asArray())
                    if (const std::string* key = name.asString(); key && !members.count(*key))
                        missing.insert(*key);
                if (!missing.empty())
                    violation(toolName, path,
                              " is missing required field(s): " + joinedSorted(missing) + ".");
            }
            const JSONValue* properties = schema.member("properties");
            // Null when the schema describes no properties; with "additionalProperties" false
            // every key is then unknown.
            const JSONValue::Object* described = properties ? properties->asObject() : nullptr;
            if (const JSONValue* additional = schema.member("additionalProperties");
                additional && additional->asBool() == false) {
                std::set<std::string> unknown;
                for (const auto& [key, member] : members)
                    if (!described || !described->count(key)) unknown.insert(key);
                if (!unknown.empty())
                    violation(toolName, path,
                              " contains unknown field(s): " + joinedSorted(unknown) + ".");
            }
            // Goes over the members the value has, so an optional property that is absent is not
            // checked.
            if (described)
                for (const auto& [key, member] : members)
                    if (auto entry = described->find(key);
                        entry != described->end() && entry->second.asObject())
                        validateJSONSchema(member, path + "." + key, toolName, entry->second,
                                           index);
            break;
        }
        case JSONValue::Kind::array: {
            const auto& elements = *value.asArray();
            if (auto bound = numberKeyword(schema, "minItems");
                bound && elements.size() < countBound(*bound))
                violation(toolName, path,
                          " must contain at least " + countText(*bound) + " items.");
            if (auto bound = numberKeyword(schema, "maxItems");
                bound && elements.size() > countBound(*bound))
                violation(toolName, path, " must contain at most " + countText(*bound) + " items.");
            // Each element gets its index in the path, as in "arguments.slots[1].windowID".
            if (const JSONValue* items = schema.member("items"); items && items->asObject())
                for (std::size_t i = 0; i < elements.size(); ++i)
                    validateJSONSchema(elements[i], path + "[" + std::to_string(i) + "]", toolName,
                                       *items, index);
            break;
        }
        case JSONValue::Kind::boolean:
        case JSONValue::Kind::null:
            break;
    }
}

}  // namespace vexelo

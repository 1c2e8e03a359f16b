/*
 * Translates the MCP and bridge message records to and from JSONValue, checking shape and kinds on
 * the way in. Each fromJSON first requires an object, then pulls its members through the shared
 * helpers, which throw JSONReadError naming the record and, for a bad member, the key. Members a
 * record does not know are ignored. A null member reads as a missing one, while the writers leave
 * out optional fields that are unset.
 */
#include "Vexelo/VexelMCP/Messages/MCPMessages.h"

#include <cmath>

namespace vexelo {

namespace {

// Returns a reference into value, so the caller's value has to outlive its use. The record name
// serves just for the error text.
const JSONValue::Object& recordObject(const JSONValue& value, const char* record) {
    const auto* members = value.asObject();
    if (!members) throw JSONReadError(std::string(record) + " must be a JSON object.");
    return *members;
}

// Treats null and missing alike, and the other helpers build on it: {"id": null} reads as having
// no id, and a required member that is null is reported as missing.
const JSONValue* presentMember(const JSONValue::Object& members, const char* key) {
    auto found = members.find(key);
    if (found == members.end() || found->second.isNull()) return nullptr;
    return &found->second;
}

std::string requiredText(const JSONValue::Object& members, const char* key, const char* record) {
    const JSONValue* value = presentMember(members, key);
    if (!value) throw JSONReadError(std::string(record) + " is missing \"" + key + "\".");
    if (const std::string* text = value->asString()) return *text;
    throw JSONReadError(std::string(record) + ": \"" + key + "\" must be a string.");
}

// Absence is allowed but a wrong kind is not: a number under the key throws instead of being
// dropped.
std::optional<std::string> optionalText(const JSONValue::Object& members, const char* key,
                                        const char* record) {
    const JSONValue* value = presentMember(members, key);
    if (!value) return std::nullopt;
    if (const std::string* text = value->asString()) return *text;
    throw JSONReadError(std::string(record) + ": \"" + key + "\" must be a string.");
}

// Accepts a value of whatever kind and copies it, so the record does not depend on the parsed
// tree.
std::optional<JSONValue> optionalValue(const JSONValue::Object& members, const char* key) {
    const JSONValue* value = presentMember(members, key);
    return value ? std::optional<JSONValue>(*value) : std::nullopt;
}

// A whole number within [low, high]; a fraction, another kind or a number out of range fails.
double requiredWholeNumber(const JSONValue::Object& members, const char* key, const char* record,
                           double low, double high) {
    const JSONValue* value = presentMember(members, key);
    if (!value) throw JSONReadError(std::string(record) + " is missing \"" + key + "\".");
    auto number = value->asNumber();
    // Both bounds are inclusive. NaN fails the truncation comparison because it is unequal to
    // itself, and an infinity passes that but fails a bound.
    if (!number || *number != std::trunc(*number) || *number < low || *number > high)
        throw JSONReadError(std::string(record) + ": \"" + key + "\" must be a whole number from " +
                            renderedNumber(low) + " to " + renderedNumber(high) + ".");
    return *number;
}

// -2^63 and the largest double below 2^63, both exact.
constexpr double int64Low = -9223372036854775808.0;
// Doubles just below 2^63 are 1024 apart, so this is 2^63 - 1024. A bound of 2^63 - 1 would round
// up to 2^63 and let through a value that overflows the cast to int64.
constexpr double int64High = 9223372036854774784.0;

// Serves the MCP and the bridge error alike; the type needs a code and a message field. Both
// members are required, so an error object without a message rejects the whole response.
template <class Error>
Error readError(const JSONValue& value, const char* record) {
    const auto& members = recordObject(value, record);
    Error error;
    // The range check runs before the cast, since converting an out-of-range double to an integer
    // is undefined. A code of -32601 passes, and 1.5 is refused.
    error.code = static_cast<std::int64_t>(
        requiredWholeNumber(members, "code", record, int64Low, int64High));
    error.message = requiredText(members, "message", record);
    return error;
}

template <class Error>
JSONValue writeError(const Error& error) {
    // The code travels as a double, so it is exact up to 2^53 in magnitude.
    return JSONValue(JSONValue::Object{{"code", JSONValue(static_cast<double>(error.code))},
                                       {"message", JSONValue(error.message)}});
}

}  // namespace

MCPRequest MCPRequest::fromJSON(const JSONValue& value) {
    const auto& members = recordObject(value, "MCP request");
    MCPRequest request;
    // Optional in a request, although MCPResponse::fromJSON insists on the same member.
    request.jsonrpc = optionalText(members, "jsonrpc", "MCP request");
    // The id keeps its JSON kind, so a number or a string can be echoed back as it came.
    request.id = optionalValue(members, "id");
    request.method = requiredText(members, "method", "MCP request");
    request.params = optionalValue(members, "params");
    return request;
}

JSONValue MCPRequest::toJSON() const {
    JSONValue::Object members{{"method", JSONValue(method)}};
    if (jsonrpc) members["jsonrpc"] = *jsonrpc;
    // Tests whether the optional is set, not whether its value is null: an id set in code to a
    // JSON null is written as "id":null.
    if (id) members["id"] = *id;
    if (params) members["params"] = *params;
    return JSONValue(std::move(members));
}

// Leaves error unset. The result is set even when it is a JSON null, so toJSON still writes
// "result":null.
MCPResponse MCPResponse::success(std::optional<JSONValue> id, JSONValue result) {
    MCPResponse response;
    response.id = std::move(id);
    response.result = std::move(result);
    return response;
}

// Leaves result unset, so the written response carries an error and no result.
MCPResponse MCPResponse::failure(std::optional<JSONValue> id, std::int64_t code,
                                 std::string message) {
    MCPResponse response;
    response.id = std::move(id);
    response.error = MCPError{code, std::move(message)};
    return response;
}

MCPResponse MCPResponse::fromJSON(const JSONValue& value) {
    const auto& members = recordObject(value, "MCP response");
    MCPResponse response;
    response.jsonrpc = requiredText(members, "jsonrpc", "MCP response");
    response.id = optionalValue(members, "id");
    // A null result reads as no result, so a success whose result is null comes back with neither
    // result nor error. Nothing here demands exactly one of the two.
    response.result = optionalValue(members, "result");
    if (const JSONValue* error = presentMember(members, "error"))
        response.error = readError<MCPError>(*error, "MCP error");
    return response;
}

JSONValue MCPResponse::toJSON() const {
    JSONValue::Object members{{"jsonrpc", JSONValue(jsonrpc)}};
    if (id) members["id"] = *id;
    if (result) members["result"] = *result;
    if (error) members["error"] = writeError(*error);
    return JSONValue(std::move(members));
}

// Writes all four members unconditionally, so an id or params holding null appears as null instead
// of being left out.
JSONValue MCPClientRequest::toJSON() const {
    return JSONValue(JSONValue::Object{{"jsonrpc", JSONValue(jsonrpc)},
                                       {"id", id},
                                       {"method", JSONValue(method)},
                                       {"params", params}});
}

BridgeRequest BridgeRequest::fromJSON(const JSONValue& value) {
    const auto& members = recordObject(value, "Bridge request");
    BridgeRequest request;
    // Unlike the id of an MCP request, this one has to be a string; a numeric id is rejected.
    request.id = requiredText(members, "id", "Bridge request");
    request.token = requiredText(members, "token", "Bridge request");
    request.method = requiredText(members, "method", "Bridge request");
    request.params = optionalValue(members, "params");
    return request;
}

JSONValue BridgeRequest::toJSON() const {
    JSONValue::Object members{
        {"id", JSONValue(id)}, {"token", JSONValue(token)}, {"method", JSONValue(method)}};
    if (params) members["params"] = *params;
    return JSONValue(std::move(members));
}

// Writes the members in a fixed order: id, token, method, then params if set. Going through toJSON
// would sort them by key and put the token last. For id "1", token "t" and method "m" the text is
// {"id":"1","token":"t","method":"m"}. No newline is added, and params holding a number that is
// not finite make it throw JSONWriteError.
std::string BridgeRequest::lineText() const {
    std::string line = "{\"id\":";
    JSONValue(id).appendCompactText(line);
    line += ",\"token\":";
    JSONValue(token).appendCompactText(line);
    line += ",\"method\":";
    JSONValue(method).appendCompactText(line);
    if (params) {
        line += ",\"params\":";
        params->appendCompactText(line);
    }
    line += '}';
    return line;
}

BridgeResponse BridgeResponse::fromJSON(const JSONValue& value) {
    const auto& members = recordObject(value, "Bridge response");
    BridgeResponse response;
    // Every member is optional here, so an empty object is accepted and yields a response with
    // nothing set.
    response.id = optionalText(members, "id", "Bridge response");
    response.result = optionalValue(members, "result");
    if (const JSONValue* error = presentMember(members, "error"))
        response.error = readError<BridgeError>(*error, "Bridge error");
    return response;
}

JSONValue BridgeResponse::toJSON() const {
    JSONValue::Object members;
    if (id) members["id"] = *id;
    if (result) members["result"] = *result;
    // Result and error are written independently, so whichever of them are set appear.
    if (error) members["error"] = writeError(*error);
    return JSONValue(std::move(members));
}

BridgeDescriptor BridgeDescriptor::fromJSON(const JSONValue& value) {
    const auto& members = recordObject(value, "agent-bridge.json");
    BridgeDescriptor descriptor;
    descriptor.host = requiredText(members, "host", "agent-bridge.json");
    // The range is checked before narrowing to 16 bits: 70000 is refused instead of wrapping to
    // 4464. Port 0 is accepted.
    descriptor.port = static_cast<std::uint16_t>(
        requiredWholeNumber(members, "port", "agent-bridge.json", 0, 65535));
    descriptor.token = requiredText(members, "token", "agent-bridge.json");
    // An absent or null display or xauthority stays unset, while an empty string counts as present
    // and is kept.
    descriptor.display = optionalText(members, "display", "agent-bridge.json");
    descriptor.xauthority = optionalText(members, "xauthority", "agent-bridge.json");
    return descriptor;
}

JSONValue BridgeDescriptor::toJSON() const {
    JSONValue::Object members{{"host", JSONValue(host)},
                              {"port", JSONValue(static_cast<double>(port))},
                              {"token", JSONValue(token)}};
    // Left out when unset, so reading the written record back gives an unset field again.
    if (display) members["display"] = JSONValue(*display);
    if (xauthority) members["xauthority"] = JSONValue(*xauthority);
    return JSONValue(std::move(members));
}

}  // namespace vexelo

#pragma once

// The records the MCP server reads and writes: the JSON-RPC messages exchanged with the agent's
// client, the agent bridge's request and response lines, and the bridge's endpoint file. Reading
// ignores keys a record does not name; a required key that is missing or of the wrong kind fails
// the whole record (JSONReadError); an optional key that is missing or null reads as absent.
// Writing leaves absent optional fields out.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "Vexelo/VexelMCP/Messages/JSONValue.h"

namespace vexelo {

// The program's general error; its description is exactly its message.
class MCPRuntimeError : public std::runtime_error {
public:
    explicit MCPRuntimeError(const std::string& message) : std::runtime_error(message) {}
};

// A tool's arguments failed their schema, or a tool's own argument or file check failed.
class MCPToolArgumentError : public std::runtime_error {
public:
    explicit MCPToolArgumentError(const std::string& message) : std::runtime_error(message) {}
};

struct MCPRequest {
    std::optional<std::string> jsonrpc;
    std::optional<JSONValue> id;
    std::string method;
    std::optional<JSONValue> params;

    static MCPRequest fromJSON(const JSONValue& value);
    JSONValue toJSON() const;
};

struct MCPResponse {
    struct MCPError {
        std::int64_t code = 0;
        std::string message;
    };

    std::string jsonrpc = "2.0";
    std::optional<JSONValue> id;
    std::optional<JSONValue> result;
    std::optional<MCPError> error;

    static MCPResponse success(std::optional<JSONValue> id, JSONValue result);
    static MCPResponse failure(std::optional<JSONValue> id, std::int64_t code, std::string message);

    static MCPResponse fromJSON(const JSONValue& value);
    JSONValue toJSON() const;
};

// A request the server sends to the client; every field is written, null included.
struct MCPClientRequest {
    std::string jsonrpc = "2.0";
    JSONValue id;
    std::string method;
    JSONValue params;

    JSONValue toJSON() const;
};

struct BridgeRequest {
    std::string id;
    std::string token;
    std::string method;
    std::optional<JSONValue> params;

    static BridgeRequest fromJSON(const JSONValue& value);
    JSONValue toJSON() const;
    // One compact line without its line feed, members in the order id, token, method, params:
    // the bridge judges a long line of a new connection by its head, where the token must be.
    std::string lineText() const;
};

struct BridgeResponse {
    struct BridgeError {
        std::int64_t code = 0;
        std::string message;
    };

    std::optional<std::string> id;
    std::optional<JSONValue> result;
    std::optional<BridgeError> error;

    static BridgeResponse fromJSON(const JSONValue& value);
    JSONValue toJSON() const;
};

// The content of "agent-bridge.json".
struct BridgeDescriptor {
    std::string host;
    std::uint16_t port = 0;
    std::string token;
    // The application's X display and its access cookie's file, when it published them.
    std::optional<std::string> display;
    std::optional<std::string> xauthority;

    static BridgeDescriptor fromJSON(const JSONValue& value);
    JSONValue toJSON() const;
    bool operator==(const BridgeDescriptor&) const = default;
};

}  // namespace vexelo

#pragma once

// One request line of the agent bridge and the one answer line to it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Vexelo/Model/VexelJSONValue.h"

namespace vexelo {

struct VexelAgentBridgeRequest {
    std::optional<std::string> id;
    std::string token;
    std::string method;
    // As parsed, null when the request had none: converted by `paramsValue` only once the token
    // has been compared, so nothing walks a stranger's parameters.
    JSON params;

    // Nothing when the line is not a request: nested deeper than maximumJSONNestingDepth, not a
    // JSON object, "token" or "method" missing or not a string, or an "id" that is neither a
    // string nor null.
    static std::optional<VexelAgentBridgeRequest> decode(std::string_view line);
    // Absent when the request had none or null.
    std::optional<VexelJSONValue> paramsValue() const;
    std::string encode() const;
};

namespace VexelAgentBridgeCodes {
inline constexpr std::int64_t invalidJSON = -32700;
inline constexpr std::int64_t invalidToken = -32001;
inline constexpr std::int64_t methodFailed = -32000;
inline constexpr std::int64_t encodingFailed = -32603;
}  // namespace VexelAgentBridgeCodes

inline constexpr std::string_view invalidJSONRequestMessage = "Invalid JSON request.";
inline constexpr std::string_view invalidBridgeTokenMessage = "Invalid Vexelo bridge token.";
// The lines a peer gets before the bridge closes its connection.
inline constexpr std::string_view bridgeBusyLine =
    R"({"error":{"code":-32000,"message":"The Vexelo agent bridge is busy. Try again in a moment."}})";
inline constexpr std::string_view requestTooLargeLine =
    R"({"error":{"code":-32700,"message":"The request is too large for the Vexelo agent bridge."}})";
// What goes out when an answer cannot be encoded.
inline constexpr std::string_view encodingFailedLine =
    R"({"error":{"code":-32603,"message":"Encoding failed"}})";

// Compact one-line answers, without the line feed.
std::string encodeBridgeResult(const std::optional<std::string>& id, const VexelJSONValue& result);
// `resultText` is one compact JSON text.
std::string encodeBridgeResultText(const std::optional<std::string>& id,
                                   const std::string& resultText);
std::string encodeBridgeError(const std::optional<std::string>& id, std::int64_t code,
                              const std::string& message);

}  // namespace vexelo

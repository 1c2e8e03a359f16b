/*
 * Turns a line of text into a request and a request into a line, and writes the answer lines.
 * Decoding meets malformed JSON with an empty result rather than an exception, and keeps the
 * parameters as parsed until they are asked for. Results end in one text-joining step, whether
 * they start as a value or as finished JSON text; errors are built as a small tree.
 */
#include "Vexelo/Agent/Bridge/VexelAgentBridgeMessages.h"

#include "Vexelo/Agent/Bridge/VexelAgentDispatchTypes.h"
#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/JSONTextScan.h"

namespace vexelo {

std::optional<VexelAgentBridgeRequest> VexelAgentBridgeRequest::decode(std::string_view line) {
    // The depth is checked on the raw text, so a line nested too deeply is refused before a tree
    // is built for it.
    if (jsonNestingExceeds(line)) return std::nullopt;
    JSON json = JSON::parse(line.begin(), line.end(), nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    VexelAgentBridgeRequest request;
    const auto token = json.find("token");
    const auto method = json.find("method");
    if (token == json.end() || !token->is_string()) return std::nullopt;
    if (method == json.end() || !method->is_string()) return std::nullopt;
    request.token = token->get<std::string>();
    request.method = method->get<std::string>();
    if (const auto id = json.find("id"); id != json.end() && !id->is_null()) {
        if (!id->is_string()) return std::nullopt;
        request.id = id->get<std::string>();
    }
    if (const auto params = json.find("params"); params != json.end())
        request.params = std::move(*params);
    return request;
}

std::optional<VexelJSONValue> VexelAgentBridgeRequest::paramsValue() const {
    if (params.is_null()) return std::nullopt;
    return VexelJSONValue::fromJSON(JSONReader(params));
}

std::string VexelAgentBridgeRequest::encode() const {
    JSON json = JSON::object();
    if (id) json["id"] = *id;
    json["token"] = token;
    json["method"] = method;
    if (!params.is_null()) json["params"] = params;
    // Strict, unlike the answers below: text that is not valid UTF-8 throws here, where they put a
    // replacement character in its place.
    return json.dump();
}

std::string encodeBridgeResult(const std::optional<std::string>& id, const VexelJSONValue& result) {
    try {
        // The result's text goes straight into the line, without a copy of its tree.
        return encodeBridgeResultText(
            id, result.toJSON().dump(-1, ' ', false, JSON::error_handler_t::replace));
    } catch (const std::exception&) {
        return std::string(encodingFailedLine);
    }
}

std::string encodeBridgeResultText(const std::optional<std::string>& id,
                                   const std::string& resultText) {
    // Joined by hand: id "7" and text [1,2] give {"id":"7","result":[1,2]}. The text goes in
    // unchecked, so a line feed in it would split the answer.
    std::string line = "{";
    if (id)
        line += "\"id\":" + JSON(*id).dump(-1, ' ', false, JSON::error_handler_t::replace) + ",";
    line += "\"result\":";
    line += resultText;
    line += '}';
    return line;
}

VexelJSONValue VexelAgentDispatchOutcome::resultValue() const {
    // The encoded text wins when both forms are set; an outcome with neither, such as one holding
    // only an error, reads as null.
    if (encodedResult) return VexelJSONValue::fromJSON(JSONReader(parseJSONText(*encodedResult)));
    return result.value_or(VexelJSONValue::null());
}

std::string encodeBridgeError(const std::optional<std::string>& id, std::int64_t code,
                              const std::string& message) {
    JSON json = JSON::object();
    if (id) json["id"] = *id;
    json["error"] = JSON{{"code", code}, {"message", message}};
    return json.dump(-1, ' ', false, JSON::error_handler_t::replace);
}

}  // namespace vexelo

/*
 * Turns one request into a log line and an echo reply, keeping no state between calls. Both
 * results treat a missing request and a request without a message alike.
 */
#include "Vexelo/NativeHost/SafariWebExtensionHandler.h"

#include <nlohmann/json.hpp>

#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Foundation/Uuid.h"

namespace vexelo {

namespace {

const Logger& handlerLog() {
    static const Logger logger("SafariWebExtensionHandler");
    return logger;
}

std::string profileText(const std::optional<NativeExtensionRequest>& request) {
    if (!request || !request->profile) return "none";
    // The profile is logged as the parsed UUID writes itself, not as the text that was received.
    const auto uuid = Uuid::fromString(*request->profile);
    return uuid ? uuid->uuidString() : "none";
}

}  // namespace

std::string SafariWebExtensionHandler::logLine(
    const std::optional<NativeExtensionRequest>& request) {
    // Bytes that are not valid UTF-8 are replaced in the dump, which would otherwise throw.
    const std::string message =
        request && request->message
            ? request->message->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
            : "(null)";
    return "Received message from browser.runtime.sendNativeMessage: " + message +
           " (profile: " + profileText(request) + ")";
}

nlohmann::json SafariWebExtensionHandler::beginRequest(
    const std::optional<NativeExtensionRequest>& request) const {
    handlerLog().notice("{}", logLine(request));
    nlohmann::json reply = nlohmann::json::object();
    reply["echo"] = request && request->message ? *request->message : nlohmann::json();
    return reply;
}

}  // namespace vexelo

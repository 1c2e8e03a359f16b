#pragma once

// The native half of the browser-telemetry extension: every message the extension sends with
// `runtime.sendNativeMessage` is answered with its echo and logged once. Nothing is forwarded;
// browser events reach the application over its loopback browser bridge.

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace vexelo {

// One native message as the host read it. `message` is absent when the frame held no JSON
// value; `profile` is the browser profile's UUID text when the browser names one.
struct NativeExtensionRequest {
    std::optional<nlohmann::json> message;
    std::optional<std::string> profile;
};

class SafariWebExtensionHandler {
public:
    // The reply {"echo": message}, with null when there is no request or no message. Logs
    // "Received message from browser.runtime.sendNativeMessage: … (profile: …)".
    nlohmann::json beginRequest(const std::optional<NativeExtensionRequest>& request) const;

    // The log line's text, with "(null)" for an absent message and "none" for an absent or
    // malformed profile.
    static std::string logLine(const std::optional<NativeExtensionRequest>& request);
};

}  // namespace vexelo

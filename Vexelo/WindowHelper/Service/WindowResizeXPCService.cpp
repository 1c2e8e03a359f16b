/*
 * Answers the helper's calls by running each on a new window system and service, then packing the
 * result as JSON. A WindowResizeHelperError goes back as a failure inside the data, so the caller
 * gets its code and details; other exceptions are caught further out. replyLine is the way in from
 * the socket: it unpacks a line, picks the call by name and packs the reply again. The trust state
 * is the one thing that calls of the same object share and change.
 */
#include "Vexelo/WindowHelper/Service/WindowResizeXPCService.h"

#include "Vexelo/Foundation/Coding.h"

namespace vexelo {

WindowResizeXPCService::WindowResizeXPCService(SystemFactory systems)
    : m_systems(std::move(systems)) {}

const Logger& WindowResizeXPCService::logger() {
    // A function-local static is built once, on first use, even when several threads arrive
    // together.
    static const Logger xpc("Vexelo.WindowResizeHelper.XPC");
    return xpc;
}

namespace {

// This and errorReply set exactly one of the reply's two fields, and replyLine passes on whichever
// is set.
WindowHelperReply dataReply(std::string data) {
    return {std::move(data), std::nullopt};
}

WindowHelperReply errorReply(const std::string& sentence, const std::string& description) {
    // Each error text is logged where it is made, so callers need not log it again.
    WindowResizeXPCService::logger().error("{}{}", sentence, description);
    return {std::nullopt, sentence + description};
}

}  // namespace

WindowHelperReply WindowResizeXPCService::requestAccessibilityAccess() {
    try {
        // Declared before the service that works on it: locals are destroyed in reverse order, so
        // the system outlives the service.
        const auto system = m_systems();
        WindowResizeHelperService service(*system, m_trust);
        try {
            service.requireAccessibilityTrust();
        } catch (const WindowResizeHelperError& error) {
            // The encoding has a try of its own. A throw from inside this handler would otherwise
            // reach the outer catch and be described as a failed request for access.
            try {
                return dataReply(
                    windowHelperMessageText(WindowHelperActionResponse{error.failure()}));
            } catch (const std::exception& e) {
                return errorReply("Failed to encode helper accessibility error response: ",
                                  e.what());
            }
        }
        return dataReply(windowHelperMessageText(WindowHelperActionResponse{}));
    } catch (const std::exception& e) {
        return errorReply("Failed to request helper accessibility access: ", e.what());
    }
}

WindowHelperReply WindowResizeXPCService::resizeWindow(std::string_view data) {
    try {
        // Decoding comes first, so a malformed text is answered without making a window system.
        const auto request = decodeJSONText<WindowResizeRequest>(data);
        const auto system = m_systems();
        WindowResizeHelperService service(*system, m_trust);
        try {
            WindowResizeResponse response;
            response.outcome = service.resize(request);
            return dataReply(windowHelperMessageText(response));
        } catch (const WindowResizeHelperError& error) {
            try {
                // A fresh response, so only the failure is filled in and no outcome goes with it.
                WindowResizeResponse response;
                response.failure = error.failure();
                return dataReply(windowHelperMessageText(response));
            } catch (const std::exception& e) {
                return errorReply("Failed to encode helper error response: ", e.what());
            }
        }
    } catch (const std::exception& e) {
        // Unlike revealWindow, which answers with an error text here, this sends a proper response
        // with the invalidRequest code and the exception's message in its debug field.
        logger().error("Failed to decode helper request: {}", e.what());
        try {
            WindowResizeFailure failure;
            failure.code = WindowResizeFailureCode::invalidRequest;
            failure.debug = std::string("stage=request-decode ") + e.what();
            WindowResizeResponse response;
            response.failure = failure;
            return dataReply(windowHelperMessageText(response));
        } catch (const std::exception& encoding) {
            return errorReply("Failed to encode invalid-request response: ", encoding.what());
        }
    }
}

WindowHelperReply WindowResizeXPCService::revealWindow(std::string_view data) {
    try {
        // The same request type as for a resize, though reveal itself reads no preset and no
        // target frame.
        const auto request = decodeJSONText<WindowResizeRequest>(data);
        const auto system = m_systems();
        WindowResizeHelperService service(*system, m_trust);
        try {
            service.reveal(request);
            return dataReply(windowHelperMessageText(WindowHelperActionResponse{}));
        } catch (const WindowResizeHelperError& error) {
            try {
                return dataReply(
                    windowHelperMessageText(WindowHelperActionResponse{error.failure()}));
            } catch (const std::exception& e) {
                return errorReply("Failed to encode helper reveal error response: ", e.what());
            }
        }
    } catch (const std::exception& e) {
        return errorReply("Failed to decode helper reveal request: ", e.what());
    }
}

// Its own checks throw and are caught below, so a line that cannot be understood still gets a
// reply line.
std::string WindowResizeXPCService::replyLine(std::string_view requestLine) {
    WindowHelperReply reply;
    try {
        const JSON envelope = parseJSONText(requestLine);
        if (!envelope.is_object()) throw std::runtime_error("The request is not a JSON object.");
        const auto method = envelope.find("method");
        if (method == envelope.end() || !method->is_string())
            throw std::runtime_error("The request names no method.");
        std::string data;
        // A missing or null data leaves the text empty. The accessibility call takes no data and
        // ignores it.
        if (const auto it = envelope.find("data"); it != envelope.end() && !it->is_null()) {
            if (!it->is_string()) throw std::runtime_error("The request's data is not text.");
            data = it->get<std::string>();
        }
        // A reference into the envelope, not a copy; it is valid as long as the envelope is, to
        // the end of this try block.
        const std::string& name = method->get_ref<const std::string&>();
        if (name == windowHelperRequestAccessibilityMethod)
            reply = requestAccessibilityAccess();
        else if (name == windowHelperResizeMethod)
            reply = resizeWindow(data);
        else if (name == windowHelperRevealMethod)
            reply = revealWindow(data);
        else
            // Quoted as JSON, so a control character or a NUL in it is seen, not obeyed.
            reply =
                errorReply("The window helper has no method ",
                           JSON(name).dump(-1, ' ', false, JSON::error_handler_t::replace) + ".");
    } catch (const std::exception& e) {
        reply = errorReply("Failed to read helper request: ", e.what());
    }
    // The data is already JSON text and is stored as a string, so it is encoded a second time:
    // {"a":1} is sent as "{\"a\":1}". An indent of -1 adds no line breaks and those inside strings
    // are escaped, which keeps the reply on one line.
    JSON out = JSON::object();
    if (reply.data) out["data"] = *reply.data;
    if (reply.error) out["error"] = *reply.error;
    // An error may quote the request's bytes, which need not be UTF-8.
    return out.dump(-1, ' ', false, JSON::error_handler_t::replace);
}

}  // namespace vexelo

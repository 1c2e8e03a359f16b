#pragma once

// One HTTP request of the browser bridge: the request line, the Content-Length and Origin
// headers, and the body. A connection carries one request.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vexelo {

struct HTTPBridgeRequest {
    // As sent: case kept, query and fragment not split off.
    std::string method;
    std::string path;
    // The first Origin header, when there is one.
    std::optional<std::string> origin;
    // Exactly Content-Length bytes from after the header block.
    std::string body;

    bool operator==(const HTTPBridgeRequest&) const = default;

    // The request at the start of `data`, or nothing while it is not complete (or never can be:
    // a header block that is not UTF-8, a request line of fewer than two tokens).
    static std::optional<HTTPBridgeRequest> parse(std::string_view data);
    // The value of one "Content-Length" header line, in any letter case, blanks trimmed, with an
    // optional sign; nothing for any other line or a value that is no 64-bit number.
    static std::optional<std::int64_t> contentLength(std::string_view line);
};

// Gathers one connection's bytes and parses the header block once, when its end arrives.
class HTTPBridgeRequestReader {
public:
    enum class State {
        // Waiting for more bytes.
        incomplete,
        complete,
        // The header block will never make a request; only the peer's end is awaited.
        unusable,
        // A negative Content-Length.
        badRequest,
        // More than the limit, gathered or announced.
        tooLarge,
    };

    explicit HTTPBridgeRequestReader(std::size_t maxBytes) : m_maxBytes(maxBytes) {}

    State append(std::string_view bytes);
    State state() const { return m_state; }
    // Once complete.
    const HTTPBridgeRequest& request() const { return m_request; }

private:
    void parseHeaderBlock(std::size_t headerEnd);

    std::size_t m_maxBytes;
    std::string m_data;
    std::size_t m_searchedUpTo = 0;
    std::optional<std::size_t> m_bodyStart;
    std::size_t m_contentLength = 0;
    State m_state = State::incomplete;
    HTTPBridgeRequest m_request;
};

// "chrome-extension://" and a 32-letter extension id, or "safari-web-extension://" and an id.
bool isBrowserExtensionOrigin(std::string_view origin);

}  // namespace vexelo

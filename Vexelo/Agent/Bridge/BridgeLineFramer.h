#pragma once

// Splits what one bridge connection sends into request lines, and holds the bounds a peer must
// keep to before any of its requests has shown the launch token: anyone on the machine can
// connect to a loopback port, so a stranger may cost us only a small buffer.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vexelo {

struct BridgeLineLimits {
    // Bytes a peer that has not yet been let in may hold without a line feed; beyond them its
    // buffer must contain the launch token's text, or the connection is closed.
    std::size_t unverifiedBufferBytes = 64 * 1024;
    // The longest line anyone may send (an edit plan or a long session envelope fits easily).
    std::size_t lineBytes = 256 * 1024 * 1024;
};

class BridgeLineFramer {
public:
    enum class Verdict { keepOpen, close };

    BridgeLineFramer(std::string token, BridgeLineLimits limits);

    // Appends the bytes and moves every complete, non-empty line into `lines` (without its
    // line feed; a carriage return before it stays, JSON reads it as white space).
    Verdict append(std::string_view bytes, std::vector<std::string>& lines);

    // Set once a request of this connection passed the token check.
    void markVerified() { m_verified = true; }
    bool isVerified() const { return m_verified; }
    std::size_t bufferedBytes() const { return m_buffer.size(); }

private:
    std::string m_token;
    BridgeLineLimits m_limits;
    std::string m_buffer;
    // Bytes of the buffer already searched for a line feed and for the token.
    std::size_t m_scanned = 0;
    std::size_t m_tokenScanned = 0;
    bool m_tokenSeen = false;
    bool m_verified = false;
};

}  // namespace vexelo

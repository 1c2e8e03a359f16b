#pragma once

// Splits what one bridge connection sends into request lines, and holds the bounds a peer must
// keep to before it has shown the launch token: anyone on the machine can connect to a loopback
// port, so a stranger may cost us only a small buffer.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vexelo {

struct BridgeLineLimits {
    // The head of a line in which a peer that has not been let in must show the launch token's
    // text (our client writes it first); a longer line without it is refused as too large.
    std::size_t unverifiedBufferBytes = 64 * 1024;
    // The longest line anyone may send (an edit plan or a long session envelope fits easily).
    std::size_t lineBytes = 256 * 1024 * 1024;
};

class BridgeLineFramer {
public:
    enum class Verdict {
        keepOpen,
        // The unfinished line passed a bound: the peer is answered so and the connection closed.
        tooLarge,
    };

    BridgeLineFramer(std::string token, BridgeLineLimits limits);

    // Appends the bytes and moves every complete, non-empty line into `lines` (without its
    // line feed; a carriage return before it stays, JSON reads it as white space).
    Verdict append(std::string_view bytes, std::vector<std::string>& lines);

    // Set once a request of this connection passed the token check.
    void markVerified() { m_verified = true; }
    bool isVerified() const { return m_verified; }
    // Verified, or the token's text stood in the head of a line this peer sent: only someone
    // who read the endpoint file can write it.
    bool hasShownToken() const { return m_verified || m_tokenShown; }
    std::size_t bufferedBytes() const { return m_buffer.size(); }

private:
    // Searches the part of the line [start, end) of the buffer not yet searched, within its head.
    void lookForToken(std::size_t start, std::size_t end);

    std::string m_token;
    BridgeLineLimits m_limits;
    std::string m_buffer;
    // Bytes of the buffer already searched for a line feed.
    std::size_t m_scanned = 0;
    // Bytes of the unfinished line already searched for the token.
    std::size_t m_tokenScanned = 0;
    bool m_tokenShown = false;
    bool m_verified = false;
};

}  // namespace vexelo

#pragma once

// Reads the client's messages from a file descriptor: one JSON object or array on a line, or a
// header block with a Content-Length and that many bytes of body, chosen per message by its first
// byte. Line ends between messages are skipped. The reader is the only one reading the
// descriptor, so it keeps what it read past a message for the next call.

#include <cstddef>
#include <string>

namespace vexelo {

class MCPMessageReader {
public:
    static constexpr std::size_t defaultMaximumMessageBytes = 16 * 1024 * 1024;
    static constexpr std::size_t maximumHeaderBytes = 64 * 1024;
    // Of a refused line, what is kept of its start and of its end to find its id in (clients
    // write the id first or last).
    static constexpr std::size_t refusedHeadBytes = 64 * 1024;
    static constexpr std::size_t refusedTailBytes = 64 * 1024;

    struct Result {
        enum class Kind {
            message,
            // A message that cannot be taken (a line or Content-Length over the bound, a negative
            // Content-Length); reading goes on after it.
            refused,
            // End of input, or a header block that cannot be continued.
            end,
        };
        Kind kind = Kind::end;
        std::string bytes;   // the message; of a refused line, its first refusedHeadBytes
        std::string tail;    // of a refused line, its last refusedTailBytes
        std::string reason;  // why it was refused
    };

    explicit MCPMessageReader(int fd, std::size_t maximumMessageBytes = defaultMaximumMessageBytes);

    Result next();

private:
    bool readMore();
    int readByte();
    Result readLine(char first);
    Result readHeaderBlock(char first);
    Result readBody(long long length);

    int m_fd;
    std::size_t m_maximumMessageBytes;
    std::string m_buffer;
    std::size_t m_position = 0;
    bool m_ended = false;
};

}  // namespace vexelo

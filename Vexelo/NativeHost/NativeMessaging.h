#pragma once

// The browsers' native-messaging framing: a 4-byte length in the machine's byte order, then
// that many bytes of UTF-8 JSON, on standard input and output.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vexelo {

// Browsers send at most 64 MiB to a host and accept at most 1 MiB back.
inline constexpr std::uint32_t nativeMessageInputLimit = 64u * 1024 * 1024;
inline constexpr std::uint32_t nativeMessageOutputLimit = 1024u * 1024;

enum class NativeFrameStatus {
    message,    // `body` holds the frame's bytes
    oversized,  // the frame was longer than the input limit; its bytes were read past
    ended,      // the input ended between frames
    truncated,  // the input ended inside a frame, or could not be read
};

struct NativeFrame {
    NativeFrameStatus status = NativeFrameStatus::ended;
    std::string body;
};

// Reads one frame from the descriptor, retrying interrupted reads.
NativeFrame readNativeFrame(int fd, std::uint32_t limit = nativeMessageInputLimit);

// Writes one frame whole; false when the descriptor refused it (the browser has gone).
bool writeNativeFrame(int fd, std::string_view body);

// Serves the host: one echo reply per frame until the input ends. A frame that is not one JSON
// value, nests deeper than maximumJSONNestingDepth or is too long, is answered with a null echo; a
// reply over the browsers' limit is replaced by a null echo too, since the browser would drop the
// connection on it. Returns the process exit status.
int runNativeMessagingHost(int inputFd, int outputFd);

}  // namespace vexelo

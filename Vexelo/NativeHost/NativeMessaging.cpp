/*
 * Runs a loop that reads one length-prefixed frame, parses it, hands it to the handler and writes
 * the reply before it reads the next, so replies keep the order of the messages. The frame's
 * status decides what follows: a whole or an oversized frame gets a reply, while the other two end
 * the loop. Everything rests on staying at a frame boundary, because the stream has no marker from
 * which a lost boundary could be found again.
 */
#include "Vexelo/NativeHost/NativeMessaging.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "Vexelo/Foundation/JSONTextScan.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/NativeHost/SafariWebExtensionHandler.h"

namespace vexelo {

namespace {

const Logger& hostLog() {
    static const Logger logger("NativeMessagingHost");
    return logger;
}

// Fills the buffer; returns the bytes read, short only at the end of input or on an error.
std::size_t readFully(int fd, char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, data + done, size - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            // A signal came before any byte was read, so the same read is simply asked for again.
            continue;
        } else {
            break;
        }
    }
    return done;
}

// One write may take only part of the bytes, so this goes on until all are out; half a frame would
// make the reader take the next reply's bytes for the rest of this one.
bool writeFully(int fd, const char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

NativeFrame readNativeFrame(int fd, std::uint32_t limit) {
    char header[4];
    const std::size_t headerRead = readFully(fd, header, sizeof header);
    // No header byte counts as the end between frames, one to three bytes as a frame cut short.
    if (headerRead == 0) return {NativeFrameStatus::ended, {}};
    if (headerRead < sizeof header) return {NativeFrameStatus::truncated, {}};
    std::uint32_t length = 0;
    std::memcpy(&length, header, sizeof length);

    // Tested before the body is allocated, so a header alone cannot ask for up to 4 GiB of memory.
    if (length > limit) {
        // Read past it in pieces so the next frame's header is found again.
        char discard[64 * 1024];
        std::uint64_t left = length;
        while (left > 0) {
            const std::size_t piece = left < sizeof discard ? left : sizeof discard;
            if (readFully(fd, discard, piece) < piece) return {NativeFrameStatus::truncated, {}};
            left -= piece;
        }
        return {NativeFrameStatus::oversized, {}};
    }
    NativeFrame frame{NativeFrameStatus::message, std::string(length, '\0')};
    if (readFully(fd, frame.body.data(), length) < length)
        return {NativeFrameStatus::truncated, {}};
    return frame;
}

bool writeNativeFrame(int fd, std::string_view body) {
    const auto length = static_cast<std::uint32_t>(body.size());
    char header[4];
    std::memcpy(header, &length, sizeof header);
    return writeFully(fd, header, sizeof header) && writeFully(fd, body.data(), body.size());
}

int runNativeMessagingHost(int inputFd, int outputFd) {
    const SafariWebExtensionHandler handler;
    for (;;) {
        const NativeFrame frame = readNativeFrame(inputFd);
        if (frame.status == NativeFrameStatus::ended) return 0;
        if (frame.status == NativeFrameStatus::truncated) {
            hostLog().error("The browser's message ended inside a frame.");
            return 1;
        }

        std::optional<NativeExtensionRequest> request;
        if (frame.status == NativeFrameStatus::message) {
            request.emplace();
            // The log line and the echo write the message out level by level.
            if (jsonNestingExceeds(frame.body)) {
                hostLog().error("A message nested deeper than {} levels was not read.",
                                maximumJSONNestingDepth);
            } else {
                // With exceptions turned off, malformed text gives a discarded value, and the
                // request then goes on without a message.
                nlohmann::json message = nlohmann::json::parse(frame.body, nullptr, false);
                if (!message.is_discarded()) request->message = std::move(message);
            }
        } else {
            hostLog().error("A message of more than {} bytes was skipped.",
                            nativeMessageInputLimit);
        }

        std::string reply = handler.beginRequest(request).dump(
            -1, ' ', false, nlohmann::json::error_handler_t::replace);
        // The wrapper {"echo":} adds 9 bytes, so a message of 1,048,567 bytes in compact form just
        // fits and one byte more does not.
        if (reply.size() > nativeMessageOutputLimit) {
            hostLog().error("The echo of {} bytes is over the browser's limit; null sent instead.",
                            reply.size());
            reply = R"({"echo":null})";
        }
        // A reply that cannot be written means nobody is listening any more, which counts as a
        // normal end.
        if (!writeNativeFrame(outputFd, reply)) return 0;
    }
}

}  // namespace vexelo

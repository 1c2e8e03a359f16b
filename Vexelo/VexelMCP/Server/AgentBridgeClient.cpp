/*
 * Carries out a bridge call as one connection: load the endpoint file, connect, send a JSON line
 * holding the token, and collect the answer up to its first line feed. The retry loop in call
 * wraps roundTrip and repeats it only for the busy answer; other failures leave as exceptions. The
 * socket is non-blocking throughout, so connecting, sending and receiving are paired with waitFor,
 * which enforces the time limits. Between calls the client keeps nothing but its home folder and
 * limits.
 */
#include "Vexelo/VexelMCP/Server/AgentBridgeClient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Protocol/Endpoint/VexelAgentEndpoint.h"
#include "Vexelo/VexelMCP/Messages/SmallFileRead.h"

namespace vexelo {

namespace {

using Clock = std::chrono::steady_clock;

const char* const notReachable =
    "Vexelo is not reachable. Open Vexelo, then try vexelo_ping again.";

// Owns the socket so that each throw in roundTrip closes it. Copying would lead to a second close
// of the same number.
class SocketHandle {
public:
    explicit SocketHandle(int fd) : m_fd(fd) {}
    ~SocketHandle() {
        if (m_fd >= 0) ::close(m_fd);
    }
    SocketHandle(const SocketHandle&) = delete;
    SocketHandle& operator=(const SocketHandle&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// Milliseconds left until the deadline, at least 0, for poll().
int remainingMilliseconds(Clock::time_point deadline) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // A passed deadline must become 0, which makes poll return at once; a negative timeout would
    // make it wait without end. The upper cap keeps the cast within int.
    if (left <= 0) return 0;
    return left > 1000000000 ? 1000000000 : static_cast<int>(left);
}

// Waits for the events; false when the deadline passes first. A caller that may abandon the
// wait is looked at every tenth of a second.
bool waitFor(int fd, short events, Clock::time_point deadline,
             const std::atomic<bool>* abandon = nullptr) {
    for (;;) {
        // Looked at before each poll, so a flag that is already set ends the wait even when data
        // is ready.
        if (abandon && abandon->load()) throw BridgeCallAbandoned();
        pollfd entry{fd, events, 0};
        const int left = remainingMilliseconds(deadline);
        int ready = ::poll(&entry, 1, abandon ? std::min(left, 100) : left);
        // A poll that returns 0 may only have used up its slice. With 2500 ms left it waited 100
        // ms, so the loop goes on; with 80 ms left it covered the whole remainder, and 0 means the
        // deadline has passed.
        if (ready == 0 && abandon && left > 100) continue;
        // An error or hang-up also counts as ready, so true promises only that the next socket
        // call will not have to wait, not that it succeeds.
        if (ready > 0) return true;
        if (ready == 0) return false;
        if (errno != EINTR) return true;  // the read or write that follows reports the failure
    }
}

// Whole seconds are written without a fraction: 45000 ms gives "45", 1500 ms gives "1.5".
std::string secondsText(std::chrono::milliseconds limit) {
    auto count = limit.count();
    if (count % 1000 == 0) return std::to_string(count / 1000);
    std::ostringstream text;
    text << static_cast<double>(count) / 1000.0;
    return text.str();
}

void connectWithin(int fd, const sockaddr_in& address, std::chrono::milliseconds limit) {
    int result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    if (result == 0) return;
    // EINPROGRESS is the normal answer of a non-blocking connect, and after EINTR the attempt also
    // goes on in the background. In both cases the wait below finds out when it is over.
    if (errno != EINPROGRESS && errno != EINTR) throw MCPRuntimeError(notReachable);
    if (!waitFor(fd, POLLOUT, Clock::now() + limit)) throw MCPRuntimeError(notReachable);
    // Becoming writable shows only that the attempt has ended. SO_ERROR tells whether it ended in
    // a connection or, for instance, a refusal.
    int failure = 0;
    socklen_t length = sizeof failure;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &length) != 0 || failure != 0)
        throw MCPRuntimeError(notReachable);
}

}  // namespace

std::chrono::milliseconds BridgeTimeLimits::forWait(BridgeWait wait) const {
    switch (wait) {
        case BridgeWait::brief:
            return brief;
        case BridgeWait::quick:
            return quick;
        case BridgeWait::standard:
            return standard;
        case BridgeWait::lengthy:
            return lengthy;
    }
    return standard;
}

AgentBridgeClient::AgentBridgeClient(std::filesystem::path home, BridgeTimeLimits limits)
    : m_home(std::move(home)), m_limits(limits) {}

std::filesystem::path AgentBridgeClient::descriptorPath() const {
    return VexelAgentEndpoint::descriptorPath(m_home);
}

BridgeDescriptor AgentBridgeClient::loadDescriptor() const {
    const auto path = descriptorPath();
    // The endpoint file gets a tighter bound, 64 KiB, than the default of readSmallFile.
    const auto read = readSmallFile(path, 64 * 1024);
    if (const auto* refusal = std::get_if<SmallFileRefusal>(&read))
        throw MCPRuntimeError("Could not read the Vexelo endpoint file " + path.string() + ": " +
                              refusal->reason + ". Open Vexelo, then try vexelo_ping again.");
    try {
        return BridgeDescriptor::fromJSON(JSONValue::parse(std::get<std::string>(read)));
    } catch (const JSONReadError& error) {
        throw MCPRuntimeError(std::string("The Vexelo endpoint file ") + path.string() +
                              " is not an endpoint description: " + error.what());
    }
}

JSONValue AgentBridgeClient::call(const std::string& method, const JSONValue& params,
                                  BridgeWait wait, const std::atomic<bool>* abandon) const {
    // The bridge says it is busy before it reads a line, so the request never ran and may go
    // again; a few tries a little apart ride out a burst of connections.
    std::chrono::milliseconds pause{20};
    // The loop needs no end condition: on the last attempt a busy answer is no longer retried and
    // is thrown as an ordinary error below. Each attempt reads the endpoint file again and has its
    // own deadline.
    for (int attempt = 1;; ++attempt) {
        BridgeResponse decoded = roundTrip(method, params, wait, abandon);
        // A busy refusal carries neither id nor result, because no request was read. The exact
        // message is compared too, so another error without an id is not retried.
        const bool busy = decoded.error && !decoded.id && !decoded.result &&
                          decoded.error->message == VexelAgentEndpoint::bridgeBusyMessage;
        if (busy && attempt < maximumBusyAttempts) {
            std::this_thread::sleep_for(pause);
            pause *= 2;
            continue;
        }
        if (decoded.error) throw MCPRuntimeError(decoded.error->message);
        return decoded.result.value_or(JSONValue());
    }
}

BridgeResponse AgentBridgeClient::roundTrip(const std::string& method, const JSONValue& params,
                                            BridgeWait wait,
                                            const std::atomic<bool>* abandon) const {
    const BridgeDescriptor descriptor = loadDescriptor();

    SocketHandle socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.fd() < 0) throw MCPRuntimeError("Could not create socket.");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(descriptor.port);
    // inet_pton takes only a numeric IPv4 address, so a host written as a name ends here as not
    // reachable.
    if (::inet_pton(AF_INET, descriptor.host.c_str(), &address.sin_addr) != 1)
        throw MCPRuntimeError(notReachable);
    connectWithin(socket.fd(), address, m_limits.connect);

    BridgeRequest request{Uuid::random().uuidString(), descriptor.token, method, params};
    std::string line;
    try {
        line = request.lineText();
    } catch (const JSONWriteError& error) {
        throw MCPRuntimeError(error.what());
    }
    line += '\n';

    const auto limit = m_limits.forWait(wait);
    // One deadline covers sending and receiving together: time spent on a slow send is taken off
    // the wait for the answer. Connecting was counted separately.
    const auto deadline = Clock::now() + limit;
    const std::string timedOut =
        "Vexelo did not answer " + method + " within " + secondsText(limit) + " seconds.";

    std::size_t written = 0;
    bool writeFailed = false;
    while (written < line.size()) {
        // The abandon flag is not passed here, so a cancelled call is noticed once the wait for
        // the answer begins.
        if (!waitFor(socket.fd(), POLLOUT, deadline)) throw MCPRuntimeError(timedOut);
        // MSG_NOSIGNAL makes a closed connection an error return; without it SIGPIPE could end the
        // whole server. A send may also take only part of the line, hence the offset.
        ssize_t count =
            ::send(socket.fd(), line.data() + written, line.size() - written, MSG_NOSIGNAL);
        if (count < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (count <= 0) {
            // A bridge that turned the request away (busy, too large) said why before closing.
            writeFailed = true;
            // Leaves the loop instead of throwing, so that the receive loop can still pick up the
            // bridge's explanation. Only if no complete answer arrives is the failed write
            // reported.
            break;
        }
        written += static_cast<std::size_t>(count);
    }

    std::string response;
    char chunk[65536];
    for (;;) {
        if (!waitFor(socket.fd(), POLLIN, deadline, abandon)) throw MCPRuntimeError(timedOut);
        ssize_t count = ::recv(socket.fd(), chunk, sizeof chunk, 0);
        if (count < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (count <= 0 && writeFailed) throw MCPRuntimeError("Failed writing to Vexelo bridge.");
        if (count <= 0) throw MCPRuntimeError("Vexelo bridge closed before responding.");
        // Searching the new chunk is enough, since an earlier line feed would have ended the loop.
        // Bytes after it are dropped, as the connection serves one answer.
        const char* end =
            static_cast<const char*>(std::memchr(chunk, '\n', static_cast<std::size_t>(count)));
        response.append(
            chunk, end ? static_cast<std::size_t>(end - chunk) : static_cast<std::size_t>(count));
        if (end) break;
        if (response.size() > maximumResponseBytes)
            throw MCPRuntimeError("Vexelo's answer to " + method + " is larger than " +
                                  std::to_string(maximumResponseBytes) + " bytes.");
    }

    try {
        return BridgeResponse::fromJSON(JSONValue::parse(response));
    } catch (const JSONReadError& error) {
        throw MCPRuntimeError(error.what());
    }
}

}  // namespace vexelo

#include "Vexelo/Agent/Bridge/VexelAgentBridge.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QPointer>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "Vexelo/Agent/Bridge/VexelAgentBridgeMessages.h"
#include "Vexelo/Agent/Bridge/VexelAgentEndpointFiles.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Protocol/Agent/VexelAgentError.h"
#include "Vexelo/Protocol/Endpoint/VexelAgentEndpoint.h"

namespace vexelo {
namespace {

const Logger& bridgeLog() {
    static const Logger log("VexelAgentBridge");
    return log;
}

using AgentSocketClock = std::chrono::steady_clock;

// Compares without stopping at the first difference, so timing tells nothing of the token.
bool sameToken(const std::string& given, const std::string& token) {
    if (given.size() != token.size()) return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < token.size(); ++i)
        difference |= static_cast<unsigned char>(given[i] ^ token[i]);
    return difference == 0;
}

}  // namespace

std::string agentErrorMessage(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const VexelAgentError& agentError) {
        return agentError.errorDescription();
    } catch (const std::exception& other) {
        return other.what();
    } catch (...) {
        return "The operation failed.";
    }
}

// The socket side, on its own thread, which alone touches the sockets and the connections. The
// main thread talks to it only through `post`.
struct VexelAgentBridge::IOLoop {
    struct Connection {
        int fd = -1;
        BridgeLineFramer framer;
        std::string outgoing;
        std::size_t inFlight = 0;
        AgentSocketClock::time_point acceptedAt;
        // Whoever waits on this connection for its answers; gone once it closes.
        std::shared_ptr<VexelAgentCaller> caller = std::make_shared<VexelAgentCaller>();
    };
    struct Answer {
        std::uint64_t connection;
        std::string line;
        bool verified;
    };

    VexelAgentBridge* owner;
    QPointer<VexelAgentBridge> guard;
    Options options;
    std::string token;
    VexelAgentEndpointFiles::Descriptor descriptor;
    int listenerFD = -1;
    int wakeFD = -1;
    std::atomic<bool> stopping{false};
    std::thread thread;
    // Keyed by a number never used twice, so an answer for a connection that has closed finds
    // nothing, even when the system has given its descriptor to a new connection.
    std::map<std::uint64_t, Connection> connections;
    std::uint64_t nextConnection = 1;
    AgentSocketClock::time_point nextRefresh;

    // Answers from the main thread, not yet taken by the loop.
    std::mutex answersLock;
    std::vector<Answer> answers;

    ~IOLoop() {
        stopping = true;
        wake();
        if (thread.joinable()) thread.join();
        for (auto& [id, connection] : connections) {
            connection.caller->markGone();
            ::close(connection.fd);
        }
        if (listenerFD >= 0) ::close(listenerFD);
        if (wakeFD >= 0) ::close(wakeFD);
    }

    void wake() const {
        if (wakeFD < 0) return;
        const std::uint64_t one = 1;
        [[maybe_unused]] ssize_t ignored = ::write(wakeFD, &one, sizeof one);
    }

    // Any thread. Answers that come while the loop has not yet taken the last ones ride on that
    // wake-up.
    void post(Answer answer) {
        bool first = false;
        {
            std::lock_guard lock(answersLock);
            first = answers.empty();
            answers.push_back(std::move(answer));
        }
        if (first) wake();
    }

    AgentSocketClock::time_point now() const { return options.now(); }

    void run() {
        nextRefresh = now() + options.descriptorRefreshInterval;
        std::vector<pollfd> polled;
        std::vector<std::uint64_t> polledIDs;
        std::vector<Answer> taken;
        while (!stopping) {
            polled.clear();
            polledIDs.clear();
            polled.push_back({wakeFD, POLLIN, 0});
            polled.push_back({listenerFD, POLLIN, 0});
            for (auto& [id, connection] : connections) {
                short events = 0;
                if (connection.inFlight < inFlightLimit(connection)) events |= POLLIN;
                if (!connection.outgoing.empty()) events |= POLLOUT;
                polled.push_back({connection.fd, events, 0});
                polledIDs.push_back(id);
            }
            const int ready = ::poll(polled.data(), polled.size(), pollTimeout());
            if (ready < 0 && errno != EINTR) {
                bridgeLog().error("poll failed errno={}", errno);
                return;
            }
            if (polled[0].revents & POLLIN) {
                std::uint64_t count = 0;
                [[maybe_unused]] ssize_t ignored = ::read(wakeFD, &count, sizeof count);
                {
                    std::lock_guard lock(answersLock);
                    taken.swap(answers);
                }
                for (Answer& answer : taken) send(std::move(answer));
                taken.clear();
            }
            // The lines that came are read before newcomers are judged, so that a client whose
            // line has arrived has shown its token by then.
            serveConnections(polled, 2, polledIDs);
            // Places of strangers whose time is up are free for the newcomers.
            closeExpiredConnections();
            if (polled[1].revents & POLLIN) acceptConnections();
            closeExpiredConnections();
            refreshDescriptorWhenDue();
        }
    }

    // The events of `polled` from `first` on belong to the connections `ids`, in order.
    void serveConnections(const std::vector<pollfd>& polled, std::size_t first,
                          const std::vector<std::uint64_t>& ids) {
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const short revents = polled[i + first].revents;
            if (!revents) continue;
            auto found = connections.find(ids[i]);
            if (found == connections.end()) continue;
            bool open = true;
            if (revents & POLLOUT) open = flush(found->second);
            if (open && (revents & (POLLIN | POLLHUP | POLLERR)))
                open = readAvailable(found->first, found->second);
            if (!open) closeConnection(found);
        }
    }

    // Before anyone is refused for want of room: peers that have left since the last poll free
    // their places, and lines that have just come show their tokens.
    void serveReadyConnectionsNow() {
        std::vector<pollfd> polled;
        std::vector<std::uint64_t> ids;
        for (auto& [id, connection] : connections) {
            if (connection.inFlight >= inFlightLimit(connection)) continue;
            polled.push_back({connection.fd, POLLIN, 0});
            ids.push_back(id);
        }
        if (::poll(polled.data(), polled.size(), 0) > 0) serveConnections(polled, 0, ids);
    }

    // Until the next endpoint refresh, which also bounds how late an expired peer is closed.
    int pollTimeout() const {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(nextRefresh - now());
        return static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, 1000));
    }

    void send(Answer answer) {
        auto found = connections.find(answer.connection);
        // Its connection has closed meanwhile: the answer goes nowhere.
        if (found == connections.end()) return;
        Connection& connection = found->second;
        if (connection.inFlight > 0) --connection.inFlight;
        if (answer.verified) connection.framer.markVerified();
        if (connection.outgoing.empty())
            connection.outgoing = std::move(answer.line);
        else
            connection.outgoing += answer.line;
        connection.outgoing += '\n';
        if (!flush(connection)) closeConnection(found);
    }

    // A peer that has not shown the token waits for each answer before its next line is read:
    // what it sends then costs one line's memory at a time, never a queue of them.
    std::size_t inFlightLimit(const Connection& connection) const {
        return connection.framer.hasShownToken() ? options.maxInFlightPerConnection
                                                 : options.maxInFlightPerUnverifiedConnection;
    }

    // A peer without the token that has had its grace: a stranger.
    bool isStranger(const Connection& connection, AgentSocketClock::time_point time) const {
        return !connection.framer.hasShownToken() &&
               time - connection.acceptedAt >= options.firstLineGrace;
    }

    void acceptConnections() {
        for (;;) {
            const int fd = ::accept4(listenerFD, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                    bridgeLog().error("Accept failed errno={}", errno);
                return;
            }
            // With every place taken, only a stranger gives way: a peer still within its grace
            // may be our own client whose line is on its way.
            if (connections.size() >= options.maxConnections) serveReadyConnectionsNow();
            if (connections.size() >= options.maxConnections) {
                const auto time = now();
                auto stranger =
                    std::find_if(connections.begin(), connections.end(),
                                 [&](const auto& entry) { return isStranger(entry.second, time); });
                if (stranger == connections.end()) {
                    turnAway(fd, bridgeBusyLine);
                    continue;
                }
                turnAway(stranger->second.fd, bridgeBusyLine);
                stranger->second.fd = -1;
                closeConnection(stranger);
            }
            const std::uint64_t id = nextConnection++;
            const auto admitted =
                connections
                    .emplace(id, Connection{fd,
                                            BridgeLineFramer(token, options.limits),
                                            {},
                                            0,
                                            now(),
                                            std::make_shared<VexelAgentCaller>()})
                    .first;
            // A line already there shows the token before the next newcomer is judged.
            if (!readAvailable(id, admitted->second)) closeConnection(admitted);
        }
    }

    // False when the connection is to be closed.
    bool readAvailable(std::uint64_t id, Connection& connection) {
        char scratch[8192];
        std::vector<std::string> lines;
        for (;;) {
            const ssize_t n = ::recv(connection.fd, scratch, sizeof scratch, 0);
            if (n > 0) {
                const auto verdict =
                    connection.framer.append({scratch, static_cast<std::size_t>(n)}, lines);
                handOver(id, connection, lines);
                if (verdict == BridgeLineFramer::Verdict::tooLarge) {
                    // Answers already queued go first; what is in flight is dropped.
                    flush(connection);
                    turnAway(connection.fd, requestTooLargeLine);
                    connection.fd = -1;
                    return false;
                }
                if (connection.inFlight >= inFlightLimit(connection)) return true;
                // A short read took all there was; poll reports more (the answer's wait
                // would otherwise include a read that finds nothing).
                if (static_cast<std::size_t>(n) < sizeof scratch) return true;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
            if (n < 0) bridgeLog().error("Read failed errno={}", errno);
            return false;
        }
    }

    // Each line becomes one task on the main thread, queued as soon as it is read.
    void handOver(std::uint64_t id, Connection& connection, std::vector<std::string>& lines) {
        for (std::string& line : lines) {
            ++connection.inFlight;
            QMetaObject::invokeMethod(
                owner,
                [guard = guard, id, line = std::move(line), caller = connection.caller] {
                    if (guard) guard->handleLine(id, line, caller);
                },
                Qt::QueuedConnection);
        }
        lines.clear();
    }

    // False when the peer has gone.
    bool flush(Connection& connection) {
        while (!connection.outgoing.empty()) {
            const ssize_t n = ::send(connection.fd, connection.outgoing.data(),
                                     connection.outgoing.size(), MSG_NOSIGNAL);
            if (n > 0) {
                connection.outgoing.erase(0, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
            return false;
        }
        return true;
    }

    void closeConnection(std::map<std::uint64_t, Connection>::iterator found) {
        // A call still held for it (see VexelAgentHeldCalls) is dropped before it runs.
        found->second.caller->markGone();
        if (found->second.fd >= 0) ::close(found->second.fd);
        connections.erase(found);
    }

    // Writes the line if the socket takes it now, then closes. What the peer had sent is read
    // first, since closing over unread bytes resets the connection and the line with it.
    static void turnAway(int fd, std::string_view line) {
        std::string bytes(line);
        bytes += '\n';
        [[maybe_unused]] ssize_t sent =
            ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        ::shutdown(fd, SHUT_WR);
        char scratch[8192];
        for (int reads = 0; reads < 32; ++reads)
            if (::recv(fd, scratch, sizeof scratch, MSG_DONTWAIT) <= 0) break;
        ::close(fd);
    }

    // A peer that has not shown the token has its time from the connection on, not from its
    // last byte: one byte now and then keeps no place. Past the strangers' places, the ones that
    // have had theirs longest give way (connections are kept in the order they came).
    void closeExpiredConnections() {
        const auto time = now();
        std::size_t strangers = 0;
        for (const auto& [id, connection] : connections)
            if (isStranger(connection, time)) ++strangers;
        for (auto it = connections.begin(); it != connections.end();) {
            Connection& connection = it->second;
            auto next = std::next(it);
            if (!connection.framer.hasShownToken() &&
                time - connection.acceptedAt > options.unverifiedDeadline) {
                if (isStranger(connection, time)) --strangers;
                closeConnection(it);
            } else if (strangers > options.maxUnverifiedConnections &&
                       isStranger(connection, time)) {
                --strangers;
                turnAway(connection.fd, bridgeBusyLine);
                connection.fd = -1;
                closeConnection(it);
            }
            it = next;
        }
    }

    void refreshDescriptorWhenDue() {
        const auto time = now();
        if (time < nextRefresh) return;
        nextRefresh = time + options.descriptorRefreshInterval;
        try {
            VexelAgentEndpointFiles::writeDescriptor(options.home, descriptor);
        } catch (const std::exception& error) {
            bridgeLog().error("Failed to refresh endpoint descriptor: {}", error.what());
        }
    }
};

VexelAgentBridge::VexelAgentBridge(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_token(Uuid::random().uuidString()) {
    if (!m_options.now) m_options.now = [] { return AgentSocketClock::now(); };
}

VexelAgentBridge::~VexelAgentBridge() = default;

void VexelAgentBridge::start() {
    if (m_loop) return;
    const auto fail = [this](int fd, const char* description) {
        if (fd >= 0) ::close(fd);
        m_listenerReady = false;
        m_listenerErrorDescription = description;
        Q_EMIT stateChanged();
    };

    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        bridgeLog().error("Failed to create socket.");
        return fail(fd, "Could not create the local Vexelo agent bridge socket.");
    }
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        bridgeLog().error("Bind failed errno={}", errno);
        return fail(fd, "Could not bind the Vexelo agent bridge.");
    }
    socklen_t length = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        bridgeLog().error("getsockname failed errno={}", errno);
        return fail(fd, "The Vexelo agent bridge could not resolve its local port.");
    }
    if (::listen(fd, 128) != 0) {
        bridgeLog().error("Listen failed errno={}", errno);
        return fail(fd, "The Vexelo agent bridge could not start listening.");
    }
    const int wakeFD = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFD < 0) {
        bridgeLog().error("eventfd failed errno={}", errno);
        return fail(fd, "The Vexelo agent bridge could not start listening.");
    }

    if (m_options.home.empty())
        m_options.home = VexelAgentEndpoint::userHomeDirectory().value_or("/");
    m_port = ntohs(address.sin_port);
    auto loop = std::make_unique<IOLoop>();
    loop->owner = this;
    loop->guard = this;
    loop->options = m_options;
    loop->token = m_token;
    loop->descriptor =
        VexelAgentEndpointFiles::descriptorOfThisProcess("127.0.0.1", m_port, m_token);
    loop->listenerFD = fd;
    loop->wakeFD = wakeFD;
    m_loop = std::move(loop);

    m_listenerReady = true;
    m_listenerErrorDescription.reset();
    try {
        VexelAgentEndpointFiles::writeDescriptor(m_options.home, m_loop->descriptor);
    } catch (const std::exception& error) {
        bridgeLog().error("Failed to write endpoint descriptor: {}", error.what());
    }
    m_loop->thread = std::thread([loop = m_loop.get()] { loop->run(); });
    bridgeLog().info("Listening for Vexelo agent bridge on 127.0.0.1:{}", m_port);
    Q_EMIT stateChanged();
}

void VexelAgentBridge::handleLine(std::uint64_t connection, const std::string& line,
                                  const std::shared_ptr<const VexelAgentCaller>& caller) {
    // Its client gave up while the line waited for the main thread: nothing of it runs.
    if (caller && caller->hasGone()) return;
    const auto send = [loop = m_loop.get(), connection](std::string answer, bool verified) {
        loop->post({connection, std::move(answer), verified});
    };
    std::optional<VexelAgentBridgeRequest> request = VexelAgentBridgeRequest::decode(line);
    if (!request)
        return send(encodeBridgeError(std::nullopt, VexelAgentBridgeCodes::invalidJSON,
                                      std::string(invalidJSONRequestMessage)),
                    false);
    if (!sameToken(request->token, m_token))
        return send(encodeBridgeError(request->id, VexelAgentBridgeCodes::invalidToken,
                                      std::string(invalidBridgeTokenMessage)),
                    false);
    std::optional<VexelJSONValue> params;
    try {
        params = request->paramsValue();
    } catch (const DecodingError&) {
        return send(encodeBridgeError(request->id, VexelAgentBridgeCodes::invalidJSON,
                                      std::string(invalidJSONRequestMessage)),
                    true);
    }
    if (!m_options.dispatch)
        return send(encodeBridgeError(request->id, VexelAgentBridgeCodes::methodFailed,
                                      "The agent bridge has no methods."),
                    true);
    // The loop outlives every completion: the bridge is destroyed only after the main thread
    // has stopped running its tasks (the application's at exit, a test's at its end).
    QPointer<VexelAgentBridge> guard(this);
    m_options.dispatch(
        request->method, params,
        VexelAgentDispatchCompletion(
            [guard, send, id = request->id](VexelAgentDispatchOutcome outcome) {
                if (!guard) return;
                if (outcome.error)
                    return send(encodeBridgeError(id, VexelAgentBridgeCodes::methodFailed,
                                                  agentErrorMessage(outcome.error)),
                                true);
                if (outcome.encodedResult)
                    return send(encodeBridgeResultText(id, *outcome.encodedResult), true);
                send(encodeBridgeResult(id, outcome.result.value_or(VexelJSONValue::null())), true);
            },
            caller));
}

}  // namespace vexelo

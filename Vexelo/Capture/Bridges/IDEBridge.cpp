/*
 * Runs a loopback TCP listener for editor extensions and turns their newline-ended messages into
 * observable editor state, recorded events and answers to commands. Incoming bytes pass from
 * readAvailable to receive, which cuts them into lines and hands each decoded one to handleEvent.
 * In the other direction sendCommand picks a connection, registers a pending entry and writes a
 * line; the entry ends with an answer, a timeout or the loss of its connection. A socket's
 * descriptor is the key that ties together the peers, m_connections and the pending commands. The
 * code takes no locks and relies on running on one thread's event loop.
 */
#include "Vexelo/Capture/Bridges/IDEBridge.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>

#include "Vexelo/Capture/Bridges/LoopbackPeer.h"
#include "Vexelo/Capture/Bridges/QtBridgeClock.h"
#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/Log.h"

namespace vexelo {

namespace {

// How long the listener waits after an accept ran out of descriptors.
constexpr double ideAcceptRetrySeconds = 0.25;

// Built on first use, so it does not depend on the order in which static objects are set up.
const Logger& ideBridgeLog() {
    static const Logger log("IDEBridge");
    return log;
}

// Refusal texts handed to callers. A disabled bridge has two: sendCommand answers with the one
// that tells where to switch it on, automationUnavailableReason with the short one.
const char* const disabledForCommands =
    "IDE Automation is disabled. Enable it in Vexelo Recording Settings → Advanced.";
const char* const disabledForStatus = "IDE Automation is disabled.";
const char* const noExtension = "No supported editor extension is connected.";
const char* const tooOld =
    "The connected editor extension is too old. Update Vexelo from Open VSX and reload the "
    "editor.";
const char* const closedBeforeSent = "The editor connection closed before the command was sent.";
const char* const closedDuring = "The editor connection closed during the command.";
const char* const otherConnection =
    "The IDE command response came from a different editor connection.";
const char* const rejected = "The editor rejected the command.";
const char* const noMatchingRequest = "Received an IDE command result with no matching request.";

// A JSON number as a line number: truncated toward zero; absent when it has no 64-bit integer.
std::optional<std::int64_t> lineNumber(const std::optional<VexelJSONValue>& value) {
    if (!value) return std::nullopt;
    const std::optional<double> number = value->numberValue();
    if (!number || !std::isfinite(*number)) return std::nullopt;
    const double truncated = std::trunc(*number);
    // The bounds are -2^63 and 2^63, both exact as doubles. The upper test is >= because the
    // largest 64-bit integer, 2^63 - 1, has no double of its own, and casting a value outside the
    // range is undefined. So 12.9 gives 12, -0.5 gives 0 and 1e19 gives nothing.
    if (truncated < -9223372036854775808.0 || truncated >= 9223372036854775808.0)
        return std::nullopt;
    return static_cast<std::int64_t>(truncated);
}

}  // namespace

// The sockets, on the owner thread's event loop.
struct IDEBridge::Transport {
    // What the socket side knows of one connection. What the editor said about itself is kept
    // apart, in the bridge's m_connections under the same descriptor.
    struct Peer {
        QTcpSocket* socket = nullptr;
        std::string buffer;
        // Bytes of `buffer` already searched for a line feed.
        std::size_t scanned = 0;
        // Both times are monotonicSeconds of the bridge's clock, so a change of the wall clock
        // does not shorten or stretch the idle limits.
        double acceptedAt = 0;
        double lastByteAt = 0;
        bool receivedAny = false;
        // Set only while a timer is pending: watchIdle arms no second one, and whoever cancels it
        // or lets it fire must clear it.
        std::optional<BridgeClock::TimerID> idleTimer;
    };

    // Only stores the reference, as the bridge is still being constructed at this point.
    explicit Transport(IDEBridge& bridge) : bridge(bridge) {}
    ~Transport() {
        for (auto& [fd, peer] : peers) {
            if (peer.idleTimer) bridge.m_options.clock->cancel(*peer.idleTimer);
            // The signals are cut before the delete, because destroying an open socket can emit
            // disconnected, and that handler would call closeConnection on a bridge that is being
            // torn down.
            QObject::disconnect(peer.socket, nullptr, &context, nullptr);
            delete peer.socket;
        }
        peers.clear();
        delete server;
    }

    void acceptPendingConnections();
    void readAvailable(int fd);
    void receive(int fd);
    void watchIdle(int fd);
    void checkIdle(int fd);
    // Closes the socket without telling the bridge.
    void drop(int fd);
    // False when the descriptor has no peer or the socket did not take the whole line.
    bool write(int fd, const std::string& line);

    IDEBridge& bridge;
    // Receiver of the socket and server signals. Disconnecting a sender from it removes the
    // bridge's handlers in one call, and queued calls aimed at it are dropped once it is
    // destroyed.
    QObject context;
    QTcpServer* server = nullptr;
    std::map<int, Peer> peers;
};

// Created at the first call and never deleted, so its destructor does not run at program exit. The
// first call also decides the thread: the transport's QObject belongs to the thread that
// constructs it.
IDEBridge& IDEBridge::shared() {
    static IDEBridge* bridge = [] {
        Options options;
        options.clock = std::make_shared<QtBridgeClock>();
        options.settings = std::make_shared<IDEAutomationSettings>();
        return new IDEBridge(std::move(options));
    }();
    return *bridge;
}

IDEBridge::IDEBridge(Options options)
    : m_options(std::move(options)), m_transport(std::make_unique<Transport>(*this)) {
    // The clock and the settings are used without a null check everywhere else, so an Options that
    // leaves them out gets the defaults here.
    if (!m_options.clock) m_options.clock = std::make_shared<QtBridgeClock>();
    if (!m_options.settings) m_options.settings = std::make_shared<IDEAutomationSettings>();
}

// The order matters. Dropping m_alive first makes callbacks that still arrive return at once. The
// transport goes last, but explicitly here and not with the members, since its destructor still
// cancels idle timers through m_options.clock.
IDEBridge::~IDEBridge() {
    m_alive.reset();
    for (auto& [id, pending] : m_pendingCommands) m_options.clock->cancel(pending.timer);
    m_transport.reset();
}

// The way to set an observed field: equal values return early, so observers hear of real changes
// only. Code that edits a container in place has to call changed itself.
template <class T>
void IDEBridge::assign(T& field, T value, IDEBridgeChanges::Field which) {
    if (field == value) return;
    field = std::move(value);
    changed(which);
}

void IDEBridge::changed(IDEBridgeChanges::Field which) {
    m_observable.notify(IDEBridgeChanges{which});
}

// ---- Listener and connections --------------------------------------------------------------

void IDEBridge::start() {
    // A running listener makes a second call do nothing. The failure paths below leave
    // m_listenerFD unset, so start can be called again to retry.
    if (m_listenerFD) return;
    const std::uint16_t port = m_options.port;
    // Close-on-exec keeps child processes from inheriting the listener and holding the port after
    // this process has gone.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        ideBridgeLog().error("Failed to create IDE bridge socket.");
        assign(m_listenerErrorDescription,
               std::optional<std::string>("Could not create the local IDE bridge socket."),
               IDEBridgeChanges::listenerErrorDescription);
        return;
    }
    const int yes = 1;
    // Allows binding again while connections of an earlier listener still linger in TIME_WAIT. A
    // failure is only logged, since bind may succeed without it.
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) != 0)
        ideBridgeLog().error("Failed to set SO_REUSEADDR on IDE bridge socket.");
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // Saved before close, which may overwrite errno.
        const int error = errno;
        ::close(fd);
        std::optional<std::string> description("Could not bind the IDE bridge on port " +
                                               std::to_string(port) + ".");
        // Asked again later, a port still taken is not news.
        if (m_listenerErrorDescription != description)
            ideBridgeLog().error("Failed to bind IDE bridge socket on 127.0.0.1:{} errno={}", port,
                                 errnoName(error));
        assign(m_listenerErrorDescription, std::move(description),
               IDEBridgeChanges::listenerErrorDescription);
        return;
    }
    if (::listen(fd, 128) != 0) {
        const int error = errno;
        ideBridgeLog().error("Failed to listen on IDE bridge socket errno={}", errnoName(error));
        ::close(fd);
        assign(
            m_listenerErrorDescription,
            std::optional<std::string>("The IDE bridge could not start listening for connections."),
            IDEBridgeChanges::listenerErrorDescription);
        return;
    }
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
    // Read back from the socket instead of copied from the options: with a configured port of 0
    // the kernel picks one, and only getsockname knows which.
    m_boundPort = ntohs(bound.sin_port);

    QTcpServer* server = makeListener(fd);
    if (!server) {
        ::close(fd);
        assign(
            m_listenerErrorDescription,
            std::optional<std::string>("The IDE bridge could not start listening for connections."),
            IDEBridgeChanges::listenerErrorDescription);
        return;
    }
    // Set before control returns to the event loop, because acceptPendingConnections takes its
    // sockets from this pointer and the acceptError handler compares against it.
    m_transport->server = server;

    // Marks the bridge as started, and comes only after every step that can fail. The error text
    // of an earlier attempt is cleared just below.
    m_listenerFD = fd;
    changed(IDEBridgeChanges::listenerFD);
    changed(IDEBridgeChanges::listenerSource);
    assign(m_listenerReady, true, IDEBridgeChanges::listenerReady);
    assign(m_listenerErrorDescription, std::optional<std::string>(),
           IDEBridgeChanges::listenerErrorDescription);
    ideBridgeLog().info("Listening for IDE bridge on 127.0.0.1:{}", m_boundPort);
}

// Wraps a descriptor that is already listening in a QTcpServer and connects its signals. On
// success the server owns the descriptor and closes it when closed or deleted; on null the caller
// still has to close it, as both callers do. Installing the result in the transport is also the
// caller's task.
QTcpServer* IDEBridge::makeListener(int fd) {
    auto* server = new QTcpServer();
    if (!server->setSocketDescriptor(fd)) {
        ideBridgeLog().error("Failed to listen on IDE bridge socket errno={}",
                             server->errorString().toStdString());
        delete server;
        return nullptr;
    }
    QObject::connect(server, &QTcpServer::newConnection, &m_transport->context,
                     [transport = m_transport.get()] { transport->acceptPendingConnections(); });
    QObject::connect(server, &QTcpServer::acceptError, &m_transport->context,
                     [this, server](QAbstractSocket::SocketError) {
                         // A late error from a server that acceptLater has already replaced must
                         // not start another replacement.
                         if (m_transport->server != server) return;
                         ideBridgeLog().error("IDE bridge accept failed errno={}",
                                              server->errorString().toStdString());
                         acceptLater();
                     });
    return server;
}

// Out of descriptors for one connection, the server stops accepting, and its socket engine keeps
// the error, taking every later empty backlog for another failure. The listening socket itself
// is sound: after a short wait a fresh server takes it over, on a duplicate of its descriptor.
void IDEBridge::acceptLater() {
    QTcpServer* server = m_transport->server;
    server->pauseAccepting();
    std::weak_ptr<int> alive = m_alive;
    m_options.clock->scheduleAfter(ideAcceptRetrySeconds, [this, alive, server] {
        // The bridge may have gone, or another server may have taken over, while the timer ran.
        // The alive test must come first, as the second one reads a member.
        if (alive.expired() || m_transport->server != server) return;
        // The duplicate refers to the same listening socket, so the port stays bound and waiting
        // connections stay in the backlog when the old descriptor is closed.
        const int fd = ::fcntl(static_cast<int>(server->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
        QTcpServer* fresh = fd >= 0 ? makeListener(fd) : nullptr;
        if (!fresh) {
            if (fd >= 0) ::close(fd);
            // Descriptors are still short. The old server is still the installed one, so the next
            // round starts from the same state after another wait.
            acceptLater();
            return;
        }
        m_transport->server = fresh;
        QObject::disconnect(server, nullptr, &m_transport->context, nullptr);
        server->close();
        server->deleteLater();
        m_listenerFD = fd;
        changed(IDEBridgeChanges::listenerFD);
    });
}

// One newConnection signal can stand for several waiting sockets, hence the loop until none is
// left. Each is checked, entered in peers, wired up and registered, in that order, before its
// first bytes are read.
void IDEBridge::Transport::acceptPendingConnections() {
    while (QTcpSocket* socket = server->nextPendingConnection()) {
        // Only the user's own editor may drive this session's editor state and commands.
        if (const std::optional<std::string> refusal = loopbackPeerRefusal(
                static_cast<int>(socket->socketDescriptor()), bridge.m_options.procNetFolder)) {
            ideBridgeLog().error("IDE bridge refused {}.", *refusal);
            // Refused before any handler is connected or any entry made, so nothing has to be
            // undone in the bridge.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        const int fd = static_cast<int>(socket->socketDescriptor());
        ideBridgeLog().info("IDE bridge accepted TCP connection.");
        Peer peer;
        peer.socket = socket;
        peer.acceptedAt = bridge.m_options.clock->monotonicSeconds();
        // Entered before registerConnection, which counts the editors by the size of this map.
        peers[fd] = std::move(peer);
        QObject::connect(socket, &QTcpSocket::readyRead, &context,
                         [this, fd] { readAvailable(fd); });
        QObject::connect(socket, &QTcpSocket::disconnected, &context,
                         [this, fd] { bridge.closeConnection(fd); });
        QObject::connect(socket, &QTcpSocket::errorOccurred, &context,
                         [this, fd, socket](QAbstractSocket::SocketError error) {
                             // A peer hanging up is the ordinary end of a connection and is not
                             // logged as an error. Both this handler and disconnected lead to
                             // closeConnection; the first to run removes the other's connection
                             // through drop.
                             if (error != QAbstractSocket::RemoteHostClosedError)
                                 ideBridgeLog().error("IDE bridge read failed errno={}",
                                                      socket->errorString().toStdString());
                             bridge.closeConnection(fd);
                         });
        bridge.registerConnection(fd);
        watchIdle(fd);
        // Lines that came before registration are waiting in the socket.
        if (socket->bytesAvailable() > 0) readAvailable(fd);
    }
}

// Starts with an empty entry: until a hello arrives there is no protocol version, so the
// connection counts as an editor but cannot be chosen for commands.
void IDEBridge::registerConnection(int fd) {
    m_connections[fd] = Connection{};
    changed(IDEBridgeChanges::connectionSources);
    changed(IDEBridgeChanges::connections);
    setConnectedEditorCount();
}

// Drains the socket into the peer's buffer, then lets receive cut out the lines. The descriptor is
// looked up anew by each step, because handling a line may close the connection.
void IDEBridge::Transport::readAvailable(int fd) {
    auto it = peers.find(fd);
    if (it == peers.end()) return;
    Peer& peer = it->second;
    char chunk[4096];
    bool got = false;
    for (;;) {
        const qint64 n = peer.socket->read(chunk, sizeof chunk);
        // Zero means nothing more is waiting and a negative value an error; errors are reported
        // through errorOccurred.
        if (n <= 0) break;
        peer.buffer.append(chunk, static_cast<std::size_t>(n));
        got = true;
    }
    if (!got) return;
    peer.receivedAny = true;
    peer.lastByteAt = bridge.m_options.clock->monotonicSeconds();
    // The peer spoke: the silence limit no longer holds, a stalled line's limit may.
    if (peer.idleTimer) {
        bridge.m_options.clock->cancel(*peer.idleTimer);
        peer.idleTimer.reset();
    }
    // From here on the reference to the peer may be dangling, as receive can remove it. watchIdle
    // looks the descriptor up again and does nothing when it is gone.
    receive(fd);
    watchIdle(fd);
}

// Cuts complete lines out of the buffer and dispatches them in order. The consumed count moves
// through the buffer, and the used front is erased once at the end, so many short lines do not
// shift the rest again and again.
void IDEBridge::Transport::receive(int fd) {
    const std::size_t maxLine = bridge.m_options.limits.maxLineBytes;
    std::size_t consumed = 0;
    for (;;) {
        auto it = peers.find(fd);
        if (it == peers.end()) return;  // an event's handler closed the connection
        Peer& peer = it->second;
        // Skips what was searched before. With "ab\ncd" the first pass finds the line feed at 2,
        // takes "ab" and sets consumed to 3. The second finds none, erases three bytes and leaves
        // "cd" with scanned at 2, so the next read searches from its own first byte.
        const std::size_t from = std::max(peer.scanned, consumed);
        const std::size_t newline = peer.buffer.find('\n', from);
        if (newline == std::string::npos) {
            peer.buffer.erase(0, consumed);
            peer.scanned = peer.buffer.size();
            // An unfinished line is bounded too, otherwise a peer that never sends a line feed
            // could grow the buffer without end. A line of exactly maxLine bytes, line feed not
            // counted, is still accepted.
            if (peer.buffer.size() > maxLine) {
                ideBridgeLog().error("IDE bridge line exceeds {} bytes; closing the connection.",
                                     maxLine);
                bridge.closeConnection(fd);
            }
            return;
        }
        const std::size_t length = newline - consumed;
        if (length > maxLine) {
            ideBridgeLog().error("IDE bridge line exceeds {} bytes; closing the connection.",
                                 maxLine);
            bridge.closeConnection(fd);
            return;
        }
        // A copy, because the handler may close the connection and take the buffer with it.
        const std::string line = peer.buffer.substr(consumed, length);
        consumed = newline + 1;
        // Stored before the event is handled, so the peer's record already stands past this line.
        peer.scanned = consumed;
        if (line.empty()) continue;
        IDEBridgeIncomingEvent event;
        try {
            event = decodeIDEBridgeIncomingLine(line);
        } catch (const DecodingError& e) {
            // A bad line costs only itself: the connection stays open and the following lines are
            // still read.
            ideBridgeLog().error("Failed to decode IDE bridge event: {}", e.what());
            continue;
        }
        ideBridgeLog().info("IDE bridge received event {}", event.type);
        bridge.handleEvent(event, fd, line.size());
    }
}

// Arms the one idle timer, if a limit applies. A peer that has sent nothing is measured from its
// accept, an unfinished line from its last byte. A peer that has spoken and has no partial line
// gets no timer, so a quiet editor may stay connected for as long as it likes.
void IDEBridge::Transport::watchIdle(int fd) {
    auto it = peers.find(fd);
    if (it == peers.end() || it->second.idleTimer) return;
    const Peer& peer = it->second;
    const auto& limits = bridge.m_options.limits;
    double due;
    if (!peer.receivedAny)
        due = peer.acceptedAt + limits.silentPeerSeconds;
    else if (!peer.buffer.empty())
        due = peer.lastByteAt + limits.stalledLineSeconds;
    else
        return;
    // Only the time that is left. If the last byte came at 100, the limit is 10 and it is now 104,
    // the wait is 6; a due time already past gives 0, not a negative wait.
    const double wait = std::max(0.0, due - bridge.m_options.clock->monotonicSeconds());
    std::weak_ptr<int> alive = bridge.m_alive;
    it->second.idleTimer = bridge.m_options.clock->scheduleAfter(wait, [this, alive, fd] {
        if (!alive.lock()) return;
        checkIdle(fd);
    });
}

void IDEBridge::Transport::checkIdle(int fd) {
    auto it = peers.find(fd);
    if (it == peers.end()) return;
    Peer& peer = it->second;
    // The timer has fired, so its id is spent. Left in place, it would make the watchIdle call
    // below return without arming a new one.
    peer.idleTimer.reset();
    const auto& limits = bridge.m_options.limits;
    const double now = bridge.m_options.clock->monotonicSeconds();
    // The conditions are measured again instead of trusting the timer, and if neither limit has
    // been reached the wait is set anew for the remainder.
    const bool silent = !peer.receivedAny && now - peer.acceptedAt >= limits.silentPeerSeconds;
    const bool stalled = peer.receivedAny && !peer.buffer.empty() &&
                         now - peer.lastByteAt >= limits.stalledLineSeconds;
    if (silent || stalled) {
        ideBridgeLog().error("IDE bridge dropped an idle connection.");
        bridge.closeConnection(fd);
        return;
    }
    watchIdle(fd);
}

// The entry is erased and the signals are cut before abort, which can emit disconnected at once
// and would otherwise lead back into closeConnection. The delete is deferred because this may run
// inside one of the socket's own signals.
void IDEBridge::Transport::drop(int fd) {
    auto it = peers.find(fd);
    if (it == peers.end()) return;
    if (it->second.idleTimer) bridge.m_options.clock->cancel(*it->second.idleTimer);
    QTcpSocket* socket = it->second.socket;
    peers.erase(it);
    QObject::disconnect(socket, nullptr, &context, nullptr);
    socket->abort();
    socket->deleteLater();
}

bool IDEBridge::Transport::write(int fd, const std::string& line) {
    auto it = peers.find(fd);
    if (it == peers.end()) return false;
    QTcpSocket* socket = it->second.socket;
    // Qt queues what the kernel does not take at once, so a line goes out whole or not at all.
    const qint64 written = socket->write(line.data(), static_cast<qint64>(line.size()));
    if (written != static_cast<qint64>(line.size())) return false;
    // Hands the kernel what it takes now; the rest waits in the socket's queue.
    socket->flush();
    return true;
}

// The single way a connection ends, whether by the peer, an error, a limit or a failed write. It
// removes both records, fails the commands waiting on the connection and recomputes what was
// derived from it. A repeated call finds no records and changes nothing.
void IDEBridge::closeConnection(int fd) {
    const bool known = m_transport->peers.count(fd) > 0;
    m_transport->drop(fd);
    if (known) changed(IDEBridgeChanges::connectionSources);
    if (m_connections.erase(fd) > 0) changed(IDEBridgeChanges::connections);
    // The ids are collected first, since failPendingCommand erases from the map and runs a
    // completion that may itself send another command; either would disturb a loop over the map.
    std::vector<Uuid> failing;
    for (const auto& [id, pending] : m_pendingCommands)
        if (pending.connectionFD == fd) failing.push_back(id);
    for (const Uuid& id : failing) failPendingCommand(id, closedDuring);
    setConnectedEditorCount();
    refreshConnectedExtensionVersion();
}

// Counts open sockets, including those that have not yet said hello.
void IDEBridge::setConnectedEditorCount() {
    assign(m_connectedEditorCount, static_cast<std::int64_t>(m_transport->peers.size()),
           IDEBridgeChanges::connectedEditorCount);
}

// ---- Decoded lines -------------------------------------------------------------------------

void IDEBridge::handleEvent(const IDEBridgeIncomingEvent& event, int fd, std::size_t bytes) {
    // These two belong to the connection protocol and are not editor events, so they are taken out
    // before the type lookup and never reach the recording.
    if (event.type == "hello") {
        handleHello(event, fd);
        return;
    }
    if (event.type == "commandResult") {
        handleCommandResult(event, fd);
        return;
    }
    const auto type = ideBridgeEventTypeFromRawValue(event.type);
    if (!type) {
        ideBridgeLog().error("Unknown IDE bridge event {}", event.type);
        return;
    }
    applyEditorEvent(event, *type, fd, bytes);
}

// Updates the live state first, then appends to the recording if one is running. The byte count is
// the length of the received line and serves as the event's weight against the recording limits.
void IDEBridge::applyEditorEvent(const IDEBridgeIncomingEvent& event, IDEBridgeEventType type,
                                 int fd, std::size_t bytes) {
    const Date now = m_options.clock->now();
    m_observable.batch([&] {
        assign(m_latestEventAt, std::optional<Date>(now), IDEBridgeChanges::latestEventAt);
        assign(m_lastEventType, std::optional<IDEBridgeEventType>(type),
               IDEBridgeChanges::lastEventType);
        // A blur clears the shared snapshot and state, but the connection keeps its own snapshot,
        // from which connectedExtensions still reads the editor's name.
        if (type == IDEBridgeEventType::editorBlur) {
            assign(m_focused, false, IDEBridgeChanges::focused);
            assign(m_latestSnapshot, std::optional<IDEBridgeEditorSnapshot>(),
                   IDEBridgeChanges::latestSnapshot);
            assign(m_latestStateValue, std::optional<IDEState>(),
                   IDEBridgeChanges::latestStateValue);
            auto it = m_connections.find(fd);
            if (it != m_connections.end() && it->second.isFocused) {
                it->second.isFocused = false;
                changed(IDEBridgeChanges::connections);
            }
        } else {
            assign(m_focused, true, IDEBridgeChanges::focused);
            markFocusedConnection(fd);
            if (event.editor) adoptSnapshot(fd, *event.editor);
        }
        if (!m_recordingStartedAt) return;
        // Seconds since the recording began: started at 100, an event at 102.5 is stored at 2.5.
        // One dated before the start gives a negative value and is not recorded, though the live
        // state above has taken it in.
        const double t = now.timeIntervalSinceReferenceDate -
                         m_recordingStartedAt->timeIntervalSinceReferenceDate;
        if (!std::isfinite(t) || t < 0) return;
        // A peer that floods the bridge cannot take the recording's memory or its sidecar.
        const Limits& limits = m_options.limits;
        if (!m_recordedBound.admit(m_recordedEvents.size(), bytes, limits.maxRecordedEvents,
                                   limits.maxRecordedBytes, ideBridgeLog(), "IDE bridge"))
            return;
        m_recordedEvents.push_back(
            IDERecordedEventPayload::fromSnapshot(type, event.editor, m_focused, t));
        changed(IDEBridgeChanges::recordedEvents);
    });
}

// Stores the snapshot for its connection and as the latest overall, and derives the state from it,
// so that m_latestSnapshot and m_latestStateValue describe the same moment. The shared pair is set
// even if the descriptor has no entry.
void IDEBridge::adoptSnapshot(int fd, const IDEBridgeEditorSnapshot& snapshot) {
    auto it = m_connections.find(fd);
    if (it != m_connections.end() && it->second.snapshot != snapshot) {
        it->second.snapshot = snapshot;
        changed(IDEBridgeChanges::connections);
    }
    assign(m_latestSnapshot, std::optional<IDEBridgeEditorSnapshot>(snapshot),
           IDEBridgeChanges::latestSnapshot);
    assign(m_latestStateValue, std::optional<IDEState>(IDEState::fromSnapshot(snapshot)),
           IDEBridgeChanges::latestStateValue);
}

// Gives the focus to one connection and takes it from the others, so at most one holds it
// afterwards. Observers are told once, and only if a flag really moved.
void IDEBridge::markFocusedConnection(int fd) {
    bool any = false;
    for (auto& [key, connection] : m_connections) {
        const bool focus = key == fd;
        if (connection.isFocused != focus) {
            connection.isFocused = focus;
            any = true;
        }
    }
    if (any) changed(IDEBridgeChanges::connections);
}

// Records what the extension says of itself. A later hello replaces the earlier one entirely: the
// capabilities are cleared first, and a version left out becomes absent. It changes neither the
// focus nor the time of the latest event.
void IDEBridge::handleHello(const IDEBridgeIncomingEvent& event, int fd) {
    m_observable.batch([&] {
        auto it = m_connections.find(fd);
        if (it != m_connections.end()) {
            Connection& c = it->second;
            c.protocolVersion = event.protocolVersion;
            c.capabilities.clear();
            if (event.capabilities)
                c.capabilities.insert(event.capabilities->begin(), event.capabilities->end());
            c.extensionVersion = event.extensionVersion;
            changed(IDEBridgeChanges::connections);
        }
        if (event.editor) adoptSnapshot(fd, *event.editor);
        refreshConnectedExtensionVersion();
    });
    ideBridgeLog().info("IDE automation handshake protocol={} extension={}",
                        event.protocolVersion.value_or(-1),
                        event.extensionVersion.value_or("unreported"));
}

namespace {

// Tells how the first version stands to the second: ascending means the first is the older.
enum class VersionOrder { ascending, same, descending };

// Dot-separated decimal parts; a part that is no number counts as 0, a missing one too.
VersionOrder compareExtensionVersions(const std::string& a, const std::string& b) {
    auto parts = [](const std::string& text) {
        std::vector<std::int64_t> out;
        std::size_t start = 0;
        // The <= lets a text ending in a dot finish normally. Empty parts are left out rather than
        // counted as 0, so "1..2" yields 1 and 2.
        while (start <= text.size()) {
            std::size_t dot = text.find('.', start);
            if (dot == std::string::npos) dot = text.size();
            if (dot > start) {
                const std::string part = text.substr(start, dot - start);
                std::int64_t value = 0;
                bool number = !part.empty();
                for (char c : part)
                    if (c < '0' || c > '9') number = false;
                if (number) {
                    // The part has only digits here, so what stoll can still throw is out_of_range
                    // for a number too large for 64 bits; that part then counts as 0.
                    try {
                        value = std::stoll(part);
                    } catch (const std::exception&) {
                        value = 0;
                    }
                }
                out.push_back(value);
            }
            start = dot + 1;
        }
        return out;
    };
    const auto pa = parts(a), pb = parts(b);
    // Compares numbers, not text: "1.10" against "1.9" is decided by 10 > 9, so the first is
    // newer. The shorter list is filled up with zeros, which makes "1.0" and "1" the same.
    for (std::size_t i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        const std::int64_t x = i < pa.size() ? pa[i] : 0;
        const std::int64_t y = i < pb.size() ? pb[i] : 0;
        if (x < y) return VersionOrder::ascending;
        if (x > y) return VersionOrder::descending;
    }
    return VersionOrder::same;
}

}  // namespace

// The focused connection's version wins if it has reported one. Otherwise the highest among all
// connections is taken, and with none reported the field becomes empty.
void IDEBridge::refreshConnectedExtensionVersion() {
    std::optional<std::string> version;
    for (const auto& [fd, c] : m_connections)
        if (c.isFocused && c.extensionVersion) {
            version = c.extensionVersion;
            break;
        }
    if (!version) {
        for (const auto& [fd, c] : m_connections) {
            if (!c.extensionVersion) continue;
            if (!version ||
                compareExtensionVersions(*version, *c.extensionVersion) == VersionOrder::ascending)
                version = c.extensionVersion;
        }
    }
    assign(m_connectedExtensionVersion, version, IDEBridgeChanges::connectedExtensionVersion);
}

std::vector<IDEBridge::ConnectedExtension> IDEBridge::connectedExtensions() const {
    std::vector<ConnectedExtension> out;
    for (const auto& [fd, c] : m_connections)
        out.push_back({c.snapshot ? c.snapshot->editorName : std::nullopt, c.extensionVersion});
    return out;
}

// ---- Recording collection ------------------------------------------------------------------

void IDEBridge::beginRecording(Date startedAt) {
    m_observable.batch([&] {
        assign(m_recordingStartedAt, std::optional<Date>(startedAt),
               IDEBridgeChanges::recordingStartedAt);
        std::vector<IDERecordedEventPayload> events;
        if (m_latestSnapshot)
            events.push_back(IDERecordedEventPayload::fromSnapshot(
                IDEBridgeEventType::activeEditorChanged, m_latestSnapshot, m_focused, 0));
        m_recordedBound.reset();
        assign(m_recordedEvents, std::move(events), IDEBridgeChanges::recordedEvents);
    });
}

// Changes the start time but leaves the events alone. The counters are reset only when the date
// differs, so setting the same date again does not hand out a fresh allowance. An absent date
// stops the collection in applyEditorEvent.
void IDEBridge::setRecordingStartedAt(std::optional<Date> date) {
    if (date != m_recordingStartedAt) m_recordedBound.reset();
    assign(m_recordingStartedAt, date, IDEBridgeChanges::recordingStartedAt);
}

void IDEBridge::setRecordedEvents(std::vector<IDERecordedEventPayload> events) {
    // Events handed in did not come from a peer: they count by their number only.
    m_recordedBound.reset();
    assign(m_recordedEvents, std::move(events), IDEBridgeChanges::recordedEvents);
}

// The latest state, provided the editor has the focus and its last event is at most 3.0 seconds
// old. Any editor event renews the age, even one without a snapshot.
std::optional<IDEState> IDEBridge::recentState(bool suppressed) const {
    if (suppressed || !m_focused || !m_latestEventAt) return std::nullopt;
    const double age = m_options.clock->now().timeIntervalSinceReferenceDate -
                       m_latestEventAt->timeIntervalSinceReferenceDate;
    if (age <= 3.0) return m_latestStateValue;
    return std::nullopt;
}

// ---- Automation ----------------------------------------------------------------------------

bool IDEBridge::hasAutomationExtension() const {
    return std::any_of(m_connections.begin(), m_connections.end(),
                       [](const auto& entry) { return entry.second.protocolVersion == 1; });
}

// Reasons in order of precedence: switched off, nobody connected, connected but without protocol
// version 1. Nothing means that commands can be tried, though a given operation may still lack an
// editor that supports it.
std::optional<std::string> IDEBridge::automationUnavailableReason() const {
    if (!m_options.settings->isEnabled()) return std::string(disabledForStatus);
    if (m_connectedEditorCount < 1) return std::string(noExtension);
    if (!hasAutomationExtension()) return std::string(tooOld);
    return std::nullopt;
}

// Builds the answer locally, without asking the editor, so it works with no connection at all. The
// id is a fresh one that matches no pending command.
IDEBridgeCommandResponse IDEBridge::automationStatus() const {
    const bool enabled = m_options.settings->isEnabled();
    const bool compatible = hasAutomationExtension();
    IDEBridgeCommandResponse response;
    response.id = Uuid::random();
    response.ok = enabled && compatible;
    response.error = automationUnavailableReason();
    response.editor = m_latestSnapshot;
    std::vector<std::string> capabilities;
    for (const auto& [fd, c] : m_connections)
        if (c.protocolVersion == 1)
            capabilities.insert(capabilities.end(), c.capabilities.begin(), c.capabilities.end());
    // Collected connection by connection, then sorted, so that the list does not depend on which
    // editor connected first.
    std::sort(capabilities.begin(), capabilities.end());
    std::vector<VexelJSONValue> capabilityValues;
    for (const std::string& c : capabilities) capabilityValues.push_back(VexelJSONValue::string(c));
    response.result = VexelJSONValue::object({
        {"enabled", VexelJSONValue::boolean(enabled)},
        {"connected", VexelJSONValue::boolean(m_connectedEditorCount > 0)},
        {"compatible", VexelJSONValue::boolean(compatible)},
        {"protocolVersion", VexelJSONValue::number(1)},
        {"extensionVersion", m_connectedExtensionVersion
                                 ? VexelJSONValue::string(*m_connectedExtensionVersion)
                                 : VexelJSONValue::null()},
        {"capabilities", VexelJSONValue::array(capabilityValues)},
    });
    return response;
}

// Yields the descriptor to send to, or the error for the caller. Only connections with protocol
// version 1 that announced the operation qualify; the focused one is taken at once, otherwise the
// first that qualified. An unfocused editor with the capability is therefore chosen over a focused
// one without it.
std::variant<int, VexelAgentError> IDEBridge::selectConnection(const std::string& operation) const {
    std::optional<int> first;
    for (const auto& [fd, c] : m_connections) {
        if (c.protocolVersion != 1 || !c.capabilities.count(operation)) continue;
        if (c.isFocused) return fd;
        if (!first) first = fd;
    }
    if (first) return *first;
    const bool compatible = hasAutomationExtension();
    // The errors go from specific to general: editors connected but none with the right protocol,
    // then a right protocol but not this operation, and last no editor.
    if (m_connectedEditorCount >= 1 && !compatible) return VexelAgentError::invalidRequest(tooOld);
    if (compatible)
        return VexelAgentError::invalidRequest("The connected editor does not support the '" +
                                               operation + "' IDE operation.");
    return VexelAgentError::invalidRequest(noExtension);
}

// Checks, encodes, registers, then writes. The completion runs before this returns if the bridge
// is disabled, no connection fits or the encoding fails. Once the command is registered, it runs
// later, from handleCommandResult or failPendingCommand.
void IDEBridge::sendCommand(const std::string& operation, const VexelJSONValue& params,
                            CommandCompletion completion) {
    if (!m_options.settings->isEnabled()) {
        completion(VexelAgentError::invalidRequest(disabledForCommands));
        return;
    }
    auto selected = selectConnection(operation);
    if (auto* error = std::get_if<VexelAgentError>(&selected)) {
        completion(*error);
        return;
    }
    const int fd = std::get<int>(selected);
    IDEBridgeCommand command{Uuid::random(), operation, params};
    std::string line;
    try {
        line = encodeIDEBridgeCommandLine(command);
    } catch (const EncodingError& e) {
        completion(e);
        return;
    }
    // Registered before a byte is written, so that a fast answer finds it.
    const Uuid id = command.id;
    std::weak_ptr<int> alive = m_alive;
    // The timer id is a placeholder until the next statement fills it in; it has to be there
    // before the entry is stored, because both ways of ending a command cancel it.
    PendingCommand pending{fd, params, std::move(completion), 0};
    pending.timer = m_options.clock->scheduleAfter(
        m_options.limits.commandAcknowledgeSeconds, [this, alive, id, operation] {
            if (!alive.lock()) return;
            failPendingCommand(
                id, "The editor did not acknowledge " + operation + " within 15 seconds.");
        });
    m_pendingCommands.emplace(id, std::move(pending));
    changed(IDEBridgeChanges::pendingCommands);

    if (!m_transport->write(fd, line)) {
        // Nothing of the line may stay behind: the connection goes, and with it the command.
        QMetaObject::invokeMethod(
            &m_transport->context,
            [this, alive, id, fd] {
                if (!alive.lock()) return;
                // Comes before closeConnection, which would otherwise fail the same command with
                // the text for a connection lost during the command.
                failPendingCommand(id, closedBeforeSent);
                closeConnection(fd);
            },
            Qt::QueuedConnection);
        return;
    }
    // Looks at what is still queued after the flush. Above the limit the peer is given up; the
    // closing is put off to the event loop, and closeConnection then fails this command along with
    // others waiting there.
    auto it = m_transport->peers.find(fd);
    if (it != m_transport->peers.end() &&
        static_cast<std::size_t>(it->second.socket->bytesToWrite()) >
            m_options.limits.maxQueuedWriteBytes) {
        ideBridgeLog().error(
            "IDE bridge peer is not reading its commands; closing the connection.");
        QMetaObject::invokeMethod(
            &m_transport->context,
            [this, alive, fd] {
                if (alive.lock()) closeConnection(fd);
            },
            Qt::QueuedConnection);
    }
}

// Ends a command with an error. An id that is no longer pending is ignored, so a timeout and a
// closing connection that both reach for the same command complete it once.
void IDEBridge::failPendingCommand(const Uuid& id, const std::string& message) {
    auto it = m_pendingCommands.find(id);
    if (it == m_pendingCommands.end()) return;
    PendingCommand pending = std::move(it->second);
    // Taken out before the completion runs, because the completion may send a new command or close
    // a connection and must find the map already settled.
    m_pendingCommands.erase(it);
    m_options.clock->cancel(pending.timer);
    changed(IDEBridgeChanges::pendingCommands);
    pending.continuation(VexelAgentError::invalidRequest(message));
}

// Matches an answer to its command by id. The entry is removed and its timer cancelled before
// anything else is judged, so the first answer with a known id ends the command, whatever it says.
void IDEBridge::handleCommandResult(const IDEBridgeIncomingEvent& event, int fd) {
    if (!event.id) {
        ideBridgeLog().error("{}", noMatchingRequest);
        return;
    }
    auto it = m_pendingCommands.find(*event.id);
    if (it == m_pendingCommands.end()) {
        ideBridgeLog().error("{}", noMatchingRequest);
        return;
    }
    PendingCommand pending = std::move(it->second);
    m_pendingCommands.erase(it);
    m_options.clock->cancel(pending.timer);
    changed(IDEBridgeChanges::pendingCommands);
    // The id alone is not enough: an answer must come over the connection the command went out on.
    // Otherwise the command fails, and the answer's snapshot is not adopted.
    if (pending.connectionFD != fd) {
        pending.continuation(VexelAgentError::invalidRequest(otherConnection));
        return;
    }
    if (event.editor) adoptSnapshot(fd, *event.editor);
    IDEBridgeCommandResponse response;
    response.id = *event.id;
    // An answer without an ok field counts as a refusal. The caller then gets the editor's error
    // text, or the general one if there is none.
    response.ok = event.ok.value_or(false);
    response.error = event.error;
    response.editor = event.editor;
    response.result = event.result;
    response.beatRegion = beatRegion(event.editor, pending.params);
    if (response.ok)
        pending.continuation(std::move(response));
    else
        pending.continuation(VexelAgentError::invalidRequest(event.error.value_or(rejected)));
}

// The part of the visible editor text that a command concerns, or nothing without a snapshot. Line
// numbers in the params come first, then the selection, then the cursor line. Start and end are
// chosen separately, so a lone startLine is paired with the end of the selection, if there is one.
std::optional<VexelNormalizedRect> IDEBridge::beatRegion(
    const std::optional<IDEBridgeEditorSnapshot>& snapshot, const VexelJSONValue& params) {
    if (!snapshot) return std::nullopt;
    std::optional<std::int64_t> startParam, endParam;
    if (params.isObject() && params.memberCount() > 0) {
        startParam = lineNumber(params.member("startLine"));
        endParam = lineNumber(params.member("endLine"));
    }
    const std::int64_t start =
        startParam ? *startParam : snapshot->selectedStartLine.value_or(snapshot->cursorLine);
    const std::int64_t end = endParam ? *endParam : snapshot->selectedEndLine.value_or(start);
    const std::int64_t lo = std::max<std::int64_t>(std::min(start, end), 1);
    const std::int64_t hi = std::max(std::max(start, end), lo);
    const std::int64_t exclusiveEnd = hi == std::numeric_limits<std::int64_t>::max() ? hi : hi + 1;
    const IDELineRange visible = IDEState::fromSnapshot(*snapshot).visibleRange;
    return ideLineRangeRegion(lo, exclusiveEnd, visible.lower, visible.upper);
}

}  // namespace vexelo

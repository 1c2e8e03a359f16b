#include "Vexelo/Capture/Bridges/BrowserBridge.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QHostAddress>
#include <QObject>
#include <QSocketNotifier>
#include <QTcpServer>
#include <cerrno>
#include <cmath>
#include <functional>
#include <map>

#include "Vexelo/Capture/Bridges/HTTPBridgeRequest.h"
#include "Vexelo/Capture/Bridges/LoopbackPeer.h"
#include "Vexelo/Capture/Bridges/QtBridgeClock.h"
#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/Log.h"

namespace vexelo {

namespace {

// How long the listener waits after an accept ran out of descriptors.
constexpr double acceptRetrySeconds = 0.25;

const Logger& browserBridgeLog() {
    static const Logger log("BrowserBridge");
    return log;
}

const char* reasonPhrase(int status) {
    switch (status) {
        case 204:
            return "No Content";
        case 400:
            return "Bad Request";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 408:
            return "Request Timeout";
        case 413:
            return "Payload Too Large";
        default:
            return "Internal Server Error";
    }
}

std::string httpResponse(int status, const std::string& body) {
    std::string out = "HTTP/1.1 " + std::to_string(status) + " " + reasonPhrase(status) + "\r\n";
    out += "Access-Control-Allow-Origin: *\r\n";
    out += "Access-Control-Allow-Methods: POST, OPTIONS\r\n";
    out += "Access-Control-Allow-Headers: Content-Type\r\n";
    out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += body;
    return out;
}

}  // namespace

// Accepted connections are driven on their raw descriptors: a peer that ends its side of the
// stream must still receive its answer, which a Qt socket no longer allows once it saw the end.
class BrowserListener final : public QTcpServer {
public:
    std::function<void(int)> onConnection;

protected:
    void incomingConnection(qintptr descriptor) override {
        onConnection(static_cast<int>(descriptor));
    }
};

struct BrowserBridge::Transport {
    struct Exchange {
        int fd = -1;
        QSocketNotifier* readable = nullptr;
        QSocketNotifier* writable = nullptr;
        HTTPBridgeRequestReader reader{0};
        BridgeClock::TimerID timer = 0;
        bool answered = false;
        std::string outgoing;
        std::size_t sent = 0;
    };

    explicit Transport(BrowserBridge& bridge) : bridge(bridge) {}
    ~Transport() {
        while (!exchanges.empty()) finish(exchanges.begin()->first);
        delete server;
    }

    void acceptConnection(int fd);
    void receive(std::uint64_t id);
    void handleRequest(std::uint64_t id, const HTTPBridgeRequest& request);
    void answer(std::uint64_t id, int status, const std::string& body);
    void sendAnswer(std::uint64_t id);
    // After the answer: reads what the peer still sends until it ends, so that closing does not
    // reset the connection under the answer.
    void drain(std::uint64_t id);
    void finish(std::uint64_t id);

    BrowserBridge& bridge;
    QObject context;
    BrowserListener* server = nullptr;
    std::map<std::uint64_t, Exchange> exchanges;
    std::uint64_t nextID = 1;
};

BrowserBridge& BrowserBridge::shared() {
    static BrowserBridge* bridge = [] {
        Options options;
        options.clock = std::make_shared<QtBridgeClock>();
        return new BrowserBridge(std::move(options));
    }();
    return *bridge;
}

BrowserBridge::BrowserBridge(Options options)
    : m_options(std::move(options)), m_transport(std::make_unique<Transport>(*this)) {
    if (!m_options.clock) m_options.clock = std::make_shared<QtBridgeClock>();
    start();
}

BrowserBridge::~BrowserBridge() {
    m_alive.reset();
    m_transport.reset();
}

template <class T>
void BrowserBridge::assign(T& field, T value, BrowserBridgeChanges::Field which) {
    if (field == value) return;
    field = std::move(value);
    m_observable.notify(BrowserBridgeChanges{which});
}

bool BrowserBridge::hasListener() const {
    return m_transport->server != nullptr;
}

void BrowserBridge::start() {
    if (m_transport->server) return;
    auto* server = new BrowserListener();
    // Loopback only: nothing off this machine reaches the bridge.
    if (!server->listen(QHostAddress::LocalHost, m_options.port)) {
        const std::string reason = server->errorString().toStdString();
        delete server;
        std::optional<std::string> description(
            "Could not start the browser telemetry bridge on port " +
            std::to_string(m_options.port) + ".");
        // Asked again later (the onboarding starts it too), a port still taken is not news.
        if (m_listenerErrorDescription != description)
            browserBridgeLog().error("Browser bridge failed to start: {}", reason);
        assign(m_listenerReady, false, BrowserBridgeChanges::listenerReady);
        assign(m_listenerErrorDescription, std::move(description),
               BrowserBridgeChanges::listenerErrorDescription);
        return;
    }
    m_transport->server = server;
    m_boundPort = server->serverPort();
    installHandlers(server);
    m_observable.notify(BrowserBridgeChanges{BrowserBridgeChanges::listener});
    // The listener is ready as soon as it listens.
    m_observable.batch([&] {
        assign(m_listenerReady, true, BrowserBridgeChanges::listenerReady);
        assign(m_listenerErrorDescription, std::optional<std::string>(),
               BrowserBridgeChanges::listenerErrorDescription);
    });
}

void BrowserBridge::installHandlers(BrowserListener* server) {
    server->onConnection = [transport = m_transport.get()](int fd) {
        transport->acceptConnection(fd);
    };
    QObject::connect(server, &QTcpServer::acceptError, &m_transport->context,
                     [this, server](QAbstractSocket::SocketError error) {
                         if (m_transport->server != server) return;
                         if (error == QAbstractSocket::SocketResourceError) {
                             browserBridgeLog().error("Browser bridge accept failed: {}",
                                                      server->errorString().toStdString());
                             acceptLater();
                         } else {
                             listenerFailed(server->errorString().toStdString());
                         }
                     });
}

// Out of descriptors or memory for one connection, the server stops accepting, and its socket
// engine keeps the error, taking every later empty backlog for another failure. The listening
// socket itself is sound: after a short wait a fresh server takes it over, on a duplicate of its
// descriptor, so the port and the connections waiting on it stay.
void BrowserBridge::acceptLater() {
    BrowserListener* server = m_transport->server;
    server->pauseAccepting();
    std::weak_ptr<int> alive = m_alive;
    m_options.clock->scheduleAfter(acceptRetrySeconds, [this, alive, server] {
        if (alive.expired() || m_transport->server != server) return;
        const int fd = ::fcntl(static_cast<int>(server->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
        if (fd < 0) {
            acceptLater();
            return;
        }
        auto* fresh = new BrowserListener();
        if (!fresh->setSocketDescriptor(fd)) {
            ::close(fd);
            delete fresh;
            acceptLater();
            return;
        }
        m_transport->server = fresh;
        installHandlers(fresh);
        QObject::disconnect(server, nullptr, &m_transport->context, nullptr);
        server->close();
        server->deleteLater();
    });
}

void BrowserBridge::listenerFailed(const std::string& description) {
    BrowserListener* server = m_transport->server;
    m_transport->server = nullptr;
    QObject::disconnect(server, nullptr, &m_transport->context, nullptr);
    server->close();
    server->deleteLater();
    m_observable.batch([&] {
        assign(m_listenerReady, false, BrowserBridgeChanges::listenerReady);
        assign(m_listenerErrorDescription,
               std::optional<std::string>("Browser telemetry bridge failed: " + description),
               BrowserBridgeChanges::listenerErrorDescription);
        m_observable.notify(BrowserBridgeChanges{BrowserBridgeChanges::listener});
    });
}

void BrowserBridge::restart() {
    m_observable.batch([&] {
        if (BrowserListener* server = m_transport->server) {
            m_transport->server = nullptr;
            QObject::disconnect(server, nullptr, &m_transport->context, nullptr);
            server->close();
            server->deleteLater();
            m_observable.notify(BrowserBridgeChanges{BrowserBridgeChanges::listener});
        }
        assign(m_listenerReady, false, BrowserBridgeChanges::listenerReady);
        assign(m_listenerErrorDescription, std::optional<std::string>(),
               BrowserBridgeChanges::listenerErrorDescription);
    });
    start();
}

void BrowserBridge::setRecordingStartedAt(std::optional<Date> date) {
    if (date != m_recordingStartedAt) m_recordedBound.reset();
    assign(m_recordingStartedAt, date, BrowserBridgeChanges::recordingStartedAt);
}

void BrowserBridge::setRecordedEvents(std::vector<BrowserRecordedEventPayload> events) {
    // Events handed in were not posted: they count by their number only.
    m_recordedBound.reset();
    assign(m_recordedEvents, std::move(events), BrowserBridgeChanges::recordedEvents);
}

void BrowserBridge::recordEvent(const BrowserRecordedEventPayload& event, std::size_t bytes) {
    const Date now = m_options.clock->now();
    m_observable.batch([&] {
        assign(m_latestEvent, std::optional<BrowserRecordedEventPayload>(event),
               BrowserBridgeChanges::latestEvent);
        assign(m_latestEventAt, std::optional<Date>(now), BrowserBridgeChanges::latestEventAt);
        if (!m_recordingStartedAt) return;
        const double elapsed = now.timeIntervalSinceReferenceDate -
                               m_recordingStartedAt->timeIntervalSinceReferenceDate;
        if (!std::isfinite(elapsed) || elapsed < 0) return;
        // A peer that floods the bridge cannot take the recording's memory or its sidecar.
        const Limits& limits = m_options.limits;
        if (!m_recordedBound.admit(m_recordedEvents.size(), bytes, limits.maxRecordedEvents,
                                   limits.maxRecordedBytes, browserBridgeLog(), "Browser bridge"))
            return;
        BrowserRecordedEventPayload recorded = event;
        recorded.t = elapsed;
        m_recordedEvents.push_back(std::move(recorded));
        m_observable.notify(BrowserBridgeChanges{BrowserBridgeChanges::recordedEvents});
    });
}

// ---- Connections ---------------------------------------------------------------------------

void BrowserBridge::Transport::acceptConnection(int fd) {
    // Any local process can reach the port and send an extension's Origin: only the user's own
    // are heard, and nothing of another's is read.
    if (const std::optional<std::string> refusal =
            loopbackPeerRefusal(fd, bridge.m_options.procNetFolder)) {
        browserBridgeLog().error("Browser bridge refused {}.", *refusal);
        ::close(fd);
        return;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    const std::uint64_t id = nextID++;
    Exchange exchange{fd};
    exchange.reader = HTTPBridgeRequestReader(bridge.m_options.limits.maxRequestBytes);
    std::weak_ptr<int> alive = bridge.m_alive;
    exchange.timer = bridge.m_options.clock->scheduleAfter(
        bridge.m_options.limits.requestTimeLimitSeconds, [this, alive, id] {
            if (!alive.lock()) return;
            auto it = exchanges.find(id);
            if (it == exchanges.end()) return;
            answer(id, 408, "Request Timeout");
        });
    exchange.readable = new QSocketNotifier(fd, QSocketNotifier::Read, &context);
    QObject::connect(exchange.readable, &QSocketNotifier::activated, &context, [this, id] {
        auto it = exchanges.find(id);
        if (it == exchanges.end()) return;
        if (it->second.answered)
            drain(id);
        else
            receive(id);
    });
    exchanges.emplace(id, std::move(exchange));
    receive(id);
}

void BrowserBridge::Transport::receive(std::uint64_t id) {
    using State = HTTPBridgeRequestReader::State;
    char chunk[65536];
    for (;;) {
        auto it = exchanges.find(id);
        if (it == exchanges.end() || it->second.answered) return;
        Exchange& exchange = it->second;
        const ssize_t n = ::read(exchange.fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (n <= 0) {
            if (n < 0)
                browserBridgeLog().error("Browser bridge read failed errno={}", errnoName(errno));
            // The peer ended, or the read failed, before a request was complete.
            answer(id, 400, "Bad Request");
            return;
        }
        switch (exchange.reader.append(std::string_view(chunk, static_cast<std::size_t>(n)))) {
            case State::complete: {
                const HTTPBridgeRequest request = exchange.reader.request();
                handleRequest(id, request);
                return;
            }
            case State::tooLarge:
                answer(id, 413, "Payload Too Large");
                return;
            case State::badRequest:
                answer(id, 400, "Bad Request");
                return;
            case State::incomplete:
            case State::unusable:
                break;
        }
    }
}

void BrowserBridge::Transport::handleRequest(std::uint64_t id, const HTTPBridgeRequest& request) {
    if (request.method == "OPTIONS") {
        answer(id, 204, "");
        return;
    }
    if (request.method != "POST" || request.path != "/browser-events") {
        answer(id, 404, "Not Found");
        return;
    }
    // Web pages can reach the loopback port too; only the extensions may post events.
    if (!request.origin || !isBrowserExtensionOrigin(*request.origin)) {
        browserBridgeLog().error("Refused a browser event from origin {}",
                                 request.origin.value_or("(none)"));
        answer(id, 403, "Forbidden");
        return;
    }
    BrowserRecordedEventPayload event;
    try {
        event = decodeJSONText<BrowserRecordedEventPayload>(request.body);
        if (event.hasNonFiniteNumber())
            throw DecodingError(DecodingError::Kind::dataCorrupted, {},
                                "The event holds a number that is not finite.");
    } catch (const DecodingError& e) {
        browserBridgeLog().error("Failed to decode browser event: {}", e.what());
        answer(id, 400, "Invalid JSON");
        return;
    }
    answer(id, 204, "");
    bridge.recordEvent(event, request.body.size());
}

void BrowserBridge::Transport::answer(std::uint64_t id, int status, const std::string& body) {
    auto it = exchanges.find(id);
    if (it == exchanges.end() || it->second.answered) return;
    Exchange& exchange = it->second;
    exchange.answered = true;
    exchange.outgoing = httpResponse(status, body);
    // The peer gets as long again to take the answer and end its side.
    bridge.m_options.clock->cancel(exchange.timer);
    std::weak_ptr<int> alive = bridge.m_alive;
    exchange.timer = bridge.m_options.clock->scheduleAfter(
        bridge.m_options.limits.requestTimeLimitSeconds, [this, alive, id] {
            if (alive.lock()) finish(id);
        });
    sendAnswer(id);
}

void BrowserBridge::Transport::sendAnswer(std::uint64_t id) {
    auto it = exchanges.find(id);
    if (it == exchanges.end()) return;
    Exchange& exchange = it->second;
    while (exchange.sent < exchange.outgoing.size()) {
        const ssize_t n = ::send(exchange.fd, exchange.outgoing.data() + exchange.sent,
                                 exchange.outgoing.size() - exchange.sent, MSG_NOSIGNAL);
        if (n > 0) {
            exchange.sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The rest goes when the socket takes it; the answer is never cut short.
            if (!exchange.writable) {
                exchange.writable =
                    new QSocketNotifier(exchange.fd, QSocketNotifier::Write, &context);
                QObject::connect(exchange.writable, &QSocketNotifier::activated, &context,
                                 [this, id] { sendAnswer(id); });
            }
            return;
        }
        // A failed send ends the exchange all the same.
        finish(id);
        return;
    }
    if (exchange.writable) exchange.writable->setEnabled(false);
    ::shutdown(exchange.fd, SHUT_WR);
    drain(id);
}

void BrowserBridge::Transport::drain(std::uint64_t id) {
    char chunk[65536];
    for (;;) {
        auto it = exchanges.find(id);
        if (it == exchanges.end()) return;
        const ssize_t n = ::read(it->second.fd, chunk, sizeof chunk);
        if (n > 0) continue;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        finish(id);
        return;
    }
}

void BrowserBridge::Transport::finish(std::uint64_t id) {
    auto it = exchanges.find(id);
    if (it == exchanges.end()) return;
    Exchange exchange = std::move(it->second);
    exchanges.erase(it);
    bridge.m_options.clock->cancel(exchange.timer);
    for (QSocketNotifier* notifier : {exchange.readable, exchange.writable}) {
        if (!notifier) continue;
        notifier->setEnabled(false);
        QObject::disconnect(notifier, nullptr, &context, nullptr);
        notifier->deleteLater();
    }
    ::close(exchange.fd);
}

std::optional<std::string> browserSourceDisplayName(const std::optional<std::string>& source) {
    if (source == "vexel.chrome") return std::string("Chrome");
    if (source == "vexel.safari") return std::string("Safari");
    return std::nullopt;
}

}  // namespace vexelo

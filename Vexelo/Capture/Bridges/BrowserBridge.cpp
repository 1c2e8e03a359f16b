#include "Vexelo/Capture/Bridges/BrowserBridge.h"

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <cmath>
#include <map>

#include "Vexelo/Capture/Bridges/HTTPBridgeRequest.h"
#include "Vexelo/Capture/Bridges/QtBridgeClock.h"
#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/Log.h"

namespace vexelo {

namespace {

const Logger& logger() {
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

struct BrowserBridge::Transport {
    struct Exchange {
        QTcpSocket* socket = nullptr;
        HTTPBridgeRequestReader reader;
        BridgeClock::TimerID timer = 0;
        bool answered = false;
    };

    explicit Transport(BrowserBridge& bridge) : bridge(bridge) {}
    ~Transport() {
        for (auto& [id, exchange] : exchanges) {
            bridge.m_options.clock->cancel(exchange.timer);
            QObject::disconnect(exchange.socket, nullptr, &context, nullptr);
            delete exchange.socket;
        }
        delete server;
    }

    void acceptConnections();
    void receive(std::uint64_t id);
    void peerEnded(std::uint64_t id);
    void handleRequest(std::uint64_t id, const HTTPBridgeRequest& request);
    void answer(std::uint64_t id, int status, const std::string& body);
    void finish(std::uint64_t id);

    BrowserBridge& bridge;
    QObject context;
    QTcpServer* server = nullptr;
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
    auto* server = new QTcpServer();
    // Loopback only: nothing off this machine reaches the bridge.
    if (!server->listen(QHostAddress::LocalHost, m_options.port)) {
        const std::string reason = server->errorString().toStdString();
        delete server;
        assign(m_listenerReady, false, BrowserBridgeChanges::listenerReady);
        assign(m_listenerErrorDescription,
               std::optional<std::string>("Could not start the browser telemetry bridge on port " +
                                          std::to_string(m_options.port) + "."),
               BrowserBridgeChanges::listenerErrorDescription);
        logger().error("Browser bridge failed to start: {}", reason);
        return;
    }
    m_transport->server = server;
    m_boundPort = server->serverPort();
    QObject::connect(server, &QTcpServer::newConnection, &m_transport->context,
                     [transport = m_transport.get()] { transport->acceptConnections(); });
    QObject::connect(server, &QTcpServer::acceptError, &m_transport->context,
                     [this, server](QAbstractSocket::SocketError) {
                         if (m_transport->server != server) return;
                         listenerFailed(server->errorString().toStdString());
                     });
    m_observable.notify(BrowserBridgeChanges{BrowserBridgeChanges::listener});
    // The listener is ready as soon as it listens.
    m_observable.batch([&] {
        assign(m_listenerReady, true, BrowserBridgeChanges::listenerReady);
        assign(m_listenerErrorDescription, std::optional<std::string>(),
               BrowserBridgeChanges::listenerErrorDescription);
    });
}

void BrowserBridge::listenerFailed(const std::string& description) {
    QTcpServer* server = m_transport->server;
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
        if (QTcpServer* server = m_transport->server) {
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
    assign(m_recordingStartedAt, date, BrowserBridgeChanges::recordingStartedAt);
}

void BrowserBridge::setRecordedEvents(std::vector<BrowserRecordedEventPayload> events) {
    assign(m_recordedEvents, std::move(events), BrowserBridgeChanges::recordedEvents);
}

void BrowserBridge::recordEvent(const BrowserRecordedEventPayload& event) {
    const Date now = m_options.clock->now();
    m_observable.batch([&] {
        assign(m_latestEvent, std::optional<BrowserRecordedEventPayload>(event),
               BrowserBridgeChanges::latestEvent);
        assign(m_latestEventAt, std::optional<Date>(now), BrowserBridgeChanges::latestEventAt);
        if (!m_recordingStartedAt) return;
        const double elapsed = now.timeIntervalSinceReferenceDate -
                               m_recordingStartedAt->timeIntervalSinceReferenceDate;
        if (!std::isfinite(elapsed) || elapsed < 0) return;
        BrowserRecordedEventPayload recorded = event;
        recorded.t = elapsed;
        m_recordedEvents.push_back(std::move(recorded));
        m_observable.notify(BrowserBridgeChanges{BrowserBridgeChanges::recordedEvents});
    });
}

// ---- Connections ---------------------------------------------------------------------------

void BrowserBridge::Transport::acceptConnections() {
    while (server && server->hasPendingConnections()) {
        QTcpSocket* socket = server->nextPendingConnection();
        if (!socket) break;
        // The bridge owns the socket from here; a restarted listener must not take it along.
        socket->setParent(nullptr);
        const std::uint64_t id = nextID++;
        Exchange exchange{socket, HTTPBridgeRequestReader(bridge.m_options.limits.maxRequestBytes)};
        std::weak_ptr<int> alive = bridge.m_alive;
        exchange.timer = bridge.m_options.clock->scheduleAfter(
            bridge.m_options.limits.requestTimeLimitSeconds, [this, alive, id] {
                if (!alive.lock()) return;
                answer(id, 408, "Request Timeout");
            });
        exchanges.emplace(id, std::move(exchange));
        QObject::connect(socket, &QTcpSocket::readyRead, &context, [this, id] { receive(id); });
        QObject::connect(socket, &QTcpSocket::disconnected, &context, [this, id] { finish(id); });
        QObject::connect(socket, &QTcpSocket::errorOccurred, &context,
                         [this, id](QAbstractSocket::SocketError) { peerEnded(id); });
        if (socket->bytesAvailable() > 0) receive(id);
    }
}

void BrowserBridge::Transport::receive(std::uint64_t id) {
    auto it = exchanges.find(id);
    if (it == exchanges.end() || it->second.answered) return;
    Exchange& exchange = it->second;
    char chunk[65536];
    using State = HTTPBridgeRequestReader::State;
    State state = exchange.reader.state();
    while (state == State::incomplete || state == State::unusable) {
        const qint64 n = exchange.socket->read(chunk, sizeof chunk);
        if (n <= 0) break;
        state = exchange.reader.append(std::string_view(chunk, static_cast<std::size_t>(n)));
    }
    switch (state) {
        case State::complete:
            handleRequest(id, exchange.reader.request());
            return;
        case State::tooLarge:
            answer(id, 413, "Payload Too Large");
            return;
        case State::badRequest:
            answer(id, 400, "Bad Request");
            return;
        case State::incomplete:
        case State::unusable:
            return;
    }
}

void BrowserBridge::Transport::peerEnded(std::uint64_t id) {
    auto it = exchanges.find(id);
    if (it == exchanges.end()) return;
    // Bytes that came with the end are still to be read.
    receive(id);
    it = exchanges.find(id);
    if (it == exchanges.end() || it->second.answered) return;
    answer(id, 400, "Bad Request");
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
        logger().error("Refused a browser event from origin {}", request.origin.value_or("(none)"));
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
        logger().error("Failed to decode browser event: {}", e.what());
        answer(id, 400, "Invalid JSON");
        return;
    }
    answer(id, 204, "");
    bridge.recordEvent(event);
}

void BrowserBridge::Transport::answer(std::uint64_t id, int status, const std::string& body) {
    auto it = exchanges.find(id);
    if (it == exchanges.end() || it->second.answered) return;
    Exchange& exchange = it->second;
    exchange.answered = true;
    bridge.m_options.clock->cancel(exchange.timer);
    const std::string response = httpResponse(status, body);
    QTcpSocket* socket = exchange.socket;
    if (socket->state() == QAbstractSocket::ConnectedState)
        socket->write(response.data(), static_cast<qint64>(response.size()));
    // Sends what is queued, then closes; `disconnected` ends the exchange.
    socket->disconnectFromHost();
    if (socket->state() == QAbstractSocket::UnconnectedState) finish(id);
}

void BrowserBridge::Transport::finish(std::uint64_t id) {
    auto it = exchanges.find(id);
    if (it == exchanges.end()) return;
    bridge.m_options.clock->cancel(it->second.timer);
    QTcpSocket* socket = it->second.socket;
    exchanges.erase(it);
    QObject::disconnect(socket, nullptr, &context, nullptr);
    socket->abort();
    socket->deleteLater();
}

std::optional<std::string> browserSourceDisplayName(const std::optional<std::string>& source) {
    if (source == "vexel.chrome") return std::string("Chrome");
    if (source == "vexel.safari") return std::string("Safari");
    return std::nullopt;
}

}  // namespace vexelo

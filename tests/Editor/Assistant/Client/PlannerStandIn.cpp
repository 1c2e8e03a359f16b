#include "PlannerStandIn.h"

#include <QCoreApplication>
#include <QTcpSocket>
#include <QTimer>
#include <cctype>

namespace vexelo::test {

namespace {

std::string lowercasedASCII(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string trimmedASCII(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A whole request in `buffer`, or false when more is to come.
bool readRequest(const std::string& buffer, PlannerStandIn::Request& request) {
    const auto headerEnd = buffer.find("\r\n\r\n");
    if (headerEnd == std::string::npos) return false;
    std::size_t lineStart = 0;
    bool first = true;
    while (lineStart < headerEnd) {
        const auto lineEnd = buffer.find("\r\n", lineStart);
        const std::string line = buffer.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 2;
        if (first) {
            const auto space = line.find(' ');
            request.method = line.substr(0, space);
            request.path = line.substr(space + 1, line.rfind(' ') - space - 1);
            first = false;
            continue;
        }
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        request.headers[lowercasedASCII(line.substr(0, colon))] =
            trimmedASCII(line.substr(colon + 1));
    }
    const auto length = request.headers.find("content-length");
    const std::size_t bodyLength = length == request.headers.end() ? 0 : std::stoul(length->second);
    if (buffer.size() < headerEnd + 4 + bodyLength) return false;
    request.body = buffer.substr(headerEnd + 4, bodyLength);
    return true;
}

std::string statusHead(int status, std::size_t contentLength,
                       const std::vector<std::pair<std::string, std::string>>& extraHeaders) {
    std::string head = "HTTP/1.1 " + std::to_string(status) + " Planner\r\n";
    head += "Content-Type: application/json\r\n";
    head += "Content-Length: " + std::to_string(contentLength) + "\r\n";
    for (const auto& [name, value] : extraHeaders) head += name + ": " + value + "\r\n";
    head += "Connection: close\r\n\r\n";
    return head;
}

}  // namespace

PlannerStandIn::PlannerStandIn() {
    m_server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] { accept(); });
}

PlannerStandIn::~PlannerStandIn() = default;

quint16 PlannerStandIn::port() const {
    return m_server.serverPort();
}

std::string PlannerStandIn::baseURL() const {
    return "http://127.0.0.1:" + std::to_string(port());
}

void PlannerStandIn::accept() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        ++m_connections;
        socket->setParent(this);
        auto buffer = std::make_shared<std::string>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll().toStdString());
            Request request;
            if (!readRequest(*buffer, request)) return;
            buffer->clear();
            m_requests.push_back(request);
            const Script script = m_script;
            switch (script.mode) {
                case Mode::answer:
                    socket->write(QByteArray::fromStdString(
                        statusHead(script.status, script.body.size(), script.extraHeaders) +
                        script.body));
                    socket->disconnectFromHost();
                    return;
                case Mode::silence:
                    return;
                case Mode::flood: {
                    // No length: the body ends only when the connection does.
                    socket->write(
                        "HTTP/1.1 200 Planner\r\nContent-Type: application/json\r\n"
                        "Connection: close\r\n\r\n");
                    const QByteArray chunk(1 << 16, ' ');
                    m_floodClosed = false;
                    QObject::connect(socket, &QTcpSocket::disconnected, this,
                                     [this] { m_floodClosed = true; });
                    QObject::connect(socket, &QTcpSocket::errorOccurred, this,
                                     [this] { m_floodClosed = true; });
                    auto more = [this, socket, chunk] {
                        while (socket->state() == QAbstractSocket::ConnectedState &&
                               socket->bytesToWrite() < 4 * chunk.size()) {
                            socket->write(chunk);
                            m_flooded += std::size_t(chunk.size());
                        }
                    };
                    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
                    more();
                    return;
                }
                case Mode::trickle: {
                    socket->write(QByteArray::fromStdString(
                        statusHead(script.status, 1 << 20, script.extraHeaders)));
                    auto* timer = new QTimer(socket);
                    QObject::connect(timer, &QTimer::timeout, socket,
                                     [socket] { socket->write(" "); });
                    timer->start(script.trickleInterval);
                    return;
                }
            }
        });
    }
}

void ensurePlannerTestApplication() {
    static int argc = 1;
    static char name[] = "EditorAssistantClientTests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

}  // namespace vexelo::test

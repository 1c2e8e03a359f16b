// Loopback throughput of the two bridges and the round trip of one editor command. Each figure is
// printed with a baseline measured in the same run: a bare loopback TCP echo of the same bytes
// through the same event loop, so the ratio shows what the bridge itself costs.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Vexelo/Capture/Bridges/BrowserBridge.h"
#include "Vexelo/Capture/Bridges/IDEBridge.h"
#include "Vexelo/Capture/Bridges/QtBridgeClock.h"
#include "Vexelo/Foundation/Coding.h"

using namespace vexelo;

namespace {

// Both ends of each connection live on this one thread, so nothing moves unless events are
// processed here. The call does not sleep when no event is waiting, so this polls and adds no idle
// wait to the timings. There is no time limit: it returns only once `done` holds.
template <class F>
void runUntil(F done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

// One JSON object without a line end. It is spliced in as the value of "editor" in both the event
// lines and the command replies, and the code that splices it adds the closing brace and newline.
const std::string snapshot =
    R"({"editorName":"Code","file":"/src/main.cpp","language":"cpp","cursorLine":12,)"
    R"("cursorColumn":4,"visibleStartLine":1,"visibleEndLine":40,"isDirty":false,"isUntitled":false})";

// Lines through a plain server that only counts them: the floor for the IDE bridge.
double bareLinesPerSecond(const std::string& line, int count) {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    int seen = 0;
    QTcpSocket* peer = nullptr;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        peer = server.nextPendingConnection();
        QObject::connect(peer, &QTcpSocket::readyRead, [&] {
            const QByteArray bytes = peer->readAll();
            // TCP keeps no line boundaries, so one read may hold many lines or part of one.
            // Counting newlines rather than reads gives the right total however the bytes are
            // split.
            seen += static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n'));
        });
    });
    QTcpSocket client;
    client.connectToHost("127.0.0.1", server.serverPort());
    // This succeeds before the server object has accepted anything, because the kernel completes
    // the handshake for a listening socket. `peer` is set later, when runUntil delivers
    // newConnection.
    client.waitForConnected();
    QElapsedTimer timer;
    timer.start();
    // The writes mostly fill the socket's own buffer, and the event loop sends the rest during
    // runUntil. The timer therefore starts before them and stops after the last line is counted.
    for (int i = 0; i < count; ++i) client.write(line.data(), static_cast<qint64>(line.size()));
    runUntil([&] { return seen >= count; });
    return count / (timer.nsecsElapsed() / 1e9);
}

// Sends `count` cursor events down one connection and times them until the bridge has recorded
// them all. The wait for a connected editor and the start of the recording come before the timer,
// so neither is part of the rate.
double ideEventsPerSecond(IDEBridge& bridge, int count) {
    QTcpSocket client;
    client.connectToHost("127.0.0.1", bridge.port());
    client.waitForConnected();
    runUntil([&] { return bridge.connectedEditorCount() > 0; });
    bridge.beginRecording(Date::now());
    // Events already in the list are not ours: with 1 there and a count of 100000, the wait ends
    // at 100001.
    const std::size_t before = bridge.recordedEvents().size();
    const std::string line = R"({"type":"cursorMove","editor":)" + snapshot + "}\n";
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) client.write(line.data(), static_cast<qint64>(line.size()));
    runUntil(
        [&] { return bridge.recordedEvents().size() >= before + static_cast<std::size_t>(count); });
    const double rate = count / (timer.nsecsElapsed() / 1e9);
    // The same bridge serves the command round trips in main afterwards, so the recorded events
    // and the start time are cleared here.
    bridge.setRecordedEvents({});
    bridge.setRecordingStartedAt(std::nullopt);
    return rate;
}

// One request per connection, as the extensions send them.
double browserEventsPerSecond(BrowserBridge& bridge, int count, bool bare) {
    const std::string body =
        R"({"schemaVersion":1,"source":"vexel.chrome","type":"browserEvent","eventType":"click",)"
        R"("page":{"origin":"https://example.com","path":"/docs","title":"Docs"}})";
    const std::string request =
        "POST /browser-events HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: "
        "chrome-extension://abcdefghijklmnopabcdefghijklmnop\r\nContent-Type: application/json\r\n"
        "Content-Length: " +
        std::to_string(body.size()) + "\r\n\r\n" + body;
    QTcpServer bareServer;
    std::uint16_t port = bridge.port();
    if (bare) {
        // Reads the request and answers with a fixed 204, closing: the floor of one exchange.
        bareServer.listen(QHostAddress::LocalHost, 0);
        port = bareServer.serverPort();
        QObject::connect(&bareServer, &QTcpServer::newConnection, [&] {
            while (QTcpSocket* s = bareServer.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, [s, size = request.size()] {
                    // A request can arrive in pieces. Nothing is read until all of it is buffered,
                    // so each connection gets one answer.
                    if (static_cast<std::size_t>(s->bytesAvailable()) < size) return;
                    s->readAll();
                    s->write("HTTP/1.1 204 No Content\r\nContent-Length: 0\r\n\r\n");
                    // Closing waits for the queued answer to be written. The client counts an
                    // exchange by this close.
                    s->disconnectFromHost();
                });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QElapsedTimer timer;
    timer.start();
    int done = 0;
    constexpr int inFlight = 16;
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    int started = 0;
    auto launch = [&] {
        auto c = std::make_unique<QTcpSocket>();
        QTcpSocket* raw = c.get();
        // An exchange is done when its connection closes. The answer's content is not looked at,
        // so both servers have to close after answering.
        QObject::connect(raw, &QTcpSocket::disconnected, [&] { ++done; });
        raw->connectToHost("127.0.0.1", port);
        // The socket is still connecting here. Qt buffers the request and sends it once the
        // connection is up.
        raw->write(request.data(), static_cast<qint64>(request.size()));
        clients.push_back(std::move(c));
        ++started;
    };
    while (done < count) {
        while (started < count && started - done < inFlight) launch();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        // Finished sockets are kept until more than 256 have gathered, then dropped together. This
        // happens outside their own signal handlers, where deleting the sender would be unsafe.
        // Sockets still connecting or closing are not in UnconnectedState and stay.
        if (clients.size() > 256) {
            std::erase_if(clients, [](const auto& c) {
                return c->state() == QAbstractSocket::UnconnectedState;
            });
        }
    }
    return count / (timer.nsecsElapsed() / 1e9);
}

// Truncates p × (size − 1) to an index: for the 4900 trips, p50 takes index 2449 and p99 index
// 4850. `v` must not be empty, since size − 1 would wrap round. It is a copy, so the caller's
// order is kept.
double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * (v.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    auto clock = std::make_shared<QtBridgeClock>();
    // The process id in the name keeps runs at the same time from sharing a settings file.
    const std::string settingsFile =
        "/tmp/vexelo-bridge-bench-" + std::to_string(::getpid()) + ".ini";
    auto settings = std::make_shared<IDEAutomationSettings>(settingsFile);
    settings->setEnabled(true);
    IDEBridge ide({0, clock, settings, {}, "/proc/net"});
    BrowserBridge browser({0, clock, {}});

    constexpr int ideEvents = 100000;
    // Has to match the line built in ideEventsPerSecond, or the ratio would compare different
    // bytes.
    const std::string line = R"({"type":"cursorMove","editor":)" + snapshot + "}\n";
    const double bareLines = bareLinesPerSecond(line, ideEvents);
    const double ideRate = ideEventsPerSecond(ide, ideEvents);
    std::printf(
        "IDE bridge events/s over loopback:      %10.0f  (bare TCP line count %10.0f; ratio "
        "%.2f)\n",
        ideRate, bareLines, ideRate / bareLines);

    constexpr int browserEvents = 5000;
    const double bareHTTP = browserEventsPerSecond(browser, browserEvents, true);
    const double browserRate = browserEventsPerSecond(browser, browserEvents, false);
    std::printf(
        "Browser bridge events/s over loopback:  %10.0f  (bare 204 server %10.0f; ratio %.2f)\n",
        browserRate, bareHTTP, browserRate / bareHTTP);

    // The editor answers each command as soon as it reads it.
    QTcpSocket editor;
    editor.connectToHost("127.0.0.1", ide.port());
    editor.waitForConnected();
    const std::string hello =
        R"({"type":"hello","protocolVersion":1,"capabilities":["revealLines"]})"
        "\n";
    editor.write(hello.data(), static_cast<qint64>(hello.size()));
    // Commands start only after the bridge has taken in the hello.
    runUntil([&] { return ide.hasAutomationExtension(); });
    std::string pending;
    QObject::connect(&editor, &QTcpSocket::readyRead, [&] {
        pending += editor.readAll().toStdString();
        std::size_t nl;
        // A read can end in the middle of a command. Whole lines are answered and the remainder
        // stays in `pending` for the next read.
        while ((nl = pending.find('\n')) != std::string::npos) {
            const auto command = decodeJSONText<IDEBridgeCommand>(pending.substr(0, nl));
            pending.erase(0, nl + 1);
            const std::string reply = R"({"type":"commandResult","ok":true,"id":")" +
                                      command.id.uuidString() + R"(","editor":)" + snapshot + "}\n";
            editor.write(reply.data(), static_cast<qint64>(reply.size()));
        }
    });
    std::vector<double> trips;
    const auto params = VexelJSONValue::object({{"startLine", VexelJSONValue::number(5)}});
    for (int i = 0; i < 5000; ++i) {
        bool answered = false;
        QElapsedTimer t;
        t.start();
        // The callback holds `answered` by reference, which stays valid because the iteration does
        // not end before it is set. Only one command is under way at a time, so this measures
        // latency, not throughput.
        ide.sendCommand("revealLines", params, [&](IDEBridge::CommandOutcome) { answered = true; });
        runUntil([&] { return answered; });
        // The first 100 trips are left out as warm-up, leaving 4900 samples in milliseconds.
        if (i >= 100) trips.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("IDE command round trip: p50 %.3f ms, p99 %.3f ms (goal: p50 under 0.5 ms)\n",
                percentile(trips, 0.5), percentile(trips, 0.99));
    std::remove(settingsFile.c_str());
    return 0;
}

#pragma once

// A loopback client for the bridge's tests. The bridge answers on the main thread, which is the
// test's, so every wait pumps the Qt event loop instead of blocking in a read.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace vexelo::bridgetest {

inline QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "AgentBridgeTests";
    static char* argv[] = {name, nullptr};
    static auto* app = new QCoreApplication(argc, argv);
    return *app;
}

class BridgeClient {
public:
    explicit BridgeClient(std::uint16_t port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~BridgeClient() {
        if (m_fd >= 0) ::close(m_fd);
    }
    BridgeClient(const BridgeClient&) = delete;
    BridgeClient& operator=(const BridgeClient&) = delete;

    bool connected() const { return m_connected; }
    void send(const std::string& bytes) const {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<std::size_t>(n);
        }
    }
    void shutdownWriting() const { ::shutdown(m_fd, SHUT_WR); }

    // Lines until `count` arrived or the time is up; pumps events meanwhile.
    std::vector<std::string> readLines(std::size_t count,
                                       std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (m_lines.size() < count && std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            pollfd entry{m_fd, POLLIN, 0};
            if (::poll(&entry, 1, 5) <= 0) continue;
            char buffer[65536];
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                m_closed = true;
                break;
            }
            m_pending.append(buffer, static_cast<std::size_t>(n));
            std::size_t feed;
            while ((feed = m_pending.find('\n')) != std::string::npos) {
                m_lines.push_back(m_pending.substr(0, feed));
                m_pending.erase(0, feed + 1);
            }
        }
        std::vector<std::string> taken;
        taken.swap(m_lines);
        return taken;
    }
    // Whether the bridge closed the connection within the time.
    bool closedWithin(std::chrono::milliseconds limit) {
        readLines(1000000, limit);
        return m_closed;
    }

private:
    int m_fd = -1;
    bool m_connected = false;
    bool m_closed = false;
    std::string m_pending;
    std::vector<std::string> m_lines;
};

// From any thread, without events: one connection, the bytes, the lines until the bridge closes
// or a line has come (at most 30 s).
inline std::vector<std::string> roundTrip(std::uint16_t port, const std::string& bytes) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::vector<std::string> lines;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(bytes.size())) {
        std::string pending;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (pending.find('\n') == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            pollfd entry{fd, POLLIN, 0};
            if (::poll(&entry, 1, 100) <= 0) continue;
            char buffer[4096];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            pending.append(buffer, static_cast<std::size_t>(n));
        }
        if (const auto feed = pending.find('\n'); feed != std::string::npos)
            lines.push_back(pending.substr(0, feed));
    }
    ::close(fd);
    return lines;
}

// Pumps events until `done` holds or the time is up.
template <class Condition>
bool pumpUntil(Condition done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

}  // namespace vexelo::bridgetest

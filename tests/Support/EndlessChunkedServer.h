#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <string>
#include <thread>

namespace vexelo::testing {

// A server on a thread of its own that answers its first request with an endless chunked body, as
// fast as the connection takes it, so it goes on while the test's thread is held up.
class EndlessChunkedServer {
public:
    EndlessChunkedServer() {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(m_listener, 4) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~EndlessChunkedServer() {
        m_stop = true;
        ::shutdown(m_listener, SHUT_RDWR);
        if (m_thread.joinable()) m_thread.join();
        ::close(m_listener);
    }
    std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    // Body bytes the connection has taken so far.
    std::size_t sent() const { return m_sent; }
    // Whether the request's head has arrived; the answer follows at once.
    bool requested() const { return m_requested; }
    bool closedByClient() const { return m_closed; }

private:
    void serve() {
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) return;
        // A blocked send looks at the stop flag once a second.
        timeval second{1, 0};
        ::setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &second, sizeof second);
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos && !m_stop) {
            const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            request.append(buffer, std::size_t(n));
        }
        m_requested = true;
        const auto sendAll = [&](const std::string& bytes) {
            std::size_t done = 0;
            while (done < bytes.size() && !m_stop) {
                const ssize_t n =
                    ::send(connection, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
                if (n > 0) {
                    done += std::size_t(n);
                } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
                    continue;
                } else {
                    m_closed = true;
                    return false;
                }
            }
            return done == bytes.size();
        };
        if (sendAll("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                    "Transfer-Encoding: chunked\r\n\r\n")) {
            const std::string chunk = "10000\r\n" + std::string(0x10000, ' ') + "\r\n";
            while (!m_stop && sendAll(chunk)) m_sent += 0x10000;
        }
        ::close(connection);
    }

    int m_listener = -1;
    std::uint16_t m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<std::size_t> m_sent{0};
    std::atomic<bool> m_closed{false};
    std::atomic<bool> m_requested{false};
};

}  // namespace vexelo::testing

#pragma once

// What the bridge tests share: an application object for the sockets' event loop, a clock that
// moves only when told, a loopback client and a way to let the event loop run until something
// has happened.

#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <functional>
#include <map>
#include <string>

#include "Vexelo/Capture/Bridges/BridgeClock.h"

namespace vexelo::testing {

inline void ensureApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "CaptureBridgesTests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

// Runs the event loop until `done` holds; false when it still does not after a generous bound
// (a hung bridge fails the test instead of hanging it).
inline bool runUntil(const std::function<bool()>& done, int boundMs = 10000) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done()) {
        if (elapsed.elapsed() > boundMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Lets queued work and socket events that are already due run.
inline void settle(int rounds = 20) {
    for (int i = 0; i < rounds; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// A plain connection to the loopback port, made at once: it waits in the listener's backlog
// until the bridge accepts it. -1 when it cannot be made.
inline int connectWaiting(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Lets the event loop run while the process has no descriptor left, so that every accept fails
// with EMFILE: the limit becomes the lowest free descriptor. False when the limit cannot be set.
inline bool settleWithoutDescriptors() {
    rlimit saved{};
    if (::getrlimit(RLIMIT_NOFILE, &saved) != 0) return false;
    const int lowestFree = ::dup(0);
    if (lowestFree < 0) return false;
    ::close(lowestFree);
    rlimit full = saved;
    full.rlim_cur = static_cast<rlim_t>(lowestFree);
    if (::setrlimit(RLIMIT_NOFILE, &full) != 0) return false;
    settle();
    return ::setrlimit(RLIMIT_NOFILE, &saved) == 0;
}

class ManualBridgeClock final : public BridgeClock {
public:
    Date now() const override { return m_wall; }
    double monotonicSeconds() const override { return m_monotonic; }
    TimerID scheduleAfter(double seconds, std::function<void()> fire) override {
        const TimerID id = m_next++;
        m_timers.emplace(id, Timer{m_monotonic + seconds, std::move(fire)});
        return id;
    }
    void cancel(TimerID timer) override { m_timers.erase(timer); }

    void setWall(Date d) { m_wall = d; }
    // Moves both clocks and fires the timers that came due, in order of their due time.
    void advance(double seconds) {
        const double target = m_monotonic + seconds;
        m_wall.timeIntervalSinceReferenceDate += seconds;
        for (;;) {
            auto due = m_timers.end();
            for (auto it = m_timers.begin(); it != m_timers.end(); ++it)
                if (it->second.due <= target &&
                    (due == m_timers.end() || it->second.due < due->second.due))
                    due = it;
            if (due == m_timers.end()) break;
            m_monotonic = std::max(m_monotonic, due->second.due);
            auto fire = std::move(due->second.fire);
            m_timers.erase(due);
            fire();
        }
        m_monotonic = target;
    }
    std::size_t pendingTimers() const { return m_timers.size(); }

private:
    struct Timer {
        double due;
        std::function<void()> fire;
    };
    Date m_wall{700000000.0};
    double m_monotonic = 1000;
    std::map<TimerID, Timer> m_timers;
    TimerID m_next = 1;
};

// A loopback client that writes raw bytes and reads what comes back.
class LoopbackClient {
public:
    explicit LoopbackClient(std::uint16_t port) {
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        m_connected = m_socket.waitForConnected(5000);
    }
    bool connected() const { return m_connected; }
    void send(const std::string& bytes) {
        m_socket.write(bytes.data(), static_cast<qint64>(bytes.size()));
        m_socket.flush();
    }
    // Everything received so far, after letting the event loop run.
    const std::string& received() {
        settle(2);
        m_received += m_socket.readAll().toStdString();
        return m_received;
    }
    bool closedByPeer() {
        settle(2);
        return m_socket.state() == QAbstractSocket::UnconnectedState;
    }
    QTcpSocket& socket() { return m_socket; }

private:
    QTcpSocket m_socket;
    bool m_connected = false;
    std::string m_received;
};

}  // namespace vexelo::testing

#pragma once

// What the bridge tests share: an application object for the sockets' event loop, a clock that
// moves only when told, a loopback client and a way to let the event loop run until something
// has happened.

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

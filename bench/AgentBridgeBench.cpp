// The agent bridge's costs against their bare baselines, measured in one run, alternated:
// a vexelo_ping round trip on one connection against a bare loopback TCP echo of the same line,
// and vexelo_get_timeline of the edited hour (its wire line) against building and printing the
// same snapshot straight from the project. Prints p50s and their ratios.
//
// Beside the baseline it times two handed echoes, the same echo with a second thread in the
// middle and no work on either side: one whose socket thread hands each line to that thread and
// writes what it hands back (the bridge's hops: socket thread, main thread, socket thread), and
// one whose second thread writes the answer itself. Their ratios to the bare echo are what the
// thread hops alone cost on this machine.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "EditCaseTable.h"
#include "Vexelo/Agent/Bridge/VexelAgentBridge.h"
#include "Vexelo/Agent/Bridge/VexelAgentMethods.h"
#include "Vexelo/Agent/Bridge/VexelAgentSessionManager.h"
#include "Vexelo/Agent/Requests/MenuBarState.h"
#include "Vexelo/Agent/Sessions/VexelProjectWindowRegistry.h"
#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Privacy/Text/SensitiveText.h"
#include "Vexelo/Protocol/Agent/VexelTimelineSnapshot.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

using namespace vexelo;
using Clock = std::chrono::steady_clock;

namespace {

int connectTo(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    return fd;
}

// Sends the line and reads one answer line; microseconds.
double roundTrip(int fd, const std::string& line, std::string& pending) {
    const auto start = Clock::now();
    ::send(fd, line.data(), line.size(), MSG_NOSIGNAL);
    char buffer[65536];
    while (pending.find('\n') == std::string::npos) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        pending.append(buffer, static_cast<std::size_t>(n));
    }
    pending.erase(0, pending.find('\n') + 1);
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int listenOnLoopback(std::uint16_t& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::listen(fd, 4);
    port = ntohs(address.sin_port);
    return fd;
}

// Blocks until the eventfd is signalled.
void awaitSignal(int eventFD) {
    pollfd polled{eventFD, POLLIN, 0};
    ::poll(&polled, 1, -1);
    std::uint64_t count;
    [[maybe_unused]] const ssize_t ignored = ::read(eventFD, &count, sizeof count);
}

void signal(int eventFD) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(eventFD, &one, sizeof one);
}

// The bare echo's socket thread with a second thread in the middle: each line crosses to the
// worker through a locked slot and an eventfd, as the bridge's lines do, and comes back the same
// way unless the worker writes it itself.
class HandedEcho {
public:
    HandedEcho(int listener, bool workerWrites)
        : m_workerWrites(workerWrites),
          m_toWorker(::eventfd(0, EFD_NONBLOCK)),
          m_toSocket(::eventfd(0, EFD_NONBLOCK)) {
        m_worker = std::thread([this] { work(); });
        m_socket = std::thread([this, listener] { serve(listener); });
    }
    ~HandedEcho() {
        m_socket.join();
        {
            std::lock_guard lock(m_lock);
            m_stopping = true;
        }
        signal(m_toWorker);
        m_worker.join();
        ::close(m_toWorker);
        ::close(m_toSocket);
    }

private:
    void serve(int listener) {
        const int fd = ::accept(listener, nullptr, nullptr);
        m_fd = fd;
        std::string pending;
        char buffer[65536];
        std::array<pollfd, 2> polled{pollfd{fd, POLLIN, 0}, pollfd{m_toSocket, POLLIN, 0}};
        for (;;) {
            ::poll(polled.data(), polled.size(), -1);
            if (polled[1].revents & POLLIN) {
                std::uint64_t count;
                [[maybe_unused]] const ssize_t ignored = ::read(m_toSocket, &count, sizeof count);
                std::string answer;
                {
                    std::lock_guard lock(m_lock);
                    answer = std::move(*m_answer);
                    m_answer.reset();
                }
                ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
            }
            if (!(polled[0].revents & (POLLIN | POLLHUP))) continue;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            pending.append(buffer, static_cast<std::size_t>(n));
            if (const std::size_t feed = pending.find('\n'); feed != std::string::npos) {
                {
                    std::lock_guard lock(m_lock);
                    m_line = pending.substr(0, feed + 1);
                }
                pending.erase(0, feed + 1);
                signal(m_toWorker);
            }
        }
        ::close(fd);
    }

    void work() {
        for (;;) {
            awaitSignal(m_toWorker);
            std::string line;
            {
                std::lock_guard lock(m_lock);
                if (m_stopping) return;
                line = std::move(*m_line);
                m_line.reset();
            }
            if (m_workerWrites) {
                ::send(m_fd, line.data(), line.size(), MSG_NOSIGNAL);
                continue;
            }
            {
                std::lock_guard lock(m_lock);
                m_answer = std::move(line);
            }
            signal(m_toSocket);
        }
    }

    bool m_workerWrites;
    int m_toWorker;
    int m_toSocket;
    // Set before the first line reaches the worker.
    std::atomic<int> m_fd{-1};
    std::mutex m_lock;
    std::optional<std::string> m_line;
    std::optional<std::string> m_answer;
    bool m_stopping = false;
    std::thread m_worker;
    std::thread m_socket;
};

std::string maskedText(std::string_view text) {
    return maskedRedactionPreview(text, TimelineRedactionKind::custom);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int rounds = 2000;

    // The bare echo: one thread, blocking reads, writes the line back.
    std::uint16_t echoPort = 0;
    const int echoListener = listenOnLoopback(echoPort);
    std::thread echo([echoListener] {
        const int fd = ::accept(echoListener, nullptr, nullptr);
        std::string pending;
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            pending.append(buffer, static_cast<std::size_t>(n));
            std::size_t feed;
            while ((feed = pending.find('\n')) != std::string::npos) {
                ::send(fd, pending.data(), feed + 1, MSG_NOSIGNAL);
                pending.erase(0, feed + 1);
            }
        }
        ::close(fd);
    });

    VexelRequestBus bus;
    MenuBarState menuBar(bus);
    VexelProjectWindowRegistry windows;
    VexelAgentSessionManager::Environment environment;
    environment.windows = &windows;
    environment.menuBar = &menuBar;
    VexelAgentSessionManager sessions(std::move(environment));
    VexelAgentMethodServices services{&sessions, &windows, &menuBar, nullptr, "bench"};
    char home[] = "/tmp/vexelo-bridge-bench-XXXXXX";
    ::mkdtemp(home);
    VexelAgentBridge::Options options;
    options.home = home;
    options.dispatch = [&services](const std::string& method,
                                   const std::optional<VexelJSONValue>& params,
                                   VexelAgentDispatchCompletion completion) {
        dispatchAgentMethod(services, method, params, std::move(completion));
    };
    VexelAgentBridge bridge(std::move(options));
    bridge.start();

    TimelineProject hour = editcases::editedHourProject();
    hour.packageURL = "/home/agent/Videos/Vexelo/Edited Hour.vexelo";
    TimelineEditorStore store(hour);
    windows.registerWindow("window:bench", &store, nullptr, "Edited Hour");

    const std::string ping = R"({"id":"1","token":")" + bridge.token() +
                             R"(","method":"vexelo_ping"})"
                             "\n";
    const std::string timeline =
        R"({"id":"2","token":")" + bridge.token() +
        R"(","method":"vexelo_get_timeline","params":{"target":"window:bench"}})"
        "\n";
    std::uint16_t handedPort = 0, handedOncePort = 0;
    const int handedListener = listenOnLoopback(handedPort);
    const int handedOnceListener = listenOnLoopback(handedOncePort);
    std::optional<HandedEcho> handedEcho(std::in_place, handedListener, false);
    std::optional<HandedEcho> handedOnceEcho(std::in_place, handedOnceListener, true);
    std::vector<double> bridged, bare, handed, handedOnce, timelineBridged, timelineBare;
    std::atomic<bool> finished{false};
    std::thread client([&] {
        const int bridgeFD = connectTo(bridge.port());
        const int echoFD = connectTo(echoPort);
        const int handedFD = connectTo(handedPort);
        const int handedOnceFD = connectTo(handedOncePort);
        std::string bridgePending, echoPending, handedPending, handedOncePending;
        for (int i = 0; i < rounds; ++i) {
            bridged.push_back(roundTrip(bridgeFD, ping, bridgePending));
            bare.push_back(roundTrip(echoFD, ping, echoPending));
            handed.push_back(roundTrip(handedFD, ping, handedPending));
            handedOnce.push_back(roundTrip(handedOnceFD, ping, handedOncePending));
        }
        ::close(handedFD);
        ::close(handedOnceFD);
        for (int i = 0; i < 15; ++i)
            timelineBridged.push_back(roundTrip(bridgeFD, timeline, bridgePending));
        ::close(bridgeFD);
        ::close(echoFD);
        finished = true;
        QMetaObject::invokeMethod(&application, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    // The application's own event loop, as the bridge meets it in Vexelo.
    application.exec();
    client.join();
    for (int i = 0; i < 15; ++i) {
        const auto start = Clock::now();
        const std::string line = wireJSONText(makeTimelineSnapshot(
            store.project(), "window:bench", "window", false, false, false, {}, &maskedText));
        std::fwrite(line.data(), 1, 0, stdout);
        timelineBare.push_back(
            std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    echo.join();
    handedEcho.reset();
    handedOnceEcho.reset();
    ::close(handedListener);
    ::close(handedOnceListener);
    ::close(echoListener);
    std::printf("vexelo_ping round trip p50: bridge %.1f us, bare echo %.1f us, ratio %.2f\n",
                median(bridged), median(bare), median(bridged) / median(bare));
    std::printf(
        "handed echoes (the hops alone) p50: answer written by the socket thread %.1f us, "
        "ratio %.2f; by the second thread %.1f us, ratio %.2f\n",
        median(handed), median(handed) / median(bare), median(handedOnce),
        median(handedOnce) / median(bare));
    std::printf(
        "vexelo_get_timeline (edited hour) p50: bridge %.0f us, bare snapshot %.0f us, "
        "ratio %.2f\n",
        median(timelineBridged), median(timelineBare),
        median(timelineBridged) / median(timelineBare));
    return 0;
}

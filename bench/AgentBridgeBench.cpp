// The agent bridge's costs against their bare baselines, measured in one run, alternated:
// a vexelo_ping round trip on one connection against a bare loopback TCP echo of the same line,
// and vexelo_get_timeline of the edited hour (its wire line) against building and printing the
// same snapshot straight from the project. Prints p50s and their ratios.
//
// Beside the baseline it times handed echoes, the same echo with a second thread in the middle
// and no work on either side, which split the bridge's cost into its parts: a plain thread that
// hands each line back to the socket thread (the bridge's hops: socket thread, main thread,
// socket thread), a plain thread that writes the answer itself (one hop less), and the
// application's main thread reached by a queued call as the bridge reaches it (the hops through
// Qt's event loop). What the bridge costs beyond the last is its own work on a line.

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

// The bare echo's socket thread with a second thread in the middle: each line crosses to it
// through a locked slot and an eventfd (or a queued call to the main thread), as the bridge's
// lines do, and comes back the same way unless the second thread writes it itself.
class HandedEcho {
public:
    enum class Middle { threadAnswersBack, threadWrites, mainThreadAnswersBack };

    HandedEcho(int listener, Middle middle, QObject* mainThreadObject = nullptr)
        : m_middle(middle),
          m_mainThreadObject(mainThreadObject),
          m_toWorker(::eventfd(0, EFD_NONBLOCK)),
          m_toSocket(::eventfd(0, EFD_NONBLOCK)) {
        if (m_middle != Middle::mainThreadAnswersBack) m_worker = std::thread([this] { work(); });
        m_socket = std::thread([this, listener] { serve(listener); });
    }
    ~HandedEcho() {
        m_socket.join();
        {
            std::lock_guard lock(m_lock);
            m_stopping = true;
        }
        signal(m_toWorker);
        if (m_worker.joinable()) m_worker.join();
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
                std::string line = pending.substr(0, feed + 1);
                pending.erase(0, feed + 1);
                if (m_middle == Middle::mainThreadAnswersBack) {
                    QMetaObject::invokeMethod(
                        m_mainThreadObject,
                        [this, line = std::move(line)]() mutable { answerBack(std::move(line)); },
                        Qt::QueuedConnection);
                    continue;
                }
                {
                    std::lock_guard lock(m_lock);
                    m_line = std::move(line);
                }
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
            if (m_middle == Middle::threadWrites)
                ::send(m_fd, line.data(), line.size(), MSG_NOSIGNAL);
            else
                answerBack(std::move(line));
        }
    }

    void answerBack(std::string line) {
        {
            std::lock_guard lock(m_lock);
            m_answer = std::move(line);
        }
        signal(m_toSocket);
    }

    Middle m_middle;
    QObject* m_mainThreadObject;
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
    // A snapshot of the edited hour takes milliseconds; enough of them for a steady p50 under load.
    const int timelineRounds = 41;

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
    // Each handed echo with its listener, connection and times, in the order they are printed.
    struct Handed {
        const char* name;
        HandedEcho::Middle middle;
        std::uint16_t port = 0;
        int listener = -1;
        std::optional<HandedEcho> echo;
        std::string pending;
        std::vector<double> times;
    };
    std::array<Handed, 3> handed{
        Handed{"a thread, answer written by the socket thread",
               HandedEcho::Middle::threadAnswersBack},
        Handed{"a thread that writes the answer", HandedEcho::Middle::threadWrites},
        Handed{"the main thread by a queued call, answer written by the socket thread",
               HandedEcho::Middle::mainThreadAnswersBack}};
    for (Handed& h : handed) {
        h.listener = listenOnLoopback(h.port);
        h.echo.emplace(h.listener, h.middle, &application);
    }
    std::vector<double> bridged, bare, timelineBridged, timelineBare;
    std::atomic<bool> finished{false};
    std::thread client([&] {
        const int bridgeFD = connectTo(bridge.port());
        const int echoFD = connectTo(echoPort);
        std::array<int, handed.size()> handedFDs;
        for (std::size_t k = 0; k < handed.size(); ++k) handedFDs[k] = connectTo(handed[k].port);
        std::string bridgePending, echoPending;
        for (int i = 0; i < rounds; ++i) {
            bridged.push_back(roundTrip(bridgeFD, ping, bridgePending));
            bare.push_back(roundTrip(echoFD, ping, echoPending));
            for (std::size_t k = 0; k < handed.size(); ++k)
                handed[k].times.push_back(roundTrip(handedFDs[k], ping, handed[k].pending));
        }
        for (int fd : handedFDs) ::close(fd);
        for (int i = 0; i < timelineRounds; ++i)
            timelineBridged.push_back(roundTrip(bridgeFD, timeline, bridgePending));
        ::close(bridgeFD);
        ::close(echoFD);
        finished = true;
        QMetaObject::invokeMethod(&application, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    // The application's own event loop, as the bridge meets it in Vexelo.
    application.exec();
    client.join();
    for (int i = 0; i < timelineRounds; ++i) {
        const auto start = Clock::now();
        const std::string line = wireJSONText(makeTimelineSnapshot(
            store.project(), "window:bench", "window", false, false, false, {}, &maskedText));
        std::fwrite(line.data(), 1, 0, stdout);
        timelineBare.push_back(
            std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    echo.join();
    for (Handed& h : handed) {
        h.echo.reset();
        ::close(h.listener);
    }
    ::close(echoListener);
    std::printf("vexelo_ping round trip p50: bridge %.1f us, bare echo %.1f us, ratio %.2f\n",
                median(bridged), median(bare), median(bridged) / median(bare));
    for (const Handed& h : handed)
        std::printf("  handed echo through %s: p50 %.1f us, ratio %.2f\n", h.name, median(h.times),
                    median(h.times) / median(bare));
    std::printf(
        "vexelo_get_timeline (edited hour) p50: bridge %.0f us, bare snapshot %.0f us, "
        "ratio %.2f\n",
        median(timelineBridged), median(timelineBare),
        median(timelineBridged) / median(timelineBare));
    return 0;
}

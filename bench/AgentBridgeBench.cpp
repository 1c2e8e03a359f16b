// The agent bridge's costs against their bare baselines, measured in one run, alternated:
// a vexelo_ping round trip on one connection against a bare loopback TCP echo of the same line,
// and vexelo_get_timeline of the edited hour (its wire line) against building and printing the
// same snapshot straight from the project. Prints p50s and their ratios.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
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

std::string maskedText(std::string_view text) {
    return maskedRedactionPreview(text, TimelineRedactionKind::custom);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int rounds = 2000;

    // The bare echo: one thread, blocking reads, writes the line back.
    const int echoListener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(echoListener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(echoListener, reinterpret_cast<sockaddr*>(&address), &length);
    ::listen(echoListener, 4);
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
    std::vector<double> bridged, bare, timelineBridged, timelineBare;
    std::atomic<bool> finished{false};
    std::thread client([&] {
        const int bridgeFD = connectTo(bridge.port());
        const int echoFD = connectTo(ntohs(address.sin_port));
        std::string bridgePending, echoPending;
        for (int i = 0; i < rounds; ++i) {
            bridged.push_back(roundTrip(bridgeFD, ping, bridgePending));
            bare.push_back(roundTrip(echoFD, ping, echoPending));
        }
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
    std::printf("vexelo_ping round trip p50: bridge %.1f us, bare echo %.1f us, ratio %.2f\n",
                median(bridged), median(bare), median(bridged) / median(bare));
    std::printf(
        "vexelo_get_timeline (edited hour) p50: bridge %.0f us, bare snapshot %.0f us, "
        "ratio %.2f\n",
        median(timelineBridged), median(timelineBare),
        median(timelineBridged) / median(timelineBare));
    return 0;
}

// What strangers' junk costs the agent bridge in memory that lasts: the program's resident size
// after rounds of about 5,000 refused lines each (sent by peers without the token, 16 at a time,
// as the bridge lets them in), against the size before the first round. The heap is set up as the
// program sets it up. Prints the resident size after each round, its growth over the baseline
// and the goal (within 32 MB).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Vexelo/Agent/Bridge/VexelAgentBridge.h"
#include "Vexelo/Foundation/ProcessMemory.h"

using namespace vexelo;

namespace {

double residentMegabytes() {
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) /
           (1024.0 * 1024.0);
}

// The junk a stranger sends, by turns: a large JSON array of numbers (a big tree to parse), a
// request with a wrong token and deep parameters, and a line of plain text.
std::string junkLine(int index) {
    switch (index % 3) {
        case 0: {
            std::string line = "[";
            while (line.size() < 60000) line += std::to_string(index % 97) + ",";
            line += "0]";
            return line;
        }
        case 1: {
            std::string params;
            while (params.size() < 50000) params += "{\"k\":[1,2,\"x\"]},";
            return R"({"id":"j)" + std::to_string(index) +
                   R"(","token":"not-the-token","method":"ping","params":[)" + params + "0]}";
        }
        default:
            return "GET / HTTP/1.1 " + std::string(1000, 'x');
    }
}

constexpr int rounds = 5;
constexpr int linesPerRound = 5001;
constexpr int strangersAtOnce = 16;

// One stranger: connects, sends its lines and reads every answer. Returns the answers read.
int stranger(std::uint16_t port, int first, int count) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int answers = 0;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        // All its lines at once, as a flood would, then the answers: the bridge takes up to 64
        // of them in flight on the connection.
        std::string lines;
        for (int i = first; i < first + count; ++i) lines += junkLine(i) + "\n";
        std::thread writer([&] {
            for (std::size_t sent = 0; sent < lines.size();) {
                const ssize_t n =
                    ::send(fd, lines.data() + sent, lines.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) return;
                sent += static_cast<std::size_t>(n);
            }
        });
        std::string pending;
        char buffer[65536];
        while (answers < count) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            pending.append(buffer, static_cast<std::size_t>(n));
            for (std::size_t feed; (feed = pending.find('\n')) != std::string::npos;) {
                pending.erase(0, feed + 1);
                ++answers;
            }
        }
        ::shutdown(fd, SHUT_RDWR);
        writer.join();
    }
    ::close(fd);
    return answers;
}

}  // namespace

// The strangers of one round, in a process of their own so that their buffers are not counted:
// "--strangers PORT ROUND".
int runStrangers(std::uint16_t port, int round) {
    std::vector<std::thread> peers;
    std::atomic<int> answered{0};
    const int each = linesPerRound / strangersAtOnce + 1;
    for (int s = 0; s < strangersAtOnce; ++s)
        peers.emplace_back([&, s] {
            // A few lines a connection: a stranger's place lasts 10 s at most.
            const int first = round * linesPerRound + s * each;
            for (int sent = 0; sent < each; sent += 60)
                answered += stranger(port, first + sent, std::min(60, each - sent));
        });
    for (std::thread& peer : peers) peer.join();
    std::printf("%d\n", answered.load());
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--strangers")
        return runStrangers(static_cast<std::uint16_t>(std::stoi(argv[2])), std::stoi(argv[3]));
    keepLargeBuffersOutOfTheHeap();
    QCoreApplication application(argc, argv);
    const std::string home = "/tmp/vexelo-bridge-stranger-bench-" + std::to_string(::getpid());
    VexelAgentBridge::Options options;
    options.home = home;
    // "--in-flight N": strangers' lines in flight per connection as the bridge once allowed (64),
    // to compare with the shipped bound.
    if (argc == 3 && std::string(argv[1]) == "--in-flight")
        options.maxInFlightPerUnverifiedConnection = static_cast<std::size_t>(std::stoi(argv[2]));
    options.dispatch = [](const std::string&, const std::optional<VexelJSONValue>&,
                          VexelAgentDispatchCompletion completion) {
        completion({VexelJSONValue::null(), nullptr});
    };
    VexelAgentBridge bridge(options);
    bridge.start();

    std::vector<double> resident;
    int answered = 0;
    auto settleThen = [](std::function<void()> next) {
        // What the bridge does once a burst is over has its moment before the size is read.
        QTimer::singleShot(std::chrono::milliseconds(1500), next);
    };
    std::function<void(int)> round = [&](int index) {
        resident.push_back(residentMegabytes());
        if (index == rounds) return QCoreApplication::quit();
        const std::string command = std::string(argv[0]) + " --strangers " +
                                    std::to_string(bridge.port()) + " " + std::to_string(index);
        FILE* peers = ::popen(command.c_str(), "r");
        auto* poll = new QTimer(&application);
        // The main thread keeps answering while the strangers' process runs.
        QObject::connect(poll, &QTimer::timeout, [&, peers, poll, index] {
            pollfd entry{::fileno(peers), POLLIN, 0};
            if (::poll(&entry, 1, 0) <= 0) return;
            int count = 0;
            if (std::fscanf(peers, "%d", &count) == 1) answered += count;
            ::pclose(peers);
            poll->deleteLater();
            settleThen([&, index] { round(index + 1); });
        });
        poll->start(20);
    };
    QTimer::singleShot(0, [&] { settleThen([&] { round(0); }); });
    application.exec();

    std::printf(
        "agent bridge, strangers' junk: %d lines answered in %d rounds of %d, %zu in "
        "flight per stranger\n",
        answered, rounds, linesPerRound, options.maxInFlightPerUnverifiedConnection);
    std::printf("  resident before: %.1f MB\n", resident.front());
    for (std::size_t i = 1; i < resident.size(); ++i)
        std::printf("  after round %zu: %.1f MB (%+.1f MB; goal within 32 MB after round 3)\n", i,
                    resident[i], resident[i] - resident.front());
    std::filesystem::remove_all(home);
    return 0;
}

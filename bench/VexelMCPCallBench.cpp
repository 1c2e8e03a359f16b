// What VexelMCP adds to a forwarded tool: the p50 of "tools/call" of vexelo_ping through the
// VexelMCP program (pipes, framing, argument check, routing, result wrapping) against the p50 of
// the bridge round trip alone, both to the same loopback stand-in of the application's bridge
// that answers at once. Runs alternate; the goal is an overhead of at most 2 ms.
//
// Then vexelo_preview_edit_plan of plans of 50 and 1,300 operations on the edited hour, through
// VexelMCP (whose argument check holds each plan against the plan contract) against the same
// call straight to the application's own bridge, in this process: goal at most 1.5x for both.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "EditCaseTable.h"
#include "Vexelo/Agent/Bridge/VexelAgentBridge.h"
#include "Vexelo/Agent/Bridge/VexelAgentMethods.h"
#include "Vexelo/Agent/Bridge/VexelAgentSessionManager.h"
#include "Vexelo/Agent/Requests/MenuBarState.h"
#include "Vexelo/Agent/Sessions/VexelProjectWindowRegistry.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Protocol/Endpoint/VexelAgentEndpoint.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/VexelMCP/Server/AgentBridgeClient.h"

namespace {

using Clock = std::chrono::steady_clock;

// Takes its own copy, since sorting must not reorder the caller's samples. The rank is cut down to
// a whole index with no interpolation: for 2000 samples, p 0.5 gives 999.5 and so index 999, and p
// 0.99 gives 1979.01 and so index 1979. At least one sample is needed, because the size less one
// wraps around for an empty vector.
double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

// Answers every connection's line with a small result, then closes it.
std::uint16_t startStandInBridge() {
    // Close-on-exec keeps this socket out of the VexelMCP process that is forked later.
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays zero from the initialiser, so the system picks a free one, and getsockname
    // reads back which.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener, 64);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    // The thread is detached and serves one connection at a time for as long as accept succeeds.
    // It copies the descriptor because the local variable is gone once this function returns.
    std::thread([listener] {
        const std::string reply = "{\"id\":\"x\",\"result\":{\"ok\":true,\"version\":\"0.1.0\"}}\n";
        for (;;) {
            int connection = ::accept(listener, nullptr, nullptr);
            if (connection < 0) return;
            char chunk[4096];
            ssize_t count;
            // Searching just the newest chunk is enough, as the earlier ones held no newline. A
            // peer that closes early also ends the loop, and MSG_NOSIGNAL then turns a send to a
            // closed connection into an error instead of a signal that ends the benchmark.
            while ((count = ::read(connection, chunk, sizeof chunk)) > 0)
                if (std::find(chunk, chunk + count, '\n') != chunk + count) break;
            ::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close(connection);
        }
    }).detach();
    return ntohs(address.sin_port);
}

// The caller's side of a running server: `in` is written to reach its standard input and `out` is
// read for its standard output. Whoever starts one closes `in` first, so that the server sees end
// of input, then waits for the pid, then closes `out`.
struct Server {
    pid_t pid;
    int in;
    int out;
};

// Forks and executes the program with two pipes as its standard input and output. Its environment
// holds nothing but HOME and PATH, and HOME points at the benchmark's folder, which leads the
// server to this run's bridge instead of the user's own.
Server startVexelMCP(const std::string& program, const std::filesystem::path& home) {
    int input[2];
    int output[2];
    if (::pipe(input) != 0 || ::pipe(output) != 0) std::exit(1);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(input[0], 0);
        ::dup2(output[1], 1);
        // The server must hold no end of its own pipes, or it never sees its input end.
        for (int fd : {input[0], input[1], output[0], output[1]}) ::close(fd);
        const std::string homeVariable = "HOME=" + home.string();
        // execve wants pointers to mutable characters, hence the casts. It returns only on
        // failure, and _exit then ends the child without running exit handlers or flushing output
        // buffers copied from the parent.
        char* const arguments[] = {const_cast<char*>(program.c_str()), nullptr};
        char* const environment[] = {const_cast<char*>(homeVariable.c_str()),
                                     const_cast<char*>("PATH=/usr/bin:/bin"), nullptr};
        ::execve(program.c_str(), arguments, environment);
        ::_exit(127);
    }
    ::close(input[0]);
    ::close(output[1]);
    return {pid, input[1], output[0]};
}

// One line of the server's output, read in blocks (a plan's answer is tens of kilobytes); what
// was read past it waits for the next call.
std::string readLine(int fd) {
    // Shared by all calls whatever the descriptor, so one server must be finished with before
    // another is read, and two threads must not read at once. Here the ping server has ended
    // before the plan server starts.
    static std::string pending;
    std::size_t end;
    char block[65536];
    while ((end = pending.find('\n')) == std::string::npos) {
        const ssize_t count = ::read(fd, block, sizeof block);
        // At end of output or on an error the unfinished text is handed back and the buffer
        // emptied, so a server that has ended gives an empty string.
        if (count <= 0) return std::exchange(pending, {});
        pending.append(block, static_cast<std::size_t>(count));
    }
    std::string line = pending.substr(0, end);
    pending.erase(0, end + 1);
    return line;
}

// Builds a plan of chapters half a unit apart: 2 operations give times 0.000000 and 0.500000, and
// 1300 end at 649.500000. The text holds no newline, which lets it sit inside a request that is
// framed as one line.
std::string planJSON(int operations) {
    std::string text = R"({"version":2,"operations":[)";
    for (int i = 0; i < operations; ++i)
        text += std::string(i ? "," : "") + R"({"type":"addChapter","time":)" +
                std::to_string(i * 0.5) + R"(,"title":"Chapter )" + std::to_string(i) +
                R"( of a long demo"})";
    return text + "]}";
}

// The plans on a window of the edited hour, through VexelMCP and straight to the bridge.
int measurePlans(int argc, char** argv, const std::string& program) {
    // This thread runs the Qt event loop while a second one makes the blocking calls. Making them
    // here would hold up the loop.
    QCoreApplication application(argc, argv);
    vexelo::Logger::setMinimumLevel(vexelo::LogLevel::fault);
    using namespace vexelo;
    const auto home = std::filesystem::temp_directory_path() /
                      ("vexelo-mcp-plan-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);

    // The order of these declarations matters. Later objects keep pointers or references to
    // earlier ones, and destruction runs backwards, so the bridge goes before the services its
    // dispatch function uses.
    VexelRequestBus bus;
    MenuBarState menuBar(bus);
    VexelProjectWindowRegistry windows;
    VexelAgentSessionManager::Environment environment;
    environment.windows = &windows;
    environment.menuBar = &menuBar;
    VexelAgentSessionManager sessions(std::move(environment));
    VexelAgentMethodServices services{&sessions, &windows, &menuBar, nullptr, "bench"};
    VexelAgentBridge::Options options;
    options.home = home;
    options.dispatch = [&services](const std::string& method,
                                   const std::optional<VexelJSONValue>& params,
                                   VexelAgentDispatchCompletion completion) {
        dispatchAgentMethod(services, method, params, std::move(completion));
    };
    VexelAgentBridge bridge(std::move(options));
    // Started ahead of the client thread, whose two callers are given just the home folder to find
    // the bridge by.
    bridge.start();
    TimelineProject hour = editcases::editedHourProject();
    hour.packageURL = "/home/agent/Videos/Vexelo/Edited Hour.vexelo";
    TimelineEditorStore store(hour);
    // The identifier must equal the target named in both forms of the request below.
    windows.registerWindow("window:bench", &store, nullptr, "Edited Hour");

    // Written by the client thread and read after the join, so it needs no lock.
    int status = 0;
    std::thread client([&] {
        AgentBridgeClient direct(home, BridgeTimeLimits{});
        Server server = startVexelMCP(program, home);
        for (const int operations : {50, 1300}) {
            const std::string plan = planJSON(operations);
            // Parsed once, outside the timing, so the direct figure covers the call alone. The
            // server gets the same plan as text.
            const JSONValue params =
                JSONValue::parse(R"({"target":"window:bench","plan":)" + plan + "}");
            const std::string call =
                R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":"vexelo_preview_edit_plan","arguments":{"target":"window:bench","plan":)" +
                plan + "}}}\n";
            std::vector<double> bare;
            std::vector<double> throughServer;
            // Over five runs this gives 1000 samples a side for the small plan and 100 for the
            // large one.
            const int calls = operations < 100 ? 200 : 20;
            // Direct and forwarded blocks take turns, so a change in the machine's speed during
            // the benchmark falls on both sides.
            for (int run = 0; run < 5; ++run) {
                for (int i = 0; i < calls; ++i) {
                    const auto start = Clock::now();
                    direct.call("vexelo_preview_edit_plan", params, vexelo::BridgeWait::standard);
                    bare.push_back(
                        std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                }
                for (int i = 0; i < calls; ++i) {
                    const auto start = Clock::now();
                    if (::write(server.in, call.data(), call.size()) !=
                        static_cast<ssize_t>(call.size()))
                        status = 1;
                    const std::string answer = readLine(server.out);
                    throughServer.push_back(
                        std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                    // Checked after the clock has stopped. A failure is noted and the loop goes
                    // on, because leaving the thread here would skip the quit below and the main
                    // thread would stay in its event loop. The message shows at most 300 bytes of
                    // an answer.
                    if (answer.find("\"isError\":true") != std::string::npos) {
                        std::fprintf(stderr, "tool failed: %.300s\n", answer.c_str());
                        status = 1;
                    }
                }
            }
            const double bareP50 = percentile(bare, 0.5);
            const double serverP50 = percentile(throughServer, 0.5);
            std::printf(
                "preview of %d operations: straight to the bridge p50 %.3f ms, through VexelMCP "
                "p50 %.3f ms\n",
                operations, bareP50, serverP50);
            // The goal is only printed: a higher ratio does not change the exit status.
            std::printf("plan%dThroughVexelMCP/plan%dBridge %.2f (goal at most 1.5)\n", operations,
                        operations, serverP50 / bareP50);
        }
        ::close(server.in);
        ::waitpid(server.pid, nullptr, 0);
        ::close(server.out);
        // Queued so that the quit runs inside the main thread's event loop. Even if the client
        // finished before exec began, the request would wait for it, whereas a direct quit at that
        // point would have no effect.
        QMetaObject::invokeMethod(
            &application, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    });
    QCoreApplication::exec();
    client.join();
    std::filesystem::remove_all(home);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // A path given as the first argument replaces the one set at compile time.
    const std::string program = argc > 1 ? argv[1] : VEXELMCP_PROGRAM;
    const int callsPerRun = 400;
    const int runs = 5;

    const auto home =
        std::filesystem::temp_directory_path() / ("vexelo-mcp-bench-" + std::to_string(::getpid()));
    // The folder has to exist first, since opening an output stream does not create it.
    std::filesystem::create_directories(vexelo::VexelAgentEndpoint::agentAPIDirectory(home));
    const auto port = startStandInBridge();
    // The temporary stream closes at the end of this statement, so the descriptor is complete on
    // disk before the client and the server are started.
    std::ofstream(vexelo::VexelAgentEndpoint::descriptorPath(home))
        << "{\"host\":\"127.0.0.1\",\"port\":" << port << ",\"token\":\"T\"}";

    vexelo::AgentBridgeClient bridge(home, vexelo::BridgeTimeLimits{});
    Server server = startVexelMCP(program, home);
    const std::string call =
        "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"tools/"
        "call\",\"params\":{\"name\":\"vexelo_ping\"}}\n";

    std::vector<double> bare;
    std::vector<double> throughServer;
    for (int run = 0; run < runs; ++run) {
        for (int i = 0; i < callsPerRun; ++i) {
            auto start = Clock::now();
            bridge.call("vexelo_ping", vexelo::JSONValue::emptyObject(), vexelo::BridgeWait::brief);
            bare.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        for (int i = 0; i < callsPerRun; ++i) {
            auto start = Clock::now();
            if (::write(server.in, call.data(), call.size()) != static_cast<ssize_t>(call.size()))
                return 1;
            const std::string answer = readLine(server.out);
            throughServer.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            // Any mention of isError stops the run here, even with the value false, unlike the
            // plan check, which looks for true.
            if (answer.find("isError") != std::string::npos) {
                std::fprintf(stderr, "tool failed: %s\n", answer.c_str());
                return 1;
            }
        }
    }
    ::close(server.in);
    ::waitpid(server.pid, nullptr, 0);
    ::close(server.out);
    std::filesystem::remove_all(home);

    const double bareP50 = percentile(bare, 0.5);
    const double serverP50 = percentile(throughServer, 0.5);
    std::printf("bridge round trip alone: p50 %.3f ms, p99 %.3f ms\n", bareP50,
                percentile(bare, 0.99));
    std::printf("tools/call through VexelMCP: p50 %.3f ms, p99 %.3f ms\n", serverP50,
                percentile(throughServer, 0.99));
    // The overhead is the difference of the two medians, not the median of paired differences: 0.1
    // ms and 0.4 ms would print 0.300 ms and 4.00x.
    std::printf("overhead: p50 %.3f ms (goal: at most 2 ms), ratio %.2fx\n", serverP50 - bareP50,
                serverP50 / bareP50);
    return measurePlans(argc, argv, program);
}

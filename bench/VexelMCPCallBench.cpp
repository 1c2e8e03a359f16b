// What VexelMCP adds to a forwarded tool: the p50 of "tools/call" of vexelo_ping through the
// VexelMCP program (pipes, framing, argument check, routing, result wrapping) against the p50 of
// the bridge round trip alone, both to the same loopback stand-in of the application's bridge
// that answers at once. Runs alternate; the goal is an overhead of at most 2 ms.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Vexelo/Protocol/Endpoint/VexelAgentEndpoint.h"
#include "Vexelo/VexelMCP/Server/AgentBridgeClient.h"

namespace {

using Clock = std::chrono::steady_clock;

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

// Answers every connection's line with a small result, then closes it.
std::uint16_t startStandInBridge() {
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener, 64);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::thread([listener] {
        const std::string reply = "{\"id\":\"x\",\"result\":{\"ok\":true,\"version\":\"0.1.0\"}}\n";
        for (;;) {
            int connection = ::accept(listener, nullptr, nullptr);
            if (connection < 0) return;
            char chunk[4096];
            ssize_t count;
            while ((count = ::read(connection, chunk, sizeof chunk)) > 0)
                if (std::find(chunk, chunk + count, '\n') != chunk + count) break;
            ::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close(connection);
        }
    }).detach();
    return ntohs(address.sin_port);
}

struct Server {
    pid_t pid;
    int in;
    int out;
};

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

std::string readLine(int fd) {
    std::string line;
    char byte;
    while (::read(fd, &byte, 1) == 1 && byte != '\n') line += byte;
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string program = argc > 1 ? argv[1] : VEXELMCP_PROGRAM;
    const int callsPerRun = 400;
    const int runs = 5;

    const auto home =
        std::filesystem::temp_directory_path() / ("vexelo-mcp-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(vexelo::VexelAgentEndpoint::agentAPIDirectory(home));
    const auto port = startStandInBridge();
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
    std::printf("overhead: p50 %.3f ms (goal: at most 2 ms), ratio %.2fx\n", serverP50 - bareP50,
                serverP50 / bareP50);
    return 0;
}

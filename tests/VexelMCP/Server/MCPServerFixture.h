/*
 * Runs a small TCP server on the loopback interface and builds a server under test that finds it
 * through a descriptor file in a private home folder. A test starts a bridge with a responder,
 * publishes its port, makes the server and calls a tool; the server's requests then reach the
 * bridge's own thread, which records each one and answers it. The recorded requests are shared
 * between that thread and the test under a lock. Publishing has to come before a tool call that is
 * to reach the bridge.
 */
#pragma once

// The application's bridge stood in for, and the server fixture the server's tests share.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include "Vexelo/Protocol/Endpoint/VexelAgentEndpoint.h"
#include "Vexelo/VexelMCP/Server/VexelMCPServer.h"

namespace vexelo {
namespace server_tests {

// A stand-in for the application's bridge: answers each connection's request line with what the
// responder gives ("" closes without answering, "hang" never answers).
class FakeBridge {
public:
    using Responder = std::function<std::string(const BridgeRequest&)>;

    // The port is left at zero, so the kernel picks a free one, and getsockname reads it back. The
    // thread starts last, once the socket listens and the port is known.
    explicit FakeBridge(Responder responder) : m_responder(std::move(responder)) {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 8);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    // Shutting the listener down makes the blocked accept fail, which ends the loop in serve and
    // lets the join return. Descriptors are closed after the join, because until then the thread
    // may still use the listener and add to the held connections.
    ~FakeBridge() {
        m_stopping = true;
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
        for (int held : m_held) ::close(held);
    }

    std::vector<BridgeRequest> requests() {
        std::lock_guard guard(m_lock);
        return m_requests;
    }
    // The request lines as they came, without their line feeds.
    std::vector<std::string> lines() {
        std::lock_guard guard(m_lock);
        return m_lines;
    }

    std::uint16_t port = 0;

private:
    void serve() {
        for (;;) {
            // Connections are served one after the other on this thread, so the recorded order is
            // the order in which they were accepted.
            int connection = ::accept(m_listener, nullptr, nullptr);
            if (connection < 0) return;
            std::string line;
            char byte;
            while (::read(connection, &byte, 1) == 1 && byte != '\n') line += byte;
            BridgeRequest request = BridgeRequest::fromJSON(JSONValue::parse(line));
            {
                // Recorded before the responder runs, so a test that has its tool result also
                // finds the request in the list. The lock is released first, so a slow responder
                // does not block requests().
                std::lock_guard guard(m_lock);
                m_requests.push_back(request);
                m_lines.push_back(line);
            }
            std::string reply = m_responder(request);
            if (reply == "hang") {
                // The connection stays open and unanswered, so the other side waits until its own
                // time limit; the destructor closes it.
                m_held.push_back(connection);
                continue;
            }
            if (!reply.empty()) ::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close(connection);
        }
    }

    Responder m_responder;
    int m_listener = -1;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
    std::mutex m_lock;
    std::vector<BridgeRequest> m_requests;
    std::vector<std::string> m_lines;
    std::vector<int> m_held;
};

class MCPServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's home.
        home = std::filesystem::temp_directory_path() /
               ("vexelo-mcp-home-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(VexelAgentEndpoint::agentAPIDirectory(home));
    }
    void TearDown() override { std::filesystem::remove_all(home); }

    // A relaunched application publishes another token.
    void publish(std::uint16_t port, const std::string& host = "127.0.0.1",
                 const std::string& token = "TOKEN") {
        // The stream is a temporary, so the descriptor is flushed and closed before publish
        // returns. A second call replaces the first content.
        std::ofstream(VexelAgentEndpoint::descriptorPath(home))
            << BridgeDescriptor{host, port, token}.toJSON().compactText();
    }

    VexelMCPServer makeServer(int input = -1, int output = -1,
                              const std::function<void(VexelMCPServer::Options&)>& adjust = {}) {
        VexelMCPServer::Options options;
        options.home = home;
        options.editPlanContract = "/nonexistent/edit-plan-contract.v2.json";
        // Short limits let a test with an unanswered request finish within a few seconds.
        options.bridgeLimits.connect = std::chrono::milliseconds(500);
        options.bridgeLimits.brief = std::chrono::milliseconds(200);
        options.bridgeLimits.quick = std::chrono::milliseconds(1000);
        options.bridgeLimits.standard = std::chrono::milliseconds(2000);
        options.settle = [this] { ++settles; };
        // Runs after the defaults are set, so a test can override any of them.
        if (adjust) adjust(options);
        return VexelMCPServer(input, output, std::move(options));
    }

    // The tool result's text, with "!" in front when it is an error result.
    std::string callTool(VexelMCPServer& server, const std::string& params) {
        MCPRequest request{"2.0", JSONValue(1), "tools/call", JSONValue::parse(params)};
        MCPResponse response = server.callTool(request);
        EXPECT_FALSE(response.error);
        // Just the first content item is read; a result without isError counts as a success.
        const JSONValue& content = (*response.result->member("content")->asArray())[0];
        const bool isError = response.result->member("isError") &&
                             *response.result->member("isError") == JSONValue(true);
        return (isError ? "!" : "") + *content.member("text")->asString();
    }

    std::filesystem::path home;
    int settles = 0;
};

}  // namespace server_tests
}  // namespace vexelo

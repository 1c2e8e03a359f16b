#pragma once

// The channel to the browser sidecar: one JSON request per line to its standard input, one JSON
// answer per line from its standard output, each answer handed to the call waiting for its id.

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Vexelo/VexelMCP/Messages/JSONValue.h"

namespace vexelo {

class SidecarRPCClient {
public:
    // Starts the program with its arguments (the resolver's launch); throws MCPRuntimeError.
    static std::unique_ptr<SidecarRPCClient> start(const std::string& executable,
                                                   const std::vector<std::string>& arguments);
    ~SidecarRPCClient();
    SidecarRPCClient(const SidecarRPCClient&) = delete;
    SidecarRPCClient& operator=(const SidecarRPCClient&) = delete;

    // One request and its answer within the time-out; throws MCPRuntimeError.
    JSONValue call(const std::string& method, const JSONValue& params, double timeoutSeconds);
    // Ends the channel and the sidecar; calls still waiting fail. Never fails.
    void stop();
    // Not stopped, and the sidecar still runs.
    bool isUsable();
    pid_t pid() const { return m_pid; }

private:
    struct Cell {
        std::mutex lock;
        std::condition_variable resolved;
        std::optional<JSONValue> value;
        std::optional<std::string> error;
        bool done = false;
        void resolve(std::optional<JSONValue> v, std::optional<std::string> e);
    };

    SidecarRPCClient(pid_t pid, int input, int output);
    void read();
    void consume(const char* bytes, std::size_t size);
    void failAll(const std::string& message);

    pid_t m_pid;
    int m_input;
    int m_output;
    std::mutex m_lock;
    long long m_nextID = 1;
    std::string m_buffer;
    std::map<std::string, std::shared_ptr<Cell>> m_pending;
    bool m_stopped = false;
    std::atomic<bool> m_exited{false};
    std::thread m_reader;
};

}  // namespace vexelo

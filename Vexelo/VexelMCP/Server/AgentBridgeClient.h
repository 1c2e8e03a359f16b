#pragma once

// One round trip to the application's agent bridge per call, on a fresh loopback connection:
// the endpoint file is read again each time (a relaunched application has a new port and
// token), the request goes out as one line with the token, one line comes back. Every step has a
// time limit, so a missing or hung application fails the call instead of blocking every later
// tool.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>

#include "Vexelo/VexelMCP/Messages/MCPMessages.h"
#include "Vexelo/VexelMCP/Tools/ToolCatalogue.h"

namespace vexelo {

// The caller stopped waiting for the application's answer.
class BridgeCallAbandoned : public MCPRuntimeError {
public:
    BridgeCallAbandoned() : MCPRuntimeError("The call was cancelled.") {}
};

struct BridgeTimeLimits {
    std::chrono::milliseconds connect{3000};
    // A liveness check: an application that cannot answer this fast is as good as gone.
    std::chrono::milliseconds brief{2000};
    // Under the clients' own 60 s, so that the agent reads our answer rather than theirs.
    std::chrono::milliseconds quick{45000};
    std::chrono::milliseconds standard{300000};
    std::chrono::milliseconds lengthy{4 * 3600 * 1000};

    std::chrono::milliseconds forWait(BridgeWait wait) const;
};

class AgentBridgeClient {
public:
    static constexpr std::size_t maximumResponseBytes = 512 * 1024 * 1024;
    // A busy bridge is asked again, 20 ms later and twice as long after each refusal: about
    // 1.3 s in all before its answer is the call's.
    static constexpr int maximumBusyAttempts = 7;

    AgentBridgeClient(std::filesystem::path home, BridgeTimeLimits limits);

    // The method's result (null when the response has none); throws MCPRuntimeError with the
    // application's message, or with what went wrong on the way.
    // With `abandon`, the wait for the answer ends (BridgeCallAbandoned) soon after it is set.
    JSONValue call(const std::string& method, const JSONValue& params, BridgeWait wait,
                   const std::atomic<bool>* abandon = nullptr) const;

    BridgeDescriptor loadDescriptor() const;
    std::filesystem::path descriptorPath() const;

private:
    BridgeResponse roundTrip(const std::string& method, const JSONValue& params, BridgeWait wait,
                             const std::atomic<bool>* abandon) const;

    std::filesystem::path m_home;
    BridgeTimeLimits m_limits;
};

}  // namespace vexelo

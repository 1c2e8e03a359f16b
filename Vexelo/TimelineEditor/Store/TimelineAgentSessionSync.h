#pragma once

// The package's "agent-session.json" kept in step with the project after the agent clock offset
// changed: the project re-times its agent events, and the session file must say the same, since
// reopening the package reads the alignment from it.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

// What one write puts into the file, taken from the project on the store's thread.
struct AgentSessionSnapshot {
    std::filesystem::path packageFolder;
    double clockOffset = 0;
    std::vector<AgentSessionEvent> events;
};

AgentSessionSnapshot agentSessionSnapshot(const TimelineProject& project);

// Rewrites the session file of the snapshot's package with its clock offset and agent events,
// atomically, keeping every other field as the file had it. A package without a session file is
// left without one. A file that cannot be read, decoded or written stays as it was; the failure
// is logged and its message returned, since the edit itself already happened.
std::optional<std::string> syncAgentSessionFile(const AgentSessionSnapshot& snapshot);

// The writes of one store, from any thread in any order: each takes a ticket on the store's
// thread, and a write whose ticket is older than one already written is dropped, so the file
// ends with the latest project.
class AgentSessionWriter {
public:
    struct Outcome {
        bool written = false;
        std::optional<std::string> error;
    };

    std::uint64_t ticket();
    Outcome write(std::uint64_t ticket, const AgentSessionSnapshot& snapshot);

private:
    std::mutex m_mutex;
    std::uint64_t m_issued = 0;
    std::uint64_t m_written = 0;
};

}  // namespace vexelo

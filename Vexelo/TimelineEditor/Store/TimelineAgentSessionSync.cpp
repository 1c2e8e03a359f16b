/*
 * Copies the agent data out of a project and rewrites the session file from that copy, so the file
 * work needs no access to the project. AgentSessionWriter puts these rewrites in order by ticket,
 * under one mutex.
 */
#include "Vexelo/TimelineEditor/Store/TimelineAgentSessionSync.h"

#include <exception>
#include <system_error>

#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Model/AgentSession.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

AgentSessionSnapshot agentSessionSnapshot(const TimelineProject& project) {
    return {project.packageURL, project.agentClockOffset, project.agentEvents.toVector()};
}

std::optional<std::string> syncAgentSessionFile(const AgentSessionSnapshot& snapshot) {
    if (snapshot.packageFolder.empty()) return std::nullopt;
    // With an error code passed, a failing check does not throw but yields false, and ends like a
    // missing file.
    std::error_code ec;
    // A recording without an agent session has no file, and gets none.
    if (!std::filesystem::exists(agentSessionFilePath(snapshot.packageFolder), ec))
        return std::nullopt;
    try {
        AgentSessionEnvelope envelope = readAgentSessionFile(snapshot.packageFolder);
        envelope.clockOffset = snapshot.clockOffset;
        envelope.events = snapshot.events;
        writeAgentSessionFile(snapshot.packageFolder, envelope);
        return std::nullopt;
    } catch (const std::exception& e) {
        timelineEditorStoreLog().error("Could not update {} with the agent clock offset: {}",
                                       agentSessionFilePath(snapshot.packageFolder).string(),
                                       e.what());
        return std::string(e.what());
    }
}

std::uint64_t AgentSessionWriter::ticket() {
    const std::lock_guard lock(m_mutex);
    return ++m_issued;
}

AgentSessionWriter::Outcome AgentSessionWriter::write(std::uint64_t ticket,
                                                      const AgentSessionSnapshot& snapshot) {
    // Held through the file write, so two writes cannot interleave. If ticket 2 is written first,
    // ticket 1 finds m_written at 2 and is dropped.
    const std::lock_guard lock(m_mutex);
    if (ticket <= m_written) return {};
    // Set whatever the write's result, so a failed write still shuts out older tickets.
    m_written = ticket;
    return {true, syncAgentSessionFile(snapshot)};
}

}  // namespace vexelo

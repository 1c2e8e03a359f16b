#include "Vexelo/TimelineEditor/Store/TimelineAgentSessionSync.h"

#include <exception>
#include <system_error>

#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Model/AgentSession.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

void syncAgentSessionFile(const std::filesystem::path& packageFolder,
                          const TimelineProject& project) {
    if (packageFolder.empty()) return;
    std::error_code ec;
    // A recording without an agent session has no file, and gets none.
    if (!std::filesystem::exists(agentSessionFilePath(packageFolder), ec)) return;
    try {
        AgentSessionEnvelope envelope = readAgentSessionFile(packageFolder);
        envelope.clockOffset = project.agentClockOffset;
        envelope.events = project.agentEvents.toVector();
        writeAgentSessionFile(packageFolder, envelope);
    } catch (const std::exception& e) {
        timelineEditorStoreLog().error("Could not update {} with the agent clock offset: {}",
                                       agentSessionFilePath(packageFolder).string(), e.what());
    }
}

}  // namespace vexelo

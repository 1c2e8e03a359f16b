// The long analyses an agent runs on a target, transcription and the scan for secrets: followed
// under an id of ours so that a client with a progress token hears how far they have come, and a
// call the client gives up stops in the application instead of holding up the next one.

#include <algorithm>
#include <cmath>
#include <string>

#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/VexelMCP/Server/VexelMCPServer.h"

namespace vexelo {

JSONValue VexelMCPServer::runAnalysis(const ToolCatalogueEntry& tool, const JSONValue& arguments) {
    const std::string name(tool.name);
    const std::shared_ptr<RunningCall> call = runningCall();
    const std::atomic<bool>* abandon = call ? &call->cancelled : nullptr;
    const std::string analysisID = Uuid::random().uuidString();
    const JSONValue watch(JSONValue::Object{{"analysisID", JSONValue(analysisID)}});
    JSONValue watched = arguments;
    if (watched.asObject()) (*watched.asObject())["analysisID"] = JSONValue(analysisID);
    const std::string waiting =
        name == "vexelo_transcribe" ? "Transcribing" : "Scanning the recording for secrets";
    ProgressReading lastRead{0, 100, waiting};
    auto measure = [&]() -> std::optional<ProgressReading> {
        try {
            const JSONValue state =
                callBridge("vexelo_analysis_progress", watch, BridgeWait::brief);
            const JSONValue* running = state.member("running");
            const JSONValue* fraction = state.member("progress");
            if (running && running->asBool() == true && fraction && fraction->asNumber()) {
                lastRead.progress = std::floor(std::clamp(*fraction->asNumber(), 0.0, 1.0) * 100);
                const JSONValue* status = state.member("status");
                if (status && status->asString() && !status->asString()->empty())
                    lastRead.message = *status->asString();
            }
        } catch (const std::exception&) {
        }
        return lastRead;
    };
    try {
        return withProgress(waiting, measure,
                            [&] { return callBridge(name, watched, tool.wait, abandon); });
    } catch (const BridgeCallAbandoned&) {
        try {
            callBridge("vexelo_cancel_analysis", watch, BridgeWait::brief);
        } catch (const std::exception&) {
        }
        throw;
    }
}

}  // namespace vexelo

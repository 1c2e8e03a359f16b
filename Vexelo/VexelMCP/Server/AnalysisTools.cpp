// The long analyses an agent runs on a target, transcription and the scan for secrets: followed
// under an id of ours so that a client with a progress token hears how far they have come, and a
// call the client gives up stops in the application instead of holding up the next one.

#include <string>

#include "Vexelo/VexelMCP/Server/VexelMCPServer.h"

namespace vexelo {

JSONValue VexelMCPServer::runAnalysis(const ToolCatalogueEntry& tool, const JSONValue& arguments) {
    const std::string name(tool.name);
    return callWatched(
        name, arguments, tool.wait,
        {"analysisID", "vexelo_analysis_progress", "vexelo_cancel_analysis"},
        name == "vexelo_transcribe" ? "Transcribing" : "Scanning the recording for secrets");
}

}  // namespace vexelo

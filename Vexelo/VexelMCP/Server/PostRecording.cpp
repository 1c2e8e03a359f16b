// The stop of a recording: the agent gets its answer as soon as the movie is final and the
// project is shown, while the session import and suggestions run on as a job of their own.

#include "Vexelo/VexelMCP/Server/SerialWorkQueue.h"
#include "Vexelo/VexelMCP/Server/VexelMCPServer.h"

namespace vexelo {

JSONValue VexelMCPServer::stopRecording(const JSONValue& arguments) {
    const JSONValue stopped =
        callBridge("vexelo_stop_recording", JSONValue::emptyObject(), BridgeWait::standard);
    const JSONValue* packageValue = stopped.member("packagePath");
    if (!packageValue || !packageValue->asString())
        throw MCPRuntimeError("Vexelo stopped recording but did not return a project package.");
    const std::string packagePath = *packageValue->asString();
    const JSONValue pathParams(JSONValue::Object{{"path", JSONValue(packagePath)}});

    const JSONValue job =
        callBridge("vexelo_begin_post_recording", pathParams, BridgeWait::standard);
    const JSONValue* idValue = job.member("id");
    if (!idValue || !idValue->asString())
        throw MCPRuntimeError("Vexelo could not create a post-recording processing job.");
    const std::string jobID = *idValue->asString();

    try {
        callBridge("vexelo_present_project", pathParams, BridgeWait::standard);
    } catch (const std::exception& error) {
        try {
            failPostRecordingJob(packagePath, jobID, error.what());
        } catch (const std::exception&) {
        }
        throw;
    }
    m_postRecordingQueue->submit([this, arguments, packagePath, jobID] {
        runPostRecordingJob(arguments, packagePath, jobID);
    });
    return JSONValue(JSONValue::Object{
        {"packagePath", JSONValue(packagePath)},
        {"jobId", JSONValue(jobID)},
        {"processing", JSONValue(true)},
        {"processingStatus", JSONValue("pending")},
        {"privacyScanRun", JSONValue(false)},
        {"pacingApplied", JSONValue(false)},
        {"message", JSONValue("Recording finalized and opened. Claude Code session processing is "
                              "continuing in Vexelo.")}});
}

void VexelMCPServer::runPostRecordingJob(const JSONValue& arguments, const std::string& packagePath,
                                         const std::string& jobID) const {
    auto params = [&](JSONValue::Object extra) {
        extra["path"] = JSONValue(packagePath);
        extra["jobId"] = JSONValue(jobID);
        return JSONValue(std::move(extra));
    };
    try {
        callBridge(
            "vexelo_update_post_recording",
            params({{"stage", JSONValue("selectingTranscript")},
                    {"message", JSONValue("Finding the matching Claude Code transcript\u2026")}}),
            BridgeWait::standard);
        JSONValue importArguments = arguments.asObject() ? arguments : JSONValue::emptyObject();
        (*importArguments.asObject())["target"] = JSONValue(packagePath);
        JSONValue session = ingestAgentSession(importArguments);
        if (!session.asObject()) session = JSONValue::emptyObject();
        const JSONValue* ingested = session.member("ingested");
        const JSONValue* envelope = session.member("envelope");
        if ((ingested && ingested->asBool() == false) || !envelope)
            callBridge("vexelo_process_recorded_beats", params({}), BridgeWait::lengthy);
        else
            callBridge("vexelo_process_post_recording", params({{"envelope", *envelope}}),
                       BridgeWait::lengthy);
    } catch (const std::exception& error) {
        try {
            failPostRecordingJob(packagePath, jobID, error.what());
        } catch (const std::exception&) {
        }
    }
}

void VexelMCPServer::failPostRecordingJob(const std::string& packagePath, const std::string& jobID,
                                          const std::string& message) const {
    callBridge("vexelo_fail_post_recording",
               JSONValue(JSONValue::Object{{"path", JSONValue(packagePath)},
                                           {"jobId", JSONValue(jobID)},
                                           {"message", JSONValue(message)}}),
               BridgeWait::standard);
}

void VexelMCPServer::waitForPostRecordingJobs() {
    m_postRecordingQueue->waitUntilIdle();
}

}  // namespace vexelo

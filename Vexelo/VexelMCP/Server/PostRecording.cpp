// The stop of a recording: the agent gets its answer as soon as the movie is final and the
// project is shown, with the processing job's outcome when the job ends within a short wait;
// otherwise the job runs on, and the project's summary tells how it ended.

#include <cstdio>
#include <string_view>

#include "Vexelo/VexelMCP/Server/SerialWorkQueue.h"
#include "Vexelo/VexelMCP/Server/VexelMCPServer.h"

namespace vexelo {

// What the job reports as it goes: its stage for the progress of the stop, and how it ended.
struct VexelMCPServer::PostRecordingOutcome {
    // Guards the four fields below, which the queued job writes and stopRecording reads. Both
    // sides hold the object through a shared_ptr, so the job can still report after the stop has
    // returned its answer.
    std::mutex lock;
    std::condition_variable changed;
    std::string stage = "Waiting to process the recording";
    bool ended = false;
    std::optional<JSONValue> job;
    std::optional<std::string> failure;

    void setStage(std::string text) {
        std::lock_guard guard(lock);
        stage = std::move(text);
    }
    // Sets the flag and the results under one lock, so whoever sees ended also sees the job or the
    // failure that goes with it. The waiter is notified after the lock is released, so that it
    // does not wake up only to wait for it.
    void end(std::optional<JSONValue> finished, std::optional<std::string> error) {
        {
            std::lock_guard guard(lock);
            ended = true;
            job = std::move(finished);
            failure = std::move(error);
        }
        changed.notify_all();
    }
};

namespace {

// A movie shorter than this was very likely never resumed.
constexpr double shortRecordingSeconds = 1.0;
const char* const pausedCaptureHint =
    "Capture stays paused after vexelo_start_recording until vexelo_begin_window_action or "
    "vexelo_resume_recording resumes it, so what happened before that was not recorded.";

std::string secondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", seconds);
    return text;
}

// The pointer leads into the value passed in, so it must not be used after that value is gone or
// changed.
const JSONValue* memberOrNull(const std::optional<JSONValue>& value, const char* key) {
    return value ? value->member(key) : nullptr;
}

}  // namespace

// The order matters: the stop yields the package path, the path yields a job id, and the project
// is presented before the job is queued. A failure in any of these bridge calls leaves as an
// exception. Later on, a failed look at the recording's length is ignored, and a failed job is
// described in the result, because the recording itself is already final.
JSONValue VexelMCPServer::stopRecording(const JSONValue& arguments) {
    m_startRequestedAt.reset();
    const JSONValue stopped = withProgress("Finishing the recording", {}, [&] {
        try {
            return callBridge("vexelo_stop_recording", JSONValue::emptyObject(),
                              BridgeWait::standard);
        } catch (const MCPRuntimeError& error) {
            // Only this exact message gets the hint added. The bare throw passes other errors on
            // with their own type, a cancelled call included.
            if (std::string_view(error.what()) != "No screen frames were recorded.") throw;
            throw MCPRuntimeError(std::string(error.what()) + " " + pausedCaptureHint);
        }
    });
    const JSONValue* packageValue = stopped.member("packagePath");
    // The later bridge calls for this recording name it by this path, so a missing or non-string
    // value has to fail here.
    if (!packageValue || !packageValue->asString())
        throw MCPRuntimeError("Vexelo stopped recording but did not return a project package.");
    const std::string packagePath = *packageValue->asString();
    // An action still open belonged to the recording that has just ended.
    JSONValue::Array warnings;
    // Done only after the stop has succeeded: if the stop throws, the recording may still be
    // running and its action stays active.
    if (m_activeWindowAction) {
        warnings.emplace_back("The window action \"" + m_activeWindowAction->label +
                              "\" (interactionId " + m_activeWindowAction->id.uuidString() +
                              ") was still active; it ended with the recording.");
        m_activeWindowAction.reset();
    }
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
        // The job already exists in the application, so it is marked as failed before the error
        // goes on. An error from the marking is swallowed, and the bare throw after it passes on
        // the one from presenting the project.
        try {
            failPostRecordingJob(packagePath, jobID, error.what());
        } catch (const std::exception&) {
        }
        throw;
    }

    // A recording whose capture never resumed holds a frame or two: say so, since the stop
    // itself succeeded.
    JSONValue::Object result;
    // The duration is an extra: when this call fails, the answer merely lacks it and the warning
    // about a short recording.
    try {
        const JSONValue window = callBridge(
            "vexelo_get_recording_window",
            JSONValue(JSONValue::Object{{"target", JSONValue(packagePath)}}), BridgeWait::quick);
        if (const JSONValue* duration = window.member("duration");
            duration && duration->asNumber()) {
            result["duration"] = *duration;
            // A recording of 0.07 s gets the warning with "0.07 s" in it; one of exactly 1 s does
            // not.
            if (*duration->asNumber() < shortRecordingSeconds)
                warnings.emplace_back("The recording holds only " +
                                      secondsText(*duration->asNumber()) + " s of video. " +
                                      pausedCaptureHint);
        }
    } catch (const std::exception&) {
    }

    auto outcome = std::make_shared<PostRecordingOutcome>();
    // Arguments, path and id are captured by copy, as the job may run after this method has
    // returned and its locals are gone. The server is captured as a plain pointer, so it must
    // outlive the queued work.
    m_postRecordingQueue->submit([this, arguments, packagePath, jobID, outcome] {
        runPostRecordingJob(arguments, packagePath, jobID, outcome);
    });
    withProgress(
        "Processing the recording",
        [&]() -> std::optional<ProgressReading> {
            std::lock_guard guard(outcome->lock);
            return ProgressReading{0, std::nullopt, outcome->stage};
        },
        [&] {
            std::unique_lock guard(outcome->lock);
            // The condition is tested before sleeping, so a job that has already ended is not
            // missed, and a spurious wake-up does not end the wait. Running out of time is no
            // error here; the ended flag tells the cases apart below.
            outcome->changed.wait_for(guard, m_options.postRecordingWait,
                                      [&] { return outcome->ended; });
            return JSONValue();
        });

    result["packagePath"] = JSONValue(packagePath);
    result["jobId"] = JSONValue(jobID);
    result["privacyScanRun"] = JSONValue(false);
    result["pacingApplied"] = JSONValue(false);
    // Held until the method returns, so the answer describes a single moment: a job ending right
    // now cannot make it half pending and half completed.
    std::lock_guard guard(outcome->lock);
    if (!outcome->ended) {
        result["processing"] = JSONValue(true);
        result["processingStatus"] = JSONValue("pending");
        result["message"] =
            JSONValue("Recording finalized and opened. Processing of " + clientSessionWords() +
                      " is continuing in Vexelo; vexelo_get_project_summary "
                      "tells how it ended (postRecording).");
    } else if (outcome->failure) {
        result["processing"] = JSONValue(false);
        result["processingStatus"] = JSONValue("failed");
        result["processingError"] = JSONValue(*outcome->failure);
        result["message"] = JSONValue("Recording finalized and opened, but processing of " +
                                      clientSessionWords() + " failed: " + *outcome->failure);
    } else {
        result["processing"] = JSONValue(false);
        // The job's own status is passed on when it is a string; otherwise a job that ended
        // without an error counts as completed.
        const JSONValue* status = memberOrNull(outcome->job, "status");
        result["processingStatus"] =
            status && status->asString() ? *status : JSONValue("completed");
        std::string said = "Processing of " + clientSessionWords() + " ended.";
        if (const JSONValue* message = memberOrNull(outcome->job, "message");
            message && message->asString()) {
            said = *message->asString();
            result["processingMessage"] = *message;
        }
        // A count the job did not report is left out rather than written as 0.
        for (const char* count : {"importedEventCount", "pacingSuggestionCount"})
            if (const JSONValue* value = memberOrNull(outcome->job, count)) result[count] = *value;
        result["message"] = JSONValue("Recording finalized and opened. " + said);
    }
    if (!warnings.empty()) result["warnings"] = JSONValue(std::move(warnings));
    return JSONValue(std::move(result));
}

// Runs from the queue, where no caller could receive an exception, so errors are caught and stored
// in the outcome. Both ways through call end, which releases a stop that is still waiting.
void VexelMCPServer::runPostRecordingJob(
    const JSONValue& arguments, const std::string& packagePath, const std::string& jobID,
    const std::shared_ptr<PostRecordingOutcome>& outcome) const {
    // Adds the path and job id that the application needs to match a call to its job. They are set
    // last and replace members of the same name.
    auto params = [&](JSONValue::Object extra) {
        extra["path"] = JSONValue(packagePath);
        extra["jobId"] = JSONValue(jobID);
        return JSONValue(std::move(extra));
    };
    try {
        outcome->setStage("Finding the matching Claude Code transcript");
        callBridge(
            "vexelo_update_post_recording",
            params({{"stage", JSONValue("selectingTranscript")},
                    {"message", JSONValue("Finding the matching Claude Code transcript\u2026")}}),
            BridgeWait::standard);
        // Arguments that are not an object are replaced by an empty one, so that the target can be
        // set. It overwrites a target given by the client, which ties the import to the recording
        // just stopped.
        JSONValue importArguments = arguments.asObject() ? arguments : JSONValue::emptyObject();
        (*importArguments.asObject())["target"] = JSONValue(packagePath);
        JSONValue session = ingestAgentSession(importArguments);
        if (!session.asObject()) session = JSONValue::emptyObject();
        const JSONValue* ingested = session.member("ingested");
        const JSONValue* envelope = session.member("envelope");
        JSONValue finished;
        // The import needs an envelope and no explicit false under "ingested". An envelope without
        // that member is imported; true without an envelope falls back to the recorded beats.
        if ((ingested && ingested->asBool() == false) || !envelope) {
            outcome->setStage("Processing the recorded beats");
            finished = callBridge("vexelo_process_recorded_beats", params({}), BridgeWait::lengthy);
        } else {
            outcome->setStage("Importing the Claude Code session");
            finished = callBridge("vexelo_process_post_recording",
                                  params({{"envelope", *envelope}}), BridgeWait::lengthy);
        }
        outcome->end(std::move(finished), std::nullopt);
    } catch (const std::exception& error) {
        // The application is told first, so its job does not stay open. If that fails too, the
        // error is dropped and the outcome still ends with the original message.
        try {
            failPostRecordingJob(packagePath, jobID, error.what());
        } catch (const std::exception&) {
        }
        outcome->end(std::nullopt, std::string(error.what()));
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

// Jobs that outlast the short wait of their stop remain in the queue; this returns once the queue
// reports itself idle.
void VexelMCPServer::waitForPostRecordingJobs() {
    m_postRecordingQueue->waitUntilIdle();
}

}  // namespace vexelo

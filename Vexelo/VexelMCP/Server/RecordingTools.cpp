// The tool flows that act on a recording rather than forwarding one bridge call: the start with
// or without the settings form, the visible window actions, and the two tools whose files the
// application stages for VexelMCP to deliver.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string_view>
#include <thread>

#include "Vexelo/Foundation/FileURL.h"
#include "Vexelo/Foundation/UTF8.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/VexelMCP/Server/StagedDelivery.h"
#include "Vexelo/VexelMCP/Server/VexelMCPServer.h"

namespace vexelo {

namespace fs = std::filesystem;

namespace {

// Compared word for word with the bridge error in resumeStartedRecording. It has to match the
// application's text exactly, otherwise the wait for a starting recording fails on its first
// attempt.
const char* const notRecordingMessage = "Vexelo is not currently recording.";

std::string windowActionDetail(const std::optional<std::string>& detail) {
    return detail ? "Visible window action \u2014 " + *detail : "Visible window action";
}

// Builds both the "began" and the "completed" record. The two share the id, label and detail, and
// the id is what ties them together.
JSONValue windowActionRecord(const Uuid& id, const std::string& label,
                             const std::optional<std::string>& detail, const char* phase,
                             bool isError) {
    return JSONValue(JSONValue::Object{{"id", JSONValue(id.uuidString())},
                                       {"toolName", JSONValue("vexelo_window_action")},
                                       {"label", JSONValue(label)},
                                       {"detail", JSONValue(windowActionDetail(detail))},
                                       {"phase", JSONValue(phase)},
                                       {"isError", JSONValue(isError)}});
}

// The record's timestamp when the application says it recorded it.
std::optional<double> recordedTimestamp(const JSONValue& answer) {
    const JSONValue* recorded = answer.member("recorded");
    const JSONValue* timestamp = answer.member("timestamp");
    // The flag must be a boolean true and the timestamp a number. Callers take an empty result as
    // a failed recording of the action, even though the bridge call itself returned.
    if (!recorded || recorded->asBool() != true || !timestamp) return std::nullopt;
    return timestamp->asNumber();
}

// Replacing an existing file takes an explicit boolean true; a missing flag or a text such as
// "true" reads as false.
bool overwriteFlag(const JSONValue& arguments) {
    const JSONValue* overwrite = arguments.member("overwrite");
    return overwrite && overwrite->asBool() == true;
}

// The destination or staged file of a path text: "." and ".." removed, a relative path taken
// from the working folder, a tilde left as it is.
fs::path fileURLPath(const std::string& text) {
    // With the working folder /work, "clips/../a.mov" becomes /work/a.mov.
    return standardizedFileURL(fs::absolute(fs::path(text))).lexically_normal();
}

// Works on a copy, so the caller's arguments keep their form. The arguments must be an object, as
// the pointer is used unchecked; renderStaged gets here only after it has found an outputPath
// member in them.
JSONValue stagedArguments(const JSONValue& arguments) {
    JSONValue staged = arguments;
    (*staged.asObject())["stageForExternalCopy"] = JSONValue(true);
    return staged;
}

// The destination checked before anything renders, then the application's answer with the
// staged file it names ("outputPath"); the tool's name heads its own argument error.
struct StagedAnswer {
    JSONValue answer;
    fs::path destination;
    bool overwrite = false;
    // The path as the application named it, not yet validated. Callers run validateStagedFile on
    // it before they copy or remove anything.
    fs::path file;
};

// `render` makes the bridge call with the staged arguments.
StagedAnswer renderStaged(const std::string& tool, const JSONValue& arguments,
                          const char* noStagedPath,
                          const std::function<JSONValue(const JSONValue&)>& render) {
    const JSONValue* output = arguments.member("outputPath");
    if (!output || !output->asString()) throw MCPToolArgumentError(tool + " requires outputPath.");
    StagedAnswer staged;
    staged.destination = fileURLPath(*output->asString());
    staged.overwrite = overwriteFlag(arguments);
    checkStagedDestination(staged.destination, staged.overwrite);
    staged.answer = render(stagedArguments(arguments));
    const JSONValue* stagedPath = staged.answer.member("outputPath");
    // Requiring an object here is what lets callers write the delivered path back into the answer
    // without checking again.
    if (!staged.answer.asObject() || !stagedPath || !stagedPath->asString())
        throw MCPRuntimeError(noStagedPath);
    staged.file = fileURLPath(*stagedPath->asString());
    return staged;
}

}  // namespace

// Starts at once with the settings the application already has when the caller asks for that or
// when the client cannot show forms. Otherwise the user confirms the settings first.
JSONValue VexelMCPServer::startRecording(const JSONValue& arguments) {
    const JSONValue* configured = arguments.member("useConfiguredSettings");
    if ((configured && configured->asBool() == true) || !m_clientSupportsElicitation) {
        JSONValue started =
            callBridge("vexelo_start_recording", JSONValue::emptyObject(), BridgeWait::standard);
        // Set only once the start call has returned, so a start that throws leaves no pending
        // request behind. resumeStartedRecording measures its wait from this moment.
        m_startRequestedAt = std::chrono::steady_clock::now();
        return started;
    }

    const auto context = findInvokingCaptureContext();
    const JSONValue sources =
        callBridge("vexelo_list_capture_sources", JSONValue::emptyObject(), BridgeWait::standard);
    // Each step feeds the next: the sources fill the forms, the answers configure the application,
    // and the start itself carries no arguments. A throw from the forms or from the configuration
    // means that no start is requested.
    const JSONValue payload = recordingSettingsForm(sources, context);
    const JSONValue configuration =
        callBridge("vexelo_configure_recording", payload, BridgeWait::standard);
    JSONValue started =
        callBridge("vexelo_start_recording", JSONValue::emptyObject(), BridgeWait::standard);
    m_startRequestedAt = std::chrono::steady_clock::now();
    // The confirmed configuration is added to the result, so the caller sees what the recording
    // was started with.
    if (auto* members = started.asObject()) (*members)["configuration"] = configuration;
    return started;
}

// Retries the resume about every 100 ms, but only while a requested start may still be coming up.
// Success clears the pending start, after which a "not recording" error is passed on at once
// instead of being waited out.
void VexelMCPServer::resumeStartedRecording() {
    using Clock = std::chrono::steady_clock;
    auto resume = [&] {
        callBridge("vexelo_resume_recording", JSONValue::emptyObject(), BridgeWait::standard);
    };
    // The start is asynchronous: until the recording window reports the capture under way, the
    // application knows of no recording to resume.
    for (;;) {
        try {
            resume();
            m_startRequestedAt.reset();
            return;
        } catch (const MCPRuntimeError& error) {
            // The string_view makes this a comparison of text; two plain char pointers would be
            // compared by address. Any other error, or no pending start, ends the wait
            // immediately.
            if (std::string_view(error.what()) != notRecordingMessage || !m_startRequestedAt) throw;
            const auto waited = Clock::now() - *m_startRequestedAt;
            // The time runs from the start request, not from this call. With a limit of 20 s, a
            // call made 25 s after the start still tries once and then reports "25 s ago". The
            // pending start stays set, so a later call can try again.
            if (waited >= m_options.recordingStartWait)
                throw MCPRuntimeError(
                    "Vexelo is still starting the recording requested " +
                    std::to_string(
                        std::chrono::duration_cast<std::chrono::seconds>(waited).count()) +
                    " s ago: capture is not under way yet, so nothing can resume it. Look at the "
                    "recording window for a start that failed, then try again.");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// The token stands for one launch of the application and is only ever compared for equality here.
// An unreadable descriptor gives nothing instead of an error.
std::optional<std::string> VexelMCPServer::bridgeInstance() const {
    try {
        return m_bridge.loadDescriptor().token;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// True only when both tokens are known and differ. If either is unknown the action is taken to be
// still valid, so a descriptor that cannot be read for a moment does not discard it.
bool VexelMCPServer::outlivedItsVexelo(const ActiveWindowAction& action) const {
    const std::optional<std::string> now = bridgeInstance();
    return action.instance && now && *now != *action.instance;
}

// Resumes the capture, records the beginning of the action and remembers it for endWindowAction.
// Only one action can be active at a time. Arguments are checked before the resume, so a bad label
// or detail never sets the capture running.
JSONValue VexelMCPServer::beginWindowAction(const JSONValue& arguments) {
    JSONValue::Array warnings;
    if (m_activeWindowAction) {
        const ActiveWindowAction& active = *m_activeWindowAction;
        if (!outlivedItsVexelo(active))
            throw MCPRuntimeError(
                "A window action is already active. End it before beginning another: "
                "vexelo_end_window_action with interactionId \"" +
                active.id.uuidString() + "\" (label \"" + active.label + "\").");
        // The text has to be built before the reset below, because `active` refers into the
        // optional that the reset empties.
        warnings.emplace_back("The window action \"" + active.label + "\" (interactionId " +
                              active.id.uuidString() +
                              ") began before Vexelo was relaunched; it ended with that "
                              "launch's recording and is no longer active.");
        m_activeWindowAction.reset();
    }
    const JSONValue* labelValue = arguments.member("label");
    if (!labelValue || !labelValue->asString())
        throw MCPToolArgumentError("vexelo_begin_window_action requires label.");
    const std::string label = trimmedWhitespaceAndNewlines(*labelValue->asString());
    // Length is counted in characters as the user sees them, after trimming: "  Save  " counts 4,
    // and an accented letter counts once however many bytes it takes.
    const std::size_t labelLength = userPerceivedLength(label);
    if (labelLength < 1 || labelLength > 100)
        throw MCPToolArgumentError("label must contain 1-100 non-whitespace characters.");
    std::optional<std::string> detail;
    // A detail that is not text is ignored, and one that is blank after trimming is treated as not
    // given.
    if (const JSONValue* given = arguments.member("detail"); given && given->asString()) {
        std::string trimmed = trimmedWhitespaceAndNewlines(*given->asString());
        if (userPerceivedLength(trimmed) > 1000)
            throw MCPToolArgumentError("detail must be at most 1,000 characters.");
        if (!trimmed.empty()) detail = std::move(trimmed);
    }

    // Read before the resume: if the application is relaunched during the calls below, the stored
    // token no longer matches and the action is later recognised as outlived.
    const std::optional<std::string> instance = bridgeInstance();
    resumeStartedRecording();
    const Uuid id = Uuid::random();
    // From here on capture is running, so every failure has to pause it again. An error from this
    // pause is swallowed so that the caller sees the one that led to it.
    auto pauseQuietly = [&] {
        try {
            callBridge("vexelo_pause_recording", JSONValue::emptyObject(), BridgeWait::standard);
        } catch (const std::exception&) {
        }
    };
    JSONValue answer;
    try {
        answer =
            callBridge("vexelo_record_interaction",
                       windowActionRecord(id, label, detail, "began", false), BridgeWait::standard);
    } catch (...) {
        pauseQuietly();
        throw;
    }
    const auto timestamp = recordedTimestamp(answer);
    if (!timestamp) {
        pauseQuietly();
        throw MCPRuntimeError("Vexelo resumed capture but could not record the window action.");
    }
    // Stored only after the application has confirmed the record, so a failed begin leaves nothing
    // active and can simply be repeated.
    m_activeWindowAction = ActiveWindowAction{id, label, detail, instance};
    JSONValue::Object result{{"interactionId", JSONValue(id.uuidString())},
                             {"timestamp", JSONValue(*timestamp)}};
    if (!warnings.empty()) result["warnings"] = JSONValue(std::move(warnings));
    return JSONValue(std::move(result));
}

// Records the completion, then pauses the capture. A wrong or missing id throws while the action
// is still active, so the caller can try again with the right one.
JSONValue VexelMCPServer::endWindowAction(const JSONValue& arguments) {
    const JSONValue* idValue = arguments.member("interactionId");
    const auto id =
        idValue && idValue->asString() ? Uuid::fromString(*idValue->asString()) : std::nullopt;
    if (!id)
        throw MCPToolArgumentError("vexelo_end_window_action requires a valid interactionId UUID.");
    if (!m_activeWindowAction) throw MCPRuntimeError("No window action is active.");
    if (m_activeWindowAction->id != *id)
        throw MCPRuntimeError("interactionId does not match the active window action.");
    const JSONValue* errorFlag = arguments.member("isError");
    const bool isError = errorFlag && errorFlag->asBool() == true;

    // Whatever happens from here, the action is over.
    const ActiveWindowAction action = *m_activeWindowAction;
    m_activeWindowAction.reset();
    // Its recording went with the Vexelo it began in: nothing is left to complete or pause.
    if (outlivedItsVexelo(action))
        return JSONValue(JSONValue::Object{
            {"interactionId", JSONValue(action.id.uuidString())},
            {"paused", JSONValue(false)},
            {"warnings",
             JSONValue(JSONValue::Array{JSONValue(
                 "Vexelo was relaunched after this window action began: its recording ended with "
                 "the earlier launch, so the action ended with it and nothing more was "
                 "recorded.")})}});
    auto pauseQuietly = [&] {
        try {
            callBridge("vexelo_pause_recording", JSONValue::emptyObject(), BridgeWait::standard);
        } catch (const std::exception&) {
        }
    };
    JSONValue answer;
    try {
        answer = callBridge(
            "vexelo_record_interaction",
            windowActionRecord(action.id, action.label, action.detail, "completed", isError),
            BridgeWait::standard);
    } catch (...) {
        // Capture would otherwise go on running with no active action left through which a caller
        // could end it.
        pauseQuietly();
        throw;
    }
    const auto timestamp = recordedTimestamp(answer);
    if (!timestamp) {
        pauseQuietly();
        throw MCPRuntimeError(
            "Vexelo could not complete the active window action while recording.");
    }
    // Runs between the completion record and the pause, so the capture is still going on
    // meanwhile.
    m_options.settle();
    try {
        callBridge("vexelo_pause_recording", JSONValue::emptyObject(), BridgeWait::standard);
    } catch (...) {
        // A failed pause is tried once more, and the first error is reported whatever the second
        // attempt does. "paused" is therefore true only when the first attempt succeeded.
        pauseQuietly();
        throw;
    }
    return JSONValue(JSONValue::Object{{"interactionId", JSONValue(action.id.uuidString())},
                                       {"timestamp", JSONValue(*timestamp)},
                                       {"paused", JSONValue(true)}});
}

// The application renders into a staging place; the file is then copied to the destination, the
// answer is changed to name the destination, and the staged file is removed.
JSONValue VexelMCPServer::getFrameSnapshot(const JSONValue& arguments, BridgeWait wait) {
    StagedAnswer staged = renderStaged(
        "vexelo_get_frame_snapshot", arguments,
        "Vexelo did not return a staged frame snapshot path.", [&](const JSONValue& staged) {
            return callBridge("vexelo_get_frame_snapshot", staged, wait);
        });
    // Stands outside the try block, so a path that fails validation is left alone instead of being
    // deleted.
    validateStagedFile(staged.file, m_options.home);
    try {
        copyStagedFile(staged.file, staged.destination, staged.overwrite);
    } catch (...) {
        removeItemIgnoringErrors(staged.file);
        throw;
    }
    (*staged.answer.asObject())["outputPath"] = JSONValue(staged.destination.string());
    removeItemIgnoringErrors(staged.file);
    // A member of a local object is not moved on return by itself, so without std::move the whole
    // answer would be copied.
    return std::move(staged.answer);
}

JSONValue VexelMCPServer::exportProject(const JSONValue& arguments, BridgeWait wait) {
    // The export runs under an id of ours, by which its progress is read and, when the client
    // gives the call up, the export is cancelled: the client's next call need not wait for it.
    const std::shared_ptr<RunningCall> call = runningCall();
    // `call` holds shared ownership for the whole function, which keeps this pointer into it
    // valid. Null means there is no running call and thus nothing to cancel.
    const std::atomic<bool>* abandon = call ? &call->cancelled : nullptr;
    StagedAnswer render = renderStaged(
        "vexelo_export_project", arguments, "Vexelo did not return a staged export path.",
        [&](const JSONValue& staged) {
            return callWatched("vexelo_export_project", staged, wait,
                               {"exportID", "vexelo_export_progress", "vexelo_cancel_export"},
                               "Exporting");
        });
    JSONValue& answer = render.answer;
    const fs::path& destination = render.destination;
    const bool overwrite = render.overwrite;
    const fs::path movie = render.file;
    // Has to come first: the folder of this path may be deleted whole further down, so the path
    // must be known to lie in a staging place before that.
    validateStagedFile(movie, m_options.home);

    // One file to deliver. The key names the member of the answer that is changed to the
    // destination path once the copy is done.
    struct Entry {
        std::string key;
        fs::path staged;
        fs::path destination;
    };
    std::vector<Entry> entries{{"outputPath", movie, destination}};
    // The staging folder goes once delivery ends, unless it is a root itself: then only the
    // staged files named in the answer go.
    const fs::path folder = movie.parent_path();
    // With the root /stage, a movie at /stage/job1/a.mov lets the folder job1 be deleted whole.
    // For /stage/a.mov the folder is the root, which may hold files of other calls, so only the
    // listed files go. Both sides are normalized, so two spellings of one folder compare equal.
    bool folderIsRoot = false;
    for (const fs::path& root : stagingRoots(m_options.home))
        folderIsRoot = folderIsRoot || normalizedStagingPath(root) == normalizedStagingPath(folder);
    // Captures the entries by reference, so files added to the list later are covered as well.
    auto removeStaged = [&] {
        if (!folderIsRoot) return removeItemIgnoringErrors(folder);
        for (const Entry& entry : entries) removeItemIgnoringErrors(entry.staged);
    };

    for (const char* key : {"chapterDescriptionPath", "chapterMetadataPath", "subtitlePath"}) {
        const JSONValue* sibling = answer.member(key);
        // These files are optional: one that the answer does not name is skipped without an error.
        if (!sibling || !sibling->asString()) continue;
        const fs::path staged = fileURLPath(*sibling->asString());
        try {
            validateStagedFile(staged, m_options.home);
        } catch (...) {
            // The file that failed is not yet in the list, so it is not removed by name; what was
            // accepted before it is cleaned up.
            removeStaged();
            throw;
        }
        // Companion files keep their staged names but go next to the movie: with the destination
        // /out/clip.mov, a staged a.srt lands at /out/a.srt.
        entries.push_back({key, staged, destination.parent_path() / staged.filename()});
    }
    try {
        // Given up while the render finished: nothing reaches the destination.
        if (abandon && abandon->load()) throw BridgeCallAbandoned();
        // All destinations are checked before the first copy, so a refusal of the last one leaves
        // none of the files delivered. The movie's is checked a second time, since the render may
        // have taken long enough for a file to appear there.
        for (const Entry& entry : entries) checkStagedDestination(entry.destination, overwrite);
        for (const Entry& entry : entries) {
            copyStagedFile(entry.staged, entry.destination, overwrite);
            (*answer.asObject())[entry.key] = JSONValue(entry.destination.string());
        }
    } catch (...) {
        // Reached by a cancellation, a refused destination and a failed copy alike. The staged
        // files go, and the error is passed on.
        removeStaged();
        throw;
    }
    removeStaged();
    return answer;
}

}  // namespace vexelo

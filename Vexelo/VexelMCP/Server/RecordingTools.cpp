// The tool flows that act on a recording rather than forwarding one bridge call: the start with
// or without the settings form, the visible window actions, and the two tools whose files the
// application stages for VexelMCP to deliver.

#include <filesystem>

#include "Vexelo/Foundation/FileURL.h"
#include "Vexelo/Foundation/UTF8.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/VexelMCP/Server/StagedDelivery.h"
#include "Vexelo/VexelMCP/Server/VexelMCPServer.h"

namespace vexelo {

namespace fs = std::filesystem;

namespace {

std::string windowActionDetail(const std::optional<std::string>& detail) {
    return detail ? "Visible window action \u2014 " + *detail : "Visible window action";
}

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
    if (!recorded || recorded->asBool() != true || !timestamp) return std::nullopt;
    return timestamp->asNumber();
}

bool overwriteFlag(const JSONValue& arguments) {
    const JSONValue* overwrite = arguments.member("overwrite");
    return overwrite && overwrite->asBool() == true;
}

// The destination or staged file of a path text: "." and ".." removed, a relative path taken
// from the working folder, a tilde left as it is.
fs::path fileURLPath(const std::string& text) {
    return standardizedFileURL(fs::absolute(fs::path(text))).lexically_normal();
}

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
    fs::path file;
};

StagedAnswer renderStaged(const VexelMCPServer& server, const std::string& tool,
                          const JSONValue& arguments, BridgeWait wait, const char* noStagedPath) {
    const JSONValue* output = arguments.member("outputPath");
    if (!output || !output->asString()) throw MCPToolArgumentError(tool + " requires outputPath.");
    StagedAnswer staged;
    staged.destination = fileURLPath(*output->asString());
    staged.overwrite = overwriteFlag(arguments);
    checkStagedDestination(staged.destination, staged.overwrite);
    staged.answer = server.callBridge(tool, stagedArguments(arguments), wait);
    const JSONValue* stagedPath = staged.answer.member("outputPath");
    if (!staged.answer.asObject() || !stagedPath || !stagedPath->asString())
        throw MCPRuntimeError(noStagedPath);
    staged.file = fileURLPath(*stagedPath->asString());
    return staged;
}

}  // namespace

JSONValue VexelMCPServer::startRecording(const JSONValue& arguments) {
    const JSONValue* configured = arguments.member("useConfiguredSettings");
    if ((configured && configured->asBool() == true) || !m_clientSupportsElicitation)
        return callBridge("vexelo_start_recording", JSONValue::emptyObject(), BridgeWait::standard);

    const auto context = findInvokingCaptureContext();
    const JSONValue sources =
        callBridge("vexelo_list_capture_sources", JSONValue::emptyObject(), BridgeWait::standard);
    const JSONValue payload = recordingSettingsForm(sources, context);
    const JSONValue configuration =
        callBridge("vexelo_configure_recording", payload, BridgeWait::standard);
    JSONValue started =
        callBridge("vexelo_start_recording", JSONValue::emptyObject(), BridgeWait::standard);
    if (auto* members = started.asObject()) (*members)["configuration"] = configuration;
    return started;
}

JSONValue VexelMCPServer::beginWindowAction(const JSONValue& arguments) {
    if (m_activeWindowAction)
        throw MCPRuntimeError(
            "A window action is already active. End it before beginning another.");
    const JSONValue* labelValue = arguments.member("label");
    if (!labelValue || !labelValue->asString())
        throw MCPToolArgumentError("vexelo_begin_window_action requires label.");
    const std::string label = trimmedWhitespaceAndNewlines(*labelValue->asString());
    const std::size_t labelLength = userPerceivedLength(label);
    if (labelLength < 1 || labelLength > 100)
        throw MCPToolArgumentError("label must contain 1-100 non-whitespace characters.");
    std::optional<std::string> detail;
    if (const JSONValue* given = arguments.member("detail"); given && given->asString()) {
        std::string trimmed = trimmedWhitespaceAndNewlines(*given->asString());
        if (userPerceivedLength(trimmed) > 1000)
            throw MCPToolArgumentError("detail must be at most 1,000 characters.");
        if (!trimmed.empty()) detail = std::move(trimmed);
    }

    callBridge("vexelo_resume_recording", JSONValue::emptyObject(), BridgeWait::standard);
    const Uuid id = Uuid::random();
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
    m_activeWindowAction = ActiveWindowAction{id, label, detail};
    return JSONValue(JSONValue::Object{{"interactionId", JSONValue(id.uuidString())},
                                       {"timestamp", JSONValue(*timestamp)}});
}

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
        pauseQuietly();
        throw;
    }
    const auto timestamp = recordedTimestamp(answer);
    if (!timestamp) {
        pauseQuietly();
        throw MCPRuntimeError(
            "Vexelo could not complete the active window action while recording.");
    }
    m_options.settle();
    try {
        callBridge("vexelo_pause_recording", JSONValue::emptyObject(), BridgeWait::standard);
    } catch (...) {
        pauseQuietly();
        throw;
    }
    return JSONValue(JSONValue::Object{{"interactionId", JSONValue(action.id.uuidString())},
                                       {"timestamp", JSONValue(*timestamp)},
                                       {"paused", JSONValue(true)}});
}

JSONValue VexelMCPServer::getFrameSnapshot(const JSONValue& arguments, BridgeWait wait) {
    StagedAnswer staged = renderStaged(*this, "vexelo_get_frame_snapshot", arguments, wait,
                                       "Vexelo did not return a staged frame snapshot path.");
    validateStagedFile(staged.file, m_options.home);
    try {
        copyStagedFile(staged.file, staged.destination, staged.overwrite);
    } catch (...) {
        removeItemIgnoringErrors(staged.file);
        throw;
    }
    (*staged.answer.asObject())["outputPath"] = JSONValue(staged.destination.string());
    removeItemIgnoringErrors(staged.file);
    return std::move(staged.answer);
}

JSONValue VexelMCPServer::exportProject(const JSONValue& arguments, BridgeWait wait) {
    StagedAnswer render = renderStaged(*this, "vexelo_export_project", arguments, wait,
                                       "Vexelo did not return a staged export path.");
    JSONValue& answer = render.answer;
    const fs::path& destination = render.destination;
    const bool overwrite = render.overwrite;
    const fs::path movie = render.file;
    validateStagedFile(movie, m_options.home);

    struct Entry {
        std::string key;
        fs::path staged;
        fs::path destination;
    };
    std::vector<Entry> entries{{"outputPath", movie, destination}};
    // The staging folder goes once delivery ends, unless it is a root itself: then only the
    // staged files named in the answer go.
    const fs::path folder = movie.parent_path();
    bool folderIsRoot = false;
    for (const fs::path& root : stagingRoots(m_options.home))
        folderIsRoot = folderIsRoot || normalizedStagingPath(root) == normalizedStagingPath(folder);
    auto removeStaged = [&] {
        if (!folderIsRoot) return removeItemIgnoringErrors(folder);
        for (const Entry& entry : entries) removeItemIgnoringErrors(entry.staged);
    };

    for (const char* key : {"chapterDescriptionPath", "chapterMetadataPath", "subtitlePath"}) {
        const JSONValue* sibling = answer.member(key);
        if (!sibling || !sibling->asString()) continue;
        const fs::path staged = fileURLPath(*sibling->asString());
        try {
            validateStagedFile(staged, m_options.home);
        } catch (...) {
            removeStaged();
            throw;
        }
        entries.push_back({key, staged, destination.parent_path() / staged.filename()});
    }
    try {
        for (const Entry& entry : entries) checkStagedDestination(entry.destination, overwrite);
        for (const Entry& entry : entries) {
            copyStagedFile(entry.staged, entry.destination, overwrite);
            (*answer.asObject())[entry.key] = JSONValue(entry.destination.string());
        }
    } catch (...) {
        removeStaged();
        throw;
    }
    removeStaged();
    return answer;
}

}  // namespace vexelo

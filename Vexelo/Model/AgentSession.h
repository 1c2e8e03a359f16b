#pragma once

// The recorded coding-agent session of a project package ("agent-session.json"): what an agent
// did while the recording was made. The document is read strictly: it decodes completely or
// not at all.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/Foundation/CodingDeclarations.h"
#include "Vexelo/Foundation/Date.h"
#include "Vexelo/Model/BrowserRecordedEventPayload.h"  // RectPayload
#include "Vexelo/Model/RecordingVocabulary.h"

namespace vexelo {

// A point of the recorded telemetry, normalised to the captured frame.
struct PointPayload {
    double x = 0;
    double y = 0;

    bool operator==(const PointPayload&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static PointPayload fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

enum class AgentSessionEventKind {
    sessionStart,
    prompt,
    assistantTurn,
    toolUse,
    fileEdit,
    subagentStart,
    subagentEnd,
    decision,
    modeChange,
    todoUpdate,
    error,
    hookBlock,
    beat,
    windowTake,
    sessionEnd,
};

template <>
struct EnumTraits<AgentSessionEventKind> {
    static constexpr std::string_view name = "AgentSessionEventKind";
    static constexpr EnumCase<AgentSessionEventKind> cases[] = {
        {AgentSessionEventKind::sessionStart, "sessionStart"},
        {AgentSessionEventKind::prompt, "prompt"},
        {AgentSessionEventKind::assistantTurn, "assistantTurn"},
        {AgentSessionEventKind::toolUse, "toolUse"},
        {AgentSessionEventKind::fileEdit, "fileEdit"},
        {AgentSessionEventKind::subagentStart, "subagentStart"},
        {AgentSessionEventKind::subagentEnd, "subagentEnd"},
        {AgentSessionEventKind::decision, "decision"},
        {AgentSessionEventKind::modeChange, "modeChange"},
        {AgentSessionEventKind::todoUpdate, "todoUpdate"},
        {AgentSessionEventKind::error, "error"},
        {AgentSessionEventKind::hookBlock, "hookBlock"},
        {AgentSessionEventKind::beat, "beat"},
        {AgentSessionEventKind::windowTake, "windowTake"},
        {AgentSessionEventKind::sessionEnd, "sessionEnd"},
    };
};

// One event of a recorded coding-agent session; `t` and `endT` are seconds on the recording's
// timeline with the session's clock offset already applied.
struct AgentSessionEvent {
    Uuid id;
    double t = 0;
    std::optional<double> endT;
    AgentSessionEventKind kind = AgentSessionEventKind::sessionStart;
    std::string label;
    std::optional<std::string> detail;
    std::optional<std::string> toolName;
    std::optional<std::string> filePath;
    std::optional<int> exitCode;
    bool isError = false;
    bool isSidechain = false;
    int depth = 0;
    // Model token counts can pass 2^31 over a long session.
    std::optional<std::int64_t> tokensIn;
    std::optional<std::int64_t> tokensOut;
    std::string sourceUUID;
    std::optional<std::string> parentUUID;
    std::optional<PointPayload> point;
    std::optional<RectPayload> region;
    std::optional<SyntheticCursorKind> cursorKind;
    std::optional<std::string> action;
    std::optional<std::string> windowKey;
    std::optional<std::string> scriptBeatID;
    std::optional<double> targetDurationSeconds;

    bool operator==(const AgentSessionEvent&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static AgentSessionEvent fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

// The whole "agent-session.json" document.
struct AgentSessionEnvelope {
    static constexpr std::string_view fileName = "agent-session.json";
    static constexpr int currentSchemaVersion = 1;

    int schemaVersion = currentSchemaVersion;
    std::string tool;
    std::optional<std::string> toolVersion;
    std::string sessionID;
    std::optional<std::string> sessionTitle;
    std::optional<std::string> cwd;
    std::optional<std::string> gitBranch;
    // UTC with milliseconds, "2025-03-14T09:26:53.589Z"; see `recordingStartedAtText`.
    std::string recordingStartedAt;
    double clockOffset = 0;
    // Ascending `t`.
    std::vector<AgentSessionEvent> events;

    bool operator==(const AgentSessionEnvelope&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static AgentSessionEnvelope fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();

    // The text `recordingStartedAt` holds for a wall-clock date, rounded to the millisecond.
    // Throws EncodingError for a date that is not finite or outside the years 0000…9999.
    static std::string recordingStartedAtText(Date date);

    // The bytes of the whole document: pretty-printed, keys sorted, absent optionals left out.
    // Throws EncodingError when a number is not finite or a text is not valid UTF-8.
    std::string encodedDocument() const;
    // Throws DecodingError; there is no partial result.
    static AgentSessionEnvelope decodeDocument(std::string_view bytes);
};

// `existing` followed by `added`, one event per `sourceUUID`: an event replaces every earlier one
// with the same `sourceUUID`, also within one list. The result is in ascending `t` (stable).
std::vector<AgentSessionEvent> mergedAgentSessionEvents(
    std::vector<AgentSessionEvent> existing, const std::vector<AgentSessionEvent>& added);

std::filesystem::path agentSessionFilePath(const std::filesystem::path& packageRoot);

// Replaces the package's file atomically, its events in ascending `t` (stable) whatever order
// the envelope holds them in. Throws EncodingError (nothing is written) or FileError (the
// previous file stays in place).
void writeAgentSessionFile(const std::filesystem::path& packageRoot,
                           const AgentSessionEnvelope& envelope);

// Throws FileError when the file cannot be read and DecodingError when it does not decode.
AgentSessionEnvelope readAgentSessionFile(const std::filesystem::path& packageRoot);

// What every package reader acts on: a missing file and one that cannot be read or decoded
// both mean the recording has no agent session.
std::optional<AgentSessionEnvelope> loadAgentSessionIfValid(
    const std::filesystem::path& packageRoot);

}  // namespace vexelo

// The coding agent's session transcript that belongs to a recording: found by the time span its
// lines cover, turned into the agent-session events of the project, relative to the recording.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>

#include "Vexelo/Foundation/InternetDateTime.h"
#include "Vexelo/Foundation/UTF8.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/VexelMCP/Server/VexelMCPServer.h"

namespace vexelo {

namespace fs = std::filesystem;

namespace {

// Tries the form with milliseconds first, then the one without a fraction, so stamps of either
// kind can be placed in time. Empty when neither fits.
std::optional<Date> transcriptTimestamp(std::string_view text) {
    if (auto date = parseInternetDateTime(text, InternetDateTimeFraction::milliseconds))
        return date;
    return parseInternetDateTime(text, InternetDateTimeFraction::none);
}

// Takes the result of a member lookup directly: a missing member and one that is not a string both
// come out as null. The pointer refers into the value, so it must not be kept longer than that
// value.
const std::string* textOf(const JSONValue* value) {
    return value ? value->asString() : nullptr;
}

// Non-empty lines, split at every Unicode line break (CR LF counting as one).
std::vector<std::string> transcriptLines(const std::string& bytes) {
    const std::string text = validUTF8(bytes);
    std::vector<std::string> lines;
    std::string line;
    auto finish = [&] {
        // Empty lines are dropped here, so positions in the result count non-empty lines only. The
        // clear that follows puts the moved-from string back into a known state.
        if (!line.empty()) lines.push_back(std::move(line));
        line.clear();
    };
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\r') {
            finish();
            // CR LF is consumed as a pair, and a CR alone, also as the very last byte, as one.
            i += (i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        } else if (c == '\n' || c == 0x0B || c == 0x0C) {
            finish();
            ++i;
        } else if (c == 0xC2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) == 0x85) {
            // The bytes C2 85 are U+0085, the next-line character.
            finish();
            i += 2;
        } else if (c == 0xE2 && i + 2 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
                    static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
            // E2 80 A8 and E2 80 A9 are U+2028 and U+2029, the line and paragraph separators. They
            // may stand unescaped inside a JSON string, and such a line is split there too.
            finish();
            i += 3;
        } else {
            // Everything else is copied byte by byte, including a C2 or E2 that begins some other
            // character.
            line += text[i++];
        }
    }
    // The last line may lack a line break at its end.
    finish();
    return lines;
}

// Failures throw MCPRuntimeError. Discovery catches it and moves on to the next file, while
// ingestAgentSession lets it reach its caller.
std::string readWholeFile(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw MCPRuntimeError("Could not read " + path.string() + ": " + std::strerror(errno));
    std::string bytes;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Kept before close, which may change errno.
            const int error = errno;
            ::close(fd);
            throw MCPRuntimeError("Could not read " + path.string() + ": " + std::strerror(error));
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

// Text that does not parse, such as a last line still being written, and JSON that is not an
// object both come back empty, so callers skip the line instead of giving up on the file.
std::optional<JSONValue> lineObject(const std::string& line) {
    try {
        JSONValue value = JSONValue::parse(line);
        if (value.asObject()) return value;
    } catch (const JSONReadError&) {
    }
    return std::nullopt;
}

std::optional<std::int64_t> tokenCount(const JSONValue* value) {
    const auto number = value ? value->asNumber() : std::nullopt;
    // The limit lies just below the largest 64-bit integer, about 9.223e18, so the cast below
    // stays in range. A fraction is cut towards zero: 12.9 becomes 12.
    if (!number || !std::isfinite(*number) || std::fabs(*number) >= 9.2e18) return std::nullopt;
    return static_cast<std::int64_t>(std::trunc(*number));
}

JSONValue optionalText(const std::optional<std::string>& text) {
    return text ? JSONValue(*text) : JSONValue();
}

}  // namespace

std::string jsonText(const JSONValue& value) {
    try {
        return value.compactText();
    } catch (const JSONWriteError&) {
        // A value that cannot be written becomes empty text, so one odd member does not stop the
        // whole import.
        return {};
    }
}

// Content is either one string, returned as it is, or a list of items whose texts are joined by a
// space: "fix" and "tests" give "fix tests". Items without text are passed over, and a list that
// yields no text gives nothing, which lets the caller put in its own label.
std::optional<std::string> promptText(const JSONValue* content) {
    if (!content) return std::nullopt;
    if (const std::string* text = content->asString()) return *text;
    const JSONValue::Array* items = content->asArray();
    if (!items) return std::nullopt;
    std::string joined;
    bool any = false;
    for (const JSONValue& item : *items)
        if (const std::string* text = textOf(item.member("text")); text && item.asObject()) {
            if (any) joined += ' ';
            joined += *text;
            any = true;
        }
    if (joined.empty()) return std::nullopt;
    return joined;
}

// The first item that names a call decides; an empty string means that none does.
std::string toolResultID(const JSONValue* content) {
    if (const JSONValue::Array* items = content ? content->asArray() : nullptr)
        for (const JSONValue& item : *items)
            if (const std::string* id = textOf(item.member("tool_use_id"))) return *id;
    return {};
}

// Each call draws a new random id, so converting the same transcript twice gives different ids;
// sourceUUID is what ties an event to its line. Absent fields are still written, with a default
// JSONValue, so events all have the same members. Only the label is shortened, to 280
// user-perceived characters; the detail keeps its full length.
JSONValue makeAgentSessionEvent(const AgentSessionEventFields& f) {
    return JSONValue(JSONValue::Object{
        {"id", JSONValue(Uuid::random().uuidString())},
        {"t", JSONValue(f.t)},
        {"endT", f.endT ? JSONValue(*f.endT) : JSONValue()},
        {"kind", JSONValue(f.kind)},
        {"label", JSONValue(userPerceivedPrefix(f.label, 280))},
        {"detail", optionalText(f.detail)},
        {"toolName", optionalText(f.toolName)},
        {"filePath", optionalText(f.filePath)},
        {"exitCode", JSONValue()},
        {"isError", JSONValue(f.isError)},
        {"isSidechain", JSONValue(f.isSidechain)},
        {"depth", JSONValue(f.isSidechain ? 1 : 0)},
        {"tokensIn", f.tokensIn ? JSONValue(static_cast<double>(*f.tokensIn)) : JSONValue()},
        {"tokensOut", f.tokensOut ? JSONValue(static_cast<double>(*f.tokensOut)) : JSONValue()},
        {"sourceUUID", JSONValue(f.sourceUUID)},
        {"parentUUID", optionalText(f.parentUUID)}});
}

// Walks the projects folder, reads each transcript that passes the cheap tests on name and age,
// and measures how long its first to last timestamp overlaps the recording. An invalid recording
// start throws; a missing projects folder gives an empty list. The result is ordered best match
// first, which selectTranscriptCandidate relies on.
std::vector<TranscriptCandidate> discoverTranscriptCandidates(
    const fs::path& home, const std::string& recordingStart,
    const std::optional<std::string>& sessionID, double duration) {
    const auto start = transcriptTimestamp(recordingStart);
    if (!start) throw MCPRuntimeError("Recording start timestamp is invalid.");
    const double s = start->timeIntervalSince1970();
    const double e = s + duration;

    std::vector<TranscriptCandidate> candidates;
    const fs::path projects = home / ".claude" / "projects";
    std::error_code error;
    fs::recursive_directory_iterator walk(projects, fs::directory_options::skip_permission_denied,
                                          error);
    if (error) return candidates;
    for (auto it = walk; it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (error) break;
        const fs::path& path = it->path();
        const std::string name = path.filename().string();
        if (!name.empty() && name.front() == '.') {
            // Has to happen before the iterator advances, since it only cancels the descent into
            // the current entry.
            if (it->is_directory(error)) it.disable_recursion_pending();
            continue;
        }
        if (name == "subagents") {
            // Transcripts below a folder of this name are not offered as sessions of their own.
            it.disable_recursion_pending();
            continue;
        }
        if (path.extension() != ".jsonl" || !it->is_regular_file(error)) continue;
        const std::string session = path.stem().string();
        // A requested session is matched by file name without its extension, and the age test is
        // not applied to it.
        if (sessionID) {
            if (session != *sessionID) continue;
        } else {
            const auto modified = fs::last_write_time(path, error);
            if (error) continue;
            const double modifiedAt =
                std::chrono::duration<double>(
                    std::chrono::file_clock::to_sys(modified).time_since_epoch())
                    .count();
            // Saves reading files last written well before the recording. The times are in
            // seconds, so with a start at 1000 a file modified at 690 is skipped and one modified
            // at 710 is read.
            if (modifiedAt < s - 300) continue;
        }
        std::string bytes;
        try {
            bytes = readWholeFile(path);
        } catch (const MCPRuntimeError&) {
            continue;
        }
        std::optional<double> earliest, latest;
        for (const std::string& line : transcriptLines(bytes)) {
            const auto object = lineObject(line);
            const std::string* stamp = object ? textOf(object->member("timestamp")) : nullptr;
            const auto date = stamp ? transcriptTimestamp(*stamp) : std::nullopt;
            // Lines without a readable timestamp do not affect the span.
            if (!date) continue;
            const double t = date->timeIntervalSince1970();
            earliest = earliest ? std::min(*earliest, t) : t;
            latest = latest ? std::max(*latest, t) : t;
        }
        // No line had a time, so there is no span to compare.
        if (!earliest) continue;
        // With a recording from 100 to 160 and a session from 130 to 200, this is 160 - 130 = 30
        // seconds. A session from 170 to 200 would give -10, which is raised to 0.
        const double overlap = std::max(0.0, std::min(e, *latest) - std::max(s, *earliest));
        // A session asked for by id is kept even without overlap; others have to share some time
        // with the recording.
        if (sessionID || overlap > 0)
            candidates.push_back({path, session, Date::fromUnixTime(*earliest),
                                  Date::fromUnixTime(*latest), overlap});
    }
    // Longest overlap first, and among equals the session that began earlier.
    std::stable_sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
        if (a.overlap != b.overlap) return a.overlap > b.overlap;
        return a.startedAt < b.startedAt;
    });
    return candidates;
}

// Expects the order made by discoverTranscriptCandidates. A single candidate is taken whatever its
// overlap; among several, the first must lead the second by a clear margin, otherwise nothing is
// chosen and the caller has to ask.
std::optional<TranscriptCandidate> selectTranscriptCandidate(
    const std::vector<TranscriptCandidate>& candidates, double duration) {
    if (candidates.empty()) return std::nullopt;
    if (candidates.size() == 1) return candidates.front();
    // A tenth of the recording, held between 1 and 5 seconds: a 30 second recording needs a lead
    // of 3, so overlaps of 20 and 18 stay undecided. NaN is handled apart because clamp would pass
    // it through and every comparison with it fails.
    const double margin = std::isnan(duration) ? 1.0 : std::clamp(0.1 * duration, 1.0, 5.0);
    if (candidates[0].overlap - candidates[1].overlap >= margin) return candidates.front();
    return std::nullopt;
}

JSONValue transcriptCandidateJSON(const TranscriptCandidate& candidate) {
    return JSONValue(JSONValue::Object{
        {"path", JSONValue(candidate.path.string())},
        {"sessionId", JSONValue(candidate.sessionID)},
        {"startedAt",
         JSONValue(internetDateTimeText(candidate.startedAt, InternetDateTimeFraction::none))},
        {"endedAt",
         JSONValue(internetDateTimeText(candidate.endedAt, InternetDateTimeFraction::none))},
        {"overlapSeconds", JSONValue(candidate.overlap)}});
}

JSONValue transcriptCandidatesJSON(const std::vector<TranscriptCandidate>& candidates) {
    JSONValue::Array items;
    for (const auto& candidate : candidates) items.push_back(transcriptCandidateJSON(candidate));
    return JSONValue(std::move(items));
}

// Goes through the lines once, in file order, and turns each into zero or more events with times
// in seconds from the recording start. Tool calls are the one thing carried from line to line: the
// call is remembered, and its event is written when the result arrives. A call that never gets a
// result leaves no event. Throws when the recording start cannot be read.
JSONValue agentSessionEnvelope(const std::vector<std::string>& lines,
                               const std::string& recordingStart, double clockOffset) {
    const auto start = transcriptTimestamp(recordingStart);
    if (!start) throw MCPRuntimeError("Recording start timestamp is invalid.");
    // A tool call waiting for its result, stored under the id that the result will quote.
    struct Pending {
        double t;
        std::string toolName;
        std::optional<std::string> filePath;
    };
    std::map<std::string, Pending> pending;
    JSONValue::Array events;
    std::string sessionID;
    std::optional<std::string> title, cwd, branch;

    for (std::size_t index = 0; index < lines.size(); ++index) {
        const auto object = lineObject(lines[index]);
        if (!object) continue;
        const JSONValue& line = *object;
        const std::string* stamp = textOf(line.member("timestamp"));
        const auto date = stamp ? transcriptTimestamp(*stamp) : std::nullopt;
        // A line without a usable timestamp contributes neither events nor session data.
        if (!date) continue;
        double t = date->timeIntervalSinceReferenceDate - start->timeIntervalSinceReferenceDate;
        // Lines from before the recording are moved to its start, so -12 becomes 0. Written as a
        // negation so that NaN is caught as well.
        if (!(t >= 0)) t = 0;
        const std::string* uuid = textOf(line.member("uuid"));
        // Without its own id a line is told apart by its place in the file, so two entries
        // of one instant never share a source id.
        const std::string fallback = uuid ? *uuid : *stamp + "#" + std::to_string(index + 1);
        const std::string* type = textOf(line.member("type"));
        auto is = [&](const char* kind) { return type && *type == kind; };

        // Later lines overwrite earlier ones, so the envelope carries the last value seen of each.
        if (const std::string* v = textOf(line.member("sessionId"))) sessionID = *v;
        if (const std::string* v = textOf(line.member("cwd"))) cwd = *v;
        if (const std::string* v = textOf(line.member("gitBranch"))) branch = *v;
        if (is("ai-title"))
            if (const std::string* v = textOf(line.member("aiTitle"))) title = *v;

        // The fields common to all events of this line; each event starts as a copy of it.
        AgentSessionEventFields base;
        base.t = t;
        if (const std::string* parent = textOf(line.member("parentUuid")))
            base.parentUUID = *parent;
        const JSONValue* sidechain = line.member("isSidechain");
        base.isSidechain = sidechain && sidechain->asBool() == true;
        auto add = [&](AgentSessionEventFields fields) {
            events.push_back(makeAgentSessionEvent(fields));
        };

        if (is("mode"))
            if (const std::string* mode = textOf(line.member("mode"))) {
                AgentSessionEventFields f = base;
                f.kind = "modeChange";
                f.label = *mode;
                f.sourceUUID = uuid ? *uuid : "mode:" + fallback;
                add(f);
            }
        // May also be something other than an object. Such a result still completes its tool call
        // further down, but has no answers, stderr or patch to read.
        const JSONValue* result = line.member("toolUseResult");
        if (result && result->asObject())
            if (const JSONValue* answers = result->member("answers")) {
                AgentSessionEventFields f = base;
                f.kind = "decision";
                f.label = "User decision";
                f.detail = jsonText(*answers);
                // One line can produce several events, and the suffix keeps their source ids
                // apart.
                f.sourceUUID = fallback + ":decision";
                add(f);
            }
        const JSONValue* prevented = line.member("preventedContinuation");
        const JSONValue* hookErrors = line.member("hookErrors");
        if ((prevented && prevented->asBool() == true) || hookErrors) {
            AgentSessionEventFields f = base;
            f.kind = "hookBlock";
            f.label = "Claude Code hook blocked continuation";
            if (hookErrors) f.detail = jsonText(*hookErrors);
            f.isError = true;
            f.sourceUUID = fallback + ":hook";
            add(f);
        }
        const JSONValue* message = line.member("message");
        const JSONValue* content = message ? message->member("content") : nullptr;
        // Tool results arrive on lines of type user too; promptSource is what marks a line as a
        // prompt.
        if (is("user") && line.member("promptSource")) {
            AgentSessionEventFields f = base;
            f.kind = "prompt";
            f.label = promptText(content).value_or("User prompt");
            f.sourceUUID = uuid ? *uuid : Uuid::random().uuidString();
            add(f);
        }
        if (is("assistant") && content && content->asArray()) {
            // message cannot be null here, because content was read from it.
            if (const JSONValue* usage = message->member("usage"); usage && usage->asObject()) {
                AgentSessionEventFields f = base;
                f.kind = "assistantTurn";
                f.label = "Claude response";
                f.tokensIn = tokenCount(usage->member("input_tokens"));
                f.tokensOut = tokenCount(usage->member("output_tokens"));
                f.sourceUUID = uuid ? *uuid : Uuid::random().uuidString();
                add(f);
            }
            std::size_t item = 0;
            for (const JSONValue& use : *content->asArray()) {
                // Counts every content item from 1, not just tool calls, so a call without its own
                // id in second place on line "A" becomes "A:2".
                ++item;
                const std::string* useType = textOf(use.member("type"));
                if (!use.asObject() || !useType || *useType != "tool_use") continue;
                std::string id;
                if (const std::string* own = textOf(use.member("id")))
                    id = *own;
                else if (uuid)
                    id = *uuid + ":" + std::to_string(item);
                else
                    id = Uuid::random().uuidString();
                const std::string* name = textOf(use.member("name"));
                const JSONValue* input = use.member("input");
                std::optional<std::string> file;
                if (input && input->asObject()) {
                    if (const std::string* p = textOf(input->member("file_path")))
                        file = *p;
                    else if (const std::string* q = textOf(input->member("path")))
                        file = *q;
                }
                // No event yet, since the end time and outcome are unknown. A repeated id replaces
                // the earlier call.
                pending[id] = Pending{t, name ? *name : "Tool", file};
            }
        }
        if (is("user") && result) {
            const std::string id = toolResultID(content);
            const auto found = pending.find(id);
            // The call was not seen, or its result has already been handled, so there is no name
            // or start time to build an event from.
            if (found == pending.end()) continue;
            // Copied, because the erase below destroys the stored entry.
            const Pending use = found->second;
            pending.erase(found);
            std::optional<std::string> stderrText;
            if (result->asObject())
                if (const std::string* text = textOf(result->member("stderr"))) stderrText = *text;
            // An empty stderr is still passed on as the detail but does not count as a failure.
            const bool failed = stderrText && !stderrText->empty();
            AgentSessionEventFields f = base;
            f.kind = "toolUse";
            // The event runs from the call to its result. It is appended only now, so the list is
            // not sorted by time: a call at 5 answered at 9 comes after another event at 7.
            f.t = use.t;
            f.endT = t;
            f.label = use.toolName;
            f.detail = stderrText;
            f.toolName = use.toolName;
            f.filePath = use.filePath;
            f.isError = failed;
            f.sourceUUID = id;
            add(f);
            if (result->asObject())
                if (const JSONValue* patch = result->member("structuredPatch")) {
                    // The edit is a separate event, placed at the time of the result and not at
                    // that of the call.
                    AgentSessionEventFields g = base;
                    g.kind = "fileEdit";
                    g.label = use.filePath.value_or("File edit");
                    g.detail = jsonText(*patch);
                    g.toolName = use.toolName;
                    g.filePath = use.filePath;
                    g.sourceUUID = id + ":patch";
                    add(g);
                }
            // A failure is reported twice: as the flag on the toolUse event and as an error event
            // of its own.
            if (failed) {
                AgentSessionEventFields g = base;
                g.kind = "error";
                g.label = use.toolName + " failed";
                g.detail = stderrText;
                g.toolName = use.toolName;
                g.filePath = use.filePath;
                g.isError = true;
                g.sourceUUID = id + ":error";
                add(g);
            }
        }
    }
    // clockOffset is only recorded here; the event times above do not include it.
    return JSONValue(JSONValue::Object{{"schemaVersion", JSONValue(1)},
                                       {"tool", JSONValue("claude-code")},
                                       {"toolVersion", JSONValue()},
                                       {"sessionID", JSONValue(sessionID)},
                                       {"sessionTitle", optionalText(title)},
                                       {"cwd", optionalText(cwd)},
                                       {"gitBranch", optionalText(branch)},
                                       {"recordingStartedAt", JSONValue(recordingStart)},
                                       {"clockOffset", JSONValue(clockOffset)},
                                       {"events", JSONValue(std::move(events))}});
}

// Asks the application for the recording's start and length, picks a transcript and returns its
// events in an envelope, without storing anything in the project; ingestAndImportAgentSession does
// that with the result. Bad arguments throw MCPToolArgumentError, an unusable recording window
// MCPRuntimeError.
JSONValue VexelMCPServer::ingestAgentSession(const JSONValue& arguments) const {
    const std::string* target = textOf(arguments.member("target"));
    if (!arguments.asObject() || arguments.asObject()->empty() || !target)
        throw MCPToolArgumentError("vexelo_ingest_agent_session requires target.");
    JSONValue window = callBridge("vexelo_get_recording_window",
                                  JSONValue(JSONValue::Object{{"target", JSONValue(*target)}}),
                                  BridgeWait::standard);
    const std::string* createdAt = textOf(window.member("createdAt"));
    const JSONValue* durationValue = window.member("duration");
    const auto duration = durationValue ? durationValue->asNumber() : std::nullopt;
    if (!createdAt || !duration)
        throw MCPRuntimeError("Could not resolve the Vexelo recording window.");

    const std::string* session = textOf(arguments.member("sessionId"));
    const auto candidates = discoverTranscriptCandidates(
        m_options.home, *createdAt, session ? std::optional<std::string>(*session) : std::nullopt,
        *duration);
    fs::path transcript;
    // A path given by the caller wins over the candidates found, and need not overlap the
    // recording.
    if (const std::string* given = textOf(arguments.member("transcriptPath"))) {
        transcript = *given;
    } else if (auto chosen = selectTranscriptCandidate(candidates, *duration)) {
        transcript = chosen->path;
    } else {
        // Finding no clear match is an ordinary answer, not an error: it lists the candidates so
        // that the caller can repeat the call with a choice.
        return JSONValue(JSONValue::Object{
            {"ingested", JSONValue(false)},
            {"message",
             JSONValue(candidates.empty() ? "No overlapping Claude Code sessions found."
                                          : "Multiple candidate sessions found; call again with "
                                            "sessionId or transcriptPath.")},
            {"candidates", transcriptCandidatesJSON(candidates)}});
    }
    const auto lines = transcriptLines(readWholeFile(transcript));
    const JSONValue* offset = arguments.member("clockOffset");
    JSONValue envelope = agentSessionEnvelope(
        lines, *createdAt, offset && offset->asNumber() ? *offset->asNumber() : 0.0);
    // This and the count are taken out before the envelope is moved into the answer below. The id
    // comes from the transcript's own lines, not from the arguments or the file name.
    const JSONValue sessionText = *envelope.member("sessionID");
    const double eventCount = static_cast<double>(envelope.member("events")->asArray()->size());
    return JSONValue(JSONValue::Object{{"ingested", JSONValue(true)},
                                       {"sessionId", sessionText},
                                       {"transcriptPath", JSONValue(transcript.string())},
                                       {"eventCount", JSONValue(eventCount)},
                                       {"envelope", std::move(envelope)}});
}

// Runs ingestAgentSession and hands its envelope to the application. When no transcript was
// settled on, that answer is returned unchanged and nothing is imported.
JSONValue VexelMCPServer::ingestAndImportAgentSession(const JSONValue& arguments) {
    JSONValue session = ingestAgentSession(arguments);
    if (!session.asObject()) return session;
    if (const JSONValue* ingested = session.member("ingested");
        ingested && ingested->asBool() == false)
        return session;
    const std::string* target = textOf(arguments.member("target"));
    const JSONValue* envelope = session.member("envelope");
    if (!target || !envelope) return session;
    JSONValue imported = callBridge(
        "vexelo_import_agent_session",
        JSONValue(JSONValue::Object{{"target", JSONValue(*target)}, {"envelope", *envelope}}),
        BridgeWait::standard);
    // Adds where the events came from to the application's answer, replacing members of the same
    // names. The envelope is left out, and an answer that is not an object is passed on as it is.
    if (JSONValue::Object* members = imported.asObject()) {
        const JSONValue* id = session.member("sessionId");
        const JSONValue* path = session.member("transcriptPath");
        (*members)["sessionId"] = id ? *id : JSONValue();
        (*members)["transcriptPath"] = path ? *path : JSONValue();
        (*members)["ingested"] = JSONValue(true);
    }
    return imported;
}

}  // namespace vexelo

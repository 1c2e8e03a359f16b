#pragma once

// The MCP server on a pair of file descriptors: reads the client's messages one at a time,
// answers "initialize", "ping", "tools/list" and "tools/call", and writes each response as one
// compact line before it reads the next message. Only protocol lines go to the output.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Vexelo/Foundation/Date.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/VexelMCP/Messages/MCPMessages.h"
#include "Vexelo/VexelMCP/Server/AgentBridgeClient.h"
#include "Vexelo/VexelMCP/Server/MCPMessageReader.h"

namespace vexelo {

class PuppeteerBrowserBackend;
class SerialWorkQueue;

class VexelMCPServer {
public:
    struct Options {
        std::filesystem::path home;
        std::filesystem::path editPlanContract;
        BridgeTimeLimits bridgeLimits;
        std::size_t maximumMessageBytes = MCPMessageReader::defaultMaximumMessageBytes;
        // The resources folder with the browser sidecar script, and the browsers to try (empty:
        // the installed ones).
        std::filesystem::path resources;
        std::vector<std::filesystem::path> chromeCandidates;
        // The settle wait after a recorded interaction; tests shorten it.
        std::function<void()> settle;
        // How long the stop waits for its processing job to end before it answers without the
        // job's outcome.
        std::chrono::milliseconds postRecordingWait{10000};
        // How long a window action waits for a recording this server asked to start to begin.
        std::chrono::milliseconds recordingStartWait{15000};
        // Between two progress notifications of a long call the client gave a progress token.
        std::chrono::milliseconds progressInterval{1000};
    };

    VexelMCPServer(int input, int output, Options options);
    ~VexelMCPServer();
    VexelMCPServer(const VexelMCPServer&) = delete;
    VexelMCPServer& operator=(const VexelMCPServer&) = delete;

    // Reads and answers messages until input ends. Tool calls run one at a time, in the order
    // they came, beside the reading: a listing, a ping or an initialize is answered at once while
    // a call waits for the application.
    void runLoop();

    // The response to one message, or nothing for a notification.
    std::optional<MCPResponse> handleRequest(const MCPRequest& request);
    MCPResponse callTool(const MCPRequest& request);
    // The arguments unchanged when they pass the tool's schema; throws MCPToolArgumentError.
    JSONValue validateToolArguments(const std::string& name, const JSONValue& arguments) const;

    // One bridge round trip under the method's time limit.
    JSONValue callBridge(const std::string& method, const JSONValue& params, BridgeWait wait,
                         const std::atomic<bool>* abandon = nullptr) const;

    bool clientSupportsElicitation() const { return m_clientSupportsElicitation.load(); }

    // The coding agent's session of the recording that `target` names, as an envelope ({"ingested":
    // true, "envelope", …}) or the candidates when none could be chosen ({"ingested": false, …}).
    JSONValue ingestAgentSession(const JSONValue& arguments) const;
    // The tool "vexelo_ingest_agent_session": the same, imported into the project.
    JSONValue ingestAndImportAgentSession(const JSONValue& arguments);

    // Exit clean-up of the browser session: its sidecar, its browser and profile.
    void shutdownBrowser();

    // Waits until the post-recording jobs queued so far have ended (for tests).
    void waitForPostRecordingJobs();

    static constexpr const char* defaultProtocolVersion = "2025-06-18";

    // The application the agent works in, to preselect its window as the recorded source.
    struct InvokingCaptureContext {
        std::optional<std::string> windowID;
        std::optional<std::string> appBundleID;
        std::optional<std::string> appName;
    };
    // The user's answers to the settings forms as the application's configuration payload;
    // throws when a form is declined, the client fails or the answers are unusable.
    JSONValue recordingSettingsForm(const JSONValue& sources,
                                    const std::optional<InvokingCaptureContext>& context);

private:
    JSONValue initialize(const std::optional<JSONValue>& params);
    JSONValue runTool(const ToolCatalogueEntry& tool, const JSONValue& arguments);
    JSONValue callBrowserTool(const ToolCatalogueEntry& tool, const JSONValue& arguments);
    JSONValue callIDETool(const ToolCatalogueEntry& tool, const JSONValue& arguments);
    JSONValue recordDirectInteraction(const ToolCatalogueEntry& tool, const std::string& detail,
                                      const std::function<JSONValue()>& work,
                                      const std::function<bool(const JSONValue&)>& resultIsError);
    // The stop of a recording: a short hand-over, then the processing job on the queue.
    JSONValue stopRecording(const JSONValue& arguments);
    struct PostRecordingOutcome;
    void runPostRecordingJob(const JSONValue& arguments, const std::string& packagePath,
                             const std::string& jobID,
                             const std::shared_ptr<PostRecordingOutcome>& outcome) const;
    void failPostRecordingJob(const std::string& packagePath, const std::string& jobID,
                              const std::string& message) const;

    // The recording tools: the start, the visible window actions and the staged deliveries.
    struct ActiveWindowAction {
        Uuid id;
        std::string label;
        std::optional<std::string> detail;
        // The launch token of the Vexelo it began in: a relaunched Vexelo has another, and the
        // recording the action belonged to ended with the earlier one.
        std::optional<std::string> instance;
    };
    // The token the application's endpoint file names now, or nothing when it cannot be read.
    std::optional<std::string> bridgeInstance() const;
    bool outlivedItsVexelo(const ActiveWindowAction& action) const;
    // How the session's texts name it: "the Claude Code session", or "the agent session" when
    // the client did not say who it is.
    std::string clientSessionWords() const;
    JSONValue startRecording(const JSONValue& arguments);
    JSONValue beginWindowAction(const JSONValue& arguments);
    // Resumes capture, waiting for a start this server asked for that is still under way.
    void resumeStartedRecording();
    JSONValue endWindowAction(const JSONValue& arguments);
    JSONValue getFrameSnapshot(const JSONValue& arguments, BridgeWait wait);
    JSONValue exportProject(const JSONValue& arguments, BridgeWait wait);
    // A transcription or secret scan under an id of ours: its progress for a client that asked,
    // and cancelled in the application when the client gives the call up.
    JSONValue runAnalysis(const ToolCatalogueEntry& tool, const JSONValue& arguments);

    // The tool call under way on the calls' thread: its id, the client's progress token and
    // whether the client gave it up (notifications/cancelled).
    struct RunningCall {
        std::optional<JSONValue> id;
        std::optional<JSONValue> progressToken;
        std::atomic<bool> cancelled{false};
        std::chrono::steady_clock::time_point startedAt = std::chrono::steady_clock::now();
        std::mutex lock;
        double lastProgress = 0;  // under lock
        bool sentProgress = false;
        std::string lastMessage;                           // under lock
        std::chrono::steady_clock::time_point lastSentAt;  // under lock
    };
    struct ProgressReading {
        double progress = 0;
        std::optional<double> total;
        std::string message;
    };
    std::shared_ptr<RunningCall> runningCall() const;
    void runToolCall(const MCPRequest& request);
    void cancelRequest(const MCPRequest& notification);
    // One notifications/progress when the call carried a token and the value has grown, or
    // else, with the value nudged up by a hair, when the words changed or a few seconds passed
    // without one: a scan whose estimate of the time left grows holds its figure for minutes.
    void sendProgress(RunningCall& call, const ProgressReading& reading);
    // Progress while `work` runs: what `measure` reads each interval, or else the seconds
    // waited with the message `measure` last gave (`waiting` before it gave one).
    JSONValue withProgress(std::string waiting,
                           const std::function<std::optional<ProgressReading>()>& measure,
                           const std::function<JSONValue()>& work);
    // How the application follows a long call by an id of ours: the argument naming the id, the
    // method that reads the call's progress and the one that cancels it.
    struct WatchedCallMethods {
        const char* idArgument;
        const char* progress;
        const char* cancel;
    };
    // `method` under a new id: a client with a progress token hears how far it has come (and
    // the application's own words for its step, when it gives them), and a call the client gives
    // up is cancelled in the application instead of holding up the next one.
    JSONValue callWatched(const std::string& method, JSONValue arguments, BridgeWait wait,
                          const WatchedCallMethods& watching, const std::string& waiting);

    std::optional<InvokingCaptureContext> findInvokingCaptureContext() const;
    JSONValue elicitForm(const std::string& message, const JSONValue& properties);
    JSONValue elicit(const std::string& message, const JSONValue& schema);
    void writeClientRequest(const MCPClientRequest& request);

    // The loop's side: a request answered here or queued for the tool calls' thread, and a reply
    // of the client handed to the call that waits for it (true when the message was a reply).
    void dispatch(const MCPRequest& request);
    bool takeClientReply(const JSONValue& message);
    // Marks `id` as the reply the loop is to hand over (false when no loop reads the input);
    // then the reply once the loop has read it, or nothing when input ends first.
    bool beginAwaitingClientReply(const std::string& id);
    std::optional<JSONValue> awaitClientReply();

    void writeResponse(const MCPResponse& response);
    void writeLine(const std::string& line);

    int m_output;
    MCPMessageReader m_reader;
    Options m_options;
    AgentBridgeClient m_bridge;
    std::atomic<bool> m_clientSupportsElicitation{false};
    // One response line at a time, from the loop and the tool calls' thread alike.
    std::mutex m_writeLock;
    // The client request a tool call waits on while the loop reads (runLoop only).
    struct AwaitedReply {
        std::mutex lock;
        std::condition_variable arrived;
        bool loopReads = false;
        bool inputEnded = false;
        std::optional<std::string> id;
        std::optional<JSONValue> reply;
    } m_awaited;
    std::optional<ActiveWindowAction> m_activeWindowAction;
    // The client's name as "initialize" gave it; read by the calls' thread.
    mutable std::mutex m_clientLock;
    std::optional<std::string> m_clientName;
    // When this server last asked for a recording that has not yet been seen under way.
    std::optional<std::chrono::steady_clock::time_point> m_startRequestedAt;
    mutable std::mutex m_runningLock;
    std::shared_ptr<RunningCall> m_running;
    // Calls the client gave up before they started (their ids' JSON text).
    std::set<std::string> m_cancelledBeforeStart;
    std::unique_ptr<PuppeteerBrowserBackend> m_browser;
    // Declared after the members their work uses, so they stop before those go; tool calls
    // queue post-recording jobs, so theirs stops first.
    std::unique_ptr<SerialWorkQueue> m_postRecordingQueue;
    std::unique_ptr<SerialWorkQueue> m_toolCalls;
    // The calls that wait behind no other: the ping and the browser's status.
    std::unique_ptr<SerialWorkQueue> m_immediate;
};

// A transcript of the coding agent that may belong to a recording: the span its dated lines
// cover and how many seconds of the recording that span overlaps.
struct TranscriptCandidate {
    std::filesystem::path path;
    std::string sessionID;
    Date startedAt;
    Date endedAt;
    double overlap = 0;
};

// The fields of one agent-session event; the rest of the event is fixed.
struct AgentSessionEventFields {
    double t = 0;
    std::optional<double> endT;
    std::string kind;
    std::string label;
    std::optional<std::string> detail;
    std::optional<std::string> toolName;
    std::optional<std::string> filePath;
    bool isError = false;
    std::optional<std::int64_t> tokensIn;
    std::optional<std::int64_t> tokensOut;
    std::string sourceUUID;
    std::optional<std::string> parentUUID;
    bool isSidechain = false;
};

// The transcripts under <home>/.claude/projects that overlap the recording (or carry the given
// session id), best overlap first; throws when the recording start does not read.
std::vector<TranscriptCandidate> discoverTranscriptCandidates(
    const std::filesystem::path& home, const std::string& recordingStart,
    const std::optional<std::string>& sessionID, double duration);
// The one candidate, or the best when it leads the next by a margin of the recording's length.
std::optional<TranscriptCandidate> selectTranscriptCandidate(
    const std::vector<TranscriptCandidate>& candidates, double duration);
// The agent-session envelope of a transcript's lines, with times from the recording start.
JSONValue agentSessionEnvelope(const std::vector<std::string>& lines,
                               const std::string& recordingStart, double clockOffset);
JSONValue makeAgentSessionEvent(const AgentSessionEventFields& fields);
JSONValue transcriptCandidateJSON(const TranscriptCandidate& candidate);
JSONValue transcriptCandidatesJSON(const std::vector<TranscriptCandidate>& candidates);
std::string jsonText(const JSONValue& value);
std::optional<std::string> promptText(const JSONValue* content);
std::string toolResultID(const JSONValue* content);

// The tool result of a failed call: {"isError": true, "content": [the message as text]}.
JSONValue toolErrorResult(const std::string& message);
// What a tool call gets while a recording settings form waits for the user.
JSONValue formOpenResult();

// The settings form's building blocks: a source's identifier ("kind:id") and option text
// ("window:812 | Inbox — Mail | 1280×800"), an option's identifier, the device options with
// their default, and the window of the invoking application among the sources.
std::string captureSourceID(const JSONValue& source);
std::optional<std::string> captureSourceOption(const JSONValue& source);
std::string optionID(const std::string& option);
std::vector<std::string> deviceOptions(const JSONValue& devices);
std::string defaultDeviceOption(const std::vector<std::string>& options,
                                const std::string* savedID);
std::optional<std::string> preferredCaptureSource(
    const JSONValue& windows, const std::optional<VexelMCPServer::InvokingCaptureContext>& context);

bool ideResultIsError(const JSONValue& result);
bool browserResultIsError(const std::string& toolName, const JSONValue& result);

}  // namespace vexelo

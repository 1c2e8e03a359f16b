/*
 * Reads newline-delimited MCP messages from one file descriptor and writes JSON-RPC answers and
 * progress notifications to another. The reading thread answers plain methods itself, hands tool
 * calls to a serial queue and sends two quick status tools to a second queue, so that it stays
 * free to see cancellations and replies to forms. A queued call is validated against its schema,
 * routed to the browser backend or the application's bridge, and wrapped as a tool result. The
 * threads meet in three places, each with its own lock: the call under way, the awaited client
 * reply and the output. When input ends, the loop releases a waiting form and then lets both
 * queues run dry before it returns.
 */
#include "Vexelo/VexelMCP/Server/VexelMCPServer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "Vexelo/Foundation/JSONTextScan.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Foundation/UTF8.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/VexelMCP/Browser/PuppeteerBrowserBackend.h"
#include "Vexelo/VexelMCP/Server/ProgressTicker.h"
#include "Vexelo/VexelMCP/Server/SerialWorkQueue.h"
#include "Vexelo/VexelMCP/Server/TrailingJSONMember.h"
#include "Vexelo/VexelMCP/Tools/EditPlanSchema.h"
#include "Vexelo/VexelMCP/Tools/JSONSchemaValidation.h"
#include "Vexelo/VexelMCP/Tools/ToolCatalogue.h"

namespace vexelo {

namespace {

const Logger& serverLog() {
    static const Logger logger("VexelMCP");
    return logger;
}

// The versions that initialize repeats back when the client asks for one of them; any other
// request gets the default version.
const char* const supportedProtocolVersions[] = {"2025-06-18", "2024-11-05"};

// A call under way whose figure stands still is heard again after this long.
constexpr std::chrono::seconds quietProgress{3};

// An MCP tool result carries an array of typed blocks. Every result here, error or not, is a
// single text block in such an array.
JSONValue textContent(std::string text) {
    return JSONValue(JSONValue::Array{JSONValue(
        JSONValue::Object{{"type", JSONValue("text")}, {"text", JSONValue(std::move(text))}})});
}

// The value travels as compact JSON inside the text block. One that cannot be written as JSON
// becomes "{}", so the call still gets an answer.
JSONValue toolResult(const JSONValue& value) {
    std::string text;
    try {
        text = value.compactText();
    } catch (const JSONWriteError&) {
        text = "{}";
    }
    return JSONValue(JSONValue::Object{{"content", textContent(std::move(text))}});
}

// The application's "vexelo_ide_status" answer carries the status under "result" and the reason
// it is unusable under "error"; agents get the status with the reason inside it.
JSONValue reshapedIDEStatus(const JSONValue& result) {
    // An answer without an object under "result" passes through unchanged. For example,
    // {"result":{"open":true},"error":"busy"} becomes {"open":true,"reason":"busy"}; an "error"
    // that is no string is left out.
    const JSONValue* inner = result.member("result");
    if (!inner || !inner->asObject()) return result;
    JSONValue status = *inner;
    if (const JSONValue* reason = result.member("error"); reason && reason->asString())
        (*status.asObject())["reason"] = *reason;
    return status;
}

// One tool use yields two records, phase "began" and phase "completed", and the shared id is what
// ties them together. The label is always null.
JSONValue interactionRecord(const std::string& id, const std::string& toolName,
                            const std::string& detail, const char* phase, bool isError) {
    return JSONValue(JSONValue::Object{{"id", JSONValue(id)},
                                       {"toolName", JSONValue(toolName)},
                                       {"label", JSONValue()},
                                       {"detail", JSONValue(detail)},
                                       {"phase", JSONValue(phase)},
                                       {"isError", JSONValue(isError)}});
}

// The client as a person knows it: its title, else its name, the names of the agents that
// Vexelo registers with spelled as they spell themselves. Nothing for a name that is missing,
// blank or too long to be one.
std::optional<std::string> mcpClientDisplayName(const JSONValue* clientInfo) {
    if (!clientInfo) return std::nullopt;
    // A title that is blank or over 60 characters does not end the search; the name still gets its
    // turn. An 80-character title with the name "codex-mcp-client" gives "Codex".
    for (const char* key : {"title", "name"}) {
        const JSONValue* value = clientInfo->member(key);
        if (!value || !value->asString()) continue;
        const std::string text = trimmedWhitespaceAndNewlines(*value->asString());
        if (text.empty() || userPerceivedLength(text) > 60) continue;
        if (text == "claude-code") return std::string("Claude Code");
        if (text == "codex-mcp-client") return std::string("Codex");
        return text;
    }
    return std::nullopt;
}

}  // namespace

// Gives words to put in a sentence, such as "the Codex session". The lock is needed because
// initialize may replace the name on the reading thread while a call reads it on another.
std::string VexelMCPServer::clientSessionWords() const {
    std::lock_guard guard(m_clientLock);
    return m_clientName ? "the " + *m_clientName + " session" : std::string("the agent session");
}

// The message goes in an ordinary result marked isError rather than in a JSON-RPC error, which is
// how MCP lets the agent itself read what went wrong in a tool.
JSONValue toolErrorResult(const std::string& message) {
    return JSONValue(
        JSONValue::Object{{"isError", JSONValue(true)}, {"content", textContent(message)}});
}

// Only an explicit "ok": false is an error; an answer without "ok" counts as success.
bool ideResultIsError(const JSONValue& result) {
    const JSONValue* ok = result.member("ok");
    return ok && ok->asBool() == false;
}

// An "ambiguous" outcome counts as an error along with "failed". For a scroll alone, "moved":
// false is an error too, even when no outcome says so.
bool browserResultIsError(const std::string& toolName, const JSONValue& result) {
    if (const JSONValue* outcome = result.member("outcome"); outcome && outcome->asString())
        if (*outcome->asString() == "failed" || *outcome->asString() == "ambiguous") return true;
    if (toolName == "vexelo_browser_scroll")
        if (const JSONValue* moved = result.member("moved"); moved && moved->asBool() == false)
            return true;
    return false;
}

// The bridge and the browser are built from m_options, not from the parameter, which has been
// moved from by then. Members are initialised in the order the class declares them, so m_options
// must be declared before both.
VexelMCPServer::VexelMCPServer(int input, int output, Options options)
    : m_output(output),
      m_reader(input, options.maximumMessageBytes),
      m_options(std::move(options)),
      m_bridge(m_options.home, m_options.bridgeLimits),
      m_browser(std::make_unique<PuppeteerBrowserBackend>(PuppeteerBrowserBackend::Options{
          m_options.home, m_options.resources, m_options.chromeCandidates})),
      m_postRecordingQueue(std::make_unique<SerialWorkQueue>()),
      m_toolCalls(std::make_unique<SerialWorkQueue>()),
      m_immediate(std::make_unique<SerialWorkQueue>()) {
    // The pause that recordDirectInteraction makes before it stops a recording: 350 milliseconds
    // unless the options bring their own function.
    if (!m_options.settle)
        m_options.settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(350)); };
}

// Defined here, where the headers of the queues and the browser backend are included: a unique_ptr
// needs the complete type to delete what it owns.
VexelMCPServer::~VexelMCPServer() = default;

namespace {

// The id of a request that cannot be taken, where its head or, for a line too long to keep, its
// tail shows one, so that the client's call ends now instead of at its own time-out. A message
// without "method" is no request (a client's late response, say): its id is the client's own and
// is not answered.
std::optional<JSONValue> idShownIn(std::string_view head, std::string_view tail) {
    if (!jsonLeadingObjectMember(head, "method").present &&
        !(tail.size() > 0 && jsonTrailingObjectMember(tail, "method")))
        return std::nullopt;
    // The head is preferred, and the tail is searched only if there is one. A broken line that
    // starts {"id":7,"method":"tools/call", still gives the id 7.
    std::optional<std::string_view> text = jsonLeadingObjectMember(head, "id").value;
    if (!text && !tail.empty()) text = jsonTrailingObjectMember(tail, "id");
    if (!text) return std::nullopt;
    try {
        JSONValue id = JSONValue::parse(*text);
        // JSON-RPC ids are strings or numbers. A null, an object or a fragment that does not parse
        // gives no id rather than a doubtful one.
        if (id.kind() == JSONValue::Kind::string || id.kind() == JSONValue::Kind::number) return id;
    } catch (const JSONReadError&) {
    }
    return std::nullopt;
}

}  // namespace

// Blocks the calling thread until input ends. Each message is tried first as a reply to a form and
// then as a request; one that cannot be read is answered with an error, and reading goes on.
void VexelMCPServer::runLoop() {
    {
        // From here on a form may be opened, since somebody now reads the client's reply.
        // beginAwaitingClientReply refuses until this is set.
        std::lock_guard guard(m_awaited.lock);
        m_awaited.loopReads = true;
    }
    // The calls under way or queued when input ends still run and answer, as they would have
    // one after the other; a form they wait on learns that the client has gone.
    auto finishToolCalls = [this] {
        {
            // The flag is set and announced before the queues are waited for. In the other order,
            // a call waiting on a form would never finish and waitUntilIdle would never return.
            std::lock_guard guard(m_awaited.lock);
            m_awaited.inputEnded = true;
        }
        m_awaited.arrived.notify_all();
        m_toolCalls->waitUntilIdle();
        m_immediate->waitUntilIdle();
    };
    for (;;) {
        MCPMessageReader::Result read = m_reader.next();
        if (read.kind == MCPMessageReader::Result::Kind::end) return finishToolCalls();
        std::string failure;
        if (read.kind == MCPMessageReader::Result::Kind::refused) {
            failure = read.reason;
        } else {
            // Blank lines between messages are skipped without an answer.
            if (read.bytes.empty()) continue;
            try {
                const JSONValue message = JSONValue::parse(read.bytes);
                // Replies are taken here and not queued: the call that waits for one occupies the
                // tool queue, so a queued reply would never reach it.
                if (takeClientReply(message)) continue;
                dispatch(MCPRequest::fromJSON(message));
                continue;
            } catch (const JSONReadError& error) {
                failure = error.what();
            } catch (const JSONWriteError& error) {
                failure = error.what();
            }
        }
        // Code -32700 is JSON-RPC's parse error. The id is dug out of the raw bytes because no
        // parsed request exists at this point, and an answer that cannot itself be written is
        // dropped so that the loop survives.
        try {
            writeResponse(MCPResponse::failure(idShownIn(read.bytes, read.tail), -32700,
                                               "Invalid MCP request: " + failure));
        } catch (const JSONWriteError&) {
        }
    }
}

namespace {

bool namesTool(const MCPRequest& request, std::string_view tool) {
    const JSONValue* name = request.params ? request.params->member("name") : nullptr;
    return name && name->asString() && *name->asString() == tool;
}

}  // namespace

// Decides on the reading thread where a request runs. Nothing here may wait for a tool, or
// cancellations and form replies behind it would go unread.
void VexelMCPServer::dispatch(const MCPRequest& request) {
    // Handled at once, because a queued cancellation would wait behind the very call it is meant
    // to stop.
    if (request.method == "notifications/cancelled") return cancelRequest(request);
    if (request.method != "tools/call") {
        if (auto response = handleRequest(request)) writeResponse(*response);
        return;
    }
    // The liveness check and the browser's status wait neither for a call under way (a browser
    // action on a page that does not respond, an application that does not answer) nor for a form.
    if (namesTool(request, "vexelo_ping") || namesTool(request, "vexelo_browser_status")) {
        // The request is captured by value, since the caller's copy is gone by the time the queue
        // runs the work.
        m_immediate->submit([this, request] { writeResponse(callTool(request)); });
        return;
    }
    bool formOpen = false;
    {
        std::lock_guard guard(m_awaited.lock);
        formOpen = m_awaited.id.has_value();
    }
    // A call that would wait behind a form the user has not answered is told so at once.
    if (formOpen) {
        // A call without an id is a notification and gets no answer, so it is simply dropped.
        if (request.id) writeResponse(MCPResponse::success(request.id, formOpenResult()));
        return;
    }
    // The queue runs one call at a time, which is why a single m_running is enough to describe the
    // call under way.
    m_toolCalls->submit([this, request] { runToolCall(request); });
}

// Hands out shared ownership, so a progress tick or a bridge call can go on using the record after
// runToolCall has let go of it. Empty when no queued call is under way.
std::shared_ptr<VexelMCPServer::RunningCall> VexelMCPServer::runningCall() const {
    std::lock_guard guard(m_runningLock);
    return m_running;
}

// Runs on the tool queue. It publishes the call in m_running for cancelRequest and the progress
// code to find, runs it, withdraws it and then answers.
void VexelMCPServer::runToolCall(const MCPRequest& request) {
    auto call = std::make_shared<RunningCall>();
    call->id = request.id;
    if (request.params)
        if (const JSONValue* meta = request.params->member("_meta"))
            if (const JSONValue* token = meta->member("progressToken"))
                call->progressToken = *token;
    {
        std::lock_guard guard(m_runningLock);
        // The look at earlier cancellations and the publishing of the call share one lock. A
        // cancellation therefore comes either before, and is found in the set, or after, and finds
        // m_running; none can slip between. Erasing also forgets the id once it has been used.
        if (request.id && m_cancelledBeforeStart.erase(request.id->compactText())) return;
        m_running = call;
    }
    MCPResponse response = callTool(request);
    {
        std::lock_guard guard(m_runningLock);
        m_running.reset();
    }
    // The client has forgotten a call it gave up and expects no answer to it.
    if (!call->cancelled) writeResponse(response);
}

void VexelMCPServer::cancelRequest(const MCPRequest& notification) {
    const JSONValue* id = notification.params ? notification.params->member("requestId") : nullptr;
    if (!id) return;
    std::lock_guard guard(m_runningLock);
    if (m_running && m_running->id && *m_running->id == *id) {
        // This only raises a flag. Work that passes the flag to callBridge can stop early; other
        // work runs to its end, and runToolCall then drops the answer.
        m_running->cancelled = true;
        return;
    }
    // A call still queued is dropped when its turn comes; a bounded memory of such ids.
    if (m_cancelledBeforeStart.size() < 1024) m_cancelledBeforeStart.insert(id->compactText());
}

// Sends one notification, or none if the client gave no token, has cancelled, or would learn
// nothing new. The figures it sends for a call must keep rising, so the last one sent is kept in
// the call.
void VexelMCPServer::sendProgress(RunningCall& call, const ProgressReading& reading) {
    if (!call.progressToken || call.cancelled) return;
    double progress = reading.progress;
    {
        std::lock_guard guard(call.lock);
        const auto now = std::chrono::steady_clock::now();
        // The client takes each notification as a step forward: a word without one moves the
        // figure by a thousandth of a unit, below what a client shows.
        if (call.sentProgress && !(progress > call.lastProgress)) {
            // If 12 was sent last and 12 comes again with a new message, 12.001 goes out. With the
            // same message nothing is sent until three seconds have passed since the last
            // notification. A reading lower than the last is treated the same way.
            constexpr double hair = 0.001;
            const bool quiet = now - call.lastSentAt >= quietProgress;
            if (reading.message == call.lastMessage && !quiet) return;
            progress = call.lastProgress + hair;
            // The nudge must not pass the total: once 100 of 100 has been sent, 100.001 is held
            // back, so a finished figure stays silent.
            if (reading.total && progress > *reading.total) return;
        }
        call.lastProgress = progress;
        call.sentProgress = true;
        call.lastMessage = reading.message;
        call.lastSentAt = now;
    }
    JSONValue::Object params{{"progressToken", *call.progressToken},
                             {"progress", JSONValue(progress)}};
    if (reading.total) params["total"] = JSONValue(*reading.total);
    if (!reading.message.empty()) params["message"] = JSONValue(reading.message);
    // Progress is a courtesy, so a notification that cannot be written as JSON is dropped and the
    // call goes on.
    try {
        writeLine(JSONValue(JSONValue::Object{{"jsonrpc", JSONValue("2.0")},
                                              {"method", JSONValue("notifications/progress")},
                                              {"params", JSONValue(std::move(params))}})
                      .compactText());
    } catch (const JSONWriteError&) {
    }
}

// Runs the work on the calling thread while a ticker reports at the set interval. Without a call
// or a progress token the work runs bare, and measure is never asked.
JSONValue VexelMCPServer::withProgress(
    std::string waiting, const std::function<std::optional<ProgressReading>()>& measure,
    const std::function<JSONValue()>& work) {
    const std::shared_ptr<RunningCall> call = runningCall();
    if (!call || !call->progressToken) return work();
    // The tick holds measure and waiting by reference, so it must not outlive this function. The
    // ticker is a local for that reason: it is destroyed on return and also when the work throws.
    ProgressTicker ticker(m_options.progressInterval, [this, call, &measure, &waiting] {
        std::optional<ProgressReading> reading = measure ? measure() : std::nullopt;
        if (reading && reading->total) return sendProgress(*call, *reading);
        // A reading without a total lends only its message; the figure sent is the seconds since
        // the call started, rounded down, so 7.8 seconds is sent as 7.
        if (reading) waiting = reading->message;
        // Nothing measured: the seconds the call has waited, so that the client knows it is
        // still under way.
        const std::chrono::duration<double> waited =
            std::chrono::steady_clock::now() - call->startedAt;
        sendProgress(*call, {std::floor(waited.count()), std::nullopt, waiting});
    });
    return work();
}

// Starts a long bridge call under a fresh random id, then uses that id in separate brief calls to
// ask how far it has come and, if the client gives up, to cancel it.
JSONValue VexelMCPServer::callWatched(const std::string& method, JSONValue arguments,
                                      BridgeWait wait, const WatchedCallMethods& watching,
                                      const std::string& waiting) {
    const std::shared_ptr<RunningCall> call = runningCall();
    const std::atomic<bool>* abandon = call ? &call->cancelled : nullptr;
    const std::string watchID = Uuid::random().uuidString();
    const JSONValue watch(JSONValue::Object{{watching.idArgument, JSONValue(watchID)}});
    // The id can be added only to an object; arguments of another kind are sent as they are.
    if (arguments.asObject()) (*arguments.asObject())[watching.idArgument] = JSONValue(watchID);
    // The last good reading, starting at 0 of 100. It is returned again when a progress call fails
    // or reports nothing running, so a hiccup never moves the figure back to nothing.
    ProgressReading lastRead{0, 100, waiting};
    auto measure = [&]() -> std::optional<ProgressReading> {
        try {
            const JSONValue state = callBridge(watching.progress, watch, BridgeWait::brief);
            const JSONValue* running = state.member("running");
            const JSONValue* fraction = state.member("progress");
            // The fraction is held between 0 and 1 before scaling: 0.4567 becomes 456.7, is
            // floored to 456 and is reported as 45.6.
            if (running && running->asBool() == true && fraction && fraction->asNumber()) {
                // Tenths of a percent: a long scan's once-a-second word moves less than a whole
                // one, and a client hears a step only where the figure rises.
                lastRead.progress =
                    std::floor(std::clamp(*fraction->asNumber(), 0.0, 1.0) * 1000) / 10;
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
                            [&] { return callBridge(method, arguments, wait, abandon); });
    } catch (const BridgeCallAbandoned&) {
        // The application is told to stop the job under the same watch id. This call carries no
        // abandon flag, since the one at hand is already raised. If the cancel fails, the original
        // exception still goes on to the caller.
        try {
            callBridge(watching.cancel, watch, BridgeWait::brief);
        } catch (const std::exception&) {
        }
        throw;
    }
}

// Returns true when the message has been dealt with, which includes replies nobody waits for;
// false means it should be read as a request.
bool VexelMCPServer::takeClientReply(const JSONValue& message) {
    // A reply carries a result or an error and no method; anything else is read as a request.
    if (!message.asObject() || message.member("method") || !message.member("id") ||
        (!message.member("result") && !message.member("error")))
        return false;
    const JSONValue* id = message.member("id");
    {
        std::lock_guard guard(m_awaited.lock);
        // A late reply, or one whose id is not the awaited string, is swallowed here. Treating it
        // as a request would send the client an error for its own answer.
        if (!m_awaited.id || !id->asString() || *id->asString() != *m_awaited.id) return true;
        m_awaited.reply = message;
    }
    m_awaited.arrived.notify_all();
    return true;
}

// Must be called before the form is sent to the client: a reply that arrives while no id is set is
// discarded. False means no loop is reading, and waiting would then never end.
bool VexelMCPServer::beginAwaitingClientReply(const std::string& id) {
    std::lock_guard guard(m_awaited.lock);
    if (!m_awaited.loopReads) return false;
    m_awaited.id = id;
    m_awaited.reply.reset();
    return true;
}

// Waits without a time limit, until the reply comes or input ends; nothing is returned in the
// latter case. A reply that came before input ended is still delivered.
std::optional<JSONValue> VexelMCPServer::awaitClientReply() {
    std::unique_lock guard(m_awaited.lock);
    m_awaited.arrived.wait(guard, [&] { return m_awaited.reply || m_awaited.inputEnded; });
    std::optional<JSONValue> reply = std::move(m_awaited.reply);
    // Moving out of an optional leaves it engaged, so the reset is needed or the old reply would
    // remain. Clearing the id as well lets dispatch queue tool calls again.
    m_awaited.reply.reset();
    m_awaited.id.reset();
    return reply;
}

// Answers a request on the calling thread. Nothing is returned for notifications, which must not
// be answered.
std::optional<MCPResponse> VexelMCPServer::handleRequest(const MCPRequest& request) {
    const std::string& method = request.method;
    if (method == "initialize") return MCPResponse::success(request.id, initialize(request.params));
    if (method == "notifications/initialized") return std::nullopt;
    // Clients ping as a keep-alive, and any answer but a result ends their session.
    if (method == "ping") {
        if (!request.id) return std::nullopt;
        return MCPResponse::success(request.id, JSONValue::emptyObject());
    }
    if (method == "tools/list") {
        JSONValue::Array tools;
        for (auto& definition : toolDefinitions(m_options.editPlanContract))
            tools.push_back(std::move(definition));
        return MCPResponse::success(
            request.id, JSONValue(JSONValue::Object{{"tools", JSONValue(std::move(tools))}}));
    }
    // dispatch keeps tool calls away from here, so this serves a direct caller and runs the tool
    // on that caller's thread.
    if (method == "tools/call") return callTool(request);
    // An unknown notification is ignored, while an unknown request gets -32601, JSON-RPC's code
    // for a method that does not exist.
    if (!request.id) return std::nullopt;
    return MCPResponse::failure(request.id, -32601, "Unknown MCP method '" + method + "'.");
}

// Starts from the defaults each time, so a second initialize inherits neither the name nor the
// capabilities of the first.
JSONValue VexelMCPServer::initialize(const std::optional<JSONValue>& params) {
    std::string version = defaultProtocolVersion;
    m_clientSupportsElicitation = false;
    const JSONValue::Object* members = params ? params->asObject() : nullptr;
    {
        std::lock_guard guard(m_clientLock);
        m_clientName = members ? mcpClientDisplayName(params->member("clientInfo")) : std::nullopt;
    }
    if (members && !members->empty()) {
        // The presence of "elicitation" is enough: clients commonly declare it as an empty object.
        if (const JSONValue* capabilities = params->member("capabilities");
            capabilities && capabilities->asObject() && !capabilities->asObject()->empty())
            m_clientSupportsElicitation = capabilities->member("elicitation") != nullptr;
        // A request for "2024-11-05" is answered with the same version. An unknown one is not
        // refused; the client gets the default and can decide whether to go on.
        if (const JSONValue* requested = params->member("protocolVersion");
            requested && requested->asString())
            for (const char* supported : supportedProtocolVersions)
                if (*requested->asString() == supported) version = supported;
    }
    return JSONValue(JSONValue::Object{
        {"protocolVersion", JSONValue(version)},
        {"capabilities", JSONValue(JSONValue::Object{{"tools", JSONValue::emptyObject()}})},
        {"serverInfo", JSONValue(JSONValue::Object{{"name", JSONValue("Vexelo")},
                                                   {"title", JSONValue("Vexelo")},
                                                   {"version", JSONValue("0.1.0")}})},
        {"instructions", JSONValue(std::string(serverInstructions()))}});
}

// A missing tool name is a protocol error, -32602. From there on, standard exceptions from
// validation or the tool itself become a successful response holding an error result.
MCPResponse VexelMCPServer::callTool(const MCPRequest& request) {
    const JSONValue* name = request.params ? request.params->member("name") : nullptr;
    if (!name || !name->asString())
        return MCPResponse::failure(request.id, -32602, "tools/call requires a tool name.");
    // Arguments may be left out, and then count as an empty object, so a tool with required fields
    // still reports which are missing.
    const JSONValue* given = request.params->member("arguments");
    const JSONValue arguments = given ? *given : JSONValue::emptyObject();
    try {
        // Must come before the lookup below: it throws for an unknown name, which is what makes it
        // sound to dereference the tool without a check.
        validateToolArguments(*name->asString(), arguments);
        const ToolCatalogueEntry* tool = findCatalogueTool(*name->asString());
        return MCPResponse::success(request.id, toolResult(runTool(*tool, arguments)));
    } catch (const std::exception& error) {
        return MCPResponse::success(request.id, toolErrorResult(error.what()));
    }
}

namespace {

// A tool's input schema with its index of shapes.
struct CachedInputSchema {
    // The index is built from the stored schema, not from the parameter, which has been moved
    // from. The schema must therefore stay declared before the index.
    CachedInputSchema(std::shared_ptr<const ParsedEditPlanContract> from, JSONValue built)
        : contract(std::move(from)), schema(std::move(built)), shapes(schema) {}
    // Holding the contract keeps its address from being reused, so comparing pointers reliably
    // tells whether a newer contract has been parsed.
    std::shared_ptr<const ParsedEditPlanContract> contract;
    JSONValue schema;
    JSONSchemaShapeIndex shapes;
};

// A tool's input schema, built once; a plan tool's again when its contract's text changed.
std::shared_ptr<const CachedInputSchema> cachedInputSchema(
    const ToolCatalogueEntry& tool, const std::filesystem::path& contractFile,
    const std::shared_ptr<const ParsedEditPlanContract>& contract) {
    // Both work queues validate arguments and can arrive here together. The lock stays held while
    // a schema is built, so it is not built twice.
    static std::mutex lock;
    // The keys are views of the tool names and do not own them, so the entries passed in must have
    // names that last as long as the program.
    static std::map<std::string_view, std::shared_ptr<const CachedInputSchema>> cache;
    std::lock_guard guard(lock);
    std::shared_ptr<const CachedInputSchema>& cached = cache[tool.name];
    // Tools without a plan pass a null contract each time; it equals the stored null, and their
    // schema is never rebuilt. A caller still using a replaced schema keeps it alive through its
    // own shared pointer.
    if (!cached || cached->contract != contract)
        cached = std::make_shared<const CachedInputSchema>(contract,
                                                           toolInputSchema(tool, contractFile));
    return cached;
}

}  // namespace

// Throws when the tool is unknown or the arguments break its schema, and otherwise returns them
// unchanged.
JSONValue VexelMCPServer::validateToolArguments(const std::string& name,
                                                const JSONValue& arguments) const {
    const ToolCatalogueEntry* tool = findCatalogueTool(name);
    if (!tool) throw MCPToolArgumentError("Unknown Vexelo tool '" + name + "'.");
    std::shared_ptr<const ParsedEditPlanContract> contract;
    // The quoted marker in the schema text shows that the tool takes an edit plan. Only then is
    // the contract fetched.
    if (std::string_view(tool->schemaText).find("\"$plan\"") != std::string_view::npos) {
        contract = parsedEditPlanContract(m_options.editPlanContract);
        // A plan's operations get the application's own account of what is wrong with them,
        // which names the operation, its field and the rule, rather than the schema's "one
        // allowed shape".
        if (const JSONValue* plan = arguments.member("plan"); plan && contract)
            checkEditPlanOperations(*plan, *contract);
    }
    const std::shared_ptr<const CachedInputSchema> cached =
        cachedInputSchema(*tool, m_options.editPlanContract, contract);
    validateJSONSchema(arguments, "arguments", name, cached->schema, &cached->shapes);
    return arguments;
}

// Each route ends in a return or an exception. The tool must come from the catalogue and its
// arguments must already be validated.
JSONValue VexelMCPServer::runTool(const ToolCatalogueEntry& tool, const JSONValue& arguments) {
    const std::string name(tool.name);
    switch (tool.route) {
        case ToolRoute::browser:
            return callBrowserTool(tool, arguments);
        case ToolRoute::ide:
            return callIDETool(tool, arguments);
        case ToolRoute::ingestAgentSession:
            return ingestAndImportAgentSession(arguments);
        case ToolRoute::stopRecording:
            return stopRecording(arguments);
        case ToolRoute::startRecording:
            return startRecording(arguments);
        case ToolRoute::beginWindowAction:
            return beginWindowAction(arguments);
        case ToolRoute::endWindowAction:
            return endWindowAction(arguments);
        case ToolRoute::frameSnapshot:
            return getFrameSnapshot(arguments, tool.wait);
        case ToolRoute::exportProject:
            return exportProject(arguments, tool.wait);
        case ToolRoute::analysis:
            return runAnalysis(tool, arguments);
        case ToolRoute::bridge: {
            // A call the client gives up closes its connection, and the application drops it
            // if it has not run it yet.
            const std::shared_ptr<RunningCall> call = runningCall();
            return callBridge(name, arguments, tool.wait, call ? &call->cancelled : nullptr);
        }
    }
    throw MCPRuntimeError("Unknown Vexelo tool '" + name + "'.");
}

JSONValue VexelMCPServer::callBrowserTool(const ToolCatalogueEntry& tool,
                                          const JSONValue& arguments) {
    const std::string name(tool.name);
    auto work = [&] {
        // The browser offers no measure, so a waiting client hears the seconds that have passed.
        return withProgress("Waiting for the browser", {},
                            [&] { return m_browser->callTool(name, arguments); });
    };
    if (recordedBrowserInteractionTools().count(name))
        return recordDirectInteraction(
            tool, "Direct browser interaction", work,
            [&](const JSONValue& result) { return browserResultIsError(name, result); });
    return work();
}

void VexelMCPServer::shutdownBrowser() {
    m_browser->shutdown();
}

JSONValue VexelMCPServer::callIDETool(const ToolCatalogueEntry& tool, const JSONValue& arguments) {
    const std::string name(tool.name);
    // No abandon flag is passed: a cancelled IDE call runs to its end, and only its answer is
    // dropped.
    auto work = [&] { return callBridge(name, arguments, tool.wait); };
    if (recordedIDEInteractionTools().count(name))
        return recordDirectInteraction(tool, "Direct IDE interaction", work, ideResultIsError);
    JSONValue result = work();
    return name == "vexelo_ide_status" ? reshapedIDEStatus(result) : result;
}

// Wraps a tool use in a recording: resume, note the start, work, note the end, settle, pause. The
// recording calls may all fail without harm to the tool, whose own result or exception is what the
// caller gets.
JSONValue VexelMCPServer::recordDirectInteraction(
    const ToolCatalogueEntry& tool, const std::string& detail,
    const std::function<JSONValue()>& work,
    const std::function<bool(const JSONValue&)>& resultIsError) {
    const std::string name(tool.name);
    bool resumed = false;
    try {
        callBridge("vexelo_resume_recording", JSONValue::emptyObject(), BridgeWait::standard);
        resumed = true;
    } catch (const std::exception&) {
    }
    const std::string id = Uuid::random().uuidString();
    // Set only when the application confirms the start. The end is noted only then, so no
    // "completed" record appears without its "began".
    bool recorded = false;
    try {
        JSONValue answer =
            callBridge("vexelo_record_interaction",
                       interactionRecord(id, name, detail, "began", false), BridgeWait::standard);
        const JSONValue* flag = answer.member("recorded");
        recorded = flag && flag->asBool() == true;
    } catch (const std::exception&) {
    }
    auto finish = [&](bool isError) {
        if (recorded) try {
                callBridge("vexelo_record_interaction",
                           interactionRecord(id, name, detail, "completed", isError),
                           BridgeWait::standard);
            } catch (const std::exception&) {
            }
        // Recording is paused only if the resume above succeeded. The settling time comes first,
        // so that what follows directly after the action still falls within the recording.
        if (resumed) {
            m_options.settle();
            try {
                callBridge("vexelo_pause_recording", JSONValue::emptyObject(),
                           BridgeWait::standard);
            } catch (const std::exception&) {
            }
        }
    };
    JSONValue result;
    try {
        result = work();
    } catch (...) {
        // Any exception, of whatever type, is noted as an error and pauses the recording before it
        // travels on; otherwise the recording would keep running after a failed tool.
        finish(true);
        throw;
    }
    // Stands outside the try block, so an exception raised while finishing cannot lead to a second
    // finish.
    finish(resultIsError(result));
    return result;
}

// Adds only a log entry to the bridge's call. The exception is passed on, and each caller decides
// whether a failure matters.
JSONValue VexelMCPServer::callBridge(const std::string& method, const JSONValue& params,
                                     BridgeWait wait, const std::atomic<bool>* abandon) const {
    try {
        return m_bridge.call(method, params, wait, abandon);
    } catch (const MCPRuntimeError& error) {
        serverLog().notice("{} failed: {}", method, error.what());
        throw;
    }
}

void VexelMCPServer::writeResponse(const MCPResponse& response) {
    writeLine(response.toJSON().compactText());
}

// Answers come from the reading thread and both queues, and progress from the ticker. The lock
// covers the whole line with its newline, so messages cannot mix.
void VexelMCPServer::writeLine(const std::string& line) {
    std::lock_guard guard(m_writeLock);
    std::string bytes = line;
    bytes += '\n';
    std::size_t written = 0;
    // A write may take only part of the line: if 60 of 100 bytes go out, the next round starts at
    // byte 60 with 40 left. A write interrupted by a signal is tried again.
    while (written < bytes.size()) {
        ssize_t count = ::write(m_output, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR) continue;
        // A client that closed our output learns nothing more; input still decides the end.
        if (count <= 0) return;
        written += static_cast<std::size_t>(count);
    }
}

}  // namespace vexelo

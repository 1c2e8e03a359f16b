/*
 * Drives the recording, settings form and export tools through real sockets and checks three
 * things: the text the agent gets, the requests the application receives and the files left on
 * disk. In the recording tests a fake bridge plays the application, and where a form is needed a
 * scripted client on a socket pair plays the agent's side, answering each form the server sends
 * while the tool call is still running. The delivery tests stage files in a temporary home and let
 * the bridge name them in its answers. A few plain tests call the form and path helpers directly.
 * Responders and scripts run on other threads than the test body.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "MCPServerFixture.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/VexelMCP/Server/StagedDelivery.h"
#include "Vexelo/VexelMCP/Server/VexelMCPServer.h"

namespace vexelo {
namespace recording_tool_tests {

using server_tests::FakeBridge;
namespace fs = std::filesystem;

// The result is raw JSON text placed into the envelope as it is. The closing line feed ends the
// answer line.
std::string answer(const std::string& result) {
    return R"({"result":)" + result + "}\n";
}
// The message goes in without escaping, so it must hold no double quotes or backslashes.
std::string refusal(const std::string& message) {
    return R"({"error":{"code":-32000,"message":")" + message + "\"}}\n";
}

// Method names in order of arrival, so that a test can compare a whole sequence of calls at once.
std::vector<std::string> methods(FakeBridge& bridge) {
    std::vector<std::string> names;
    for (const auto& request : bridge.requests()) names.push_back(request.method);
    return names;
}

class RecordingToolsTest : public server_tests::MCPServerTest {};

TEST_F(RecordingToolsTest, WindowActionsFrameOneVisibleActionAndCheckTheirArguments) {
    FakeBridge bridge([](const BridgeRequest& r) {
        if (r.method == "vexelo_record_interaction")
            return answer(R"({"recorded":true,"timestamp":4.5})");
        return answer("{}");
    });
    publish(bridge.port);
    auto server = makeServer();
    // Exactly the longest label allowed. The second refused case adds one letter and so has 101
    // characters, and the detail of the third has 1,001, one over its limit.
    const std::string hundred(100, 'x');
    struct Case {
        std::string arguments;
        std::string error;
    };
    const std::vector<Case> refused = {
        {R"({"label":"   \n "})", "label must contain 1-100 non-whitespace characters."},
        {R"({"label":")" + hundred + R"(y"})",
         "label must contain 1-100 non-whitespace characters."},
        {R"({"label":"a","detail":")" + std::string(1001, 'd') + R"("})",
         "detail must be at most 1,000 characters."},
    };
    for (const Case& c : refused)
        EXPECT_EQ(callTool(server, R"({"name":"vexelo_begin_window_action","arguments":)" +
                                       c.arguments + "}"),
                  "!" + c.error)
            << c.arguments;
    EXPECT_TRUE(bridge.requests().empty()) << "argument errors come before the application";

    // The padded label has 104 characters and still passes: the limit applies after trimming, and
    // the trimmed 100 characters are what is sent. A detail of blanks counts as absent and gets
    // the default text.
    const std::string begun =
        callTool(server, R"({"name":"vexelo_begin_window_action","arguments":{"label":"  )" +
                             hundred + R"(  ","detail":"   "}})");
    const JSONValue begin = JSONValue::parse(begun);
    ASSERT_TRUE(begin.member("interactionId")) << begun;
    EXPECT_EQ(*begin.member("timestamp"), JSONValue(4.5));
    // Beginning an action sends two requests, first the resume and then the interaction to record,
    // so index 1 holds the label and detail.
    auto requests = bridge.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(*requests[1].params->member("label"), JSONValue(hundred));
    EXPECT_EQ(*requests[1].params->member("detail"), JSONValue("Visible window action"));
    EXPECT_EQ(*requests[1].params->member("toolName"), JSONValue("vexelo_window_action"));

    // A second begin fails first on the active action, even with a label it would refuse, and
    // names the action to end.
    const std::string id = *begin.member("interactionId")->asString();
    EXPECT_EQ(
        callTool(server, R"({"name":"vexelo_begin_window_action","arguments":{"label":" "}})"),
        "!A window action is already active. End it before beginning another: "
        "vexelo_end_window_action with interactionId \"" +
            id + "\" (label \"" + hundred + "\").");
    // An unknown id is refused without ending anything: the next call can still end the action.
    EXPECT_EQ(
        callTool(server, R"({"name":"vexelo_end_window_action","arguments":{"interactionId":")" +
                             Uuid::random().uuidString() + R"("}})"),
        "!interactionId does not match the active window action.");
    // The id is accepted in lower case, and the answer gives it back exactly as the begin call
    // issued it.
    std::string lower = id;
    for (char& c : lower) c = static_cast<char>(std::tolower(c));
    const JSONValue end = JSONValue::parse(
        callTool(server, R"({"name":"vexelo_end_window_action","arguments":{"interactionId":")" +
                             lower + R"(","isError":true}})"));
    EXPECT_EQ(*end.member("paused"), JSONValue(true));
    EXPECT_EQ(*end.member("interactionId"), JSONValue(id));
    // The settle hook has run once over a begin and an end. It belongs to the end, as the relaunch
    // test below shows with a count of 0 after a begin.
    EXPECT_EQ(settles, 1);
    // The last request is the pause and the one before it the completed interaction. The order
    // matters, since the interaction has to be recorded while the capture still runs.
    requests = bridge.requests();
    EXPECT_EQ(methods(bridge).back(), "vexelo_pause_recording");
    EXPECT_EQ(*requests[requests.size() - 2].params->member("phase"), JSONValue("completed"));
    EXPECT_EQ(*requests[requests.size() - 2].params->member("isError"), JSONValue(true));
    // The successful end cleared the action, so the same id now meets a different error from the
    // one for an id that does not match.
    EXPECT_EQ(
        callTool(server, R"({"name":"vexelo_end_window_action","arguments":{"interactionId":")" +
                             id + R"("}})"),
        "!No window action is active.");
}

// An action outlives neither the Vexelo it began in nor the recording this server stopped: a
// relaunch (a new launch token) or a stop ends it, and the agent is told which action ended.
TEST_F(RecordingToolsTest, AWindowActionEndsWithItsVexeloAndWithTheStoppedRecording) {
    // The recorded, stopped and post-recording answers carry the fields the server reads; the
    // resume and the pause get by with an empty object.
    FakeBridge bridge([](const BridgeRequest& r) {
        if (r.method == "vexelo_record_interaction")
            return answer(R"({"recorded":true,"timestamp":2})");
        if (r.method == "vexelo_stop_recording") return answer(R"({"packagePath":"/m/D.vexelo"})");
        if (r.method == "vexelo_begin_post_recording") return answer(R"({"id":"j"})");
        return answer("{}");
    });
    publish(bridge.port);
    auto server = makeServer();
    auto begin = [&](const std::string& label) {
        return JSONValue::parse(callTool(
            server,
            R"({"name":"vexelo_begin_window_action","arguments":{"label":")" + label + R"("}})"));
    };
    auto end = [&](const std::string& id) {
        return callTool(
            server,
            R"({"name":"vexelo_end_window_action","arguments":{"interactionId":")" + id + R"("}})");
    };
    auto idOf = [](const JSONValue& begun) { return *begun.member("interactionId")->asString(); };
    // A missing warnings member gives an empty list, so a test can compare against no warnings
    // without telling the two apart. An entry that is not text shows up as a marker instead of
    // being dropped.
    auto warningsOf = [](const JSONValue& answer) {
        std::vector<std::string> texts;
        if (const JSONValue* warnings = answer.member("warnings"); warnings && warnings->asArray())
            for (const JSONValue& warning : *warnings->asArray())
                texts.push_back(warning.asString() ? *warning.asString() : "(not text)");
        return texts;
    };

    // Ended with its id after a relaunch: a success, and nothing sent to the new Vexelo.
    const std::string first = idOf(begin("Open the menu"));
    // The same bridge on the same port now plays the relaunched application, so the token is all
    // that tells the launches apart.
    publish(bridge.port, "127.0.0.1", "RELAUNCHED");
    // Counted after the begin and before the end, so the equal count below proves that ending the
    // action sent no resume, interaction or pause.
    const std::size_t sentBefore = bridge.requests().size();
    const JSONValue ended = JSONValue::parse(end(first));
    EXPECT_EQ(*ended.member("interactionId"), JSONValue(first));
    EXPECT_EQ(*ended.member("paused"), JSONValue(false));
    EXPECT_EQ(warningsOf(ended),
              std::vector<std::string>{
                  "Vexelo was relaunched after this window action began: its recording ended "
                  "with the earlier launch, so the action ended with it and nothing more was "
                  "recorded."});
    EXPECT_EQ(bridge.requests().size(), sentBefore);
    EXPECT_EQ(settles, 0);

    // Left open over a relaunch, it gives way to the next begin, which says so.
    const std::string second = idOf(begin("Type the command"));
    publish(bridge.port, "127.0.0.1", "RELAUNCHED-AGAIN");
    const JSONValue third = begin("Show the result");
    EXPECT_NE(idOf(third), second);
    EXPECT_EQ(
        warningsOf(third),
        std::vector<std::string>{"The window action \"Type the command\" (interactionId " + second +
                                 ") began before Vexelo was relaunched; it ended with that "
                                 "launch's recording and is no longer active."});
    // The third action is the active one by now, so the old id gets the mismatch error and not the
    // relaunch answer that the first id got.
    EXPECT_EQ(end(second), "!interactionId does not match the active window action.");

    // Within one launch the stop ends it.
    const JSONValue stopped =
        JSONValue::parse(callTool(server, R"({"name":"vexelo_stop_recording"})"));
    server.waitForPostRecordingJobs();
    EXPECT_EQ(
        warningsOf(stopped),
        std::vector<std::string>{"The window action \"Show the result\" (interactionId " +
                                 idOf(third) + ") was still active; it ended with the recording."});
    EXPECT_EQ(end(idOf(third)), "!No window action is active.");
    // The warning about the earlier action is given once and does not carry over to a new one,
    // which begins and ends normally in the same launch.
    const JSONValue fourth = begin("Next take");
    EXPECT_TRUE(warningsOf(fourth).empty());
    EXPECT_EQ(*JSONValue::parse(end(idOf(fourth))).member("paused"), JSONValue(true));
}

// The start is asynchronous: a window action right after it waits for the capture rather than
// answer that nothing records, and a start that never comes is named as such.
TEST_F(RecordingToolsTest, AWindowActionRightAfterTheStartWaitsForTheCapture) {
    // Both counters are atomic because the responder changes them on the bridge's thread while the
    // test body reads and resets them.
    std::atomic<int> refusedResumes{0};
    std::atomic<int> resumesBeforeCapture{3};
    FakeBridge bridge([&](const BridgeRequest& r) {
        if (r.method == "vexelo_resume_recording") {
            // The test is made before the decrement, so a value of 3 refuses three resumes (at 3,
            // 2 and 1) and lets the fourth through at 0.
            if (resumesBeforeCapture-- > 0) {
                ++refusedResumes;
                return refusal("Vexelo is not currently recording.");
            }
            return answer(R"({"supported":true})");
        }
        if (r.method == "vexelo_record_interaction")
            return answer(R"({"recorded":true,"timestamp":0.1})");
        return answer(R"({"supported":true})");
    });
    publish(bridge.port);
    // Caps how long a begin keeps retrying after a start. It leaves room for three refusals and
    // still lets the last case below give up in under a second.
    auto server = makeServer(-1, -1, [](VexelMCPServer::Options& options) {
        options.recordingStartWait = std::chrono::milliseconds(700);
    });
    // Without a start of ours there is nothing to wait for.
    EXPECT_EQ(
        callTool(server, R"({"name":"vexelo_begin_window_action","arguments":{"label":"a"}})"),
        "!Vexelo is not currently recording.");
    // A single refusal shows that the server did not retry, as it had not started a recording
    // itself.
    EXPECT_EQ(refusedResumes, 1);

    // Reset because the call above used one up. The begin is now refused three times before it
    // succeeds, which brings the total from 1 to 4.
    resumesBeforeCapture = 3;
    callTool(server,
             R"({"name":"vexelo_start_recording","arguments":{"useConfiguredSettings":true}})");
    const JSONValue begun = JSONValue::parse(
        callTool(server, R"({"name":"vexelo_begin_window_action","arguments":{"label":"a"}})"));
    EXPECT_TRUE(begun.member("interactionId"));
    EXPECT_EQ(refusedResumes, 4);
    // Ends the action, since otherwise the last begin would fail on the active one before it ever
    // tried to resume.
    callTool(server, R"({"name":"vexelo_end_window_action","arguments":{"interactionId":")" +
                         *begun.member("interactionId")->asString() + R"("}})");

    // More refusals than the wait has room for, so the begin runs into its time limit.
    resumesBeforeCapture = 1000;
    callTool(server,
             R"({"name":"vexelo_start_recording","arguments":{"useConfiguredSettings":true}})");
    const std::string late =
        callTool(server, R"({"name":"vexelo_begin_window_action","arguments":{"label":"a"}})");
    // A result of 0 from rfind with start 0 means that the text begins with this sentence. The
    // wait stays below a second, so the age reads 0 s; what follows the sentence is left open.
    EXPECT_EQ(late.rfind("!Vexelo is still starting the recording requested 0 s ago", 0), 0u)
        << late;
}

// Covers both ways of failing halfway. In the first the capture resumes but the interaction is not
// recorded, so the server has to pause again; in the second the completed interaction is refused
// at the end.
TEST_F(RecordingToolsTest, AnUnrecordedWindowActionPausesAgainAndLeavesNothingActive) {
    bool recordBegan = false;
    FakeBridge bridge([&](const BridgeRequest& r) {
        if (r.method != "vexelo_record_interaction") return answer("{}");
        // The first began interaction alone is answered as not recorded; later ones fall through
        // to the success below. Just the bridge's thread touches the flag, so it needs no lock.
        if (*r.params->member("phase") == JSONValue("began") && !recordBegan) {
            recordBegan = true;
            return answer(R"({"recorded":false})");
        }
        if (*r.params->member("phase") == JSONValue("completed"))
            return refusal("The recording ended.");
        return answer(R"({"recorded":true,"timestamp":1})");
    });
    publish(bridge.port);
    auto server = makeServer();
    const std::string begin =
        R"({"name":"vexelo_begin_window_action","arguments":{"label":"Open"}})";
    EXPECT_EQ(callTool(server, begin),
              "!Vexelo resumed capture but could not record the window action.");
    // The pause in third place takes back the resume, so a failed begin does not leave the capture
    // running.
    EXPECT_EQ(methods(bridge),
              (std::vector<std::string>{"vexelo_resume_recording", "vexelo_record_interaction",
                                        "vexelo_pause_recording"}));
    // Nothing stayed active: a new begin works, and a failed end clears it.
    const JSONValue begun = JSONValue::parse(callTool(server, begin));
    const std::string id = *begun.member("interactionId")->asString();
    EXPECT_EQ(
        callTool(server, R"({"name":"vexelo_end_window_action","arguments":{"interactionId":")" +
                             id + R"("}})"),
        "!The recording ended.");
    // A success is a JSON object and an error starts with an exclamation mark, so the first
    // character tells them apart. If the failed end had left the action active, this begin would
    // be refused.
    EXPECT_EQ(callTool(server, begin).front(), '{');
}

// A client on the other end of the server's input and output: it answers each elicitation with
// the next scripted reply (given the request's id), and sends a ping before the first answer.
class ScriptedClient {
public:
    using Reply = std::function<std::string(const std::string& id, const JSONValue& params)>;

    // One socket pair serves each direction, with index 0 the client's end and index 1 the
    // server's. Separate pairs let the client end the server's input while it goes on reading the
    // server's output. The thread starts once both pairs exist.
    explicit ScriptedClient(std::vector<Reply> replies) : m_replies(std::move(replies)) {
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_toServer);
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_fromServer);
        m_thread = std::thread([this] { run(); });
    }
    // Shutting down the server's end gives the blocked read an end of file, which ends run; the
    // descriptors are closed after the join. Tests declare the client before the server, so the
    // server is destroyed first, while its descriptors are still open.
    ~ScriptedClient() {
        ::shutdown(m_fromServer[1], SHUT_RDWR);
        m_thread.join();
        for (int fd : {m_toServer[0], m_toServer[1], m_fromServer[0], m_fromServer[1]}) ::close(fd);
    }
    int serverInput() const { return m_toServer[1]; }
    int serverOutput() const { return m_fromServer[1]; }

    // Filled by the client's thread without a lock, so a test reads them after the tool call has
    // returned.
    std::vector<JSONValue> forms;      // the elicitation params, in order
    std::vector<JSONValue> responses;  // what the server answered meanwhile

private:
    void send(const std::string& line) {
        const std::string bytes = line + "\n";
        ::send(m_toServer[0], bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    void run() {
        std::string line;
        char byte;
        // Reads byte by byte and handles a message when its line feed arrives, so it does not
        // matter how the server's writes are split up.
        while (::read(m_fromServer[0], &byte, 1) == 1) {
            if (byte != '\n') {
                line += byte;
                continue;
            }
            const JSONValue message = JSONValue::parse(line);
            line.clear();
            // A message without a method is an answer to something the client sent, here the ping.
            if (!message.member("method")) {
                responses.push_back(message);
                continue;
            }
            // Stored before the reply goes out, so the form is in place by the time the call
            // waiting for that reply returns.
            forms.push_back(*message.member("params"));
            const std::string id = *message.member("id")->asString();
            // Sent ahead of the first reply, so the server, waiting for a form's answer, meets an
            // unrelated request first and has to answer it without taking it for the reply.
            if (forms.size() == 1) send(R"({"jsonrpc":"2.0","id":"keepalive","method":"ping"})");
            // Once the script is used up, the server's input is ended and not just left silent, so
            // a waiting server sees a disconnect. With an empty script this happens at the first
            // form.
            if (m_next < m_replies.size()) {
                send(m_replies[m_next++](id, *message.member("params")));
            } else {
                ::shutdown(m_toServer[0], SHUT_WR);
            }
        }
    }

    std::vector<Reply> m_replies;
    std::size_t m_next = 0;
    int m_toServer[2];
    int m_fromServer[2];
    std::thread m_thread;
};

// Builds a reply that confirms a form with the given values. The content is raw JSON and is copied
// into the closure, while the id comes from the request being answered.
ScriptedClient::Reply accept(const std::string& content) {
    return [content](const std::string& id, const JSONValue&) {
        return R"({"jsonrpc":"2.0","id":")" + id + R"(","result":{"action":"accept","content":)" +
               content + "}}";
    };
}

// Holds several edge cases at once: a configured microphone that is not in the list, a window
// without a frame, a window size with fractions and an empty camera list. It spans several lines
// for reading, so the responders parse it and send it as compact text, because an answer is one
// line.
const char* const sourcesAnswer = R"({"result":{
  "settings":{"frameRate":24,"includesMicrophone":true,"microphoneDeviceID":"gone"},
  "displays":[{"kind":"display","id":"1","title":"Built-in","frame":{"width":1920,"height":1080}}],
  "windows":[{"kind":"window","id":"812","title":"Inbox","appName":"Mail","appBundleID":"mail",
              "frame":{"width":1280.9,"height":800.2}},
             {"kind":"window","id":"9","title":"No frame"}],
  "selectedSource":{"kind":"window","id":"812"},
  "microphones":[{"id":"mic-a","name":"Desk"},{"id":"mic-b","name":"Headset"}],
  "webcams":[]}})";

// Walks through the whole form, from the first question to the configuration sent, with answers
// that leave out some fields so that the filled-in values show as well.
TEST_F(RecordingToolsTest, StartWithTheSettingsFormConfiguresWhatTheUserConfirmed) {
    FakeBridge bridge([](const BridgeRequest& r) {
        if (r.method == "vexelo_list_capture_sources")
            return JSONValue::parse(sourcesAnswer).compactText() + "\n";
        if (r.method == "vexelo_configure_recording") return answer(R"({"confirmed":true})");
        if (r.method == "vexelo_start_recording") return answer(R"({"started":true})");
        return answer("{}");
    });
    publish(bridge.port);
    // The source answered here is not among the options offered, and its identifier contains a
    // colon. Cutting at the bar gives window:12:3, and splitting at the first colon gives the kind
    // window and the identifier 12:3, as the request below confirms.
    ScriptedClient client({accept(R"({"source":"window:12:3 | Other","frameRate":60})"),
                           accept(R"({"includesMicrophone":false,"includesWebcam":true})"),
                           accept(R"({"webcamDevice":"default | System default"})"),
                           accept(R"({"autoZoomEnabled":false})")});
    auto server = makeServer(client.serverInput(), client.serverOutput());
    // The client announces that it can show forms. This comes before the tool call, which relies
    // on it to ask for the settings.
    server.handleRequest(MCPRequest{"2.0", JSONValue(1), "initialize",
                                    JSONValue::parse(R"({"capabilities":{"elicitation":{}}})")});
    const JSONValue started = JSONValue::parse(callTool(
        server,
        R"({"name":"vexelo_start_recording","arguments":{"useConfiguredSettings":false}})"));
    // The answer to the configure request is passed on inside the result of the start.
    EXPECT_EQ(*started.member("configuration"), JSONValue::parse(R"({"confirmed":true})"));

    // The four forms are source and quality, microphone and camera switches, the camera device,
    // and the automatic effects. The device question appears because the second answer turned the
    // camera on.
    ASSERT_EQ(client.forms.size(), 4u);  // no microphone step: the answer turned it off
    // The window without a frame is not offered, and the other one's 1280.9 by 800.2 is cut to
    // 1280×800 and not rounded. The default is the window the application had selected.
    const JSONValue& source =
        *client.forms[0].member("requestedSchema")->member("properties")->member("source");
    EXPECT_EQ(*source.member("enum"), JSONValue::parse(R"(["display:1 | Built-in | 1920×1080",
                                   "window:812 | Inbox — Mail | 1280×800"])"));
    EXPECT_EQ(*source.member("default"), JSONValue("window:812 | Inbox — Mail | 1280×800"));
    EXPECT_EQ(*client.forms[0].member("requestedSchema")->member("required"),
              JSONValue::parse(R"(["captureRetina","countdownEnabled","frameRate","source"])"));
    // The steps are counted as three although four forms appear: the device question has a message
    // of its own without a number.
    EXPECT_EQ(*client.forms[0].member("message"),
              JSONValue("1 of 3 — Confirm the capture source and quality."));
    EXPECT_EQ(*client.forms[2].member("message"), JSONValue("Choose the camera to record."));

    const auto requests = bridge.requests();
    // In order these are the invoking context, the list of sources, the configuration and the
    // start, so index 2 holds the confirmed settings.
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].method, "vexelo_get_invoking_capture_context");
    // Answers win over the configured settings, as with 60 over 24 frames. The configured
    // microphone is not in the list, so the first one, mic-a, takes its place and is sent even
    // though the microphone is off. The fields left unanswered, such as captureRetina, are filled
    // in by the server.
    EXPECT_EQ(*requests[2].params, JSONValue::parse(R"({
        "sourceKind":"window","sourceID":"12:3","frameRate":60,"captureRetina":true,
        "countdownEnabled":false,"includesSystemAudio":true,"includesMicrophone":false,
        "microphoneDeviceID":"mic-a","includesWebcam":true,"webcamDeviceID":"default",
        "autoZoomEnabled":false,"autoSpotlightEnabled":true})"));
    // The keep-alive ping sent while the first form was open was answered.
    ASSERT_FALSE(client.responses.empty());
    EXPECT_EQ(*client.responses[0].member("id"), JSONValue("keepalive"));
}

// The application tells which window the agent's user works in; the form starts on it, and
// without an answer (an older application, an error) on the recording window's selection.
TEST_F(RecordingToolsTest, TheFormStartsOnTheWindowTheApplicationSaysIsInFront) {
    // The application's own selection is the first window and the window in front is the second,
    // so each expected default shows which of the two sources of information won.
    const std::string sources = R"({"result":{"settings":{},"displays":[],
      "windows":[{"kind":"window","id":"812","title":"Inbox","appName":"Mail","frame":{"width":900,"height":700}},
                 {"kind":"window","id":"4194311","title":"main.cpp","appName":"code","appBundleID":"Code","frame":{"width":1200,"height":800}}],
      "selectedSource":{"kind":"window","id":"812"},"microphones":[],"webcams":[]}})";
    struct Case {
        const char* name;
        std::string contextAnswer;
        std::string expectedDefault;
    };
    // The first two cases find the second window, by its id and by its application's bundle id. A
    // null result and an error both fall back to the selected window, so neither stops the form
    // from appearing.
    const std::vector<Case> cases = {
        {"the window itself", answer(R"({"windowID":"4194311","appBundleID":"Code"})"),
         "window:4194311 | main.cpp — code | 1200×800"},
        {"only its application", answer(R"({"appBundleID":"Code","appName":"code"})"),
         "window:4194311 | main.cpp — code | 1200×800"},
        {"nothing in front", answer("null"), "window:812 | Inbox — Mail | 900×700"},
        {"an application without the method",
         refusal("Unknown Vexelo agent method 'vexelo_get_invoking_capture_context'."),
         "window:812 | Inbox — Mail | 900×700"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeBridge bridge([&](const BridgeRequest& r) {
            if (r.method == "vexelo_get_invoking_capture_context") return c.contextAnswer;
            if (r.method == "vexelo_list_capture_sources")
                return JSONValue::parse(sources).compactText() + "\n";
            return answer("{}");
        });
        publish(bridge.port);
        // The user declines at once, because the default can be read from the first form and
        // nothing after it matters here. That is also why exactly one form is expected.
        ScriptedClient client({[](const std::string& id, const JSONValue&) {
            return R"({"jsonrpc":"2.0","id":")" + id + R"(","result":{"action":"decline"}})";
        }});
        auto server = makeServer(client.serverInput(), client.serverOutput());
        server.handleRequest(
            MCPRequest{"2.0", JSONValue(1), "initialize",
                       JSONValue::parse(R"({"capabilities":{"elicitation":{}}})")});
        // Leaving out useConfiguredSettings leads to the form, just as an explicit false does.
        callTool(server, R"({"name":"vexelo_start_recording","arguments":{}})");
        ASSERT_EQ(client.forms.size(), 1u);
        const JSONValue& source =
            *client.forms[0].member("requestedSchema")->member("properties")->member("source");
        EXPECT_EQ(*source.member("default"), JSONValue(c.expectedDefault));
    }
}

// Each case breaks the exchange in a different way and expects its own message, and in none of
// them may the application receive more than the two requests that gather information.
TEST_F(RecordingToolsTest, ADeclinedOrBrokenFormStartsNothing) {
    struct Case {
        const char* name;
        std::vector<ScriptedClient::Reply> replies;
        std::string error;
    };
    // Wraps a body in the envelope with the request's id. The body brings its own key, so the same
    // helper makes both result and error replies.
    auto reply = [](std::string body) {
        return [body](const std::string& id, const JSONValue&) {
            return R"({"jsonrpc":"2.0","id":")" + id + R"(",)" + body + "}";
        };
    };
    std::vector<Case> cases;
    cases.push_back({"declined",
                     {reply(R"("result":{"action":"decline"})")},
                     "Recording was cancelled before settings were confirmed."});
    cases.push_back({"client error",
                     {reply(R"("error":{"code":-1,"message":"no UI"})")},
                     "Claude Code could not show recording settings: no UI"});
    cases.push_back({"no content",
                     {reply(R"("result":{"action":"accept"})")},
                     "Claude Code accepted recording settings without returning form values."});
    // With no replies the client closes the server's input on the first form.
    cases.push_back(
        {"input ended", {}, "Claude Code disconnected while confirming recording settings."});
    // Without a colon the answer cannot be split into a kind and an identifier, so the form's
    // content is accepted as a reply but yields no usable source.
    cases.push_back(
        {"bare identifier without a colon",
         {accept(R"({"source":"display1","frameRate":30})"), accept("{}"), accept("{}")},
         "Claude Code returned an incomplete recording configuration."});
    // The loop variable is not const because the replies are moved into the client. Every case
    // gets its own bridge, so the recorded methods belong to that case alone.
    for (Case& c : cases) {
        FakeBridge bridge([](const BridgeRequest& r) {
            if (r.method == "vexelo_list_capture_sources")
                return JSONValue::parse(sourcesAnswer).compactText() + "\n";
            return answer("{}");
        });
        publish(bridge.port);
        ScriptedClient client(std::move(c.replies));
        auto server = makeServer(client.serverInput(), client.serverOutput());
        server.handleRequest(
            MCPRequest{"2.0", JSONValue(1), "initialize",
                       JSONValue::parse(R"({"capabilities":{"elicitation":{}}})")});
        EXPECT_EQ(callTool(server, R"({"name":"vexelo_start_recording"})"), "!" + c.error)
            << c.name;
        // Nothing is configured or started.
        EXPECT_EQ(methods(bridge), (std::vector<std::string>{"vexelo_get_invoking_capture_context",
                                                             "vexelo_list_capture_sources"}))
            << c.name;
    }
}

// Checks the order of preference directly: the window id first, then the application. The
// context's fields are given by position as window id, bundle id and application name.
TEST(RecordingSettingsForm, PreferredSourceFollowsTheInvokingApplication) {
    const JSONValue windows = JSONValue::parse(R"([
        {"id":"5","appBundleID":"code","appName":"Code","isOnScreen":false},
        {"id":"6","appBundleID":"code","appName":"Code"},
        {"id":"7","appBundleID":"term","appName":"Terminal"}])");
    using Context = VexelMCPServer::InvokingCaptureContext;
    struct Case {
        std::optional<Context> context;
        std::optional<std::string> expected;
    };
    // Window 5 is off screen, so the search goes on by bundle id and settles on 6, which has no
    // isOnScreen member and counts as visible. Id 99 is unknown, and TERMINAL matches Terminal
    // regardless of case. Without any match there is no preference.
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt},
        {Context{"7", std::nullopt, std::nullopt}, "window:7"},
        {Context{"5", "code", std::nullopt}, "window:6"},  // the window itself is off screen
        {Context{"99", std::nullopt, "TERMINAL"}, "window:7"},
        {Context{std::nullopt, "none", "nothing"}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(preferredCaptureSource(windows, c.context), c.expected);
    // Even when no device list is given there is an option for the system's default device.
    EXPECT_EQ(defaultDeviceOption(deviceOptions(JSONValue()), nullptr), "default | System default");
    // Leading blanks are dropped and the text is cut before the bar, so a label as shown in the
    // form leads back to the bare source id.
    EXPECT_EQ(optionID("  display:1 | Main"), "display:1");
}

// Adds a staging root, a destination folder and a redirected temporary folder to the home, so that
// files outside the staging roots really count as outside.
class StagedDeliveryTest : public server_tests::MCPServerTest {
protected:
    // The base runs first because the folders below lie in its home.
    void SetUp() override {
        MCPServerTest::SetUp();
        // The process's temporary folder is a staging root too: keep it away from the home.
        const char* previous = std::getenv("TMPDIR");
        // Copied into a string, since the pointer from getenv may no longer be valid after the
        // setenv below. An unset variable is kept apart from an empty one, so that it can be
        // restored as unset.
        m_previousTemporary = previous ? std::optional<std::string>(previous) : std::nullopt;
        fs::create_directories(home / "process-tmp");
        ::setenv("TMPDIR", (home / "process-tmp").c_str(), 1);
        stagingRoot = VexelAgentEndpoint::containerTemporaryFolder(home, "com.kelvar.Vexelo");
        destinationFolder = home / "Movies";
        fs::create_directories(destinationFolder);
    }
    // A staging folder of the application's with the named files in it.
    fs::path stage(const std::vector<std::string>& names) {
        // A new number for each call gives a folder that did not exist before, even after an
        // earlier one was removed.
        const fs::path folder = stagingRoot / ("export-" + std::to_string(++m_stages));
        fs::create_directories(folder);
        // The content names the staged file, so a delivered copy shows which file it came from
        // whatever it is called now.
        for (const auto& name : names) std::ofstream(folder / name) << "staged " << name;
        return folder;
    }
    // A file that cannot be opened reads as an empty string, so a comparison with the expected
    // content fails instead of throwing.
    static std::string read(const fs::path& file) {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The variable is restored before the base deletes the home, so it does not go on pointing at
    // a removed folder.
    void TearDown() override {
        if (m_previousTemporary)
            ::setenv("TMPDIR", m_previousTemporary->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        MCPServerTest::TearDown();
    }

    fs::path stagingRoot;
    fs::path destinationFolder;

private:
    int m_stages = 0;
    std::optional<std::string> m_previousTemporary;
};

// The movie takes the requested name Final.mp4, while the subtitle and chapter files keep their
// staged names and land beside it. The paths in the result are rewritten to match, and other
// fields such as frames pass through unchanged.
TEST_F(StagedDeliveryTest, ExportDeliversTheMovieAndItsSidecarsAndRemovesTheStagingFolder) {
    const fs::path folder = stage({"Demo.mp4", "Demo.srt", "Demo-chapters.txt"});
    FakeBridge bridge([&](const BridgeRequest&) {
        // The subtitle path has a dot component in the middle, so the server must recognise the
        // same folder even when it is written differently.
        return answer(R"({"outputPath":")" + (folder / "Demo.mp4").string() +
                      R"(","subtitlePath":")" + (folder / "." / "Demo.srt").string() +
                      R"(","chapterDescriptionPath":")" + (folder / "Demo-chapters.txt").string() +
                      R"(","frames":90})");
    });
    publish(bridge.port);
    auto server = makeServer();
    const fs::path destination = destinationFolder / "Final.mp4";
    const JSONValue result = JSONValue::parse(callTool(
        server, R"({"name":"vexelo_export_project","arguments":{"target":"t","outputPath":")" +
                    destination.string() + R"("}})"));
    EXPECT_EQ(*result.member("outputPath"), JSONValue(destination.string()));
    EXPECT_EQ(*result.member("subtitlePath"), JSONValue((destinationFolder / "Demo.srt").string()));
    EXPECT_EQ(*result.member("frames"), JSONValue(90));
    EXPECT_EQ(read(destination), "staged Demo.mp4");
    EXPECT_EQ(read(destinationFolder / "Demo-chapters.txt"), "staged Demo-chapters.txt");
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(fs::exists(stagingRoot)) << "a root is never removed";
    // The request asks the application to stage its output, which is what makes the copy by the
    // server necessary.
    EXPECT_EQ(*bridge.requests()[0].params->member("stageForExternalCopy"), JSONValue(true));
}

TEST_F(StagedDeliveryTest, DestinationsAreCheckedBeforeAnythingIsRenderedOrCopied) {
    // Not const: the responder holds it by reference, so giving it a new folder later changes what
    // the next export returns.
    fs::path folder = stage({"Demo.mp4", "Demo.srt"});
    FakeBridge bridge([&](const BridgeRequest&) {
        return answer(R"({"outputPath":")" + (folder / "Demo.mp4").string() +
                      R"(","subtitlePath":")" + (folder / "Demo.srt").string() + R"("})");
    });
    publish(bridge.port);
    auto server = makeServer();
    // The extra text is spliced in right after the outputPath value, so it has to start with a
    // comma.
    auto exportTo = [&](const fs::path& destination, const std::string& extra = "") {
        return callTool(
            server, R"({"name":"vexelo_export_project","arguments":{"target":"t","outputPath":")" +
                        destination.string() + "\"" + extra + "}}");
    };
    EXPECT_EQ(exportTo(home / "missing" / "Final.mp4"), "!Destination directory does not exist.");
    // Nothing lands inside a project package, its own recording least of all, whatever the
    // letter case, the legacy extension or a link on the way.
    const fs::path package = destinationFolder / "Demo.vexelo";
    fs::create_directories(package / "assets");
    std::ofstream(package / "recording.mov") << "the recording";
    fs::create_directories(destinationFolder / "Old.KELVAR");
    fs::create_directory_symlink(package / "assets", destinationFolder / "shortcut");
    // Each destination is paired with the package the refusal must name. For the shortcut that is
    // the folder behind the link, not the path as it was typed.
    const std::pair<fs::path, fs::path> insidePackages[] = {
        {package / "recording.mov", package},
        {package / "assets" / "frame.mp4", package},
        {destinationFolder / "Old.KELVAR" / "x.mp4", destinationFolder / "Old.KELVAR"},
        {destinationFolder / "shortcut" / "x.mp4", package}};
    // Overwriting is allowed in every call, so an existing file such as recording.mov cannot be
    // the reason for the refusal. The snapshot tool has to give the same answer as the export.
    for (const auto& [destination, holder] : insidePackages) {
        const std::string refused = "!Destination lies inside the project package '" +
                                    holder.string() +
                                    "'. Choose a folder outside any project package.";
        EXPECT_EQ(exportTo(destination, R"(,"overwrite":true)"), refused) << destination;
        EXPECT_EQ(
            callTool(server, R"({"name":"vexelo_get_frame_snapshot","arguments":{"target":"t",)"
                             R"("time":1,"overwrite":true,"outputPath":")" +
                                 destination.string() + "\"}}"),
            refused)
            << destination;
    }
    EXPECT_EQ(read(package / "recording.mov"), "the recording");
    // Outside any package the existing file itself is the obstacle, and this too is found before a
    // request is sent.
    std::ofstream(destinationFolder / "Final.mp4") << "old movie";
    EXPECT_EQ(exportTo(destinationFolder / "Final.mp4"),
              "!Output already exists. Pass overwrite: true to replace it.");
    EXPECT_TRUE(bridge.requests().empty()) << "refused before the application renders";

    // The subtitle's destination exists: nothing at all is copied, the staging folder goes.
    std::ofstream(destinationFolder / "Demo.srt") << "old subtitles";
    // New.mp4 is free, so the application does render; the subtitle's name is known from its
    // answer alone. All destinations are checked before the first copy, so the movie is not
    // delivered without its subtitles.
    EXPECT_EQ(exportTo(destinationFolder / "New.mp4"),
              "!Output already exists. Pass overwrite: true to replace it.");
    EXPECT_FALSE(fs::exists(destinationFolder / "New.mp4"));
    EXPECT_FALSE(fs::exists(folder));

    // With overwrite both are replaced.
    folder = stage({"Demo.mp4", "Demo.srt"});
    EXPECT_EQ(exportTo(destinationFolder / "Final.mp4", R"(,"overwrite":true)").front(), '{');
    EXPECT_EQ(read(destinationFolder / "Final.mp4"), "staged Demo.mp4");
    EXPECT_EQ(read(destinationFolder / "Demo.srt"), "staged Demo.srt");

    // A copy that fails leaves the movie it was to replace whole.
    folder = stagingRoot / "export-vanished";
    // The folder exists but is empty, so the answer names a movie that is not there. The copy
    // fails while reading, the movie delivered earlier keeps its content, and the staging folder
    // is still removed.
    fs::create_directories(folder);
    const std::string failed = exportTo(destinationFolder / "Final.mp4", R"(,"overwrite":true)");
    // Only the start of the message is compared, as more text may follow the path.
    EXPECT_EQ(failed.rfind("!Could not read " + (folder / "Demo.mp4").string(), 0), 0u) << failed;
    EXPECT_EQ(read(destinationFolder / "Final.mp4"), "staged Demo.mp4");
    EXPECT_FALSE(fs::exists(folder));
}

// The server copies and then deletes what the application names, so a path outside the staging
// roots must be neither delivered nor removed.
TEST_F(StagedDeliveryTest, StagedPathsOutsideTheRootsAreRefusedAndLeftAlone) {
    const fs::path outside = home / "Documents";
    fs::create_directories(outside);
    std::ofstream(outside / "secret.png") << "not staged";
    // Its path begins with the same characters as the root but is a different folder, so comparing
    // plain text prefixes would wrongly take its files for staged ones.
    const fs::path sibling = stagingRoot.string() + "-evil";
    fs::create_directories(sibling);
    std::ofstream(sibling / "x.png") << "x";
    fs::create_directories(stagingRoot);
    fs::create_symlink(stagingRoot, home / "link-to-root");
    std::ofstream(stagingRoot / "frame.png") << "frame";

    // Read by the responder through a reference, so each snapshot call sets the path that the next
    // answer will name.
    std::string staged;
    FakeBridge bridge(
        [&](const BridgeRequest&) { return answer(R"({"outputPath":")" + staged + R"("})"); });
    publish(bridge.port);
    auto server = makeServer();
    int n = 0;
    auto snapshot = [&](const std::string& path) {
        staged = path;
        // Every call asks for a new file name, f1.png, f2.png and so on, so an existing output
        // cannot cause the refusal.
        return callTool(
            server,
            R"({"name":"vexelo_get_frame_snapshot","arguments":{"target":"t","time":1,"outputPath":")" +
                (destinationFolder / ("f" + std::to_string(++n) + ".png")).string() + R"("}})");
    };
    // Three ways of being outside: a plain foreign folder, a path that starts at the root but
    // climbs out of it with parent steps, and the neighbouring folder with the longer name.
    for (const fs::path& refused :
         {outside / "secret.png", stagingRoot / ".." / ".." / ".." / "Documents" / "secret.png",
          sibling / "x.png"})
        EXPECT_EQ(snapshot(refused.string()), "!Vexelo returned an invalid staged file path.")
            << refused;
    EXPECT_TRUE(fs::exists(outside / "secret.png"));
    EXPECT_TRUE(fs::exists(sibling / "x.png"));

    // Through a symbolic link into the root it is accepted, delivered and removed.
    const JSONValue result =
        JSONValue::parse(snapshot((home / "link-to-root" / "frame.png").string()));
    EXPECT_EQ(read(*result.member("outputPath")->asString()), "frame");
    // The file lay directly in the root and not in an export folder of its own, and it is removed
    // after delivery all the same.
    EXPECT_FALSE(fs::exists(stagingRoot / "frame.png"));
}

// On macOS /var is a link to /private/var, so one file can be named both ways. The prefix is
// dropped only when var is a whole component, which leaves /private/variable as it is, and parent
// steps are resolved, so x/../y becomes y.
TEST(StagedDelivery, PrivateVarAndVarCompareEqual) {
    EXPECT_EQ(normalizedStagingPath("/private/var/folders/x/../y"), "/var/folders/y");
    EXPECT_EQ(normalizedStagingPath("/private/var"), "/var");
    EXPECT_EQ(normalizedStagingPath("/private/variable"), "/private/variable");
}

}  // namespace recording_tool_tests
}  // namespace vexelo

/*
 * Checks how a finished recording gets the events of the agent session that made it. The first
 * tests call the pure steps directly: ranking transcript files by how long they overlap the
 * recording, choosing one, and turning its lines into an envelope of events. The others stop a
 * recording through a server whose application is a fake bridge with canned replies, then compare
 * the stop's answer and the bridge requests it caused. The bridge's port is published before a
 * tool is called, and the background job is waited for before the requests are read.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "MCPServerFixture.h"
#include "Vexelo/VexelMCP/Server/VexelMCPServer.h"

namespace vexelo {
namespace transcript_tests {

namespace fs = std::filesystem;
using server_tests::FakeBridge;

// Wraps a result as the one line a bridge sends back. The text is pasted in unquoted, so it must
// be JSON already: "{}" becomes {"result":{}} and a newline.
std::string answer(const std::string& result) {
    return R"({"result":)" + result + "}\n";
}

// Adds to the shared fixture a writer of transcripts in the folder tree under `home` that the
// discovery searches.
class TranscriptTest : public server_tests::MCPServerTest {
protected:
    // A transcript whose lines are stamped at the given seconds after 12:00:00 UTC.
    fs::path transcript(const std::string& folder, const std::string& session,
                        const std::vector<int>& seconds) {
        // The folder may hold a slash: "c/subagents" makes both levels, as create_directories
        // builds the whole chain.
        const fs::path dir = home / ".claude" / "projects" / folder;
        fs::create_directories(dir);
        std::ofstream out(dir / (session + ".jsonl"));
        // Minutes and seconds are padded to two digits, so 65 is stamped 12:01:05. The hour is
        // fixed, so the seconds must lie between 0 and 3599.
        for (int s : seconds)
            out << R"({"type":"user","timestamp":"2026-12-19T12:)" << (s / 60 < 10 ? "0" : "")
                << s / 60 << ":" << (s % 60 < 10 ? "0" : "") << s % 60 << R"(Z"})"
                << "\n";
        // Closed before the time is set: lines flushed later would move the file's modification
        // time to the present.
        out.close();
        // Changed when its last line was written, as the agent leaves it.
        const auto lastLine = std::chrono::sys_days(std::chrono::year(2026) / 12 / 19) +
                              std::chrono::hours(12) + std::chrono::seconds(seconds.back());
        // The time comes from the last of the seconds, so the list must not be empty. The file
        // clock may count from another epoch than the system clock, hence the conversion.
        fs::last_write_time(dir / (session + ".jsonl"),
                            std::chrono::file_clock::from_sys(lastLine));
        return dir / (session + ".jsonl");
    }
};

// The recording runs from 12:00:00 for 30 s. Five files are written, and only "a" and "b" may come
// back as candidates.
TEST_F(TranscriptTest, DiscoveryRanksByOverlapAndSelectionNeedsAClearLead) {
    transcript("a", "long", {0, 30});   // 30 s of the recording
    transcript("b", "short", {4, 30});  // 26 s
    transcript("c/subagents", "long", {0, 30});
    transcript(".hidden", "long", {0, 30});
    transcript("d", "before", {-0});  // one instant at the start: no overlap
    const auto found = discoverTranscriptCandidates(home, "2026-12-19T12:00:00Z", std::nullopt, 30);
    // The copies under "subagents" and in the hidden folder overlap for the full 30 s too, so it
    // is their place that rules them out, while "d" drops out for its overlap of zero.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].sessionID, "long");
    EXPECT_DOUBLE_EQ(found[0].overlap, 30);
    // The lines of "b" span second 4 to second 30, all inside the recording: 30 - 4 = 26.
    EXPECT_DOUBLE_EQ(found[1].overlap, 26);
    struct Case {
        double duration;
        bool chosen;
    };
    // The leader is ahead by 30 - 26 = 4 s. That beats the margin of 3 s for a 30 s recording but
    // not that of 4.5 s for one of 45 s, where no candidate is returned rather than a doubtful
    // one.
    for (const Case c : {Case{30, true}, Case{45, false}})  // margins 3 s and 4.5 s
        EXPECT_EQ(selectTranscriptCandidate(found, c.duration).has_value(), c.chosen) << c.duration;
    // A session id finds its transcript even without overlap, never one under "subagents".
    const auto named =
        discoverTranscriptCandidates(home, "2026-12-19T13:00:00.250Z", std::string("long"), 30);
    // The start is an hour after the transcript's lines, so the id alone brings it in. The
    // fraction in "13:00:00.250Z" must parse as well.
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].path.parent_path().filename(), "a");
    // A start without the "T" and the zone throws; an empty list would look like a search that
    // found nothing.
    EXPECT_THROW(discoverTranscriptCandidates(home, "2026-12-19 12:00:00", std::nullopt, 30),
                 MCPRuntimeError);
}

// Feeds ten lines of different kinds through the conversion and then checks the events by their
// index, so a change in the order of events moves the checks below as well.
TEST(TranscriptEnvelope, LinesBecomeEventsRelativeToTheRecording) {
    const std::vector<std::string> lines = {
        R"({"type":"ai-title","aiTitle":"Fix login","timestamp":"2026-12-19T11:59:50Z","sessionId":"s1","cwd":"/w"})",
        R"({"type":"user","promptSource":"typed","uuid":"u1","timestamp":"2026-12-19T12:00:02Z","message":{"content":[{"type":"text","text":"make"},{"type":"text","text":"it"}]}})",
        R"({"type":"assistant","uuid":"a1","timestamp":"2026-12-19T12:00:03.500Z","message":{"usage":{"input_tokens":12.9,"output_tokens":4},"content":[{"type":"tool_use","id":"t1","name":"Edit","input":{"file_path":"/w/a.c"}},{"type":"tool_use","id":"t2","name":"Bash"}]}})",
        R"({"type":"user","timestamp":"2026-12-19T12:00:05Z","toolUseResult":{"stderr":"","structuredPatch":[1]},"message":{"content":[{"tool_use_id":"t1"}]}})",
        R"({"type":"user","timestamp":"2026-12-19T12:00:06Z","toolUseResult":{"stderr":"boom"},"message":{"content":[{"tool_use_id":"t2"}]}})",
        R"({"type":"user","timestamp":"2026-12-19T12:00:07Z","toolUseResult":{},"message":{"content":[{"tool_use_id":"never"}]}})",
        R"({"type":"mode","mode":"plan","timestamp":"2026-12-19T12:00:08"})",
        R"({"timestamp":"2026-12-19T12:00:09Z","hookErrors":["x"]})",
        R"({"timestamp":"2026-12-19T12:00:09Z","hookErrors":["y"]})",
        "not json",
    };
    // The offset of 1.5 is only carried along in the envelope. It is not added to the events: the
    // prompt stamped two seconds after the start has t 2 below, not 3.5.
    const JSONValue envelope = agentSessionEnvelope(lines, "2026-12-19T12:00:00Z", 1.5);
    EXPECT_EQ(*envelope.member("sessionID"), JSONValue("s1"));
    EXPECT_EQ(*envelope.member("sessionTitle"), JSONValue("Fix login"));
    EXPECT_EQ(*envelope.member("clockOffset"), JSONValue(1.5));
    std::vector<std::string> kinds;
    // The title line makes no event. The assistant's line makes its turn, and its two tool calls
    // appear where their results come in: the edit made by t1 stands before the use of t2, though
    // both calls were in one line.
    for (const JSONValue& event : *envelope.member("events")->asArray())
        kinds.push_back(*event.member("kind")->asString());
    // The line without a zone is skipped whole; the result of an unknown tool makes nothing.
    EXPECT_EQ(kinds, (std::vector<std::string>{"prompt", "assistantTurn", "toolUse", "fileEdit",
                                               "toolUse", "error", "hookBlock", "hookBlock"}));
    const auto& events = *envelope.member("events")->asArray();
    // The two text blocks of the prompt are joined with a space.
    EXPECT_EQ(*events[0].member("label"), JSONValue("make it"));
    EXPECT_EQ(*events[0].member("t"), JSONValue(2));
    // The fraction of 12.9 tokens is dropped, not rounded up to 13.
    EXPECT_EQ(*events[1].member("tokensIn"), JSONValue(12));
    // A tool use spans two lines: it starts with the assistant's call at 3.5 s and ends with the
    // result that names its id at 5 s.
    EXPECT_EQ(*events[2].member("t"), JSONValue(3.5));
    EXPECT_EQ(*events[2].member("endT"), JSONValue(5));
    // An empty stderr counts as success. The "boom" of t2 is what makes the separate error event
    // at index 5.
    EXPECT_EQ(*events[2].member("detail"), JSONValue(""));
    EXPECT_EQ(*events[2].member("isError"), JSONValue(false));
    // The path comes from the input of the call, since the result holds only the patch.
    EXPECT_EQ(*events[3].member("label"), JSONValue("/w/a.c"));
    // The result names only the id t2, so "Bash" has to be remembered from the assistant's line.
    EXPECT_EQ(*events[5].member("label"), JSONValue("Bash failed"));
    // Two entries of one instant without ids keep distinct source ids.
    EXPECT_NE(*events[6].member("sourceUUID"), *events[7].member("sourceUUID"));
    // Fixes how many members a prompt event has, so adding or dropping one fails here.
    EXPECT_EQ(events[0].asObject()->size(), 16u);

    // Differs from the first prompt in three ways: its content is a plain string, its prompt
    // source is a number, and it was written an hour before the recording.
    const std::string longPrompt =
        R"({"type":"user","promptSource":1,"timestamp":"2026-12-19T11:00:00Z","message":{"content":")" +
        std::string(300, 'p') + R"("}})";
    const JSONValue cut = agentSessionEnvelope({longPrompt}, "2026-12-19T12:00:00Z", 0);
    const JSONValue& prompt = (*cut.member("events")->asArray())[0];
    // Of 300 characters the first 280 are kept, with no mark of the cut.
    EXPECT_EQ(*prompt.member("label"), JSONValue(std::string(280, 'p')));
    // An hour early would be -3600; a time before the start becomes 0.
    EXPECT_EQ(*prompt.member("t"), JSONValue(0));
}

TEST_F(TranscriptTest, StopAnswersWithTheOutcomeOfAJobThatEndsInTimeAndTheJobImportsTheSession) {
    transcript("p", "sess", {1, 20});
    // The methods without a reply of their own here, such as presenting the project, get an empty
    // object.
    FakeBridge bridge([&](const BridgeRequest& r) {
        if (r.method == "vexelo_stop_recording")
            return answer(R"({"packagePath":"/m/Demo.vexelo"})");
        if (r.method == "vexelo_begin_post_recording") return answer(R"({"id":"job-1"})");
        if (r.method == "vexelo_get_recording_window")
            return answer(R"({"createdAt":"2026-12-19T12:00:00Z","duration":30})");
        if (r.method == "vexelo_process_post_recording")
            return answer(R"({"status":"completed","message":"Processed with 2 suggestions.",)"
                          R"("importedEventCount":4,"pacingSuggestionCount":2})");
        return answer("{}");
    });
    publish(bridge.port);
    auto server = makeServer();
    const JSONValue result = JSONValue::parse(
        callTool(server, R"({"name":"vexelo_stop_recording","arguments":{"clockOffset":2}})"));
    EXPECT_EQ(*result.member("jobId"), JSONValue("job-1"));
    EXPECT_EQ(*result.member("processing"), JSONValue(false));
    EXPECT_EQ(*result.member("processingStatus"), JSONValue("completed"));
    EXPECT_EQ(*result.member("processingMessage"), JSONValue("Processed with 2 suggestions."));
    EXPECT_EQ(*result.member("importedEventCount"), JSONValue(4));
    EXPECT_EQ(*result.member("pacingSuggestionCount"), JSONValue(2));
    EXPECT_EQ(*result.member("duration"), JSONValue(30));
    EXPECT_EQ(result.member("warnings"), nullptr) << "a 30 s movie is no short one";
    // The requests are compared as a whole list, so the job has to be over before they are read.
    server.waitForPostRecordingJobs();
    const auto requests = bridge.requests();
    std::vector<std::string> methods;
    for (const auto& request : requests) methods.push_back(request.method);
    // The window is asked for twice, with an update of the job between. An added, dropped or moved
    // bridge call fails here, and the indexes 5 and 6 below rest on this order.
    EXPECT_EQ(methods,
              (std::vector<std::string>{
                  "vexelo_stop_recording", "vexelo_begin_post_recording", "vexelo_present_project",
                  "vexelo_get_recording_window", "vexelo_update_post_recording",
                  "vexelo_get_recording_window", "vexelo_process_post_recording"}));
    // The job looks for the window of the package path that the stop returned, not of whichever
    // project is open.
    EXPECT_EQ(*requests[5].params->member("target"), JSONValue("/m/Demo.vexelo"));
    const JSONValue& envelope = *requests[6].params->member("envelope");
    EXPECT_EQ(*envelope.member("clockOffset"), JSONValue(2));
    EXPECT_EQ(*requests[6].params->member("jobId"), JSONValue("job-1"));
}

// The trap of a start whose capture was never resumed: a movie of one frame, a job with nothing
// to import. The stop says both, and a job slower than the wait is left to the summary.
TEST_F(TranscriptTest, StopWarnsOfAShortMovieAndSaysWhenTheJobFailedOrRunsOn) {
    // Set by the test and read in the bridge's handler while a job runs, hence atomic. Declared
    // before the bridge, it also outlives it.
    std::atomic<bool> slow{false};
    FakeBridge bridge([&](const BridgeRequest& r) {
        if (r.method == "vexelo_stop_recording") return answer(R"({"packagePath":"/m/D.vexelo"})");
        if (r.method == "vexelo_begin_post_recording") return answer(R"({"id":"j"})");
        if (r.method == "vexelo_get_recording_window")
            return answer(R"({"createdAt":"2026-12-19T12:00:00Z","duration":0.034})");
        if (r.method == "vexelo_process_recorded_beats") {
            // Twice the 300 ms the stop waits below, so the second stop has to answer while its
            // job is still running.
            if (slow) std::this_thread::sleep_for(std::chrono::milliseconds(600));
            // The handler's return type is deduced, so this literal must be made a string like the
            // other replies.
            return std::string(
                R"({"error":{"code":-32000,"message":"No recorded agent beats were found."}})"
                "\n");
        }
        return answer("{}");
    });
    publish(bridge.port);
    auto server = makeServer(-1, -1, [](VexelMCPServer::Options& options) {
        options.postRecordingWait = std::chrono::milliseconds(300);
    });
    const JSONValue failed =
        JSONValue::parse(callTool(server, R"({"name":"vexelo_stop_recording"})"));
    // No transcript was written for this test, so the job turns to the recorded beats, and the
    // bridge's refusal of those becomes the job's error and part of the stop's message.
    EXPECT_EQ(*failed.member("processingStatus"), JSONValue("failed"));
    EXPECT_EQ(*failed.member("processingError"), JSONValue("No recorded agent beats were found."));
    EXPECT_EQ(*failed.member("message"),
              JSONValue("Recording finalized and opened, but processing of the agent session "
                        "failed: No recorded agent beats were found."));
    const JSONValue* warnings = failed.member("warnings");
    // The list is read by index next, so a missing or empty one must end the test here.
    ASSERT_TRUE(warnings && warnings->asArray() && warnings->asArray()->size() == 1u);
    // The window's 0.034 s is shown with two decimals, as 0.03.
    EXPECT_EQ(*(*warnings->asArray())[0].asString(),
              "The recording holds only 0.03 s of video. Capture stays paused after "
              "vexelo_start_recording until vexelo_begin_window_action or vexelo_resume_recording "
              "resumes it, so what happened before that was not recorded.");

    // Set only after the first stop has answered, so that just the second job is slow.
    slow = true;
    const JSONValue running =
        JSONValue::parse(callTool(server, R"({"name":"vexelo_stop_recording"})"));
    EXPECT_EQ(*running.member("processing"), JSONValue(true));
    EXPECT_EQ(*running.member("processingStatus"), JSONValue("pending"));
    EXPECT_NE(running.member("message")->asString()->find("vexelo_get_project_summary"),
              std::string::npos);
    // The second job still waits for its reply, so it is let finish before the bridge and the
    // server go out of scope.
    server.waitForPostRecordingJobs();
}

// The stop names the session by the client that made the take, as its "initialize" said, and
// names none when it did not say.
TEST_F(TranscriptTest, TheStopNamesTheClientThatMadeTheTake) {
    // The window comes back as an empty object, so the job fails in a known way and the stop's
    // message has to name the session.
    FakeBridge bridge([](const BridgeRequest& r) {
        if (r.method == "vexelo_stop_recording") return answer(R"({"packagePath":"/m/D.vexelo"})");
        if (r.method == "vexelo_begin_post_recording") return answer(R"({"id":"j"})");
        return answer("{}");
    });
    publish(bridge.port);
    auto server = makeServer();
    // A title wins over a name and is trimmed. A blank name and one of 200 characters both fall
    // back to "the agent session"; the long one is not cut. An empty string here means that the
    // client info is left out.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"name":"claude-code","version":"2.0"})", "the Claude Code session"},
        {R"({"name":"codex-mcp-client","version":"0.5"})", "the Codex session"},
        {R"({"name":"my-agent","title":"  My Agent "})", "the My Agent session"},
        {R"({"name":"my-agent"})", "the my-agent session"},
        {R"({"name":"   "})", "the agent session"},
        {R"({"name":")" + std::string(200, 'n') + R"("})", "the agent session"},
        {"", "the agent session"},
    };
    // One server serves all the cases, so each "initialize" must replace what the last one said:
    // the blank name after "my-agent" must not leave the old name standing.
    for (const auto& [clientInfo, words] : cases) {
        const std::string params =
            R"({"protocolVersion":"2025-06-18","capabilities":{})" +
            (clientInfo.empty() ? std::string() : R"(,"clientInfo":)" + clientInfo) + "}";
        server.handleRequest(
            MCPRequest{"2.0", JSONValue(1), "initialize", JSONValue::parse(params)});
        const JSONValue stopped =
            JSONValue::parse(callTool(server, R"({"name":"vexelo_stop_recording"})"));
        const JSONValue* message = stopped.member("message");
        ASSERT_TRUE(message && message->asString()) << stopped.compactText();
        EXPECT_EQ(*message->asString(), "Recording finalized and opened, but processing of " +
                                            words +
                                            " failed: Could not resolve the Vexelo recording "
                                            "window.")
            << clientInfo;
    }
    server.waitForPostRecordingJobs();
}

// Having no transcript is a normal case with a fallback, while a path the caller named and that
// cannot be read is a failure.
TEST_F(TranscriptTest, AJobWithoutATranscriptUsesTheBeatsAndAnUnreadableOneFails) {
    FakeBridge bridge([&](const BridgeRequest& r) {
        if (r.method == "vexelo_stop_recording") return answer(R"({"packagePath":"/m/D.vexelo"})");
        if (r.method == "vexelo_begin_post_recording") return answer(R"({"id":"j"})");
        if (r.method == "vexelo_get_recording_window")
            return answer(R"({"createdAt":"2026-12-19T12:00:00Z","duration":30})");
        return answer("{}");
    });
    publish(bridge.port);
    auto server = makeServer();
    callTool(server, R"({"name":"vexelo_stop_recording"})");
    callTool(server,
             R"({"name":"vexelo_stop_recording","arguments":{"transcriptPath":"/no/such.jsonl"}})");
    server.waitForPostRecordingJobs();
    std::vector<BridgeRequest> ends;
    for (const auto& request : bridge.requests())
        if (request.method == "vexelo_process_recorded_beats" ||
            request.method == "vexelo_fail_post_recording")
            ends.push_back(request);
    // Exactly two ends for two jobs: the job with the bad path must not go on to the beats after
    // it has failed.
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0].method, "vexelo_process_recorded_beats");
    EXPECT_EQ(ends[1].method, "vexelo_fail_post_recording");
    EXPECT_EQ(*ends[1].params->member("message"),
              JSONValue("Could not read /no/such.jsonl: No such file or directory"));
}

}  // namespace transcript_tests
}  // namespace vexelo

#include <gtest/gtest.h>

#include <QTcpServer>

#include "../AssistantLogCapture.h"
#include "AssistantFlowFixture.h"
#include "Vexelo/Editor/Assistant/Flow/TimelineAssistantRequestFlow.h"
#include "Vexelo/Foundation/UTF8.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace assistant_request_flow_tests {

using State = TimelineAssistantMessageState;
using Kind = TimelineAssistantActionKind;
using test::AssistantFlowTest;
using test::PlannerStandIn;

// Builds a complete answer around the parts a test cares about. The message goes in as it is, so
// it must need no JSON escaping. The extra unknownKey shows that keys the reader does not know are
// no error.
std::string responseBody(const std::string& message, const std::string& actions = "[]",
                         const std::string& editPlan = "null", bool needsConfirmation = false,
                         bool needsClarification = false) {
    return R"({"message":")" + message + R"(","needsConfirmation":)" +
           (needsConfirmation ? "true" : "false") + R"(,"needsClarification":)" +
           (needsClarification ? "true" : "false") +
           R"(,"clarificationQuestion":null,"editPlan":)" + editPlan + R"(,"actions":)" + actions +
           R"(,"warnings":[],"unsupportedReasons":[],"unknownKey":1})";
}

// One action adds an annotation and the other only moves the playhead, so applying both raises the
// annotation count by one.
const std::string twoActions =
    R"([{"id":"a","type":"addCallout","summary":"Point at the menu.","startTime":1,"endTime":3,)"
    R"("text":"Here"},{"id":"b","type":"setPlayhead","summary":"Go to 4 s.","time":4}])";
// Each time this plan is applied it adds one cue, which lets the tests count applied plans by
// counting cues.
const std::string subtitlePlan =
    R"({"version":2,"operations":[{"type":"addSubtitleSegment","start":1,"end":2,"text":"Hi"}]})";

PlannerStandIn::Script answer(std::string body, int status = 200) {
    return {.mode = PlannerStandIn::Mode::answer, .status = status, .body = std::move(body)};
}

TEST_F(AssistantFlowTest, AnswerWithActionsTakesTheLoadingReplysPlace) {
    // Has to exist before the submit, since the first line it is checked for is written while the
    // request goes out.
    AssistantLogCapture log;
    planner.setScript(answer(responseBody("Two edits.", twoActions)));
    submit("  hello  ");

    ASSERT_EQ(state().messages.size(), 2u);
    EXPECT_EQ(state().messages[0].text, "hello");
    EXPECT_EQ(state().messages[0].role, TimelineAssistantRole::user);
    // Checked before any waiting, so this is the state the submit itself leaves behind.
    EXPECT_EQ(lastMessage().state, State::loading);
    EXPECT_EQ(lastMessage().text, "Reading your request.");
    EXPECT_EQ(state().loadingMessageID, lastMessage().id);
    EXPECT_TRUE(state().isSending);
    EXPECT_TRUE(state().draftPrompt.empty());

    waitForReply();
    // Still two messages: the answer replaced the loading reply and was not added after it.
    ASSERT_EQ(state().messages.size(), 2u);
    EXPECT_EQ(lastMessage().text, "Two edits.");
    EXPECT_EQ(lastMessage().state, State::suggestion);
    ASSERT_EQ(lastMessage().actions.size(), 2u);
    EXPECT_EQ(lastMessage().actions[0].kind, Kind::addCallout);
    EXPECT_EQ(lastMessage().actions[1].time, 4);
    EXPECT_FALSE(state().loadingMessageID);
    EXPECT_FALSE(state().planningTask);
    // The timer that rotates the loading text has to end with the request, or it would go on after
    // the answer.
    EXPECT_EQ(timers->runningTimers(), 0u);
    EXPECT_TRUE(events.empty());

    ASSERT_EQ(planner.requests().size(), 1u);
    EXPECT_EQ(planner.requests()[0].path, "/api/ai/timeline");
    EXPECT_NE(lastRequestBody().find(R"("prompt":"hello")"), std::string::npos);
    // The length is that of the trimmed prompt, 5 for "hello". The one turn is the user's message;
    // the loading reply is not counted.
    EXPECT_EQ(log.lines.front(),
              "info planner_request prompt_length=5 selection=None conversation_turns=1 "
              "has_pending_clarification=false");
    EXPECT_EQ(log.lines.back(),
              "info planner_response action_count=2 clarification=false "
              "unsupported=0");
}

TEST_F(AssistantFlowTest, ApplyAllIsOneUndoStep) {
    planner.setScript(answer(responseBody("Two edits.", twoActions)));
    submit("Point at the menu");
    waitForReply();
    // Read after the reply has arrived, so the difference below comes from applying the actions
    // alone.
    const auto before = store->undoStack().size();
    const auto annotations = store->project().annotations.size();

    controller->applyAllAssistantActions(lastMessage().id);
    EXPECT_EQ(lastMessage().state, State::applied);
    EXPECT_EQ(store->project().annotations.size(), annotations + 1);
    EXPECT_EQ(store->project().playhead, 4);
    // Two actions, one step: a single undo takes the whole reply back.
    EXPECT_EQ(store->undoStack().size(), before + 1);
    store->undo();
    EXPECT_EQ(store->project().annotations.size(), annotations);
}

TEST_F(AssistantFlowTest, AReplysUndoUndoesItsOwnEditOrSaysWhyItCannot) {
    const auto cues = store->project().subtitleSegments.size();
    planner.setScript(answer(responseBody("Adding a cue.", "[]", subtitlePlan)));
    submit("Add a cue");
    waitForReply();
    const Uuid first = lastMessage().id;
    // No blocker means the undo can go ahead; otherwise the value is the sentence shown to the
    // user.
    EXPECT_EQ(controller->assistantEditUndoBlocker(first), std::nullopt);
    submit("Add another");
    waitForReply();
    const Uuid second = lastMessage().id;
    // Neither plan asks for confirmation, so both cues are already in the project.
    ASSERT_EQ(store->project().subtitleSegments.size(), cues + 2);

    // The older reply's edit has the newer one on top: its undo does nothing and says why.
    EXPECT_EQ(controller->assistantEditUndoBlocker(first),
              "Later edits sit on top of this one. Undo them first.");
    controller->undoAssistantEdit(first);
    EXPECT_EQ(store->project().subtitleSegments.size(), cues + 2);

    // A ruler click moves the playhead without an edit: the newest reply's undo still undoes
    // its own edit, and leaves the playhead (and so the readout) where the click put it.
    store->apply(TimelineEditOperation::SetPlayhead{7.5});
    int playheadMoves = 0;
    // Subscribed after the click above, so that move is not counted and what is counted comes from
    // the undos below.
    const auto watch = store->subscribe([&](const TimelineEditorStoreChanges& changes) {
        if (changes.isPlayheadMoveAlone()) ++playheadMoves;
    });
    EXPECT_EQ(controller->assistantEditUndoBlocker(second), std::nullopt);
    controller->undoAssistantEdit(second);
    // Only the second cue is gone; the first reply's cue stays.
    EXPECT_EQ(store->project().subtitleSegments.size(), cues + 1);
    EXPECT_EQ(store->project().playhead, 7.5);
    EXPECT_EQ(controller->assistantEditUndoBlocker(second),
              "This reply's edit was already undone.");
    // Now the first reply's edit is the newest step again.
    EXPECT_EQ(controller->assistantEditUndoBlocker(first), std::nullopt);
    controller->undoAssistantEdit(first);
    EXPECT_EQ(store->project().subtitleSegments.size(), cues);
    EXPECT_EQ(store->project().playhead, 7.5);
    // Each undo has to be followed by a notice that only the playhead moved, so that views showing
    // the time hear of the place it was put back to.
    EXPECT_GE(playheadMoves, 2);
}

TEST_F(AssistantFlowTest, ClarificationIsCarriedByTheNextRequest) {
    // The body's clarificationQuestion is null here, so the question that the next request carries
    // is taken from the message text.
    planner.setScript(answer(responseBody("Which clip?", "[]", "null", false, true)));
    submit("Speed it up");
    waitForReply();
    EXPECT_EQ(lastMessage().state, State::clarification);
    // The first request had no open question, so the key is left out altogether.
    EXPECT_EQ(lastRequestBody().find("pendingClarification"), std::string::npos);

    planner.setScript(answer(responseBody("Done.")));
    submit("The first one");
    waitForReply();
    EXPECT_NE(lastRequestBody().find(R"("pendingClarification":{"question":"Which clip?")"),
              std::string::npos);
    EXPECT_NE(lastRequestBody().find(R"("conversation":[)"), std::string::npos);
}

TEST_F(AssistantFlowTest, PlanIsAppliedAtOnceUnlessThePlannerAsksForConfirmation) {
    const auto steps = store->undoStack().size();
    const auto cues = store->project().subtitleSegments.size();
    planner.setScript(answer(responseBody("Adding a cue.", "[]", subtitlePlan)));
    submit("Add a cue");
    waitForReply();
    // The planner's "Adding a cue." gives way to a text that says the edit has been made.
    EXPECT_EQ(lastMessage().text, "Added a cue.");
    EXPECT_EQ(lastMessage().state, State::applied);
    ASSERT_EQ(lastMessage().actions.size(), 1u);
    EXPECT_TRUE(lastMessage().actions[0].isApplied);
    EXPECT_EQ(store->project().subtitleSegments.size(), cues + 1);
    EXPECT_EQ(store->undoStack().size(), steps + 1);

    // The same plan with needsConfirmation set is held back as a suggestion and leaves the cues as
    // they were until it is applied by hand.
    planner.setScript(answer(responseBody("Adding a cue.", "[]", subtitlePlan, true)));
    submit("Add another");
    waitForReply();
    EXPECT_EQ(lastMessage().state, State::suggestion);
    ASSERT_EQ(lastMessage().actions.size(), 1u);
    EXPECT_FALSE(lastMessage().actions[0].isApplied);
    EXPECT_EQ(store->project().subtitleSegments.size(), cues + 1);

    controller->applyAssistantAction(lastMessage().id, lastMessage().actions[0].id);
    EXPECT_TRUE(lastMessage().actions[0].isApplied);
    EXPECT_EQ(store->project().subtitleSegments.size(), cues + 2);
    // Applied at once or by hand, each plan costs exactly one undo step.
    EXPECT_EQ(store->undoStack().size(), steps + 2);
}

TEST_F(AssistantFlowTest, FailureTable) {
    const std::string unavailable = "The assistant planner is unavailable right now.\n\n";
    struct Row {
        const char* name;
        PlannerStandIn::Script script;
        // Only the start of the reply is compared, so a row may leave out the engine's own wording
        // that follows.
        std::string text;
        // The reason given in the failure event. Without one the failure is shown in the
        // conversation but no event is reported, as for HTTP errors and for the plan the engine
        // refuses.
        std::optional<std::string> reason;
    };
    // An error body that is not JSON and one with an empty message get different fallback texts. A
    // rate limit is shown in the server's words, without the usual opening. The half megabyte is
    // cut to the byte limit and ends in an ellipsis. The answer past the bound is all spaces, so
    // its text shows that the size stops it before it is read as JSON.
    const Row rows[] = {
        {"server error with its message", answer(R"({"message":"Server broke"})", 500),
         unavailable + "Server broke (HTTP status 500)", std::nullopt},
        {"server error without a message", answer("<html>oops</html>", 503),
         unavailable + "Assistant planning request failed. (HTTP status 503)", std::nullopt},
        {"server error with an empty message", answer(R"({"message":""})", 502),
         unavailable + "The planner answered (HTTP status 502).", std::nullopt},
        {"server error with a message of half a megabyte",
         answer(R"({"message":")" + std::string(1 << 19, 'w') + R"("})", 500),
         unavailable + std::string(plannerErrorMessageByteLimit, 'w') + "…", std::nullopt},
        {"rate limit as worded", answer(R"({"message":"Slow down, please."})", 429),
         "Slow down, please.", std::nullopt},
        {"unreadable answer", answer(R"({"message": 3})"),
         "The assistant planner answered, but Vexelo could not read the answer.\n\nThe "
         "answer's \"message\" is missing or of the wrong kind.",
         "invalid_response"},
        {"answer without actions",
         answer(R"({"message":"x","needsConfirmation":false,"needsClarification":false,)"
                R"("warnings":[],"unsupportedReasons":[]})"),
         "The assistant planner answered, but Vexelo could not read the answer.\n\nThe "
         "answer has no \"actions\".",
         "invalid_response"},
        {"answer that is not JSON", answer("<html>fine</html>"),
         "The assistant planner answered, but Vexelo could not read the answer.\n\nThe "
         "answer is not JSON.",
         "invalid_response"},
        {"plan the engine refuses",
         answer(responseBody("Moving.", "[]",
                             R"({"version":2,"operations":[{"type":"setWebcamPip"}]})")),
         "I couldn't apply that change.\n\n", std::nullopt},
        {"plan with a webcam shape that is none",
         answer(responseBody(
             "Moving.", "[]",
             R"({"version":2,"operations":[{"type":"setWebcamPip","webcamShape":"rounded"}]})")),
         "I couldn't apply that change.\n\nEdit plan operation 1 is invalid: "
         "setWebcamPip.webcamShape must be one of: square, circle, roundedRect.",
         "invalid_response"},
        {"answer past the bound", answer(std::string(plannerReplyByteLimit + 1, ' ')),
         "The assistant planner's answer was larger than 1 MB, so Vexelo stopped reading it and "
         "changed nothing.",
         "invalid_response"},
        {"silence past the time-out",
         {.mode = PlannerStandIn::Mode::silence},
         unavailable + "The assistant planner took too long to respond. Please try again.",
         "timeout"},
    };
    // Short time limits, so that the silence row reaches its time-out without holding up the test.
    makeController({std::chrono::milliseconds(300), std::chrono::seconds(30)});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Emptied for each row, since the checks below count this row's events only.
        events.clear();
        // A copy of the whole project, so that a failed request is shown to change nothing in it,
        // not just no cue or annotation.
        const auto before = store->project();
        planner.setScript(row.script);
        submit("Do it");
        waitForReply();
        EXPECT_EQ(lastMessage().state, State::error);
        EXPECT_TRUE(lastMessage().text.starts_with(row.text)) << lastMessage().text;
        EXPECT_EQ(store->project(), before);
        if (row.reason) {
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0], std::make_pair(std::string(assistantFailureEvent), *row.reason));
        } else {
            EXPECT_TRUE(events.empty());
        }
    }
}

TEST_F(AssistantFlowTest, PlannerNobodyAnswersIsANetworkFailure) {
    // Port 0 lets the system pick a free port. The server closes at the end of the inner block,
    // which leaves a port number where nobody listens and a connection is refused.
    quint16 closedPort = 0;
    {
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        closedPort = server.serverPort();
    }
    setenv(websiteBaseURLVariable, ("http://127.0.0.1:" + std::to_string(closedPort)).c_str(), 1);
    submit("Do it");
    waitForReply();
    // In the conversation's words; the network library's own go to the log.
    EXPECT_EQ(lastMessage().text,
              "The assistant planner is unavailable right now.\n\nThe assistant planner at "
              "127.0.0.1 refused the connection.");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].second, "network");
}

TEST_F(AssistantFlowTest, AddressThatIsNotSecureIsRefusedBeforeAnythingIsSent) {
    // Plain HTTP is refused for a host elsewhere, while the tests above use it with 127.0.0.1.
    // Being local does not help another scheme: the ftp address is refused too.
    for (const char* base : {"http://planner.example.com", "ftp://127.0.0.1"}) {
        SCOPED_TRACE(base);
        setenv(websiteBaseURLVariable, base, 1);
        submit("Do it");
        waitForReply();
        EXPECT_EQ(lastMessage().state, State::error);
        EXPECT_NE(lastMessage().text.find("is not secure, so nothing was sent"), std::string::npos)
            << lastMessage().text;
    }
    // The refusal comes before the transport is even asked to post.
    EXPECT_EQ(transport->posts, 0);
    EXPECT_EQ(planner.connectionCount(), 0);
}

TEST_F(AssistantFlowTest, StopEndsTheRequestAndItsLateEndChangesNothing) {
    // A planner that stays silent keeps the request open, so the stop meets one that is still
    // running.
    planner.setScript({.mode = PlannerStandIn::Mode::silence});
    submit("Trim the intro");
    const Uuid loadingID = lastMessage().id;
    controller->stopAssistantRequest();

    ASSERT_EQ(state().messages.size(), 2u);
    // The loading reply is replaced by a message with an id of its own, not rewritten in place.
    EXPECT_EQ(lastMessage().id != loadingID, true);
    EXPECT_EQ(lastMessage().text, "Stopped.");
    // The user's own stop is no failure: no state, so no red pill.
    EXPECT_EQ(lastMessage().state, std::nullopt);
    EXPECT_FALSE(state().isSending);
    EXPECT_FALSE(state().loadingMessageID);
    EXPECT_EQ(timers->runningTimers(), 0u);

    // The cancelled call ends some time after the stop. Waiting for that lets a late handler run
    // before the checks that nothing was added and no failure reported.
    waitUntil([&] { return transport->ended == 1; });
    EXPECT_EQ(state().messages.size(), 2u);
    EXPECT_TRUE(events.empty());
}

TEST_F(AssistantFlowTest, SupersededRequestNeverTouchesTheNewerOne) {
    planner.setScript(answer(responseBody("Second answer.")));
    submit("First");
    controller->setAssistantDraftPrompt("Second");
    // Sends while the first request is still under way, a state in which canSendAssistantPrompt()
    // says no.
    controller->sendAssistantRequest();
    const Uuid secondLoading = *state().loadingMessageID;

    // The first call has ended, cancelled, or ends before the second is answered.
    waitUntil([&] { return transport->ended >= 1; });
    // Which call ends when is a matter of timing. Either the second is still running, or both have
    // ended by the time the wait returns.
    EXPECT_TRUE(state().isSending || transport->ended == 2);
    // The narrower case, where only the first has ended: its end must leave the second's loading
    // reply in place.
    if (transport->ended == 1) {
        EXPECT_EQ(state().loadingMessageID, secondLoading);
        EXPECT_EQ(lastMessage().id, secondLoading);
        EXPECT_EQ(lastMessage().state, State::loading);
    }
    waitUntil([&] { return transport->ended == 2 && !state().isSending; });
    std::vector<std::string> texts;
    for (const auto& message : state().messages) texts.push_back(message.text);
    // The first request's loading reply turned into "Stopped." where it stood, so each prompt
    // keeps its own reply right below it.
    EXPECT_EQ(texts, (std::vector<std::string>{"First", "Stopped.", "Second", "Second answer."}));
    // The first request was cancelled before it reached the planner, so the one script is used for
    // the second.
    EXPECT_EQ(planner.requests().size(), 1u);
}

TEST_F(AssistantFlowTest, LoadingTextRotatesWhileThePlannerWorks) {
    planner.setScript({.mode = PlannerStandIn::Mode::silence});
    submit("trim the pause");
    const auto text = [&] { return lastMessage().text; };
    EXPECT_EQ(text(), "Looking at the playhead at 0:06.00.");
    // The clock is moved by hand. The text changes at 2400 ms exactly, so one millisecond earlier
    // it must still be the first.
    timers->advance(std::chrono::milliseconds(2399));
    EXPECT_EQ(text(), "Looking at the playhead at 0:06.00.");
    timers->advance(std::chrono::milliseconds(1));
    EXPECT_EQ(text(), "Checking the playhead at 0:06.00.");
    timers->advance(std::chrono::milliseconds(2400));
    EXPECT_EQ(text(), "Drafting a safe timeline edit.");
    timers->advance(std::chrono::milliseconds(2400));
    // After the third text the rotation starts over with the first.
    EXPECT_EQ(text(), "Looking at the playhead at 0:06.00.");
    controller->stopAssistantRequest();
    // Ten seconds would be four more changes; a timer left running would write over "Stopped.".
    timers->advance(std::chrono::milliseconds(10'000));
    EXPECT_EQ(text(), "Stopped.");
}

TEST_F(AssistantFlowTest, SlashCommandIsAnsweredHereWithoutTheNetwork) {
    AssistantLogCapture log;
    submit("/title Intro");
    EXPECT_FALSE(state().isSending);
    EXPECT_EQ(transport->posts, 0);
    ASSERT_EQ(state().messages.size(), 2u);
    EXPECT_EQ(lastMessage().state, State::suggestion);
    ASSERT_EQ(lastMessage().actions.size(), 1u);
    EXPECT_EQ(lastMessage().actions[0].kind, Kind::editPlan);
    // The log shows it as well: no line about a planner request was written.
    EXPECT_TRUE(std::none_of(log.lines.begin(), log.lines.end(),
                             [](const auto& l) { return l.find("planner_request") != l.npos; }));

    const auto annotations = store->project().annotations.size();
    controller->applyAssistantAction(lastMessage().id, lastMessage().actions[0].id);
    ASSERT_EQ(store->project().annotations.size(), annotations + 1);
    const auto& added = store->project().annotations.back();
    // Asserted first, because std::get throws when the annotation is of another kind.
    ASSERT_TRUE(std::holds_alternative<TitleCardStyle>(added.kind.value));
    EXPECT_EQ(std::get<TitleCardStyle>(added.kind.value).text, "Intro");
    // The applied plan's card folds away; the reply no longer points at it.
    EXPECT_EQ(lastMessage().text, "Tool /title resolved locally. The edit plan was applied.");
    // A plan made here is undone through its reply just like one from the planner.
    controller->undoAssistantEdit(lastMessage().id);
    EXPECT_EQ(store->project().annotations.size(), annotations);
}

TEST_F(AssistantFlowTest, SlashCommandsRefuseWhatCannotBeAndReadWholeWords) {
    struct Row {
        const char* prompt;
        State state;
        std::string text;
        // The plan's first operation's field and value, for a reply with a plan.
        const char* field;
        const char* value;
    };
    // "nan" and "inf" are words that number parsers commonly accept, so they have to be turned
    // down as values. "Context" contains "text", yet the title must come out whole. "rounded" is
    // understood here as roundedRect, while the same word in a planner's plan is refused in the
    // failure table.
    const Row rows[] = {
        {"/speedup nan", State::clarification, "Use a finite speed, like `/speedup 1.5x`."},
        {"/split inf", State::clarification, "Use a split time like `/split 1:30`."},
        {"/title Context matters", State::suggestion, "", "text", "Context matters"},
        {"/webcam rounded", State::suggestion, "", "webcamShape", "roundedRect"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.prompt);
        submit(row.prompt);
        EXPECT_FALSE(state().isSending);
        EXPECT_EQ(lastMessage().state, row.state);
        // Rows without a field expect a question and no plan, so the reply's text is all there is
        // to compare.
        if (!row.field) {
            EXPECT_EQ(lastMessage().text, row.text);
            continue;
        }
        ASSERT_EQ(lastMessage().actions.size(), 1u);
        const auto& plan = lastMessage().actions[0].editPlan;
        // Asserted, since the next line reads through it.
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->operations.at(0).readString(row.field), row.value);
    }
    EXPECT_EQ(transport->posts, 0);
}

TEST_F(AssistantFlowTest, PicturesGoIntoTheProjectOnlyWithAnAnsweredRequest) {
    const auto picture = folder / "shot.png";
    test::writeTestPNG(picture);
    // Attaches the one picture and returns the path of its copy. The queued work has to run first,
    // and value() throws if there is no path.
    const auto attach = [&] {
        controller->addAssistantImageAttachments({picture.string()});
        runAnalyses();
        EXPECT_EQ(state().imageAttachments.size(), 1u);
        return std::filesystem::path(state().imageAttachments.at(0).localPath.value());
    };
    const auto library = [&] { return store->project().visualAssetLibrary.size(); };
    const auto before = library();

    auto copy = attach();
    planner.setScript(answer(R"({"message":"no"})", 500));
    controller->submitAssistantComposer();
    // With no text typed, a sentence of the composer's own stands in as the prompt.
    EXPECT_EQ(state().messages[0].text, "Use the attached image.");
    waitForReply();
    runAnalyses();
    EXPECT_EQ(library(), before);
    // The copy is deleted whether the request failed or was answered; what differs is whether the
    // picture has gone into the library.
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_NE(lastRequestBody().find(R"("mediaType":"image/png")"), std::string::npos);
    // The picture's data is sent, but not where it lies on the user's disk.
    EXPECT_EQ(lastRequestBody().find("localPath"), std::string::npos);

    copy = attach();
    planner.setScript(answer(responseBody("Nice picture.")));
    controller->submitAssistantComposer();
    waitForReply();
    runAnalyses();
    EXPECT_EQ(library(), before + 1);
    EXPECT_FALSE(std::filesystem::exists(copy));

    // A package that cannot take the copy: the conversation says so.
    TimelineProject project = store->project();
    // An ordinary file stands where the package's parent folder would have to be, so nothing can
    // be created below it.
    test::writeTestFile(folder / "not-a-folder", "x");
    project.packageURL = folder / "not-a-folder" / "Demo.vexelo";
    store->setProject(project);
    attach();
    controller->submitAssistantComposer();
    waitForReply();
    runAnalyses();
    // The planner did answer here; the error is about storing the picture and is the last thing in
    // the conversation.
    EXPECT_EQ(lastMessage().state, State::error);
    EXPECT_TRUE(lastMessage().text.starts_with(
        "The attached image could not be added to the project's media."))
        << lastMessage().text;
}

TEST(AssistantRequestPieces, TurnsAreTheLastEightSettledMessages) {
    std::vector<TimelineAssistantMessage> messages(20);
    // Even numbers are the user's and odd ones the assistant's. Number 19 is still loading and is
    // left out, so the settled ones end at 18 and the last eight are 11 to 18.
    for (std::size_t i = 0; i < messages.size(); ++i) {
        messages[i].text = std::to_string(i);
        if (i % 2) {
            messages[i].role = TimelineAssistantRole::assistant;
            messages[i].state = i == 19 ? State::loading : State::suggestion;
        }
    }
    messages[17].actions.resize(2);
    messages[17].actions[0].summary = "One";
    messages[17].actions[1].summary = "Two";
    const auto turns = assistantConversationTurns(messages);
    ASSERT_EQ(turns.size(), 8u);
    EXPECT_EQ(turns.front().text, "11");
    EXPECT_EQ(turns.back().text, "18");
    // Index 6 is message 17, the one given two actions above.
    EXPECT_EQ(turns[6].actionSummaries, (std::vector<std::string>{"One", "Two"}));
    EXPECT_FALSE(turns.back().state);
}

TEST(AssistantRequestPieces, ATurnCarriesABoundedPartOfALongReply) {
    std::vector<TimelineAssistantMessage> messages(2);
    messages[0].text = "Summarise it";
    messages[1].role = TimelineAssistantRole::assistant;
    messages[1].state = State::clarification;
    // Three megabytes of markdown, a cut that lands inside a two-byte character, and many drafts.
    messages[1].text = "a" + std::string(3'000'000, 'x');
    // The "a" in front puts every two-byte character on an odd offset. With an even limit the last
    // byte kept would be the first half of a character, and the validity check below would fail on
    // a plain cut.
    for (std::size_t i = 1; i < assistantTurnTextByteLimit; i += 2) {
        messages[1].text[i] = '\xc3';
        messages[1].text[i + 1] = '\xa9';
    }
    messages[1].actions.resize(500);
    for (auto& draft : messages[1].actions) draft.summary = std::string(100'000, 's');
    const auto turns = assistantConversationTurns(messages);
    ASSERT_EQ(turns.size(), 2u);
    EXPECT_EQ(turns[0].text, "Summarise it");
    // The ellipsis comes on top of the limit, hence its own bytes are allowed for.
    EXPECT_LE(turns[1].text.size(), assistantTurnTextByteLimit + std::string("…").size());
    EXPECT_TRUE(turns[1].text.ends_with("…"));
    EXPECT_TRUE(isValidUTF8(turns[1].text));
    ASSERT_EQ(turns[1].actionSummaries.size(), assistantTurnSummaryLimit);
    // The summaries are plain one-byte letters, so the cut falls exactly on the limit and the
    // result can be compared whole.
    for (const std::string& summary : turns[1].actionSummaries)
        EXPECT_EQ(summary, std::string(assistantTurnSummaryByteLimit, 's') + "…");
    // The open question is bounded alike, and the request stays small.
    const auto pending = assistantPendingClarification(messages);
    ASSERT_TRUE(pending);
    // The question is the same reply's text, cut in the same way.
    EXPECT_EQ(pending->question, turns[1].text);
    TimelineAssistantPlannerRequest request;
    request.prompt = "Next";
    request.conversation = turns;
    request.pendingClarification = pending;
    // The messages hold 3 MB of text and 50 MB of summaries, yet the whole request stays under
    // 32,000 bytes.
    EXPECT_LT(plannerRequestJSONText(request).size(), std::size_t(32'000));
}

TEST(AssistantRequestPieces, ProgressTextsByTheFirstTopicNamed) {
    TimelineAssistantPlannerContext nothing;
    nothing.playhead = 12.5;
    nothing.selectionSummary = "None";
    TimelineAssistantPlannerContext clip = nothing;
    clip.selectionSummary = "Clip";
    struct Row {
        const char* prompt;
        // Refers to one of the two contexts above, which outlive the rows.
        const TimelineAssistantPlannerContext& context;
        std::array<std::string, 3> texts;
    };
    // The order of the topics decides: "undo the zoom" is about history, not visuals, and "Caption
    // this clip" is about subtitles. An edit speaks of the selected clip only if the context has
    // one; "trim" without a selection speaks of the playhead, where 12.5 s reads 0:12.50. Case
    // does not matter, as "WEBCAM" shows.
    const Row rows[] = {
        {"What can you do?",
         nothing,
         {"Asking the assistant what it can do.", "Checking the current timeline context.",
          "Writing a useful command guide."}},
        {"undo the zoom",
         nothing,
         {"Checking the editor history.", "Preparing a reversible timeline directive.",
          "Making sure this runs locally."}},
        {"Caption this clip",
         nothing,
         {"Reading subtitle and transcript context.", "Checking timing near 0:12.50.",
          "Preparing a reviewable caption action."}},
        {"trim",
         nothing,
         {"Looking at the playhead at 0:12.50.", "Checking the playhead at 0:12.50.",
          "Drafting a safe timeline edit."}},
        {"zoom into the clip",
         clip,
         {"Looking at your selected clip.", "Checking the playhead at 0:12.50.",
          "Drafting a safe timeline edit."}},
        {"Move the WEBCAM",
         nothing,
         {"Reading visual layer context.", "Checking zoom and webcam settings.",
          "Preparing a reviewable visual edit."}},
        {"hello",
         nothing,
         {"Reading your request.", "Checking timeline context at 0:12.50.",
          "Asking the assistant for a safe plan."}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(assistantProgressMessages(row.prompt, row.context), row.texts) << row.prompt;
}

}  // namespace assistant_request_flow_tests
}  // namespace vexelo

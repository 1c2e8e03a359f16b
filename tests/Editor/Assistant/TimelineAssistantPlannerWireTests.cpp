/*
 * Pins the JSON exchanged with the assistant's planner in both directions. Requests are compared
 * with the exact text expected, so key order, number format and omitted keys all count. Responses
 * start from one valid body that the tests alter and pass to readPlannerResponse, which gives
 * either a complete value or none. Unlisted keys are tolerated, while a missing required field or
 * a mistyped one voids the whole answer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "Vexelo/Editor/Assistant/TimelineAssistantPlannerWire.h"
#include "Vexelo/Foundation/Coding.h"

namespace vexelo {
namespace planner_wire_tests {

// Optional fields stay unset, so a key such as transcriptExcerpt appears in the JSON only when a
// test fills it in.
TimelineAssistantPlannerContext bareContext() {
    TimelineAssistantPlannerContext context;
    context.duration = 60;
    context.playhead = 10;
    context.selectionSummary = "Playhead at 0:10.00.";
    context.annotationCount = 1;
    context.subtitleCount = 0;
    context.webcamStateSummary = "Webcam off.";
    context.subtitleStyleSummary = "Bottom, 32 pt.";
    context.clipCount = 2;
    return context;
}

// Lists are written even when empty, as [], while unset optionals leave out their key instead of
// writing null. Doubles keep a decimal, as in 60.0, and counts don't, so changing a field's type
// changes the text.
TEST(TimelineAssistantPlannerWire, BareRequestWritesEveryListArrayAndNoOptionalKey) {
    TimelineAssistantPlannerRequest request;
    request.prompt = "Add a title";
    request.context = bareContext();
    EXPECT_EQ(plannerRequestJSONText(request),
              R"({"prompt":"Add a title","context":{"duration":60.0,"playhead":10.0,)"
              R"("selectionSummary":"Playhead at 0:10.00.","annotationCount":1,"subtitleCount":0,)"
              R"("webcamLayoutEnabled":false,"hasTranscript":false,"smartEditSummaries":[],)"
              R"("webcamStateSummary":"Webcam off.","subtitleStyleSummary":"Bottom, 32 pt.",)"
              R"("clipCount":2},"conversation":[],"attachments":[]})");
}

// Optional keys take their declared place once set: transcriptExcerpt comes between hasTranscript
// and smartEditSummaries, not at the end.
TEST(TimelineAssistantPlannerWire, FullRequestKeepsDeclarationOrderAndLeavesLocalPathsHome) {
    TimelineAssistantPlannerRequest request;
    request.prompt = "Make it \"snappier\"";
    request.context = bareContext();
    request.context.playhead = 12.5;
    request.context.webcamLayoutEnabled = true;
    request.context.hasTranscript = true;
    request.context.transcriptExcerpt = "so today we ship";
    request.context.smartEditSummaries = {"Cut 0:03.00 to 0:05.00, silence"};
    request.context.selectedItemSummary = "Clip 1, 0:00.00 to 0:30.00";

    // A user turn has no state, so that key is absent, but its empty actionSummaries is still
    // written.
    TimelineAssistantPlannerConversationTurn user;
    user.role = TimelineAssistantRole::user;
    user.text = "Add subtitles";
    TimelineAssistantPlannerConversationTurn reply;
    reply.role = TimelineAssistantRole::assistant;
    reply.text = "Which style?";
    reply.state = TimelineAssistantMessageState::clarification;
    reply.actionSummaries = {"Transcribe"};
    request.conversation = {user, reply};
    request.pendingClarification =
        TimelineAssistantPlannerPendingClarification{"Which style?", {"Transcribe"}};

    TimelineAssistantPlannerAttachment picture;
    // The id is parsed from lower-case hex and written in upper case. The result of fromString is
    // dereferenced unchecked, so the text must be a valid UUID.
    picture.id = *Uuid::fromString("0a1b2c3d-0000-4000-8000-00000000abcd");
    picture.filename = "shot.png";
    picture.mediaType = "image/png";
    picture.base64 = "iVBORw0=";
    picture.localPath = "/home/user/.cache/shot.png";
    TimelineAssistantPlannerAttachment imported = picture;
    // A copy with the same id and one more field, which shows that importedAssetID is written only
    // when set.
    imported.importedAssetID = *Uuid::fromString("11111111-2222-4333-8444-555555555555");
    request.attachments = {picture, imported};

    // Adjacent raw strings join with nothing between them, so the expected JSON has no spaces or
    // line breaks between its tokens.
    EXPECT_EQ(
        plannerRequestJSONText(request),
        R"({"prompt":"Make it \"snappier\"","context":{"duration":60.0,"playhead":12.5,)"
        R"("selectionSummary":"Playhead at 0:10.00.","annotationCount":1,"subtitleCount":0,)"
        R"("webcamLayoutEnabled":true,"hasTranscript":true,)"
        R"("transcriptExcerpt":"so today we ship",)"
        R"("smartEditSummaries":["Cut 0:03.00 to 0:05.00, silence"],)"
        R"("selectedItemSummary":"Clip 1, 0:00.00 to 0:30.00",)"
        R"("webcamStateSummary":"Webcam off.","subtitleStyleSummary":"Bottom, 32 pt.",)"
        R"("clipCount":2},)"
        R"("conversation":[{"role":"user","text":"Add subtitles","actionSummaries":[]},)"
        R"({"role":"assistant","text":"Which style?","state":"clarification",)"
        R"("actionSummaries":["Transcribe"]}],)"
        R"("pendingClarification":{"question":"Which style?","actionSummaries":["Transcribe"]},)"
        R"("attachments":[{"id":"0A1B2C3D-0000-4000-8000-00000000ABCD","filename":"shot.png",)"
        R"("mediaType":"image/png","base64":"iVBORw0="},)"
        R"({"id":"0A1B2C3D-0000-4000-8000-00000000ABCD","filename":"shot.png",)"
        R"("mediaType":"image/png","base64":"iVBORw0=",)"
        R"("importedAssetID":"11111111-2222-4333-8444-555555555555"}]})");

    // The local path is no part of the wire but still part of the value.
    TimelineAssistantPlannerAttachment elsewhere = picture;
    elsewhere.localPath = "/tmp/other.png";
    EXPECT_NE(elsewhere, picture);
    EXPECT_NE(hashValue(elsewhere), hashValue(picture));
}

TEST(TimelineAssistantPlannerWire, NumberThatIsNotFiniteCannotBeWritten) {
    for (double bad :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        TimelineAssistantPlannerRequest request;
        request.prompt = "x";
        request.context = bareContext();
        request.context.playhead = bad;
        EXPECT_THROW(plannerRequestJSONText(request), EncodingError);
    }
}

// Each call parses a new tree, so a test can change its copy freely. The body includes cases the
// reader must accept: explicit nulls, unlisted keys (futureKey, model), a whole number for a
// double and an empty list.
JSON validResponse() {
    return JSON::parse(R"({
        "message": "Added a title card.",
        "needsConfirmation": true,
        "needsClarification": false,
        "clarificationQuestion": null,
        "editPlan": null,
        "actions": [
            {"id": "a1", "type": "addTitleCard", "summary": "Add a title", "startTime": 1,
             "endTime": 4.5, "text": "Intro", "positionPreset": "center", "futureKey": [1]},
            {"id": "a2", "type": "setSubtitlePosition", "summary": "Move subtitles",
             "subtitlePosition": "top", "subtitleStylePreset": "karaoke", "title": null}
        ],
        "warnings": ["Check the title length."],
        "unsupportedReasons": [],
        "model": "planner-7"
    })");
}

TEST(TimelineAssistantPlannerWire, ResponseReadsEveryFieldAndIgnoresUnlistedKeys) {
    const auto response = readPlannerResponse(validResponse().dump());
    ASSERT_TRUE(response);
    EXPECT_EQ(response->message, "Added a title card.");
    EXPECT_TRUE(response->needsConfirmation);
    EXPECT_FALSE(response->needsClarification);
    EXPECT_EQ(response->clarificationQuestion, std::nullopt);
    EXPECT_EQ(response->editPlan, std::nullopt);
    ASSERT_EQ(response->actions.size(), 2u);
    const auto& title = response->actions[0];
    EXPECT_EQ(title.id, "a1");
    EXPECT_EQ(title.type, TimelineAssistantActionKind::addTitleCard);
    EXPECT_EQ(title.startTime, 1.0);
    EXPECT_EQ(title.endTime, 4.5);
    EXPECT_EQ(title.text, "Intro");
    EXPECT_EQ(title.positionPreset, TimelineAssistantPositionPreset::center);
    // The key time is absent here, and title in the second action is an explicit null; both read
    // as no value.
    EXPECT_EQ(title.time, std::nullopt);
    const auto& style = response->actions[1];
    EXPECT_EQ(style.subtitlePosition, SubtitlePosition::top);
    EXPECT_EQ(style.subtitleStylePreset, TimelineSubtitleStylePreset::karaoke);
    EXPECT_EQ(style.title, std::nullopt);
    EXPECT_EQ(response->warnings, std::vector<std::string>{"Check the title length."});
    EXPECT_TRUE(response->unsupportedReasons.empty());
}

// The plan replaces the null in the valid body. Its operation comes back as a typed plan operation
// whose fields are read by name, with the integer 3 read as 3.0.
TEST(TimelineAssistantPlannerWire, ResponseReadsItsEditPlanThroughThePlanEngine) {
    JSON body = validResponse();
    body["editPlan"] = JSON::parse(R"({"version": 2, "operations": [
        {"type": "setPlayhead", "time": 3}]})");
    body["clarificationQuestion"] = "Which one?";
    const auto response = readPlannerResponse(body.dump());
    ASSERT_TRUE(response);
    ASSERT_TRUE(response->editPlan);
    EXPECT_EQ(response->editPlan->version, 2);
    ASSERT_EQ(response->editPlan->operations.size(), 1u);
    EXPECT_EQ(response->editPlan->operations[0].type, VexelEditPlanOperationType::setPlayhead);
    EXPECT_EQ(response->editPlan->operations[0].readNumber("time"), 3.0);
    EXPECT_EQ(response->clarificationQuestion, "Which one?");
}

// Each row starts from the valid body and breaks one thing, so that change alone explains the
// failure. No partial result is given: a fault in the second action also loses the first.
TEST(TimelineAssistantPlannerWire, AnyFaultAnywhereFailsTheWholeResponse) {
    struct Row {
        const char* name;
        std::function<void(JSON&)> change;
    };
    // Values aren't converted: 1 is no boolean, "1" is no number, and Center isn't center. The
    // word top is valid for subtitlePosition but not for positionPreset. An optional field may be
    // null, but once it holds something, that must be valid, so a bad editPlan fails the response
    // although a null one is accepted. A required list may be empty, as unsupportedReasons is, but
    // not missing.
    const std::vector<Row> rows = {
        {"no warnings", [](JSON& b) { b.erase("warnings"); }},
        {"no unsupportedReasons", [](JSON& b) { b.erase("unsupportedReasons"); }},
        {"no actions", [](JSON& b) { b.erase("actions"); }},
        {"null message", [](JSON& b) { b["message"] = nullptr; }},
        {"number message", [](JSON& b) { b["message"] = 5; }},
        {"number for a boolean", [](JSON& b) { b["needsConfirmation"] = 1; }},
        {"string for a boolean", [](JSON& b) { b["needsClarification"] = "false"; }},
        {"unknown action type", [](JSON& b) { b["actions"][0]["type"] = "addSubtitle"; }},
        {"subtitle position as preset", [](JSON& b) { b["actions"][0]["positionPreset"] = "top"; }},
        {"preset in other case", [](JSON& b) { b["actions"][0]["positionPreset"] = "Center"; }},
        {"string for a number", [](JSON& b) { b["actions"][0]["startTime"] = "1"; }},
        {"number for a string", [](JSON& b) { b["actions"][1]["summary"] = 2; }},
        {"second action without id", [](JSON& b) { b["actions"][1].erase("id"); }},
        {"null action", [](JSON& b) { b["actions"].push_back(nullptr); }},
        {"unknown style preset", [](JSON& b) { b["actions"][1]["subtitleStylePreset"] = "neon"; }},
        {"plan of version 1",
         [](JSON& b) { b["editPlan"] = JSON::parse(R"({"version":1,"operations":[]})"); }},
        {"plan with an unknown operation",
         [](JSON& b) {
             b["editPlan"] = JSON::parse(R"({"version":2,"operations":[{"type":"explode"}]})");
         }},
        {"plan that is a string", [](JSON& b) { b["editPlan"] = "cut everything"; }},
        {"question that is a number", [](JSON& b) { b["clarificationQuestion"] = 3; }},
        {"warning that is null", [](JSON& b) { b["warnings"].push_back(nullptr); }},
    };
    for (const auto& row : rows) {
        JSON body = validResponse();
        row.change(body);
        EXPECT_EQ(readPlannerResponse(body.dump()), std::nullopt) << row.name;
    }
    // Empty text, broken JSON, a wrong root type and an object that lacks required fields all end
    // in the same empty result, not in an exception.
    for (const char* text : {"", "not json", "[]", "null", R"({"message":"x"})"})
        EXPECT_EQ(readPlannerResponse(text), std::nullopt) << text;
}

// 1e400 is well-formed JSON but beyond the largest double, about 1.8e308. It has to be put into
// the text, because a double in the tree couldn't hold it.
TEST(TimelineAssistantPlannerWire, NumberTooLargeForADoubleIsNoAnswer) {
    std::string body = validResponse().dump();
    const std::string finite = R"("endTime":4.5)";
    // The dumped text has no space after the colon, unlike the literal in validResponse, so the
    // search text has none. The ASSERT stops the test when nothing is found, since replace at npos
    // would throw.
    const auto at = body.find(finite);
    ASSERT_NE(at, std::string::npos);
    body.replace(at, finite.size(), R"("endTime":1e400)");
    EXPECT_EQ(readPlannerResponse(body), std::nullopt);
}

}  // namespace planner_wire_tests
}  // namespace vexelo

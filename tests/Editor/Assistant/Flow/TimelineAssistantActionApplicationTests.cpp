/*
 * Checks how the assistant's suggested actions turn into project edits: first the placement
 * helpers on their own, then whole applications through the controller. For the latter a test
 * builds drafts, reply() turns them into planner JSON, submits a prompt and remembers the id of
 * the message that comes back; apply() then runs one action of that message by index. The checks
 * read the store's project and undo stack, the editor state and the conversation. Actions in one
 * test share a store, so each starts from what the ones before it left.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../AssistantLogCapture.h"
#include "AssistantFlowFixture.h"
#include "EditorFixtures.h"
#include "Vexelo/Editor/Assistant/Flow/TimelineAssistantActionApplication.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace assistant_action_application_tests {

using Kind = TimelineAssistantActionKind;
using State = TimelineAssistantMessageState;
using Preset = TimelineAssistantPositionPreset;
using Anchor = TimelineAnnotationAnchor;
using test::AssistantFlowTest;

TimelineAssistantActionDraft draftOf(Kind kind) {
    TimelineAssistantActionDraft draft;
    draft.kind = kind;
    draft.summary = "Do it.";
    return draft;
}

TimelineAssistantActionDraft ranged(Kind kind, double start, double end) {
    auto draft = draftOf(kind);
    draft.startTime = start;
    draft.endTime = end;
    return draft;
}

// Drafts reach the conversation as a planner answers them.
class ActionApplication : public AssistantFlowTest {
protected:
    // The reply holding these drafts, put into the conversation through a planner answer.
    const TimelineAssistantMessage& reply(std::vector<TimelineAssistantActionDraft> drafts);
    // Ids are looked up afresh on every call. The index must be below the number of actions still
    // in the message, which shrinks on dismissal.
    void apply(std::size_t index = 0) {
        controller->applyAssistantAction(lastReply().id, lastReply().actions[index].id);
    }
    // Needs a reply() before it and the message still in the conversation, as findReply gives null
    // otherwise.
    const TimelineAssistantMessage& lastReply() const { return *findReply(); }
    // Searches by id because a refusal appends its own message, after which the last message is no
    // longer the one with the actions.
    const TimelineAssistantMessage* findReply() const {
        for (const auto& message : state().messages)
            if (message.id == m_replyID) return &message;
        return nullptr;
    }

private:
    Uuid m_replyID;
};

// Writes one draft as the JSON object a planner would send. Unset optional fields are left out
// rather than sent as null, so the reader finds them missing. Every action gets the id "x", so
// tests address actions by the ids found in the conversation.
std::string plannerAction(const TimelineAssistantActionDraft& draft) {
    nlohmann::json action = nlohmann::json::object();
    action["id"] = "x";
    action["type"] = std::string(rawValue(draft.kind));
    action["summary"] = draft.summary;
    if (draft.startTime) action["startTime"] = *draft.startTime;
    if (draft.endTime) action["endTime"] = *draft.endTime;
    if (draft.time) action["time"] = *draft.time;
    if (draft.title) action["title"] = *draft.title;
    if (draft.subtitle) action["subtitle"] = *draft.subtitle;
    if (draft.text) action["text"] = *draft.text;
    if (draft.positionPreset)
        action["positionPreset"] = std::string(rawValue(*draft.positionPreset));
    if (draft.numericValue) action["numericValue"] = *draft.numericValue;
    if (draft.subtitleStylePreset)
        action["subtitleStylePreset"] = std::string(rawValue(*draft.subtitleStylePreset));
    if (draft.subtitlePosition)
        action["subtitlePosition"] = std::string(rawValue(*draft.subtitlePosition));
    return action.dump();
}

const TimelineAssistantMessage& ActionApplication::reply(
    std::vector<TimelineAssistantActionDraft> drafts) {
    std::string actions = "[";
    // The comma goes before each item but the first, so no drafts give an empty array.
    for (std::size_t i = 0; i < drafts.size(); ++i)
        actions += (i ? "," : "") + plannerAction(drafts[i]);
    actions += "]";
    planner.setScript({.body = R"({"message":"Here.","needsConfirmation":false,)"
                               R"("needsClarification":false,"actions":)" +
                               actions + R"(,"warnings":[],"unsupportedReasons":[]})"});
    submit("Please");
    waitForReply();
    m_replyID = state().messages.back().id;
    // Later apply calls go by index, so a dropped action would shift them onto the wrong draft.
    EXPECT_EQ(state().messages.back().actions.size(), drafts.size());
    return state().messages.back();
}

TEST(AssistantActionPlacement, PresetsAndTheKindsOwnDefaults) {
    struct Row {
        Kind kind;
        std::optional<Preset> preset;
        TimelineAnnotationPosition expected;
    };
    // The first three rows leave the preset out and get the kind's own place; the rest show a
    // preset overriding it. Across, left, centre and right are 0.12, 0.5 and 0.88; down, top and
    // bottom are 0.1 and 0.85.
    const Row rows[] = {
        {Kind::addLowerThird, std::nullopt, {0.12, 0.85, Anchor::bottomLeft}},
        {Kind::addTitleCard, std::nullopt, {0.5, 0.5, Anchor::center}},
        {Kind::addCallout, std::nullopt, {0.88, 0.1, Anchor::topRight}},
        {Kind::addCallout, Preset::bottomCenter, {0.5, 0.85, Anchor::bottom}},
        {Kind::addTitleCard, Preset::topLeft, {0.12, 0.1, Anchor::topLeft}},
        {Kind::addLowerThird, Preset::topCenter, {0.5, 0.1, Anchor::top}},
        {Kind::addLowerThird, Preset::bottomRight, {0.88, 0.85, Anchor::bottomRight}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(assistantAnnotationPosition(row.kind, row.preset), row.expected)
            << rawValue(row.kind);
    // The webcam uses other insets, 0.18 and 0.82 on both axes, so topRight is 0.82 across and
    // 0.18 down.
    EXPECT_EQ(assistantWebcamPosition(Preset::topRight), std::make_pair(0.82, 0.18));
    EXPECT_EQ(assistantWebcamPosition(Preset::bottomCenter), std::make_pair(0.5, 0.82));
}

TEST(AssistantActionPlacement, RangesStayInsideTheTimelineAndKeepTheirMinimum) {
    struct Row {
        double start, end, duration;
        std::pair<double, double> expected;
    };
    // With a minimum of 0.1 s, -1 to 30 is cut to 0 to 20, and 4 to 4 grows to end at 4.1. The
    // timeline's end outranks the minimum, so 19.95 to 25 keeps just 0.05 s, and a start past the
    // end gives an empty range at 20.
    const Row rows[] = {
        {2, 5, 20, {2, 5}},           {-1, 30, 20, {0, 20}},  {4, 4, 20, {4, 4.1}},
        {19.95, 25, 20, {19.95, 20}}, {25, 30, 20, {20, 20}},
    };
    for (const Row& row : rows) {
        const auto draft = ranged(Kind::addCallout, row.start, row.end);
        const auto [start, end] = assistantActionRange(draft, 0.1, row.duration);
        EXPECT_DOUBLE_EQ(start, row.expected.first) << row.start << "-" << row.end;
        EXPECT_DOUBLE_EQ(end, row.expected.second) << row.start << "-" << row.end;
    }
}

TEST(AssistantActionPlacement, AnnotationsTakeTheirDefaultTexts) {
    const TimelineProject project = fixtures::makeEditorFixture().project;
    auto lower = ranged(Kind::addLowerThird, 1, 3);
    // Blank counts as missing for the title; the subtitle is not set at all.
    lower.title = "   ";
    const auto blankTitle =
        std::get<LowerThirdStyle>(assistantAnnotation(lower, project)->kind.value);
    EXPECT_EQ(blankTitle.title, "Speaker Name");
    EXPECT_EQ(blankTitle.subtitle, "Title or description");
    // A title with letters is kept with its spaces, and a subtitle that was given is kept even
    // when blank; only a missing one takes the default.
    lower.title = " Ada ";
    lower.subtitle = "  ";
    const auto kept = std::get<LowerThirdStyle>(assistantAnnotation(lower, project)->kind.value);
    EXPECT_EQ(kept.title, " Ada ");
    EXPECT_EQ(kept.subtitle, "  ");

    auto card = ranged(Kind::addTitleCard, 1, 3);
    const auto title = *assistantAnnotation(card, project);
    EXPECT_EQ(std::get<TitleCardStyle>(title.kind.value).text, "Title");
    EXPECT_EQ(title.zOrder, 95);
    EXPECT_EQ(title.entranceAnimation, TimelineAnnotationAnimation::defaultFade());
    auto callout = ranged(Kind::addCallout, 1, 3);
    callout.text = "\n";
    const auto note = *assistantAnnotation(callout, project);
    EXPECT_EQ(std::get<CalloutStyle>(note.kind.value).text, "Note");
    EXPECT_EQ(note.zOrder, 100);
    EXPECT_FALSE(assistantAnnotation(draftOf(Kind::cutRange), project));
}

TEST_F(ActionApplication, EachKindMakesItsEditsAndShowsItsTab) {
    auto callout = ranged(Kind::addCallout, 1, 3);
    callout.text = "Look";
    callout.positionPreset = Preset::bottomCenter;
    // No text is given, so the segment is expected under the default "Subtitle".
    auto subtitle = ranged(Kind::addSubtitleSegment, 4, 4.5);
    auto playhead = draftOf(Kind::setPlayhead);
    playhead.time = 99;
    auto round = draftOf(Kind::setWebcamPipShape);
    // Spaces and capitals must not matter: the project is expected to hold "circle".
    round.text = " Circle ";
    auto rounded = draftOf(Kind::setWebcamPipShape);
    rounded.text = "roundedRect";
    auto corner = draftOf(Kind::setWebcamPipPosition);
    corner.positionPreset = Preset::topLeft;
    auto style = draftOf(Kind::applySubtitleStylePreset);
    style.subtitleStylePreset = TimelineSubtitleStylePreset::karaoke;
    auto place = draftOf(Kind::setSubtitlePosition);
    place.subtitlePosition = SubtitlePosition::top;
    const auto& message =
        reply({callout, subtitle, playhead, round, rounded, corner, style, place});
    // Copied out, since message refers into the conversation, which the applications below change.
    const Uuid messageID = message.id;

    struct Row {
        const char* name;
        std::size_t steps;
        std::optional<InspectorTab> tab;
        std::function<void(const TimelineProject&)> check;
    };
    const Row rows[] = {
        {"callout", 1, InspectorTab::annotations,
         [](const TimelineProject& p) {
             const auto found =
                 std::find_if(p.annotations.begin(), p.annotations.end(), [](const auto& a) {
                     const auto* callout = std::get_if<CalloutStyle>(&a.kind.value);
                     return callout && callout->text == "Look";
                 });
             ASSERT_NE(found, p.annotations.end());
             const auto& added = *found;
             EXPECT_EQ(added.position, (TimelineAnnotationPosition{0.5, 0.85, Anchor::bottom}));
             EXPECT_EQ(added.startTime, 1);
             EXPECT_EQ(added.endTime, 3);
         }},
        {"subtitle", 1, InspectorTab::subtitles,
         [](const TimelineProject& p) {
             const auto found = std::find_if(p.subtitleSegments.begin(), p.subtitleSegments.end(),
                                             [](const auto& s) { return s.text == "Subtitle"; });
             ASSERT_NE(found, p.subtitleSegments.end());
             EXPECT_EQ(found->start, 4);
         }},
        {"playhead past the end", 0, std::nullopt,
         [](const TimelineProject& p) { EXPECT_EQ(p.playhead, p.duration); }},
        {"circle", 2, InspectorTab::camera,
         [](const TimelineProject& p) {
             // A circle is expected to set the corner radius along with the shape, in two undo
             // steps.
             EXPECT_EQ(p.webcamPipShapeOverride, "circle");
             EXPECT_EQ(p.webcamPipCornerRadiusOverride, 1.0);
         }},
        {"rounded", 1, InspectorTab::camera,
         [](const TimelineProject& p) {
             EXPECT_EQ(p.webcamPipShapeOverride, "roundedRect");
             // Still at the value checked in the circle row: this action takes one undo step and
             // leaves the radius alone.
             EXPECT_EQ(p.webcamPipCornerRadiusOverride, 1.0);
         }},
        {"webcam corner", 2, InspectorTab::camera,
         [](const TimelineProject& p) {
             EXPECT_TRUE(p.webcamLayoutEnabled);
             EXPECT_EQ(p.webcamPipPositionX, 0.18);
             EXPECT_EQ(p.webcamPipPositionY, 0.18);
         }},
        {"subtitle style", 1, InspectorTab::subtitles, [](const TimelineProject&) {}},
        {"subtitle position", 1, InspectorTab::subtitles,
         [](const TimelineProject& p) {
             EXPECT_EQ(p.subtitleSettings.position, SubtitlePosition::top);
         }},
    };
    // The index picks both the row and the action, so rows must stay in the order of the drafts
    // passed to reply(). Each row builds on the project the earlier ones left.
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        // No row expects the background tab, so any tab change shows, and a row without a tab
        // proves that none happened.
        editorState.selectedInspectorTab = InspectorTab::background;
        editorState.isAssistantPanelOpen = true;
        const auto steps = store->undoStack().size();
        apply(i);
        row.check(store->project());
        EXPECT_EQ(store->undoStack().size(), steps + row.steps);
        EXPECT_EQ(editorState.selectedInspectorTab, row.tab.value_or(InspectorTab::background));
        EXPECT_TRUE(editorState.isAssistantPanelOpen);
        EXPECT_TRUE(lastReply().actions[i].isApplied);
        // The message turns to applied only with its last action, here the eighth.
        EXPECT_EQ(lastReply().state == State::applied, i + 1 == std::size(rows));
    }
    EXPECT_EQ(lastReply().id, messageID);
}

TEST_F(ActionApplication, CutRangeLeavesTwoUndoSteps) {
    reply({ranged(Kind::cutRange, 2, 4)});
    const TimelineProject before = store->project();
    const auto steps = store->undoStack().size();
    apply();
    EXPECT_DOUBLE_EQ(store->project().duration, before.duration - 2);
    EXPECT_EQ(store->project().autoEditSuggestions.size(), before.autoEditSuggestions.size());
    // One step adds a suggestion for the range and the next carries it out, so the first undo
    // restores the length but leaves the suggestion standing, and the second removes it.
    EXPECT_EQ(store->undoStack().size(), steps + 2);
    store->undo();
    EXPECT_DOUBLE_EQ(store->project().duration, before.duration);
    const auto& suggestions = store->project().autoEditSuggestions;
    ASSERT_EQ(suggestions.size(), before.autoEditSuggestions.size() + 1);
    const auto cut = std::find_if(suggestions.begin(), suggestions.end(),
                                  [](const auto& s) { return s.summary == "Do it."; });
    ASSERT_NE(cut, suggestions.end());
    EXPECT_DOUBLE_EQ(cut->confidence, 0.95);
    EXPECT_EQ(cut->kind, TimelineAutoEditSuggestionKind::cut);
    EXPECT_EQ(std::make_pair(cut->start, cut->end), std::make_pair(2.0, 4.0));
    store->undo();
    EXPECT_EQ(store->project().autoEditSuggestions, before.autoEditSuggestions);
}

TEST_F(ActionApplication, SpeedOfTheSelectedClipAsGiven) {
    // The fixture must give the same clip id on every call, as the store was filled by an earlier
    // one.
    const Uuid clip = fixtures::makeEditorFixture().screenClipA;
    auto speed = draftOf(Kind::setSelectedClipSpeed);
    speed.numericValue = 1.5;
    reply({speed});
    TimelineProject project = store->project();
    // Selected after the reply came: the action takes the clip that is selected when it is
    // applied.
    project.selectedClipID = clip;
    store->setProject(project);
    apply();
    const auto& clips = store->project().trackClips;
    const auto found =
        std::find_if(clips.begin(), clips.end(), [&](auto& c) { return c.id == clip; });
    ASSERT_NE(found, clips.end());
    EXPECT_EQ(found->speed, 1.5);
}

TEST_F(ActionApplication, BlockedDraftIsRefusedWithOneReplyAndStays) {
    AssistantLogCapture log;
    // The speed draft lacks a number and no clip is selected, so one message carries both reasons,
    // one to a line. Nothing has been edited yet, so undo has nothing to take back.
    reply({draftOf(Kind::setSelectedClipSpeed), draftOf(Kind::undo)});
    const auto before = store->project();
    apply(0);
    EXPECT_EQ(lastMessage().text,
              "This speed change needs a target speed.\nSelect a clip before applying this "
              "speed change.");
    EXPECT_EQ(lastMessage().state, State::error);
    apply(1);
    EXPECT_EQ(lastMessage().text, "There is no edit to undo.");
    EXPECT_FALSE(lastReply().actions[0].isApplied);
    EXPECT_FALSE(lastReply().actions[1].isApplied);
    EXPECT_EQ(store->project(), before);
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "error apply_blocked kind=undo"), 1);
}

TEST_F(ActionApplication, UndoRedoDismissAndReveal) {
    auto callout = ranged(Kind::addCallout, 1, 3);
    reply({callout, draftOf(Kind::undo), draftOf(Kind::redo), draftOf(Kind::cutRange)});
    const auto annotations = store->project().annotations.size();
    // Adds the callout, undoes it, then redoes it, each as an action of the same reply.
    apply(0);
    apply(1);
    EXPECT_EQ(store->project().annotations.size(), annotations);
    apply(2);
    EXPECT_EQ(store->project().annotations.size(), annotations + 1);

    editorState.isAssistantPanelOpen = true;
    controller->revealAssistantActionInInspector(lastReply().id, lastReply().actions[0].id);
    EXPECT_EQ(focusedTabs, std::vector<InspectorTab>{InspectorTab::annotations});
    EXPECT_FALSE(editorState.isAssistantPanelOpen);
    // A cut has no tab to show, so the assistant panel opens again and the focus callback is not
    // called.
    controller->revealAssistantActionInInspector(lastReply().id, lastReply().actions[3].id);
    EXPECT_TRUE(editorState.isAssistantPanelOpen);
    EXPECT_EQ(focusedTabs.size(), 1u);

    AssistantLogCapture log;
    // Copied first, since dismissing removes the action that holds it.
    const Uuid dismissed = lastReply().actions[3].id;
    const auto stateBefore = lastReply().state;
    controller->dismissAssistantAction(dismissed);
    EXPECT_EQ(lastReply().actions.size(), 3u);
    // The three actions left have all been run by now, yet dismissing the fourth must not change
    // the message's state.
    EXPECT_EQ(lastReply().state, stateBefore);
    EXPECT_EQ(log.lines,
              std::vector<std::string>{"info dismiss_action action_id=" + dismissed.uuidString()});
}

}  // namespace assistant_action_application_tests
}  // namespace vexelo

/*
 * Covers what the assistant panel does with a reply's actions: which inspector tab an edit opens,
 * how applying all walks the list, and how dismissing takes drafts out of the conversation.
 * Messages and drafts are found by id, and the caller's callback does the applying. The last
 * checks cover the edits built for an auto-edit suggestion.
 */
#include <gtest/gtest.h>

#include "Vexelo/Editor/Assistant/TimelineAssistantPanelActions.h"
#include "Vexelo/Model/TimelineEditOperation.h"

namespace vexelo {
namespace {

using K = TimelineAssistantActionKind;

TEST(TimelineAssistantPanelActions, EditOpensTheKindsTabOrKeepsTheAssistant) {
    const std::pair<K, std::optional<InspectorTab>> rows[] = {
        {K::setPlayhead, InspectorTab::info},
        {K::setSelectedClipSpeed, InspectorTab::info},
        {K::addCallout, InspectorTab::annotations},
        {K::transcribeSubtitles, InspectorTab::subtitles},
        {K::setSubtitlePosition, InspectorTab::subtitles},
        {K::runRedactionOCR, InspectorTab::privacy},
        {K::setWebcamPipShape, InspectorTab::camera},
        {K::editPlan, std::nullopt},
        {K::cutRange, std::nullopt},
        {K::undo, std::nullopt},
    };
    for (const auto& [kind, tab] : rows) EXPECT_EQ(assistantActionEditTab(kind), tab);
}

TEST(TimelineAssistantPanelActions, DismissRemovesOneActionAndApplyAllGoesInOrder) {
    TimelineAssistantMessage reply;
    reply.role = TimelineAssistantRole::assistant;
    TimelineAssistantActionDraft first, second;
    first.kind = K::addTitleCard;
    second.kind = K::setPlayhead;
    reply.actions = {first, second};
    // An unrelated message comes first, so the reply sits at index 1 and has to be found by its
    // id.
    std::vector<TimelineAssistantMessage> messages = {TimelineAssistantMessage{}, reply};

    std::vector<K> applied;
    // The callback runs once per draft in list order, and the count returned is the number of
    // drafts handed to it.
    EXPECT_EQ(applyAllAssistantActions(messages, reply.id,
                                       [&](const auto& action) { applied.push_back(action.kind); }),
              2u);
    EXPECT_EQ(applied, (std::vector<K>{K::addTitleCard, K::setPlayhead}));
    // A message no longer in the conversation applies nothing.
    EXPECT_EQ(applyAllAssistantActions(messages, Uuid::random(), [&](const auto&) { FAIL(); }), 0u);

    EXPECT_TRUE(dismissAssistantAction(messages, first.id));
    EXPECT_TRUE(dismissAssistantAction(messages, second.id));
    EXPECT_TRUE(messages[1].actions.empty());  // the message stays, with no actions
    EXPECT_EQ(messages.size(), 2u);
    // The draft is already gone, so a repeated dismissal reports false.
    EXPECT_FALSE(dismissAssistantAction(messages, second.id));

    const Uuid suggestion = Uuid::random();
    EXPECT_EQ(applyAutoEditSuggestionEdit(suggestion)
                  .payloadIf<TimelineEditOperation::ApplyAutoEditSuggestion>()
                  ->id,
              suggestion);
    EXPECT_TRUE(dismissAutoEditSuggestionEdit(suggestion)
                    .payloadIf<TimelineEditOperation::DismissAutoEditSuggestion>());
}

}  // namespace
}  // namespace vexelo

/*
 * Builds the assistant's reply from a planner response and applies edit plans to the store. A plan
 * is previewed for its card first; it is then either applied while the reply is built or left on
 * the card for a later call. Both ways end in the same function, which compiles the plan and hands
 * its edits to the store in one call. Engine errors leave the reply builder as exceptions, while
 * the card's path turns them into an error message in the conversation.
 */
#include "Vexelo/Editor/Assistant/TimelineAssistantEditPlans.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>

#include "Vexelo/Agent/EditPlans/EditPlanCompilation.h"
#include "Vexelo/Agent/EditPlans/EditPlanPreview.h"
#include "Vexelo/Editor/Assistant/TimelineAssistantState.h"
#include "Vexelo/Foundation/FileURL.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

using State = TimelineAssistantMessageState;

std::string joinedLines(const std::vector<std::string>& lines) {
    return fmt::format("{}", fmt::join(lines, "\n"));
}

VexelEditPlanPreview previewAssistantEditPlan(const VexelEditPlan& plan,
                                              const TimelineEditorStore& store) {
    return previewEditPlan(plan, store, assistantEditPlanTargetID(store.project()),
                           assistantEditPlanTargetKind);
}

}  // namespace

std::string assistantEditPlanTargetID(const TimelineProject& project) {
    return standardizedFileURL(project.packageURL).string();
}

TimelineAssistantMessage assistantReplyMessage(const TimelineAssistantPlannerResponse& response,
                                               TimelineEditorStore& store) {
    TimelineAssistantMessage reply;
    reply.role = TimelineAssistantRole::assistant;
    reply.text = response.message;
    if (!response.warnings.empty()) reply.text += "\n\n" + joinedLines(response.warnings);
    if (!response.unsupportedReasons.empty())
        reply.text += "\n\n" + joinedLines(response.unsupportedReasons);
    // A clarification wins over the other states. Unsupported reasons count as an error only when
    // no action came with them: two actions and one reason still give a suggestion. Applying a
    // plan further down overwrites the state chosen here.
    if (response.needsClarification) {
        reply.state = State::clarification;
        if (response.clarificationQuestion) reply.text += "\n\n" + *response.clarificationQuestion;
    } else if (!response.unsupportedReasons.empty() && response.actions.empty()) {
        reply.state = State::error;
    } else {
        reply.state = State::suggestion;
    }

    // Without a plan the store is not touched. With 60 actions the reply gets 50 drafts and a
    // closing line that names both numbers.
    if (!response.editPlan) {
        // A card per draft: past the bound the reply says how many it left out.
        const std::size_t shown = std::min(response.actions.size(), assistantShownActionLimit);
        for (std::size_t i = 0; i < shown; ++i)
            reply.actions.push_back(assistantActionDraft(response.actions[i]));
        if (shown < response.actions.size())
            reply.text += fmt::format(
                "\n\nThe planner proposed {} actions; only the first {} are shown here.",
                response.actions.size(), shown);
        return reply;
    }

    TimelineAssistantActionDraft draft;
    draft.kind = TimelineAssistantActionKind::editPlan;
    draft.editPlan = *response.editPlan;
    // The preview reads the store through a const reference, so an exception here leaves the
    // project as it was.
    draft.editPlanPreview = previewAssistantEditPlan(*response.editPlan, store);
    const auto& operations = draft.editPlanPreview->operations;
    if (operations.empty()) {
        draft.summary = "No timeline edits were produced.";
    } else if (operations.size() <= assistantShownActionLimit) {
        draft.summary = joinedLines(operations);
    } else {
        // With 53 operations the summary lists the first 50 and ends with "…and 3 more edits."
        draft.summary = fmt::format(
            "{}\n…and {} more edits.",
            fmt::join(operations.begin(),
                      operations.begin() + std::ptrdiff_t(assistantShownActionLimit), "\n"),
            operations.size() - assistantShownActionLimit);
    }
    // A plan the planner wants confirmed waits on its card, as the reply proposed it.
    if (!operations.empty() && !response.needsConfirmation) {
        // Applying comes before the reply is changed. If it throws, the local reply is dropped,
        // and no message claims an edit that was not made.
        applyAssistantEditPlan(*response.editPlan, store);
        reply.text = pastTenseAssistantText(reply.text);
        reply.state = State::applied;
        draft.isApplied = true;
    }
    reply.actions.push_back(std::move(draft));
    return reply;
}

void applyAssistantEditPlanDraft(TimelineAssistantState& state, const Uuid& messageID,
                                 const TimelineAssistantActionDraft& draft,
                                 TimelineEditorStore& store) {
    if (!draft.editPlan) return;
    try {
        applyAssistantEditPlan(*draft.editPlan, store);
    } catch (const std::exception& error) {
        timelineAssistantLogger().error("apply_plan_error {}", error.what());
        // The early return skips the marking below, so after a failure the draft is not marked
        // applied and its reply keeps its text.
        state.appendMessage(error.what(), State::error);
        return;
    }
    state.markActionApplied(messageID, draft.id);
    // The applied plan's card folds away: its reply no longer points at it.
    for (TimelineAssistantMessage& message : state.messages) {
        if (message.id != messageID) continue;
        // Only the first occurrence is replaced. When the plan is applied again, the old sentence
        // is normally gone and the text stays as it is.
        if (const auto at = message.text.find(assistantReviewPlanSentence); at != std::string::npos)
            message.text.replace(at, assistantReviewPlanSentence.size(),
                                 assistantAppliedPlanSentence);
    }
}

// Compiles against the project as it is at this call, not as it was when the card's preview was
// made, so a plan applied later may give other edits than its card lists.
bool applyAssistantEditPlan(const VexelEditPlan& plan, TimelineEditorStore& store) {
    // The compilation is the check: it fails where a preview would, before any edit.
    const EditPlanCompileResult compiled = compileEditPlanOperations(
        plan, store.project(), store.annotationPresetLibrary(), nullptr, store.musicCatalog());
    return store.applyAsOneStep(compiled.edits);
}

}  // namespace vexelo

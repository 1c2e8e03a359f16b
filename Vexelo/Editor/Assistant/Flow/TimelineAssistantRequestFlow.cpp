#include "Vexelo/Editor/Assistant/Flow/TimelineAssistantRequestFlow.h"

#include <algorithm>

#include "Vexelo/Editor/Assistant/TimelineAssistantState.h"
#include "Vexelo/Editor/Assistant/TimelineAssistantText.h"
#include "Vexelo/Editor/Playback/PlaybackClipRules.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Protocol/Agent/VexelAgentError.h"

namespace vexelo {

namespace {

using PlannerErrorKind = TimelineAssistantPlannerError::Kind;

std::vector<std::string> draftSummaries(const TimelineAssistantMessage& message) {
    std::vector<std::string> summaries;
    summaries.reserve(message.actions.size());
    for (const auto& draft : message.actions) summaries.push_back(draft.summary);
    return summaries;
}

bool mentionsAny(std::string_view lowered, std::initializer_list<std::string_view> words) {
    return std::any_of(words.begin(), words.end(),
                       [&](std::string_view word) { return assistantContains(lowered, word); });
}

constexpr std::string_view unavailablePrefix =
    "The assistant planner is unavailable right now.\n\n";

TimelineAssistantFailedPlan unavailable(const std::string& description,
                                        std::optional<std::string> reason) {
    timelineAssistantLogger().error("planner_error {}", description);
    return {std::string(unavailablePrefix) + description, std::move(reason)};
}

}  // namespace

std::vector<TimelineAssistantPlannerConversationTurn> assistantConversationTurns(
    const std::vector<TimelineAssistantMessage>& messages, std::size_t limit) {
    std::vector<TimelineAssistantPlannerConversationTurn> turns;
    for (const auto& message : messages) {
        if (message.state == TimelineAssistantMessageState::loading) continue;
        turns.push_back({message.role, message.text, message.state, draftSummaries(message)});
    }
    if (turns.size() > limit)
        turns.erase(turns.begin(), turns.end() - static_cast<std::ptrdiff_t>(limit));
    return turns;
}

std::optional<TimelineAssistantPlannerPendingClarification> assistantPendingClarification(
    const std::vector<TimelineAssistantMessage>& messages) {
    TimelineAssistantState view;
    view.messages = messages;
    const TimelineAssistantMessage* open = view.pendingClarificationMessage();
    if (!open) return std::nullopt;
    return TimelineAssistantPlannerPendingClarification{open->text, draftSummaries(*open)};
}

std::array<std::string, 3> assistantProgressMessages(
    std::string_view prompt, const TimelineAssistantPlannerContext& context) {
    const std::string lowered = assistantLowercased(prompt);
    const std::string time = formatPlayheadTime(context.playhead);
    const std::string focus =
        context.selectionSummary == "None"
            ? "the playhead at " + time
            : "your selected " + assistantLowercased(context.selectionSummary);
    if (mentionsAny(lowered, {"help", "what can"}))
        return {"Asking the assistant what it can do.", "Checking the current timeline context.",
                "Writing a useful command guide."};
    if (mentionsAny(lowered, {"undo", "redo"}))
        return {"Checking the editor history.", "Preparing a reversible timeline directive.",
                "Making sure this runs locally."};
    if (mentionsAny(lowered, {"transcribe", "subtitle", "caption"}))
        return {"Reading subtitle and transcript context.", "Checking timing near " + time + ".",
                "Preparing a reviewable caption action."};
    if (mentionsAny(lowered, {"trim", "split", "delete", "clip"}))
        return {"Looking at " + focus + ".", "Checking the playhead at " + time + ".",
                "Drafting a safe timeline edit."};
    if (mentionsAny(lowered, {"zoom", "webcam", "camera"}))
        return {"Reading visual layer context.", "Checking zoom and webcam settings.",
                "Preparing a reviewable visual edit."};
    return {"Reading your request.", "Checking timeline context at " + time + ".",
            "Asking the assistant for a safe plan."};
}

TimelineAssistantFailedPlan assistantPlannerFailure(const TimelineAssistantPlannerError& error) {
    switch (error.kind) {
        case PlannerErrorKind::rateLimited:
            timelineAssistantLogger().info("planner_rate_limited");
            return {error.errorDescription(), std::nullopt};
        case PlannerErrorKind::invalidRequest:
            return unavailable(error.errorDescription(), "invalid_request");
        case PlannerErrorKind::invalidResponse:
            return unavailable(error.errorDescription(), "invalid_response");
        case PlannerErrorKind::timedOut:
            return unavailable(error.errorDescription(), "timeout");
        case PlannerErrorKind::badStatus:
        case PlannerErrorKind::insecureAddress:
            // A server's own refusal, or an address this machine refused to use: no outage.
            return unavailable(error.errorDescription(), std::nullopt);
    }
    return unavailable(error.errorDescription(), std::nullopt);
}

TimelineAssistantFailedPlan assistantTransportFailure(
    const TimelineAssistantPlannerTransportError& error) {
    using TransportKind = TimelineAssistantPlannerTransportError::Kind;
    if (error.kind == TransportKind::cancelled) return {assistantStoppedText, std::nullopt};
    if (error.kind == TransportKind::timedOut)
        return assistantPlannerFailure(TimelineAssistantPlannerError::timedOut());
    return unavailable(error.description, "network");
}

TimelineAssistantFailedPlan assistantReplyFailure(const std::exception& error) {
    if (dynamic_cast<const VexelAgentError*>(&error)) {
        timelineAssistantLogger().error("planner_plan_invalid {}", error.what());
        return {std::string("I couldn't apply that change.\n\n") + error.what(), std::nullopt};
    }
    return unavailable(error.what(), "network");
}

}  // namespace vexelo

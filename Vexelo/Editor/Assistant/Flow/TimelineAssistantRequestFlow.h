#pragma once

// The pieces of one planner request that need no network: what the conversation hands the
// planner (the last turns and an open question), the progress lines shown while it plans, and
// how a failed plan becomes the reply, its log line and the reason the failure is reported with.

#include <array>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/Editor/Assistant/Client/TimelineAssistantPlannerClient.h"
#include "Vexelo/Editor/Assistant/TimelineAssistantPlannerWire.h"

namespace vexelo {

inline constexpr std::size_t assistantConversationTurnLimit = 8;
// What one turn hands the planner again: its text to this many bytes, and the summaries of its
// first drafts, each bounded too. A long reply is not sent back whole with every request.
inline constexpr std::size_t assistantTurnTextByteLimit = 4000;
inline constexpr std::size_t assistantTurnSummaryLimit = 20;
inline constexpr std::size_t assistantTurnSummaryByteLimit = 300;
inline constexpr const char* assistantImageOnlyPrompt = "Use the attached image.";
inline constexpr const char* assistantStoppedText = "Stopped.";
inline constexpr const char* assistantFailureEvent = "ai_assistant_failed";

// The settled messages (loading replies left out), the newest `limit`, oldest first, each bounded.
std::vector<TimelineAssistantPlannerConversationTurn> assistantConversationTurns(
    const std::vector<TimelineAssistantMessage>& messages,
    std::size_t limit = assistantConversationTurnLimit);

// The open clarification as the planner reads it: the question's whole text and its drafts'
// summaries.
std::optional<TimelineAssistantPlannerPendingClarification> assistantPendingClarification(
    const std::vector<TimelineAssistantMessage>& messages);

// The three lines the loading reply shows in turn, chosen by the first topic the prompt names.
std::array<std::string, 3> assistantProgressMessages(
    std::string_view prompt, const TimelineAssistantPlannerContext& context);

// The reply that a stopped request leaves: no failure, so no state.
TimelineAssistantMessage assistantStoppedMessage();

// A failed plan as the conversation shows it.
struct TimelineAssistantFailedPlan {
    std::string replyText;
    // The reason of the failure event; none where no event is sent.
    std::optional<std::string> failureReason;
    // A stop the user asked for is no failure: it carries no state.
    std::optional<TimelineAssistantMessageState> state = TimelineAssistantMessageState::error;
};

// The reply to a planner failure (its log line written here): a rate limit as the server
// worded it, everything else as an unavailable planner with the failure's own text.
TimelineAssistantFailedPlan assistantPlannerFailure(const TimelineAssistantPlannerError& error);
TimelineAssistantFailedPlan assistantTransportFailure(
    const TimelineAssistantPlannerTransportError& error);
// The reply when building the reply failed: the plan engine's refusal, or another error.
TimelineAssistantFailedPlan assistantReplyFailure(const std::exception& error);

}  // namespace vexelo

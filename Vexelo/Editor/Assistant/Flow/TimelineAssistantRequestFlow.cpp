/*
 * Turns conversation messages into what the planner receives, picks the progress lines, and maps
 * each failure to a reply, a log line and an optional reason. The functions keep no state between
 * calls: each one reads its arguments and returns a new value. Text sent back to the planner goes
 * through one byte-bounding helper, so the turns and the open question follow the same limit.
 * Transport timeouts and oversized replies are first converted to planner errors, so both routes
 * meet in the same switch. Failures worded as an unavailable planner share one helper that logs
 * the text and adds the prefix.
 */
#include "Vexelo/Editor/Assistant/Flow/TimelineAssistantRequestFlow.h"

#include <fmt/format.h>

#include <algorithm>

#include "Vexelo/Editor/Assistant/TimelineAssistantState.h"
#include "Vexelo/Editor/Assistant/TimelineAssistantText.h"
#include "Vexelo/Editor/Playback/PlaybackClipRules.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Protocol/Agent/VexelAgentError.h"

namespace vexelo {

namespace {

using PlannerErrorKind = TimelineAssistantPlannerError::Kind;

// The first `limit` bytes of `text`, cut at a character's edge, and an ellipsis when cut.
std::string boundedTurnText(std::string_view text, std::size_t limit) {
    // The limit counts bytes, not characters, and the ellipsis is added on top of it, so a cut
    // text can end up slightly longer than `limit`.
    if (text.size() <= limit) return std::string(text);
    // Reading `text[end]` is valid because the text is longer than the limit here. Bytes of the
    // form 10xxxxxx continue a UTF-8 character, so the cut moves back to where that character
    // starts. With a limit of 4, "abcé" takes 5 bytes: byte 4 is a continuation, byte 3 is the
    // lead byte, and the result is "abc…".
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end)) + "…";
}

std::vector<std::string> draftSummaries(const TimelineAssistantMessage& message) {
    std::vector<std::string> summaries;
    // Only the first drafts are kept, in their order; a message without actions gives an empty
    // list.
    const std::size_t count = std::min(message.actions.size(), assistantTurnSummaryLimit);
    summaries.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        summaries.push_back(
            boundedTurnText(message.actions[i].summary, assistantTurnSummaryByteLimit));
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
    // The log gets the bare description; the prefix is only for the reply the user reads.
    timelineAssistantLogger().error("planner_error {}", description);
    return {std::string(unavailablePrefix) + description, std::move(reason)};
}

}  // namespace

std::vector<TimelineAssistantPlannerConversationTurn> assistantConversationTurns(
    const std::vector<TimelineAssistantMessage>& messages, std::size_t limit) {
    std::vector<TimelineAssistantPlannerConversationTurn> turns;
    for (const auto& message : messages) {
        // Loading replies are dropped before the limit is applied, so they don't take the place of
        // a settled turn.
        if (message.state == TimelineAssistantMessageState::loading) continue;
        turns.push_back({message.role, boundedTurnText(message.text, assistantTurnTextByteLimit),
                         message.state, draftSummaries(message)});
    }
    // Removes from the front, which keeps the newest turns in their order: with 11 settled
    // messages and a limit of 8, the first 3 go. The size test also keeps the unsigned count from
    // being passed as more than the vector holds.
    if (turns.size() > limit)
        turns.erase(turns.begin(), turns.end() - static_cast<std::ptrdiff_t>(limit));
    return turns;
}

std::optional<TimelineAssistantPlannerPendingClarification> assistantPendingClarification(
    const std::vector<TimelineAssistantMessage>& messages) {
    // A temporary state around a copy of the messages lets the state's own rule decide which
    // question is still open, so that rule isn't repeated here. The result takes its own strings
    // while `view` is still alive. The question is bounded like the text of a turn.
    TimelineAssistantState view;
    view.messages = messages;
    const TimelineAssistantMessage* open = view.pendingClarificationMessage();
    if (!open) return std::nullopt;
    return TimelineAssistantPlannerPendingClarification{
        boundedTurnText(open->text, assistantTurnTextByteLimit), draftSummaries(*open)};
}

std::array<std::string, 3> assistantProgressMessages(
    std::string_view prompt, const TimelineAssistantPlannerContext& context) {
    const std::string lowered = assistantLowercased(prompt);
    const std::string time = formatPlayheadTime(context.playhead);
    // The exact summary "None" stands for no selection; the wording then falls back to the
    // playhead.
    const std::string focus =
        context.selectionSummary == "None"
            ? "the playhead at " + time
            : "your selected " + assistantLowercased(context.selectionSummary);
    // The order of these tests decides which topic wins when a prompt names several. "Undo the
    // split" gets the history lines, because "undo" is tested before "split". The words are
    // written in lower case to match the lowered prompt.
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

TimelineAssistantMessage assistantStoppedMessage() {
    // Only the role and the text are set; the other fields keep their defaults.
    TimelineAssistantMessage message;
    message.role = TimelineAssistantRole::assistant;
    message.text = assistantStoppedText;
    return message;
}

TimelineAssistantFailedPlan assistantPlannerFailure(const TimelineAssistantPlannerError& error) {
    // Each case returns, so the line after the switch serves only a kind that has no case here.
    switch (error.kind) {
        case PlannerErrorKind::rateLimited:
            // A rate limit is logged as information, and its reply carries neither the unavailable
            // prefix nor a failure reason.
            timelineAssistantLogger().info("planner_rate_limited");
            return {error.errorDescription(), std::nullopt};
        case PlannerErrorKind::invalidRequest:
            return unavailable(error.errorDescription(), "invalid_request");
        case PlannerErrorKind::invalidResponse:
            // The planner answered: what was wrong with the answer is the reply.
            timelineAssistantLogger().error("planner_response_invalid {}", error.message);
            // A plan that was refused and an answer that could not be read get different replies
            // but share one failure reason.
            if (error.planRefused)
                return {"I couldn't apply that change.\n\n" + error.message, "invalid_response"};
            return {"The assistant planner answered, but Vexelo could not read the answer." +
                        (error.message.empty() ? std::string() : "\n\n" + error.message),
                    "invalid_response"};
        case PlannerErrorKind::replyTooLarge:
            timelineAssistantLogger().error("planner_response_too_large");
            return {error.errorDescription(), "invalid_response"};
        case PlannerErrorKind::timedOut:
            return unavailable(error.errorDescription(), "timeout");
        case PlannerErrorKind::badStatus: {
            // A server's own refusal: no outage. The status says what kind of refusal it was.
            const std::string status = fmt::format("(HTTP status {})", error.statusCode);
            // The server's words stay whole; the status follows them.
            std::string text = error.message;
            // With status 503, the message "Busy." becomes "Busy. (HTTP status 503)", and an empty
            // one becomes "The planner answered (HTTP status 503)."
            if (text.empty())
                text = "The planner answered " + status + ".";
            else
                text += " " + status;
            return unavailable(text, std::nullopt);
        }
        case PlannerErrorKind::insecureAddress:
            // An address this machine refused to use: no outage.
            return unavailable(error.errorDescription(), std::nullopt);
    }
    return unavailable(error.errorDescription(), std::nullopt);
}

TimelineAssistantFailedPlan assistantTransportFailure(
    const TimelineAssistantPlannerTransportError& error) {
    using TransportKind = TimelineAssistantPlannerTransportError::Kind;
    // The state is passed as empty on purpose: left out, it would default to error and show the
    // stop as a failure.
    if (error.kind == TransportKind::cancelled)
        return {assistantStoppedText, std::nullopt, std::nullopt};
    if (error.kind == TransportKind::timedOut)
        return assistantPlannerFailure(TimelineAssistantPlannerError::timedOut());
    if (error.kind == TransportKind::tooLarge)
        return assistantPlannerFailure(TimelineAssistantPlannerError::replyTooLarge());
    // The description goes to the log and the message to the user, so a failure with a description
    // writes two log lines: this one and the one from the shared helper.
    if (!error.description.empty())
        timelineAssistantLogger().error("planner_transport {}", error.description);
    return unavailable(error.message.empty() ? std::string("Could not reach the assistant planner.")
                                             : error.message,
                       "network");
}

TimelineAssistantFailedPlan assistantReplyFailure(const std::exception& error) {
    // Casting the address gives null for another type instead of throwing, so the other exceptions
    // go on to the general reply below.
    if (dynamic_cast<const VexelAgentError*>(&error)) {
        timelineAssistantLogger().error("planner_plan_invalid {}", error.what());
        return {std::string("I couldn't apply that change.\n\n") + error.what(), std::nullopt};
    }
    return unavailable(error.what(), "network");
}

}  // namespace vexelo

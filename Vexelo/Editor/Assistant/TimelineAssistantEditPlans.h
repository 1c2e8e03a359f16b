#pragma once

// Edit plans in the conversation: a planner response made into the reply message, and an
// "editPlan" draft applied from its card. Plans go through the edit plan engine that the agent
// bridge uses, previewed and compiled in full before the first edit, so a plan the engine
// refuses changes nothing. An applied plan is one undo step, however many edits it compiles to.

#include <cstddef>
#include <string>
#include <string_view>

#include "Vexelo/Editor/Assistant/TimelineAssistantPlannerWire.h"

namespace vexelo {

class TimelineEditorStore;
struct TimelineAssistantState;
struct TimelineProject;

inline constexpr const char* assistantEditPlanTargetKind = "timelineAssistant";
// What a local plan's reply asks until its plan is applied, and what it says after.
inline constexpr std::string_view assistantReviewPlanSentence =
    "Review the deterministic edit plan below.";
inline constexpr std::string_view assistantAppliedPlanSentence = "The edit plan was applied.";
// The most drafts one reply holds (and plan edits its card lists); the reply says how many more
// the planner sent.
inline constexpr std::size_t assistantShownActionLimit = 50;
// The target the engine names in a preview: the path of the project's standardized package.
std::string assistantEditPlanTargetID(const TimelineProject& project);

// The reply to show for a response: its message with the warnings, the reasons and the question,
// and the typed actions as drafts. A plan replaces the actions with one "editPlan" draft; it is
// applied at once unless the planner asks for a confirmation or it makes no edit, and then
// waits for the user on its card. Rethrows the engine's error, before anything is applied.
TimelineAssistantMessage assistantReplyMessage(const TimelineAssistantPlannerResponse& response,
                                               TimelineEditorStore& store);

// Applies the plan of an "editPlan" draft of the message, and marks the draft applied. When the
// engine refuses the plan, nothing is applied and an error reply with the engine's text is
// appended. A draft without a plan does nothing; an applied one runs again.
void applyAssistantEditPlanDraft(TimelineAssistantState& state, const Uuid& messageID,
                                 const TimelineAssistantActionDraft& draft,
                                 TimelineEditorStore& store);

// The plan compiled against the store's project and applied as one edit. Returns whether the
// project changed; throws the engine's error before any edit.
bool applyAssistantEditPlan(const VexelEditPlan& plan, TimelineEditorStore& store);

}  // namespace vexelo

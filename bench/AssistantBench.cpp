// The timeline assistant on the edited hour: the planner request built from the project (context,
// summaries, transcript excerpt, eight turns written as JSON; at most 20 ms), and a slash command
// answered on this machine and applied from its card against the same edit plan applied by the
// plan engine directly (at most 1.5x).

#include <cstdio>
#include <string>
#include <vector>

#include "BenchUtil.h"
#include "EditCaseTable.h"
#include "Vexelo/Agent/EditPlans/EditPlanPreview.h"
#include "Vexelo/Editor/Assistant/TimelineAssistantContext.h"
#include "Vexelo/Editor/Assistant/TimelineAssistantEditPlans.h"
#include "Vexelo/Editor/Assistant/TimelineAssistantLocalResolution.h"
#include "Vexelo/Editor/Assistant/TimelineAssistantState.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace {

using namespace vexelo;

std::vector<TimelineAssistantPlannerConversationTurn> eightTurns() {
    std::vector<TimelineAssistantPlannerConversationTurn> turns;
    for (int i = 0; i < 8; ++i) {
        TimelineAssistantPlannerConversationTurn turn;
        turn.role = i % 2 ? TimelineAssistantRole::assistant : TimelineAssistantRole::user;
        turn.text = "Turn " + std::to_string(i) + ": tighten the intro and add a title card.";
        if (i % 2) turn.state = TimelineAssistantMessageState::suggestion;
        turns.push_back(std::move(turn));
    }
    return turns;
}

void measureRequest(const TimelineProject& project) {
    TimelineAssistantPlannerRequest request;
    request.prompt = "Cut the pauses in the first minute.";
    request.conversation = eightTurns();
    std::size_t bytes = 0;
    const double seconds = bench::bestSeconds(20, [&] {
        request.context = assistantPlannerContext(project);
        bytes = plannerRequestJSONText(request).size();
    });
    std::printf(
        "Planner request: %zu transcript words, %zu suggestions; %.2f ms, %zu bytes "
        "(goal at most 20 ms)\n",
        project.transcriptWords.size(), project.autoEditSuggestions.size(), seconds * 1e3, bytes);
}

void measureSlashCommand(const TimelineProject& project) {
    const std::string prompt = "/title Intro";
    TimelineAssistantMessage user;
    user.text = prompt;
    const std::vector<TimelineAssistantMessage> conversation{user};
    TimelineEditorStore probe(project);
    const auto reply = localAssistantReply(prompt, conversation, probe);
    if (!reply || reply->actions.size() != 1 || !reply->actions[0].editPlan) {
        std::printf("Slash command: skipped (no local plan)\n");
        return;
    }
    const VexelEditPlan plan = *reply->actions[0].editPlan;
    const std::string target = assistantEditPlanTargetID(project);

    double assistantSeconds = 1e300, engineSeconds = 1e300;
    for (int run = 0; run < 9; ++run) {
        TimelineEditorStore store(project);
        TimelineAssistantState state;
        assistantSeconds =
            std::min(assistantSeconds, bench::bestSeconds(1, [&] {
                         state.messages.push_back(user);
                         auto answer = localAssistantReply(prompt, state.messages, store);
                         state.messages.push_back(std::move(*answer));
                         const auto& message = state.messages.back();
                         applyAssistantEditPlanDraft(state, message.id, message.actions[0], store);
                     }));
        TimelineEditorStore direct(project);
        engineSeconds =
            std::min(engineSeconds, bench::bestSeconds(1, [&] {
                         applyEditPlan(plan, direct, target, assistantEditPlanTargetKind, false);
                     }));
        if (store.undoStack().size() != 1) std::printf("unexpected undo steps\n");
    }
    std::printf(
        "Slash command %s: resolved and applied %.2f ms, the plan through the engine %.2f ms: "
        "%.2fx (goal at most 1.5x)\n",
        prompt.c_str(), assistantSeconds * 1e3, engineSeconds * 1e3,
        assistantSeconds / engineSeconds);
}

}  // namespace

int main() {
    Logger::setMinimumLevel(LogLevel::fault);
    TimelineProject project = editcases::editedHourProject();
    project.playhead = project.duration / 2;
    if (!project.trackClips.empty()) project.selectedClipID = project.trackClips[0].id;
    measureRequest(project);
    measureSlashCommand(project);
}

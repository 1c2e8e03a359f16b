// The timeline assistant on the edited hour, through the editor's assistant controller:
// - a prompt sent to the planner, from the composer's submit to the body handed to the network
//   (context, summaries, transcript excerpt, the last eight turns of a long conversation, the
//   JSON; at most 20 ms), and whether that body holds any key beyond the request's own fields;
// - a slash command answered on this machine and applied from its card, against the same edit
//   plan applied by the plan engine directly (at most 1.5x).

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "BenchUtil.h"
#include "EditCaseTable.h"
#include "Vexelo/Agent/EditPlans/EditPlanPreview.h"
#include "Vexelo/Editor/Assistant/Client/TimelineAssistantPlannerClient.h"
#include "Vexelo/Editor/Assistant/Flow/TimelineAssistantController.h"
#include "Vexelo/Editor/Assistant/Flow/TimelineAssistantTimers.h"
#include "Vexelo/Editor/Assistant/TimelineAssistantEditPlans.h"
#include "Vexelo/Editor/Session/EditorContext.h"
#include "Vexelo/Editor/Session/TimelineEditorObservers.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace {

using namespace vexelo;

// Keeps the body it is handed; the call never ends.
class CapturingTransport final : public TimelineAssistantPlannerTransport {
public:
    // There is no work behind a call here, so cancelling has nothing to undo.
    struct Call final : TimelineAssistantPlannerCall {
        void cancel() override {}
    };
    // The completion is dropped without being called, so no answer reaches the controller. A
    // prompt sent through this transport stays open until someone stops it, which is why
    // measureRequest stops after every submit.
    std::shared_ptr<TimelineAssistantPlannerCall> post(const std::string&, std::string body,
                                                       Completion) override {
        lastBody = std::move(body);
        return std::make_shared<Call>();
    }
    // Each post overwrites the one before, so after a run of prompts this holds the body of the
    // latest one only.
    std::string lastBody;
};

// Drops every callback it is given, repeating or posted, so no timer work lands inside a measured
// span. Whatever the controller hands to post does not happen in this bench.
class StillTimers final : public TimelineAssistantTimers {
public:
    struct Task final : TimelineAssistantTask {
        void cancel() override {}
    };
    std::shared_ptr<TimelineAssistantTask> repeat(std::chrono::milliseconds,
                                                  std::function<void()>) override {
        return std::make_shared<Task>();
    }
    void post(std::function<void()>) override {}
};

// One editor's assistant over its own store of the project.
struct AssistantBench {
    // The members are initialized in the order they are declared below, not in the order written
    // here: the observers need the state and the store, and the context needs all three.
    explicit AssistantBench(const TimelineProject& project)
        : store(project),
          observers(state, store.project(), TimelineEditorObserverHooks{}),
          context{store, state, observers} {
        TimelineAssistantControllerPorts ports;
        // The transport stays shared between the bench and the controller, so lastBody can still
        // be read after the ports have been moved away.
        ports.plannerTransport = transport;
        ports.timers = std::make_shared<StillTimers>();
        ports.attachmentFolder = "/nonexistent/VexelAssistantAttachments";
        controller = std::make_unique<TimelineAssistantController>(context, std::move(ports));
    }

    // Takes the composer's own path, draft first and then submit, so the measured time includes
    // everything the controller does between the two.
    void submit(const std::string& text) {
        controller->setAssistantDraftPrompt(text);
        controller->submitAssistantComposer();
    }

    // Keep this order: store and state come before the observers, and those before the context.
    // The controller is last, so it is destroyed first, while everything it was built on still
    // exists.
    TimelineEditorStore store;
    TimelineEditorState state;
    TimelineEditorObservers observers;
    EditorContext context;
    std::shared_ptr<CapturingTransport> transport = std::make_shared<CapturingTransport>();
    std::unique_ptr<TimelineAssistantController> controller;
};

// Keys of `object` outside `allowed`.
std::vector<std::string> extraKeys(const nlohmann::json& object,
                                   const std::set<std::string>& allowed) {
    std::vector<std::string> extra;
    // A value that is not an object yields one marker entry instead of an empty list, so it can't
    // pass as having no extra keys.
    if (!object.is_object()) return {"(not an object)"};
    for (const auto& item : object.items())
        if (!allowed.contains(item.key())) extra.push_back(item.key());
    return extra;
}

void measureRequest(const TimelineProject& project) {
    AssistantBench bench(project);
    // A long conversation before the measured prompt: its requests end stopped.
    for (int i = 0; i < 40; ++i) {
        // The prompts differ by their number, so the 40 turns are distinct texts.
        bench.submit("Turn " + std::to_string(i) + ": tighten the intro and add a title card.");
        bench.controller->stopAssistantRequest();
    }
    // The conversation keeps growing while this is timed, since every pass adds a turn. Stopping
    // the request is part of the timed body too, so its cost is in the figure.
    const double seconds = bench::bestSeconds(20, [&] {
        bench.submit("Cut the pauses in the first minute.");
        bench.controller->stopAssistantRequest();
    });
    const std::string& body = bench.transport->lastBody;
    const nlohmann::json request = nlohmann::json::parse(body, nullptr, false);
    std::vector<std::string> extra = extraKeys(
        request, {"prompt", "context", "conversation", "pendingClarification", "attachments"});
    // An absent context falls back to null and is reported as "context.(not an object)". An
    // unexpected key "x" inside it would be printed as "context.x".
    for (const auto& key : extraKeys(
             request.value("context", nlohmann::json()),
             {"duration", "playhead", "selectionSummary", "annotationCount", "subtitleCount",
              "webcamLayoutEnabled", "hasTranscript", "transcriptExcerpt", "smartEditSummaries",
              "selectedItemSummary", "webcamStateSummary", "subtitleStyleSummary", "clipCount"}))
        extra.push_back("context." + key);
    // An absent conversation counts as an empty array and adds nothing. A key that is unexpected
    // in several turns is listed once for each of them.
    for (const auto& turn : request.value("conversation", nlohmann::json::array()))
        for (const auto& key : extraKeys(turn, {"role", "text", "state", "actionSummaries"}))
            extra.push_back("conversation." + key);
    std::string extraText;
    for (const auto& key : extra) extraText += " " + key;
    std::printf(
        "Planner request: %zu transcript words, %zu suggestions, %zu turns; %.2f ms, %zu bytes "
        "(goal at most 20 ms); keys beyond the request's fields:%s\n",
        project.transcriptWords.size(), project.autoEditSuggestions.size(),
        request.value("conversation", nlohmann::json::array()).size(), seconds * 1e3, body.size(),
        extra.empty() ? " none" : extraText.c_str());
}

// Times two ways of applying one plan to equal copies of the project. An untimed probe resolves
// the command first, because the engine side needs the finished plan before its clock starts.
void measureSlashCommand(const TimelineProject& project) {
    const std::string prompt = "/title Intro";
    AssistantBench probe(project);
    probe.submit(prompt);
    // The reply is read straight after submit, with no waiting. This works only for a command
    // answered locally, as the transport never delivers an answer.
    const auto& reply = probe.controller->assistantState().messages.back();
    // Both timed parts rely on one action that carries a plan, so anything else ends the
    // measurement here rather than indexing a missing action later.
    if (reply.actions.size() != 1 || !reply.actions[0].editPlan) {
        std::printf("Slash command: skipped (no local plan)\n");
        return;
    }
    const VexelEditPlan plan = *reply.actions[0].editPlan;
    const std::string target = assistantEditPlanTargetID(project);

    // Starts above any real time, so the first run always replaces it.
    double assistantSeconds = 1e300, engineSeconds = 1e300;
    // Applying changes the store, so each run gets a fresh bench and a fresh direct store, and
    // times one pass on each. The minimum over the nine runs is taken here, and building the
    // stores stays outside the clock.
    for (int run = 0; run < 9; ++run) {
        AssistantBench bench(project);
        assistantSeconds =
            std::min(assistantSeconds, bench::bestSeconds(1, [&] {
                         bench.submit(prompt);
                         // The ids are read from this bench's own reply, not from the probe's,
                         // because each controller makes its own messages.
                         const auto& message = bench.controller->assistantState().messages.back();
                         bench.controller->applyAssistantAction(message.id, message.actions[0].id);
                     }));
        // Applying the card has to leave one undo step. Another count is printed but does not stop
        // the run, so look for that line before trusting the ratio.
        if (bench.store.undoStack().size() != 1) std::printf("unexpected undo steps\n");
        TimelineEditorStore direct(project);
        engineSeconds =
            std::min(engineSeconds, bench::bestSeconds(1, [&] {
                         applyEditPlan(plan, direct, target, assistantEditPlanTargetKind, false);
                     }));
    }
    // For example, 3.0 ms through the assistant against 2.5 ms through the engine prints 1.20x,
    // within the goal.
    std::printf(
        "Slash command %s: resolved and applied %.2f ms, the plan through the engine %.2f ms: "
        "%.2fx (goal at most 1.5x)\n",
        prompt.c_str(), assistantSeconds * 1e3, engineSeconds * 1e3,
        assistantSeconds / engineSeconds);
}

}  // namespace

int main() {
    Logger::setMinimumLevel(LogLevel::fault);
    // A planner on this machine: the address is checked, nothing leaves the process.
    setenv(websiteBaseURLVariable, "http://127.0.0.1:9", 1);
    TimelineProject project = editcases::editedHourProject();
    // Both benches build their stores from this project, so the playhead and the selection must be
    // set before they run. A project without clips simply keeps its selection as it was.
    project.playhead = project.duration / 2;
    if (!project.trackClips.empty()) project.selectedClipID = project.trackClips[0].id;
    measureRequest(project);
    measureSlashCommand(project);
}

/*
 * Routes a named agent request to the session manager, the menu bar state or the IDE bridge, and
 * turns the value or exception that comes back into an outcome on the call's completion.
 * dispatchAgentMethod gives the call its turn and may leave it queued. runAgentMethod then waits
 * out a recording start, wraps the completion so that a call that met a busy window or package
 * runs again, and looks the handler up in a table. Handlers read their input from a MethodCall and
 * either answer at once or hand on a callback that answers later.
 */
#include "Vexelo/Agent/Bridge/VexelAgentMethods.h"

#include <QTimer>
#include <map>
#include <set>

#include "Vexelo/Agent/Bridge/VexelAgentHeldCalls.h"
#include "Vexelo/Agent/Bridge/VexelAgentSessionManager.h"
#include "Vexelo/Agent/EditPlans/EditPlanParameterReaders.h"
#include "Vexelo/Agent/EditPlans/EditPlanPreview.h"
#include "Vexelo/Agent/EditPlans/EditPlanValidation.h"
#include "Vexelo/Agent/EditPlans/VexelOperationCatalog.h"
#include "Vexelo/Agent/Requests/MenuBarState.h"
#include "Vexelo/Agent/Sessions/VexelProjectWindowRegistry.h"
#include "Vexelo/Capture/Bridges/IDEBridge.h"
#include "Vexelo/Capture/Telemetry/RecordingPackageLocation.h"
#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Protocol/Agent/VexelAgentError.h"
#include "Vexelo/Protocol/Agent/VexelBeatPayloads.h"
#include "Vexelo/Protocol/Agent/VexelCaptureSourcesResult.h"
#include "Vexelo/Protocol/Agent/VexelDemoScript.h"
#include "Vexelo/Protocol/Agent/VexelRecordingConfigurationPayloads.h"
#include "Vexelo/Protocol/Agent/VexelWindowStagingPayloads.h"

namespace vexelo {
namespace {

// One request on its way through the table.
struct MethodCall {
    // These three are references, good just while runAgentMethod is on the stack. A callback that
    // may run later must not capture the MethodCall; the handlers copy the completion, the menu
    // bar pointer and the payload into their callbacks instead.
    const VexelAgentMethodServices& services;
    const std::string& method;
    const std::optional<VexelJSONValue>& params;
    // Stays empty when params is absent or is not an object, so to the readers below such a
    // request looks like one with no parameters.
    VexelJSONObject members;
    VexelAgentDispatchCompletion completion;

    VexelAgentSessionManager& sessions() const { return *services.sessions; }
    std::string string(const char* key) const { return requiredStringParameter(key, members); }
    double number(const char* key) const { return requiredNumberParameter(key, members); }
    // The fallback counts only when the reader finds no value: flag("overwrite", false) gives
    // false for a request without "overwrite", and the sent value otherwise.
    bool flag(const char* key, bool fallback) const {
        return optionalBoolParameter(key, members).value_or(fallback);
    }
    std::optional<std::string> optionalString(const char* key) const {
        return optionalStringParameter(key, members);
    }
    // Checks just that the key is there. A value of the wrong shape is handed on as it is, and the
    // decoder that receives it has to judge it.
    std::optional<VexelJSONValue> raw(const char* key) const {
        const auto found = members.find(key);
        if (found == members.end()) return std::nullopt;
        return found->second;
    }
    // Two separate failures: text that is missing is left to the string reader, while text that
    // does not parse gives an error naming the key, such as "'jobId' must be a UUID."
    Uuid uuid(const char* key) const {
        const std::string text = string(key);
        const auto parsed = Uuid::fromString(text);
        if (!parsed)
            throw VexelAgentError::invalidRequest(std::string("'") + key + "' must be a UUID.");
        return *parsed;
    }
    // An outcome has three places: a JSON value, an error and finished wire text. answer, fail and
    // answerValue each fill one of them and leave the other two empty.
    void answer(VexelJSONValue value) const { completion({std::move(value), nullptr, {}}); }
    // A typed result, written straight to its wire text.
    template <class T>
    void answerValue(const T& value) const {
        // The text is made before the completion is called, so if encoding throws inside a handler
        // the call is still unanswered and the catch in runAgentMethod can fail it.
        completion({std::nullopt, nullptr, wireJSONText(value)});
    }
    void fail(std::exception_ptr error) const { completion({std::nullopt, std::move(error)}); }
};

// Goes through JSON to get a value that can still be changed or put into a larger one, as the
// project list and the project summary need. Results that are sent unchanged use answerValue and
// skip this step.
template <class T>
VexelJSONValue encoded(const T& value) {
    const JSON json = encodeJSON(value);
    return VexelJSONValue::fromJSON(JSONReader(json));
}

template <class T>
T decoded(const VexelJSONValue& value) {
    return decodeJSON<T>(value.json());
}

// A typed completion that answers the call.
template <class T>
VexelAgentCompletion<T> answering(const MethodCall& call) {
    // Captures a copy of the completion, not the call, because the callback may run after the
    // handler has returned. Whoever calls it must pass a result when there is no error, since the
    // result is then read without a test.
    return [completion = call.completion](std::optional<T> result, std::exception_ptr error) {
        if (error) return completion({std::nullopt, error});
        // By now the catch in runAgentMethod may be long past, so a result that cannot be encoded
        // is turned into an error outcome here. Without this the exception would escape into the
        // code that made the callback and the client would get no answer.
        try {
            completion({std::nullopt, nullptr, wireJSONText(*result)});
        } catch (...) {
            completion({std::nullopt, std::current_exception()});
        }
    };
}

template <class T>
VexelRequestCompletion<T> answeringRequest(const MethodCall& call) {
    // Does the same for requests that report through one outcome object. Its error is looked at
    // first, and the result is read only when there is none.
    return [completion = call.completion](VexelRequestOutcome<T> outcome) {
        if (outcome.error) return completion({std::nullopt, outcome.error});
        try {
            completion({std::nullopt, nullptr, wireJSONText(*outcome.result)});
        } catch (...) {
            completion({std::nullopt, std::current_exception()});
        }
    };
}

// The whole params value as a payload; its own message when there is none.
template <class Payload>
Payload payloadOf(const MethodCall& call, const std::string& missingMessage) {
    // The given message covers absent params alone. Params that are there but lack a field go to
    // the decoder, and the error is then the decoder's own.
    if (!call.params) throw VexelAgentError::invalidRequest(missingMessage);
    return decoded<Payload>(*call.params);
}

// Runs `post` once the recording window exists.
void withRecordingWindow(const MethodCall& call, std::function<void()> post) {
    // If the window cannot be had, that error answers the call and post is dropped, so post must
    // be the sole place where the real request is made. Callers decode their payload before coming
    // here, so a malformed request fails before a window is asked for.
    call.sessions().ensureRecordingWindow(
        [completion = call.completion, post = std::move(post)](std::exception_ptr error) {
            if (error) return completion({std::nullopt, error});
            post();
        });
}

// Shared by preview and apply; the message starts with call.method so that it names the one that
// was called.
VexelEditPlan planOf(const MethodCall& call) {
    const auto plan = call.raw("plan");
    if (!plan) throw VexelAgentError::invalidRequest(call.method + " requires a version 2 plan.");
    return decodeEditPlan(*plan);
}

using Method = void (*)(MethodCall&);

// Handles the names that start with "vexelo_ide_", which are not in the method table. Each is
// translated to the bridge's own command name, so "vexelo_ide_open_file" is sent as "openFile"; a
// new command needs an entry here, or it is refused as unknown.
void runEditorMethod(MethodCall& call) {
    static const std::map<std::string, std::string> operations = {
        {"vexelo_ide_status", "status"},
        {"vexelo_ide_snapshot", "snapshot"},
        {"vexelo_ide_open_file", "openFile"},
        {"vexelo_ide_switch_tab", "switchTab"},
        {"vexelo_ide_close_tab", "closeTab"},
        {"vexelo_ide_select_lines", "selectLines"},
        {"vexelo_ide_highlight_lines", "highlightLines"},
        {"vexelo_ide_clear_highlights", "clearHighlights"},
        {"vexelo_ide_reveal_lines", "revealLines"},
        {"vexelo_ide_scroll", "scroll"},
        {"vexelo_ide_insert_text", "insertText"},
        {"vexelo_ide_apply_edit", "applyEdit"},
        {"vexelo_ide_save_file", "saveFile"},
        {"vexelo_ide_run_command", "runCommand"},
    };
    const auto found = operations.find(call.method);
    if (found == operations.end())
        throw VexelAgentError::invalidRequest("Unknown IDE automation method '" + call.method +
                                              "'.");
    // An editor given in the services takes precedence over the shared bridge.
    IDEBridge& editor = call.services.editor ? *call.services.editor : IDEBridge::shared();
    // Status is answered at once from the bridge itself. The other operations are sent as commands
    // and answered when their outcome arrives.
    if (found->second == "status") return call.answerValue(editor.automationStatus());
    // The parameters are passed on whole and unread. A request without any is sent as an empty
    // object, so the command has an object in either case.
    const VexelJSONValue params = call.params.value_or(VexelJSONValue::object());
    editor.sendCommand(
        found->second, params, [completion = call.completion](IDEBridge::CommandOutcome outcome) {
            // The outcome holds one of several types. Both error types must be ruled out before
            // std::get asks for the response, because std::get throws when the variant holds
            // something else.
            if (auto* error = std::get_if<VexelAgentError>(&outcome))
                return completion({std::nullopt, std::make_exception_ptr(*error)});
            if (auto* error = std::get_if<EncodingError>(&outcome))
                return completion({std::nullopt, std::make_exception_ptr(*error)});
            completion(
                {std::nullopt, nullptr, wireJSONText(std::get<IDEBridgeCommandResponse>(outcome))});
        });
}

// The text must equal a case's raw value exactly; a near match or different capitals gives
// nothing, and the caller turns that into an error.
std::optional<PostRecordingStage> stageNamed(const std::string& text) {
    for (const auto& entry : EnumTraits<PostRecordingStage>::cases)
        if (entry.rawValue == text) return entry.value;
    return std::nullopt;
}

// Built on the first call and kept. The order here is the order agentMethodNames reports, while
// calls are looked up through a map made from it. Handlers are stored as plain function pointers,
// so their lambdas can capture nothing and must get all they need through the MethodCall.
const std::vector<std::pair<std::string, Method>>& methodTable() {
    static const std::vector<std::pair<std::string, Method>> table = {
        {"vexelo_ping",
         [](MethodCall& call) {
             // Reads nothing but the bundle identifier, so it needs neither a session manager nor
             // a window, and it is not held back by a recording start.
             call.answer(VexelJSONValue::object(
                 {{"ok", VexelJSONValue::boolean(true)},
                  {"app", VexelJSONValue::string("Vexelo")},
                  {"bridge", VexelJSONValue::string("ready")},
                  {"bundleIdentifier", VexelJSONValue::string(call.services.bundleIdentifier)}}));
         }},
        // Not a tool of its own: VexelMCP's recording form asks which window the agent's user
        // works in, which it cannot see from its own process.
        {"vexelo_get_invoking_capture_context",
         [](MethodCall& call) {
             // No callback in the services and a callback that finds nothing look the same to the
             // client: both answer null, which is a result and not an error.
             std::optional<VexelJSONValue> context;
             if (call.services.invokingCaptureContext)
                 context = call.services.invokingCaptureContext();
             call.answer(context.value_or(VexelJSONValue::null()));
         }},
        {"vexelo_list_open_projects",
         [](MethodCall& call) {
             // Without a window registry the answer is an empty array, not a failure.
             std::vector<VexelJSONValue> windows;
             if (call.services.windows)
                 for (const auto& window : call.services.windows->openWindows())
                     windows.push_back(encoded(window));
             call.answer(VexelJSONValue::array(windows));
         }},
        {"vexelo_open_project",
         [](MethodCall& call) {
             call.sessions().openAndPresentProject(call.string("path"),
                                                   answering<VexelProjectSummary>(call));
         }},
        {"vexelo_get_project_summary",
         [](MethodCall& call) {
             const auto target = call.sessions().resolveTarget(call.string("target"));
             // Taken apart into members rather than answered directly, because the job's state may
             // be added to the summary below.
             auto members = encoded(call.sessions().summary(target)).members();
             // How the processing that followed the recording went, as its job last said.
             std::optional<PostRecordingJob> job;
             // The job is an extra. If it cannot be loaded, the exception is dropped and the
             // summary goes out without "postRecording", so a project that has no readable job can
             // still be summarized.
             try {
                 job = PostRecordingJob::load(
                     recordingPackageURL(target.store->project().packageURL));
             } catch (const std::exception&) {
             }
             if (job) members["postRecording"] = encoded(*job);
             call.answer(VexelJSONValue::object(members));
         }},
        {"vexelo_get_timeline",
         [](MethodCall& call) {
             const auto target = call.sessions().resolveTarget(call.string("target"));
             call.answerValue((call.sessions().timelineSnapshot(target)));
         }},
        {"vexelo_get_recording_window",
         [](MethodCall& call) {
             call.sessions().recordingWindow(call.string("target"),
                                             answering<VexelAgentRecordingWindow>(call));
         }},
        {"vexelo_describe_operations",
         [](MethodCall& call) {
             // All four filters are optional and are handed on as absent when not sent. The method
             // takes no target, so it can be asked before a project is open.
             call.answerValue((describeOperations(
                 optionalStringArrayParameter("operations", call.members),
                 call.optionalString("category"), call.optionalString("search"),
                 call.optionalString("detail"), call.sessions().musicCatalog())));
         }},
        {"vexelo_preview_edit_plan",
         [](MethodCall& call) {
             // The plan is decoded before the target is read, so a bad plan is reported first. The
             // dry run is fixed to true here; a "dryRun" sent with a preview is not looked at.
             VexelEditPlan plan = planOf(call);
             const std::string target = call.string("target");
             call.sessions().runEditPlan(target, std::move(plan), true,
                                         answering<VexelEditPlanPreview>(call),
                                         call.completion.caller());
         }},
        {"vexelo_apply_edit_plan",
         [](MethodCall& call) {
             VexelEditPlan plan = planOf(call);
             const std::string target = call.string("target");
             // Defaults to true, so a request that leaves "dryRun" out is run just as a preview
             // is. A client has to send false to have the plan applied for real.
             const bool dryRun = call.flag("dryRun", true);
             call.sessions().runEditPlan(target, std::move(plan), dryRun,
                                         answering<VexelEditPlanPreview>(call),
                                         call.completion.caller());
         }},
        {"vexelo_create_working_copy",
         [](MethodCall& call) {
             const std::string source = call.string("source");
             const auto directory = call.optionalString("destinationDirectory");
             const auto label = call.optionalString("label");
             const bool overwrite = call.flag("overwrite", false);
             const auto sourcePackage = call.sessions().packageURL(source);
             // createWorkingCopy settles the path of the copy, and copyPackage below fills it.
             // That is why overwrite is passed to the second call and not to this one.
             const auto copy = call.sessions().createWorkingCopy(sourcePackage, directory, label);
             VexelWorkingCopyResult result;
             result.summary = call.sessions().copyPackage(sourcePackage, copy, overwrite);
             // Comes after the copying, so that the package is there when it is opened. Without a
             // menu bar the copy is still made and answered, but not opened.
             if (call.services.menuBar) call.services.menuBar->openProject(copy);
             result.sourcePath = sourcePackage.string();
             result.workingCopyPath = copy.string();
             call.answerValue((result));
         }},
        {"vexelo_duplicate_project",
         [](MethodCall& call) {
             // Reading the paths in separate statements fixes their order, which C++ leaves open
             // for function arguments. If both are missing, sourcePath is the one read first and
             // so the one reported.
             const std::string source = call.string("sourcePath");
             const std::string destination = call.string("destinationPath");
             call.answerValue((call.sessions().duplicateProject(source, destination,
                                                                call.flag("overwrite", false))));
         }},
        {"vexelo_rename_project",
         [](MethodCall& call) {
             const std::string source = call.string("source");
             const std::string destination = call.string("destinationPath");
             call.answerValue((call.sessions().renameProject(source, destination,
                                                             call.flag("overwrite", false))));
         }},
        {"vexelo_delete_project",
         [](MethodCall& call) {
             call.answerValue((call.sessions().deleteProject(call.string("source"))));
         }},
        {"vexelo_list_capture_sources",
         [](MethodCall& call) {
             // The pointer and the callback are copied into locals because the window may come
             // after this handler has returned, when the call can no longer be used. The staging,
             // activating and configuring handlers below follow the same pattern.
             MenuBarState* menuBar = call.services.menuBar;
             auto done = answeringRequest<VexelCaptureSourcesResult>(call);
             withRecordingWindow(call, [menuBar, done] { menuBar->requestCaptureSources(done); });
         }},
        {"vexelo_stage_window",
         [](MethodCall& call) {
             auto payload = payloadOf<VexelStageWindowPayload>(
                 call,
                 "vexelo_stage_window requires windowID, appBundleID, or owningApplicationPID.");
             MenuBarState* menuBar = call.services.menuBar;
             auto done = answeringRequest<VexelStageWindowResult>(call);
             withRecordingWindow(
                 call, [menuBar, payload, done] { menuBar->requestStageWindow(payload, done); });
         }},
        {"vexelo_stage_layout",
         [](MethodCall& call) {
             auto payload = payloadOf<VexelStageLayoutPayload>(
                 call,
                 "vexelo_stage_layout requires layout, exactly two slots, and a target size.");
             MenuBarState* menuBar = call.services.menuBar;
             auto done = answeringRequest<VexelStageLayoutResult>(call);
             withRecordingWindow(
                 call, [menuBar, payload, done] { menuBar->requestStageLayout(payload, done); });
         }},
        {"vexelo_activate_window",
         [](MethodCall& call) {
             auto payload = payloadOf<VexelActivateWindowPayload>(
                 call, "vexelo_activate_window requires a window selector and expectedFrame.");
             MenuBarState* menuBar = call.services.menuBar;
             auto done = answeringRequest<VexelActivateWindowResult>(call);
             withRecordingWindow(
                 call, [menuBar, payload, done] { menuBar->requestActivateWindow(payload, done); });
         }},
        {"vexelo_configure_recording",
         [](MethodCall& call) {
             VexelRecordingConfigurationPayload payload;
             // Unlike the staging methods, this one accepts a request without params and then
             // sends a default payload.
             if (call.params) payload = decoded<VexelRecordingConfigurationPayload>(*call.params);
             MenuBarState* menuBar = call.services.menuBar;
             auto done = answeringRequest<VexelRecordingConfigurationResult>(call);
             withRecordingWindow(call, [menuBar, payload, done] {
                 menuBar->requestRecordingConfiguration(payload, done);
             });
         }},
        {"vexelo_start_recording",
         [](MethodCall& call) {
             call.sessions().requestStartRecording(answering<VexelRecordingCapabilityResult>(call));
         }},
        {"vexelo_pause_recording",
         [](MethodCall& call) { call.answerValue((call.sessions().requestPauseRecording())); }},
        {"vexelo_resume_recording",
         [](MethodCall& call) { call.answerValue((call.sessions().requestResumeRecording())); }},
        {"vexelo_stop_recording",
         [](MethodCall& call) {
             call.sessions().requestStopRecording(answering<VexelRecordingCompletionResult>(call));
         }},
        {"vexelo_bind_viewport",
         [](MethodCall& call) {
             auto payload = payloadOf<VexelViewportBindingPayload>(
                 call, "vexelo_bind_viewport requires viewport dimensions.");
             // Goes straight to the menu bar without asking for a recording window first, as the
             // beat and interaction methods do too.
             call.services.menuBar->requestViewportBinding(
                 payload, answeringRequest<VexelViewportBindingResult>(call));
         }},
        {"vexelo_mark_beat",
         [](MethodCall& call) {
             auto payload =
                 payloadOf<VexelMarkBeatPayload>(call, "vexelo_mark_beat requires a label.");
             call.services.menuBar->requestMarkBeat(payload,
                                                    answeringRequest<VexelMarkBeatResult>(call));
         }},
        {"vexelo_record_interaction",
         [](MethodCall& call) {
             auto payload = payloadOf<VexelAgentInteractionPayload>(
                 call, call.method + " requires an interaction payload.");
             call.services.menuBar->requestInteraction(
                 payload, answeringRequest<VexelAgentInteractionResult>(call));
         }},
        {"vexelo_record_browser_interaction",
         [](MethodCall& call) {
             // Same payload and same request as vexelo_record_interaction. The two differ in the
             // name that the error for missing params carries.
             auto payload = payloadOf<VexelAgentInteractionPayload>(
                 call, call.method + " requires an interaction payload.");
             call.services.menuBar->requestInteraction(
                 payload, answeringRequest<VexelAgentInteractionResult>(call));
         }},
        {"vexelo_begin_post_recording",
         [](MethodCall& call) {
             call.answerValue((call.sessions().beginPostRecording(call.string("path"))));
         }},
        {"vexelo_update_post_recording",
         [](MethodCall& call) {
             // The job id and the stage are checked before the session manager is called, so a
             // malformed one changes nothing in the job.
             const Uuid job = call.uuid("jobId");
             const auto stage = stageNamed(call.string("stage"));
             if (!stage) throw VexelAgentError::invalidRequest("Unknown post-recording stage.");
             const std::string path = call.string("path");
             const std::string message = call.string("message");
             call.answerValue((call.sessions().updatePostRecording(path, job, *stage, message)));
         }},
        {"vexelo_fail_post_recording",
         [](MethodCall& call) {
             const std::string path = call.string("path");
             const Uuid job = call.uuid("jobId");
             const std::string message = call.string("message");
             call.answerValue((call.sessions().failPostRecording(path, job, message)));
         }},
        {"vexelo_process_post_recording",
         [](MethodCall& call) {
             // The envelope is checked and decoded ahead of the path and the job id, so when
             // several are wrong the envelope's error is the one the client sees.
             const auto envelope = call.raw("envelope");
             if (!envelope)
                 throw VexelAgentError::invalidRequest(
                     "vexelo_process_post_recording requires an envelope.");
             const auto session = decoded<AgentSessionEnvelope>(*envelope);
             const std::string path = call.string("path");
             const Uuid job = call.uuid("jobId");
             call.answerValue((call.sessions().processPostRecording(path, job, session)));
         }},
        {"vexelo_process_recorded_beats",
         [](MethodCall& call) {
             const std::string path = call.string("path");
             const Uuid job = call.uuid("jobId");
             call.answerValue((call.sessions().processRecordedBeats(path, job)));
         }},
        {"vexelo_present_project",
         [](MethodCall& call) {
             call.answerValue((call.sessions().presentProject(call.string("path"))));
         }},
        {"vexelo_undo",
         [](MethodCall& call) { call.answerValue((call.sessions().undo(call.string("target")))); }},
        {"vexelo_redo",
         [](MethodCall& call) { call.answerValue((call.sessions().redo(call.string("target")))); }},
        {"vexelo_save_project",
         [](MethodCall& call) {
             call.sessions().saveProject(call.string("target"),
                                         answering<VexelProjectSummary>(call));
         }},
        {"vexelo_transcribe",
         [](MethodCall& call) {
             const std::string target = call.string("target");
             // A client may name the run with "analysisID". That is the key under which
             // vexelo_analysis_progress and vexelo_cancel_analysis later ask for it.
             call.sessions().transcribe(target, call.flag("useCache", true),
                                        answering<VexelAnalysisResult>(call),
                                        call.optionalString("analysisID"));
         }},
        {"vexelo_run_redaction_ocr",
         [](MethodCall& call) {
             call.sessions().runRedactionOCR(call.string("target"),
                                             answering<VexelAnalysisResult>(call),
                                             call.optionalString("analysisID"));
         }},
        {"vexelo_run_smart_trim",
         [](MethodCall& call) {
             const std::string target = call.string("target");
             // A missing window size is passed on as absent, with no default chosen here. No
             // analysisID is read, unlike in the two analyses above.
             call.sessions().runSmartTrim(target,
                                          optionalNumberParameter("windowSize", call.members),
                                          answering<VexelAnalysisResult>(call));
         }},
        {"vexelo_run_filler_analysis",
         [](MethodCall& call) {
             call.answerValue(call.sessions().runFillerAnalysis(call.string("target")));
         }},
        {"vexelo_run_agent_pacing",
         [](MethodCall& call) {
             call.answerValue((call.sessions().runAgentPacing(call.string("target"))));
         }},
        {"vexelo_apply_agent_pacing",
         [](MethodCall& call) {
             call.answerValue((call.sessions().applyAgentPacing(call.string("target"))));
         }},
        {"vexelo_import_agent_session",
         [](MethodCall& call) {
             const auto envelope = call.raw("envelope");
             if (!envelope)
                 throw VexelAgentError::invalidRequest(
                     "vexelo_import_agent_session requires an envelope.");
             const auto session = decoded<AgentSessionEnvelope>(*envelope);
             call.answerValue((call.sessions().importAgentSession(call.string("target"), session)));
         }},
        {"vexelo_import_asset",
         [](MethodCall& call) {
             const std::string target = call.string("target");
             const std::string path = call.string("path");
             // Placing the asset on the canvas is the default; a client that wants the import
             // alone must send false.
             call.answerValue(
                 (call.sessions().importAsset(target, path, call.flag("placeOnCanvas", true))));
         }},
        {"vexelo_save_demo_script",
         [](MethodCall& call) {
             const auto script = call.raw("script");
             if (!script)
                 throw VexelAgentError::invalidRequest(
                     "vexelo_save_demo_script requires a script object.");
             const auto decodedScript = decoded<VexelDemoScript>(*script);
             call.answerValue(
                 (call.sessions().saveDemoScript(call.string("target"), decodedScript)));
         }},
        {"vexelo_get_frame_snapshot",
         [](MethodCall& call) {
             const std::string target = call.string("target");
             const double time = call.number("time");
             const std::string output = call.string("outputPath");
             // Both flags default to false, so replacing an existing file and staging for a copy
             // each have to be asked for.
             call.sessions().frameSnapshot(target, time, output, call.flag("overwrite", false),
                                           call.flag("stageForExternalCopy", false),
                                           answering<VexelFrameSnapshotResult>(call));
         }},
        {"vexelo_export_project",
         [](MethodCall& call) {
             // The settings stay optional and undecoded: exportProject gets the raw value, or
             // nothing when the key was left out.
             const auto settings = call.raw("settings");
             const std::string target = call.string("target");
             const std::string output = call.string("outputPath");
             call.sessions().exportProject(target, settings, output, call.flag("overwrite", false),
                                           call.flag("stageForExternalCopy", false),
                                           answering<VexelExportResult>(call),
                                           call.optionalString("exportID"));
         }},
        // Not tools of their own: VexelMCP follows an export it started under an id of its
        // choosing, for the client's progress and cancellation.
        {"vexelo_export_progress",
         [](MethodCall& call) {
             // An unknown id is no error. No progress gives running false and progress 0, while an
             // export at 0.4 gives running true and 0.4. A client must read "running" to tell an
             // export that has just begun from one that is not there.
             const auto progress = call.sessions().exportProgress(call.string("exportID"));
             call.answer(VexelJSONValue::object(
                 {{"running", VexelJSONValue::boolean(progress.has_value())},
                  {"progress", VexelJSONValue::number(progress.value_or(0))}}));
         }},
        {"vexelo_cancel_export",
         [](MethodCall& call) {
             // The flag is what cancelExport returned. When there was nothing to cancel, the
             // client gets "cancelled" false rather than an error.
             const bool running = call.sessions().cancelExport(call.string("exportID"));
             call.answer(VexelJSONValue::object({{"cancelled", VexelJSONValue::boolean(running)}}));
         }},
        // The same for a transcription or a secret scan VexelMCP started under an id of its own.
        {"vexelo_analysis_progress",
         [](MethodCall& call) {
             // Answers as the export does, with a status text besides. When there is no such
             // analysis the fraction is 0 and the status is empty.
             const auto progress = call.sessions().analysisProgress(call.string("analysisID"));
             call.answer(VexelJSONValue::object(
                 {{"running", VexelJSONValue::boolean(progress.has_value())},
                  {"progress", VexelJSONValue::number(progress ? progress->fraction : 0)},
                  {"status", VexelJSONValue::string(progress ? progress->status : "")}}));
         }},
        {"vexelo_cancel_analysis",
         [](MethodCall& call) {
             const bool running = call.sessions().cancelAnalysis(call.string("analysisID"));
             call.answer(VexelJSONValue::object({{"cancelled", VexelJSONValue::boolean(running)}}));
         }},
    };
    return table;
}

}  // namespace

// Taken from the table once, so a method added there is listed without further work. The list
// includes the entries marked above as no tools of their own and leaves out the "vexelo_ide_"
// names, which the table does not hold.
const std::vector<std::string>& agentMethodNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const auto& [name, method] : methodTable()) all.push_back(name);
        return all;
    }();
    return names;
}

namespace {

// The window a failed call met while it was still reading its package.
std::optional<std::string> openingWindowMet(const std::exception_ptr& error) {
    // A null pointer means the call succeeded, and it must be ruled out first because rethrowing a
    // null exception_ptr is undefined. Throwing the exception again and catching it by type is the
    // way to see what the pointer holds; other types count as no match.
    if (!error) return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const VexelProjectWindowOpening& opening) {
        return opening.targetID();
    } catch (...) {
        return std::nullopt;
    }
}

// The package a failed call met while its stopped take was being finished.
std::optional<std::filesystem::path> finishingTakeMet(const std::exception_ptr& error) {
    // Works as openingWindowMet does, for the other exception that makes a call wait, and gives
    // the package to wait for.
    if (!error) return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const VexelPackageTakeFinishing& finishing) {
        return finishing.package();
    } catch (...) {
        return std::nullopt;
    }
}

// Holding needs both parts: the session manager owns the held calls, and the registry is what an
// opening window is awaited on. With either missing this is null, and a call then runs at once and
// its errors go to the client as they are.
VexelAgentHeldCalls* heldCallsOf(const VexelAgentMethodServices& services) {
    return services.sessions && services.windows ? &services.sessions->heldCalls() : nullptr;
}

void runAgentMethod(const VexelAgentMethodServices& services, const std::string& method,
                    const std::optional<VexelJSONValue>& params, const VexelAgentCallTurn& turn,
                    VexelAgentDispatchCompletion completion);

// Copies the services, the name and the params, since the call runs again after the request that
// brought it has returned. It re-enters at runAgentMethod and not at dispatchAgentMethod, so it
// keeps the turn it is given instead of arriving a second time, and it can be held again if it
// meets another wait.
VexelAgentHeldCalls::Run rerunOf(const VexelAgentMethodServices& services,
                                 const std::string& method,
                                 const std::optional<VexelJSONValue>& params) {
    return [services, method, params](const VexelAgentCallTurn& turn,
                                      VexelAgentDispatchCompletion completion) {
        runAgentMethod(services, method, params, turn, std::move(completion));
    };
}

// The calls about the take and its setup: one that comes while a start is under way acts on
// the take that start makes, so it waits for it.
bool waitsForTheStart(const std::string& method) {
    // A name left out runs at once even during a start: vexelo_list_capture_sources does, and so
    // do the project methods. A new method that acts on the take belongs in this set.
    static const std::set<std::string> methods = {
        "vexelo_start_recording",    "vexelo_pause_recording",
        "vexelo_resume_recording",   "vexelo_stop_recording",
        "vexelo_bind_viewport",      "vexelo_mark_beat",
        "vexelo_record_interaction", "vexelo_record_browser_interaction",
        "vexelo_activate_window",    "vexelo_stage_window",
        "vexelo_stage_layout",       "vexelo_configure_recording",
    };
    return methods.count(method) > 0;
}

// Runs the call once the start under way has its take, within the call's wait; a start that
// gave up is the call's answer. A call whose client has gone by then is dropped.
void runAfterTheStart(const VexelAgentMethodServices& services, const std::string& method,
                      const std::optional<VexelJSONValue>& params, const VexelAgentCallTurn& turn,
                      VexelAgentDispatchCompletion completion) {
    // The timer and the start's callback share this one completion. Whichever runs first takes it
    // out with std::exchange and leaves an empty one, and the other finds it empty and returns, so
    // the client does not get two answers.
    auto waiting = std::make_shared<VexelAgentDispatchCompletion>(std::move(completion));
    // Rounded up to whole milliseconds, so 1.2 ms left becomes 2 ms. A deadline already past gives
    // zero or less, which the timer below raises to 0 so that it fires on the next pass of the
    // event loop.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(
        turn.deadline - std::chrono::steady_clock::now());
    // Without a turn (a call that came with no held calls) the wait has no bound of its own.
    if (turn.number != 0)
        QTimer::singleShot(std::max(left, std::chrono::milliseconds(0)), [waiting] {
            // Emptied before the caller is checked, so even when the client has gone the call is
            // settled and the start's callback will not run it later.
            const VexelAgentDispatchCompletion answer = std::exchange(*waiting, {});
            if (!answer || answer.callerHasGone()) return;
            answer({std::nullopt, std::make_exception_ptr(VexelAgentError::invalidRequest(
                                      "Vexelo is still starting the recording; ask again."))});
        });
    // The callback holds copies of all it needs, because this function returns at once and the
    // references it was given may be gone when the start ends.
    services.menuBar->whenStartEnds(
        [services, method, params, turn, waiting](std::exception_ptr failure) {
            VexelAgentDispatchCompletion answer = std::exchange(*waiting, {});
            if (!answer || answer.callerHasGone()) return;
            // A failed start ends the call here with the start's own message in the error; the
            // method itself is not run.
            if (failure)
                return answer({std::nullopt,
                               std::make_exception_ptr(VexelAgentError::invalidRequest(
                                   "The recording did not start: " + agentErrorMessage(failure)))});
            // Goes back through the front of runAgentMethod with the same turn. If yet another
            // start is under way by then, the call waits again, but against the deadline it
            // already had.
            runAgentMethod(services, method, params, turn, std::move(answer));
        });
}

void runAgentMethod(const VexelAgentMethodServices& services, const std::string& method,
                    const std::optional<VexelJSONValue>& params, const VexelAgentCallTurn& turn,
                    VexelAgentDispatchCompletion completion) {
    // Reruns pass through here too, so a call whose client left while it was held is dropped
    // before it can change anything.
    if (completion.callerHasGone()) return;
    // Comes before the completion is wrapped below. The waiting call thus carries the client's own
    // completion, and the wrapping is done when it comes back here.
    if (services.menuBar && services.menuBar->isStartingRecording() && waitsForTheStart(method))
        return runAfterTheStart(services, method, params, turn, std::move(completion));
    // A call that met a window still reading its package runs again once the window has its
    // store, and one that met a stopped take still being finished once it has finished: both are
    // waited for on the event loop, never on it. Only a call that did nothing yet meets one; one
    // that changed something answers for itself.
    if (heldCallsOf(services)) {
        // The original is kept under its own name because completion is about to be replaced by a
        // wrapper, and the wrapper needs the original to answer with.
        const VexelAgentDispatchCompletion answer = completion;
        // The handler sees just this wrapper, so an error reaches it whether the handler threw it
        // or a callback reported it later. Two kinds of error put the call on hold with the
        // original answer and a rerun; other outcomes go to the client.
        completion = VexelAgentDispatchCompletion(
            [services, method, params, turn, answer](VexelAgentDispatchOutcome outcome) {
                // Asked for again instead of captured. It cannot be null here, since the copied
                // services hold the same pointers that passed the test above.
                VexelAgentHeldCalls& held = *heldCallsOf(services);
                if (const std::optional<std::string> opening = openingWindowMet(outcome.error))
                    return held.holdUntilOpened(*services.windows, *opening, turn, answer,
                                                rerunOf(services, method, params));
                if (const auto finishing = finishingTakeMet(outcome.error))
                    return held.holdUntilTakeFinished(*finishing, turn, answer,
                                                      rerunOf(services, method, params));
                answer(std::move(outcome));
            },
            answer.caller());
    }
    // The members start empty and are filled only from an object. Params of another shape, such as
    // an array, are still seen by handlers that decode the whole value.
    MethodCall call{services, method, params, {}, std::move(completion)};
    if (params && params->isObject()) call.members = params->members();
    try {
        // Built once from the table, for lookup by name. If a name stood in the table twice, the
        // map would keep the first entry.
        static const std::map<std::string, Method> byName(methodTable().begin(),
                                                          methodTable().end());
        // The table is asked before the prefix, so an entry there would win over the IDE route.
        // Names that match neither are refused below.
        if (const auto found = byName.find(method); found != byName.end())
            return found->second(call);
        if (method.starts_with("vexelo_ide_")) return runEditorMethod(call);
        throw VexelAgentError::invalidRequest("Unknown Vexelo agent method '" + method + "'.");
    } catch (...) {
        // Catches what a handler throws before it returns, including bad parameters and unknown
        // names. The error goes through the wrapped completion, so an exception about an opening
        // window or an unfinished take leads to a hold here as well.
        call.fail(std::current_exception());
    }
}

}  // namespace

// The way in for new requests. The completion may be called before this returns or much later, and
// not at all if the client has gone.
void dispatchAgentMethod(const VexelAgentMethodServices& services, const std::string& method,
                         const std::optional<VexelJSONValue>& params,
                         VexelAgentDispatchCompletion completion) {
    VexelAgentHeldCalls* held = heldCallsOf(services);
    // The turn is taken once, on arrival, and handed along through later waits. Without held calls
    // a default turn stands in for it, and runAfterTheStart sets no timer for a turn numbered 0.
    const VexelAgentCallTurn turn = held ? held->arrive() : VexelAgentCallTurn{};
    // Calls that came before and may run now go first.
    if (held && held->queueBehindReleased(turn, completion, rerunOf(services, method, params)))
        return;
    // Reached when the call was not queued. The completion was passed to the queue without a move,
    // so it can be given away here.
    runAgentMethod(services, method, params, turn, std::move(completion));
}

}  // namespace vexelo

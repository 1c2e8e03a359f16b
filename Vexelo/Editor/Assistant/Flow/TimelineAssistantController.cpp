/*
 * Runs the assistant conversation of one editor. A prompt goes through send() to a local reply or
 * a planner call, the outcome returns through planned(), and the reply's drafts are then applied,
 * dismissed or undone. The public methods mostly pass to Impl, which holds the conversation state
 * and reaches the project through the store and the rest of the editor through the ports. Deferred
 * work locks `lifetime` before touching Impl, and a planner outcome must also carry the current
 * request generation. Changes are announced through changed(), which refreshes the activity before
 * calling the listener.
 */
#include "Vexelo/Editor/Assistant/Flow/TimelineAssistantController.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <unordered_map>

#include "Vexelo/Automation/Passes/TimelineSmartEditPass.h"
#include "Vexelo/Automation/Planning/PerformancePolicy.h"
#include "Vexelo/Editor/Assistant/Client/TimelineAssistantPlannerClient.h"
#include "Vexelo/Editor/Assistant/Flow/TimelineAssistantActionApplication.h"
#include "Vexelo/Editor/Assistant/Flow/TimelineAssistantAttachments.h"
#include "Vexelo/Editor/Assistant/Flow/TimelineAssistantComposer.h"
#include "Vexelo/Editor/Assistant/Flow/TimelineAssistantRequestFlow.h"
#include "Vexelo/Editor/Assistant/Flow/TimelineAssistantTimers.h"
#include "Vexelo/Editor/Assistant/TimelineAssistantActionValidation.h"
#include "Vexelo/Editor/Assistant/TimelineAssistantContext.h"
#include "Vexelo/Editor/Assistant/TimelineAssistantEditPlans.h"
#include "Vexelo/Editor/Assistant/TimelineAssistantLocalResolution.h"
#include "Vexelo/Editor/Assistant/TimelineAssistantPanelActions.h"
#include "Vexelo/Editor/Assistant/TimelineAssistantText.h"
#include "Vexelo/Editor/Session/EditorContext.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Foundation/ExceptionText.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Foundation/UTF8.h"
#include "Vexelo/TimelineEditor/Audio/TimelineAudioWaveform.h"
#include "Vexelo/TimelineEditor/Import/TimelineVisualAssetImport.h"
#include "Vexelo/TimelineEditor/Passes/TimelineAnalysisPasses.h"

namespace vexelo {

namespace {

using Kind = TimelineAssistantActionKind;
using AssistantMessageState = TimelineAssistantMessageState;

constexpr std::chrono::milliseconds progressInterval{2400};

// The smart-edit pass over the store's own waveforms, with the balanced policy's window.
class StoreSmartEditEnvironment final : public TimelineSmartEditEnvironment {
public:
    // Keeps a reference to the store, so the store must outlive the pass that uses this
    // environment.
    explicit StoreSmartEditEnvironment(TimelineEditorStore& store)
        : m_store(store), m_policy(policy(PerformanceMode::balanced)) {}
    void loadAudioWaveforms(const std::string&,
                            std::function<void(std::exception_ptr)> done) override {
        // The loader's argument is dropped and `done` gets a null exception pointer, because the
        // waveforms are read from the store through audioWaveforms().
        vexelo::loadAudioWaveforms(m_store, m_policy.waveformBinsPerSecond,
                                   [done = std::move(done)](const auto&) { done(nullptr); });
    }
    AudioWaveformDictionary audioWaveforms() const override { return m_store.audioWaveforms(); }
    double smartEditWindowSize() const override { return m_policy.smartEditWindowSize; }
    // Seconds on the steady clock, which does not jump when the system time is set. Only
    // differences between two readings mean anything.
    double now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

private:
    TimelineEditorStore& m_store;
    PerformancePolicy m_policy;
};

// Wraps the planner call as the task type that the assistant state stores, so stopping needs no
// knowledge of the client.
class PlanningTask final : public TimelineAssistantTask {
public:
    explicit PlanningTask(std::shared_ptr<TimelineAssistantPlannerCall> call)
        : m_call(std::move(call)) {}
    void cancel() override {
        // A null call is allowed and makes cancel do nothing.
        if (m_call) m_call->cancel();
    }

private:
    std::shared_ptr<TimelineAssistantPlannerCall> m_call;
};

struct SuggestionPassReply {
    // Starts with a space and is singular, because replyToPass writes it straight after the count
    // and adds the "s" itself.
    const char* noun;
    const char* nothingFound;
};

// Picks the wording by draft kind. Kinds without a case of their own, smart trim among them, get
// the general smart-edit wording.
SuggestionPassReply suggestionPassReply(Kind kind) {
    switch (kind) {
        case Kind::suggestSpeedUpTyping:
            return {" typing speed-up suggestion",
                    "I did not find any silent typing stretches worth speeding up in the current "
                    "timeline."};
        case Kind::suggestFillerCuts:
            return {" filler-word cut suggestion",
                    "I did not find any filler-word cuts in the current transcript."};
        default:
            return {" smart edit suggestion",
                    "I did not find any smart trim suggestions in the current timeline."};
    }
}

TimelineAssistantMessage assistantMessage(std::string text, AssistantMessageState state) {
    TimelineAssistantMessage message;
    message.role = TimelineAssistantRole::assistant;
    message.text = std::move(text);
    message.state = state;
    return message;
}

}  // namespace

// Holds all of the controller's state and does its work. It is itself the
// TimelineSmartEditReplying passed to reportSmartEditResult, so the result of a pass can mark a
// draft and add a message here.
struct TimelineAssistantController::Impl : TimelineSmartEditReplying {
    EditorContext& context;
    TimelineEditorStore& store;
    TimelineAssistantControllerPorts ports;
    // Optional callbacks and replacements from the owner. Most are tested before use; `timers` is
    // filled in by the constructor and is used without a test afterwards.
    std::unique_ptr<TimelineAssistantPlannerClient> ownClient;
    // Points either to ownClient or to the shared client, so cleanup must go through ownClient and
    // not through this pointer.
    TimelineAssistantPlannerClient* client = nullptr;
    std::filesystem::path attachmentFolder;
    // Declared before `smartEdit`, which is built on it, so that it is destroyed after the pass.
    std::shared_ptr<TimelineSmartEditEnvironment> smartEditEnvironment;
    std::unique_ptr<TimelineSmartEditPass> smartEdit;
    std::optional<double> lastSmartEditAnalysisDurationMs;
    // Declared after `smartEdit`, so the subscription ends before the pass it listens to is
    // destroyed.
    Subscription smartEditSubscription;
    Subscription storeSubscription;
    // Kept apart from the pass because runFillerCuts also sets and clears it without using the
    // pass. refreshActivity copies it into the activity.
    std::optional<std::string> smartEditError;

    TimelineAssistantState state;
    TimelineAssistantActivity activity;
    std::function<void()> changedHandler;
    // The request that may still change the conversation; older ones end silently.
    std::uint64_t requestGeneration = 0;
    // Copies this window made and has not removed yet.
    std::set<std::string> attachmentCopies;
    // The draft the running smart-edit pass answers for.
    Uuid passMessageID;
    Uuid passActionID;
    // Where each reply's applied plan sits in the undo history: the depth its step made and the
    // revision of the project that step restores.
    struct AppliedPlanEdit {
        std::size_t depth = 0;
        int revisionBefore = 0;
    };
    std::unordered_map<Uuid, AppliedPlanEdit> appliedPlanEdits;
    // A transcription a draft started: the draft is applied once it has run, and a failure is
    // told in the conversation, where it happened.
    struct PendingTranscription {
        Uuid messageID;
        Uuid actionID;
        // True for a transcribe draft, which is done once the transcription succeeds. False for a
        // filler-cut draft, which needs the words first and still has its own analysis to run.
        bool marksApplied = false;
    };
    std::optional<PendingTranscription> pendingTranscription;
    // Callbacks hold it weakly to tell whether the controller still exists.
    std::shared_ptr<Impl*> lifetime = std::make_shared<Impl*>(this);

    // Fills in what the ports leave out, and in this order: the environment must exist before
    // makeSmartEditPass, and the pass before the first refreshActivity, which reads its state.
    Impl(EditorContext& context, TimelineAssistantControllerPorts givenPorts)
        : context(context), store(context.store), ports(std::move(givenPorts)) {
        if (ports.plannerTransport) {
            ownClient = std::make_unique<TimelineAssistantPlannerClient>(ports.plannerTransport);
            client = ownClient.get();
        } else {
            client = &TimelineAssistantPlannerClient::shared();
        }
        if (!ports.timers) ports.timers = makeQtAssistantTimers();
        attachmentFolder = ports.attachmentFolder.empty() ? defaultAssistantAttachmentFolder()
                                                          : ports.attachmentFolder;
        smartEditEnvironment = ports.smartEditEnvironment
                                   ? ports.smartEditEnvironment
                                   : std::make_shared<StoreSmartEditEnvironment>(store);
        makeSmartEditPass();
        // Whether a reply's edit can be undone depends on the history, so an edit made anywhere in
        // the editor has to refresh the listener too.
        storeSubscription = store.subscribe([this](const TimelineEditorStoreChanges& changes) {
            if (changes.contains(TimelineEditorStoreProperty::undoStack) ||
                changes.contains(TimelineEditorStoreProperty::redoStack))
                changed();
        });
        refreshActivity();
    }

    ~Impl() override {
        // Released first, so a callback that fires inside the cancel below finds the lifetime gone
        // and does not enter a half-destroyed object.
        lifetime.reset();
        if (state.planningTask) state.planningTask->cancel();
        state.stopProgressRotation();
        // Removes copies still registered here, such as pictures attached but not sent. The error
        // code overload is used because a destructor must not throw.
        for (const auto& copy : attachmentCopies) {
            std::error_code error;
            std::filesystem::remove(copy, error);
        }
    }

    // ---- Shared steps

    void changed() {
        // Refreshed before the handler runs, so a listener that reads assistantActivity() sees the
        // values belonging to this change.
        refreshActivity();
        if (changedHandler) changedHandler();
    }

    // Builds the activity anew: the editor's part comes from the port, then the pass's progress
    // and the kept error are laid over it. It does not notify, so callers can read the fresh
    // values before changed().
    void refreshActivity() {
        TimelineAssistantActivity now =
            ports.editorActivity ? ports.editorActivity() : TimelineAssistantActivity{};
        if (smartEdit) {
            const auto& pass = smartEdit->state();
            now.smartEditIsAnalyzing = pass.smartEditIsAnalyzing;
            now.smartEditProgress = pass.smartEditProgress;
            now.smartEditStatus = pass.smartEditStatus;
        }
        now.smartEditError = smartEditError;
        activity = std::move(now);
    }

    // Replaces the pass with a fresh one, which is also how stop() gets rid of a running analysis.
    // Without analyses in the context there is no pass, and the code that uses `smartEdit` has to
    // test for null.
    void makeSmartEditPass() {
        // Dropped before the pass, so the old pass cannot call back while it is being destroyed.
        smartEditSubscription = {};
        smartEdit.reset();
        if (!context.analyses) return;
        smartEdit =
            std::make_unique<TimelineSmartEditPass>(*context.analyses, *smartEditEnvironment);
        smartEditSubscription = smartEdit->subscribe([this] {
            smartEditError = smartEdit->state().smartEditError;
            // Kept here: a pass started while another runs is made anew.
            if (smartEdit->state().lastSmartEditAnalysisDurationMs)
                lastSmartEditAnalysisDurationMs =
                    smartEdit->state().lastSmartEditAnalysisDurationMs;
            changed();
        });
    }

    // Single way to change the editor state: the port, when given, decides how the change is made;
    // otherwise it is made directly on the context.
    void updateEditorState(const std::function<void(TimelineEditorState&)>& change) {
        if (ports.updateEditorState)
            ports.updateEditorState(change);
        else
            change(context.state);
    }

    void openPanel() {
        updateEditorState([](TimelineEditorState& s) { s.isAssistantPanelOpen = true; });
    }

    // Posts work to run after the current call. The work may hold a raw Impl pointer, since it is
    // skipped once the lifetime has ended.
    void later(std::function<void()> work) {
        std::weak_ptr<Impl*> alive = lifetime;
        ports.timers->post([alive, work = std::move(work)] {
            if (alive.lock()) work();
        });
    }

    // Deletes the file and also forgets its path, so the destructor does not try it again.
    void removeCopy(const TimelineAssistantPlannerAttachment& attachment) {
        removeAssistantAttachmentCopy(attachment, attachmentFolder);
        if (attachment.localPath) attachmentCopies.erase(*attachment.localPath);
    }

    void removeCopies(const std::vector<TimelineAssistantPlannerAttachment>& attachments) {
        for (const auto& attachment : attachments) removeCopy(attachment);
    }

    // The pointer leads into the messages vector and is invalid after any message is added, so use
    // it before appending.
    TimelineAssistantMessage* findMessage(const Uuid& id) {
        const auto found = std::find_if(state.messages.begin(), state.messages.end(),
                                        [&](const auto& m) { return m.id == id; });
        return found == state.messages.end() ? nullptr : &*found;
    }

    // Puts `message` where the loading reply stands, or at the end.
    void replaceLoadingMessage(TimelineAssistantMessage message) {
        // The whole message is overwritten, id included. The reply therefore keeps its own id, the
        // one under which planned() recorded its edit. A loading id whose message is gone falls
        // through to the append.
        if (state.loadingMessageID)
            if (auto* loading = findMessage(*state.loadingMessageID)) {
                *loading = std::move(message);
                return;
            }
        state.messages.push_back(std::move(message));
    }

    // ---- TimelineSmartEditReplying, for the pass of the draft in passMessageID/passActionID

    void markAssistantActionApplied() override {
        // Relies on replyToPass having stored the ids of the draft being answered.
        state.markActionApplied(passMessageID, passActionID);
    }
    // Anything that is not an error is shown as a suggestion.
    void appendAssistantMessage(MessageState replyState, const std::string& text) override {
        state.appendMessage(text, replyState == MessageState::error
                                      ? AssistantMessageState::error
                                      : AssistantMessageState::suggestion);
    }

    void replyToPass(const TimelineAnalysisOutcome<std::int64_t>& outcome, const Uuid& messageID,
                     const Uuid& actionID, Kind kind) {
        // Set before reportSmartEditResult, which may call markAssistantActionApplied on this
        // object and gets no ids of its own.
        passMessageID = messageID;
        passActionID = actionID;
        const SuggestionPassReply reply = suggestionPassReply(kind);
        reportSmartEditResult(
            outcome, *this,
            [noun = std::string(reply.noun)](std::int64_t count) {
                // The suggestions card is below the conversation.
                return fmt::format("I found {}{}{}. Review {} below, under Reviewable Suggestions.",
                                   count, noun, count == 1 ? "" : "s", count == 1 ? "it" : "them");
            },
            reply.nothingFound);
        changed();
    }

    // ---- The request flow

    void send() {
        // Copied into a string because the draft prompt it is taken from is cleared further down.
        // The attachments are copied for the same reason.
        const std::string prompt(assistantTrimmed(state.draftPrompt));
        std::vector<TimelineAssistantPlannerAttachment> attachments = state.imageAttachments;
        std::string sent = prompt;
        if (sent.empty()) {
            if (attachments.empty()) return;
            sent = assistantImageOnlyPrompt;
        }
        // A request still running is given up first, as a stop would.
        if (state.planningTask) endRunningRequest();
        auto pending = assistantPendingClarification(state.messages);
        // Set before the local reply is tried, so each way out must clear it: the local branch
        // does so at once, a planner request through finish() or endRunningRequest().
        state.isSending = true;
        TimelineAssistantMessage user;
        user.role = TimelineAssistantRole::user;
        user.text = sent;
        state.messages.push_back(std::move(user));
        state.draftPrompt.clear();
        state.imageAttachments.clear();
        state.attachmentError.reset();

        // A request answered locally makes no planner call and shows no loading reply. Its
        // pictures are still imported, as with an answered request.
        if (auto local = localAssistantReply(sent, state.messages, store)) {
            state.messages.push_back(std::move(*local));
            state.isSending = false;
            importAttachments(std::move(attachments));
            changed();
            return;
        }

        // Taken after the user's message was added and before the loading reply is, so the turns
        // cover the new prompt but not the placeholder text.
        const auto turns = assistantConversationTurns(state.messages);
        const TimelineAssistantPlannerContext plannerContext =
            assistantPlannerContext(store.project());
        timelineAssistantLogger().info(
            "planner_request prompt_length={} selection={} conversation_turns={} "
            "has_pending_clarification={}",
            userPerceivedLength(sent), assistantSelectionLabel(store.project()), turns.size(),
            pending.has_value());
        // The same id goes to the state, the message and the rotation, which is how the
        // placeholder is found again when the answer arrives or the text changes.
        const Uuid loadingID = Uuid::random();
        state.loadingMessageID = loadingID;
        const auto texts = assistantProgressMessages(sent, plannerContext);
        TimelineAssistantMessage loading =
            assistantMessage(texts[0], AssistantMessageState::loading);
        loading.id = loadingID;
        state.messages.push_back(std::move(loading));
        startProgressRotation(texts, loadingID);

        // Captured by the callback and compared in planned(). If request 4 is stopped, the counter
        // moves to 5 and the late outcome of 4 no longer matches.
        const std::uint64_t generation = ++requestGeneration;
        std::weak_ptr<Impl*> alive = lifetime;
        auto call =
            client->plan(sent, plannerContext, turns, pending, attachments,
                         [alive, generation, attachments](TimelineAssistantPlanOutcome outcome) {
                             const auto impl = alive.lock();
                             if (!impl) return;
                             (**impl).planned(generation, std::move(outcome), attachments);
                         });
        state.planningTask = std::make_shared<PlanningTask>(std::move(call));
        changed();
    }

    void planned(std::uint64_t generation, TimelineAssistantPlanOutcome outcome,
                 std::vector<TimelineAssistantPlannerAttachment> attachments) {
        // Stopped, or replaced by a newer request: the conversation is no longer this one's.
        if (generation != requestGeneration) {
            // An ended request still owns its copies, and this is where they are given up.
            removeCopies(attachments);
            return;
        }
        TimelineAssistantMessage reply;
        std::optional<std::string> failureReason;
        bool answered = false;
        const auto fail = [&](const TimelineAssistantFailedPlan& failed) {
            reply = assistantMessage(failed.replyText, AssistantMessageState::error);
            reply.state = failed.state;
            failureReason = failed.failureReason;
        };
        // The outcome is one of three: a response, a planner error, or a transport error. The last
        // branch uses std::get, so a fourth alternative would need a branch of its own, or it
        // would throw there.
        if (auto* response = std::get_if<TimelineAssistantPlannerResponse>(&outcome)) {
            timelineAssistantLogger().info(
                "planner_response action_count={} clarification={} unsupported={}",
                response->actions.size(), response->needsClarification,
                response->unsupportedReasons.size());
            try {
                // Marked before the reply is made, because making it may edit the project.
                // Comparing the history afterwards tells whether there is a step to offer for
                // undo.
                const AppliedPlanEdit before = historyMark();
                reply = assistantReplyMessage(*response, store);
                recordAppliedPlan(reply.id, before);
                answered = true;
            } catch (const std::exception& error) {
                // An exception while the reply is built counts as a failed request: `answered`
                // stays false and the pictures are not imported.
                fail(assistantReplyFailure(error));
            }
        } else if (auto* error = std::get_if<TimelineAssistantPlannerError>(&outcome)) {
            fail(assistantPlannerFailure(*error));
        } else {
            fail(assistantTransportFailure(
                std::get<TimelineAssistantPlannerTransportError>(outcome)));
        }
        // The reply takes its place before the import starts, so an import error is added below
        // the reply it belongs to.
        finish(std::move(reply), failureReason);
        if (answered)
            importAttachments(std::move(attachments));
        else
            removeCopies(attachments);
        changed();
    }

    // Ends a request in the conversation: the rotation stops, the reply replaces the placeholder,
    // and the sending flags are cleared. A failure is reported as a usage event only when there is
    // both a reason and a port for it.
    void finish(TimelineAssistantMessage reply, const std::optional<std::string>& failureReason) {
        state.stopProgressRotation();
        if (failureReason && ports.trackUsageEvent)
            ports.trackUsageEvent(assistantFailureEvent, *failureReason);
        // Must come before loadingMessageID is reset, because the placeholder is found by that id.
        replaceLoadingMessage(std::move(reply));
        state.loadingMessageID.reset();
        state.isSending = false;
        state.planningTask.reset();
    }

    void startProgressRotation(const std::array<std::string, 3>& texts, const Uuid& loadingID) {
        // At most one rotation runs; an earlier one would go on writing for a placeholder that is
        // no longer current.
        state.stopProgressRotation();
        std::weak_ptr<Impl*> alive = lifetime;
        // Starts at 1 because send() already shows text 0. With a tick every 2.4 seconds the texts
        // go 1, 2, 0, 1 and so on. The counter is shared so that it survives from one tick to the
        // next.
        auto index = std::make_shared<std::size_t>(1);
        state.loadingMessageTask =
            ports.timers->repeat(progressInterval, [alive, texts, loadingID, index] {
                const auto impl = alive.lock();
                if (!impl) return;
                (**impl).updateLoadingMessage(loadingID, texts[*index % texts.size()]);
                ++*index;
            });
    }

    void updateLoadingMessage(const Uuid& loadingID, const std::string& text) {
        // A tick for an older request, or one after the reply arrived, changes nothing. Without
        // both tests it could write progress text over a finished reply.
        if (state.loadingMessageID != loadingID) return;
        auto* message = findMessage(loadingID);
        if (!message || message->state != AssistantMessageState::loading) return;
        message->text = text;
        changed();
    }

    // The pictures of a request that came back go into the project's library; the copies are
    // no longer needed once the package holds its own.
    void importAttachments(std::vector<TimelineAssistantPlannerAttachment> attachments) {
        // Attachments without a local path have no file to import and are skipped; if none has
        // one, nothing happens at all.
        std::vector<std::filesystem::path> files;
        for (const auto& attachment : attachments)
            if (attachment.localPath) files.emplace_back(*attachment.localPath);
        if (files.empty()) return;
        // The context's executor comes first, then the store's. With neither, the import runs
        // inline and the caller announces the change.
        const auto executor = context.taskExecutor ? context.taskExecutor : store.taskExecutor();
        if (!executor) {
            finishImport(copyVisualAssetsIntoPackage(store.project().packageURL, files,
                                                     ports.pictureDrawingCheck),
                         attachments);
            return;
        }
        // Everything the background step needs, the package location included, is read here and
        // carried by value, so that step does not touch the store or this object.
        std::weak_ptr<Impl*> alive = lifetime;
        executor->runInBackground([executor, alive, attachments = std::move(attachments),
                                   files = std::move(files),
                                   packageURL = store.project().packageURL,
                                   drawable = ports.pictureDrawingCheck]() mutable {
            auto copies = std::make_shared<VisualAssetCopies>(
                copyVisualAssetsIntoPackage(packageURL, files, drawable));
            // Back on the store thread for the edit itself. If the controller is gone by then,
            // nothing is added to the project.
            executor->runOnStoreThread([alive, copies, attachments = std::move(attachments)] {
                if (const auto impl = alive.lock()) {
                    (**impl).finishImport(*copies, attachments);
                    (**impl).changed();
                }
            });
        });
    }

    void finishImport(const VisualAssetCopies& copies,
                      const std::vector<TimelineAssistantPlannerAttachment>& attachments) {
        try {
            addCopiedVisualAssets(store, copies, false);
        } catch (const std::exception& error) {
            timelineAssistantLogger().error("attachment_import_failed {}", error.what());
            state.appendMessage(
                std::string("The attached image could not be added to the project's media.\n\n") +
                    error.what(),
                AssistantMessageState::error);
        }
        // Reached after success and failure alike, so a failed import does not keep the attached
        // copies.
        removeCopies(attachments);
    }

    // The running request ends here: whatever its call still hears (a cancel may be heard at
    // once, inside `cancel`), it ends silently, and its loading reply says it stopped.
    void endRunningRequest() {
        ++requestGeneration;
        if (state.planningTask) state.planningTask->cancel();
        state.planningTask.reset();
        state.stopProgressRotation();
        state.isSending = false;
        // Needs loadingMessageID, so the reset comes after it. With no placeholder in the
        // conversation, the stopped message is added at the end.
        replaceLoadingMessage(assistantStoppedMessage());
        state.loadingMessageID.reset();
    }

    // Stops all that the assistant may have running: the planner request, the smart-edit pass and
    // the transcription.
    void stop() {
        endRunningRequest();
        // Replaced only while an analysis runs, so the state of a finished pass is kept.
        if (smartEdit && smartEdit->state().hasSmartEditAnalysisTask) makeSmartEditPass();
        if (ports.cancelSubtitleTranscription) ports.cancelSubtitleTranscription();
        changed();
    }

    // ---- Applying drafts

    AppliedPlanEdit historyMark() const {
        // The undo depth and project revision at this moment. Take it directly before a plan is
        // applied and hand it to recordAppliedPlan.
        return {store.undoStack().size(), store.project().revision};
    }

    // After a plan was applied: its step, when it made one, is the newest of the history.
    void recordAppliedPlan(const Uuid& messageID, const AppliedPlanEdit& before) {
        const auto& undo = store.undoStack();
        // An unchanged revision means the plan made no edit, so there is nothing to undo.
        if (undo.empty() || store.project().revision == before.revisionBefore) return;
        // The newest step must restore exactly the revision from before the plan. With revision 7
        // before, and a newest step that holds 7 as entry 3, the record is depth 3 and revision 7.
        // If that step holds another revision, one undo would not take back the plan, and nothing
        // is recorded.
        if (undo.back().revision != before.revisionBefore) return;
        appliedPlanEdits[messageID] = {undo.size(), before.revisionBefore};
    }

    // Returns the reason why the reply's edit cannot be undone now, or nothing when it can.
    std::optional<std::string> undoBlocker(const Uuid& messageID) const {
        const auto found = appliedPlanEdits.find(messageID);
        if (found == appliedPlanEdits.end())
            return "This reply's edit is no longer in the undo history.";
        const auto& undo = store.undoStack();
        const auto [depth, revisionBefore] = found->second;
        // The size test comes first to keep the index in range; depth is at least 1, as an empty
        // stack is not recorded. For a plan at depth 3 whose step is still there, size 3 allows
        // the undo and size 5 means later edits. Size 2 means it was already undone.
        if (undo.size() >= depth && undo[depth - 1].revision == revisionBefore) {
            if (undo.size() == depth) return std::nullopt;
            return "Later edits sit on top of this one. Undo them first.";
        }
        return "This reply's edit was already undone.";
    }

    void undoPlan(const Uuid& messageID) {
        // Checked again here, because the history may have moved since the button was shown, and
        // undo() would then take back some other edit.
        if (undoBlocker(messageID)) return;
        // The playhead stays where the user has it: the step would put it back to where it was
        // before the plan, away from the time the readout shows.
        const double playhead = store.project().playhead;
        store.undo();
        // Must follow the undo, which restores the older project together with its playhead.
        store.apply(TimelineEditOperation::SetPlayhead{playhead});
        changed();
    }

    void apply(const Uuid& messageID, const Uuid& actionID) {
        auto* message = findMessage(messageID);
        if (!message) return;
        const auto found = std::find_if(message->actions.begin(), message->actions.end(),
                                        [&](const auto& d) { return d.id == actionID; });
        if (found == message->actions.end()) return;
        // A copy, not a reference: the steps below add messages, which can move the vector that
        // holds this draft.
        const TimelineAssistantActionDraft draft = *found;

        // Checked against the project as it is now, since edits made after the reply can make a
        // draft invalid. A blocked draft changes nothing and all its reasons appear in one
        // message, a line each.
        const TimelineAssistantActionIssue issue = assistantActionIssue(draft, store);
        if (!issue.blocking.empty()) {
            timelineAssistantLogger().error("apply_blocked kind={}", rawValue(draft.kind));
            state.appendMessage(fmt::format("{}", fmt::join(issue.blocking, "\n")),
                                AssistantMessageState::error);
            changed();
            return;
        }

        // Stays true for drafts that are finished when the switch ends. Cases that finish later,
        // or leave the marking to others, set it to false.
        bool markNow = true;
        switch (draft.kind) {
            case Kind::undo:
                store.undo();
                break;
            case Kind::redo:
                store.redo();
                break;
            case Kind::editPlan: {
                const AppliedPlanEdit before = historyMark();
                applyAssistantEditPlanDraft(state, messageID, draft, store);
                recordAppliedPlan(messageID, before);
                // The plan helper was given the state and the message id, so the common marking
                // below is left out.
                markNow = false;
                break;
            }
            case Kind::suggestSmartTrim:
            case Kind::suggestSpeedUpTyping:
                openPanel();
                startSmartEdit(messageID, draft);
                // The draft is marked when the pass reports its result through replyToPass, not
                // when it starts.
                markNow = false;
                break;
            case Kind::suggestFillerCuts:
                openPanel();
                runFillerCuts(messageID, draft);
                markNow = false;
                break;
            case Kind::transcribeSubtitles:
                if (!ports.startSubtitleTranscription) break;
                if (const auto tab = assistantAppliedActionTab(draft.kind))
                    updateEditorState(
                        [tab](TimelineEditorState& s) { s.selectedInspectorTab = *tab; });
                // Stored before the start, so a port that reports back at once through
                // editorActivityChanged already finds the draft.
                pendingTranscription = PendingTranscription{messageID, draft.id, true};
                ports.startSubtitleTranscription();
                // The activity must show the transcription as running by the time the port
                // returns, because watchTranscription takes anything else as ended. One that
                // failed inside the start call is answered here right away.
                refreshActivity();
                watchTranscription();
                markNow = false;
                break;
            case Kind::runRedactionOCR:
                // False when the scan could not start, which keeps the draft open for another try.
                markNow = startRedactionScan();
                break;
            default:
                applyAssistantActionEdits(draft, store);
                break;
        }
        if (markNow) {
            if (const auto tab = assistantAppliedActionTab(draft.kind))
                updateEditorState([tab](TimelineEditorState& s) { s.selectedInspectorTab = *tab; });
            state.markActionApplied(messageID, draft.id);
        }
        changed();
    }

    // Once the transcription a draft started has ended: the draft applied, or the failure said.
    void watchTranscription() {
        // Does nothing while the transcription runs, so it can be called on every change of the
        // editor's activity.
        if (!pendingTranscription || activity.isTranscribingSubtitles) return;
        const PendingTranscription ended = *pendingTranscription;
        // Cleared before the answer is given, so one transcription is answered once.
        pendingTranscription.reset();
        if (activity.subtitleTranscriptionError) {
            state.appendMessage("The transcription failed, so nothing was applied.\n\n" +
                                    *activity.subtitleTranscriptionError,
                                AssistantMessageState::error);
            return;
        }
        if (ended.marksApplied) state.markActionApplied(ended.messageID, ended.actionID);
    }

    bool startRedactionScan() {
        if (!ports.startRedactionScan) return true;
        try {
            ports.startRedactionScan();
            return true;
        } catch (const std::exception& error) {
            // The port's exception becomes a message, and false tells apply() not to mark the
            // draft.
            state.appendMessage(error.what(), AssistantMessageState::error);
            return false;
        }
    }

    void startSmartEdit(const Uuid& messageID, const TimelineAssistantActionDraft& draft) {
        if (!smartEdit) {
            state.appendMessage(
                "The local suggestion pass failed.\n\nThis editor has no analyses to run.",
                AssistantMessageState::error);
            return;
        }
        TimelineSmartEditPass::Filter filter;
        // A typing draft counts speed-up suggestions only; a smart-trim draft takes every kind.
        if (draft.kind == Kind::suggestSpeedUpTyping)
            filter = [](const TimelineAutoEditSuggestion& s) {
                return s.kind == TimelineAutoEditSuggestionKind::speedUp;
            };
        else
            filter = [](const TimelineAutoEditSuggestion&) { return true; };
        std::weak_ptr<Impl*> alive = lifetime;
        smartEdit->startSmartEditPass(
            std::move(filter), [alive, messageID, actionID = draft.id,
                                kind = draft.kind](TimelineAnalysisOutcome<std::int64_t> outcome) {
                if (const auto impl = alive.lock())
                    (**impl).replyToPass(outcome, messageID, actionID, kind);
            });
    }

    void runFillerCuts(const Uuid& messageID, const TimelineAssistantActionDraft& draft) {
        if (store.project().transcriptWords.empty()) {
            if (ports.startSubtitleTranscription) {
                // The analysis is not run when this transcription ends. The draft stays open, and
                // applying it again then finds the words.
                pendingTranscription = PendingTranscription{messageID, draft.id, false};
                ports.startSubtitleTranscription();
            }
            state.appendMessage(
                "I need transcript words before suggesting filler cuts, so I started "
                "recorded-audio transcription in the background.",
                AssistantMessageState::suggestion);
            refreshActivity();
            watchTranscription();
            return;
        }
        // A failure stands in until the analysis has run, since the outcome needs a value from the
        // start.
        TimelineAnalysisOutcome<std::int64_t> outcome =
            TimelineAnalysisOutcome<std::int64_t>::failure(nullptr);
        try {
            // Thrown inside the try block so that missing analyses take the same path as a failing
            // one: the error is kept for the activity and told in the conversation.
            if (!context.analyses)
                throw TimelineAnalysisError(TimelineAnalysisError::Kind::invalidRequest,
                                            "This editor has no analyses to run.");
            // Runs directly and not through the pass, so the reply can be given as soon as it
            // returns.
            const auto suggestions = context.analyses->runFillerWordAnalysis();
            smartEditError.reset();
            outcome = TimelineAnalysisOutcome<std::int64_t>::success(
                static_cast<std::int64_t>(suggestions.size()));
        } catch (const std::exception&) {
            // The text goes to the activity and the exception itself to the reply. Both need
            // current_exception while the handler is still active.
            smartEditError = exceptionText(std::current_exception(), "An unknown error occurred.");
            outcome = TimelineAnalysisOutcome<std::int64_t>::failure(std::current_exception());
        }
        replyToPass(outcome, messageID, draft.id, draft.kind);
    }
};

TimelineAssistantController::TimelineAssistantController(EditorContext& context,
                                                         TimelineAssistantControllerPorts ports)
    : m_impl(std::make_unique<Impl>(context, std::move(ports))) {}

TimelineAssistantController::~TimelineAssistantController() = default;

// To be called when the editor's own work starts, moves on or ends. The activity is refreshed
// first because watchTranscription decides from it whether a transcription has ended.
void TimelineAssistantController::editorActivityChanged() {
    m_impl->refreshActivity();
    m_impl->watchTranscription();
    m_impl->changed();
}

// Cancels the request without raising the generation, unlike stop(). An outcome that the call
// still reports therefore goes through planned() and replaces the placeholder.
void TimelineAssistantController::editorDisappeared() {
    auto& state = m_impl->state;
    if (state.planningTask) state.planningTask->cancel();
    state.stopProgressRotation();
    m_impl->changed();
}

void TimelineAssistantController::setChangedHandler(std::function<void()> handler) {
    m_impl->changedHandler = std::move(handler);
}

const TimelineAssistantState& TimelineAssistantController::assistantState() const {
    return m_impl->state;
}

const TimelineAssistantActivity& TimelineAssistantController::assistantActivity() const {
    return m_impl->activity;
}

std::optional<TimelineAssistantCommandDefinition>
TimelineAssistantController::selectedAssistantTool() const {
    // The namespace is needed because this member hides the free function of the same name;
    // without it the call would not compile. The forwarding methods below do the same.
    return vexelo::selectedAssistantTool(m_impl->state);
}

std::optional<TimelineAssistantCommandDefinition>
TimelineAssistantController::activeAssistantCommand() const {
    return vexelo::activeAssistantCommand(m_impl->state);
}

std::vector<TimelineAssistantCommandDefinition>
TimelineAssistantController::assistantCommandSuggestions() const {
    return vexelo::assistantCommandSuggestions(m_impl->state);
}

bool TimelineAssistantController::isShowingAssistantCommandSuggestions() const {
    return vexelo::isShowingAssistantCommandSuggestions(m_impl->state);
}

bool TimelineAssistantController::canSendAssistantPrompt() const {
    return vexelo::canSendAssistantPrompt(m_impl->state);
}

// Covers the three kinds of running work that stop() ends, whether or not the assistant started
// them.
bool TimelineAssistantController::isAssistantBusy() const {
    const auto& activity = m_impl->activity;
    return m_impl->state.isSending || activity.smartEditIsAnalyzing ||
           activity.isTranscribingSubtitles;
}

std::optional<std::string> TimelineAssistantController::assistantEditUndoBlocker(
    const Uuid& messageID) const {
    return m_impl->undoBlocker(messageID);
}

void TimelineAssistantController::setAssistantDraftPrompt(std::string text) {
    m_impl->state.draftPrompt = std::move(text);
    m_impl->changed();
}

void TimelineAssistantController::setAssistantComposerFocused(bool focused) {
    m_impl->state.composerIsFocused = focused;
    m_impl->changed();
}

void TimelineAssistantController::setSelectedAssistantCommandSuggestionIndex(int index) {
    m_impl->state.selectedCommandSuggestionIndex = index;
    m_impl->changed();
}

void TimelineAssistantController::clearSelectedAssistantTool() {
    m_impl->state.selectedToolTrigger.reset();
    m_impl->changed();
}

void TimelineAssistantController::setAssistantActionPickerPresented(bool presented) {
    m_impl->state.isActionPickerPresented = presented;
    m_impl->changed();
}

void TimelineAssistantController::submitAssistantComposer() {
    auto& state = m_impl->state;
    // Composed before the tool is cleared, because the trigger is part of the prompt. With the
    // tool "/abc" and the text "x", the draft becomes "/abc x", and send() takes it from there.
    const std::string prompt = composedAssistantPrompt(state);
    if (prompt.empty() && state.imageAttachments.empty()) return;
    state.selectedToolTrigger.reset();
    state.draftPrompt = prompt;
    sendAssistantRequest();
}

void TimelineAssistantController::sendAssistantRequest() {
    m_impl->send();
}

std::optional<double> TimelineAssistantController::lastSmartEditAnalysisDurationMs() const {
    return m_impl->lastSmartEditAnalysisDurationMs;
}

void TimelineAssistantController::stopAssistantRequest() {
    m_impl->stop();
}

// Selects the tool and leaves only its argument in the text, since composedAssistantPrompt puts
// the trigger back when the prompt is sent.
void TimelineAssistantController::chooseAssistantTool(
    const TimelineAssistantCommandDefinition& definition) {
    auto& state = m_impl->state;
    state.selectedToolTrigger = definition.trigger;
    state.draftPrompt = assistantCommandArgument(definition.prefill);
    // The focus is set in a later step, after the change announced below, and only if the
    // controller still exists by then.
    m_impl->later([impl = m_impl.get()] {
        impl->state.composerIsFocused = true;
        impl->changed();
    });
    m_impl->changed();
}

void TimelineAssistantController::applyAssistantCommand(
    const TimelineAssistantCommandDefinition& definition) {
    m_impl->openPanel();
    auto& state = m_impl->state;
    state.draftPrompt = definition.prefill;
    state.selectedToolTrigger.reset();
    // A command that resolves locally and needs no more text is sent at once. A prefill ending in
    // a space waits for an argument, so the tool is selected for the user to complete.
    if (!definition.resolvesLocally || definition.prefill.ends_with(' '))
        chooseAssistantTool(definition);
    else
        submitAssistantComposer();
}

bool TimelineAssistantController::acceptHighlightedAssistantCommandSuggestion() {
    const auto rows = assistantCommandSuggestions();
    // False tells the caller that nothing was accepted, so the key press can keep its usual
    // meaning.
    if (!isShowingAssistantCommandSuggestions() || rows.empty()) return false;
    const int last = static_cast<int>(rows.size()) - 1;
    // The stored index may be left from a longer list, so it is brought into range: with 3 rows, 7
    // becomes 2 and -1 becomes 0.
    const int index = std::min(last, std::max(0, m_impl->state.selectedCommandSuggestionIndex));
    // The rows and index were taken beforehand because choosing a tool replaces the text they were
    // derived from.
    chooseAssistantTool(rows[static_cast<std::size_t>(index)]);
    m_impl->state.selectedCommandSuggestionIndex = index;
    m_impl->changed();
    return true;
}

void TimelineAssistantController::addAssistantImageAttachments(
    const std::vector<std::string>& paths) {
    Impl& impl = *m_impl;
    impl.state.attachmentError.reset();
    std::vector<std::filesystem::path> sources(paths.begin(), paths.end());
    // The count when the batch starts. Another batch may finish first, which is why `take` counts
    // again.
    const std::size_t attached = impl.state.imageAttachments.size();
    // The batch's result, on the GUI thread: as many as there is room for by then.
    auto take = [&impl](TimelineAssistantAttachmentBatch batch) {
        for (auto& attachment : batch.attachments) {
            // With 3 attached and two batches of one picture running, both see room for one. The
            // second to arrive finds 4 and its copy is deleted. The loop goes on after that,
            // because each further surplus picture has a copy to delete as well.
            if (impl.state.imageAttachments.size() >= assistantAttachmentLimit) {
                batch.error = assistantAttachmentLimitText;
                removeAssistantAttachmentCopy(attachment, impl.attachmentFolder);
                continue;
            }
            // From here on the copy belongs to this controller, and its destructor removes it if
            // nothing else has.
            if (attachment.localPath) impl.attachmentCopies.insert(*attachment.localPath);
            impl.state.imageAttachments.push_back(std::move(attachment));
        }
        if (batch.error) impl.state.attachmentError = batch.error;
        impl.changed();
    };
    const auto executor =
        impl.context.taskExecutor ? impl.context.taskExecutor : impl.store.taskExecutor();
    if (!executor) {
        take(makeAssistantImageAttachments(sources, attached, impl.attachmentFolder));
        return;
    }
    // Shows at once that the old error is gone, while the files are still being read.
    impl.changed();
    std::weak_ptr<Impl*> alive = impl.lifetime;
    executor->runInBackground([executor, alive, take, sources = std::move(sources), attached,
                               folder = impl.attachmentFolder] {
        auto batch = std::make_shared<TimelineAssistantAttachmentBatch>(
            makeAssistantImageAttachments(sources, attached, folder));
        executor->runOnStoreThread([alive, take, batch, folder] {
            // `take` refers to Impl, so it may run only after this test.
            if (alive.lock()) {
                take(std::move(*batch));
                return;
            }
            // The controller ended before these copies were registered, so its destructor did not
            // know of them and they are removed here.
            for (const auto& attachment : batch->attachments)
                removeAssistantAttachmentCopy(attachment, folder);
        });
    });
}

void TimelineAssistantController::removeAssistantImageAttachment(const Uuid& attachmentID) {
    auto& attachments = m_impl->state.imageAttachments;
    for (auto it = attachments.begin(); it != attachments.end();) {
        if (it->id != attachmentID) {
            ++it;
            continue;
        }
        // Done before the erase, which invalidates the element.
        m_impl->removeCopy(*it);
        it = attachments.erase(it);
    }
    m_impl->changed();
}

void TimelineAssistantController::setAssistantImageImporterPresented(bool presented) {
    m_impl->state.isImageImporterPresented = presented;
    m_impl->changed();
}

void TimelineAssistantController::applyAssistantAction(const Uuid& messageID,
                                                       const Uuid& actionID) {
    m_impl->apply(messageID, actionID);
}

void TimelineAssistantController::applyAllAssistantActions(const Uuid& messageID) {
    Impl& impl = *m_impl;
    // The reply's drafts as one step: one undo takes back all that Apply All did.
    impl.store.beginEditGesture();
    // Each draft passed to the callback goes through apply() and is checked against the project as
    // the drafts before it left it.
    vexelo::applyAllAssistantActions(impl.state.messages, messageID,
                                     [&](const TimelineAssistantActionDraft& draft) {
                                         if (!draft.isApplied) impl.apply(messageID, draft.id);
                                     });
    impl.store.endEditGesture();
}

void TimelineAssistantController::dismissAssistantAction(const Uuid& actionID) {
    if (vexelo::dismissAssistantAction(m_impl->state.messages, actionID))
        timelineAssistantLogger().info("dismiss_action action_id={}", actionID.uuidString());
    m_impl->changed();
}

// Leads to where the draft's values can be edited. A kind without such a tab opens the assistant
// panel instead, and unknown ids do nothing.
void TimelineAssistantController::revealAssistantActionInInspector(const Uuid& messageID,
                                                                   const Uuid& actionID) {
    const auto* message = m_impl->findMessage(messageID);
    if (!message) return;
    const auto found = std::find_if(message->actions.begin(), message->actions.end(),
                                    [&](const auto& d) { return d.id == actionID; });
    if (found == message->actions.end()) return;
    const auto tab = assistantActionEditTab(found->kind);
    // The context's own focus function has priority. Without it, the tab is selected here and the
    // assistant panel closed.
    if (tab && m_impl->context.focusInspector)
        m_impl->context.focusInspector(*tab);
    else if (tab)
        m_impl->updateEditorState([&](TimelineEditorState& s) {
            s.selectedInspectorTab = *tab;
            s.isAssistantPanelOpen = false;
        });
    else
        m_impl->openPanel();
    m_impl->changed();
}

void TimelineAssistantController::undoAssistantEdit(const Uuid& messageID) {
    m_impl->undoPlan(messageID);
}

void TimelineAssistantController::applyAutoEditSuggestion(const Uuid& suggestionID) {
    // There is no changed() call here: the store subscription announces the edit when it alters
    // the undo or redo stack.
    m_impl->store.apply(applyAutoEditSuggestionEdit(suggestionID));
}

void TimelineAssistantController::dismissAutoEditSuggestion(const Uuid& suggestionID) {
    m_impl->store.apply(dismissAutoEditSuggestionEdit(suggestionID));
}

void TimelineAssistantController::closeAssistantPanel() {
    m_impl->updateEditorState([](TimelineEditorState& s) { s.isAssistantPanelOpen = false; });
    m_impl->changed();
}

}  // namespace vexelo

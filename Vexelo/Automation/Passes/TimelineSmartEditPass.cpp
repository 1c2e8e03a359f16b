/*
 * Runs one smart-edit pass at a time in asynchronous steps: load the waveforms, run the smart
 * trim, then publish the result. Progress and status live in shared state, and listeners are
 * notified after each change to it. Every step carries its own task, so a late callback can tell
 * whether it was replaced or the pass object is gone. Both callbacks end in the same finishing
 * step, which clears the state before it calls the completion. A separate function turns the
 * outcome into an assistant message.
 */
#include "Vexelo/Automation/Passes/TimelineSmartEditPass.h"

#include "Vexelo/Foundation/ExceptionText.h"
#include "Vexelo/Foundation/Log.h"

namespace vexelo {

namespace {

const Logger& editorPerformanceLog() {
    static const Logger log("EditorPerformance");
    return log;
}

}  // namespace

// What one run carries between its callbacks. It is shared, so a callback still pending after a
// replacement reads its own cancelled flag and not the newer run's.
struct TimelineSmartEditPass::Task {
    Filter filter;
    Completion completion;
    bool cancelled = false;
    double analysisStart = 0;
    double windowSize = 0;
};

// The lifetime token holds only a pointer to this object. Callbacks keep a weak reference to it,
// which expires with the pass; locking it does not extend the life of the pass itself.
TimelineSmartEditPass::TimelineSmartEditPass(TimelineAnalysisPasses& passes,
                                             TimelineSmartEditEnvironment& environment)
    : m_passes(passes),
      m_environment(environment),
      m_lifetime(std::make_shared<TimelineSmartEditPass*>(this)) {}

TimelineSmartEditPass::~TimelineSmartEditPass() {
    if (m_task) m_task->cancelled = true;
}

void TimelineSmartEditPass::changed() {
    m_changed.notify(true);
}

void TimelineSmartEditPass::startSmartEditPass(Filter filter, Completion completion) {
    m_state.smartEditError.reset();
    m_state.smartEditIsAnalyzing = true;
    m_state.smartEditProgress = 0.05;
    m_state.smartEditStatus = "Preparing timeline signals...";
    // The older run is flagged before its task is replaced, so its late callback ends without
    // touching the new run's state or calling its own completion.
    if (m_task) m_task->cancelled = true;
    m_task = std::make_shared<Task>(Task{std::move(filter), std::move(completion)});
    m_state.hasSmartEditAnalysisTask = true;
    changed();
    runSmartEditPass(m_task);
}

void TimelineSmartEditPass::runSmartEditPass(std::shared_ptr<Task> task) {
    std::weak_ptr<TimelineSmartEditPass*> alive = m_lifetime;
    m_environment.loadAudioWaveforms("smart-edit", [alive, task](std::exception_ptr error) {
        const auto pass = alive.lock();
        if (!pass) return;
        // A cancelled run also goes through finish, which decides there what may still be cleared.
        if (error || task->cancelled) {
            (*pass)->finish(task, error, std::nullopt);
            return;
        }
        (*pass)->analyse(task);
    });
}

void TimelineSmartEditPass::analyse(std::shared_ptr<Task> task) {
    m_state.smartEditProgress = 0.28;
    m_state.smartEditStatus = "Reading audio, transcript, and activity...";
    changed();
    // The clock starts after the waveforms are loaded, so the reported duration leaves loading
    // out.
    task->analysisStart = m_environment.now();
    task->windowSize = m_environment.smartEditWindowSize();
    std::weak_ptr<TimelineSmartEditPass*> alive = m_lifetime;
    m_passes.runSmartTrim(
        m_environment.audioWaveforms(), task->windowSize, task->filter,
        [alive, task](TimelineAnalysisOutcome<std::vector<TimelineAutoEditSuggestion>> outcome) {
            const auto pass = alive.lock();
            if (!pass) return;
            // Cancellation is checked again because a newer run may have started during the trim.
            // On success only the number of suggestions goes on to finish.
            if (!outcome.succeeded() || task->cancelled) {
                (*pass)->finish(task, outcome.error(), std::nullopt);
                return;
            }
            (*pass)->m_state.smartEditProgress = 0.82;
            (*pass)->m_state.smartEditStatus = "Preparing reviewable suggestions...";
            (*pass)->changed();
            (*pass)->finish(task, nullptr, static_cast<std::int64_t>(outcome.value().size()));
        });
}

// Ends a run: an installed count means success, even when it is 0, and nullopt means failure or
// cancellation. The callers pass the pointer their callback captured, so the task outlives the
// reset of m_task below.
void TimelineSmartEditPass::finish(const std::shared_ptr<Task>& task, std::exception_ptr error,
                                   std::optional<std::int64_t> installed) {
    const bool current = task == m_task;
    if (task->cancelled) {
        // A pass replaced by a newer one leaves the newer one's state alone.
        if (current) {
            m_state.smartEditIsAnalyzing = false;
            m_state.smartEditProgress.reset();
            m_state.smartEditStatus.reset();
            m_state.hasSmartEditAnalysisTask = false;
            m_task.reset();
            changed();
        }
        return;
    }
    double durationMs = 0;
    if (installed) {
        // Seconds become milliseconds: a start at 12.0 and an end at 12.35 give 350.
        durationMs = (m_environment.now() - task->analysisStart) * 1000;
        m_state.lastSmartEditAnalysisDurationMs = durationMs;
    } else {
        m_state.smartEditError = exceptionText(error, "An unknown error occurred.");
    }
    m_state.smartEditIsAnalyzing = false;
    m_state.smartEditProgress.reset();
    m_state.smartEditStatus.reset();
    m_state.hasSmartEditAnalysisTask = false;
    // Cleared before listeners and the completion run, so either can start a new pass without
    // having its task wiped here.
    m_task.reset();
    changed();
    if (installed) {
        if (task->completion)
            task->completion(TimelineAnalysisOutcome<std::int64_t>::success(*installed));
        editorPerformanceLog().info("Smart edit durationMs={:.2f} windowSize={:.2f} suggestions={}",
                                    durationMs, task->windowSize, *installed);
    } else if (task->completion) {
        task->completion(TimelineAnalysisOutcome<std::int64_t>::failure(error));
    }
}

void reportSmartEditResult(const TimelineAnalysisOutcome<std::int64_t>& outcome,
                           TimelineSmartEditReplying& assistant,
                           const std::function<std::string(std::int64_t)>& replyText,
                           const std::string& fallbackText) {
    using State = TimelineSmartEditReplying::MessageState;
    // A failure is only reported as an error message; the assistant's action is not marked as
    // applied.
    if (!outcome.succeeded()) {
        assistant.appendAssistantMessage(
            State::error, "The local suggestion pass failed.\n\n" +
                              exceptionText(outcome.error(), "An unknown error occurred."));
        return;
    }
    assistant.markAssistantActionApplied();
    const std::int64_t count = outcome.value();
    // The fallback text serves both a count of 0 and a caller that gave no reply function, since
    // calling an empty std::function would throw.
    assistant.appendAssistantMessage(State::suggestion,
                                     count > 0 && replyText ? replyText(count) : fallbackText);
}

}  // namespace vexelo

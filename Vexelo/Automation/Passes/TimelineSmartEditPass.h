#pragma once

// The editor's smart-edit pass: makes sure the audio waveforms are loaded, runs the smart trim
// through the store's analysis passes without blocking the editor, shows its progress in three
// steps, times the analysis, logs one line and reports the outcome. Starting a pass cancels the
// one running; a cancelled pass ends silently and never touches the state of the pass that
// replaced it. Lives on the store's thread.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Vexelo/Foundation/Observation.h"
#include "Vexelo/TimelineEditor/Passes/TimelineAnalysisPasses.h"

namespace vexelo {

// What the editor shows of the pass.
struct TimelineSmartEditPassState {
    bool smartEditIsAnalyzing = false;
    // Whether a pass is running (its task handle).
    bool hasSmartEditAnalysisTask = false;
    // 0.05, 0.28, then 0.82.
    std::optional<double> smartEditProgress;
    std::optional<std::string> smartEditStatus;
    // The error's description after a failed, not cancelled pass.
    std::optional<std::string> smartEditError;
    // The analysis of the last successful pass, not the waveform load.
    std::optional<double> lastSmartEditAnalysisDurationMs;

    bool operator==(const TimelineSmartEditPassState&) const = default;
};

// The editor's side of the pass: the waveform load and the window length of the policy in force.
class TimelineSmartEditEnvironment {
public:
    virtual ~TimelineSmartEditEnvironment() = default;
    // Loads the project's audio waveforms into the store for `reason` and calls `done` on the
    // store's thread, with the error when the load failed.
    virtual void loadAudioWaveforms(const std::string& reason,
                                    std::function<void(std::exception_ptr)> done) = 0;
    virtual AudioWaveformDictionary audioWaveforms() const = 0;
    // The smart-trim window length of the active performance policy, in seconds.
    virtual double smartEditWindowSize() const = 0;
    // Seconds on a monotonic clock.
    virtual double now() const = 0;
};

class TimelineSmartEditPass {
public:
    using Filter = std::function<bool(const TimelineAutoEditSuggestion&)>;
    // The number of suggestions installed, or the error.
    using Completion = std::function<void(TimelineAnalysisOutcome<std::int64_t>)>;

    TimelineSmartEditPass(TimelineAnalysisPasses& passes,
                          TimelineSmartEditEnvironment& environment);
    ~TimelineSmartEditPass();

    TimelineSmartEditPass(const TimelineSmartEditPass&) = delete;
    TimelineSmartEditPass& operator=(const TimelineSmartEditPass&) = delete;

    void startSmartEditPass(Filter filter, Completion completion);

    const TimelineSmartEditPassState& state() const { return m_state; }
    [[nodiscard]] Subscription subscribe(std::function<void()> listener) {
        return m_changed.subscribe([listener = std::move(listener)](const bool&) { listener(); });
    }

private:
    struct Task;

    void runSmartEditPass(std::shared_ptr<Task> task);
    void analyse(std::shared_ptr<Task> task);
    // Ends `task`: cancelled silently, failed with `error`, or with the installed count.
    void finish(const std::shared_ptr<Task>& task, std::exception_ptr error,
                std::optional<std::int64_t> installed);
    void changed();

    TimelineAnalysisPasses& m_passes;
    TimelineSmartEditEnvironment& m_environment;
    TimelineSmartEditPassState m_state;
    std::shared_ptr<Task> m_task;
    Observable<bool> m_changed;
    // Continuations hold it weakly to tell whether the pass still exists.
    std::shared_ptr<TimelineSmartEditPass*> m_lifetime;
};

// The assistant's side of a reply.
class TimelineSmartEditReplying {
public:
    enum class MessageState { suggestion, error };
    virtual ~TimelineSmartEditReplying() = default;
    // Marks the assistant action that started the pass applied.
    virtual void markAssistantActionApplied() = 0;
    virtual void appendAssistantMessage(MessageState state, const std::string& text) = 0;
};

// The assistant's completion of a pass it started: on success its action is marked applied and
// it replies with `replyText(count)`, or `fallbackText` when nothing was installed; on failure it
// replies with the error.
void reportSmartEditResult(const TimelineAnalysisOutcome<std::int64_t>& outcome,
                           TimelineSmartEditReplying& assistant,
                           const std::function<std::string(std::int64_t)>& replyText,
                           const std::string& fallbackText);

}  // namespace vexelo

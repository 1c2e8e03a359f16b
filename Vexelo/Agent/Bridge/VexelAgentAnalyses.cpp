/*
 * Runs transcription, redaction scanning, smart trim and filler-word analysis on the store of a
 * resolved target and gives back a count with a summary. The first three keep the session's store
 * alive and start a pass through runPass; its outcome comes back to a callback that first checks
 * m_lifetime, because the manager may be gone by then. Filler-word analysis runs within the call
 * and returns its result directly. Transcription and redaction scanning can carry a watch, through
 * which another request reads their progress or asks them to stop.
 */
#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

#include "Vexelo/Agent/Bridge/VexelAgentSessionManager.h"
#include "Vexelo/Protocol/Agent/VexelAgentError.h"
#include "Vexelo/TimelineEditor/Audio/TimelineAudioWaveform.h"
#include "Vexelo/TimelineEditor/Passes/TimelineAnalysisPasses.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/TimelineEditor/Store/TimelineTaskExecutor.h"

namespace vexelo {
namespace {

// At 100 bins per second one bin covers 10 ms of audio.
constexpr double smartTrimWaveformBinsPerSecond = 100.0;
constexpr double defaultSmartTrimWindow = 2.0;

// One analysis on one store: the passes object lives until its completion has run, and is then
// let go from the event loop, never from inside its own callback.
template <class Value>
void runPass(
    std::shared_ptr<TimelineEditorStore> keptStore, TimelineEditorStore& store,
    const TimelineAnalysisEngines& engines, std::shared_ptr<TimelineTaskExecutor> executor,
    const std::function<void(TimelineAnalysisPasses&, TimelineAnalysisCompletion<Value>)>& start,
    std::function<void(std::optional<Value>, std::exception_ptr)> finish) {
    auto passes = std::make_shared<TimelineAnalysisPasses>(store, engines, executor);
    // The callback below shares this outer pointer, so emptying the inner one releases the passes
    // object even while a copy of the callback still exists.
    auto holder = std::make_shared<std::shared_ptr<TimelineAnalysisPasses>>(passes);
    // The store is passed on by plain reference, so capturing keptStore is what holds it until the
    // callback is gone.
    start(*passes, [holder, keptStore, finish](TimelineAnalysisOutcome<Value> outcome) {
        if (outcome.succeeded())
            finish(outcome.value(), nullptr);
        else
            try {
                // Called for its exception: value() is relied on to throw for a failed outcome,
                // and the catch turns that into the pointer `finish` takes. So `finish` gets
                // either a value or an error, not both.
                outcome.value();
            } catch (...) {
                finish(std::nullopt, std::current_exception());
            }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [holder] { holder->reset(); }, Qt::QueuedConnection);
    });
}

}  // namespace

// Background work on a thread of its own; results back through the Qt event loop.
class QtAgentTaskExecutor final : public TimelineTaskExecutor {
public:
    void runInBackground(std::function<void()> work) override {
        // Nobody joins the thread, so the work must own or keep alive whatever it uses.
        std::thread(std::move(work)).detach();
    }
    void runOnStoreThread(std::function<void()> continuation) override {
        // Queued even when the caller is already on the application's thread, so the continuation
        // runs from the event loop and not inside this call.
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(continuation),
                                  Qt::QueuedConnection);
    }
};

std::shared_ptr<TimelineTaskExecutor> makeQtAgentTaskExecutor() {
    return std::make_shared<QtAgentTaskExecutor>();
}

// What VexelMCP reads of a watched analysis while it runs, and its wish to stop it.
struct VexelAgentSessionManager::AnalysisWatch {
    // Atomic because the request to stop and the analysis that checks it may be on different
    // threads.
    std::atomic<bool> cancelled{false};
    std::atomic<double> fraction{0};
    mutable std::mutex lock;
    std::string status;  // under lock

    // Called on the analysis's threads; a cancelled analysis stops here.
    void report(double done, const std::string* text) {
        // Throwing from the progress callback is how the stop gets into the running analysis; it
        // then ends as a failure with this message.
        if (cancelled) throw VexelAgentError::invalidRequest("The analysis was cancelled.");
        // A NaN or infinite value leaves the last fraction standing, while 1.3 is stored as 1.0
        // and -0.2 as 0.0.
        if (std::isfinite(done)) fraction = std::clamp(done, 0.0, 1.0);
        // Transcription reports no text, so the status stays as it was.
        if (!text) return;
        std::lock_guard guard(lock);
        status = *text;
    }
    // Sets the flag and returns at once; the analysis goes on until its next report.
    void cancel() { cancelled = true; }
};

std::shared_ptr<VexelAgentSessionManager::AnalysisWatch> VexelAgentSessionManager::watchAnalysis(
    const std::optional<std::string>& watchID) {
    // Without an ID there is no watch, and the callers then leave their progress function empty.
    return watchID ? m_analysisWatches.start(*watchID) : nullptr;
}

void VexelAgentSessionManager::finishAnalysis(const std::optional<std::string>& watchID) {
    if (watchID) m_analysisWatches.finish(*watchID);
}

std::optional<VexelAgentSessionManager::AnalysisProgress>
VexelAgentSessionManager::analysisProgress(const std::string& watchID) const {
    const AnalysisWatch* watch = m_analysisWatches.find(watchID);
    if (!watch) return std::nullopt;
    // Guards the status text. The fraction is stored outside the lock, so a reading can pair a new
    // fraction with the status before it.
    std::lock_guard guard(watch->lock);
    return AnalysisProgress{watch->fraction.load(), watch->status};
}

bool VexelAgentSessionManager::cancelAnalysis(const std::string& watchID) {
    return m_analysisWatches.cancel(watchID);
}

const TimelineAnalysisEngines& VexelAgentSessionManager::engines() {
    // Built at the first analysis and reused by later ones; without a factory in the environment,
    // default engines are used. No lock guards this, so calls must not overlap on different
    // threads.
    if (!m_engines)
        m_engines = std::make_shared<TimelineAnalysisEngines>(m_environment.analysisEngines
                                                                  ? m_environment.analysisEngines()
                                                                  : TimelineAnalysisEngines{});
    return *m_engines;
}

std::shared_ptr<TimelineEditorStore> VexelAgentSessionManager::keepAlive(
    const VexelResolvedTarget& target) const {
    const auto found = m_sessionsByID.find(target.targetID);
    // A target without an entry in the session map gives null, and the pass then adds no ownership
    // of the store.
    if (found == m_sessionsByID.end()) return nullptr;
    return found->second.store;
}

void VexelAgentSessionManager::transcribe(const std::string& target, bool useCache,
                                          VexelAgentCompletion<VexelAnalysisResult> completion,
                                          const std::optional<std::string>& watchID) {
    VexelResolvedTarget resolved;
    try {
        resolved = resolveTarget(target);
    } catch (...) {
        // An unknown target is reported through the completion, before this method returns, and no
        // watch has been started yet.
        return completion(std::nullopt, std::current_exception());
    }
    std::weak_ptr<bool> alive = m_lifetime;
    TimelineSubtitleTranscribing::Progress progress;
    if (std::shared_ptr<AnalysisWatch> watch = watchAnalysis(watchID))
        progress = [watch](double fraction) { watch->report(fraction, nullptr); };
    runPass<std::int64_t>(
        keepAlive(resolved), *resolved.store, engines(), m_environment.executor,
        [useCache, progress](TimelineAnalysisPasses& passes,
                             TimelineAnalysisCompletion<std::int64_t> done) {
            passes.transcribeSubtitles(useCache, progress, std::move(done));
        },
        [this, alive, resolved, watchID, completion](std::optional<std::int64_t> count,
                                                     std::exception_ptr error) {
            // `this` is a plain pointer here, so the check must come before any member is used.
            // With the manager gone, the completion is not called.
            if (alive.expired()) return;
            // Ends the watch on success and failure alike, before the completion hears of either.
            finishAnalysis(watchID);
            if (error) return completion(std::nullopt, error);
            VexelAnalysisResult result;
            // Set whenever error is null, as runPass passes one or the other.
            result.count = *count;
            result.summary = summary(resolved);
            completion(result, nullptr);
        });
}

void VexelAgentSessionManager::runRedactionOCR(const std::string& target,
                                               VexelAgentCompletion<VexelAnalysisResult> completion,
                                               const std::optional<std::string>& watchID) {
    VexelResolvedTarget resolved;
    try {
        resolved = resolveTarget(target);
    } catch (...) {
        return completion(std::nullopt, std::current_exception());
    }
    std::weak_ptr<bool> alive = m_lifetime;
    TimelineSecretScanning::Progress progress;
    if (std::shared_ptr<AnalysisWatch> watch = watchAnalysis(watchID))
        progress = [watch](const std::string& status, double fraction) {
            // The text is lent for this call only; report copies it under its lock.
            watch->report(fraction, &status);
        };
    using Detections = std::vector<TimelineRedactionDetection>;
    runPass<Detections>(
        keepAlive(resolved), *resolved.store, engines(), m_environment.executor,
        [progress](TimelineAnalysisPasses& passes, TimelineAnalysisCompletion<Detections> done) {
            passes.detectRedactions(progress, std::move(done));
        },
        [this, alive, resolved, watchID, completion](std::optional<Detections> detections,
                                                     std::exception_ptr error) {
            if (alive.expired()) return;
            finishAnalysis(watchID);
            // A scan that failed or was cancelled leaves redaction as it was.
            if (error) return completion(std::nullopt, error);
            // As the window's Auto Detect does: what the scan found is hidden in the export, not
            // only listed.
            const bool turnedOn = !resolved.store->project().redactionSettings.isEnabled;
            // The earlier setting is read first, so a project with redaction already on gets
            // neither the edit nor the warning.
            if (turnedOn) resolved.store->apply(TimelineEditOperation::SetRedactionEnabled{true});
            VexelAnalysisResult result;
            result.count = static_cast<std::int64_t>(detections->size());
            std::vector<std::string> warnings;
            if (turnedOn)
                warnings.push_back(
                    "Redaction was off; the scan turned it on, so what it found is hidden in the "
                    "preview and the export.");
            result.summary = summary(resolved, std::move(warnings));
            completion(result, nullptr);
        });
}

void VexelAgentSessionManager::runSmartTrim(const std::string& target,
                                            std::optional<double> windowSize,
                                            VexelAgentCompletion<VexelAnalysisResult> completion) {
    VexelResolvedTarget resolved;
    try {
        resolved = resolveTarget(target);
    } catch (...) {
        return completion(std::nullopt, std::current_exception());
    }
    std::weak_ptr<bool> alive = m_lifetime;
    // Held across both steps, the waveform loading and the pass, since the session could close
    // between them.
    std::shared_ptr<TimelineEditorStore> kept = keepAlive(resolved);
    const double window = windowSize.value_or(defaultSmartTrimWindow);
    loadAudioWaveforms(
        *resolved.store, smartTrimWaveformBinsPerSecond,
        [this, alive, kept, resolved, window, completion](const AudioWaveformDictionary& waves) {
            // Checked here and again after the pass, because the manager can go away during either
            // wait.
            if (alive.expired()) return;
            using Suggestions = std::vector<TimelineAutoEditSuggestion>;
            runPass<Suggestions>(
                kept, *resolved.store, engines(), m_environment.executor,
                [waves, window](TimelineAnalysisPasses& passes,
                                TimelineAnalysisCompletion<Suggestions> done) {
                    // The filter accepts each suggestion, so none is dropped by it and the count
                    // covers what the pass returns.
                    passes.runSmartTrim(
                        waves, window, [](const TimelineAutoEditSuggestion&) { return true; },
                        std::move(done));
                },
                [this, alive, resolved, completion](std::optional<Suggestions> suggestions,
                                                    std::exception_ptr error) {
                    if (alive.expired()) return;
                    if (error) return completion(std::nullopt, error);
                    VexelAnalysisResult result;
                    result.count = static_cast<std::int64_t>(suggestions->size());
                    result.summary = summary(resolved);
                    completion(result, nullptr);
                });
        });
}

VexelAnalysisResult VexelAgentSessionManager::runFillerAnalysis(const std::string& target) {
    // There is no completion here, so a target that cannot be resolved throws straight to the
    // caller.
    const VexelResolvedTarget resolved = resolveTarget(target);
    // A local object is enough, because the result is taken before this method returns.
    TimelineAnalysisPasses passes(*resolved.store, engines(), m_environment.executor);
    VexelAnalysisResult result;
    result.count = static_cast<std::int64_t>(passes.runFillerWordAnalysis().size());
    result.summary = summary(resolved);
    return result;
}

}  // namespace vexelo

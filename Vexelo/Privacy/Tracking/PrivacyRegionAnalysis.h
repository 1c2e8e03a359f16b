#pragma once

// The analyses that make a drawn redaction or text replacement follow the text under it: one
// task at most per item, started for a freshly drawn item (removed again when there is no text
// to follow) or for an existing one (kept when the analysis fails), cancelled before an item is
// deleted. The analysis runs away from the store's thread on a copy of the project; its result
// is applied through the store only while the item still exists and the task is still the
// item's current one. Its state is view state: never saved, never part of undo.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "Vexelo/Foundation/Observation.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Model/TimelineRedaction.h"
#include "Vexelo/Model/TimelineTextReplacement.h"
#include "Vexelo/TimelineEditor/Passes/TimelineRegionAnalysisStarting.h"

namespace vexelo {

class TimelineEditorStore;
class TimelineTaskExecutor;
struct TimelineProject;

// Thrown by a region analysis when there is nothing to follow (the frame drawn on cannot be
// read, no text lies under the region, or the text matched nowhere); its message is the one the
// editor shows. Only this failure removes a freshly drawn item.
class TimelineRegionAnalysisError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Thrown by a region analysis that saw its cancellation flag set.
class TimelineRegionAnalysisCancelled : public std::runtime_error {
public:
    TimelineRegionAnalysisCancelled() : std::runtime_error("The region analysis was cancelled.") {}
};

// The engine behind the tasks. Both calls run away from the store's thread on a copy of the
// project and report failure by throwing.
class TimelineRegionAnalyzing {
public:
    virtual ~TimelineRegionAnalyzing() = default;
    // The text under `region` on the frame shown at `anchorTime` (timeline seconds), followed
    // through the project's in-to-out range: a drawn redaction carrying `id`. Polls `cancelled`
    // between frames and throws TimelineRegionAnalysisCancelled once it is set.
    virtual TimelineRedactionDetection analyzeRegion(const TimelineProject& project, const Uuid& id,
                                                     const TimelineNormalizedRect& region,
                                                     double anchorTime,
                                                     const std::atomic<bool>& cancelled) = 0;
    // The text replacement made of an analysis' result: its stretch around the anchor, smoothed,
    // with the style sampled from the anchor frame. Throws the frame reader's errors.
    virtual TimelineTextReplacementOverlay textReplacementFromAnalysis(
        const TimelineProject& project, const TimelineRedactionDetection& analysed,
        const std::string& replacementText) = 0;
};

struct TimelineRegionAnalysisState {
    std::unordered_map<Uuid, TimelinePrivacyAnalysisTask> manualRedactionSweepTasks;
    std::unordered_set<Uuid> manualRedactionSweepInProgress;
    std::unordered_map<Uuid, TimelinePrivacyAnalysisTask> manualTextReplacementSweepTasks;
    std::unordered_set<Uuid> manualTextReplacementSweepInProgress;
    // The message of the last failed analysis of each kind; cleared by the next start.
    std::optional<std::string> redactionAnalysisError;
    std::optional<std::string> textReplacementAnalysisError;
    // What each item's last applied tracking changed; cleared when the item's next one starts.
    std::unordered_map<Uuid, TimelineRegionTrackingChange> trackingChanges;
};

// The anchor an existing item is analysed from: its anchor time (else its representative time)
// and the region of its first anchor sample, else of the sample nearest that time, else its own.
struct TimelineRegionAnalysisAnchor {
    TimelineNormalizedRect region;
    double time = 0;
    bool operator==(const TimelineRegionAnalysisAnchor&) const = default;
};
TimelineRegionAnalysisAnchor regionAnalysisAnchor(const TimelineRedactionDetection& detection);
TimelineRegionAnalysisAnchor regionAnalysisAnchor(const TimelineTextReplacementOverlay& overlay);

// Also the region analysis the privacy inspector's rows and the privacy lane start re-tracking
// through; their `finished` is called on the store's thread after the task's own end step.
class PrivacyRegionAnalysis final : public TimelineRegionAnalysisStarting {
public:
    // `executor` is the store's; the store must outlive this object.
    PrivacyRegionAnalysis(TimelineEditorStore& store,
                          std::shared_ptr<TimelineRegionAnalyzing> engine,
                          std::shared_ptr<TimelineTaskExecutor> executor);
    ~PrivacyRegionAnalysis() override;

    PrivacyRegionAnalysis(const PrivacyRegionAnalysis&) = delete;
    PrivacyRegionAnalysis& operator=(const PrivacyRegionAnalysis&) = delete;

    const TimelineRegionAnalysisState& state() const { return m_state; }
    [[nodiscard]] Subscription subscribe(
        std::function<void(const TimelineRegionAnalysisState&)> listener) {
        return m_observable.subscribe(std::move(listener));
    }

    // Re-tracks an existing drawn redaction (a scanned one is left alone) or text replacement;
    // the item stays when the analysis fails.
    void startManualRedactionAnalysis(const Uuid& id);
    void startTextReplacementAnalysis(const Uuid& id);
    // The preview's start for an item it has just inserted: the drawn rectangle at the time
    // shown; the item is removed again when there is no text to follow.
    void startDrawnRedactionAnalysis(const Uuid& id, const TimelineNormalizedRect& region,
                                     double anchorTime);
    void startDrawnTextReplacementAnalysis(const Uuid& id, const TimelineNormalizedRect& region,
                                           double anchorTime, const std::string& replacementText);

    // Stops the item's running analysis; what it would have applied is dropped.
    void cancelManualRedactionAnalysis(const Uuid& id);
    void cancelTextReplacementAnalysis(const Uuid& id);

    TimelinePrivacyAnalysisTask retrackRedaction(const TimelineRedactionDetection& detection,
                                                 std::function<void()> finished) override;
    TimelinePrivacyAnalysisTask retrackTextReplacement(
        const TimelineTextReplacementOverlay& overlay, std::function<void()> finished) override;

private:
    struct Run;
    enum class ItemKind { redaction, textReplacement };

    std::shared_ptr<Run> startRun(ItemKind kind, const Uuid& id,
                                  TimelineRegionAnalysisAnchor anchor,
                                  std::optional<std::string> replacementText, bool deleteOnFailure,
                                  std::function<void()> finished);
    void cancelRun(ItemKind kind, const Uuid& id);
    // The end step of `run`: forgets the item's task only while `run` is still its current one.
    void endRun(const std::shared_ptr<Run>& run);
    void finishRun(const std::shared_ptr<Run>& run, std::exception_ptr failure,
                   std::optional<TimelineRedactionDetection> detection,
                   std::optional<TimelineTextReplacementOverlay> overlay);
    void changed();

    TimelineEditorStore& m_store;
    std::shared_ptr<TimelineRegionAnalyzing> m_engine;
    std::shared_ptr<TimelineTaskExecutor> m_executor;
    TimelineRegionAnalysisState m_state;
    // The current run of each item, by kind; a run's end step compares itself with it.
    std::unordered_map<Uuid, std::shared_ptr<Run>> m_redactionRuns;
    std::unordered_map<Uuid, std::shared_ptr<Run>> m_replacementRuns;
    Observable<TimelineRegionAnalysisState> m_observable;
    // Continuations hold it weakly to tell whether this object still exists.
    std::shared_ptr<PrivacyRegionAnalysis*> m_lifetime;
};

}  // namespace vexelo

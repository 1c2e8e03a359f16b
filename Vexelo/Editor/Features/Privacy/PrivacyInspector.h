#pragma once

// The privacy tab of one editor window without its widgets: the secret scan it starts and the
// scan state it shows, the lists of redactions and replacements, and the edits the rows' buttons
// send. Lives on the store's thread; every change to the project goes through the store's
// `apply`. Its own state is view state: never saved, never part of undo.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Vexelo/Foundation/Observation.h"
#include "Vexelo/Foundation/ProgressTimeLeft.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineRedaction.h"
#include "Vexelo/Model/TimelineTextReplacement.h"
#include "Vexelo/TimelineEditor/Passes/TimelineRegionAnalysisStarting.h"

namespace vexelo {

class TimelineAnalysisPasses;
class TimelineEditOperation;
class TimelineEditorStore;
class TimelineTaskExecutor;

struct TimelinePrivacyInspectorState {
    bool redactionIsAnalyzing = false;
    std::optional<double> redactionAnalysisProgress;
    std::optional<std::string> redactionAnalysisStatus;
    std::optional<std::string> redactionAnalysisError;
    std::optional<double> lastRedactionAnalysisDurationMs;
    // The running scan's pace, from its reports on the inspector's clock.
    ProgressTimeLeft redactionAnalysisTimeLeft;
    // Asked while a scan runs; the scan stops at its next progress report.
    bool redactionScanCancelRequested = false;
    // The drawn redaction whose label is being edited.
    std::optional<Uuid> editingRedactionLabelID;
    std::unordered_set<Uuid> manualRedactionSweepInProgress;
    std::unordered_set<Uuid> manualTextReplacementSweepInProgress;
    std::unordered_map<Uuid, TimelinePrivacyAnalysisTask> manualRedactionSweepTasks;
    std::unordered_map<Uuid, TimelinePrivacyAnalysisTask> manualTextReplacementSweepTasks;
    std::optional<std::string> textReplacementAnalysisError;
    // What each item's last tracking changed, as the region analysis reports it.
    std::unordered_map<Uuid, TimelineRegionTrackingChange> trackingChanges;
};

// A scan asked for while one runs on the same project.
class TimelineRedactionScanRefused : public std::runtime_error {
public:
    TimelineRedactionScanRefused();
};

class PrivacyInspector {
public:
    // Seconds on a steady clock; the scan's duration is measured with it.
    using Clock = std::function<double()>;

    // `passes` and `executor` are those of `store`; all three must outlive the inspector.
    PrivacyInspector(TimelineEditorStore& store, TimelineAnalysisPasses& passes,
                     std::shared_ptr<TimelineTaskExecutor> executor,
                     std::shared_ptr<TimelineRegionAnalysisStarting> regionAnalysis = nullptr,
                     Clock clock = {});
    ~PrivacyInspector();

    PrivacyInspector(const PrivacyInspector&) = delete;
    PrivacyInspector& operator=(const PrivacyInspector&) = delete;

    const TimelinePrivacyInspectorState& state() const { return m_state; }
    // The inspector's clock now: the time the scan's time left is read at.
    double now() const { return m_clock(); }
    TimelineEditorStore& store() const { return m_store; }
    // Listeners hear of every change of the state, with the state as it now is.
    [[nodiscard]] Subscription subscribe(
        std::function<void(const TimelinePrivacyInspectorState&)> listener) {
        return m_observable.subscribe(std::move(listener));
    }

    // ---- The secret scan
    enum class RedactionDuringScan {
        asItIs,
        // Turned on for the scan, and off again when the scan fails or is cancelled.
        turnedOn,
    };
    // Clears the error, shows the scan as started and runs it. One scan at a time: throws
    // TimelineRedactionScanRefused while one runs, leaving the running one alone.
    void startRedactionScan(RedactionDuringScan redaction = RedactionDuringScan::asItIs);
    // Runs the scan through the store's passes; the state returns to idle when it ends.
    void runRedactionScan(RedactionDuringScan redaction = RedactionDuringScan::asItIs);
    // Asks the running scan to stop; it ends without a result and without an error. Nothing
    // happens when no scan runs.
    void cancelRedactionScan();
    void reportRedactionScanProgress(double fraction, const std::string& status);

    // ---- Lists
    std::vector<TimelineRedactionDetection> visibleRedactionDetections() const;
    std::vector<TimelineRedactionDetection> manualRedactionDetections() const;
    std::vector<TimelineRedactionDetection> ocrRedactionDetections() const;
    std::vector<TimelineTextReplacementOverlay> sortedTextReplacementOverlays() const;

    // ---- Redaction rows
    // A tap on the card: selects it and nothing else.
    void selectRedactionDetection(const Uuid& id);
    void jumpToRedactionDetection(const TimelineRedactionDetection& detection);
    void beginRedactionLabelEditing(const Uuid& id);
    void endRedactionLabelEditing();
    // Every change of the rename field's text, as typed.
    void setRedactionUserLabel(const Uuid& id, const std::string& label);
    // Cancels the drawn redaction's region analysis, then deletes it.
    void deleteManualRedaction(const Uuid& id);
    // Takes a detection off the lists; it stays in the project.
    void dismissRedactionDetection(const Uuid& id);
    // Whether a region analysis is at hand to re-track drawn redactions and replacements.
    bool canRetrack() const { return m_regionAnalysis != nullptr; }
    void retrackManualRedaction(const Uuid& id);
    void cancelManualRedactionAnalysis(const Uuid& id);

    // Stops the item's region analysis with `cancel` first, then applies the id edit.
    void cancelAnalysisThenApply(const Uuid& id, void (PrivacyInspector::*cancel)(const Uuid&),
                                 const TimelineEditOperation& operation);

    // ---- Replacement rows
    void jumpToTextReplacementOverlay(const TimelineTextReplacementOverlay& overlay);
    // Cancels the replacement's region analysis, then deletes it.
    void deleteTextReplacementOverlay(const Uuid& id);
    void retrackTextReplacement(const Uuid& id);
    void cancelTextReplacementAnalysis(const Uuid& id);

    // The region analysis's latest report of what tracking changed, for the rows to say.
    void showTrackingChanges(const std::unordered_map<Uuid, TimelineRegionTrackingChange>& changes);

private:
    struct ScanRun;

    using SweepTasks = std::unordered_map<Uuid, TimelinePrivacyAnalysisTask>;
    using SweepSerials = std::unordered_map<Uuid, std::uint64_t>;

    void changed();
    static void cancelSweep(const Uuid& id, std::unordered_set<Uuid>& inProgress, SweepTasks& tasks,
                            SweepSerials& serials);
    // What the region analysis calls when a sweep ends: forgets it unless a newer one replaced it.
    std::function<void()> sweepFinished(const Uuid& id, bool isRedaction);

    TimelineEditorStore& m_store;
    TimelineAnalysisPasses& m_passes;
    std::shared_ptr<TimelineTaskExecutor> m_executor;
    std::shared_ptr<TimelineRegionAnalysisStarting> m_regionAnalysis;
    Clock m_clock;
    TimelinePrivacyInspectorState m_state;
    std::shared_ptr<ScanRun> m_scan;
    SweepSerials m_redactionSweepSerials;
    SweepSerials m_replacementSweepSerials;
    std::uint64_t m_nextSweepSerial = 1;
    Observable<TimelinePrivacyInspectorState> m_observable;
    // Callbacks hold it weakly to tell whether the inspector still exists.
    std::shared_ptr<PrivacyInspector*> m_lifetime;
};

}  // namespace vexelo

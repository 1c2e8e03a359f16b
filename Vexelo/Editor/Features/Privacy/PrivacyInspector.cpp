/*
 * Runs the secret scan for the privacy tab and turns the rows' actions into store edits, keeping
 * what the tab shows in one state struct that listeners receive after a change. A scan passes from
 * `startRedactionScan` to the passes; its progress hops from the scanner's thread to the store's
 * thread, and its outcome puts the state back to idle. Re-tracking a drawn redaction or a
 * replacement is a sweep known by item id and serial number, so an end reported by a cancelled or
 * replaced sweep is ignored. Callbacks hold the inspector weakly through `m_lifetime` and test it
 * before touching any member.
 */
#include "Vexelo/Editor/Features/Privacy/PrivacyInspector.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <utility>

#include "Vexelo/Editor/Inspector/InspectorListOrderings.h"
#include "Vexelo/Foundation/ExceptionText.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/TimelineEditor/Passes/TimelineAnalysisPasses.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/TimelineEditor/Store/TimelineTaskExecutor.h"

namespace vexelo {

namespace {

using PrivacyOp = TimelineEditOperation;

// The logger is built on the first call and shared by later ones; C++ makes that first
// construction happen once even with several threads.
const Logger& editorPerformanceLog() {
    static const Logger log("EditorPerformance");
    return log;
}

// Thrown from the scan's progress report once a cancel was asked: the scanner stops there.
struct RedactionScanCancelled final : std::exception {
    // This text does not reach the tab: the completion in `runRedactionScan` skips the error when
    // the run was cancelled.
    const char* what() const noexcept override { return "The scan was cancelled."; }
};

// The steady clock does not jump when the system time is changed, so differences between two
// readings hold. A single reading has no meaning as a time of day.
double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

TimelineRedactionScanRefused::TimelineRedactionScanRefused()
    : std::runtime_error(
          "A scan for secrets is already running on this project. Wait for it to finish or "
          "cancel it.") {}

// One scan's data, owned jointly by the inspector and the scan's two callbacks, so it outlives the
// inspector when a callback is still pending. Its address also serves as the scan's identity: a
// callback whose run is no longer `m_scan` does nothing. Only `cancelRequested` is atomic, because
// it is set on the store's thread and read on the scanner's thread.
struct PrivacyInspector::ScanRun {
    std::atomic<bool> cancelRequested{false};
    double startTime = 0;
    // Redaction was off and the scan turned it on.
    bool turnedRedactionOn = false;
};

// An empty `clock` falls back to `steadySeconds`. A null `regionAnalysis` is allowed and makes the
// two retrack methods return without doing anything.
PrivacyInspector::PrivacyInspector(TimelineEditorStore& store, TimelineAnalysisPasses& passes,
                                   std::shared_ptr<TimelineTaskExecutor> executor,
                                   std::shared_ptr<TimelineRegionAnalysisStarting> regionAnalysis,
                                   Clock clock)
    : m_store(store),
      m_passes(passes),
      m_executor(std::move(executor)),
      m_regionAnalysis(std::move(regionAnalysis)),
      m_clock(clock ? std::move(clock) : Clock(steadySeconds)),
      m_lifetime(std::make_shared<PrivacyInspector*>(this)) {
    // The member is tested because the parameter was moved from above. The progress callback
    // dereferences the executor without a check, so a null one has to be refused here.
    if (!m_executor) throw std::invalid_argument("The privacy inspector needs a task executor.");
}

// Work still running belongs to a tab that is going away. Callbacks find the inspector gone
// before any cancel runs, so none of them reaches back into it.
PrivacyInspector::~PrivacyInspector() {
    m_lifetime.reset();
    if (m_scan) m_scan->cancelRequested = true;
    for (SweepTasks* tasks :
         {&m_state.manualRedactionSweepTasks, &m_state.manualTextReplacementSweepTasks}) {
        // The map is emptied before any task is cancelled, so the loop walks a local map that a
        // cancel cannot alter through the inspector's state.
        const SweepTasks running = std::exchange(*tasks, {});
        for (const auto& [id, task] : running)
            if (task.cancel) task.cancel();
    }
}

// Hands listeners the whole state. Callers finish their group of field changes first, so that
// listeners do not see half of a change.
void PrivacyInspector::changed() {
    m_observable.notify(m_state);
}

void PrivacyInspector::showTrackingChanges(
    const std::unordered_map<Uuid, TimelineRegionTrackingChange>& changes) {
    // An equal report stops here, which spares the listeners a refresh that would show nothing
    // new.
    if (m_state.trackingChanges == changes) return;
    m_state.trackingChanges = changes;
    changed();
}

// ---- The secret scan ---------------------------------------------------------------------------

void PrivacyInspector::startRedactionScan(RedactionDuringScan redaction) {
    // The passes run one scan at a time for every caller; this tab only refuses before showing
    // a scan that would not start.
    if (m_scan || m_passes.isDetectingRedactions()) throw TimelineRedactionScanRefused();
    m_state.redactionAnalysisError.reset();
    // The started state is published before the scan runs, so the tab shows it even before the
    // first progress report arrives. The later reports fill in only progress, status and time
    // left; the analyzing flag is set here alone.
    m_state.redactionIsAnalyzing = true;
    m_state.redactionAnalysisProgress = 0.0;
    m_state.redactionAnalysisStatus = "Preparing scan…";
    m_state.redactionScanCancelRequested = false;
    m_state.redactionAnalysisTimeLeft = {};
    changed();
    runRedactionScan(redaction);
}

void PrivacyInspector::runRedactionScan(RedactionDuringScan redaction) {
    // Checked again because this method is public and can be called without `startRedactionScan`,
    // and because listeners have run since that method's own check.
    if (m_scan || m_passes.isDetectingRedactions()) throw TimelineRedactionScanRefused();
    auto run = std::make_shared<ScanRun>();
    run->startTime = m_clock();
    m_state.redactionAnalysisTimeLeft = {};
    // The flag records that this scan changed the setting. With redaction already on, no edit is
    // sent and the flag stays false, so a failed scan does not switch off what was on before it.
    if (redaction == RedactionDuringScan::turnedOn &&
        !m_store.project().redactionSettings.isEnabled) {
        m_store.apply(PrivacyOp::SetRedactionEnabled{true});
        run->turnedRedactionOn = true;
    }
    // From here on this run is the current one; it has to be in place before the passes start,
    // since both callbacks compare against it.
    m_scan = run;
    std::weak_ptr<PrivacyInspector*> lifetime = m_lifetime;
    // Called on the scanner's thread; the report itself is shown on the store's thread.
    TimelineSecretScanning::Progress progress = [run, lifetime, executor = m_executor](
                                                    const std::string& status, double fraction) {
        // Throwing out of the report is what stops the scanner, so a cancel takes effect at the
        // next report and not in the middle of a step.
        if (run->cancelRequested) throw RedactionScanCancelled();
        executor->runOnStoreThread([run, lifetime, status, fraction] {
            // The checks are repeated on the store's thread because time passes between queueing
            // and running. The lifetime comes first, since reading `m_scan` needs a living
            // inspector; a report queued before a cancel or belonging to an earlier run is
            // dropped.
            const auto alive = lifetime.lock();
            if (!alive || (**alive).m_scan != run || run->cancelRequested) return;
            (**alive).reportRedactionScanProgress(fraction, status);
        });
    };
    m_passes.detectRedactions(
        std::move(progress),
        [this, run,
         lifetime](TimelineAnalysisOutcome<std::vector<TimelineRedactionDetection>> outcome) {
            // `this` is captured raw, so the lifetime test must stay ahead of every use of a
            // member.
            if (lifetime.expired() || m_scan != run) return;
            // Cleared before the listeners are told, so a listener that reacts to the idle state
            // can start a new scan without being refused.
            m_scan.reset();
            const double end = m_clock();
            m_state.redactionIsAnalyzing = false;
            m_state.redactionAnalysisProgress.reset();
            m_state.redactionAnalysisStatus.reset();
            m_state.redactionScanCancelRequested = false;
            if (outcome.succeeded()) {
                // The clock gives seconds: a start at 12.0 and an end at 12.5 are stored as 500.0
                // ms. A failed or cancelled scan leaves the last duration as it was.
                const double durationMs = (end - run->startTime) * 1000.0;
                m_state.lastRedactionAnalysisDurationMs = durationMs;
                editorPerformanceLog().info("Redaction OCR durationMs={:.2f} detections={}",
                                            durationMs, outcome.value().size());
            } else {
                // A scan that failed or was cancelled leaves redaction as it was.
                if (run->turnedRedactionOn && m_store.project().redactionSettings.isEnabled)
                    m_store.apply(PrivacyOp::SetRedactionEnabled{false});
                // A cancel was asked for, so its outcome counts as a normal end and sets no error.
                // Other failures show the exception's text, with the fixed sentence as the
                // fallback handed to `exceptionText`.
                if (!run->cancelRequested)
                    m_state.redactionAnalysisError =
                        exceptionText(outcome.error(), "The scan for secrets failed.");
            }
            changed();
        });
}

void PrivacyInspector::cancelRedactionScan() {
    if (!m_scan || m_scan->cancelRequested) return;
    // Set before the passes are told, so that reports still in the queue are dropped and the
    // outcome is not shown as an error. A second call returns above because of this flag.
    m_scan->cancelRequested = true;
    // Also after the scanner's last report: the passes then keep its result out.
    m_passes.cancelRedactionScan();
    m_state.redactionScanCancelRequested = true;
    changed();
}

void PrivacyInspector::reportRedactionScanProgress(double fraction, const std::string& status) {
    m_state.redactionAnalysisProgress = fraction;
    m_state.redactionAnalysisStatus = status;
    // The fraction is paired with the inspector's own clock, the one `now()` reads, so a view has
    // to ask for the time left with `now()` and not with another clock.
    m_state.redactionAnalysisTimeLeft.report(fraction, m_clock());
    changed();
}

// ---- Lists -------------------------------------------------------------------------------------

std::vector<TimelineRedactionDetection> PrivacyInspector::visibleRedactionDetections() const {
    const TimelineProject& project = m_store.project();
    const std::vector<Uuid>& dismissedIDs = project.redactionSettings.dismissedDetectionIDs;
    // A hash set keeps the test for each detection cheap, where searching the list would cost a
    // walk through every dismissed id. The result holds copies in the project's order.
    const std::unordered_set<Uuid> dismissed(dismissedIDs.begin(), dismissedIDs.end());
    std::vector<TimelineRedactionDetection> visible;
    visible.reserve(project.redactionDetections.size());
    for (const TimelineRedactionDetection& detection : project.redactionDetections)
        if (!dismissed.contains(detection.id)) visible.push_back(detection);
    return visible;
}

std::vector<TimelineRedactionDetection> PrivacyInspector::manualRedactionDetections() const {
    std::vector<TimelineRedactionDetection> list = visibleRedactionDetections();
    std::erase_if(list, [](const auto& d) { return d.origin != TimelineRedactionOrigin::manual; });
    return list;
}

std::vector<TimelineRedactionDetection> PrivacyInspector::ocrRedactionDetections() const {
    std::vector<TimelineRedactionDetection> list = visibleRedactionDetections();
    // The exact complement of the manual list: with visible detections A (manual), B (not manual)
    // and C (manual), this keeps B and the other keeps A and C. A new origin would therefore
    // appear here.
    std::erase_if(list, [](const auto& d) { return d.origin == TimelineRedactionOrigin::manual; });
    return list;
}

// The sort works on a copy, so the order of the overlays in the project is not touched.
std::vector<TimelineTextReplacementOverlay> PrivacyInspector::sortedTextReplacementOverlays()
    const {
    std::vector<TimelineTextReplacementOverlay> overlays =
        m_store.project().textReplacementOverlays.toVector();
    sortTextReplacementOverlaysByStart(overlays);
    return overlays;
}

// ---- Redaction rows ----------------------------------------------------------------------------

void PrivacyInspector::selectRedactionDetection(const Uuid& id) {
    m_store.apply(PrivacyOp::SelectRedactionDetection{id});
}

// The time is taken from the detection passed in and not looked up again, so the playhead goes
// where the row's copy says.
void PrivacyInspector::jumpToRedactionDetection(const TimelineRedactionDetection& detection) {
    m_store.notifying([&] {
        m_store.apply(PrivacyOp::SelectRedactionDetection{detection.id});
        m_store.apply(PrivacyOp::SetPlayhead{detection.representativeTime});
    });
}

// Only marks which row is in editing; the text itself reaches the project through
// `setRedactionUserLabel`.
void PrivacyInspector::beginRedactionLabelEditing(const Uuid& id) {
    m_state.editingRedactionLabelID = id;
    changed();
}

void PrivacyInspector::endRedactionLabelEditing() {
    m_state.editingRedactionLabelID.reset();
    changed();
}

void PrivacyInspector::setRedactionUserLabel(const Uuid& id, const std::string& label) {
    m_store.apply(PrivacyOp::SetRedactionUserLabel{id, label});
}

void PrivacyInspector::deleteManualRedaction(const Uuid& id) {
    cancelAnalysisThenApply(id, &PrivacyInspector::cancelManualRedactionAnalysis,
                            PrivacyOp::DeleteRedactionDetection{id});
}

// Shared by both delete methods, which differ in the cancel method and the edit. The edit is
// applied whether or not a sweep was running. Because the cancel has removed the serial by then, a
// sweep that ends later finds nothing to clean up for the deleted item.
void PrivacyInspector::cancelAnalysisThenApply(const Uuid& id,
                                               void (PrivacyInspector::*cancel)(const Uuid&),
                                               const TimelineEditOperation& operation) {
    (this->*cancel)(id);
    m_store.apply(operation);
}

void PrivacyInspector::dismissRedactionDetection(const Uuid& id) {
    m_store.apply(PrivacyOp::DismissRedactionDetection{id});
}

// Works on whichever kind's containers it is given and does nothing for an id without a sweep. It
// does not notify, so the caller must call `changed()` once its own changes are done.
void PrivacyInspector::cancelSweep(const Uuid& id, std::unordered_set<Uuid>& inProgress,
                                   SweepTasks& tasks, SweepSerials& serials) {
    if (const auto task = tasks.find(id); task != tasks.end()) {
        // The function is copied out because erasing the entry destroys the task that holds it.
        // The entry goes first, so a cancel that calls back into the inspector no longer finds it.
        const std::function<void()> cancel = task->second.cancel;
        tasks.erase(task);
        if (cancel) cancel();
    }
    // Without a serial, the sweep's finish callback returns early if it arrives after the cancel.
    serials.erase(id);
    inProgress.erase(id);
}

// Registers a new serial for the item and returns the callback that ends exactly that sweep. If a
// sweep with serial 7 is replaced by one with serial 8, a late end of 7 finds 8 and returns,
// leaving the new sweep in progress. Both kinds draw from one counter. The callback changes the
// state without a lock, so it belongs on the store's thread.
std::function<void()> PrivacyInspector::sweepFinished(const Uuid& id, bool isRedaction) {
    const std::uint64_t serial = m_nextSweepSerial++;
    (isRedaction ? m_redactionSweepSerials : m_replacementSweepSerials)[id] = serial;
    std::weak_ptr<PrivacyInspector*> lifetime = m_lifetime;
    return [lifetime, id, serial, isRedaction] {
        const auto alive = lifetime.lock();
        if (!alive) return;
        PrivacyInspector& self = **alive;
        SweepSerials& serials =
            isRedaction ? self.m_redactionSweepSerials : self.m_replacementSweepSerials;
        const auto current = serials.find(id);
        // No entry means the sweep was cancelled or has already ended; a different number means a
        // newer sweep has taken over.
        if (current == serials.end() || current->second != serial) return;
        serials.erase(current);
        if (isRedaction) {
            self.m_state.manualRedactionSweepTasks.erase(id);
            self.m_state.manualRedactionSweepInProgress.erase(id);
        } else {
            self.m_state.manualTextReplacementSweepTasks.erase(id);
            self.m_state.manualTextReplacementSweepInProgress.erase(id);
        }
        self.changed();
    };
}

// Returns quietly for an unknown id, for a detection that was not drawn by hand, and when there is
// no region analysis. A sweep already running for the item is cancelled and replaced.
void PrivacyInspector::retrackManualRedaction(const Uuid& id) {
    const TimelineRedactionLane& lane = m_store.project().redactionDetections;
    const auto found = std::find_if(lane.begin(), lane.end(), [&](const auto& d) {
        return d.id == id && d.origin == TimelineRedactionOrigin::manual;
    });
    if (found == lane.end() || !m_regionAnalysis) return;
    // Copied because `found` points into the project, which may change once cancels and callbacks
    // run below.
    const TimelineRedactionDetection detection = *found;
    cancelSweep(id, m_state.manualRedactionSweepInProgress, m_state.manualRedactionSweepTasks,
                m_redactionSweepSerials);
    // Marked before the analysis starts, so that one ending inside the call can take the mark away
    // again.
    m_state.manualRedactionSweepInProgress.insert(id);
    m_state.redactionAnalysisError.reset();
    std::function<void()> finished = sweepFinished(id, true);
    // Read back from the entry that `sweepFinished` has just made; after the start that entry may
    // already be gone.
    const std::uint64_t serial = m_redactionSweepSerials[id];
    TimelinePrivacyAnalysisTask task = m_regionAnalysis->retrackRedaction(detection, finished);
    // An analysis that ended at once has already cleaned up after itself.
    if (const auto current = m_redactionSweepSerials.find(id);
        current != m_redactionSweepSerials.end() && current->second == serial)
        m_state.manualRedactionSweepTasks[id] = std::move(task);
    changed();
}

void PrivacyInspector::cancelManualRedactionAnalysis(const Uuid& id) {
    cancelSweep(id, m_state.manualRedactionSweepInProgress, m_state.manualRedactionSweepTasks,
                m_redactionSweepSerials);
    changed();
}

// ---- Replacement rows --------------------------------------------------------------------------

void PrivacyInspector::jumpToTextReplacementOverlay(const TimelineTextReplacementOverlay& overlay) {
    m_store.notifying([&] {
        m_store.apply(PrivacyOp::SelectTextReplacementOverlay{overlay.id});
        m_store.apply(PrivacyOp::SetPlayhead{overlay.representativeTime});
    });
}

void PrivacyInspector::deleteTextReplacementOverlay(const Uuid& id) {
    cancelAnalysisThenApply(id, &PrivacyInspector::cancelTextReplacementAnalysis,
                            PrivacyOp::DeleteTextReplacementOverlay{id});
}

// Follows the same course as `retrackManualRedaction` with the replacement containers and their
// own error field. There is no origin test, so every overlay in the lane can be re-tracked.
void PrivacyInspector::retrackTextReplacement(const Uuid& id) {
    const TimelineTextReplacementLane& lane = m_store.project().textReplacementOverlays;
    const auto found =
        std::find_if(lane.begin(), lane.end(), [&](const auto& o) { return o.id == id; });
    if (found == lane.end() || !m_regionAnalysis) return;
    const TimelineTextReplacementOverlay overlay = *found;
    cancelSweep(id, m_state.manualTextReplacementSweepInProgress,
                m_state.manualTextReplacementSweepTasks, m_replacementSweepSerials);
    m_state.manualTextReplacementSweepInProgress.insert(id);
    m_state.textReplacementAnalysisError.reset();
    std::function<void()> finished = sweepFinished(id, false);
    const std::uint64_t serial = m_replacementSweepSerials[id];
    TimelinePrivacyAnalysisTask task = m_regionAnalysis->retrackTextReplacement(overlay, finished);
    // If the sweep ended inside the call, its serial is gone and the returned task is dropped.
    // Storing it would leave an entry that no finish callback removes.
    if (const auto current = m_replacementSweepSerials.find(id);
        current != m_replacementSweepSerials.end() && current->second == serial)
        m_state.manualTextReplacementSweepTasks[id] = std::move(task);
    changed();
}

// Notifies even when no sweep was running for the item, as its redaction counterpart does.
void PrivacyInspector::cancelTextReplacementAnalysis(const Uuid& id) {
    cancelSweep(id, m_state.manualTextReplacementSweepInProgress,
                m_state.manualTextReplacementSweepTasks, m_replacementSweepSerials);
    changed();
}

}  // namespace vexelo

/*
 * Runs one text-following analysis per redaction or text replacement and writes the outcome back
 * to the project. A start works out the item's anchor, replaces the item's current run, publishes
 * the in-progress state, then hands a copy of the project to the engine in the background. The
 * result comes back on the store's thread, where it is checked against the timeline as it is by
 * then before finishRun applies or reports it. The state and the run maps have no lock, so they
 * belong to the store's thread; only the run's atomic flag carries a cancellation across.
 */
#include "Vexelo/Privacy/Tracking/PrivacyRegionAnalysis.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "Vexelo/Foundation/Log.h"
#include "Vexelo/TimelineEditor/Passes/TimelineAnalysisPasses.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/TimelineEditor/Store/TimelineTaskExecutor.h"

namespace vexelo {

namespace {

using RegionOp = TimelineEditOperation;

const Logger& regionAnalysisLog() {
    static const Logger log("TimelineManualRedactionAnalyzer");
    return log;
}

// The time is settled first, because the search for the nearest sample measures from it. With an
// anchor time of 2.0 and tracked samples at 1.5 and 2.2, the sample at 2.2 gives the region; with
// no samples the item's own region stays.
TimelineRegionAnalysisAnchor anchorOfSamples(const CowArray<TimelineRedactionSample>& samples,
                                             const TimelineNormalizedRect& region,
                                             std::optional<double> anchorTime,
                                             double representativeTime) {
    TimelineRegionAnalysisAnchor anchor{region, anchorTime.value_or(representativeTime)};
    const TimelineRedactionSample* nearest = nullptr;
    for (const TimelineRedactionSample& s : samples) {
        // The first anchor sample ends the search even if a tracked sample seen earlier lies
        // nearer to the anchor time.
        if (s.source == TimelineRedactionSampleSource::anchor) {
            anchor.region = s.region;
            return anchor;
        }
        // The strict comparison keeps the earlier of two samples that lie equally far away.
        if (!nearest || std::abs(s.t - anchor.time) < std::abs(nearest->t - anchor.time))
            nearest = &s;
    }
    if (nearest) anchor.region = nearest->region;
    return anchor;
}

// Asked when a run ends, since the item can have been deleted while its analysis was under way.
template <class Lane>
bool laneHolds(const Lane& lane, const Uuid& id) {
    return std::any_of(lane.begin(), lane.end(), [&](const auto& item) { return item.id == id; });
}

}  // namespace

TimelineRegionAnalysisAnchor regionAnalysisAnchor(const TimelineRedactionDetection& detection) {
    return anchorOfSamples(detection.samples, detection.region, detection.anchorTime,
                           detection.representativeTime);
}

TimelineRegionAnalysisAnchor regionAnalysisAnchor(const TimelineTextReplacementOverlay& overlay) {
    return anchorOfSamples(overlay.samples, overlay.region, overlay.anchorTime,
                           overlay.representativeTime);
}

// One analysis from start to end. The run map and the background work share ownership, so a run
// dropped from the map stays valid until its continuation has ended; identity of the pointer, not
// the item's id, tells an old run from its successor.
struct PrivacyRegionAnalysis::Run {
    ItemKind kind = ItemKind::redaction;
    Uuid id;
    TimelineRegionAnalysisAnchor anchor;
    std::optional<std::string> replacementText;
    // Set for freshly drawn items: a TimelineRegionAnalysisError then deletes the item, while
    // other failures leave it in place.
    bool deleteOnFailure = false;
    // May be empty. Called once the continuation is done with the run, also when the run was
    // cancelled or the owner is gone.
    std::function<void()> finished;
    // Atomic because the store's side sets it while the engine polls it on a background thread.
    std::atomic<bool> cancelled{false};
};

PrivacyRegionAnalysis::PrivacyRegionAnalysis(TimelineEditorStore& store,
                                             std::shared_ptr<TimelineRegionAnalyzing> engine,
                                             std::shared_ptr<TimelineTaskExecutor> executor)
    : m_store(store),
      m_engine(std::move(engine)),
      m_executor(std::move(executor)),
      m_lifetime(std::make_shared<PrivacyRegionAnalysis*>(this)) {
    // The members are tested, not the parameters, which have been moved from by now.
    if (!m_engine || !m_executor)
        throw std::invalid_argument("The region analysis needs an analyser and a task executor.");
}

// Analyses still running belong to an editor that is closing: they are stopped, and their
// continuations find this object gone.
PrivacyRegionAnalysis::~PrivacyRegionAnalysis() {
    // Expiring the pointer makes each continuation that arrives later take the path that touches
    // no member of this object.
    m_lifetime.reset();
    // The flag lets the engine leave at its next poll; the background work keeps its own
    // references to engine, executor and run.
    for (auto* runs : {&m_redactionRuns, &m_replacementRuns})
        for (const auto& [id, run] : *runs) run->cancelled = true;
}

void PrivacyRegionAnalysis::changed() {
    m_observable.notify(m_state);
}

// ---- Starting ----------------------------------------------------------------------------------

void PrivacyRegionAnalysis::startManualRedactionAnalysis(const Uuid& id) {
    // The lane is read afresh by id, so an id that is no longer in the project starts nothing.
    const TimelineRedactionLane& lane = m_store.project().redactionDetections;
    const auto found =
        std::find_if(lane.begin(), lane.end(), [&](const auto& d) { return d.id == id; });
    if (found == lane.end() || found->origin != TimelineRedactionOrigin::manual) return;
    startRun(ItemKind::redaction, id, regionAnalysisAnchor(*found), std::nullopt, false, {});
}

void PrivacyRegionAnalysis::startTextReplacementAnalysis(const Uuid& id) {
    const TimelineTextReplacementLane& lane = m_store.project().textReplacementOverlays;
    const auto found =
        std::find_if(lane.begin(), lane.end(), [&](const auto& o) { return o.id == id; });
    if (found == lane.end()) return;
    startRun(ItemKind::textReplacement, id, regionAnalysisAnchor(*found), found->replacementText,
             false, {});
}

// No lookup here: the caller passes the rectangle and time itself. Should the item not be in the
// lane when the result arrives, finishRun finds it missing and applies nothing.
void PrivacyRegionAnalysis::startDrawnRedactionAnalysis(const Uuid& id,
                                                        const TimelineNormalizedRect& region,
                                                        double anchorTime) {
    startRun(ItemKind::redaction, id, {region, anchorTime}, std::nullopt, true, {});
}

void PrivacyRegionAnalysis::startDrawnTextReplacementAnalysis(const Uuid& id,
                                                              const TimelineNormalizedRect& region,
                                                              double anchorTime,
                                                              const std::string& replacementText) {
    startRun(ItemKind::textReplacement, id, {region, anchorTime}, replacementText, true, {});
}

TimelinePrivacyAnalysisTask PrivacyRegionAnalysis::retrackRedaction(
    const TimelineRedactionDetection& detection, std::function<void()> finished) {
    if (detection.origin != TimelineRedactionOrigin::manual) {
        // Nothing to follow: the caller's bookkeeping ends at once.
        if (finished) finished();
        return {};
    }
    startRun(ItemKind::redaction, detection.id, regionAnalysisAnchor(detection), std::nullopt,
             false, std::move(finished));
    // startRun has just stored a task under this id, which is what makes the lookup valid.
    return m_state.manualRedactionSweepTasks.at(detection.id);
}

TimelinePrivacyAnalysisTask PrivacyRegionAnalysis::retrackTextReplacement(
    const TimelineTextReplacementOverlay& overlay, std::function<void()> finished) {
    startRun(ItemKind::textReplacement, overlay.id, regionAnalysisAnchor(overlay),
             overlay.replacementText, false, std::move(finished));
    return m_state.manualTextReplacementSweepTasks.at(overlay.id);
}

// Replaces whatever run the item has, then launches the new one. State and map are complete before
// listeners are told and before background work starts, so neither can meet a half-registered run.
std::shared_ptr<PrivacyRegionAnalysis::Run> PrivacyRegionAnalysis::startRun(
    ItemKind kind, const Uuid& id, TimelineRegionAnalysisAnchor anchor,
    std::optional<std::string> replacementText, bool deleteOnFailure,
    std::function<void()> finished) {
    const bool isRedaction = kind == ItemKind::redaction;
    // Must come before the insertions below, as it erases the same entries for this id.
    cancelRun(kind, id);
    (isRedaction ? m_state.manualRedactionSweepInProgress
                 : m_state.manualTextReplacementSweepInProgress)
        .insert(id);
    (isRedaction ? m_state.redactionAnalysisError : m_state.textReplacementAnalysisError).reset();
    // The old change would otherwise be shown beside an analysis that has not produced its own
    // yet.
    m_state.trackingChanges.erase(id);

    auto run = std::make_shared<Run>();
    run->kind = kind;
    run->id = id;
    run->anchor = anchor;
    run->replacementText = std::move(replacementText);
    run->deleteOnFailure = deleteOnFailure;
    run->finished = std::move(finished);
    (isRedaction ? m_redactionRuns : m_replacementRuns)[id] = run;

    // The task is stored in this object's state, so it refers to the object and the run weakly; a
    // task kept by a caller after the run has ended then does nothing.
    std::weak_ptr<PrivacyRegionAnalysis*> lifetime = m_lifetime;
    std::weak_ptr<Run> weakRun = run;
    // A cancel from a caller that holds an older task must not stop the item's newer one.
    TimelinePrivacyAnalysisTask task{[lifetime, weakRun] {
        const std::shared_ptr<Run> target = weakRun.lock();
        if (!target) return;
        // Set before the owner is looked up, so the background work stops even if the owner no
        // longer exists.
        target->cancelled = true;
        const auto alive = lifetime.lock();
        if (!alive) return;
        PrivacyRegionAnalysis& self = **alive;
        auto& runs =
            target->kind == ItemKind::redaction ? self.m_redactionRuns : self.m_replacementRuns;
        // Compares the run itself, not just the id. If the item was started again, its entry holds
        // another run, and the flag set above has affected the old one alone.
        if (const auto current = runs.find(target->id);
            current != runs.end() && current->second == target)
            self.cancelRun(target->kind, target->id);
    }};
    (isRedaction ? m_state.manualRedactionSweepTasks : m_state.manualTextReplacementSweepTasks)
        .insert_or_assign(id, task);
    changed();

    // A copy shared by both steps: the engine reads it while the store goes on changing, and the
    // continuation compares it with the store's project of that moment.
    auto project = std::make_shared<const TimelineProject>(m_store.project());
    // Engine and executor are captured as shared pointers so that they last as long as the work,
    // even when this object is destroyed first.
    m_executor->runInBackground([engine = m_engine, executor = m_executor, project, run, lifetime] {
        std::exception_ptr failure;
        std::optional<TimelineRedactionDetection> detection;
        std::optional<TimelineTextReplacementOverlay> overlay;
        try {
            // Both kinds begin with the same tracking; a text replacement is then built from the
            // resulting detection.
            detection = engine->analyzeRegion(*project, run->id, run->anchor.region,
                                              run->anchor.time, run->cancelled);
            // A run cancelled in between skips the second step and reaches finishRun without an
            // overlay.
            if (run->kind == ItemKind::textReplacement && !run->cancelled)
                overlay = engine->textReplacementFromAnalysis(*project, *detection,
                                                              run->replacementText.value_or(""));
        } catch (...) {
            // Exceptions are carried to the store's thread as a value and sorted by type in
            // finishRun.
            failure = std::current_exception();
        }
        executor->runOnStoreThread([lifetime, project, run, failure,
                                    detection = std::move(detection),
                                    overlay = std::move(overlay)]() mutable {
            // The owner may have been destroyed since the work was queued. The caller's callback
            // still runs, so its bookkeeping ends either way.
            const auto alive = lifetime.lock();
            if (!alive) {
                if (run->finished) run->finished();
                return;
            }
            PrivacyRegionAnalysis& self = **alive;
            // Times read off the clips as they were at the start no longer fit clips changed
            // since: installing them would move the region off the frames holding the text.
            if (!failure && !analysisStillFits(*project, self.m_store.project()))
                failure = std::make_exception_ptr(std::runtime_error(
                    "The timeline changed while the analysis ran. Run it again."));
            self.finishRun(run, failure, std::move(detection), std::move(overlay));
        });
    });
    return run;
}

// ---- Cancelling and ending ---------------------------------------------------------------------

void PrivacyRegionAnalysis::cancelManualRedactionAnalysis(const Uuid& id) {
    cancelRun(ItemKind::redaction, id);
    changed();
}

void PrivacyRegionAnalysis::cancelTextReplacementAnalysis(const Uuid& id) {
    cancelRun(ItemKind::textReplacement, id);
    changed();
}

// Forgets the item's run and task but tells no listener, so startRun can use it without a
// notification of the half-way state. The public cancel methods notify afterwards. Harmless for an
// item without a run.
void PrivacyRegionAnalysis::cancelRun(ItemKind kind, const Uuid& id) {
    const bool isRedaction = kind == ItemKind::redaction;
    auto& runs = isRedaction ? m_redactionRuns : m_replacementRuns;
    if (const auto current = runs.find(id); current != runs.end()) {
        current->second->cancelled = true;
        runs.erase(current);
    }
    (isRedaction ? m_state.manualRedactionSweepTasks : m_state.manualTextReplacementSweepTasks)
        .erase(id);
    (isRedaction ? m_state.manualRedactionSweepInProgress
                 : m_state.manualTextReplacementSweepInProgress)
        .erase(id);
}

// A run that was cancelled or replaced finds no entry or another run under its id and returns,
// leaving the newer run's task and progress mark untouched.
void PrivacyRegionAnalysis::endRun(const std::shared_ptr<Run>& run) {
    const bool isRedaction = run->kind == ItemKind::redaction;
    auto& runs = isRedaction ? m_redactionRuns : m_replacementRuns;
    const auto current = runs.find(run->id);
    if (current == runs.end() || current->second != run) return;
    runs.erase(current);
    (isRedaction ? m_state.manualRedactionSweepInProgress
                 : m_state.manualTextReplacementSweepInProgress)
        .erase(run->id);
    (isRedaction ? m_state.manualRedactionSweepTasks : m_state.manualTextReplacementSweepTasks)
        .erase(run->id);
}

// The last step of a run, on the store's thread. A cancelled run skips applying and error
// reporting but still goes through the end step, the notification and the callback.
void PrivacyRegionAnalysis::finishRun(const std::shared_ptr<Run>& run, std::exception_ptr failure,
                                      std::optional<TimelineRedactionDetection> detection,
                                      std::optional<TimelineTextReplacementOverlay> overlay) {
    const bool isRedaction = run->kind == ItemKind::redaction;
    const TimelineProject& project = m_store.project();
    // Checked now, against the current project, because the item may have gone since the copy was
    // taken.
    const bool itemExists = isRedaction ? laneHolds(project.redactionDetections, run->id)
                                        : laneHolds(project.textReplacementOverlays, run->id);
    if (!run->cancelled) {
        if (!failure) {
            // The span the item had, read before the result replaces it.
            const auto changeTo = [&](const auto& lane, const auto& result) {
                TimelineRegionTrackingChange change;
                for (const auto& item : lane)
                    if (item.id == run->id) {
                        // Has to be read before the store's apply call, which replaces the item
                        // these values come from.
                        change.startBefore = item.start;
                        change.endBefore = item.end;
                    }
                change.start = result.start;
                change.end = result.end;
                change.followsText = !result.samples.empty();
                return change;
            };
            // With the item gone or the result absent, neither branch is taken and the result is
            // dropped without an error.
            if (itemExists && isRedaction && detection) {
                const auto change = changeTo(project.redactionDetections, *detection);
                m_store.apply(RegionOp::ReplaceRedactionDetection{run->id, std::move(*detection)});
                m_state.trackingChanges.insert_or_assign(run->id, change);
            } else if (itemExists && !isRedaction && overlay) {
                const auto change = changeTo(project.textReplacementOverlays, *overlay);
                m_store.apply(
                    RegionOp::ReplaceTextReplacementOverlay{run->id, std::move(*overlay)});
                m_state.trackingChanges.insert_or_assign(run->id, change);
            }
        } else {
            std::optional<std::string>& message =
                isRedaction ? m_state.redactionAnalysisError : m_state.textReplacementAnalysisError;
            // Rethrown so the handlers can tell the kinds apart. The two region analysis types
            // derive from std::runtime_error, so their handlers must stand before the one for
            // std::exception or it would catch them. A cancellation sets no message.
            try {
                std::rethrow_exception(failure);
            } catch (const TimelineRegionAnalysisCancelled&) {
            } catch (const TimelineRegionAnalysisError& error) {
                // Just this type of failure may delete, and just for an item drawn for this run: a
                // decoding error, say, keeps the drawn rectangle.
                if (run->deleteOnFailure && itemExists) {
                    if (isRedaction)
                        m_store.apply(RegionOp::DeleteRedactionDetection{run->id});
                    else
                        m_store.apply(RegionOp::DeleteTextReplacementOverlay{run->id});
                }
                message = error.what();
            } catch (const std::exception& error) {
                message = error.what();
            } catch (...) {
                message = "The region analysis failed.";
            }
            if (message) regionAnalysisLog().notice("region analysis failed: {}", *message);
        }
    }
    // Ends the run before the notification, so listeners see the result or error together with the
    // progress mark removed.
    endRun(run);
    changed();
    // Last, so a callback that reads the state finds the run already ended and may start another
    // for the same item.
    if (run->finished) run->finished();
}

}  // namespace vexelo

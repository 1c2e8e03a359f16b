/*
 * Runs one transcription at a time for the tab and passes cue edits to the store. Starting a run
 * makes a shared `Run` token that the progress and completion callbacks carry, and both compare it
 * with `m_run` before touching the state, so a replaced or cancelled run cannot overwrite a newer
 * one. Progress starts on the transcriber's thread and hops to the store's thread. A failure
 * leaves its message together with a snapshot of the cues, and a later project change with
 * different cues clears both. Cue texts and the selection are read from the store's project each
 * time, not copied here.
 */
#include "Vexelo/Editor/Features/Subtitles/SubtitlesTab.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "Vexelo/Editor/Inspector/InspectorValueText.h"
#include "Vexelo/Foundation/ExceptionText.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/TimelineEditor/Passes/TimelineAnalysisPasses.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/TimelineEditor/Store/TimelineTaskExecutor.h"

namespace vexelo {
namespace {

using SubtitleOp = TimelineEditOperation;

// Thrown from a replaced run's progress report: the transcriber stops there, so the replaced
// run's result never reaches the project.
struct SubtitleTranscriptionRunReplaced final : std::exception {
    const char* what() const noexcept override { return "The transcription was replaced."; }
};

}  // namespace

// One run's token, kept alive by the callbacks even after the tab lets go of it. `cancelled` is
// atomic because the store's thread sets it while the transcriber's thread reads it. Staleness is
// judged by comparing pointers; `serial` is only what the state shows.
struct SubtitlesTab::Run {
    std::uint64_t serial = 0;
    std::atomic<bool> cancelled{false};
};

struct SubtitlesTab::ErrorCues {
    TimelineSubtitleLane segments;
};

SubtitlesTab::SubtitlesTab(TimelineEditorStore& store, TimelineAnalysisPasses& passes,
                           std::shared_ptr<TimelineTaskExecutor> executor)
    : m_store(store),
      m_passes(passes),
      m_executor(std::move(executor)),
      m_lifetime(std::make_shared<SubtitlesTab*>(this)) {
    // Tests the member, since the parameter has already been moved from.
    if (!m_executor) throw std::invalid_argument("The subtitles tab needs a task executor.");
    m_storeSubscription = m_store.subscribe([this](const TimelineEditorStoreChanges& changes) {
        if (changes.contains(TimelineEditorStoreProperty::project)) projectChanged();
    });
}

// A run still going belongs to a window that is closing: it stops at its next report and its
// completion finds the tab gone.
SubtitlesTab::~SubtitlesTab() {
    m_lifetime.reset();
    if (m_run) m_run->cancelled = true;
}

// Call this once the fields agree with each other, since listeners are handed the state as it is
// at that moment.
void SubtitlesTab::changed() {
    m_observable.notify(m_state);
}

// Drops a shown error once the project has cues that differ from those at the failure. If a run
// failed with no cues and three are pasted, the error goes; if it failed with three and all are
// deleted, it stays, because an empty list answers nothing. `m_errorCues` is set only along with
// an error, so without one this returns at once.
void SubtitlesTab::projectChanged() {
    if (!m_errorCues) return;
    const TimelineSubtitleLane& segments = m_store.project().subtitleSegments;
    if (segments.empty() || segments == m_errorCues->segments) return;
    m_errorCues.reset();
    m_state.subtitleTranscriptionError.reset();
    changed();
}

void SubtitlesTab::startSubtitleTranscription() {
    if (m_run) m_run->cancelled = true;
    auto run = std::make_shared<Run>();
    run->serial = m_nextSerial++;
    m_run = run;
    m_state.subtitleTranscriptionError.reset();
    m_errorCues.reset();
    m_state.isTranscribingSubtitles = true;
    m_state.subtitleTranscriptionProgress = 0;
    m_state.subtitleTranscriptionTask = run->serial;
    const bool useCache = m_store.project().subtitleSegments.empty();
    changed();

    // A local copy lets the lambdas capture the weak pointer alone; naming the member inside them
    // would capture `this`, which may be gone by the time they run.
    std::weak_ptr<SubtitlesTab*> lifetime = m_lifetime;
    // Called on the transcriber's thread; the value is shown on the store's thread.
    TimelineSubtitleTranscribing::Progress progress = [run, lifetime,
                                                       executor = m_executor](double fraction) {
        if (run->cancelled) throw SubtitleTranscriptionRunReplaced();
        // A report already queued here can arrive after the run was cancelled or replaced, which
        // is why `reportProgress` checks again.
        executor->runOnStoreThread([run, lifetime, fraction] {
            if (const auto alive = lifetime.lock()) (**alive).reportProgress(run, fraction);
        });
    };
    m_passes.transcribeSubtitles(useCache, std::move(progress),
                                 [run, lifetime](TimelineAnalysisOutcome<std::int64_t> outcome) {
                                     const auto alive = lifetime.lock();
                                     if (!alive) return;
                                     SubtitlesTab& tab = **alive;
                                     // A replaced run's outcome belongs to nobody: the newer run
                                     // owns the state.
                                     if (run->cancelled || tab.m_run != run) return;
                                     // The run is let go before listeners are told. One that
                                     // starts a new run from its notification then keeps it,
                                     // because nothing after `changed()` touches `m_run`.
                                     tab.m_run.reset();
                                     tab.m_state.isTranscribingSubtitles = false;
                                     tab.m_state.subtitleTranscriptionTask.reset();
                                     if (!outcome.succeeded()) {
                                         tab.m_state.subtitleTranscriptionError = exceptionText(
                                             outcome.error(), "The transcription failed.");
                                         // The cues are recorded as they are at the failure, not
                                         // at the start, so edits made while the run was going do
                                         // not count as an answer to the error.
                                         tab.m_errorCues = std::make_unique<ErrorCues>(
                                             ErrorCues{tab.m_store.project().subtitleSegments});
                                     }
                                     tab.changed();
                                 });
}

// Clears the running state here because the run's completion will see `cancelled` and return
// without touching it. The token must be flagged before `m_run` is reset, as the callbacks hold
// the same object. The last progress value stays.
void SubtitlesTab::cancelSubtitleTranscription() {
    if (!m_run) return;
    m_run->cancelled = true;
    m_run.reset();
    m_state.isTranscribingSubtitles = false;
    m_state.subtitleTranscriptionTask.reset();
    changed();
}

void SubtitlesTab::reportProgress(const std::shared_ptr<Run>& run, double fraction) {
    if (m_run != run || run->cancelled) return;
    // NaN is tested first because `std::clamp` would hand it back unchanged. A report of 1.2
    // becomes 1, and -0.1 becomes 0.
    m_state.subtitleTranscriptionProgress =
        std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
    changed();
}

std::string SubtitlesTab::transcriptionButtonTitle() const {
    // Depends on the project rather than on `m_state`. Adding or removing cues does not by itself
    // call `changed()`, so a view showing this title has to watch the store as well.
    return m_store.project().subtitleSegments.empty() ? "Transcribe Audio" : "Re-transcribe";
}

bool SubtitlesTab::showsTranscriptionError() const {
    return m_state.subtitleTranscriptionError && !m_state.subtitleTranscriptionError->empty();
}

std::optional<std::string> SubtitlesTab::transcriptionStatusText() const {
    if (showsTranscriptionError()) return *m_state.subtitleTranscriptionError;
    if (m_state.isTranscribingSubtitles) return std::string("Running on-device transcription...");
    return std::nullopt;
}

std::string SubtitlesTab::subtitleTranscriptionPercentText(double progress) {
    return inspectorPercentText(progress);
}

// An existing cue with blank text and a missing cue both give an empty string, so the result
// cannot tell whether the cue exists.
std::string SubtitlesTab::subtitleCueText(const Uuid& id) const {
    for (const TimelineSubtitleSegment& segment : m_store.project().subtitleSegments) {
        if (segment.id == id) return segment.text;
    }
    return {};
}

bool SubtitlesTab::isSubtitleCueSelected(const Uuid& id) const {
    return m_store.project().selectedSubtitleSegmentID == id;
}

// The new text lives only in the store's project; `subtitleCueText` reads it back from there.
void SubtitlesTab::updateSubtitleSegmentText(const Uuid& id, const std::string& text) {
    m_store.apply(SubtitleOp::UpdateSubtitleSegmentText{.id = id, .text = text});
}

void SubtitlesTab::deleteSubtitleSegment(const Uuid& id) {
    m_store.apply(SubtitleOp::DeleteSubtitleSegment{.id = id});
}

void SubtitlesTab::selectSubtitleSegment(const Uuid& id) {
    m_store.apply(SubtitleOp::SelectSubtitleSegment{.value = id});
}

std::string SubtitlesTab::subtitleCueTimeText(double seconds) {
    // Infinity and NaN become 0 before the casts below, since converting them to an integer is
    // undefined.
    const double clamped = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
    const auto whole = static_cast<long long>(clamped);
    // Truncating keeps the hundredths at 99 or less, so they never need a carry into the seconds:
    // 59.999 reads "00:59.99". Minutes do not roll into hours, so 6000 seconds reads "100:00.00".
    const auto hundredths = static_cast<long long>((clamped - static_cast<double>(whole)) * 100);
    return fmt::format("{:02d}:{:02d}.{:02d}", whole / 60, whole % 60, hundredths);
}

}  // namespace vexelo

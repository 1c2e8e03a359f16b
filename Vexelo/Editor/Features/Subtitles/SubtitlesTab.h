#pragma once

// The subtitles tab of one editor window without its widgets: the transcription run it starts
// and the state it shows, and the cue list's texts and edits. Lives on the store's thread; every
// change to the project goes through the store's `apply`. Its own state is view state: never
// saved, never part of undo.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Vexelo/Foundation/Observation.h"
#include "Vexelo/Foundation/Uuid.h"

namespace vexelo {

class TimelineAnalysisPasses;
class TimelineEditorStore;
class TimelineTaskExecutor;

struct TimelineSubtitlesTabState {
    // The running run's serial; a new start replaces it, and a run whose serial is no longer
    // here changes nothing when it ends.
    std::optional<std::uint64_t> subtitleTranscriptionTask;
    bool isTranscribingSubtitles = false;
    // 0…1; left as it was when a run ends.
    double subtitleTranscriptionProgress = 0;
    // An empty message counts as none.
    std::optional<std::string> subtitleTranscriptionError;
};

class SubtitlesTab {
public:
    // `passes` and `executor` are those of `store`; all three must outlive the tab.
    SubtitlesTab(TimelineEditorStore& store, TimelineAnalysisPasses& passes,
                 std::shared_ptr<TimelineTaskExecutor> executor);
    ~SubtitlesTab();

    SubtitlesTab(const SubtitlesTab&) = delete;
    SubtitlesTab& operator=(const SubtitlesTab&) = delete;

    const TimelineSubtitlesTabState& state() const { return m_state; }
    TimelineEditorStore& store() const { return m_store; }
    // Listeners hear of every change of the state, with the state as it now is.
    [[nodiscard]] Subscription subscribe(
        std::function<void(const TimelineSubtitlesTabState&)> listener) {
        return m_observable.subscribe(std::move(listener));
    }

    // ---- Transcription
    // Cancels a running run and starts a new one; returns at once. A project that has no cues yet
    // may be answered from the transcription cache; a re-transcription always runs afresh.
    void startSubtitleTranscription();
    // Stops the running run at its next progress report; it then installs nothing and reports
    // no error. Nothing happens when none runs.
    void cancelSubtitleTranscription();
    // "Transcribe Audio" without cues, "Re-transcribe" with some.
    std::string transcriptionButtonTitle() const;
    bool isTranscriptionButtonEnabled() const { return !m_state.isTranscribingSubtitles; }
    // The error when there is one, else the running note, else nothing.
    std::optional<std::string> transcriptionStatusText() const;
    bool showsTranscriptionError() const;
    // The progress × 100, rounded half away from zero, then "%".
    static std::string subtitleTranscriptionPercentText(double progress);

    // ---- Cue list
    // Empty when the cue no longer exists.
    std::string subtitleCueText(const Uuid& id) const;
    bool isSubtitleCueSelected(const Uuid& id) const;
    // Every change of the cue's field, as typed.
    void updateSubtitleSegmentText(const Uuid& id, const std::string& text);
    void deleteSubtitleSegment(const Uuid& id);
    void selectSubtitleSegment(const Uuid& id);
    // "MM:SS.hh": whole minutes (not limited to two digits), seconds and hundredths, each with
    // its fraction dropped; negative times read as 0.
    static std::string subtitleCueTimeText(double seconds);

private:
    struct Run;

    void changed();
    void projectChanged();
    void reportProgress(const std::shared_ptr<Run>& run, double fraction);

    TimelineEditorStore& m_store;
    TimelineAnalysisPasses& m_passes;
    std::shared_ptr<TimelineTaskExecutor> m_executor;
    TimelineSubtitlesTabState m_state;
    std::shared_ptr<Run> m_run;
    std::uint64_t m_nextSerial = 1;
    Observable<TimelineSubtitlesTabState> m_observable;
    // The project's cues when the shown error was set: cues made another way since (a pasted
    // script, an import) answer it, and the error goes.
    struct ErrorCues;
    std::unique_ptr<ErrorCues> m_errorCues;
    Subscription m_storeSubscription;
    // Callbacks hold it weakly to tell whether the tab still exists.
    std::shared_ptr<SubtitlesTab*> m_lifetime;
};

// What the cue list shows when the project has no cues.
inline constexpr const char* subtitleCueListEmptyText =
    "No subtitles yet. Transcribe audio, paste a script, or import an SRT/VTT file.";

}  // namespace vexelo

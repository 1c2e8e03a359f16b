#pragma once

// The analyses the editor runs over its open project: speech to text into subtitles and
// transcript words, the scan for secrets shown on screen, the smart trim of dead time and the
// filler-word cuts. Each pass analyses a copy of the project away from the store's thread and
// installs what comes back through the store's edit entry, so a result is reviewed, undone and
// saved like any other edit.
//
// A result is installed only while it still lines up with the project: an analysis reads times
// off the clips as they were when it started, so when the clips were moved, cut or retimed in the
// meantime the result is discarded and the caller gets TimelineAnalysisError. Edits that leave
// the clips alone (styles, selections, other lanes) do not stand in the way.

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Vexelo/Model/AudioWaveformData.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/TimelineEditor/Store/TimelineTaskExecutor.h"

namespace vexelo {

// ---- The analysers -----------------------------------------------------------------------------
// Engines of other parts of the application. The asynchronous methods are called away from the
// store's thread, on a copy of the project, and report failure by throwing.

class TimelineSubtitleTranscribing {
public:
    struct Transcription {
        std::vector<TimelineSubtitleSegment> segments;
        std::vector<TimelineTranscriptWord> words;
    };
    // Receives the fraction done, 0…1, on the transcriber's thread.
    using Progress = std::function<void(double fraction)>;

    virtual ~TimelineSubtitleTranscribing() = default;
    // The project's recorded speech as subtitle segments and words on the project timeline.
    // `allowCachedTranscription` lets it answer from its per-project cache.
    virtual Transcription transcribe(const TimelineProject& project, bool allowCachedTranscription,
                                     const Progress& progress) = 0;
};

class TimelineSecretScanning {
public:
    // Receives a status text ("Preparing scan…") and the fraction done, on the scanner's thread.
    using Progress = std::function<void(const std::string& status, double fraction)>;

    virtual ~TimelineSecretScanning() = default;
    // The secrets shown on screen within the project's in-to-out range.
    virtual std::vector<TimelineRedactionDetection> analyze(const TimelineProject& project,
                                                            const Progress& progress) = 0;
};

class TimelineSmartEditAnalyzing {
public:
    virtual ~TimelineSmartEditAnalyzing() = default;
    // Cuts and speed-ups of dead time; `samplingInterval` is the step of the visual analysis in
    // seconds, above 0. Empty for a project whose duration is not above 0.
    virtual std::vector<TimelineAutoEditSuggestion> analyze(
        const TimelineProject& project, const AudioWaveformDictionary& waveforms,
        double samplingInterval) = 0;
    // One cut per filler word; synchronous and never fails.
    virtual std::vector<TimelineAutoEditSuggestion> fillerWordSuggestions(
        const std::vector<TimelineTranscriptWord>& words) const = 0;
};

// ---- Results -------------------------------------------------------------------------------

// Why a pass installed nothing although its analyser succeeded, or could not run.
class TimelineAnalysisError : public std::runtime_error {
public:
    enum class Kind {
        // The clips changed while the analysis ran, so its times no longer fit the project.
        projectChanged,
        // The passes were shut down (the project was closed) before the result came back, or the
        // caller cancelled the analysis.
        cancelled,
        // An analysis that runs one at a time was asked for while one runs.
        alreadyRunning,
        // The pass was asked for something it cannot do (an analyser it was not given, a
        // sampling interval that is not a positive number).
        invalidRequest,
    };

    TimelineAnalysisError(Kind kind, const std::string& message)
        : std::runtime_error(message), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// What a pass hands its caller: the installed result, or the error that stopped it (the
// analyser's own error unchanged, or a TimelineAnalysisError).
template <class T>
class TimelineAnalysisOutcome {
public:
    static TimelineAnalysisOutcome success(T value) {
        TimelineAnalysisOutcome outcome;
        outcome.m_value = std::move(value);
        return outcome;
    }
    static TimelineAnalysisOutcome failure(std::exception_ptr error) {
        TimelineAnalysisOutcome outcome;
        outcome.m_error = std::move(error);
        return outcome;
    }

    bool succeeded() const { return !m_error; }
    // The result; rethrows the error of a failed pass.
    const T& value() const {
        if (m_error) std::rethrow_exception(m_error);
        return *m_value;
    }
    const std::exception_ptr& error() const { return m_error; }

private:
    TimelineAnalysisOutcome() = default;

    std::optional<T> m_value;
    std::exception_ptr m_error;
};

template <class T>
using TimelineAnalysisCompletion = std::function<void(TimelineAnalysisOutcome<T>)>;

// Whether a result computed on `analysed` still lines up with `current`: the same revision, or
// clips that have not changed since.
bool analysisStillFits(const TimelineProject& analysed, const TimelineProject& current);

// What a new secret scan installs: the scanned detections, each taking the id of an earlier scan's
// detection it finds again (same kind and text, mostly the same region), so that a dismissal and
// the selection carry over, followed by the redactions the user drew, kept whole.
std::vector<TimelineRedactionDetection> redactionsKeepingUserChoices(
    const TimelineProject& current, std::vector<TimelineRedactionDetection>& scanned);

// ---- The passes ------------------------------------------------------------------------------

struct TimelineAnalysisEngines {
    std::shared_ptr<TimelineSubtitleTranscribing> transcriber;
    std::shared_ptr<TimelineSecretScanning> secretScanner;
    std::shared_ptr<TimelineSmartEditAnalyzing> smartEditAnalyzer;
};

// Runs the analyses of one store. Lives on the store's thread and must not outlive the store;
// its owner destroys it first, and results that arrive after that are not installed (their
// callers get TimelineAnalysisError::cancelled). Passes keep no state: two of one kind may run
// at once, and the one that finishes last installs last.
class TimelineAnalysisPasses {
public:
    TimelineAnalysisPasses(TimelineEditorStore& store, TimelineAnalysisEngines engines,
                           std::shared_ptr<TimelineTaskExecutor> executor);
    ~TimelineAnalysisPasses();

    TimelineAnalysisPasses(const TimelineAnalysisPasses&) = delete;
    TimelineAnalysisPasses& operator=(const TimelineAnalysisPasses&) = delete;

    // Installs the segments, then the words (one undo step each when they change the project),
    // shows the subtitles track and selects the first segment. Completes with the number of
    // segments installed.
    void transcribeSubtitles(bool allowCachedTranscription,
                             TimelineSubtitleTranscribing::Progress progress,
                             TimelineAnalysisCompletion<std::int64_t> completion);

    // Installs the detections beside the drawn redactions (redactionsKeepingUserChoices), selects
    // the first one not dismissed and moves the playhead to its start. Completes with the scanned
    // detections as installed. One scan at a time, whoever asks: a call while one runs completes
    // with TimelineAnalysisError::alreadyRunning and leaves the running one alone.
    void detectRedactions(
        TimelineSecretScanning::Progress progress,
        TimelineAnalysisCompletion<std::vector<TimelineRedactionDetection>> completion);
    bool isDetectingRedactions() const { return m_redactionScan != nullptr; }
    // Asks the running scan to stop: the scanner stops at its next report, and the scan installs
    // nothing, also when the cancel comes after its last report; it completes with
    // TimelineAnalysisError::cancelled. Nothing happens when no scan runs.
    void cancelRedactionScan();

    // Keeps the suggestions `keep` accepts, in order, installs them in place of every earlier
    // suggestion and selects the first. Completes with the kept suggestions.
    void runSmartTrim(
        AudioWaveformDictionary waveforms, double samplingInterval,
        std::function<bool(const TimelineAutoEditSuggestion&)> keep,
        TimelineAnalysisCompletion<std::vector<TimelineAutoEditSuggestion>> completion);

    // Filler-word cuts from the transcript, installed in place of every earlier suggestion, the
    // first selected. Runs at once. Throws TimelineAnalysisError without a smart-edit analyser.
    std::vector<TimelineAutoEditSuggestion> runFillerWordAnalysis();

private:
    // Runs `analyse` on a copy of the project in the background and hands its result to
    // `install` back on the store's thread, or the failure to `completion`.
    template <class Result, class Value>
    void runInBackground(std::function<Result(const TimelineProject&)> analyse,
                         std::function<Value(Result)> install,
                         TimelineAnalysisCompletion<Value> completion);

    TimelineEditorStore& m_store;
    TimelineAnalysisEngines m_engines;
    std::shared_ptr<TimelineTaskExecutor> m_executor;
    // Continuations hold it weakly to tell whether the passes still exist.
    std::shared_ptr<TimelineAnalysisPasses*> m_lifetime;
    struct RedactionScan;
    std::shared_ptr<RedactionScan> m_redactionScan;
};

}  // namespace vexelo

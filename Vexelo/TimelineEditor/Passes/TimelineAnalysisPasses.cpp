/*
 * Runs slow analysers on a copy of the project and installs their results as store edits. The
 * three asynchronous passes build an `analyse` and an `install` function and hand both to
 * runInBackground, which runs the first on a background task and the second back on the store's
 * thread, once the passes are known to exist and the clips still match. The filler-word pass skips
 * that route and works directly on the live project. Failures reach the caller's completion as an
 * outcome, except in the filler-word pass, which throws. Redaction scans also share one
 * RedactionScan object, which carries the cancel request and blocks a second scan until the first
 * has completed.
 */
#include "Vexelo/TimelineEditor/Passes/TimelineAnalysisPasses.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <unordered_set>

#include "Vexelo/Foundation/Log.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineSubtitleMaintenance.h"

namespace vexelo {

namespace {

using Op = TimelineEditOperation;

const Logger& logger() {
    static const Logger instance("TimelineEditorStore");
    return instance;
}

// Wrapped as an exception_ptr so that one value can be stored in a failed outcome, carried to
// another thread or rethrown on the spot.
std::exception_ptr analysisError(TimelineAnalysisError::Kind kind, const std::string& message) {
    return std::make_exception_ptr(TimelineAnalysisError(kind, message));
}

std::exception_ptr missingAnalyser(const char* name) {
    return analysisError(TimelineAnalysisError::Kind::invalidRequest,
                         std::string("No ") + name + " is available.");
}

// Found again: at least this share of the two regions' union is common to both.
constexpr double sameRegionOverlap = 0.5;

double regionOverlap(const TimelineNormalizedRect& a, const TimelineNormalizedRect& b) {
    const double width = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const double height = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    // Must come before the product: two negative extents would multiply to a positive area for
    // boxes that do not touch.
    if (!(width > 0 && height > 0)) return 0;
    const double common = width * height;
    const double united = a.width * a.height + b.width * b.height - common;
    return united > 0 ? common / united : 0;
}

std::string lowercasedASCII(std::string text) {
    // std::tolower is undefined for negative values other than EOF, so a char above 127 has to
    // pass through unsigned char first.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The found text when both still hold it (a saved project does not), else the masked preview.
bool sameFoundText(const TimelineRedactionDetection& a, const TimelineRedactionDetection& b) {
    if (a.canonicalValue && b.canonicalValue)
        return lowercasedASCII(*a.canonicalValue) == lowercasedASCII(*b.canonicalValue);
    return lowercasedASCII(a.preview) == lowercasedASCII(b.preview);
}

}  // namespace

bool analysisStillFits(const TimelineProject& analysed, const TimelineProject& current) {
    // Equal revisions settle it without comparing the clips. With different revisions the result
    // still fits as long as trackClips compare equal.
    return analysed.revision == current.revision || analysed.trackClips == current.trackClips;
}

// Matches greedily in scan order: each found detection takes the earlier one with the largest
// overlap that no previous found detection has claimed. The ids are rewritten inside `scanned`
// itself, so the caller sees the ids that get installed.
std::vector<TimelineRedactionDetection> redactionsKeepingUserChoices(
    const TimelineProject& current, std::vector<TimelineRedactionDetection>& scanned) {
    std::vector<TimelineRedactionDetection> earlier;
    std::vector<TimelineRedactionDetection> drawn;
    for (const TimelineRedactionDetection& detection : current.redactionDetections)
        (detection.origin == TimelineRedactionOrigin::manual ? drawn : earlier)
            .push_back(detection);
    std::vector<bool> taken(earlier.size(), false);
    std::unordered_set<Uuid> usedIDs;
    // Ids of drawn redactions are reserved first, because they are appended unchanged and no
    // scanned detection may end up sharing one.
    for (const TimelineRedactionDetection& detection : drawn) usedIDs.insert(detection.id);
    for (TimelineRedactionDetection& found : scanned) {
        std::optional<std::size_t> best;
        // Starting at the threshold makes the `>=` below do two jobs: an overlap of exactly 0.5 is
        // accepted, and among equal overlaps the later entry wins.
        double bestOverlap = sameRegionOverlap;
        for (std::size_t i = 0; i < earlier.size(); ++i) {
            if (taken[i] || earlier[i].kind != found.kind || !sameFoundText(earlier[i], found))
                continue;
            const double overlap = regionOverlap(earlier[i].region, found.region);
            if (overlap >= bestOverlap) {
                best = i;
                bestOverlap = overlap;
            }
        }
        // An id already in use is not adopted; the found detection then keeps its own id and the
        // earlier entry stays open for others.
        if (best && !usedIDs.contains(earlier[*best].id)) {
            taken[*best] = true;
            found.id = earlier[*best].id;
        }
        // A fresh id that collides with one kept would merge two redactions.
        if (!usedIDs.insert(found.id).second) found.id = Uuid::random();
    }
    std::vector<TimelineRedactionDetection> installed = scanned;
    installed.insert(installed.end(), drawn.begin(), drawn.end());
    return installed;
}

// m_lifetime holds a pointer to this object, and the object keeps the only lasting strong
// reference. Engines may be null, since each pass checks for the one it needs, but the executor is
// required even to deliver a refusal.
TimelineAnalysisPasses::TimelineAnalysisPasses(TimelineEditorStore& store,
                                               TimelineAnalysisEngines engines,
                                               std::shared_ptr<TimelineTaskExecutor> executor)
    : m_store(store),
      m_engines(std::move(engines)),
      m_executor(std::move(executor)),
      m_lifetime(std::make_shared<TimelineAnalysisPasses*>(this)) {
    if (!m_executor) throw std::invalid_argument("The analysis passes need a task executor.");
}

// Releasing m_lifetime makes lock() fail in continuations that are still to come. Work already in
// the background is not stopped: it runs to its end on its own copy and is then reported as
// cancelled.
TimelineAnalysisPasses::~TimelineAnalysisPasses() = default;

template <class Result, class Value>
void TimelineAnalysisPasses::runInBackground(std::function<Result(const TimelineProject&)> analyse,
                                             std::function<Value(Result)> install,
                                             TimelineAnalysisCompletion<Value> completion) {
    // The background task must not touch `this`, which may be destroyed meanwhile. It carries the
    // weak lifetime and its own reference to the executor instead.
    std::weak_ptr<TimelineAnalysisPasses*> lifetime = m_lifetime;
    std::shared_ptr<TimelineTaskExecutor> executor = m_executor;
    // The copy is the analyser's own: edits made while it runs do not reach it.
    auto work = [analyse = std::move(analyse), install = std::move(install),
                 completion = std::move(completion), lifetime, executor,
                 copy = m_store.project()]() mutable {
        // An optional lets Result be a type without a default constructor; it is filled only when
        // `analyse` returns normally.
        std::optional<Result> result;
        std::exception_ptr error;
        try {
            result.emplace(analyse(copy));
        } catch (...) {
            error = std::current_exception();
        }
        executor->runOnStoreThread(
            [install = std::move(install), completion = std::move(completion), lifetime,
             copy = std::move(copy), result = std::move(result), error]() mutable {
                using Outcome = TimelineAnalysisOutcome<Value>;
                const std::shared_ptr<TimelineAnalysisPasses*> alive = lifetime.lock();
                // Checked before the lifetime, so an analyser's own error is reported even when
                // the passes are gone.
                if (error) {
                    completion(Outcome::failure(error));
                    return;
                }
                // `install` captures the raw `this` of the passes, so it may run only after this
                // check.
                if (!alive) {
                    completion(Outcome::failure(
                        analysisError(TimelineAnalysisError::Kind::cancelled,
                                      "The project was closed before the analysis finished.")));
                    return;
                }
                TimelineAnalysisPasses& passes = **alive;
                if (!analysisStillFits(copy, passes.m_store.project())) {
                    logger().notice("Analysis result discarded: the clips changed while it ran");
                    completion(Outcome::failure(analysisError(
                        TimelineAnalysisError::Kind::projectChanged,
                        "The timeline changed while the analysis ran. Run it again.")));
                    return;
                }
                // Only `install` runs inside the try. If `completion` were called in there and
                // threw, the catch would call it a second time with a failure.
                std::optional<Value> installed;
                try {
                    installed.emplace(install(std::move(*result)));
                } catch (...) {
                    completion(Outcome::failure(std::current_exception()));
                    return;
                }
                completion(Outcome::success(std::move(*installed)));
            });
    };
    m_executor->runInBackground(std::move(work));
}

void TimelineAnalysisPasses::transcribeSubtitles(
    bool allowCachedTranscription, TimelineSubtitleTranscribing::Progress progress,
    TimelineAnalysisCompletion<std::int64_t> completion) {
    using Transcription = TimelineSubtitleTranscribing::Transcription;
    // The shared reference moves into the task, so the engine outlives these passes if the work is
    // still running.
    std::shared_ptr<TimelineSubtitleTranscribing> transcriber = m_engines.transcriber;
    if (!transcriber) {
        // A refusal takes the same way back as a normal outcome, so the completion runs on the
        // store's thread in both cases.
        m_executor->runOnStoreThread([completion = std::move(completion)] {
            completion(TimelineAnalysisOutcome<std::int64_t>::failure(
                missingAnalyser("speech transcriber")));
        });
        return;
    }
    std::function<Transcription(const TimelineProject&)> analyse =
        [transcriber, allowCachedTranscription,
         progress = std::move(progress)](const TimelineProject& copy) {
            return transcriber->transcribe(copy, allowCachedTranscription, progress);
        };
    std::function<std::int64_t(Transcription)> install = [this](Transcription transcription) {
        // The first id and the count are read here because the segments are moved into the edit
        // below.
        const std::optional<Uuid> first =
            transcription.segments.empty() ? std::nullopt
                                           : std::optional<Uuid>(transcription.segments.front().id);
        const auto count = static_cast<std::int64_t>(transcription.segments.size());
        m_store.apply(Op::SetSubtitleSegments{std::move(transcription.segments)});
        m_store.apply(Op::SetTranscriptWords{std::move(transcription.words)});
        m_store.changeProject([](TimelineProject& project) { revealSubtitlesTrack(project); },
                              TimelineProjectChangeHistory::noUndoStep);
        // Comes after the segments are installed, so the selected id exists. With no segments it
        // is nullopt, which clears the subtitle selection.
        m_store.apply(Op::SelectSubtitleSegment{first});
        return count;
    };
    runInBackground(std::move(analyse), std::move(install), std::move(completion));
}

struct TimelineAnalysisPasses::RedactionScan {
    // Atomic because cancelRedactionScan sets it on the store's thread while the scanner's
    // progress callback reads it on another.
    std::atomic<bool> cancelRequested{false};
};

void TimelineAnalysisPasses::detectRedactions(
    TimelineSecretScanning::Progress progress,
    TimelineAnalysisCompletion<std::vector<TimelineRedactionDetection>> completion) {
    using Detections = std::vector<TimelineRedactionDetection>;
    std::shared_ptr<TimelineSecretScanning> scanner = m_engines.secretScanner;
    std::exception_ptr refusal;
    if (!scanner)
        refusal = missingAnalyser("secret scanner");
    else if (m_redactionScan)
        refusal = analysisError(TimelineAnalysisError::Kind::alreadyRunning,
                                "A scan for secrets is already running on this project. Wait for "
                                "it to finish or cancel it.");
    if (refusal) {
        m_executor->runOnStoreThread([completion = std::move(completion), refusal] {
            completion(TimelineAnalysisOutcome<Detections>::failure(refusal));
        });
        return;
    }
    auto scan = std::make_shared<RedactionScan>();
    // Set before the work starts, so a second call is refused from here until `finish` resets it.
    m_redactionScan = scan;
    const auto cancelled = [] {
        return analysisError(TimelineAnalysisError::Kind::cancelled,
                             "The scan for secrets was cancelled.");
    };
    std::function<Detections(const TimelineProject&)> analyse =
        [scanner, scan, cancelled, progress = std::move(progress)](const TimelineProject& copy) {
            // The scanner stops at its next report once the scan is cancelled.
            return scanner->analyze(copy, [&](const std::string& status, double fraction) {
                // The exception leaves through the scanner's own call stack and is caught in
                // runInBackground, which turns it into the failure outcome.
                if (scan->cancelRequested) std::rethrow_exception(cancelled());
                if (progress) progress(status, fraction);
            });
        };
    std::function<Detections(Detections)> install = [this, scan, cancelled](Detections detections) {
        // A cancel that came after the scanner's last report still keeps the result out.
        if (scan->cancelRequested) std::rethrow_exception(cancelled());
        const TimelineProject& current = m_store.project();
        // Copied because the edits below change the project that `current` refers to.
        const std::vector<Uuid> dismissed = current.redactionSettings.dismissedDetectionIDs;
        m_store.apply(
            Op::SetRedactionDetections{redactionsKeepingUserChoices(current, detections)});
        // Has to follow redactionsKeepingUserChoices: only then do the detections carry the ids
        // adopted from the earlier scan, which are the ones a dismissal was recorded under.
        const auto shown = std::find_if(detections.begin(), detections.end(), [&](const auto& d) {
            return std::find(dismissed.begin(), dismissed.end(), d.id) == dismissed.end();
        });
        // When all detections are dismissed or none were found, the selection is cleared and the
        // playhead stays where it is.
        m_store.apply(Op::SelectRedactionDetection{
            shown == detections.end() ? std::nullopt : std::optional<Uuid>(shown->id)});
        if (shown != detections.end()) m_store.apply(Op::SetPlayhead{shown->start});
        return detections;
    };
    std::weak_ptr<TimelineAnalysisPasses*> lifetime = m_lifetime;
    TimelineAnalysisCompletion<Detections> finish =
        [lifetime, scan,
         completion = std::move(completion)](TimelineAnalysisOutcome<Detections> outcome) {
            // Reset before the completion is called, so that the caller can start the next scan
            // from inside it. The comparison makes sure a scan releases only its own entry.
            if (const auto alive = lifetime.lock(); alive && (**alive).m_redactionScan == scan)
                (**alive).m_redactionScan.reset();
            // A scanner that failed after the cancel was asked to stop: that is a cancel.
            if (!outcome.succeeded() && scan->cancelRequested && completion) {
                // Rethrowing is the way to learn the type held by an exception_ptr. A
                // TimelineAnalysisError already states its kind and is passed on as it is; any
                // other exception becomes `cancelled`.
                try {
                    std::rethrow_exception(outcome.error());
                } catch (const TimelineAnalysisError&) {
                    completion(std::move(outcome));
                    return;
                } catch (...) {
                    completion(TimelineAnalysisOutcome<Detections>::failure(
                        analysisError(TimelineAnalysisError::Kind::cancelled,
                                      "The scan for secrets was cancelled.")));
                    return;
                }
            }
            if (completion) completion(std::move(outcome));
        };
    runInBackground(std::move(analyse), std::move(install), std::move(finish));
}

void TimelineAnalysisPasses::cancelRedactionScan() {
    // Only raises the flag. The scan counts as running until `finish` has run, so
    // isDetectingRedactions stays true and a new scan is still refused right after this call.
    if (m_redactionScan) m_redactionScan->cancelRequested = true;
}

void TimelineAnalysisPasses::runSmartTrim(
    AudioWaveformDictionary waveforms, double samplingInterval,
    std::function<bool(const TimelineAutoEditSuggestion&)> keep,
    TimelineAnalysisCompletion<std::vector<TimelineAutoEditSuggestion>> completion) {
    using Suggestions = std::vector<TimelineAutoEditSuggestion>;
    std::shared_ptr<TimelineSmartEditAnalyzing> analyzer = m_engines.smartEditAnalyzer;
    std::exception_ptr refusal;
    if (!analyzer) {
        refusal = missingAnalyser("smart-edit analyser");
    } else if (!(std::isfinite(samplingInterval) && samplingInterval > 0)) {
        refusal = analysisError(TimelineAnalysisError::Kind::invalidRequest,
                                "The sampling interval must be a positive number of seconds.");
    }
    if (refusal) {
        m_executor->runOnStoreThread([completion = std::move(completion), refusal] {
            completion(TimelineAnalysisOutcome<Suggestions>::failure(refusal));
        });
        return;
    }
    std::function<Suggestions(const TimelineProject&)> analyse =
        [analyzer, waveforms = std::move(waveforms),
         samplingInterval](const TimelineProject& copy) {
            return analyzer->analyze(copy, waveforms, samplingInterval);
        };
    std::function<Suggestions(Suggestions)> install =
        [this, keep = std::move(keep)](Suggestions suggestions) {
            // The filter runs on the store's thread, and before the first edit, so a `keep` that
            // throws leaves the project as it was. An empty `keep` accepts every suggestion.
            Suggestions kept;
            for (TimelineAutoEditSuggestion& suggestion : suggestions)
                if (!keep || keep(suggestion)) kept.push_back(std::move(suggestion));
            // Passed as a copy, since `kept` is still needed for the selection and as the pass's
            // result.
            m_store.apply(Op::SetAutoEditSuggestions{kept});
            m_store.apply(Op::SelectAutoEditSuggestion{
                kept.empty() ? std::nullopt : std::optional<Uuid>(kept.front().id)});
            return kept;
        };
    runInBackground(std::move(analyse), std::move(install), std::move(completion));
}

// Runs entirely within the call on the store's thread, so the project cannot change under it and
// needs neither a copy nor the analysisStillFits check. It reads the words that
// transcribeSubtitles installs.
std::vector<TimelineAutoEditSuggestion> TimelineAnalysisPasses::runFillerWordAnalysis() {
    if (!m_engines.smartEditAnalyzer)
        std::rethrow_exception(missingAnalyser("smart-edit analyser"));
    std::vector<TimelineAutoEditSuggestion> suggestions =
        m_engines.smartEditAnalyzer->fillerWordSuggestions(
            m_store.project().transcriptWords.toVector());
    m_store.apply(Op::SetAutoEditSuggestions{suggestions});
    m_store.apply(Op::SelectAutoEditSuggestion{
        suggestions.empty() ? std::nullopt : std::optional<Uuid>(suggestions.front().id)});
    return suggestions;
}

}  // namespace vexelo

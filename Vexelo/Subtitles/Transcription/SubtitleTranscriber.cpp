/*
 * Drives one transcription from cache lookup to delivery, while other calls may be doing the same.
 * Each call registers a Run, whose number gives its age and whose stop source is checked between
 * steps and handed to the slow ones. Cached or fresh, a result leaves through deliver, which turns
 * away a run that a newer one of the same project has outrun. Two mutexes split the shared state:
 * one covers the engine and its load count, the other the run numbers, the running stop sources
 * and the delivered numbers.
 */
#include "Vexelo/Subtitles/Transcription/SubtitleTranscriber.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Subtitles/Transcription/SubtitleMicrophoneAudio.h"
#include "Vexelo/Subtitles/Transcripts/TranscriptionCache.h"

namespace vexelo {

namespace {

const Logger& transcriberLog() {
    static const Logger logger("SubtitleTranscriber");
    return logger;
}

// Recognises a missing model by the wording of the error message alone, so new wording in those
// messages changes which error is raised. Lowercasing the by-value copy lets "Could not be found"
// match as well.
bool mentionsUnavailableModel(std::string description) {
    std::transform(description.begin(), description.end(), description.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* sign : {"hostname", "could not be found", "download"})
        if (description.find(sign) != std::string::npos) return true;
    return false;
}

// The temporary audio of one transcription, removed however the transcription ends.
class TemporaryAudio {
public:
    explicit TemporaryAudio(std::filesystem::path file) : m_file(std::move(file)) {}
    ~TemporaryAudio() {
        // An empty path stands for a run that had no isolated file, so there is nothing to remove.
        if (m_file.empty()) return;
        // The overload with an error code reports a failed removal instead of throwing, which
        // matters in a destructor that may run during unwinding.
        std::error_code ignored;
        std::filesystem::remove(m_file, ignored);
    }
    // A copy would remove the file while the other object still counts on it.
    TemporaryAudio(const TemporaryAudio&) = delete;
    TemporaryAudio& operator=(const TemporaryAudio&) = delete;

private:
    std::filesystem::path m_file;
};

// Runs compete for delivery only when this key is equal; the package path wins over the media path
// when there is one.
std::string projectKey(const TimelineProject& project) {
    return (project.packageURL.empty() ? project.mediaURL : project.packageURL).string();
}

// Items timed in an isolated microphone file carried onto the timeline: each piece of the file
// maps through its clip, and an item spanning several pieces is split (the first part keeps the
// id).
template <class Item>
std::vector<Item> mapThroughPieces(const std::vector<Item>& items,
                                   const std::vector<MicrophoneAudioPiece>& pieces,
                                   const TimelineProject& project) {
    std::vector<Item> mapped;
    for (const Item& item : items) {
        bool first = true;
        for (const MicrophoneAudioPiece& piece : pieces) {
            const double pieceEnd = piece.fileStart + (piece.sourceEnd - piece.sourceStart);
            // The item is cut to the piece in file time, then shifted to source time. With
            // fileStart 10 and source 40 to 45, an item at 9 to 12 becomes 10 to 12, toSource is
            // 30, and the clip is asked for 40 to 42.
            const double start = std::max(item.start, piece.fileStart);
            const double end = std::min(item.end, pieceEnd);
            // Skips pieces the item does not touch, and items without length.
            if (!(end > start)) continue;
            const double toSource = piece.sourceStart - piece.fileStart;
            const auto range = SubtitleTranscriber::clipTimelineRange(
                piece.clip, project, start + toSource, end + toSource);
            if (!range) continue;
            Item part = item;
            if (!first) part.id = Uuid::random();
            // Cleared only once a part is really placed, so the id passes to the next piece when
            // the first one has no timeline range.
            first = false;
            part.start = range->first;
            part.end = range->second;
            mapped.push_back(std::move(part));
        }
    }
    // Parts were added item by item and piece by piece, which need not be timeline order. The
    // stable sort keeps that order for equal starts.
    std::stable_sort(mapped.begin(), mapped.end(),
                     [](const Item& a, const Item& b) { return a.start < b.start; });
    return mapped;
}

}  // namespace

SubtitleTranscriberError SubtitleTranscriberError::modelDownloadUnavailable(
    const std::string& details) {
    // Nothing is downloaded: the model comes with the system's packages, so the user's remedy is
    // installing it, not a network.
    return {Kind::modelDownloadUnavailable,
            "The speech model is not installed. Install the pocketsphinx-en-us package and try "
            "again.\nDetails: " +
                details};
}

SubtitleTranscriberError SubtitleTranscriberError::transcriptionFailed(
    const std::string& readTrack) {
    // Only one track is heard: saying which tells a take whose speech is elsewhere from a silent
    // one.
    return {
        Kind::transcriptionFailed,
        "Could not generate subtitles from this recording: no speech found on " + readTrack + "."};
}

// One transcription in flight: its stop source, registered for cancelRunningTranscriptions.
struct SubtitleTranscriber::Run {
    SubtitleTranscriber& owner;
    std::uint64_t number = 0;
    std::string project;
    std::stop_source stop;

    Run(SubtitleTranscriber& transcriber, std::string key)
        : owner(transcriber), project(std::move(key)) {
        // Numbering and registering share one lock, so a larger number always means a later start.
        // The map gets a copy of the stop source, which shares its stop state with the member.
        std::lock_guard lock(owner.m_runsMutex);
        number = owner.m_nextRun++;
        owner.m_running.emplace(number, stop);
    }
    ~Run() {
        std::lock_guard lock(owner.m_runsMutex);
        owner.m_running.erase(number);
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    void throwIfStopped() const {
        if (stop.stop_requested())
            throw SubtitleTranscriptionCancelled("The transcription was cancelled.");
    }
};

SubtitleTranscriber::SubtitleTranscriber(SubtitleTranscriberConfiguration configuration)
    : m_configuration(std::move(configuration)) {}

SubtitleTranscriber::~SubtitleTranscriber() = default;

const std::shared_ptr<SubtitleTranscriber>& SubtitleTranscriber::shared() {
    // The language guarantees that a local static is initialised once, even when several threads
    // make the first call together.
    static const std::shared_ptr<SubtitleTranscriber> instance =
        std::make_shared<SubtitleTranscriber>();
    return instance;
}

std::size_t SubtitleTranscriber::engineLoads() const {
    // Waits while an engine is being loaded, because loadEngine holds this mutex throughout.
    std::lock_guard lock(m_engineMutex);
    return m_engineLoads;
}

void SubtitleTranscriber::cancelRunningTranscriptions() {
    std::lock_guard lock(m_runsMutex);
    // This only requests the stop and does not wait; each run throws at its next check. Stop
    // callbacks run right here on the calling thread with m_runsMutex held, so none of them may
    // take that mutex.
    for (auto& [number, stop] : m_running) stop.request_stop();
}

std::shared_ptr<SpeechToTextEngine> SubtitleTranscriber::loadEngine() {
    // Held while loading, so a second transcription waits for this load instead of its own.
    std::lock_guard lock(m_engineMutex);
    if (m_speechEngine) return m_speechEngine;
    // A failed load leaves m_speechEngine null and the count unchanged, so the next call tries
    // again.
    try {
        m_speechEngine = std::make_shared<SpeechToTextEngine>(m_configuration.model);
    } catch (const SpeechToTextEngineError& error) {
        if (mentionsUnavailableModel(error.what()))
            throw SubtitleTranscriberError::modelDownloadUnavailable(error.what());
        // Rethrows the engine's own error unchanged when its text does not point to a missing
        // model.
        throw;
    }
    ++m_engineLoads;
    return m_speechEngine;
}

SubtitleTranscriber::Transcription SubtitleTranscriber::transcribe(const TimelineProject& project,
                                                                   bool useCache,
                                                                   const Progress& progress) {
    // An empty token never asks for a stop, but cancelRunningTranscriptions still reaches the call
    // through its Run.
    return transcribe(project, useCache, progress, {});
}

SubtitleTranscriber::Transcription SubtitleTranscriber::transcribe(const TimelineProject& project,
                                                                   bool useCache,
                                                                   const Progress& progress,
                                                                   std::stop_token stop) {
    Run run(*this, projectKey(project));
    // Passes the caller's stop on to the run's own source, at once if it was already requested.
    // Declared after run, it is destroyed first, so the callback cannot touch a dead Run.
    std::stop_callback forward(stop, [&run] { run.stop.request_stop(); });
    const auto report = [&](double fraction) {
        if (progress) progress(fraction);
    };

    report(0.05);
    const std::vector<TimelineTrackClip> clips = microphoneClips(project);
    const std::string signature = TranscriptionCache::timelineSignature(project, clips);
    // Turning the cache off skips only this lookup; a fresh result is still saved under the
    // signature.
    if (useCache) {
        if (auto cached = TranscriptionCache::loadCachedTranscription(project, signature)) {
            run.throwIfStopped();
            Transcription transcription{std::move(cached->segments), std::move(cached->words)};
            // A cached result must also pass the check against newer runs. It carries no signature
            // because it is already stored.
            transcription = deliver(run, std::move(transcription), std::nullopt, project);
            report(1.0);
            return transcription;
        }
    }

    // Loading before the audio export lets a missing model fail early. The load takes no stop
    // token, hence the check after it.
    const std::shared_ptr<SpeechToTextEngine> engine = loadEngine();
    report(0.2);
    run.throwIfStopped();

    std::optional<IsolatedMicrophoneAudio> isolated;
    try {
        isolated = isolatedMicrophoneAudio(project, clips, m_configuration.temporaryFolder,
                                           run.stop.get_token());
    } catch (const SpeechToTextCancelled&) {
        // Throws if this run was stopped; otherwise work goes on with the whole recording, as it
        // does after a failed export.
        run.throwIfStopped();
    } catch (const std::exception& error) {
        transcriberLog().error("Microphone track export failed: {}", error.what());
    }
    // Gets an empty path when the source media is used, so the user's recording is never the file
    // removed. It must live until both the recogniser and the onset detection have read the audio.
    TemporaryAudio temporaryAudio(isolated ? isolated->url : std::filesystem::path());
    run.throwIfStopped();

    const std::filesystem::path audio = isolated ? isolated->url : project.mediaURL;
    std::vector<SubtitleRecognitionResult> results;
    try {
        // The recognition is most of the time: its chunks fill the progress from 0.2 to 0.8.
        results =
            engine->transcribe(audio, {m_configuration.threads, run.stop.get_token(),
                                       [&](double fraction) { report(0.2 + 0.6 * fraction); }});
    } catch (const SpeechToTextCancelled&) {
        throw SubtitleTranscriptionCancelled("The transcription was cancelled.");
    }
    report(0.8);

    // The recogniser counts from the sound's first sample, the onset from the movie's start: a
    // sound stream that starts late would otherwise be shifted by its start once more.
    const double soundStart = isolated ? 0 : sourceAudioStartOffset(project.mediaURL);
    double correction = 0;
    // Without a first word or a detected onset the correction stays 0. With onset 3.0, soundStart
    // 0.5 and first word 1.8 it is 0.7; times are never moved earlier, nor later by more than 2
    // seconds.
    if (const auto first = firstSpeechTime(results)) {
        if (const auto onset = detectSpeechOnset(audio))
            correction = std::clamp(*onset - soundStart - *first, 0.0, 2.0);
    }

    Transcription transcription;
    if (isolated && isolated->usesTimelineTiming) {
        // Timeline timing needs at least one piece. The end of the last one is the file's length,
        // which bounds the words and cues while they are still in file time.
        const MicrophoneAudioPiece& last = isolated->pieces.back();
        const double fileLength = last.fileStart + (last.sourceEnd - last.sourceStart);
        transcription.words = mapThroughPieces(transcriptWords(results, fileLength, 0, correction),
                                               isolated->pieces, project);
        transcription.segments = resolveCueOverlaps(mapThroughPieces(
            cuesFromWords(results, fileLength, 0, correction), isolated->pieces, project));
    } else {
        // Here one offset turns audio times into recording times, and the project's clips then
        // carry those onto the timeline.
        const double offset = isolated ? isolated->startOffset : soundStart;
        const double bound = std::max(project.sourceDuration, project.duration);
        transcription.words =
            mapWordsToTimeline(transcriptWords(results, bound, offset, correction), project);
        transcription.segments =
            mapSegmentsToTimeline(cuesFromWords(results, bound, offset, correction), project);
    }
    transcriberLog().notice(
        "Transcription produced {} result(s), {} word(s), {} segment(s) from {}", results.size(),
        transcription.words.size(), transcription.segments.size(),
        isolated ? "isolated microphone track" : "source media");
    // Words alone are not enough. Throwing before deliver keeps an empty result out of the cache
    // and lets an older run still deliver.
    if (transcription.segments.empty()) {
        transcriberLog().error("Transcription yielded no usable subtitle segments");
        throw SubtitleTranscriberError::transcriptionFailed(
            isolated ? "the microphone track" : "the recording's first audio track");
    }
    // The last look at the stop state: a stop requested after this line no longer holds the result
    // back.
    run.throwIfStopped();
    transcription = deliver(run, std::move(transcription), signature, project);
    report(1.0);
    return transcription;
}

SubtitleTranscriber::Transcription SubtitleTranscriber::deliver(
    Run& run, Transcription transcription, const std::optional<std::string>& signature,
    const TimelineProject& project) {
    // Checked and recorded under one lock, so of two runs of a project only the newer one's
    // result is handed back (and cached) once both have finished.
    std::lock_guard lock(m_runsMutex);
    // A project seen for the first time gets 0 here, and run numbers start at 1, so its first
    // result passes. If run 5 has delivered, run 4 finds 5 > 4 and throws; had run 4 finished
    // first, both would deliver.
    std::uint64_t& delivered = m_delivered[run.project];
    if (delivered > run.number)
        throw SubtitleTranscriptionCancelled(
            "A newer transcription of this project finished first.");
    delivered = run.number;
    if (signature) {
        try {
            TranscriptionCache::saveCachedTranscription(transcription.segments, transcription.words,
                                                        project, *signature);
        } catch (const std::exception& error) {
            // A failed save is only logged, because the transcription itself is good and is still
            // returned.
            transcriberLog().error("Transcription cache could not be written: {}", error.what());
        }
    }
    return transcription;
}

}  // namespace vexelo

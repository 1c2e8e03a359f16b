#pragma once

// Turns the recorded speech of a project into subtitle cues and transcript words on its
// timeline. It picks the audio (the microphone track cut to the edited clips when it can be
// found, else the whole recording), runs the speech recogniser, corrects a late start against
// the audio itself, builds cues and words, carries them onto the timeline and keeps the result
// in the project's transcription cache.
//
// Calls may overlap: they share one recogniser, loaded by whichever needs it first. A call that
// is cancelled, or that finishes after a newer call for the same project has already delivered,
// throws SubtitleTranscriptionCancelled instead of returning, so its result is never installed.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Subtitles/Transcription/SpeechToTextEngine.h"
#include "Vexelo/Subtitles/Transcripts/SubtitleTranscripts.h"
#include "Vexelo/TimelineEditor/Passes/TimelineAnalysisPasses.h"

namespace vexelo {

class SubtitleTranscriberError : public std::runtime_error {
public:
    enum class Kind { modelDownloadUnavailable, transcriptionFailed };

    static SubtitleTranscriberError modelDownloadUnavailable(const std::string& details);
    // `readTrack` names the sound that was listened to ("the microphone track").
    static SubtitleTranscriberError transcriptionFailed(const std::string& readTrack);

    Kind kind() const { return m_kind; }

private:
    SubtitleTranscriberError(Kind kind, const std::string& description)
        : std::runtime_error(description), m_kind(kind) {}
    Kind m_kind;
};

// A transcription that stopped without a result: cancelled, or outrun by a newer one.
class SubtitleTranscriptionCancelled : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where one microphone clip's audio lies in an isolated microphone file.
struct MicrophoneAudioPiece {
    TimelineTrackClip clip;
    // Seconds in the file.
    double fileStart = 0;
    // The part of the clip's source that the file holds, seconds of the recording.
    double sourceStart = 0;
    double sourceEnd = 0;
};

struct IsolatedMicrophoneAudio {
    // A temporary audio file holding only the microphone.
    std::filesystem::path url;
    // Seconds added to times in the file to give recording times (without timeline timing).
    double startOffset = 0;
    // The file holds the microphone clips one after another, as `pieces` say; times in it are
    // carried onto the timeline piece by piece.
    bool usesTimelineTiming = false;
    std::vector<MicrophoneAudioPiece> pieces;
};

struct SubtitleTranscriberConfiguration {
    SpeechToTextModel model = SpeechToTextModel::installedUSEnglish();
    // Where the isolated microphone audio is written.
    std::filesystem::path temporaryFolder = std::filesystem::temp_directory_path();
    // Recogniser threads; 0 uses every core.
    unsigned threads = 0;
};

class SubtitleTranscriber final : public SubtitleTranscripts, public TimelineSubtitleTranscribing {
public:
    explicit SubtitleTranscriber(SubtitleTranscriberConfiguration configuration = {});
    ~SubtitleTranscriber() override;

    SubtitleTranscriber(const SubtitleTranscriber&) = delete;
    SubtitleTranscriber& operator=(const SubtitleTranscriber&) = delete;

    // The application's one transcriber, made on first use.
    static const std::shared_ptr<SubtitleTranscriber>& shared();

    // Cues and words on the project's timeline. Throws SubtitleTranscriberError, the
    // recogniser's or a file's error unchanged, or SubtitleTranscriptionCancelled.
    Transcription transcribe(const TimelineProject& project, bool useCache,
                             const Progress& progress) override;
    // The same, also stopping when `stop` is requested.
    Transcription transcribe(const TimelineProject& project, bool useCache,
                             const Progress& progress, std::stop_token stop);

    // Stops the transcriptions running now; those started afterwards are not affected.
    void cancelRunningTranscriptions();

    // How many times the recogniser was loaded.
    std::size_t engineLoads() const;

    // ---- Microphone clips and the timeline ----

    // The clips of the project's microphone tracks, ordered by source start (starts within
    // 0.0001 s of each other by timeline start).
    static std::vector<TimelineTrackClip> microphoneClips(const TimelineProject& project);
    // Which of the recording's `audioTrackCount` audio tracks holds the microphone.
    static std::optional<std::size_t> microphoneTrackIndex(const TimelineProject& project,
                                                           std::size_t audioTrackCount);
    // Where a recording time falls on the timeline inside `clip` (linear over the clip, so it
    // follows the clip's speed); none for a clip without length.
    static std::optional<double> timelineTime(const TimelineTrackClip& clip, double sourceTime);
    // The timeline range the clip gives the recording range start…end, within the project.
    static std::optional<std::pair<double, double>> clipTimelineRange(
        const TimelineTrackClip& clip, const TimelineProject& project, double start, double end);
    // Recording-time items onto the timeline: split across the microphone clips that play them
    // (the first piece keeps the id), or, without microphone clips, limited to the project.
    std::vector<TimelineSubtitleSegment> mapSegmentsToTimeline(
        const std::vector<TimelineSubtitleSegment>& segments, const TimelineProject& project) const;
    std::vector<TimelineTranscriptWord> mapWordsToTimeline(
        const std::vector<TimelineTranscriptWord>& words, const TimelineProject& project) const;

private:
    struct Run;
    std::shared_ptr<SpeechToTextEngine> loadEngine();
    Transcription deliver(Run& run, Transcription transcription,
                          const std::optional<std::string>& signature,
                          const TimelineProject& project);

    SubtitleTranscriberConfiguration m_configuration;

    mutable std::mutex m_engineMutex;
    std::shared_ptr<SpeechToTextEngine> m_speechEngine;
    std::size_t m_engineLoads = 0;

    std::mutex m_runsMutex;
    std::uint64_t m_nextRun = 1;
    std::map<std::uint64_t, std::stop_source> m_running;
    // Per project, the newest run whose result was handed back.
    std::map<std::string, std::uint64_t> m_delivered;
};

}  // namespace vexelo

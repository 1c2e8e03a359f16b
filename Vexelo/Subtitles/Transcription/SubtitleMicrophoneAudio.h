#pragma once

// The audio a transcription reads: the recording's microphone track cut to the project's
// microphone clips into a temporary file, where the recording's speech starts, and where its
// audio begins.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <vector>

#include "Vexelo/Subtitles/Transcription/SubtitleTranscriber.h"

namespace vexelo {

// Silence put between two clips in the isolated file, so no word runs across a cut.
inline constexpr double microphonePieceGap = 0.5;

// "vexel-mic-" + a new UUID + ".m4a" inside `folder`.
std::filesystem::path temporaryMicrophoneAudioPath(const std::filesystem::path& folder);

// The microphone track of the project's recording as a temporary file in `temporaryFolder`:
// with microphone clips, each clip's part of the track one after another (16 kHz mono, Apple
// Lossless in an M4A file); without, the whole track. None when the recording has no
// microphone track or no clip reaches the track's audio, or when the file cannot be written
// (then nothing is left behind). Throws MediaFileError when the recording cannot be read and
// SpeechToTextCancelled when stopped; a partial file is removed first.
std::optional<IsolatedMicrophoneAudio> isolatedMicrophoneAudio(
    const TimelineProject& project, const std::vector<TimelineTrackClip>& clips,
    const std::filesystem::path& temporaryFolder, const std::stop_token& stop);

// 16 kHz mono samples written to `file` as Apple Lossless in an M4A file. Throws MediaFileError.
void writeSpeechAudioFile(const std::filesystem::path& file,
                          const std::vector<std::int16_t>& samples);

// Where the movie's first audio track (else its first video track) starts, in seconds; 0 when
// that is unknown, negative or the movie cannot be read.
double sourceAudioStartOffset(const std::filesystem::path& movie);

// The time 50 ms before the end of the first 150 ms of continuous sound of at least 6 % of full
// scale in the file's first audio track; none without one or when the file cannot be read.
std::optional<double> detectSpeechOnset(const std::filesystem::path& file);

}  // namespace vexelo

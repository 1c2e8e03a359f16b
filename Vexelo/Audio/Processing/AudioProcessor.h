#pragma once

// The offline audio of an export: reading audio tracks as 48000 Hz float channels, the voice
// clean-up chain, loudness and the peak limiter, background music and sound-effect cues, and the
// mixdown that puts them together into the export's sound track. Everything is synchronous and
// runs on the caller's thread; nothing is kept between calls.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vexelo {

class AudioSampleBufferReader;
class ExportCancellationToken;
struct AudioWaveformData;
struct SoundCue;
struct TimelineAudioSettings;
struct TimelineProject;
struct TimelineTrack;
struct TimelineTrackClip;

// One channel of samples, full scale -1…1.
using AudioChannel = std::vector<float>;
// Channel 0 is the left, 1 the right. A value: changing one holder's copy never changes another's.
using AudioChannelSet = std::vector<AudioChannel>;
// A fraction 0…1 of the work done.
using AudioProgress = std::function<void(double)>;

// A span of a media file's time line, in seconds.
struct AudioTimeRange {
    double start = 0;
    double duration = 0;
};

// One audio track of a media file: the file and which of its audio tracks, counting from 0.
struct AudioAssetTrack {
    std::filesystem::path file;
    std::size_t audioTrackIndex = 0;

    bool operator==(const AudioAssetTrack&) const = default;
};

// Biquad coefficients, already divided by a0.
struct AudioBiquadCoefficients {
    float b0 = 1;
    float b1 = 0;
    float b2 = 0;
    float a1 = 0;
    float a2 = 0;

    static AudioBiquadCoefficients highPass(double frequency, double sampleRate);
    static AudioBiquadCoefficients lowPass(double frequency, double sampleRate);
    static AudioBiquadCoefficients notch(double frequency, double sampleRate);
    static AudioBiquadCoefficients peaking(double frequency, double gainDB, double sampleRate);
};

namespace AudioProcessor {

// Every sample of the processing is at this rate.
inline constexpr double processingSampleRate = 48000;
// -1 dBFS: no sample of a finished mix lies beyond it.
inline constexpr float limiterCeiling = 0.89125097f;

// --- Reading and channel operations

// Decodes `range` of the track as max(1, channelCount) channels at 48000 Hz (a stereo track read
// as one channel is averaged, a mono track read as two is doubled). Throws MediaFileError when
// the file cannot be opened or has no such audio track; a track without a decoder gives empty
// channels. A cancelled token ends reading early with what was read.
AudioChannelSet readSamples(const AudioAssetTrack& track, AudioTimeRange range, int channelCount,
                            const ExportCancellationToken* token = nullptr,
                            const AudioProgress& progress = {});

// Appends `frames` frames of an interleaved block of `sourceChannels` channels to the set's
// one or two channels; source channels beyond the second are ignored.
void appendConverted(const float* block, std::size_t frames, int sourceChannels,
                     AudioChannelSet& channels);

// Stretches or squeezes the channel to `targetCount` samples by linear interpolation; the first
// and last samples are kept.
AudioChannel resample(const AudioChannel& channel, std::int64_t targetCount,
                      const AudioProgress& progress = {});

// max(1, count) channels, a missing one copied from channel 0; unless `keepLengths`, each is
// padded with zeros or cut to `length`.
AudioChannelSet fitChannels(const AudioChannelSet& channels, int count, std::int64_t length,
                            bool keepLengths);

// Multiplies every sample by `gain`; a gain within 0.001 of 1 changes nothing.
void applyGain(AudioChannelSet& channels, float gain);

// --- Voice clean-up chain

// High-pass, hum notches, noise reduction, de-esser, equaliser and compressor, as the settings
// switch them on; with every switch off the channel is left as it is.
void processChannel(AudioChannel& channel, const TimelineAudioSettings& settings,
                    double sampleRate);
// One second-order section, from zero state.
void applyBiquad(AudioChannel& channel, const AudioBiquadCoefficients& coefficients);
void reduceNoise(AudioChannel& channel, double amount);
void deEss(AudioChannel& channel, double sampleRate, double amount);
void compress(AudioChannel& channel, double amount);

// --- Levels

// The gain in dB, -20…+12, that brings the set's K-weighted loudness to `targetLUFS`; 0 for
// silence. The channels are only read.
float loudnessGain(const AudioChannelSet& channels, double sampleRate, double targetLUFS);
// Look-ahead limiting to the ceiling over the shortest channel's length, then a hard clip of
// every sample at the ceiling.
void limitPeaks(AudioChannelSet& channels, const AudioProgress& progress, double sampleRate);

// --- Background music and sound-effect cues

// The project's background music file when it has audible music: a chosen track the catalogue
// knows, a volume above 0.0001 and a file that exists.
std::optional<std::filesystem::path> backgroundMusicURL(const TimelineProject& project);

// The music file decoded as two channels and scaled by volume × 0.25, ready to be looped from
// the export's first frame. Throws AudioProcessorError when the file has no audio track.
AudioChannelSet loadBackgroundMusic(const std::filesystem::path& file, double volume,
                                    const ExportCancellationToken* token,
                                    const AudioProgress& progress);
// Adds the music, looped from frame 0, to the first two channels over min(mix length, frames).
void mixBackgroundMusic(const AudioChannelSet& music, AudioChannelSet& mix, std::int64_t frames);

// Adds each cue's catalogue sound at its time (relative to the project's in point) into the mix;
// unknown sounds are skipped. Each sound is decoded once. Cancelled: TimelineExportError.
void mixSoundCues(const std::vector<SoundCue>& cues, AudioChannelSet& mix,
                  const TimelineProject& project, int channelCount,
                  const ExportCancellationToken* token, double sampleRate);

// --- Waveforms

// A reader of the track as interleaved 16-bit samples at its own rate and channel count. Throws
// MediaFileError when the file cannot be opened or has no such audio track.
std::unique_ptr<AudioSampleBufferReader> openWaveformReader(const AudioAssetTrack& track);
// The track's peaks, one per (track rate ÷ peaksPerSecond, truncated) frames; a bucket length of
// 0 makes every frame its own peak. Throws std::invalid_argument unless peaksPerSecond is finite
// and above 0, and MediaFileError as openWaveformReader; a track that cannot be decoded gives no
// peaks and duration 0.
AudioWaveformData extractWaveform(const AudioAssetTrack& track, double peaksPerSecond);

// --- Mixdown

// Renders the project's sound track as a 48000 Hz stereo 32-bit float WAV file at `outputURL`
// (RF64 when it outgrows a RIFF file) and returns that path. `sourceAsset` is the recording
// whose audio tracks feed the audio tracks without media of their own. Works in blocks over
// files beside the output, so memory does not grow with the project's length. Throws
// AudioProcessorError, MediaFileError, and TimelineExportError::cancelled when the token is set.
std::filesystem::path renderMixdown(const TimelineProject& project,
                                    const std::filesystem::path& sourceAsset,
                                    const std::filesystem::path& outputURL,
                                    const ExportCancellationToken* token = nullptr,
                                    const AudioProgress& progress = {});

// Pairs the asset's audio tracks with the timeline's audio tracks for clips without media of
// their own: by the names "system" and "microphone" (or the first track's source when the asset
// has one track), else the first track not yet taken.
struct AudioTrackAssignment {
    std::size_t sourceTrack = 0;
    const TimelineTrack* timelineTrack = nullptr;
};
std::vector<AudioTrackAssignment> assignSourceTracks(
    std::size_t sourceTrackCount, const std::vector<const TimelineTrack*>& audioTracks);
// Whether the clip, on one of the audio tracks, names a media file of its own or its track's.
bool hasOwnMediaClip(const TimelineTrackClip& clip,
                     const std::vector<const TimelineTrack*>& audioTracks);

}  // namespace AudioProcessor

}  // namespace vexelo

/*
 * Renders a project's audio between its in and out points into one stereo float WAV, working in
 * blocks through sample spools. renderMixdown pairs the recording's tracks with timeline tracks,
 * then mixTrack sums a track's clips into a reused track spool, levels the sum and adds it to the
 * mix spool. writeMix makes a last pass that adds music and cues, applies the master volume and
 * limits the peaks. A MixdownContext carries the shared lengths, caches and counters. Progress
 * runs to 0.65 for clips, to 0.75 for loading music and to 1 for writing. Cancellation leaves by
 * exception before the file is committed.
 */
#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>

#include "Vexelo/Audio/Processing/AudioDecodeAhead.h"
#include "Vexelo/Audio/Processing/AudioMixBlocks.h"
#include "Vexelo/Audio/Processing/AudioProcessor.h"
#include "Vexelo/Audio/Processing/AudioProcessorError.h"
#include "Vexelo/Audio/Processing/AudioRangeReader.h"
#include "Vexelo/Audio/Processing/AudioSampleSpool.h"
#include "Vexelo/Audio/Processing/AudioStreamStages.h"
#include "Vexelo/Audio/Processing/FloatWAVFileWriter.h"
#include "Vexelo/Audio/Sounds/SoundCue.h"
#include "Vexelo/Audio/Sounds/SoundCuePlanner.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Foundation/PackagePath.h"
#include "Vexelo/Model/ExportCancellationToken.h"
#include "Vexelo/Model/TimelineExportError.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/Platform/MediaInput.h"

namespace vexelo {

namespace {

constexpr double mixRate = AudioProcessor::processingSampleRate;
// Frames per block of the passes over whole tracks and the mix; the write block of the file.
constexpr std::int64_t mixBlockFrames = 65536;
// Frames asked of the decoder at a time; eight such blocks make 131072 frames of decode-ahead.
constexpr std::size_t clipReadFrames = 16384;
// Blocks decoded ahead of the clean-up: about 3 s, a bounded amount whatever the clip's length.
constexpr std::size_t decodeAheadBlocks = 8;

// The function-local static is built on first use, so logging does not depend on the
// initialisation order of other globals.
const Logger& mixdownLog() {
    static const Logger log("AudioProcessor");
    return log;
}

// A null token means the mixdown cannot be cancelled. The exception unwinds through the spools and
// the writer, so callers need no cleanup of their own.
void throwIfCancelled(const ExportCancellationToken* token) {
    if (token && token->isCancelled()) throw TimelineExportError::cancelled();
}

// Source times go to the reader at a 1/600 s resolution.
double onMediaTimescale(double seconds) {
    // For example, 1.2345 s is 740.7 ticks, which rounds to 741 and gives 1.235 s.
    return std::round(seconds * 600) / 600;
}

// The size test comes first because std::equal would otherwise read past the end of a shorter b.
// The casts matter too: std::tolower is undefined for negative char values, which UTF-8 bytes can
// be.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// An empty part is found in a non-empty text but not in an empty one, where the match position
// equals the end.
bool containsIgnoringCase(std::string_view text, std::string_view part) {
    return std::search(text.begin(), text.end(), part.begin(), part.end(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           }) != text.end();
}

// NaN and infinity become unity gain rather than reaching the samples; finite values are held to 0
// through 2, so 3.5 gives 2.
float finiteVolume(double volume) {
    return std::isfinite(volume) ? static_cast<float>(std::clamp(volume, 0.0, 2.0)) : 1.0f;
}

// Gains within 0.001 of unity leave the samples untouched, which saves a pass over the block.
void scaleSamples(float* samples, std::size_t count, float gain) {
    if (std::fabs(gain - 1) <= 0.001f) return;
    for (std::size_t i = 0; i < count; ++i) samples[i] *= gain;
}

class MixdownProgress {
public:
    // Only a reference is kept, so the callback has to outlive this object; renderMixdown passes
    // its own parameter, which does.
    explicit MixdownProgress(const AudioProgress& callback) : m_callback(callback) {}
    // An empty callback is allowed and makes reporting a no-op.
    void report(double value) const {
        if (m_callback) m_callback(value);
    }

private:
    const AudioProgress& m_callback;
};

// Everything one mixdown shares between its tracks.
struct MixdownContext {
    // The references and the track pointers inside the assignments point into the caller's
    // project, which must stay unchanged for the whole mixdown.
    const TimelineProject& project;
    const std::filesystem::path& sourceAsset;
    // Stays 0 when there is no source asset; clips without media of their own are then skipped.
    std::size_t sourceTrackCount = 0;
    std::vector<AudioProcessor::AudioTrackAssignment> assignments;
    const ExportCancellationToken* token = nullptr;
    MixdownProgress progress;
    // Length of the mix in frames, at least 1. Spools, block loops and progress divisions all rely
    // on it.
    std::int64_t frames = 0;
    // Counts clips that turned out silent or out of range as well, so that progress still reaches
    // the end of its share.
    std::int64_t clipsDone = 0;
    // Never below 1, because progress divides by it.
    std::int64_t clipsTotal = 1;
    // Clip files by trimmed package path: the file's first audio track, or none without one.
    std::map<std::string, std::optional<AudioAssetTrack>> clipFiles;
};

// The audio a clip plays: its own media, its track's, or the recording's track assigned to it.
std::optional<AudioAssetTrack> clipSource(MixdownContext& mix, const TimelineTrack& track,
                                          const TimelineTrackClip& clip) {
    // A path set on the clip wins over the track's. It is trimmed next, so a path of blanks counts
    // as no path and leads to the recording.
    const std::optional<std::string>& named =
        clip.mediaRelativePath ? clip.mediaRelativePath : track.mediaRelativePath;
    const std::string path = named ? trimmedWhitespaceAndNewlines(*named) : std::string();
    if (path.empty()) {
        if (mix.sourceTrackCount == 0) return std::nullopt;
        // The recording is used. A timeline track that received no source track falls through to
        // the recording's first one.
        for (const AudioProcessor::AudioTrackAssignment& assignment : mix.assignments)
            if (assignment.timelineTrack->id == track.id)
                return AudioAssetTrack{mix.sourceAsset, assignment.sourceTrack};
        return AudioAssetTrack{mix.sourceAsset, 0};
    }
    // A hit may hold no value: a file found to have no audio is remembered as such and is not
    // opened again for the next clip.
    if (const auto cached = mix.clipFiles.find(path); cached != mix.clipFiles.end())
        return cached->second;
    std::filesystem::path file;
    try {
        // A path that cannot be resolved costs only this clip: the error is logged and the
        // remaining clips are still mixed.
        file = resolvePackagePath(mix.project.packageURL, path);
    } catch (const PackagePathError& error) {
        mixdownLog().error("A clip's audio “{}” was not mixed: {}", path, error.what());
        return std::nullopt;
    }
    std::error_code missing;
    // The error_code overload reports failure as false instead of throwing. A missing file is not
    // cached, so a later clip looks for it again.
    if (!std::filesystem::is_regular_file(file, missing)) return std::nullopt;
    std::optional<AudioAssetTrack> source;
    if (!MediaInput(file).audioStreams().empty()) source = AudioAssetTrack{file, 0};
    mix.clipFiles.emplace(path, source);
    return source;
}

// Adds frames [first, first + count) of one or two planar channels to the spool.
void addToSpool(AudioSampleSpool& spool, std::int64_t first, std::int64_t count, const float* left,
                const float* right, std::vector<float>& scratch) {
    // Zero or negative when a block begins at or past the end of the mix, or when the stages
    // before gave no output yet.
    if (count <= 0) return;
    scratch.resize(static_cast<std::size_t>(count) * 2);
    // Read, add and write back, so that overlapping clips on one track sum instead of replacing
    // each other. For a mono clip left and right are the same pointer and both sides get the
    // voice.
    spool.read(first, count, scratch.data());
    for (std::int64_t k = 0; k < count; ++k) {
        scratch[static_cast<std::size_t>(2 * k)] += left[k];
        scratch[static_cast<std::size_t>(2 * k + 1)] += right[k];
    }
    spool.write(first, count, scratch.data());
}

// Decodes, cleans up and stretches one clip onto its place in the track.
void placeClip(MixdownContext& mix, const TimelineTrack& track,
               const TimelineAudioSettings& settings, const TimelineTrackClip& clip,
               AudioSampleSpool& trackSpool) {
    const double in = mix.project.inPoint;
    const double out = mix.project.outPoint;
    // The clip must overlap the exported range by more than 0.1 ms. Writing the test as a negated
    // condition also rejects NaN times.
    if (!(clip.end > in && clip.start < out &&
          std::min(out, clip.end) - std::max(in, clip.start) > 0.0001))
        return;
    // The floor keeps the divisions below away from zero.
    const double duration = clip.end - clip.start >= 0.0001 ? clip.end - clip.start : 0.0001;
    const double span = std::max(0.0, clip.sourceEnd - clip.sourceStart);
    // Cuts the source in proportion to the cut on the timeline. A clip at 10 to 20 s playing
    // source 0 to 5 s, exported from 12 to 18 s, gives src0 = 5 * 2 / 10 = 1 s and src1 = 5 * 8 /
    // 10 = 4 s.
    const double src0 =
        clip.sourceStart + span * (std::max(in, clip.start) - clip.start) / duration;
    const double src1 = clip.sourceStart + span * (std::min(out, clip.end) - clip.start) / duration;
    if (!(src1 - src0 > 0.0001)) return;
    // Looked up only after the range tests, so clips outside the export do not open their files.
    const std::optional<AudioAssetTrack> source = clipSource(mix, track, clip);
    if (!source) return;

    // Mono mode runs a single chain and resampler, and the result is written to both sides.
    const int channels = settings.stereoMode == AudioStereoMode::mono ? 1 : 2;
    // The resamplers are built for exactly the requested number of input frames, so a source that
    // ends early has to be filled up with silence to keep the stretch ratio.
    AudioRangeReader reader(*source,
                            {onMediaTimescale(src0), onMediaTimescale(std::max(0.0, src1 - src0))},
                            AudioRangeReader::Ending::padWithSilence);
    if (!reader.start()) return;
    const std::int64_t inputCount = reader.requestedFrames();
    if (inputCount == 0) return;
    // The output length comes from the timeline and the input length from the source; their ratio
    // is the stretch. In the example above, 3 s of source fill 6 s of mix.
    const std::int64_t outLength = std::max<std::int64_t>(
        1, std::llround((std::min(out, clip.end) - std::max(clip.start, in)) * mixRate));
    // Measured from the in point, since mix frame 0 lies there. A clip that began earlier starts
    // at 0.
    const std::int64_t offset =
        std::max<std::int64_t>(0, std::llround((std::max(clip.start, in) - in) * mixRate));

    // Chains and resamplers keep state from block to block, so each channel needs its own and must
    // receive its blocks in order.
    std::vector<VoiceChainStream> chains;
    std::vector<LinearResamplerStream> resamplers;
    for (int c = 0; c < channels; ++c) {
        chains.emplace_back(settings, mixRate);
        resamplers.emplace_back(inputCount, outLength);
    }
    AudioChannelSet decoded(static_cast<std::size_t>(channels));
    std::vector<float> block, cleaned, scratch;
    AudioChannelSet placed(static_cast<std::size_t>(channels));
    // Frames produced for this clip so far, including any cut off at the end of the mix.
    std::int64_t placedFrames = 0;

    // Sends the decoded block through clean-up and resampling and adds the result behind what is
    // already placed. With last set, the decoded samples are ignored and the chains give out what
    // they still hold.
    auto place = [&](bool last) {
        for (int c = 0; c < channels; ++c) {
            AudioChannel& channel = decoded[static_cast<std::size_t>(c)];
            if (last)
                chains[static_cast<std::size_t>(c)].finish(cleaned);
            else
                chains[static_cast<std::size_t>(c)].process(channel.data(), channel.size(),
                                                            cleaned);
            placed[static_cast<std::size_t>(c)].clear();
            resamplers[static_cast<std::size_t>(c)].process(cleaned.data(), cleaned.size(),
                                                            placed[static_cast<std::size_t>(c)]);
            channel.clear();
        }
        // The channels are fed equal frame counts, so the size of the first stands for both.
        const auto made = static_cast<std::int64_t>(placed[0].size());
        const std::int64_t first = offset + placedFrames;
        // Cuts the part beyond the end of the mix; the result can be negative, which addToSpool
        // accepts.
        const std::int64_t count = std::min(made, mix.frames - first);
        const float* left = placed[0].data();
        const float* right = placed[channels > 1 ? 1 : 0].data();
        addToSpool(trackSpool, first, count, left, right, scratch);
        placedFrames += made;
        // The clip's own fraction is added to the clips done: with one of four finished and the
        // second half placed, this reports 1.5 / 4 * 0.65, about 0.24.
        mix.progress.report(
            (static_cast<double>(mix.clipsDone) +
             std::min(1.0, static_cast<double>(placedFrames) / static_cast<double>(outLength))) /
            static_cast<double>(mix.clipsTotal) * 0.65);
    };
    const int sourceChannels = reader.channels();
    AudioDecodeAhead decoder(reader, clipReadFrames, decodeAheadBlocks);
    for (;;) {
        throwIfCancelled(mix.token);
        if (!decoder.next(block)) break;
        // The block is interleaved, so its size is divided by the source's channel count, which
        // may differ from the number of channels processed.
        const std::size_t frames = block.size() / static_cast<std::size_t>(sourceChannels);
        AudioProcessor::appendConverted(block.data(), frames, sourceChannels, decoded);
        place(false);
        // Once the clip's length or the mix is full, decoding further would add nothing, and the
        // chains need no draining.
        if (placedFrames >= outLength || offset + placedFrames >= mix.frames) return;
    }
    // The source ended with output still missing: the frames held back in the chains complete the
    // clip.
    place(true);
}

// The track's clips summed, loudness-levelled and scaled by the track's volume, added to the mix.
void mixTrack(MixdownContext& mix, const TimelineTrack& track, AudioSampleSpool& trackSpool,
              AudioSampleSpool& mixSpool, bool& mixHasAudio) {
    // Tracks without stored settings are mixed with the default ones.
    throwIfCancelled(mix.token);
    const auto stored = mix.project.trackAudioSettings.find(track.id);
    const TimelineAudioSettings& settings = stored != mix.project.trackAudioSettings.end()
                                                ? stored->second
                                                : TimelineAudioSettings::defaultValue();
    std::vector<const TimelineTrackClip*> clips;
    for (const TimelineTrackClip& clip : mix.project.trackClips)
        if (clip.trackID == track.id) clips.push_back(&clip);
    // Leaves before the mix spool is touched, so mixHasAudio keeps its value and the next track
    // can still be the first.
    if (clips.empty()) return;
    // The stable sort keeps the project's order for clips with equal start times, so the result is
    // repeatable.
    std::stable_sort(
        clips.begin(), clips.end(),
        [](const TimelineTrackClip* a, const TimelineTrackClip* b) { return a->start < b->start; });

    // The spool is shared by all tracks; without clearing it, the previous track would be added to
    // the mix again.
    trackSpool.clear();
    for (const TimelineTrackClip* clip : clips) {
        throwIfCancelled(mix.token);
        placeClip(mix, track, settings, *clip, trackSpool);
        ++mix.clipsDone;
        mix.progress.report(static_cast<double>(mix.clipsDone) /
                            static_cast<double>(mix.clipsTotal) * 0.65);
    }

    std::vector<float> interleaved(static_cast<std::size_t>(mixBlockFrames) * 2);
    std::vector<float> planar(static_cast<std::size_t>(mixBlockFrames));
    float loudness = 1;
    // The gain depends on the whole track, so the track is measured in one pass and scaled in a
    // second.
    if (settings.loudnessNormEnabled) {
        LoudnessMeter meter(2, mixRate);
        for (std::int64_t start = 0; start < mix.frames; start += mixBlockFrames) {
            throwIfCancelled(mix.token);
            const std::int64_t count = std::min(mixBlockFrames, mix.frames - start);
            trackSpool.read(start, count, interleaved.data());
            for (int c = 0; c < 2; ++c) {
                // The meter takes one channel at a time, so the interleaved samples are separated
                // first.
                for (std::int64_t k = 0; k < count; ++k)
                    planar[static_cast<std::size_t>(k)] =
                        interleaved[static_cast<std::size_t>(2 * k + c)];
                meter.add(c, planar.data(), static_cast<std::size_t>(count));
            }
        }
        // Converts decibels to a linear factor: 6 dB gives 10 to the power 0.3, about 2.
        loudness = std::pow(10.0f, meter.gain(settings.targetLUFS) / 20);
    }
    const float volume = finiteVolume(settings.masterVolume);
    std::vector<float> mixed(interleaved.size());
    for (std::int64_t start = 0; start < mix.frames; start += mixBlockFrames) {
        throwIfCancelled(mix.token);
        const std::int64_t count = std::min(mixBlockFrames, mix.frames - start);
        const auto samples = static_cast<std::size_t>(count) * 2;
        trackSpool.read(start, count, interleaved.data());
        scaleSamples(interleaved.data(), samples, loudness);
        scaleSamples(interleaved.data(), samples, volume);
        // The mix spool is read back only once a track has been written to it in full.
        if (mixHasAudio) {
            mixSpool.read(start, count, mixed.data());
            for (std::size_t i = 0; i < samples; ++i) mixed[i] += interleaved[i];
            mixSpool.write(start, count, mixed.data());
        } else {
            // 0 + x is x: the first track is the mix.
            mixSpool.write(start, count, interleaved.data());
        }
    }
    // Set after the loop, not inside it, so that all blocks of the first track take the plain
    // write above.
    mixHasAudio = true;
}

// Music, cues, master volume and the limiter, block by block into the file.
void writeMix(MixdownContext& mix, AudioSampleSpool& mixSpool, bool mixHasAudio,
              const AudioChannelSet& music, const std::vector<SoundCue>& cues,
              CueSoundCache& cueSounds, const std::filesystem::path& outputURL) {
    mix.progress.report(0.75);
    // The writer is told the total up front, and the loop and drain below append exactly that many
    // frames.
    FloatWAVFileWriter writer(outputURL, 2, static_cast<int>(mixRate),
                              static_cast<std::uint64_t>(mix.frames));
    const float master = finiteVolume(mix.project.masterVolume);
    PeakLimiterGain limiter(mixRate);
    // Number of later frames whose peaks must be known before a frame gets its gain.
    const std::int64_t lookAhead = limiter.lookAhead();

    // Cue spans in mix frames, in cue order, with their sounds.
    struct PlacedCue {
        // Owned by the CueSoundCache, which must outlive the cue list.
        const AudioChannelSet* sound;
        float gain;
        std::int64_t offset;
        // One past the sound's last frame.
        std::int64_t end;
    };
    std::vector<PlacedCue> placedCues;
    // Sounds are fetched before the block loop, so decoding happens once per sound and the loop
    // only adds samples.
    for (const SoundCue& cue : cues) {
        throwIfCancelled(mix.token);
        const AudioChannelSet* sound = cueSounds.sound(cue.soundID);
        // A cue whose sound is unknown or has no audio is left out and does not fail the export.
        if (!sound || sound->empty()) continue;
        // Negative for a cue before the in point; the part of its sound that reaches into the
        // range is still played.
        const std::int64_t offset = cueOffset(cue.time, mix.project.inPoint, mixRate);
        placedCues.push_back({sound, static_cast<float>(cue.gain), offset,
                              offset + static_cast<std::int64_t>((*sound)[0].size())});
    }

    std::vector<float> interleaved(static_cast<std::size_t>(mixBlockFrames) * 2);
    AudioChannelSet block(2);
    // Frames wait for the peaks of the look-ahead after them before their gain is known.
    std::vector<float> waiting;
    // Index of the next sample to be limited. Advancing it is cheap; the used samples are erased
    // together in flush.
    std::size_t waitingHead = 0;
    std::vector<float> output;
    std::int64_t pushed = 0, written = 0;
    // Takes one frame from the queue. Both channels get the same gain, which keeps the stereo
    // balance, and the clamp holds the ceiling if the gain alone does not.
    auto limitNext = [&] {
        const float g = limiter.nextGain();
        for (int c = 0; c < 2; ++c)
            output.push_back(std::clamp(waiting[waitingHead++] * g, -AudioProcessor::limiterCeiling,
                                        AudioProcessor::limiterCeiling));
    };
    // Appends the limited frames and drops them from the queue. The erase has to come before the
    // index is reset, or the wrong samples would stay.
    auto flush = [&] {
        const auto frames = static_cast<std::int64_t>(output.size() / 2);
        writer.append(output.data(), static_cast<std::uint64_t>(frames));
        output.clear();
        waiting.erase(waiting.begin(), waiting.begin() + static_cast<std::ptrdiff_t>(waitingHead));
        waitingHead = 0;
        written += frames;
    };
    for (std::int64_t start = 0; start < mix.frames; start += mixBlockFrames) {
        throwIfCancelled(mix.token);
        const std::int64_t count = std::min(mixBlockFrames, mix.frames - start);
        // Zeroed for each block because music and cues are added to it, and it stays silent where
        // no track has audio. The last block may be shorter.
        for (AudioChannel& channel : block) channel.assign(static_cast<std::size_t>(count), 0.0f);
        if (mixHasAudio) {
            mixSpool.read(start, count, interleaved.data());
            for (std::int64_t k = 0; k < count; ++k) {
                block[0][static_cast<std::size_t>(k)] =
                    interleaved[static_cast<std::size_t>(2 * k)];
                block[1][static_cast<std::size_t>(k)] =
                    interleaved[static_cast<std::size_t>(2 * k + 1)];
            }
        }
        if (!music.empty()) addLoopedMusic(music, block, start, mix.frames);
        // Both spans exclude their end: a cue starting at frame 65536 plays no part in the block
        // of frames 0 to 65535.
        for (const PlacedCue& cue : placedCues)
            if (cue.offset < start + count && cue.end > start)
                addCueSound(*cue.sound, cue.gain, cue.offset, block, start, mix.frames, 2);
        // Applied before the peaks are taken, so the limiter works on the final level.
        AudioProcessor::applyGain(block, master);
        for (std::int64_t k = 0; k < count; ++k) {
            const float l = block[0][static_cast<std::size_t>(k)];
            const float r = block[1][static_cast<std::size_t>(k)];
            // The louder side decides the gain for both.
            limiter.pushPeak(std::max(std::fabs(l), std::fabs(r)));
            waiting.push_back(l);
            waiting.push_back(r);
            // With a look-ahead of 3, the fourth push releases frame 0, whose gain then takes the
            // three peaks after it into account.
            if (++pushed > lookAhead) limitNext();
        }
        flush();
        mix.progress.report(0.75 +
                            static_cast<double>(written) / static_cast<double>(mix.frames) * 0.25);
    }
    // The last look-ahead frames have no successors to push them out. With 100 frames and a
    // look-ahead of 3, the loop writes 97 and this drain the remaining 3.
    throwIfCancelled(mix.token);
    while (written + static_cast<std::int64_t>(output.size() / 2) < pushed) limitNext();
    flush();
    // Comes after the last append; a cancelled or failed mix leaves this function without reaching
    // it.
    writer.commit();
}

}  // namespace

namespace AudioProcessor {

// Tells whether a clip on one of the given tracks names a media file, its own or its track's.
// Paths that are set but empty do not count, and a clip on another track gives false.
bool hasOwnMediaClip(const TimelineTrackClip& clip,
                     const std::vector<const TimelineTrack*>& audioTracks) {
    const auto track = std::find_if(audioTracks.begin(), audioTracks.end(),
                                    [&](const TimelineTrack* t) { return t->id == clip.trackID; });
    if (track == audioTracks.end()) return false;
    if (clip.mediaRelativePath && !clip.mediaRelativePath->empty()) return true;
    return (*track)->mediaRelativePath && !(*track)->mediaRelativePath->empty();
}

// Goes through the source tracks in order and gives each the first free timeline track that
// matches by name, or else the first free one. The result points into the caller's tracks.
std::vector<AudioTrackAssignment> assignSourceTracks(
    std::size_t sourceTrackCount, const std::vector<const TimelineTrack*>& audioTracks) {
    std::vector<AudioTrackAssignment> assignments;
    if (sourceTrackCount == 0 || audioTracks.empty()) return assignments;
    // Ids already taken, so no timeline track receives two source tracks.
    std::set<std::string> assigned;
    auto firstUnassignedTrack = [&]() -> const TimelineTrack* {
        for (const TimelineTrack* track : audioTracks)
            if (!assigned.contains(track->id)) return track;
        return nullptr;
    };
    for (std::size_t i = 0; i < sourceTrackCount; ++i) {
        std::optional<std::string> name;
        // Several source tracks are taken as system sound first and microphone after it; a single
        // one looks for the source named by the first timeline track, which may be none.
        if (sourceTrackCount > 1)
            name = i == 0 ? "system" : "microphone";
        else
            name = audioTracks.front()->source;
        const TimelineTrack* candidate = nullptr;
        if (name) {
            for (const TimelineTrack* track : audioTracks) {
                if (assigned.contains(track->id)) continue;
                // Either an equal source name or an id containing the name is enough, such as an
                // id "Microphone-1" for "microphone".
                if ((track->source && equalsIgnoringCase(*track->source, *name)) ||
                    containsIgnoringCase(track->id, *name)) {
                    candidate = track;
                    break;
                }
            }
        }
        if (!candidate) candidate = firstUnassignedTrack();
        // No timeline track is left: with three source tracks and two timeline tracks, the third
        // gets no assignment.
        if (!candidate) continue;
        assigned.insert(candidate->id);
        assignments.push_back({i, candidate});
    }
    return assignments;
}

std::filesystem::path renderMixdown(const TimelineProject& project,
                                    const std::filesystem::path& sourceAsset,
                                    const std::filesystem::path& outputURL,
                                    const ExportCancellationToken* token,
                                    const AudioProgress& progress) {
    MixdownContext mix{project, sourceAsset, 0, {}, token, MixdownProgress(progress)};
    mix.progress.report(0);
    if (!sourceAsset.empty()) mix.sourceTrackCount = MediaInput(sourceAsset).audioStreams().size();
    // Reversed in and out points count as an empty range, which the next line turns into a mix of
    // one frame.
    const double range = std::max(0.0, project.outPoint - project.inPoint);
    // Rounded up so that a partial last frame is kept.
    mix.frames = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(range * mixRate)));

    std::vector<const TimelineTrack*> audioTracks;
    for (const TimelineTrack& track : project.tracks)
        if (track.kind == TimelineTrackKind::audio) audioTracks.push_back(&track);
    bool anyOwnMedia = false;
    std::int64_t audioClips = 0;
    for (const TimelineTrackClip& clip : project.trackClips) {
        const bool onAudioTrack =
            std::any_of(audioTracks.begin(), audioTracks.end(),
                        [&](const TimelineTrack* t) { return t->id == clip.trackID; });
        if (!onAudioTrack) continue;
        // Counts clips on audio tracks only, since only those pass through placeClip and advance
        // the progress.
        ++audioClips;
        anyOwnMedia = anyOwnMedia || hasOwnMediaClip(clip, audioTracks);
    }
    mix.assignments = assignSourceTracks(mix.sourceTrackCount, audioTracks);
    mix.clipsTotal = std::max<std::int64_t>(1, audioClips);

    const std::optional<std::filesystem::path> musicURL = backgroundMusicURL(project);
    const std::vector<SoundCue> cues = SoundCuePlanner::plan(project);
    // Thrown before the spools and the output are created. A recording with audio but no clips
    // passes and gives a mix without voices.
    if (!anyOwnMedia && mix.sourceTrackCount == 0 && !musicURL && cues.empty())
        throw AudioProcessorError::noAudioTrack();

    const std::filesystem::path workFolder = outputURL.parent_path();
    AudioSampleSpool mixSpool(workFolder, 2, mix.frames);
    bool mixHasAudio = false;
    if (!audioTracks.empty()) {
        // The inner scope releases the track spool before the music is loaded and the file
        // written.
        AudioSampleSpool trackSpool(workFolder, 2, mix.frames);
        for (const TimelineTrack* track : audioTracks)
            mixTrack(mix, *track, trackSpool, mixSpool, mixHasAudio);
    }
    mix.progress.report(0.65);

    AudioChannelSet music;
    if (musicURL) {
        music = loadBackgroundMusic(
            *musicURL, project.backgroundMusicSelection.volume, token,
            [&](double p) { mix.progress.report(p > 0 ? 0.65 + std::min(1.0, p) * 0.1 : 0.65); });
        // Reading stops quietly on cancellation and returns what it has; without this check the
        // cut-off music would be looped into the mix.
        throwIfCancelled(token);
    }
    CueSoundCache cueSounds(2, token);
    writeMix(mix, mixSpool, mixHasAudio, music, cues, cueSounds, outputURL);
    mix.progress.report(1);
    return outputURL;
}

}  // namespace AudioProcessor

}  // namespace vexelo

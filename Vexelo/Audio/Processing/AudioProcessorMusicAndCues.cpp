/*
 * Supplies background music and sound cues, and adds them to planar blocks. Both adders take the
 * block's position in the whole mix, so mixing in blocks or in one piece follows the same path;
 * mixBackgroundMusic and mixSoundCues are the one-piece forms, with a block that starts at 0.
 * CueSoundCache decodes a sound on first request and lends it out by pointer, while music is
 * loaded, scaled once and then looped.
 */
#include <algorithm>
#include <cmath>

#include "Vexelo/Audio/Processing/AudioMixBlocks.h"
#include "Vexelo/Audio/Processing/AudioProcessor.h"
#include "Vexelo/Audio/Processing/AudioProcessorError.h"
#include "Vexelo/Audio/Sounds/BackgroundMusicTiming.h"
#include "Vexelo/Audio/Sounds/SoundCue.h"
#include "Vexelo/Audio/Sounds/SoundEffectsCatalog.h"
#include "Vexelo/Audio/Sounds/TimelineBackgroundMusicCatalog.h"
#include "Vexelo/Model/ExportCancellationToken.h"
#include "Vexelo/Model/TimelineExportError.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Platform/MediaFileProbe.h"

namespace vexelo {

namespace {

// A file that does not state its length is read to its end.
constexpr double unstatedLength = 24 * 3600;

// The music frame under mix frame `mixFrame`: the mix starts at the in point, so its time is the
// project time less the in point. The rule is the preview's, in frames.
std::int64_t loopedMusicFrame(std::int64_t mixFrame, std::int64_t musicFrames) {
    // The callers pass a non-empty length, which the modulo below needs.
    const double rate = AudioProcessor::processingSampleRate;
    const std::optional<double> fileTime = backgroundMusicFileTime(
        static_cast<double>(mixFrame) / rate, 0, static_cast<double>(musicFrames) / rate);
    if (!fileTime) return 0;
    // Rounding can land exactly on the length, one past the last frame; the modulo brings that
    // back to 0.
    return std::llround(*fileTime * rate) % musicFrames;
}

}  // namespace

// Adds to the block and does not replace it. The music position is worked out from the block's
// place in the mix, so no state is carried between calls and blocks may come in any order.
void addLoopedMusic(const AudioChannelSet& music, AudioChannelSet& block, std::int64_t blockStart,
                    std::int64_t mixLength) {
    for (std::size_t c = 0; c < std::min<std::size_t>(2, std::min(music.size(), block.size()));
         ++c) {
        const AudioChannel& source = music[c];
        if (source.empty()) continue;
        AudioChannel& target = block[c];
        const auto length = static_cast<std::int64_t>(source.size());
        // The block may reach past the end of the mix; the rest of it is left as it is.
        const std::int64_t count =
            std::min(static_cast<std::int64_t>(target.size()), mixLength - blockStart);
        std::int64_t j = loopedMusicFrame(blockStart, length);
        for (std::int64_t k = 0; k < count; ++k) {
            target[static_cast<std::size_t>(k)] += source[static_cast<std::size_t>(j)];
            // With 100 music frames and a start at 98, the frames used are 98, 99, 0, 1.
            if (++j == length) j = 0;
        }
    }
}

// Adds the part of one sound that falls into this block. The offset is the sound's first frame in
// the mix and may be negative or lie beyond the block, in which case nothing is added.
void addCueSound(const AudioChannelSet& sound, float gain, std::int64_t offset,
                 AudioChannelSet& block, std::int64_t blockStart, std::int64_t mixLength,
                 int channelCount) {
    const bool scaled = std::fabs(gain - 1) > 0.001f;
    // The smallest count wins, so neither set is indexed past its channels; a negative
    // channelCount gives none.
    const std::size_t channels =
        std::min({block.size(), sound.size(), static_cast<std::size_t>(std::max(0, channelCount))});
    for (std::size_t c = 0; c < channels; ++c) {
        const AudioChannel& s = sound[c];
        AudioChannel& m = block[c];
        if (s.empty() || m.empty()) continue;
        // The span of the whole mix this sound covers, cut to the mix and then to the block.
        const std::int64_t start = std::max<std::int64_t>(0, offset);
        const std::int64_t end = std::min(mixLength, offset + static_cast<std::int64_t>(s.size()));
        // For a block at 1000 with 500 frames and a sound of 300 frames at 1400, from is 1400 and
        // to is 1500; the next block adds the other 200.
        const std::int64_t from = std::max(start, blockStart);
        const std::int64_t to = std::min(end, blockStart + static_cast<std::int64_t>(m.size()));
        for (std::int64_t global = from; global < to; ++global) {
            // With an offset of -100, mix frame 0 plays sample 100, so the sound's beginning is
            // skipped and not shifted.
            const float sample = s[static_cast<std::size_t>(global - offset)];
            m[static_cast<std::size_t>(global - blockStart)] += scaled ? sample * gain : sample;
        }
    }
}

// A cue at 3.5 s with the in point at 2 s and 48000 frames per second gives 72000; a cue before
// the in point gives a negative frame.
std::int64_t cueOffset(double time, double inPoint, double sampleRate) {
    return std::llround((time - inPoint) * sampleRate);
}

// Returns null for a sound that cannot be found or has no audio, and stores that result too, so
// the lookup is not repeated. writeMix keeps the pointers while asking for more sounds, so stored
// entries must not move.
const AudioChannelSet* CueSoundCache::sound(const std::string& soundID) {
    auto found = m_sounds.find(soundID);
    if (found == m_sounds.end()) {
        std::optional<AudioChannelSet> decoded;
        const SoundEffectsCatalog& catalog = SoundEffectsCatalog::shared();
        if (const std::optional<SoundEffectTrack> track = catalog.track(soundID)) {
            if (const std::optional<std::filesystem::path> file =
                    SoundEffectsCatalog::fileURL(*track)) {
                const MediaFileInfo info = probeMediaFile(*file);
                if (info.audioStreamCount > 0) {
                    const AudioChannelSet read = AudioProcessor::readSamples(
                        {*file, 0}, {0, info.duration.value_or(unstatedLength)}, m_channelCount,
                        m_token);
                    AudioChannelSet channels(static_cast<std::size_t>(std::max(1, m_channelCount)));
                    // A channel the read did not supply gets a copy of the first one; readSamples
                    // returns at least one channel, so read[0] exists.
                    for (std::size_t i = 0; i < channels.size(); ++i)
                        channels[i] = i < read.size() ? read[i] : read[0];
                    decoded = std::move(channels);
                }
            }
        }
        found = m_sounds.emplace(soundID, std::move(decoded)).first;
    }
    return found->second ? &*found->second : nullptr;
}

namespace AudioProcessor {

// Resolves the project's selection against the shared catalog; no value means the export has no
// music.
std::optional<std::filesystem::path> backgroundMusicURL(const TimelineProject& project) {
    const std::optional<TimelineBackgroundMusicPlayback> music = exportedBackgroundMusic(
        project.backgroundMusicSelection, TimelineBackgroundMusicCatalog::shared());
    if (!music) return std::nullopt;
    return music->fileURL;
}

AudioChannelSet loadBackgroundMusic(const std::filesystem::path& file, double volume,
                                    const ExportCancellationToken* token,
                                    const AudioProgress& progress) {
    const MediaFileInfo info = probeMediaFile(file);
    // Unlike a cue without audio, which is skipped, chosen music without audio fails the export.
    if (info.audioStreamCount == 0)
        throw AudioProcessorError::processingFailed("Bundled background music has no audio track.");
    // Lengths are kept as read, so the length of 0 passed here has no effect.
    AudioChannelSet music = fitChannels(
        readSamples({file, 0}, {0, info.duration.value_or(unstatedLength)}, 2, token, progress), 2,
        0, true);
    // An empty set is how writeMix recognises that there is no music.
    if (music[0].empty()) return {};
    // The scale is built into the samples here, so the loop adds them unscaled: a volume of 1
    // gives a gain of 0.25.
    applyGain(music, static_cast<float>(volume * 0.25));
    return music;
}

void mixBackgroundMusic(const AudioChannelSet& music, AudioChannelSet& mix, std::int64_t frames) {
    addLoopedMusic(music, mix, 0, frames);
}

void mixSoundCues(const std::vector<SoundCue>& cues, AudioChannelSet& mix,
                  const TimelineProject& project, int channelCount,
                  const ExportCancellationToken* token, double sampleRate) {
    if (cues.empty()) return;
    CueSoundCache cache(channelCount, token);
    // The longest channel sets the mix length; shorter ones are still bounded by their own size in
    // addCueSound.
    std::int64_t mixLength = 0;
    for (const AudioChannel& channel : mix)
        mixLength = std::max(mixLength, static_cast<std::int64_t>(channel.size()));
    for (const SoundCue& cue : cues) {
        // Checked before each cue, because fetching its sound may mean decoding a file.
        if (token && token->isCancelled()) throw TimelineExportError::cancelled();
        const AudioChannelSet* sound = cache.sound(cue.soundID);
        if (!sound) continue;
        addCueSound(*sound, static_cast<float>(cue.gain),
                    cueOffset(cue.time, project.inPoint, sampleRate), mix, 0, mixLength,
                    channelCount);
    }
}

}  // namespace AudioProcessor

}  // namespace vexelo

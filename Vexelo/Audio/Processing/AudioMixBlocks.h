#pragma once

// Adding background music and cue sounds into a span of the mix. The whole-mix operations and
// the block-by-block mixdown share these, so both add the same samples in the same order.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "Vexelo/Audio/Processing/AudioProcessor.h"

namespace vexelo {

// `block` holds mix frames [blockStart, blockStart + its length); frames at or after
// `mixLength` are left alone.
void addLoopedMusic(const AudioChannelSet& music, AudioChannelSet& block, std::int64_t blockStart,
                    std::int64_t mixLength);

// Adds `sound` × `gain` (a gain within 0.001 of 1 is not applied), its first sample at mix
// frame `offset` (negative: its start is cut), over the first `channelCount` channels.
void addCueSound(const AudioChannelSet& sound, float gain, std::int64_t offset,
                 AudioChannelSet& block, std::int64_t blockStart, std::int64_t mixLength,
                 int channelCount);

// The decoded sounds of one mix, by sound id; each is decoded once, unknown ones are remembered
// as such.
class CueSoundCache {
public:
    CueSoundCache(int channelCount, const ExportCancellationToken* token)
        : m_channelCount(channelCount), m_token(token) {}
    // None when the catalogue does not know the sound, it has no file, or no audio track.
    const AudioChannelSet* sound(const std::string& soundID);

private:
    int m_channelCount;
    const ExportCancellationToken* m_token;
    std::map<std::string, std::optional<AudioChannelSet>> m_sounds;
};

// The cue's first frame in the mix: its time after `inPoint`, rounded half away from zero.
std::int64_t cueOffset(double time, double inPoint, double sampleRate);

}  // namespace vexelo

#pragma once

// The waveform of one audio source as the timeline draws it: one peak per fixed number of
// frames, and the reduction of a decoded track to those peaks.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vexelo {

struct AudioWaveformData {
    // One per bucket: the largest absolute sample over all channels, 0…1 (a sample of -32768
    // gives slightly more than 1).
    std::vector<float> peaks;
    // Peaks per second, as asked for.
    double sampleRate = 0;
    // Seconds of audio read.
    double duration = 0;
};

// Waveforms by audio source key.
using AudioWaveformDictionary = std::map<std::string, AudioWaveformData>;

// The layout of a decoded block: channels per frame and frames per second.
struct AudioStreamDescription {
    int channelsPerFrame = 0;
    double sampleRate = 0;
};

// One decoded block: interleaved signed 16-bit samples.
struct AudioSampleBuffer {
    std::optional<AudioStreamDescription> description;
    std::vector<std::int16_t> samples;
};

// Decodes one audio track, in order, as interleaved 16-bit integers at the track's own rate and
// channel count.
class AudioSampleBufferReader {
public:
    virtual ~AudioSampleBufferReader() = default;
    // False when the track cannot be decoded at all (no decoder for it, a converter that cannot
    // be set up).
    virtual bool startReading() = 0;
    // Fills `buffer` with the next block; false at the end of the track, or when decoding failed
    // part-way (what was delivered before stays valid).
    virtual bool nextBuffer(AudioSampleBuffer& buffer) = 0;
};

// Reads every block and keeps, per bucket of (sample rate / peaksPerSecond, truncated) frames,
// the largest frame level; a last partial bucket gives a peak too, and a bucket length of 0 makes
// every frame its own peak. The layout comes from the first described block (2 channels at
// 48000 Hz until then). A track that cannot start gives no peaks and duration 0. Throws
// std::invalid_argument unless peaksPerSecond is finite and above 0.
AudioWaveformData extractWaveform(AudioSampleBufferReader& reader, double peaksPerSecond);

}  // namespace vexelo

#pragma once

// Decodes a span of one audio track of a media file to interleaved 32-bit floats at 48000 Hz,
// mono for a mono track and stereo for every other (surround is folded down by the resampler).
// Frames are placed by their time stamps, so a span starting inside the file begins at its
// sample, not at the packet the seek landed on.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Vexelo/Audio/Processing/AudioProcessor.h"

namespace vexelo {

class AudioRangeReader {
public:
    enum class Ending {
        // The span ends where the file's samples end.
        whereSamplesEnd,
        // Missing samples at the end of the span are silence, so the span is always complete.
        padWithSilence,
    };

    // Throws MediaFileError when the file cannot be opened or has no such audio track.
    AudioRangeReader(const AudioAssetTrack& track, AudioTimeRange range, Ending ending);
    ~AudioRangeReader();
    AudioRangeReader(const AudioRangeReader&) = delete;
    AudioRangeReader& operator=(const AudioRangeReader&) = delete;

    // Sets up the decoder and seeks to the span; false when the track cannot be decoded.
    bool start();
    // Channels per frame of what read() delivers: 1 or 2 (known once start() succeeded).
    int channels() const;
    // Frames of the span: its duration at 48000 Hz, rounded.
    std::int64_t requestedFrames() const { return m_requested; }
    // Replaces `block` with up to `maxFrames` interleaved frames; 0 at the end of the span.
    std::size_t read(std::vector<float>& block, std::size_t maxFrames);

private:
    bool decodeMore();
    void deliver(const float* samples, std::int64_t frames, std::int64_t position);

    struct State;
    std::unique_ptr<State> m_state;
    std::int64_t m_first = 0;
    std::int64_t m_requested = 0;
    std::int64_t m_delivered = 0;
    Ending m_ending;
};

}  // namespace vexelo

#pragma once

// Decodes one audio stream of a media file, in order, to interleaved signed 16-bit samples at
// the stream's own rate and channel count.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace vexelo {

class MediaInput;

struct MediaAudioBlock {
    std::vector<std::int16_t> samples;
    int channels = 0;
    int sampleRate = 0;
};

class MediaAudioDecoder {
public:
    // Opens the file and picks its audio stream `audioStreamIndex` (counting audio streams only,
    // from 0). Throws MediaFileError when the file cannot be opened or has no such stream.
    MediaAudioDecoder(const std::filesystem::path& file, std::size_t audioStreamIndex);
    ~MediaAudioDecoder();

    MediaAudioDecoder(const MediaAudioDecoder&) = delete;
    MediaAudioDecoder& operator=(const MediaAudioDecoder&) = delete;

    // Sets up the stream's decoder; false when there is none for it or it cannot be opened.
    bool start();
    // The next decoded block; false at the end of the stream or when decoding fails for good.
    // Damaged packets are skipped.
    bool read(MediaAudioBlock& block);
    // Seconds from the movie's start to the stream's first sound: a sound stream that starts
    // after the picture begins that late; 0 when the file says nothing.
    double startOffset() const;

private:
    bool convert(MediaAudioBlock& block);
    bool flushConverter(MediaAudioBlock& block);

    struct State;
    std::unique_ptr<MediaInput> m_input;
    std::unique_ptr<State> m_state;
};

}  // namespace vexelo

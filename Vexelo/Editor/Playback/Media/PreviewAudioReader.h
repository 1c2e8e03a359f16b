#pragma once

// Reads every audio stream of a movie from a position, each converted to 48 kHz stereo floats
// and mixed with its own gain, so the preview can weigh the recording's system and microphone
// tracks apart. One thread at a time.

#include <deque>
#include <filesystem>
#include <memory>
#include <vector>

namespace vexelo {

class MediaInput;

class PreviewAudioReader {
public:
    static constexpr int sampleRate = 48'000;
    static constexpr int channels = 2;

    // Throws MediaFileError when the file cannot be opened; a file without audio gives no
    // streams and reads nothing.
    explicit PreviewAudioReader(const std::filesystem::path& file);
    ~PreviewAudioReader();
    PreviewAudioReader(const PreviewAudioReader&) = delete;
    PreviewAudioReader& operator=(const PreviewAudioReader&) = delete;

    int streamCount() const;
    // Reading goes on from `seconds`.
    void seek(double seconds);
    // Appends up to `frames` mixed stereo frames to `out`, stream i at `gains[i]` (1 where the
    // list is short); false once every stream has ended.
    bool read(int frames, const std::vector<float>& gains, std::vector<float>& out);

    // One audio stream's decoder and its samples not yet mixed.
    struct Stream;

private:
    // Decodes one more packet; false at the end of the file.
    bool decodeMore();

    std::unique_ptr<MediaInput> m_input;
    std::vector<std::unique_ptr<Stream>> m_streams;
    bool m_atEnd = false;
};

}  // namespace vexelo

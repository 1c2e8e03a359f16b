#pragma once

// An opened media file with its streams read, shared by the probe and the audio decoder.

#include <filesystem>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;

namespace vexelo {

class MediaInput {
public:
    // Opens the file by path (never as a URL or another protocol) and reads its stream
    // information. Throws MediaFileError.
    explicit MediaInput(const std::filesystem::path& file);
    ~MediaInput();

    MediaInput(const MediaInput&) = delete;
    MediaInput& operator=(const MediaInput&) = delete;

    AVFormatContext* context() const { return m_context; }
    const std::string& displayName() const { return m_displayName; }
    // Stream numbers of the audio streams, in file order.
    std::vector<int> audioStreams() const;

private:
    AVFormatContext* m_context = nullptr;
    std::string m_displayName;
};

// FFmpeg's text for an error code.
std::string mediaErrorText(int error);

// Where reading a stream's next decoded frame ended.
enum class MediaDecodeStep { frame, end, failed };

// Receives the next decoded frame of stream `stream` into `frame`, reading packets as the decoder
// asks for them: packets of other streams are passed over and damaged ones skipped; at the end of
// the file the decoder is drained, `draining` keeping that state between calls.
MediaDecodeStep decodeNextFrame(AVFormatContext* input, int stream, AVCodecContext* codec,
                                AVPacket* packet, AVFrame* frame, bool& draining);

}  // namespace vexelo

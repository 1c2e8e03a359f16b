#pragma once

// An opened media file with its streams read, shared by the probe and the audio decoder.

#include <sys/types.h>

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
    // Opens the file now at the path again when it is another file than the one read, with the
    // same streams (a movie written again with its index at the end took its name), so that the
    // file read before is let go of: its disk space is held while it is open. The new context
    // stands at the file's start, its streams numbered as before; the caller refreshes what it
    // took from the old one. False, the old file kept, when nothing changed or the new one
    // cannot stand in for it.
    bool reopenIfReplaced();
    const std::string& displayName() const { return m_displayName; }
    // Stream numbers of the audio streams, in file order.
    std::vector<int> audioStreams() const;

private:
    void open(const std::filesystem::path& file);

    std::filesystem::path m_file;
    AVFormatContext* m_context = nullptr;
    std::string m_displayName;
    // The file read.
    dev_t m_device = 0;
    ino_t m_inode = 0;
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

/*
 * Opens regular media files through FFmpeg, trades an open one for the file that has since taken
 * its name, and pulls decoded frames out of a stream. The constructor goes through open(), which
 * holds the file by descriptor, notes its device and inode, and then builds the context.
 * reopenIfReplaced() compares that identity with the file now at the path and, when the streams
 * agree, swaps contexts with a temporary MediaInput. decodeNextFrame() keeps nothing between
 * calls: its position lies in the context, the codec and the `draining` flag the caller passes.
 */
#include "Vexelo/Platform/MediaInput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
}

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "Vexelo/Foundation/FileDescriptor.h"
#include "Vexelo/Platform/MediaFileError.h"

namespace vexelo {

std::string mediaErrorText(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

namespace {

FileDescriptor openRegularMediaFile(const std::filesystem::path& file, const std::string& name) {
    const auto refused = [&](const char* why) {
        return MediaFileError(fmt::format("“{}” could not be opened as media: {}.", name, why));
    };
    // Looked at before the open, which has effects of its own on a device.
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) throw refused(std::strerror(errno));
    if (!S_ISREG(info.st_mode)) throw refused("it is not a regular file");
    // O_NONBLOCK returns at once should a FIFO have taken the name since the stat, O_NOCTTY keeps
    // a terminal from becoming the process's controlling one, and O_CLOEXEC keeps the descriptor
    // out of programs started later.
    FileDescriptor opened(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!opened.valid()) throw refused(std::strerror(errno));
    // The name may have changed hands between the stat and the open, so the check is repeated on
    // the descriptor, which stays with one file.
    if (::fstat(opened.get(), &info) != 0) throw refused(std::strerror(errno));
    if (!S_ISREG(info.st_mode)) throw refused("it is not a regular file");
    return opened;
}

}  // namespace

MediaInput::MediaInput(const std::filesystem::path& file)
    : m_file(file), m_displayName(file.filename().string()) {
    open(file);
}

void MediaInput::open(const std::filesystem::path& file) {
    // A FIFO or a device in place of a movie would hold the open for ever, or do worse: only a
    // regular file is opened, without waiting, and the demuxer reads that very file through its
    // descriptor, whatever takes the name meanwhile.
    const FileDescriptor opened = openRegularMediaFile(file, m_displayName);
    struct stat info {};
    if (::fstat(opened.get(), &info) == 0) {
        m_device = info.st_dev;
        m_inode = info.st_ino;
    }
    // "file:" keeps a colon in the name from reading as a protocol, and the whitelist keeps a
    // playlist posing as a movie from opening anything but local files.
    const std::string url = fmt::format("file:/proc/self/fd/{}", opened.get());
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // The demuxer opens the link anew and gets a descriptor of its own, so `opened` is needed only
    // until this returns. On failure FFmpeg frees the context and leaves m_context null.
    const int code = avformat_open_input(&m_context, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (code < 0)
        throw MediaFileError(fmt::format("“{}” could not be opened as media: {}.", m_displayName,
                                         mediaErrorText(code)));
    const int found = avformat_find_stream_info(m_context, nullptr);
    if (found < 0) {
        // A constructor that throws gets no destructor call, so the context must be closed here.
        avformat_close_input(&m_context);
        throw MediaFileError(fmt::format("The streams of “{}” could not be read: {}.",
                                         m_displayName, mediaErrorText(found)));
    }
}

bool MediaInput::reopenIfReplaced() {
    struct stat now {};
    // An inode number is unique only within its file system, so the file counts as the same only
    // when the device matches too.
    if (m_file.empty() || ::stat(m_file.c_str(), &now) != 0 || !S_ISREG(now.st_mode) ||
        (now.st_dev == m_device && now.st_ino == m_inode))
        return false;
    MediaInput replacement(m_file);
    const AVFormatContext* was = m_context;
    const AVFormatContext* is = replacement.m_context;
    if (is->nb_streams != was->nb_streams) return false;
    // The caller's decoders were set up from the old file and must be able to go on, so each
    // stream has to agree in type, codec, time base and, byte for byte, extradata.
    for (unsigned i = 0; i < is->nb_streams; ++i) {
        const AVStream* a = was->streams[i];
        const AVStream* b = is->streams[i];
        if (a->codecpar->codec_type != b->codecpar->codec_type ||
            a->codecpar->codec_id != b->codecpar->codec_id ||
            av_cmp_q(a->time_base, b->time_base) != 0 ||
            a->codecpar->extradata_size != b->codecpar->extradata_size ||
            (a->codecpar->extradata_size > 0 &&
             std::memcmp(a->codecpar->extradata, b->codecpar->extradata,
                         std::size_t(a->codecpar->extradata_size)) != 0))
            return false;
    }
    // The temporary now holds the old context, and its destructor closes it on return, which
    // releases the old file.
    std::swap(m_context, replacement.m_context);
    m_device = replacement.m_device;
    m_inode = replacement.m_inode;
    return true;
}

MediaInput::~MediaInput() {
    avformat_close_input(&m_context);
}

std::vector<int> MediaInput::audioStreams() const {
    std::vector<int> streams;
    for (unsigned i = 0; i < m_context->nb_streams; ++i) {
        if (m_context->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            streams.push_back(static_cast<int>(i));
    }
    return streams;
}

MediaDecodeStep decodeNextFrame(AVFormatContext* input, int stream, AVCodecContext* codec,
                                AVPacket* packet, AVFrame* frame, bool& draining) {
    for (;;) {
        // Asked before any packet is read, because one packet may yield several frames. EAGAIN is
        // the only answer that leads on to reading.
        const int received = avcodec_receive_frame(codec, frame);
        if (received == 0) return MediaDecodeStep::frame;
        if (received == AVERROR_EOF) return MediaDecodeStep::end;
        if (received != AVERROR(EAGAIN)) return MediaDecodeStep::failed;
        const int read = av_read_frame(input, packet);
        if (read < 0) {
            if (draining) return MediaDecodeStep::end;
            // Any read error counts as the end of the input. The null packet makes the decoder
            // give out the frames it still holds back, after which it answers AVERROR_EOF.
            draining = true;
            avcodec_send_packet(codec, nullptr);
            continue;
        }
        if (packet->stream_index != stream) {
            av_packet_unref(packet);
            continue;
        }
        const int sent = avcodec_send_packet(codec, packet);
        // The decoder takes its own reference to the data, so ours is dropped whatever the result,
        // before the packet is filled again.
        av_packet_unref(packet);
        if (sent < 0 && sent != AVERROR_INVALIDDATA && sent != AVERROR(EAGAIN))
            return MediaDecodeStep::failed;
    }
}

}  // namespace vexelo

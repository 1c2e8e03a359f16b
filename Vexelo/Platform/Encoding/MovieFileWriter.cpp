#include "Vexelo/Platform/Encoding/MovieFileWriter.h"

#include "Vexelo/Foundation/ProcessMemory.h"
#include "Vexelo/Platform/Encoding/VideoFrameConverter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <variant>

namespace vexelo {

// Named rather than anonymous: the writer's pimpl holds these types.
namespace movie_file_writer_detail {

constexpr AVRational movieVideoTimeBase{1, 90000};
constexpr std::int64_t nanosecondsPerSecond = 1'000'000'000;
// Audio that starts this many samples away from where the track stands is re-aligned (20 ms).
constexpr std::int64_t audioDriftTolerance = 960;

std::string avErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

struct CodecContextFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
using CodecContext = std::unique_ptr<AVCodecContext, CodecContextFree>;
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using Frame = std::unique_ptr<AVFrame, FrameFree>;
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct MovieSwsFree {
    void operator()(SwsContext* c) const { sws_freeContext(c); }
};

// A frame the conversion thread turns into a picture of the encoder's format while the encoder
// is busy with the frames before it.
struct Conversion {
    MovieVideoFrame frame;
    Frame picture;
    // Why the frame could not be converted; empty when it was.
    std::string failure;
    bool done = false;
    // Converted by the caller before it was queued: the conversion thread never saw it.
    bool convertedByCaller = false;
};
struct VideoItem {
    // A frame the encoder reads as it is, or none when it waits for `conversion`.
    MovieVideoFrame frame;
    std::shared_ptr<Conversion> conversion;
};
struct AudioItem {
    int track = 0;
    MovieAudioSamples samples;
};
struct SessionItem {
    std::int64_t sourceTime = 0;
};
struct FinishItem {};
using QueueItem = std::variant<VideoItem, SessionItem, FinishItem>;
using AudioQueueItem = std::variant<AudioItem, FinishItem>;

// Converted frames waiting for the encoder at most: enough to hide a conversion behind the
// encoder, few enough to keep the encoder's pictures to a handful.
constexpr int convertedFramesAhead = 2;
// Pictures of the encoder's format paged in before the first frame: the converted frames
// waiting, the one being converted and the one being encoded.
constexpr std::size_t preparedPictures = convertedFramesAhead + 2;
// Pictures kept for use again at most: callers that convert their frames themselves hold more at
// once, as many as they have frames in flight.
constexpr std::size_t keptPictures = 24;
// Row alignment of the encoder's pictures, as FFmpeg's own buffers have it.
constexpr int pictureAlignment = 64;

struct AudioTrack {
    MovieAudioTrackSettings settings;
    CodecContext codec;
    AVStream* stream = nullptr;
    std::vector<std::vector<float>> pending;  // planar samples not yet encoded
    std::int64_t pendingStart = 0;            // sample index of pending[c][0]
    bool started = false;
    int queued = 0;
};

}  // namespace movie_file_writer_detail

using namespace movie_file_writer_detail;

struct MovieFileWriter::Encoder {
    std::filesystem::path path;
    MovieVideoTrackSettings videoSettings;
    MovieWriterLimits limits;
    int fd = -1;
    bool headerWritten = false;
    bool trailerWritten = false;

    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    CodecContext video;
    AVStream* videoStream = nullptr;
    std::vector<AudioTrack> audio;
    MovieContainer container = MovieContainer::quickTime;
    MovieLayout layout = MovieLayout::indexedAtEnd;
    std::unique_ptr<SwsContext, MovieSwsFree> videoConverter;
    // 32-bit frames of the encoder's own size: converted once, in bands over several threads.
    std::unique_ptr<VideoFrameConverter> bgraConverter;
    std::unique_ptr<AVPacket, PacketFree> packet{av_packet_alloc()};
    std::unique_ptr<AVPacket, PacketFree> audioPacket{av_packet_alloc()};
    // Pictures of the encoder's format, used again once the encoder has let go of them: a new
    // frame-sized allocation every frame costs its page faults. The conversion thread and callers
    // that convert their own frames take them.
    std::vector<Frame> pictures;
    std::mutex picturesMutex;
    // Converters lent to callers that convert their own frames, one to each call at a time.
    std::vector<std::unique_ptr<VideoFrameConverter>> idleConverters;
    std::mutex convertersMutex;
    std::int64_t lastVideoPts = AV_NOPTS_VALUE;
    std::optional<std::int64_t> sessionStart;  // encoder thread
    // The encoder and audio threads both hand packets to the muxer.
    std::mutex muxMutex;
    // Fragmented: where the last fragment was cut, in seconds of the movie; none before the
    // first (under muxMutex).
    std::optional<double> lastFragmentCut;
    // Where the samples handed to the muxer end, in seconds of the movie, over the tracks and
    // over the picture's alone (under muxMutex).
    std::optional<double> samplesEnd;
    std::optional<double> pictureSamplesEnd;
    // The streams that have handed the muxer a packet (under muxMutex).
    std::vector<bool> streamsStarted;
    // Fragmented: the last picture encoded, muxed once the next gives its length (encoder
    // thread).
    std::unique_ptr<AVPacket, PacketFree> heldPicture;

    mutable std::mutex mutex;
    std::condition_variable wake;
    // The video queue took a frame off, or writing stopped: callers waiting for room look again.
    mutable std::condition_variable videoSpace;
    std::deque<QueueItem> queue;
    int videoQueued = 0;
    bool sessionStarted = false;  // callers' view
    std::int64_t sessionSourceTime = 0;
    bool finishRequested = false;
    bool cancelRequested = false;
    Status status = Status::unknown;
    std::string error;
    std::function<void(MovieFinishStatus)> completion;
    // The encoder thread video and finishing; the conversion thread converts frames ahead of it;
    // the audio thread encodes the audio tracks beside it, so neither holds the video encoder up.
    std::thread thread;
    std::thread conversionThread;
    std::thread audioThread;
    // Conversion thread's work, oldest first.
    std::deque<std::shared_ptr<Conversion>> conversions;
    int convertedWaiting = 0;
    std::condition_variable conversionWake;
    std::condition_variable conversionDone;
    std::deque<AudioQueueItem> audioQueue;
    std::condition_variable audioWake;
    bool audioDone = false;
    // The encoder thread has ended; the helper threads stop.
    bool stopped = false;

    std::atomic<std::int64_t> videoFramesEncoded{0};
    std::atomic<std::int64_t> videoFramesDropped{0};
    std::atomic<std::int64_t> audioBuffersDropped{0};

    ~Encoder() {
        {
            std::lock_guard lock(mutex);
            cancelRequested = true;
        }
        wake.notify_all();
        conversionWake.notify_all();
        conversionDone.notify_all();
        audioWake.notify_all();
        for (std::thread* t : {&thread, &conversionThread, &audioThread})
            if (t->joinable()) t->join();
        closeFile();
        if (!headerWritten && fd < 0 && createdFile) {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    }

    bool createdFile = false;
    // Where the last whole fragment ends in the file, and the first write that failed.
    off_t wholeEnd = 0;
    int writeError = 0;
    // Fragmented: the bytes up to here were handed to the disk's write-back (under muxMutex).
    off_t writtenBack = 0;

    void closeFile() {
        if (format) {
            if (headerWritten && !trailerWritten) {
                av_write_trailer(format);
                trailerWritten = true;
            }
            avformat_free_context(format);
            format = nullptr;
        }
        if (io) {
            avio_flush(io);
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }

    // Every write goes after the last whole fragment. In fragments, one that fails (a full disk)
    // takes back what it and the writes before it put past that fragment, and no other write
    // follows: the file ends where it last played, never in a box cut part-way, which a reader
    // would refuse along with all that came before.
    static int writePacket(void* opaque, std::uint8_t* data, int size) {
        auto* self = static_cast<Encoder*>(opaque);
        if (self->writeError < 0) return self->writeError;
        int written = 0;
        while (written < size) {
            const ssize_t n = ::write(self->fd, data + written, std::size_t(size - written));
            if (n < 0) {
                if (errno == EINTR) continue;
                self->writeError = AVERROR(errno);
                if (self->layout == MovieLayout::fragmented &&
                    ::ftruncate(self->fd, self->wholeEnd) == 0)
                    ::lseek(self->fd, self->wholeEnd, SEEK_SET);
                return self->writeError;
            }
            written += int(n);
        }
        return written;
    }

    // After a fragment, the header or the trailer is whole in the file.
    void markWhole() {
        if (writeError < 0 || (io && io->error < 0)) return;
        const off_t at = ::lseek(fd, 0, SEEK_CUR);
        if (at >= 0) wholeEnd = at;
    }
    static std::int64_t seek(void* opaque, std::int64_t offset, int whence) {
        auto* self = static_cast<Encoder*>(opaque);
        if (whence == AVSEEK_SIZE) {
            struct stat info {};
            return ::fstat(self->fd, &info) == 0 ? info.st_size : AVERROR(errno);
        }
        const off_t at = ::lseek(self->fd, offset, whence & ~AVSEEK_FORCE);
        return at < 0 ? AVERROR(errno) : at;
    }

    void fail(const std::string& reason) {
        {
            std::lock_guard lock(mutex);
            if (status == Status::writing || status == Status::unknown) {
                status = Status::failed;
                error = reason;
            }
        }
        videoSpace.notify_all();
    }

    bool writePackets(AVCodecContext* codec, AVStream* stream, AVPacket* packet) {
        for (;;) {
            const int received = avcodec_receive_packet(codec, packet);
            if (received == AVERROR_EOF && stream == videoStream && !muxHeldPicture()) return false;
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
            if (received < 0) {
                fail("The encoder failed: " + avErrorText(received));
                return false;
            }
            // Each picture lasts a frame of the planned rate, so the last one has a length too.
            if (codec->codec_type == AVMEDIA_TYPE_VIDEO && packet->duration <= 0 &&
                codec->framerate.num > 0 && codec->framerate.den > 0)
                packet->duration = av_rescale_q(1, av_inv_q(codec->framerate), codec->time_base);
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // Fragmented: a fragment's last picture lasts until the next fragment's first, or
            // the muxer starts that one at the end of the length it was given, moving its
            // picture in time when the frames came unevenly. Each picture waits for the next,
            // which gives its true length.
            if (stream == videoStream && layout == MovieLayout::fragmented) {
                if (heldPicture) {
                    if (packet->dts != AV_NOPTS_VALUE && heldPicture->dts != AV_NOPTS_VALUE &&
                        packet->dts > heldPicture->dts)
                        heldPicture->duration = packet->dts - heldPicture->dts;
                    if (!muxHeldPicture()) return false;
                }
                heldPicture.reset(av_packet_alloc());
                if (!heldPicture) {
                    fail("Out of memory.");
                    return false;
                }
                av_packet_move_ref(heldPicture.get(), packet);
                continue;
            }
            if (!mux(stream, packet)) return false;
        }
    }

    // Encoder thread: the picture waiting for the next, if any, to the muxer.
    bool muxHeldPicture() {
        if (!heldPicture) return true;
        const std::unique_ptr<AVPacket, PacketFree> held = std::move(heldPicture);
        return mux(videoStream, held.get());
    }

    bool mux(AVStream* stream, AVPacket* packet) {
        int written = 0;
        off_t backFrom = 0, backTo = 0;
        {
            std::lock_guard lock(muxMutex);
            // Fragments follow the pictures, or the sound of a movie without any: the tracks
            // are encoded apart, and one may run ahead of the other.
            const bool paces = stream == videoStream || !videoStream;
            const double at = packet->dts == AV_NOPTS_VALUE
                                  ? 0.0
                                  : double(packet->dts) * av_q2d(stream->time_base);
            const int index = stream->index;
            const double ends =
                packet->pts == AV_NOPTS_VALUE
                    ? 0.0
                    : double(packet->pts + std::max<std::int64_t>(0, packet->duration)) *
                          av_q2d(stream->time_base);
            // A sound's priming packet, wholly before the movie's start, stays out of the
            // fragments: their readers ignore the edit that hides it, so a reader that counts
            // from a track's first sample would play the sound a frame late, and only when the
            // sound reached the muxer before the first picture. Nor can a track that begins
            // after the header went out begin before the movie's start: the muxer would move
            // all of it later by that much. The track keeps its times.
            const bool priming = layout == MovieLayout::fragmented && stream != videoStream &&
                                 packet->pts != AV_NOPTS_VALUE && ends <= 0;
            if (priming || (lastFragmentCut && packet->dts < 0 && !hasStarted(index))) {
                av_packet_unref(packet);
                return true;
            }
            written = av_interleaved_write_frame(format, packet);
            if (written >= 0) {
                markStarted(index);
                samplesEnd = std::max(samplesEnd.value_or(ends), ends);
                if (stream == videoStream)
                    pictureSamplesEnd = std::max(pictureSamplesEnd.value_or(ends), ends);
            }
            if (written >= 0 && paces) written = cutFragmentAfter(at);
            if (written >= 0 && wholeEnd > writtenBack) {
                backFrom = writtenBack;
                backTo = wholeEnd;
                writtenBack = wholeEnd;
            }
        }
        // Each fragment starts for the disk as it is cut, outside the muxer's lock: a take's
        // pages would otherwise wait dirty, up to a gigabyte of them, for the stop's last sync.
        if (backTo > backFrom)
            ::sync_file_range(fd, backFrom, backTo - backFrom, SYNC_FILE_RANGE_WRITE);
        if (written < 0) {
            fail("The movie file could not be written: " + avErrorText(written));
            return false;
        }
        return true;
    }

    bool hasStarted(int index) const {
        return std::size_t(index) < streamsStarted.size() && streamsStarted[std::size_t(index)];
    }
    void markStarted(int index) {
        streamsStarted.resize(format->nb_streams);
        streamsStarted[std::size_t(index)] = true;
    }

    // Fragmented: the movie's header and first fragment go to the file with the first packet
    // that paces them, whatever the other tracks do; then what reached the muxer every half
    // second, so that a writer that dies loses little more than the encoder's delay. A sound
    // track begins at the movie's start (encodeAudio), so one whose first packet comes after
    // the header keeps its place. No track keeps its priming packet (mux), whose frame is
    // silence unless the sound began within its first 1024 samples. Cut here rather than by the
    // muxer, which would hold the whole movie back for a source that never sends. Caller holds
    // `muxMutex`.
    int cutFragmentAfter(double at) {
        if (layout != MovieLayout::fragmented) return 0;
        if (lastFragmentCut && at < *lastFragmentCut + 0.5) return 0;
        const bool first = !lastFragmentCut;
        lastFragmentCut = at;
        // What waits to be interleaved goes into this fragment: the header must see every
        // track's first packet that was handed over.
        const int flushed = av_interleaved_write_frame(format, nullptr);
        if (flushed < 0) return flushed;
        const int cut = av_write_frame(format, nullptr);
        if (cut < 0) return cut;
        // The muxer's first cut writes only the header, which waited for these samples; they
        // go out as a fragment of their own at once, not with the next half second.
        if (first)
            if (const int samples = av_write_frame(format, nullptr); samples < 0) return samples;
        avio_flush(format->pb);
        if (format->pb->error < 0) return format->pb->error;
        markWhole();
        return 0;
    }

    // Whether the video queue takes another frame now. Caller holds `mutex`.
    bool hasVideoRoom() const {
        return status == Status::writing && !finishRequested && videoQueued < limits.videoQueue;
    }

    // Counts a frame into the video queue, or refuses it (counted dropped when the queue is
    // full). Caller holds `mutex`.
    bool admitVideo() {
        if (!video || status != Status::writing || finishRequested || !sessionStarted) return false;
        if (videoQueued >= limits.videoQueue) {
            ++videoFramesDropped;
            return false;
        }
        ++videoQueued;
        return true;
    }

    // Whether the encoder reads the frame's own planes, with no conversion.
    bool readsDirectly(const MovieVideoFrame& in) const {
        return in.format == MoviePixelFormat::nv12VideoRange && video->pix_fmt == AV_PIX_FMT_NV12 &&
               in.width == video->width && in.height == video->height;
    }

    std::int64_t videoPts(const MovieVideoFrame& in) {
        std::int64_t pts = av_rescale_q(in.presentationTime - *sessionStart,
                                        AVRational{1, int(nanosecondsPerSecond)}, video->time_base);
        if (lastVideoPts != AV_NOPTS_VALUE && pts <= lastVideoPts) pts = lastVideoPts + 1;
        return pts;
    }

    // A frame whose planes the encoder reads as they are.
    bool encodeVideo(const MovieVideoFrame& in) {
        if (!sessionStart || in.presentationTime < *sessionStart) return true;
        const std::int64_t pts = videoPts(in);
        Frame frame(av_frame_alloc());
        frame->width = video->width;
        frame->height = video->height;
        frame->format = video->pix_fmt;
        // The encoder reads the caller's planes; the buffer holds them until it is done.
        auto* keep = new std::shared_ptr<const void>(in.storage);
        frame->buf[0] = av_buffer_create(
            const_cast<std::uint8_t*>(in.planes[0]), 1,
            [](void* opaque, std::uint8_t*) {
                delete static_cast<std::shared_ptr<const void>*>(opaque);
            },
            keep, AV_BUFFER_FLAG_READONLY);
        if (!frame->buf[0]) {
            delete keep;
            fail("Out of memory.");
            return false;
        }
        for (int i = 0; i < 2; ++i) {
            frame->data[i] = const_cast<std::uint8_t*>(in.planes[i]);
            frame->linesize[i] = in.bytesPerRow[i];
        }
        return sendVideoFrame(std::move(frame), pts);
    }

    // A frame the conversion thread has converted.
    bool encodeConverted(Conversion& conversion) {
        if (!conversion.failure.empty()) {
            fail(conversion.failure);
            return false;
        }
        const MovieVideoFrame& in = conversion.frame;
        if (!sessionStart || in.presentationTime < *sessionStart) return true;
        const std::int64_t pts = videoPts(in);
        return sendVideoFrame(std::move(conversion.picture), pts);
    }

    // Conversion thread: the frame in a picture of the encoder's size and format, or the reason
    // it could not be made.
    std::string convert(const MovieVideoFrame& in, Frame& picture) {
        picture = encoderPicture();
        if (!picture) return "Out of memory.";
        if (convertsWhole(in)) return convertWhole(*bgraConverter, in, *picture);
        const AVPixelFormat source =
            in.format == MoviePixelFormat::bgra ? AV_PIX_FMT_BGRA : AV_PIX_FMT_NV12;
        videoConverter.reset(sws_getCachedContext(
            videoConverter.release(), in.width, in.height, source, video->width, video->height,
            video->pix_fmt, SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (!videoConverter) return "The video frame could not be converted.";
        const int planes = in.format == MoviePixelFormat::bgra ? 1 : 2;
        const std::uint8_t* sourcePlanes[4] = {in.planes[0], planes > 1 ? in.planes[1] : nullptr,
                                               nullptr, nullptr};
        const int sourceStrides[4] = {in.bytesPerRow[0], planes > 1 ? in.bytesPerRow[1] : 0, 0, 0};
        sws_scale(videoConverter.get(), sourcePlanes, sourceStrides, 0, in.height, picture->data,
                  picture->linesize);
        return {};
    }

    // A 32-bit frame of the encoder's size, converted whole by a VideoFrameConverter.
    bool convertsWhole(const MovieVideoFrame& in) const {
        return in.format == MoviePixelFormat::bgra && in.width == video->width &&
               in.height == video->height &&
               (video->pix_fmt == AV_PIX_FMT_NV12 || video->pix_fmt == AV_PIX_FMT_YUV420P);
    }

    std::string convertWhole(VideoFrameConverter& converter, const MovieVideoFrame& in,
                             AVFrame& picture) const {
        try {
            const VideoFrameConversion whole{in.width, in.height, in.width, in.height,
                                             0,        0,         in.width, in.height};
            if (video->pix_fmt == AV_PIX_FMT_NV12)
                converter.convert(whole, in.planes[0], in.bytesPerRow[0], picture.data[0],
                                  picture.linesize[0], picture.data[1], picture.linesize[1]);
            else
                converter.convertToPlanar(whole, in.planes[0], in.bytesPerRow[0], picture.data[0],
                                          picture.linesize[0], picture.data[1], picture.linesize[1],
                                          picture.data[2], picture.linesize[2]);
        } catch (const std::exception&) {
            return "The video frame could not be converted.";
        }
        return {};
    }

    // Converts the queued frames in order, a few ahead of the encoder at most.
    void runConversions() {
        prepareConversions();
        for (;;) {
            std::shared_ptr<Conversion> next;
            {
                std::unique_lock lock(mutex);
                conversionWake.wait(lock, [&] {
                    return cancelRequested || stopped ||
                           (!conversions.empty() && convertedWaiting < convertedFramesAhead);
                });
                if (cancelRequested || stopped) return;
                next = std::move(conversions.front());
                conversions.pop_front();
            }
            Frame picture;
            std::string failure = convert(next->frame, picture);
            // The caller's pixels are free again as soon as they are converted.
            next->frame.storage.reset();
            {
                std::lock_guard lock(mutex);
                next->picture = std::move(picture);
                next->failure = std::move(failure);
                next->done = true;
                ++convertedWaiting;
            }
            conversionDone.notify_all();
        }
    }

    // Encoder thread: waits for the item's conversion; false when cancelled first.
    bool awaitConversion(const Conversion& conversion) {
        std::unique_lock lock(mutex);
        conversionDone.wait(lock, [&] { return cancelRequested || conversion.done; });
        if (!conversion.done) return false;
        if (conversion.convertedByCaller) return true;
        --convertedWaiting;
        lock.unlock();
        conversionWake.notify_one();
        return true;
    }

    // A new picture of the encoder's size and format, zero-filled and paged in: mapped on its
    // own in large pages rather than taken from the allocator and faulted in 4 KB at a time as
    // it is first converted into (a few thousand faults for a 4K picture, each costly on a
    // virtual machine).
    Frame newEncoderPicture() const {
        Frame picture(av_frame_alloc());
        if (!picture) return {};
        picture->width = video->width;
        picture->height = video->height;
        picture->format = video->pix_fmt;
        const int bytes =
            av_image_get_buffer_size(video->pix_fmt, video->width, video->height, pictureAlignment);
        if (bytes <= 0) return {};
        // Room past the last row for the vector loads of the encoder and the converter.
        const std::size_t length = std::size_t(bytes) + pictureAlignment * 64;
        std::uint8_t* pixels = mapLargeBuffer(length, true);
        if (!pixels) return {};
        picture->buf[0] = av_buffer_create(
            pixels, bytes,
            [](void* opaque, std::uint8_t* data) {
                unmapLargeBuffer(data, reinterpret_cast<std::size_t>(opaque));
            },
            reinterpret_cast<void*>(length), 0);
        if (!picture->buf[0]) {
            unmapLargeBuffer(pixels, length);
            return {};
        }
        if (av_image_fill_arrays(picture->data, picture->linesize, pixels, video->pix_fmt,
                                 video->width, video->height, pictureAlignment) < 0)
            return {};
        picture->extended_data = picture->data;
        return picture;
    }

    // Conversion thread, before the first frame comes: the conversion's set-up and the pictures
    // it converts into, paged in while the caller still prepares its first frame instead of
    // while the encoder waits for it.
    void prepareConversions() {
        if (!video) return;
        const bool planar = video->pix_fmt == AV_PIX_FMT_YUV420P;
        if (!videoSettings.preparesBGRAConversion || (!planar && video->pix_fmt != AV_PIX_FMT_NV12))
            return;
        try {
            bgraConverter->prepare({video->width, video->height, video->width, video->height, 0, 0,
                                    video->width, video->height},
                                   planar);
        } catch (const std::exception&) {
            // The first frame meets the same failure and reports it.
            return;
        }
        std::lock_guard lock(picturesMutex);
        while (pictures.size() < preparedPictures) {
            Frame picture = newEncoderPicture();
            if (!picture) return;
            pictures.push_back(std::move(picture));
        }
    }

    // A reference to a picture of the encoder's size and format that nobody else holds.
    Frame encoderPicture() {
        std::lock_guard lock(picturesMutex);
        AVFrame* free = nullptr;
        for (const Frame& picture : pictures)
            if (av_frame_is_writable(picture.get())) {
                free = picture.get();
                break;
            }
        if (!free) {
            Frame picture = newEncoderPicture();
            if (!picture) return {};
            if (pictures.size() >= keptPictures) return picture;
            free = picture.get();
            pictures.push_back(std::move(picture));
        }
        Frame frame(av_frame_alloc());
        if (!frame || av_frame_ref(frame.get(), free) < 0) return {};
        return frame;
    }

    bool sendVideoFrame(Frame frame, std::int64_t pts) {
        frame->pts = pts;
        lastVideoPts = pts;
        const int sent = avcodec_send_frame(video.get(), frame.get());
        if (sent < 0) {
            fail("The video encoder refused a frame: " + avErrorText(sent));
            return false;
        }
        ++videoFramesEncoded;
        return writePackets(video.get(), videoStream, packet.get());
    }

    bool sendAudioFrame(AudioTrack& track, int samples) {
        Frame frame(av_frame_alloc());
        frame->nb_samples = samples;
        frame->format = track.codec->sample_fmt;
        av_channel_layout_copy(&frame->ch_layout, &track.codec->ch_layout);
        frame->sample_rate = track.codec->sample_rate;
        if (av_frame_get_buffer(frame.get(), 0) < 0) {
            fail("Out of memory.");
            return false;
        }
        for (int c = 0; c < track.codec->ch_layout.nb_channels; ++c) {
            std::memcpy(frame->data[c], track.pending[c].data(), sizeof(float) * samples);
            track.pending[c].erase(track.pending[c].begin(), track.pending[c].begin() + samples);
        }
        frame->pts = track.pendingStart;
        track.pendingStart += samples;
        const int sent = avcodec_send_frame(track.codec.get(), frame.get());
        if (sent < 0) {
            fail("The audio encoder refused a buffer: " + avErrorText(sent));
            return false;
        }
        return writePackets(track.codec.get(), track.stream, audioPacket.get());
    }

    int audioFrameSize(const AudioTrack& track) const {
        return track.codec->frame_size > 0 ? track.codec->frame_size : 1024;
    }

    // Audio thread: `frames` of silence after what is pending, encoded a frame at a time, so
    // that a long stretch never sits in memory whole.
    bool appendSilence(AudioTrack& track, std::int64_t frames) {
        const int frameSize = audioFrameSize(track);
        while (frames > 0) {
            const std::int64_t room =
                std::max<std::int64_t>(1, frameSize - std::int64_t(track.pending[0].size()));
            const std::int64_t now = std::min(frames, room);
            for (auto& plane : track.pending) plane.insert(plane.end(), std::size_t(now), 0.0f);
            frames -= now;
            while (std::int64_t(track.pending[0].size()) >= frameSize)
                if (!sendAudioFrame(track, frameSize)) return false;
        }
        return true;
    }

    // Audio thread.
    bool encodeAudio(int index, const MovieAudioSamples& in, std::int64_t sessionSource) {
        if (index < 0 || index >= int(audio.size())) return true;
        AudioTrack& track = audio[std::size_t(index)];
        const int channels = track.codec->ch_layout.nb_channels;
        const int rate = track.codec->sample_rate;
        std::int64_t start =
            av_rescale(in.presentationTime - sessionSource, rate, nanosecondsPerSecond);
        std::int64_t skip = 0;
        if (!track.started) {
            if (start + in.frames <= 0) return true;
            skip = std::max<std::int64_t>(0, -start);
            track.started = true;
            if (layout == MovieLayout::fragmented) {
                // The fragments do not wait for a source that starts late, and a track whose
                // first sample reaches the muxer after the header would be moved to the movie's
                // start: it begins there, silent until its first sound.
                track.pendingStart = 0;
                if (!appendSilence(track, std::max<std::int64_t>(0, start))) return false;
            } else {
                track.pendingStart = std::max<std::int64_t>(0, start);
            }
        } else {
            const std::int64_t expected =
                track.pendingStart + std::int64_t(track.pending[0].size());
            const std::int64_t drift = start - expected;
            if (drift > audioDriftTolerance) {
                // A gap in what arrived: silence keeps the track on the host clock. Never more
                // than ten seconds of it for one buffer.
                if (!appendSilence(track, std::min<std::int64_t>(drift, 10 * rate))) return false;
            } else if (drift < -audioDriftTolerance) {
                skip = std::min<std::int64_t>(-drift, in.frames);
            }
        }
        const int inChannels = std::max(1, in.channels);
        for (std::int64_t i = skip; i < in.frames; ++i)
            for (int c = 0; c < channels; ++c)
                track.pending[c].push_back(
                    in.samples[i * inChannels + std::min(c, inChannels - 1)]);
        const int frameSize = audioFrameSize(track);
        while (std::int64_t(track.pending[0].size()) >= frameSize)
            if (!sendAudioFrame(track, frameSize)) return false;
        return true;
    }

    bool flushAudioEncoders() {
        for (AudioTrack& track : audio) {
            if (!track.pending.empty() && !track.pending[0].empty())
                if (!sendAudioFrame(track, int(track.pending[0].size()))) return false;
            avcodec_send_frame(track.codec.get(), nullptr);
            if (!writePackets(track.codec.get(), track.stream, audioPacket.get())) return false;
        }
        return true;
    }

    // Audio thread: encodes the audio tracks' samples in the order they came, then, at the
    // finish, what the encoders still hold.
    void runAudio() {
        bool healthy = true;
        for (;;) {
            AudioQueueItem item;
            std::int64_t sessionSource = 0;
            {
                std::unique_lock lock(mutex);
                audioWake.wait(lock, [&] { return cancelRequested || !audioQueue.empty(); });
                if (cancelRequested) break;
                item = std::move(audioQueue.front());
                audioQueue.pop_front();
                if (auto* a = std::get_if<AudioItem>(&item)) --audio[std::size_t(a->track)].queued;
                sessionSource = sessionSourceTime;
            }
            if (auto* a = std::get_if<AudioItem>(&item)) {
                if (healthy) healthy = encodeAudio(a->track, a->samples, sessionSource);
            } else {
                if (healthy) flushAudioEncoders();
                break;
            }
        }
        {
            std::lock_guard lock(mutex);
            audioQueue.clear();
            for (auto& track : audio) track.queued = 0;
            audioDone = true;
        }
        audioWake.notify_all();
    }

    // Encoder thread: the audio thread has handed its last packet to the muxer.
    void awaitAudio() {
        if (!audioThread.joinable()) return;
        std::unique_lock lock(mutex);
        audioWake.wait(lock, [&] { return audioDone; });
    }

    void run() {
        bool healthy = true;
        for (;;) {
            QueueItem item;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [&] { return cancelRequested || !queue.empty(); });
                if (cancelRequested) break;
                item = std::move(queue.front());
                queue.pop_front();
                if (std::holds_alternative<VideoItem>(item)) --videoQueued;
            }
            videoSpace.notify_all();
            if (auto* v = std::get_if<VideoItem>(&item)) {
                if (v->conversion) {
                    if (!awaitConversion(*v->conversion)) break;
                    if (healthy) healthy = encodeConverted(*v->conversion);
                } else if (healthy) {
                    healthy = encodeVideo(v->frame);
                }
            } else if (auto* s = std::get_if<SessionItem>(&item)) {
                if (!sessionStart) sessionStart = s->sourceTime;
            } else {
                if (healthy && video) {
                    avcodec_send_frame(video.get(), nullptr);
                    healthy = writePackets(video.get(), videoStream, packet.get());
                }
                awaitAudio();
                complete(healthy);
                stopHelpers();
                return;
            }
        }
        // Cancelled: what was muxed is kept as a movie; what waited is dropped.
        awaitAudio();
        std::deque<QueueItem> dropped;
        std::deque<std::shared_ptr<Conversion>> droppedConversions;
        std::function<void(MovieFinishStatus)> done;
        {
            std::lock_guard lock(mutex);
            dropped.swap(queue);
            droppedConversions.swap(conversions);
            videoQueued = 0;
            if (status == Status::writing) {
                status = Status::cancelled;
                error = "Writing was cancelled.";
            }
            done = std::move(completion);
        }
        // What the encoder gave is kept, its last picture too.
        if (healthy) muxHeldPicture();
        const int trailer = headerWritten && !trailerWritten ? av_write_trailer(format) : 0;
        trailerWritten = true;
        if (io) avio_flush(io);
        if (done) {
            MovieFinishStatus result;
            result.failureReason = trailer < 0
                                       ? "The movie could not be completed: " + avErrorText(trailer)
                                       : errorDescription();
            result.videoFramesWritten = videoFramesEncoded;
            done(result);
        }
        stopHelpers();
    }

    void stopHelpers() {
        {
            std::lock_guard lock(mutex);
            stopped = true;
        }
        conversionWake.notify_all();
        videoSpace.notify_all();
    }

    void complete(bool healthy) {
        int trailer = 0;
        // The last fragment goes to the disk whole before the trailer's index of fragments, so
        // that a disk that fills in that index takes back only the index.
        if (healthy && layout == MovieLayout::fragmented && headerWritten && !trailerWritten) {
            std::lock_guard lock(muxMutex);
            if (lastFragmentCut && av_interleaved_write_frame(format, nullptr) >= 0 &&
                av_write_frame(format, nullptr) >= 0) {
                avio_flush(format->pb);
                markWhole();
            }
        }
        if (headerWritten && !trailerWritten) {
            trailer = av_write_trailer(format);
            trailerWritten = true;
        }
        if (io) avio_flush(io);
        if (trailer >= 0) markWhole();
        if (healthy && (trailer < 0 || (io && io->error < 0)))
            fail("The movie could not be completed: " +
                 avErrorText(trailer < 0 ? trailer : io->error));
        if (healthy && trailer >= 0 && video && videoFramesEncoded == 0)
            fail("The movie has no frames.");
        if (fd >= 0 && ::fsync(fd) != 0 && errno != EINVAL)
            fail(std::string("The movie file could not be saved: ") + std::strerror(errno));
        MovieFinishStatus result;
        std::function<void(MovieFinishStatus)> done;
        {
            std::lock_guard lock(mutex);
            if (status == Status::writing) status = Status::completed;
            result.completed = status == Status::completed;
            result.failureReason = result.completed ? std::string() : error;
            done = std::move(completion);
        }
        result.videoFramesWritten = videoFramesEncoded;
        // Complete: its completion may start the movie's rewrite.
        if (fd >= 0) ::flock(fd, LOCK_UN);
        if (done) done(result);
    }

    std::string errorDescription() const {
        std::lock_guard lock(mutex);
        return error;
    }
};

int movieVideoQueueLimit(int width, int height) {
    const double frameBytes = std::max(1.0, double(width) * double(height) * 1.5);
    return int(std::clamp(96.0 * 1024 * 1024 / frameBytes, 8.0, 30.0));
}

std::string existingMovieFileReason(const std::filesystem::path& path) {
    return "A file already exists at " + path.string() + ".";
}

MovieFileWriter::MovieFileWriter(std::filesystem::path path, MovieVideoTrackSettings video,
                                 std::vector<MovieAudioTrackSettings> audio,
                                 MovieWriterLimits limits, MovieContainer container,
                                 MovieLayout layout)
    : m_path(std::move(path)), m_encoder(std::make_unique<Encoder>()) {
    Encoder& e = *m_encoder;
    e.container = container;
    e.layout = layout;
    e.path = m_path;
    e.videoSettings = std::move(video);
    e.limits = limits;
    const bool soundOnly = e.videoSettings.width == 0 && e.videoSettings.height == 0;
    if (soundOnly ? audio.empty() : e.videoSettings.width <= 0 || e.videoSettings.height <= 0)
        throw MovieWriterError("A movie needs a picture size above 0.");
    // Created new, never opened over an existing movie.
    e.fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (e.fd < 0) {
        const int code = errno;
        if (code == EEXIST) throw MovieWriterError(existingMovieFileReason(m_path));
        throw MovieWriterError("The movie file could not be created: " +
                               std::string(std::strerror(code)));
    }
    e.createdFile = true;
    // Held until the movie is complete: no rewrite, of this process or another, starts on it
    // meanwhile (rewriteMovieIndexedAtEnd asks), and a killed writer's process lets go of it.
    ::flock(e.fd, LOCK_EX | LOCK_NB);
    for (const MovieAudioTrackSettings& settings : audio) {
        AudioTrack track;
        track.settings = settings;
        e.audio.push_back(std::move(track));
    }
}

MovieFileWriter::~MovieFileWriter() {
    if (!m_encoder) return;
    if (!m_encoder->headerWritten) {
        m_encoder->closeFile();
        if (m_encoder->createdFile) {
            std::error_code ignored;
            std::filesystem::remove(m_path, ignored);
            m_encoder->createdFile = false;
        }
    }
    // Let go of by its completion, on the encoder's own thread, the encoder cannot wait there for
    // that thread to end: a thread of its own ends it, once the encoder's threads are done.
    const std::thread::id current = std::this_thread::get_id();
    if (current == m_encoder->thread.get_id() || current == m_encoder->conversionThread.get_id() ||
        current == m_encoder->audioThread.get_id())
        std::thread([encoder = std::move(m_encoder)] {}).detach();
}

void MovieFileWriter::startWriting() {
    Encoder& e = *m_encoder;
    if (e.status != Status::unknown) throw MovieWriterError("Writing has already started.");
    const auto refuse = [&](const std::string& reason) {
        std::lock_guard lock(e.mutex);
        e.status = Status::failed;
        e.error = reason;
        throw MovieWriterError(reason);
    };
    // The encoders' banners and statistics are not the program's to print.
    static std::once_flag quietEncoders;
    std::call_once(quietEncoders, [] {
        if (av_log_get_level() == AV_LOG_INFO) av_log_set_level(AV_LOG_WARNING);
    });
    const bool mpeg4 = e.container == MovieContainer::mpeg4;
    if (avformat_alloc_output_context2(&e.format, nullptr, mpeg4 ? "mp4" : "mov", nullptr) < 0 ||
        !e.format)
        refuse(mpeg4 ? "The MPEG-4 muxer is not available."
                     : "The QuickTime muxer is not available.");
    constexpr int ioBufferSize = 1 << 16;
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(ioBufferSize));
    e.io = avio_alloc_context(buffer, ioBufferSize, 1, &e, nullptr, &Encoder::writePacket,
                              &Encoder::seek);
    if (!e.io) {
        av_free(buffer);
        refuse("Out of memory.");
    }
    e.io->seekable = AVIO_SEEKABLE_NORMAL;
    e.format->pb = e.io;
    e.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // A stream that has sent nothing yet (an export's sound while it is still being mixed) would
    // otherwise keep the other stream's packets in memory for up to ten seconds; the file stays
    // valid either way, each sample's place is in the index.
    e.format->max_interleave_delta = AV_TIME_BASE;

    const MovieVideoTrackSettings& v = e.videoSettings;
    const bool hevc = v.codec == MovieVideoCodec::hevc;
    const bool soundOnly = v.width == 0 && v.height == 0;
    if (!soundOnly) {
        const AVCodec* videoCodec = avcodec_find_encoder_by_name(hevc ? "libx265" : "libx264");
        if (!videoCodec)
            refuse(hevc ? "The HEVC encoder is not available."
                        : "The H.264 encoder is not available.");
        e.video.reset(avcodec_alloc_context3(videoCodec));
        e.video->width = v.width & ~1;
        e.video->height = v.height & ~1;
        if (e.video->width < 2 || e.video->height < 2)
            refuse("The picture is too small to encode.");
        e.video->time_base = movieVideoTimeBase;
        e.video->framerate = AVRational{std::max(1, v.frameRate), 1};
        e.video->pix_fmt = hevc ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_NV12;
        e.video->color_range = AVCOL_RANGE_MPEG;
        // libswscale converts with the BT.601 matrix; the primaries and transfer are sRGB's.
        e.video->colorspace = AVCOL_SPC_SMPTE170M;
        e.video->color_primaries = AVCOL_PRI_BT709;
        e.video->color_trc = AVCOL_TRC_IEC61966_2_1;
        e.video->bit_rate = v.averageBitRate;
        e.video->thread_count = v.threads;
        if (v.keyFrameInterval > 0) {
            e.video->gop_size = v.keyFrameInterval;
            // libx264 takes a negative minimum as its own choice (about a tenth of the interval),
            // which keeps a scene cut soon after a key frame from making another; a minimum of 1
            // would put one at every cut.
            if (e.video->keyint_min > v.keyFrameInterval) e.video->keyint_min = v.keyFrameInterval;
        }
        e.bgraConverter = std::make_unique<VideoFrameConverter>(v.conversionThreads);
        if (hevc) e.video->codec_tag = MKTAG('h', 'v', 'c', '1');
        if (e.format->oformat->flags & AVFMT_GLOBALHEADER)
            e.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        AVDictionary* options = nullptr;
        av_dict_set(&options, "preset", v.preset.empty() ? "veryfast" : v.preset.c_str(), 0);
        if (hevc) {
            // libx265 takes its key-frame distance from its own parameters.
            std::string params = "log-level=error";
            if (v.keyFrameInterval > 0) params += ":keyint=" + std::to_string(v.keyFrameInterval);
            // Its look-ahead must exceed its run of B-frames.
            if (v.lookahead > 0)
                params += ":rc-lookahead=" + std::to_string(std::max(v.lookahead, 2)) +
                          ":bframes=" + std::to_string(std::max(v.lookahead, 2) - 1);
            if (v.threads > 0)
                params += ":frame-threads=" + std::to_string(std::min(v.threads, 16));
            av_dict_set(&options, "x265-params", params.c_str(), 0);
        } else if (v.lookahead > 0) {
            av_dict_set_int(&options, "rc-lookahead", v.lookahead, 0);
            // B-frames wait in the encoder for the frame after them: none where only a frame or
            // two may be held.
            if (v.lookahead <= 2) e.video->max_b_frames = 0;
        }
        int opened = avcodec_open2(e.video.get(), videoCodec, &options);
        av_dict_free(&options);
        if (opened < 0) refuse("The video encoder could not be opened: " + avErrorText(opened));
        e.videoStream = avformat_new_stream(e.format, nullptr);
        if (!e.videoStream) refuse("Out of memory.");
        e.videoStream->time_base = e.video->time_base;
        avcodec_parameters_from_context(e.videoStream->codecpar, e.video.get());
    }

    const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    for (AudioTrack& track : e.audio) {
        if (!aac) refuse("The AAC encoder is not available.");
        track.codec.reset(avcodec_alloc_context3(aac));
        track.codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
        track.codec->sample_rate = track.settings.sampleRate;
        av_channel_layout_default(&track.codec->ch_layout, std::max(1, track.settings.channels));
        track.codec->bit_rate = track.settings.bitRate;
        track.codec->time_base = AVRational{1, track.settings.sampleRate};
        if (e.format->oformat->flags & AVFMT_GLOBALHEADER)
            track.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        const int opened = avcodec_open2(track.codec.get(), aac, nullptr);
        if (opened < 0) refuse("The audio encoder could not be opened: " + avErrorText(opened));
        track.stream = avformat_new_stream(e.format, nullptr);
        if (!track.stream) refuse("Out of memory.");
        track.stream->time_base = track.codec->time_base;
        avcodec_parameters_from_context(track.stream->codecpar, track.codec.get());
        if (!track.settings.name.empty())
            av_dict_set(&track.stream->metadata, "handler_name", track.settings.name.c_str(), 0);
        track.pending.assign(std::size_t(track.codec->ch_layout.nb_channels), {});
    }
    AVDictionary* muxing = nullptr;
    if (e.layout == MovieLayout::fragmented) {
        // The header waits for the first fragment, so that it carries the tracks' start (the
        // encoder's delay) as a movie indexed at the end does; the fragments are cut by
        // cutFragmentAfter.
        av_dict_set(&muxing, "movflags", "+frag_custom+delay_moov+default_base_moof", 0);
        // Each track has its own times in a fragment: a sound that lags holds the pictures
        // back from the next fragment a quarter of a second at most.
        e.format->max_interleave_delta = AV_TIME_BASE / 4;
    }
    const int header = avformat_write_header(e.format, &muxing);
    av_dict_free(&muxing);
    if (header < 0) refuse("The movie header could not be written: " + avErrorText(header));
    e.headerWritten = true;
    {
        std::lock_guard lock(e.mutex);
        e.status = Status::writing;
    }
    e.conversionThread = std::thread([&e] { e.runConversions(); });
    if (!e.audio.empty()) e.audioThread = std::thread([&e] { e.runAudio(); });
    e.thread = std::thread([&e] { e.run(); });
}

void MovieFileWriter::startSession(std::int64_t sourceTime) {
    Encoder& e = *m_encoder;
    {
        std::lock_guard lock(e.mutex);
        if (e.sessionStarted || e.status != Status::writing) return;
        e.sessionStarted = true;
        e.sessionSourceTime = sourceTime;
        e.queue.push_back(SessionItem{sourceTime});
    }
    e.wake.notify_one();
}

MovieFileWriter::Status MovieFileWriter::status() const {
    std::lock_guard lock(m_encoder->mutex);
    return m_encoder->status;
}

std::string MovieFileWriter::errorDescription() const {
    return m_encoder->errorDescription();
}

bool MovieFileWriter::isReadyForMoreVideo() const {
    std::lock_guard lock(m_encoder->mutex);
    return m_encoder->hasVideoRoom();
}

bool MovieFileWriter::waitForVideoSpace(std::chrono::nanoseconds timeout) const {
    const Encoder& e = *m_encoder;
    std::unique_lock lock(e.mutex);
    e.videoSpace.wait_for(lock, timeout, [&] {
        return e.hasVideoRoom() || e.status != Status::writing || e.cancelRequested ||
               e.finishRequested;
    });
    return e.hasVideoRoom();
}

bool MovieFileWriter::isReadyForMoreAudio(int track) const {
    std::lock_guard lock(m_encoder->mutex);
    return m_encoder->status == Status::writing && !m_encoder->finishRequested && track >= 0 &&
           track < int(m_encoder->audio.size()) &&
           m_encoder->audio[std::size_t(track)].queued < m_encoder->limits.audioQueue;
}

bool MovieFileWriter::appendVideo(MovieVideoFrame frame) {
    Encoder& e = *m_encoder;
    bool converts = false;
    {
        std::lock_guard lock(e.mutex);
        if (!e.admitVideo()) return false;
        converts = !e.readsDirectly(frame);
        if (converts) {
            auto conversion = std::make_shared<Conversion>();
            conversion->frame = std::move(frame);
            e.conversions.push_back(conversion);
            e.queue.push_back(VideoItem{{}, std::move(conversion)});
        } else {
            e.queue.push_back(VideoItem{std::move(frame), nullptr});
        }
    }
    if (converts) e.conversionWake.notify_one();
    e.wake.notify_one();
    return true;
}

MovieConvertedFrame MovieFileWriter::convertVideo(const MovieVideoFrame& frame) {
    Encoder& e = *m_encoder;
    {
        std::lock_guard lock(e.mutex);
        if (!e.video || e.status != Status::writing || !e.convertsWhole(frame)) return {};
    }
    std::unique_ptr<VideoFrameConverter> converter;
    {
        std::lock_guard lock(e.convertersMutex);
        if (!e.idleConverters.empty()) {
            converter = std::move(e.idleConverters.back());
            e.idleConverters.pop_back();
        }
    }
    // One band: the caller's threads already convert several frames at once.
    if (!converter) converter = std::make_unique<VideoFrameConverter>(1);
    Frame picture = e.encoderPicture();
    std::string failure =
        picture ? e.convertWhole(*converter, frame, *picture) : std::string("Out of memory.");
    {
        std::lock_guard lock(e.convertersMutex);
        e.idleConverters.push_back(std::move(converter));
    }
    if (!failure.empty()) throw MovieWriterError(failure);
    MovieConvertedFrame converted;
    converted.picture = std::shared_ptr<AVFrame>(picture.release(), FrameFree{});
    converted.presentationTime = frame.presentationTime;
    return converted;
}

MovieConvertedFrame MovieFileWriter::blankPicture() {
    Encoder& e = *m_encoder;
    {
        std::lock_guard lock(e.mutex);
        if (!e.video || e.status != Status::writing) return {};
    }
    Frame picture = e.encoderPicture();
    if (!picture) return {};
    MovieConvertedFrame blank;
    blank.threePlanes = e.video->pix_fmt == AV_PIX_FMT_YUV420P;
    for (int p = 0; p < (blank.threePlanes ? 3 : 2); ++p) {
        blank.planes[p] = picture->data[p];
        blank.bytesPerRow[p] = picture->linesize[p];
    }
    blank.picture = std::shared_ptr<AVFrame>(picture.release(), FrameFree{});
    return blank;
}

bool MovieFileWriter::appendConvertedVideo(MovieConvertedFrame frame) {
    Encoder& e = *m_encoder;
    if (!frame.picture) return false;
    auto conversion = std::make_shared<Conversion>();
    conversion->frame.presentationTime = frame.presentationTime;
    conversion->picture.reset(av_frame_alloc());
    if (!conversion->picture || av_frame_ref(conversion->picture.get(), frame.picture.get()) < 0)
        return false;
    // The caller's reference goes now: the queued one keeps the picture until it is encoded.
    frame.picture.reset();
    conversion->done = true;
    conversion->convertedByCaller = true;
    {
        std::lock_guard lock(e.mutex);
        if (!e.admitVideo()) return false;
        e.queue.push_back(VideoItem{{}, std::move(conversion)});
    }
    e.wake.notify_one();
    return true;
}

bool MovieFileWriter::appendAudio(int track, MovieAudioSamples samples) {
    Encoder& e = *m_encoder;
    {
        std::lock_guard lock(e.mutex);
        if (e.status != Status::writing || e.finishRequested || !e.sessionStarted || track < 0 ||
            track >= int(e.audio.size()))
            return false;
        if (e.audio[std::size_t(track)].queued >= e.limits.audioQueue) {
            ++e.audioBuffersDropped;
            return false;
        }
        ++e.audio[std::size_t(track)].queued;
        e.audioQueue.push_back(AudioItem{track, std::move(samples)});
    }
    e.audioWake.notify_one();
    return true;
}

void MovieFileWriter::finishWriting(std::function<void(MovieFinishStatus)> completion) {
    Encoder& e = *m_encoder;
    {
        std::unique_lock lock(e.mutex);
        if (e.finishRequested || e.status != Status::writing) {
            MovieFinishStatus result;
            result.completed = e.status == Status::completed;
            result.failureReason =
                e.finishRequested && e.status == Status::writing
                    ? "The movie is already being finished."
                    : (e.error.empty() ? "The movie was never started." : e.error);
            lock.unlock();
            if (completion) completion(result);
            return;
        }
        e.finishRequested = true;
        e.completion = std::move(completion);
        e.queue.push_back(FinishItem{});
        if (!e.audio.empty()) e.audioQueue.push_back(FinishItem{});
    }
    e.wake.notify_one();
    e.audioWake.notify_one();
}

void MovieFileWriter::cancelWriting() {
    Encoder& e = *m_encoder;
    {
        std::lock_guard lock(e.mutex);
        e.cancelRequested = true;
    }
    e.wake.notify_all();
    e.conversionWake.notify_all();
    e.conversionDone.notify_all();
    e.audioWake.notify_all();
    e.videoSpace.notify_all();
}

MovieLayout MovieFileWriter::layout() const {
    return m_encoder->layout;
}

std::optional<double> MovieFileWriter::samplesEnd() const {
    std::lock_guard lock(m_encoder->muxMutex);
    return m_encoder->samplesEnd;
}

std::optional<double> MovieFileWriter::pictureSamplesEnd() const {
    std::lock_guard lock(m_encoder->muxMutex);
    return m_encoder->pictureSamplesEnd;
}

std::int64_t MovieFileWriter::videoFramesEncoded() const {
    return m_encoder->videoFramesEncoded;
}
std::int64_t MovieFileWriter::videoFramesDropped() const {
    return m_encoder->videoFramesDropped;
}
std::int64_t MovieFileWriter::audioBuffersDropped() const {
    return m_encoder->audioBuffersDropped;
}

}  // namespace vexelo

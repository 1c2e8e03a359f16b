/*
 * Finds the picture a movie shows at each of a list of times and returns it as a small upright
 * grey image. readGreyFramesAt() sorts the requests, then lets GreyFrameWalk decode the movie once
 * from its start, without seeking. Each decoded frame is held until the next one arrives, because
 * only then is it known which requests fall within it. Scaling and turning happen in grey(), and
 * only for a frame that some request needs. The walk stops as soon as no request is left.
 */
#include "Vexelo/Platform/MediaGreyFrameReader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>

#include "Vexelo/Foundation/LargestPicture.h"
#include "Vexelo/Platform/MediaFileError.h"
#include "Vexelo/Platform/MediaInput.h"

namespace vexelo {

namespace {

// The FFmpeg free functions used here for codec, frame and packet take the address of a pointer
// and null it; the deleters pass their own parameter. The scaler's takes the pointer itself.
struct GreyCodecContextDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct GreyFrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct GreyPacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct GreyScalerDeleter {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};

// Quarter turns clockwise that showing the stream takes.
int displayQuarterTurns(const AVStream* stream) {
    const auto* matrix = reinterpret_cast<const std::int32_t*>(
        av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    if (!matrix) return 0;
    const double counterclockwise = av_display_rotation_get(matrix);
    if (!std::isfinite(counterclockwise)) return 0;
    // The matrix angle is counter-clockwise, hence the sign change, and is rounded to the nearest
    // quarter. An angle of -90 gives 1 turn; 90 gives -1, which the remainder arithmetic brings to
    // 3, so the result is always 0 to 3.
    const long turns = std::lround(-counterclockwise / 90.0);
    return static_cast<int>(((turns % 4) + 4) % 4);
}

// Turns a grey picture clockwise by quarter turns.
MediaGreyFrame turnedGrey(const MediaGreyFrame& in, int quarterTurns) {
    if (quarterTurns == 0) return in;
    MediaGreyFrame out;
    const bool sideways = quarterTurns % 2 == 1;
    out.width = sideways ? in.height : in.width;
    out.height = sideways ? in.width : in.height;
    out.pixels.resize(in.pixels.size());
    for (int y = 0; y < in.height; ++y) {
        // Each source pixel goes to exactly one target pixel. In a picture 3 wide and 2 high
        // turned once, (0, 0) goes to (1, 0), the top right corner of a result 2 wide and 3 high;
        // with three turns it goes to (0, 2), the bottom left.
        for (int x = 0; x < in.width; ++x) {
            int ox = x, oy = y;
            if (quarterTurns == 1) {
                ox = in.height - 1 - y;
                oy = x;
            } else if (quarterTurns == 2) {
                ox = in.width - 1 - x;
                oy = in.height - 1 - y;
            } else {
                ox = y;
                oy = in.width - 1 - x;
            }
            out.pixels[static_cast<std::size_t>(oy) * out.width + ox] =
                in.pixels[static_cast<std::size_t>(y) * in.width + x];
        }
    }
    return out;
}

// Owns the open movie and its decoder for a single pass: the constructor picks the first real
// video stream or throws MediaFileError, walk() consumes the file from where the demuxer stands,
// and grey() may be called on a frame while the caller holds it.
class GreyFrameWalk {
public:
    GreyFrameWalk(const std::filesystem::path& movie, int width, int height)
        : m_input(movie), m_width(width), m_height(height) {
        AVFormatContext* context = m_input.context();
        for (unsigned i = 0; i < context->nb_streams; ++i) {
            AVStream* s = context->streams[i];
            const bool picture = s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
                                 !(s->disposition & AV_DISPOSITION_ATTACHED_PIC);
            // Streams ahead of the picture are compared with a null m_stream, so they are
            // discarded as well as those after it.
            if (picture && !m_stream) m_stream = s;
            // Only the picture is read: the demuxer skips everything else.
            if (s != m_stream) s->discard = AVDISCARD_ALL;
        }
        if (!m_stream)
            throw MediaFileError(
                fmt::format("“{}” holds no video to measure.", m_input.displayName()));
        // The coded size is checked before a decoder is set up for it; the refusal text becomes
        // the error message.
        if (const auto refusal = frameDecodeRefusal(
                m_input.displayName(), m_stream->codecpar->width, m_stream->codecpar->height))
            throw MediaFileError(*refusal);
        const AVCodec* decoder = avcodec_find_decoder(m_stream->codecpar->codec_id);
        m_codec.reset(avcodec_alloc_context3(decoder));
        if (!decoder || !m_codec ||
            avcodec_parameters_to_context(m_codec.get(), m_stream->codecpar) < 0)
            throw MediaFileError(
                fmt::format("The video of “{}” cannot be decoded.", m_input.displayName()));
        // A count of 0 lets libavcodec choose the number of threads. Both settings must be made
        // before avcodec_open2. Frame threading delays output, so walk() has to drain the decoder
        // at the end.
        m_codec->thread_count = 0;
        m_codec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
        if (avcodec_open2(m_codec.get(), decoder, nullptr) < 0)
            throw MediaFileError(
                fmt::format("The video of “{}” cannot be decoded.", m_input.displayName()));
        m_turns = displayQuarterTurns(m_stream);
        // Frame times are counted from the stream's own start: with a start of 1.4 s, a frame
        // stamped 1.44 s is reported at 0.04.
        if (m_stream->start_time != AV_NOPTS_VALUE)
            m_origin = static_cast<double>(m_stream->start_time) * av_q2d(m_stream->time_base);
        const AVRational rate = av_guess_frame_rate(context, m_stream, nullptr);
        // The inverse of the rate is one frame's length, 0.04 s for 25/1. Without a usable rate
        // the default of 1/30 s stays.
        if (rate.num > 0 && rate.den > 0) m_nominalFrameLength = av_q2d(av_inv_q(rate));
    }

    // Calls `shown(time, length, frame)` for each decoded frame in order; stops when it returns
    // false.
    template <class Shown>
    void walk(Shown shown) {
        std::unique_ptr<AVPacket, GreyPacketDeleter> packet(av_packet_alloc());
        std::unique_ptr<AVFrame, GreyFrameDeleter> frame(av_frame_alloc());
        if (!packet || !frame) return;
        bool draining = false;
        while (true) {
            if (!draining) {
                const int read = av_read_frame(m_input.context(), packet.get());
                if (read < 0) {
                    draining = true;
                    // An empty packet tells the decoder that no more input follows, so it releases
                    // the frames it still holds. Any failed read leads here, not only the end of
                    // the file.
                    avcodec_send_packet(m_codec.get(), nullptr);
                } else {
                    if (packet->stream_index == m_stream->index)
                        avcodec_send_packet(m_codec.get(), packet.get());  // a bad packet drops
                    av_packet_unref(packet.get());
                }
            }
            while (true) {
                const int received = avcodec_receive_frame(m_codec.get(), frame.get());
                if (received == AVERROR_EOF) return;
                // Usually the decoder asking for more input; the outer loop then reads the next
                // packet. One packet may yield no frame or several.
                if (received < 0) break;
                const std::int64_t stamp = frame->best_effort_timestamp != AV_NOPTS_VALUE
                                               ? frame->best_effort_timestamp
                                               : frame->pts;
                // A frame without a timestamp cannot be matched to a request, so it is passed
                // over.
                if (stamp == AV_NOPTS_VALUE) {
                    av_frame_unref(frame.get());
                    continue;
                }
                const double time =
                    static_cast<double>(stamp) * av_q2d(m_stream->time_base) - m_origin;
                double length = m_nominalFrameLength;
                // The frame's own duration is preferred, as it also holds where the frame rate
                // varies.
                if (frame->pkt_duration > 0)
                    length = static_cast<double>(frame->pkt_duration) * av_q2d(m_stream->time_base);
                // The frame is only lent: it is unreferenced right after the call, so a callback
                // that wants to keep it must take its own reference.
                const bool more = shown(time, length, frame.get());
                av_frame_unref(frame.get());
                if (!more) return;
            }
            // While draining no further packet is sent, so a decoder error other than end of
            // stream has to end the walk here or the loop would never finish.
            if (draining) return;
        }
    }

    std::optional<MediaGreyFrame> grey(const AVFrame* frame) {
        const bool sideways = m_turns % 2 == 1;
        // The picture is scaled before it is turned, so the sides are swapped first. For a 90 ×
        // 160 request and one turn, it is drawn at 160 × 90 and turned into 90 × 160.
        const int drawnWidth = sideways ? m_height : m_width;
        const int drawnHeight = sideways ? m_width : m_height;
        // The old context is handed over with release() because the call either returns it for
        // reuse or frees it and makes another, as when the frame's size or format changes
        // mid-stream.
        m_scaler.reset(sws_getCachedContext(m_scaler.release(), frame->width, frame->height,
                                            static_cast<AVPixelFormat>(frame->format), drawnWidth,
                                            drawnHeight, AV_PIX_FMT_GRAY8, SWS_AREA, nullptr,
                                            nullptr, nullptr));
        if (!m_scaler) return std::nullopt;
        MediaGreyFrame picture{
            drawnWidth, drawnHeight,
            std::vector<std::uint8_t>(static_cast<std::size_t>(drawnWidth) * drawnHeight)};
        std::uint8_t* planes[4] = {picture.pixels.data(), nullptr, nullptr, nullptr};
        int strides[4] = {drawnWidth, 0, 0, 0};
        // sws_scale returns the number of rows written; fewer than the full height counts as a
        // failure, not as a partial picture.
        if (sws_scale(m_scaler.get(), frame->data, frame->linesize, 0, frame->height, planes,
                      strides) != drawnHeight)
            return std::nullopt;
        return turnedGrey(picture, m_turns);
    }

private:
    // Declared first and so destroyed last: m_stream points into its context.
    MediaInput m_input;
    int m_width;
    int m_height;
    AVStream* m_stream = nullptr;
    std::unique_ptr<AVCodecContext, GreyCodecContextDeleter> m_codec;
    std::unique_ptr<SwsContext, GreyScalerDeleter> m_scaler;
    int m_turns = 0;
    double m_origin = 0;
    double m_nominalFrameLength = 1.0 / 30;
};

}  // namespace

std::vector<std::optional<MediaGreyFrame>> readGreyFramesAt(const std::filesystem::path& movie,
                                                            const std::vector<double>& times,
                                                            int width, int height,
                                                            double tolerance) {
    std::vector<std::optional<MediaGreyFrame>> frames(times.size());
    // Unusable requests return before the movie is opened, with one empty entry for each time.
    if (times.empty() || width <= 0 || height <= 0) return frames;
    GreyFrameWalk walk(movie, width, height);

    // Requests in time order; a NaN time is never answered.
    std::vector<std::size_t> order;
    // Sorting indexes keeps each answer in its caller's slot. NaN has to stay out, as it would
    // break the ordering that the sort relies on.
    for (std::size_t i = 0; i < times.size(); ++i)
        if (!std::isnan(times[i])) order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return times[a] < times[b]; });
    std::size_t next = 0;

    // The frame shown before the one being decoded, drawn only once a request needs it.
    std::unique_ptr<AVFrame, GreyFrameDeleter> shown(av_frame_alloc());
    bool haveShown = false;
    double shownEnd = 0;
    std::optional<MediaGreyFrame> shownGrey;
    // Kept apart from shownGrey so that a failed drawing is not tried again, while several
    // requests for one frame share a single drawing.
    bool shownDrawn = false;
    const auto answerWithShown = [&](std::size_t request) {
        if (!shownDrawn) {
            shownGrey = walk.grey(shown.get());
            shownDrawn = true;
        }
        frames[request] = shownGrey;
    };

    walk.walk([&](double time, double length, AVFrame* frame) {
        // Requests up to this frame's time (less the tolerance) see the frame before it.
        while (next < order.size() && times[order[next]] + tolerance < time) {
            if (haveShown) answerWithShown(order[next]);
            ++next;
        }
        if (next == order.size()) return false;
        av_frame_unref(shown.get());
        // Takes a reference to the frame's buffers, which keeps the pixels alive after walk()
        // releases its own. If that fails, requests falling to this frame stay empty.
        if (av_frame_ref(shown.get(), frame) < 0) {
            haveShown = false;
            return true;
        }
        haveShown = true;
        shownDrawn = false;
        shownEnd = time + length;
        return true;
    });
    // Past the last frame: it is shown until its end.
    for (; next < order.size() && haveShown; ++next)
        if (times[order[next]] <= shownEnd + tolerance) answerWithShown(order[next]);
    return frames;
}

}  // namespace vexelo

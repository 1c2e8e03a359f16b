#pragma once

// Small lossless movies for the frame tests, written with the encoder directly so that they can
// carry a display matrix.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/opt.h>
}

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>

namespace vexelo::test_movies {

// Luma levels that survive encoding and scaling: frame i shows i % 8 on its left half and i / 8
// on its right half, in steps wide enough to read back without doubt.
constexpr int lowStep = 28;
constexpr int highStep = 18;

using LumaPainter = std::function<int(int frame, int x, int y, int width, int height)>;
// The chroma planes' value at (x, y) of their half-size planes; `plane` is 1 for U, 2 for V.
using ChromaPainter = std::function<int(int frame, int plane, int x, int y)>;

inline int indexPainter(int frame, int x, int, int width, int) {
    return 16 + (x < width / 2 ? (frame % 8) * lowStep : (frame / 8) * highStep);
}

struct MovieRecipe {
    int width = 64;
    int height = 48;
    int frames = 90;
    int fps = 30;
    // Clockwise degrees the display matrix turns the picture; none writes no matrix.
    std::optional<double> displayRotation;
    LumaPainter painter = indexPainter;
    // None: neutral grey chroma.
    ChromaPainter chroma;
    // The matrix the movie's tag names.
    AVColorSpace colorspace = AVCOL_SPC_BT709;
};

// A lossless H.264 movie (so levels read back exactly) with B-frames, so presentation order
// differs from decoding order as in real recordings.
inline void writeMovie(const std::filesystem::path& path, const MovieRecipe& movie) {
    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, "mov", path.c_str()) < 0)
        throw std::runtime_error("no muxer");
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec) throw std::runtime_error("no encoder");
    AVStream* stream = avformat_new_stream(format, nullptr);
    AVCodecContext* encoder = avcodec_alloc_context3(codec);
    encoder->width = movie.width;
    encoder->height = movie.height;
    encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    encoder->time_base = AVRational{1, movie.fps};
    encoder->framerate = AVRational{movie.fps, 1};
    encoder->gop_size = 12;
    encoder->max_b_frames = 2;
    encoder->color_range = AVCOL_RANGE_MPEG;
    encoder->colorspace = movie.colorspace;
    encoder->thread_count = 1;
    if (format->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(encoder->priv_data, "preset", "veryfast", 0);
    av_opt_set(encoder->priv_data, "qp", "0", 0);
    if (avcodec_open2(encoder, codec, nullptr) < 0) throw std::runtime_error("encoder");
    avcodec_parameters_from_context(stream->codecpar, encoder);
    stream->time_base = encoder->time_base;
    if (movie.displayRotation) {
        auto* matrix = reinterpret_cast<std::int32_t*>(
            av_stream_new_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(std::int32_t)));
        av_display_rotation_set(matrix, *movie.displayRotation);
    }
    if (avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 ||
        avformat_write_header(format, nullptr) < 0)
        throw std::runtime_error("header");

    AVFrame* frame = av_frame_alloc();
    frame->format = encoder->pix_fmt;
    frame->width = movie.width;
    frame->height = movie.height;
    av_frame_get_buffer(frame, 0);
    AVPacket* packet = av_packet_alloc();
    const auto drain = [&] {
        while (avcodec_receive_packet(encoder, packet) == 0) {
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            av_interleaved_write_frame(format, packet);
        }
    };
    for (int i = 0; i < movie.frames; ++i) {
        av_frame_make_writable(frame);
        for (int y = 0; y < movie.height; ++y)
            for (int x = 0; x < movie.width; ++x)
                frame->data[0][y * frame->linesize[0] + x] =
                    static_cast<std::uint8_t>(movie.painter(i, x, y, movie.width, movie.height));
        for (int p = 1; p < 3; ++p)
            for (int y = 0; y < movie.height / 2; ++y)
                for (int x = 0; x < movie.width / 2; ++x)
                    frame->data[p][y * frame->linesize[p] + x] =
                        static_cast<std::uint8_t>(movie.chroma ? movie.chroma(i, p, x, y) : 128);
        frame->pts = i;
        avcodec_send_frame(encoder, frame);
        drain();
    }
    avcodec_send_frame(encoder, nullptr);
    drain();
    av_write_trailer(format);
    avio_closep(&format->pb);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&encoder);
    avformat_free_context(format);
}

}  // namespace vexelo::test_movies

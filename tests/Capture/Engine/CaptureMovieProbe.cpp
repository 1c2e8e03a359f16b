/*
 * Opens a movie with libavformat and reports its streams, its length or the samples of one audio
 * stream. The three entry points each open the file anew through openMovie and release it on
 * return, so calls share no state. Stream facts are known once the file is open, while packet and
 * frame counts need a read to the end. Both decoding paths send a packet, take the frames that are
 * ready, and finish with a null packet for the frames still held back.
 */
#include "CaptureMovieProbe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/samplefmt.h>
}

#include <memory>

namespace vexelo::test {

namespace {

// The FFmpeg call takes the address of the pointer so that it can null it; here that is only the
// deleter's own copy.
struct InputCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
using Input = std::unique_ptr<AVFormatContext, InputCloser>;

struct DecoderFree {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
using Decoder = std::unique_ptr<AVCodecContext, DecoderFree>;

// Null means that the file did not open or its streams could not be read; the callers then return
// their empty result.
Input openMovie(const std::filesystem::path& movie) {
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, movie.c_str(), nullptr, nullptr) < 0) return nullptr;
    // A failed open leaves nothing to close. From here input owns the context, so the early return
    // below closes the file.
    Input input(raw);
    if (avformat_find_stream_info(input.get(), nullptr) < 0) return nullptr;
    return input;
}

// Stops at the first negative code, which covers the need for more input, the end of the stream
// and an error alike. The frame is borrowed and left empty for the next call.
long receiveFrames(AVCodecContext* decoder, AVFrame* frame) {
    long count = 0;
    while (avcodec_receive_frame(decoder, frame) >= 0) {
        ++count;
        av_frame_unref(frame);
    }
    return count;
}

}  // namespace

std::vector<ProbedMovieStream> probeMovieStreams(const std::filesystem::path& movie,
                                                 bool decodeFrames) {
    std::vector<ProbedMovieStream> streams;
    const Input input = openMovie(movie);
    if (!input) return streams;
    // One slot per stream, at the same index as in streams. A slot stays null when decoding is off
    // or its decoder cannot be set up, and that stream keeps a frame count of zero.
    std::vector<Decoder> decoders(input->nb_streams);
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* stream = input->streams[i];
        const AVCodecParameters* parameters = stream->codecpar;
        ProbedMovieStream s;
        if (const char* type = av_get_media_type_string(parameters->codec_type)) s.codecType = type;
        s.codecName = avcodec_get_name(parameters->codec_id);
        s.width = parameters->width;
        s.height = parameters->height;
        // Times count ticks of the stream's own time base: 90000 ticks at 1/30000 give 3 seconds.
        if (stream->duration != AV_NOPTS_VALUE)
            s.duration = double(stream->duration) * av_q2d(stream->time_base);
        if (stream->start_time != AV_NOPTS_VALUE)
            s.startTime = double(stream->start_time) * av_q2d(stream->time_base);
        // Added before a decoder is tried, so that a continue below cannot shift the streams after
        // it.
        streams.push_back(s);
        const AVCodec* codec = decodeFrames ? avcodec_find_decoder(parameters->codec_id) : nullptr;
        if (!codec) continue;
        Decoder decoder(avcodec_alloc_context3(codec));
        if (!decoder || avcodec_parameters_to_context(decoder.get(), parameters) < 0) continue;
        // One thread: the counts do not depend on it, and the test machine's cores are shared.
        decoder->thread_count = 1;
        if (avcodec_open2(decoder.get(), codec, nullptr) < 0) continue;
        decoders[i] = std::move(decoder);
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    while (av_read_frame(input.get(), packet) >= 0) {
        const auto index = static_cast<std::size_t>(packet->stream_index);
        // Some formats add streams while packets are read, and both tables were sized before that.
        if (index < streams.size()) {
            ++streams[index].packets;
            if (AVCodecContext* decoder = decoders[index].get();
                decoder && avcodec_send_packet(decoder, packet) >= 0)
                streams[index].frames += receiveFrames(decoder, frame);
        }
        av_packet_unref(packet);
    }
    // A decoder may hold frames back to put them in display order. The null packet makes it give
    // them up; without it the count could fall short.
    for (std::size_t i = 0; i < decoders.size(); ++i)
        if (AVCodecContext* decoder = decoders[i].get();
            decoder && avcodec_send_packet(decoder, nullptr) >= 0)
            streams[i].frames += receiveFrames(decoder, frame);
    av_frame_free(&frame);
    av_packet_free(&packet);
    return streams;
}

double probeMovieDuration(const std::filesystem::path& movie) {
    const Input input = openMovie(movie);
    if (!input || input->duration == AV_NOPTS_VALUE) return 0;
    // The container's duration is in microseconds: 2500000 gives 2.5.
    return double(input->duration) / AV_TIME_BASE;
}

DecodedMovieAudio decodeMovieAudio(const std::filesystem::path& movie, int audioIndex) {
    DecodedMovieAudio decoded;
    const Input input = openMovie(movie);
    if (!input) return decoded;
    int index = -1;
    // The && lets seen advance on audio streams only. For video, audio, audio and an audioIndex of
    // 1, the match is stream 2; with no match index stays -1.
    for (unsigned i = 0, seen = 0; i < input->nb_streams; ++i)
        if (input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO &&
            int(seen++) == audioIndex)
            index = int(i);
    if (index < 0) return decoded;
    const AVCodecParameters* parameters = input->streams[index]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec) return decoded;
    Decoder decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), parameters) < 0 ||
        avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return decoded;
    decoded.sampleRate = decoder->sample_rate;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const auto take = [&] {
        while (avcodec_receive_frame(decoder.get(), frame) >= 0) {
            const auto format = AVSampleFormat(frame->format);
            // Planar audio keeps a plane per channel, so the first plane is the first channel
            // alone. Packed audio interleaves them: in stereo, sample 3 of the first channel is
            // element 6.
            const int stride = av_sample_fmt_is_planar(format) ? 1 : frame->ch_layout.nb_channels;
            for (int i = 0; i < frame->nb_samples; ++i) {
                const std::uint8_t* data = frame->extended_data[0];
                switch (format) {
                    case AV_SAMPLE_FMT_FLT:
                    case AV_SAMPLE_FMT_FLTP:
                        decoded.samples.push_back(reinterpret_cast<const float*>(data)[i * stride]);
                        break;
                    case AV_SAMPLE_FMT_S16:
                    case AV_SAMPLE_FMT_S16P:
                        // Scales to the range of the float formats: -32768 becomes -1 and 16384
                        // becomes 0.5.
                        decoded.samples.push_back(
                            reinterpret_cast<const std::int16_t*>(data)[i * stride] / 32768.0f);
                        break;
                    // Other sample formats add no samples, though sampleRate is already set.
                    default:
                        break;
                }
            }
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(input.get(), packet) >= 0) {
        if (packet->stream_index == index && avcodec_send_packet(decoder.get(), packet) >= 0)
            take();
        av_packet_unref(packet);
    }
    if (avcodec_send_packet(decoder.get(), nullptr) >= 0) take();
    av_frame_free(&frame);
    av_packet_free(&packet);
    return decoded;
}

}  // namespace vexelo::test

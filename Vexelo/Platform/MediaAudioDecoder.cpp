/*
 * Turns one audio stream of a media file into blocks of interleaved 16-bit samples, pulled one at
 * a time. start() has to succeed before read() yields anything, since read() gives up at once
 * without an open codec. Each read takes frames from decodeNextFrame and passes them to convert(),
 * whose resampler changes the sample format alone. At the end of the stream flushConverter() hands
 * out what the resampler still holds, and later reads return false.
 */
#include "Vexelo/Platform/MediaAudioDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
}

#include <fmt/format.h>

#include <cmath>

#include "Vexelo/Platform/MediaFileError.h"
#include "Vexelo/Platform/MediaInput.h"

namespace vexelo {

struct MediaAudioDecoder::State {
    int stream = -1;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwrContext* converter = nullptr;
    // What the converter was set up for; a change mid-stream sets it up again.
    AVChannelLayout convertedLayout{};
    int convertedFormat = -1;
    int convertedRate = 0;
    bool started = false;
    bool draining = false;
    // Set at the end or on the first lasting failure; read() then returns false without touching
    // the codec again.
    bool finished = false;

    // Each call accepts a null pointer, so a decoder that was never started or failed half way is
    // torn down the same way. The layout needs its own call because a custom channel order owns
    // heap memory.
    ~State() {
        swr_free(&converter);
        av_channel_layout_uninit(&convertedLayout);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
    }
};

MediaAudioDecoder::MediaAudioDecoder(const std::filesystem::path& file,
                                     std::size_t audioStreamIndex)
    : m_input(std::make_unique<MediaInput>(file)), m_state(std::make_unique<State>()) {
    const std::vector<int> streams = m_input->audioStreams();
    if (audioStreamIndex >= streams.size())
        throw MediaFileError(fmt::format("“{}” has no audio track {}.", m_input->displayName(),
                                         audioStreamIndex + 1));
    // The caller's number counts audio streams only, while the kept one indexes the whole
    // container: with audio at 1 and 3, audioStreamIndex 1 selects 3.
    m_state->stream = streams[audioStreamIndex];
}

// Defined here because unique_ptr can delete State and MediaInput only where they are complete
// types.
MediaAudioDecoder::~MediaAudioDecoder() = default;

bool MediaAudioDecoder::start() {
    State& s = *m_state;
    // A repeated call gives the first answer again: codec is non-null only if it was opened.
    if (s.started) return s.codec != nullptr;
    s.started = true;
    const AVCodecParameters* parameters = m_input->context()->streams[s.stream]->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
    if (!decoder) return false;
    s.codec = avcodec_alloc_context3(decoder);
    s.packet = av_packet_alloc();
    s.frame = av_frame_alloc();
    if (!s.codec || !s.packet || !s.frame ||
        avcodec_parameters_to_context(s.codec, parameters) < 0 ||
        avcodec_open2(s.codec, decoder, nullptr) < 0) {
        // Sets codec back to null, the mark of failure that read() and repeated calls test; packet
        // and frame stay until ~State().
        avcodec_free_context(&s.codec);
        return false;
    }
    // Only the chosen stream is read.
    AVFormatContext* context = m_input->context();
    for (unsigned i = 0; i < context->nb_streams; ++i)
        context->streams[i]->discard =
            static_cast<int>(i) == s.stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    return true;
}

double MediaAudioDecoder::startOffset() const {
    const AVFormatContext* context = m_input->context();
    const AVStream* stream = context->streams[m_state->stream];
    if (stream->start_time == AV_NOPTS_VALUE) return 0;
    const double streamStart = double(stream->start_time) * av_q2d(stream->time_base);
    const double movieStart =
        context->start_time == AV_NOPTS_VALUE ? 0 : double(context->start_time) / AV_TIME_BASE;
    // A start of 4800 in a 1/48000 time base is 0.1 s, the offset in a movie that starts at 0. A
    // stream starting before the movie gives 0, not a negative delay.
    const double offset = streamStart - movieStart;
    return std::isfinite(offset) && offset > 0 ? offset : 0;
}

bool MediaAudioDecoder::convert(MediaAudioBlock& block) {
    State& s = *m_state;
    const AVFrame* frame = s.frame;
    // The converter is tested first: a failed setup leaves the new format and rate recorded, but
    // no converter.
    const bool sameInput = s.converter && s.convertedFormat == frame->format &&
                           s.convertedRate == frame->sample_rate &&
                           av_channel_layout_compare(&s.convertedLayout, &frame->ch_layout) == 0;
    if (!sameInput) {
        swr_free(&s.converter);
        av_channel_layout_uninit(&s.convertedLayout);
        if (av_channel_layout_copy(&s.convertedLayout, &frame->ch_layout) < 0) return false;
        s.convertedFormat = frame->format;
        s.convertedRate = frame->sample_rate;
        // The same layout in and out: only the sample format changes.
        if (swr_alloc_set_opts2(&s.converter, &s.convertedLayout, AV_SAMPLE_FMT_S16,
                                frame->sample_rate, &s.convertedLayout,
                                static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0,
                                nullptr) < 0 ||
            swr_init(s.converter) < 0) {
            swr_free(&s.converter);
            return false;
        }
    }
    const int channels = frame->ch_layout.nb_channels;
    const int capacity = swr_get_out_samples(s.converter, frame->nb_samples);
    if (channels <= 0 || capacity < 0) return false;
    // Resampler counts are per channel, so 1024 stereo samples need 2048 elements. The capacity is
    // an upper bound; the resize after the conversion trims the block to what was written.
    block.samples.resize(static_cast<std::size_t>(capacity) * static_cast<std::size_t>(channels));
    auto* out = reinterpret_cast<std::uint8_t*>(block.samples.data());
    const int converted =
        swr_convert(s.converter, &out, capacity,
                    const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
    if (converted < 0) return false;
    block.samples.resize(static_cast<std::size_t>(converted) * static_cast<std::size_t>(channels));
    block.channels = channels;
    block.sampleRate = frame->sample_rate;
    return true;
}

bool MediaAudioDecoder::flushConverter(MediaAudioBlock& block) {
    State& s = *m_state;
    if (!s.converter) return false;
    // There is no frame to ask here, so the layout and rate of the last setup describe the
    // samples.
    const int channels = s.convertedLayout.nb_channels;
    const int capacity = swr_get_out_samples(s.converter, 0);
    if (channels <= 0 || capacity <= 0) return false;
    block.samples.resize(static_cast<std::size_t>(capacity) * static_cast<std::size_t>(channels));
    auto* out = reinterpret_cast<std::uint8_t*>(block.samples.data());
    const int converted = swr_convert(s.converter, &out, capacity, nullptr, 0);
    if (converted <= 0) return false;
    block.samples.resize(static_cast<std::size_t>(converted) * static_cast<std::size_t>(channels));
    block.channels = channels;
    block.sampleRate = s.convertedRate;
    return true;
}

bool MediaAudioDecoder::read(MediaAudioBlock& block) {
    State& s = *m_state;
    if (!s.codec || s.finished) return false;
    for (;;) {
        switch (
            decodeNextFrame(m_input->context(), s.stream, s.codec, s.packet, s.frame, s.draining)) {
            case MediaDecodeStep::frame: {
                const bool ok = convert(block);
                av_frame_unref(s.frame);
                if (!ok) {
                    s.finished = true;
                    return false;
                }
                // A frame may convert to no samples; the break leaves only the switch, and the
                // loop decodes the next frame.
                if (!block.samples.empty()) return true;
                break;
            }
            case MediaDecodeStep::end:
                // Set before the flush, so the last block can still be returned with true and the
                // read after it ends.
                s.finished = true;
                return flushConverter(block);
            case MediaDecodeStep::failed:
                s.finished = true;
                return false;
        }
    }
}

}  // namespace vexelo

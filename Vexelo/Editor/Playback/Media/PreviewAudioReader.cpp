/*
 * Decodes all usable audio streams of a movie in one pass through the file and mixes them into
 * interleaved 48 kHz stereo. read() calls decodeMore() packet by packet; each packet goes to its
 * stream's decoder, and queueFrame() converts the result into that stream's `pending` queue.
 * read() then takes the same length from the front of each queue, which keeps the streams in step.
 * seek() moves the file and empties everything held for the old position. Nothing here locks, so
 * calls on one reader must not overlap.
 */
#include "Vexelo/Editor/Playback/Media/PreviewAudioReader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>

#include "Vexelo/Platform/MediaInput.h"

namespace vexelo {

// One opened audio stream, owning its decoder and converter.
struct PreviewAudioReader::Stream {
    // The stream's number in the file, which packets carry; it isn't its position in m_streams,
    // which selects the gain.
    int index = -1;
    AVCodecContext* codec = nullptr;
    // Null until the first frame after opening or a seek, as it is set up from that frame's own
    // format.
    SwrContext* converter = nullptr;
    // Decoded stereo samples not yet mixed, interleaved.
    std::deque<float> pending;
    // Samples before this time (seconds) are dropped: a seek lands on a packet before it.
    double discardBefore = 0;
    // The decoder has given its last frame; `pending` may still hold samples to be mixed.
    bool ended = false;

    // Both calls accept null, so a stream that was only partly set up is released too.
    ~Stream() {
        swr_free(&converter);
        avcodec_free_context(&codec);
    }
};

namespace {

// Frees both on each way out of decodeMore().
struct PacketAndFrame {
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    ~PacketAndFrame() {
        av_packet_free(&packet);
        av_frame_free(&frame);
    }
};

// Converts one decoded frame to 48 kHz stereo floats and queues the part at or after the
// stream's discard time.
void queueFrame(PreviewAudioReader::Stream& s, AVFrame* frame, AVRational timeBase);

}  // namespace

PreviewAudioReader::PreviewAudioReader(const std::filesystem::path& file)
    : m_input(std::make_unique<MediaInput>(file)) {
    for (const int index : m_input->audioStreams()) {
        AVStream* stream = m_input->context()->streams[index];
        const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
        // A stream without a decoder, or one that fails to open below, is left out and the others
        // still play.
        if (!decoder) continue;
        auto s = std::make_unique<Stream>();
        s->index = index;
        s->codec = avcodec_alloc_context3(decoder);
        if (!s->codec || avcodec_parameters_to_context(s->codec, stream->codecpar) < 0 ||
            avcodec_open2(s->codec, decoder, nullptr) < 0)
            continue;
        m_streams.push_back(std::move(s));
    }
}

// Defined here because destroying the held streams needs the complete Stream type.
PreviewAudioReader::~PreviewAudioReader() = default;

int PreviewAudioReader::streamCount() const {
    return static_cast<int>(m_streams.size());
}

void PreviewAudioReader::seek(double seconds) {
    if (m_streams.empty()) return;
    const double target = std::isfinite(seconds) ? std::max(0.0, seconds) : 0;
    // A movie written again with its index at the end took the name: the old file goes.
    m_input->reopenIfReplaced();
    // With stream -1 the target is in AV_TIME_BASE units, so 2.5 s is 2,500,000. The backward flag
    // lands at or before the target, and discardBefore trims the surplus.
    av_seek_frame(m_input->context(), -1, static_cast<std::int64_t>(target * AV_TIME_BASE),
                  AVSEEK_FLAG_BACKWARD);
    for (auto& s : m_streams) {
        // Also needed after the end of the file: a drained decoder takes no packets until it is
        // flushed.
        avcodec_flush_buffers(s->codec);
        // The converter may hold back samples of the old position, which would otherwise be heard
        // after the seek.
        swr_free(&s->converter);
        s->pending.clear();
        s->discardBefore = target;
        s->ended = false;
    }
    // Left set, decodeMore() would refuse to read on from the new position.
    m_atEnd = false;
}

namespace {

void queueFrame(PreviewAudioReader::Stream& s, AVFrame* frame, AVRational timeBase) {
    // Only the rate and the sample format change: the channels are taken as the export takes
    // them, the first two as left and right and a mono one on both.
    if (!s.converter) {
        if (swr_alloc_set_opts2(&s.converter, &frame->ch_layout, AV_SAMPLE_FMT_FLTP,
                                PreviewAudioReader::sampleRate, &frame->ch_layout,
                                static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0,
                                nullptr) < 0 ||
            swr_init(s.converter) < 0) {
            swr_free(&s.converter);
            return;
        }
    }
    const int inputChannels = frame->ch_layout.nb_channels;
    // An upper bound that includes samples the converter still holds from earlier frames.
    const int capacity = swr_get_out_samples(s.converter, frame->nb_samples);
    if (capacity <= 0 || inputChannels <= 0) return;
    std::vector<std::vector<float>> planes(static_cast<std::size_t>(inputChannels),
                                           std::vector<float>(static_cast<std::size_t>(capacity)));
    // The output is planar, so there is one pointer per channel; they point into `planes`, which
    // must not be resized before the conversion.
    std::vector<std::uint8_t*> outs;
    for (auto& plane : planes) outs.push_back(reinterpret_cast<std::uint8_t*>(plane.data()));
    const int made =
        swr_convert(s.converter, outs.data(), capacity,
                    const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
    // The converter may keep a short input back for the next call.
    if (made <= 0) return;
    const std::vector<float>& left = planes[0];
    const std::vector<float>& right = planes[inputChannels > 1 ? 1 : 0];
    std::vector<float> converted(static_cast<std::size_t>(made) * 2);
    for (int i = 0; i < made; ++i) {
        converted[2 * static_cast<std::size_t>(i)] = left[static_cast<std::size_t>(i)];
        converted[2 * static_cast<std::size_t>(i) + 1] = right[static_cast<std::size_t>(i)];
    }
    std::size_t skip = 0;
    // If a seek to 2.0 meets a frame starting at 1.99, 0.01 * 48000 = 480 samples per channel are
    // skipped; of 1024 made, 544 are queued. A frame wholly before the target is skipped
    // completely, and one without a time is kept whole.
    if (frame->pts != AV_NOPTS_VALUE) {
        const double start = frame->pts * av_q2d(timeBase);
        if (start < s.discardBefore)
            skip = std::min<std::size_t>(
                static_cast<std::size_t>(made),
                static_cast<std::size_t>(
                    std::llround((s.discardBefore - start) * PreviewAudioReader::sampleRate)));
    }
    s.pending.insert(s.pending.end(), converted.begin() + static_cast<std::ptrdiff_t>(skip * 2),
                     converted.begin() + static_cast<std::ptrdiff_t>(made) * 2);
}

}  // namespace

// Handles one packet. False means that no more will come, yet the last call may still have queued
// samples while draining.
bool PreviewAudioReader::decodeMore() {
    if (m_atEnd) return false;
    PacketAndFrame pf;
    AVFormatContext* context = m_input->context();
    // A read error also gives a negative result and is treated as the end of the file.
    if (av_read_frame(context, pf.packet) < 0) {
        // Drain every decoder once at the end of the file.
        for (auto& s : m_streams) {
            // A null packet tells the decoder to hand out the frames it still holds.
            avcodec_send_packet(s->codec, nullptr);
            while (avcodec_receive_frame(s->codec, pf.frame) == 0) {
                queueFrame(*s, pf.frame, context->streams[s->index]->time_base);
                av_frame_unref(pf.frame);
            }
            s->ended = true;
        }
        m_atEnd = true;
        return false;
    }
    for (auto& s : m_streams) {
        // A packet of a picture stream, or of one left out, matches none; the result is still true
        // so that read() goes on.
        if (s->index != pf.packet->stream_index) continue;
        // A damaged packet is skipped.
        if (avcodec_send_packet(s->codec, pf.packet) == 0) {
            // One packet may yield no frame or several.
            while (avcodec_receive_frame(s->codec, pf.frame) == 0) {
                queueFrame(*s, pf.frame, context->streams[s->index]->time_base);
                av_frame_unref(pf.frame);
            }
        }
    }
    av_packet_unref(pf.packet);
    return true;
}

// Appends to `out` and may add fewer than `frames` near the end. False means that nothing was
// added, either because all streams are used up or because there was nothing to read.
bool PreviewAudioReader::read(int frames, const std::vector<float>& gains,
                              std::vector<float>& out) {
    if (m_streams.empty() || frames <= 0) return false;
    // Counted in floats, two per stereo frame.
    const auto wanted = static_cast<std::size_t>(frames) * 2;
    // Decode until every live stream holds enough, or the file ends.
    const auto ready = [&] {
        return std::all_of(m_streams.begin(), m_streams.end(),
                           [&](const auto& s) { return s->ended || s->pending.size() >= wanted; });
    };
    while (!ready() && decodeMore()) {
    }
    std::size_t available = 0;
    bool any = false;
    // The shortest live queue sets the length. If 960 floats are wanted and one ended stream has
    // 300 left, this call gives 300; the next one passes over that stream and can give the full
    // 960.
    for (const auto& s : m_streams) {
        if (s->ended && s->pending.empty()) continue;
        available = any ? std::min(available, s->pending.size()) : s->pending.size();
        any = true;
    }
    if (!any) return false;
    available = std::min(available, wanted);
    const std::size_t base = out.size();
    out.resize(base + available, 0.0f);
    for (std::size_t i = 0; i < m_streams.size(); ++i) {
        Stream& s = *m_streams[i];
        // A stream without a gain of its own plays at full level.
        const float gain = i < gains.size() ? gains[i] : 1.0f;
        // Smaller than `available` only for a stream that is used up, which adds nothing.
        const std::size_t take = std::min(available, s.pending.size());
        for (std::size_t k = 0; k < take; ++k) out[base + k] += gain * s.pending[k];
        s.pending.erase(s.pending.begin(), s.pending.begin() + static_cast<std::ptrdiff_t>(take));
    }
    return true;
}

}  // namespace vexelo

/*
 * Pulls decoded audio on demand: read() calls decodeMore() until enough frames wait in `pending`,
 * decodeMore() decodes and resamples one frame, and deliver() cuts it to the span and queues it.
 * Positions are counted in output frames from the file's time 0, which lets the pre-roll before
 * the span be dropped and a late start be filled with silence. The constructor picks the stream,
 * and start() must succeed before read() returns anything. A decoding error after that is not
 * reported; it ends the audio as the end of the file does.
 */
#include "Vexelo/Audio/Processing/AudioRangeReader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
}

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "Vexelo/Platform/MediaFileError.h"
#include "Vexelo/Platform/MediaInput.h"

namespace vexelo {

namespace {

constexpr int readerRate = 48000;
// Decoded before the span so that codecs with overlapping frames start it cleanly.
constexpr double seekPreRoll = 0.1;

std::int64_t framesAt(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) return 0;
    return std::llround(seconds * readerRate);
}

}  // namespace

// Keeps the FFmpeg types out of the header. The pointers stay null until start() fills them, and
// read() takes a null codec as nothing to read.
struct AudioRangeReader::State {
    // Closed last: the members go after the destructor's body has freed the codec.
    std::unique_ptr<MediaInput> input;
    int stream = -1;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwrContext* converter = nullptr;
    // The input format the converter was built for; a decoded frame that differs from it makes
    // decodeMore() build a new one.
    AVChannelLayout convertedLayout{};
    int convertedFormat = -1;
    int convertedRate = 0;
    int outputChannels = 0;
    // Position, in output frames from the file's time 0, of the next converted frame; unknown
    // until the first decoded frame.
    std::int64_t position = -1;
    bool draining = false;
    // Set at the end of the stream and on an error; from then on decodeMore() does nothing.
    bool finished = false;
    std::vector<float> converted;
    // Interleaved frames of the span ready to be handed out, and how many are handed out.
    std::vector<float> pending;
    // Counted in single floats, not frames: handing out 100 stereo frames adds 200.
    std::size_t pendingRead = 0;

    // The free functions accept null pointers, so this also works when start() was not called or
    // gave up halfway.
    ~State() {
        swr_free(&converter);
        av_channel_layout_uninit(&convertedLayout);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
    }
};

AudioRangeReader::AudioRangeReader(const AudioAssetTrack& track, AudioTimeRange range,
                                   Ending ending)
    : m_state(std::make_unique<State>()), m_ending(ending) {
    m_state->input = std::make_unique<MediaInput>(track.file);
    const std::vector<int> streams = m_state->input->audioStreams();
    if (track.audioTrackIndex >= streams.size())
        throw MediaFileError(fmt::format("“{}” has no audio track {}.",
                                         m_state->input->displayName(), track.audioTrackIndex + 1));
    // The track index counts audio streams alone, so it is mapped to the stream's index in the
    // container.
    m_state->stream = streams[track.audioTrackIndex];
    // A start before 0 becomes 0 while the duration stays as it is, so such a span ends later than
    // asked.
    m_first = framesAt(range.start);
    m_requested = framesAt(range.duration);
}

AudioRangeReader::~AudioRangeReader() = default;

int AudioRangeReader::channels() const {
    return m_state->outputChannels;
}

// Call it once, before read(). The channel count is set after the codec has opened, so it stays 0
// on failure and read() returns nothing.
bool AudioRangeReader::start() {
    State& s = *m_state;
    AVFormatContext* context = s.input->context();
    AVStream* stream = context->streams[s.stream];
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder) return false;
    s.codec = avcodec_alloc_context3(decoder);
    s.packet = av_packet_alloc();
    s.frame = av_frame_alloc();
    if (!s.codec || !s.packet || !s.frame ||
        avcodec_parameters_to_context(s.codec, stream->codecpar) < 0 ||
        avcodec_open2(s.codec, decoder, nullptr) < 0)
        return false;
    s.outputChannels = stream->codecpar->ch_layout.nb_channels == 1 ? 1 : 2;
    // The demuxer may then skip the packets of the other streams, such as video.
    for (unsigned i = 0; i < context->nb_streams; ++i)
        context->streams[i]->discard =
            static_cast<int>(i) == s.stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    // For a span starting at 2 s this is 1.9 s; one that starts within the first 0.1 s needs no
    // seek.
    const double seekTo = static_cast<double>(m_first) / readerRate - seekPreRoll;
    if (seekTo > 0) {
        // The seek takes the stream's own time base, so the time goes through microseconds first.
        // Seeking backward lands at or before the target; deliver() drops what is too early.
        const std::int64_t timestamp = av_rescale_q(
            static_cast<std::int64_t>(seekTo * AV_TIME_BASE), AV_TIME_BASE_Q, stream->time_base);
        // A file that cannot seek is read from its start; the frames before the span are dropped.
        if (av_seek_frame(context, s.stream, timestamp, AVSEEK_FLAG_BACKWARD) >= 0)
            avcodec_flush_buffers(s.codec);
    }
    return true;
}

// Queues the part of a block that belongs to the span and is not queued yet. With a span of 500
// frames from 1000 and nothing queued, 400 frames at position 900 lose their first 100, and 1000
// to 1299 are added.
void AudioRangeReader::deliver(const float* samples, std::int64_t frames, std::int64_t position) {
    State& s = *m_state;
    const int channels = s.outputChannels;
    const std::int64_t end = m_first + m_requested;
    // The file position right after the last queued frame: what was handed out plus what still
    // waits.
    const std::int64_t next = m_first + m_delivered +
                              static_cast<std::int64_t>((s.pending.size() - s.pendingRead) /
                                                        static_cast<std::size_t>(channels));
    // A first frame that starts after the span's start leaves silence before it.
    if (position > next) {
        // Capped at the span's end, so a track that starts after the span gives exactly the
        // missing silence and no more.
        const std::int64_t gap = std::min(position, end) - next;
        if (gap > 0)
            s.pending.insert(s.pending.end(), static_cast<std::size_t>(gap * channels), 0.0f);
    }
    const std::int64_t from = std::max(position, next);
    const std::int64_t to = std::min(position + frames, end);
    // The block lies wholly before or after what is needed, or is empty.
    if (to <= from) return;
    const float* begin = samples + (from - position) * channels;
    s.pending.insert(s.pending.end(), begin, begin + (to - from) * channels);
}

// Returns true once a frame is converted, even if none of it fell into the span. False means the
// end or an error, with `finished` set, though the resampler's last samples may still have been
// queued.
bool AudioRangeReader::decodeMore() {
    State& s = *m_state;
    if (!s.codec || s.finished) return false;
    const MediaDecodeStep step =
        decodeNextFrame(s.input->context(), s.stream, s.codec, s.packet, s.frame, s.draining);
    if (step == MediaDecodeStep::frame) {
        AVFrame* frame = s.frame;
        // While the position is below 0 it comes from the frame's time stamp. After that it is
        // counted from the converted frames, so small jitter in the stamps makes no gaps or
        // overlaps.
        if (s.position < 0) {
            const std::int64_t stamp = frame->best_effort_timestamp;
            const AVRational base = s.input->context()->streams[s.stream]->time_base;
            s.position = stamp == AV_NOPTS_VALUE ? 0 : framesAt(stamp * av_q2d(base));
            // framesAt() turns negative times into 0, so the sign is taken off and put back: -0.02
            // s becomes -960. Such frames lie before the file's time 0 and are dropped by
            // deliver().
            if (stamp != AV_NOPTS_VALUE && stamp * av_q2d(base) < 0)
                s.position = -framesAt(-stamp * av_q2d(base));
        }
        // The format can change within a stream, and a converter set up for the old one would
        // misread the samples.
        const bool sameInput =
            s.converter && s.convertedFormat == frame->format &&
            s.convertedRate == frame->sample_rate &&
            av_channel_layout_compare(&s.convertedLayout, &frame->ch_layout) == 0;
        if (!sameInput) {
            swr_free(&s.converter);
            av_channel_layout_uninit(&s.convertedLayout);
            AVChannelLayout out{};
            av_channel_layout_default(&out, s.outputChannels);
            const bool ok =
                av_channel_layout_copy(&s.convertedLayout, &frame->ch_layout) >= 0 &&
                swr_alloc_set_opts2(&s.converter, &out, AV_SAMPLE_FMT_FLT, readerRate,
                                    &frame->ch_layout, static_cast<AVSampleFormat>(frame->format),
                                    frame->sample_rate, 0, nullptr) >= 0 &&
                swr_init(s.converter) >= 0;
            av_channel_layout_uninit(&out);
            if (!ok) {
                av_frame_unref(frame);
                s.finished = true;
                return false;
            }
            s.convertedFormat = frame->format;
            s.convertedRate = frame->sample_rate;
        }
        // An upper bound that includes samples the resampler still holds: 1024 frames at 44100 Hz
        // make about 1115, but a call may return fewer.
        const int capacity = swr_get_out_samples(s.converter, frame->nb_samples);
        s.converted.resize(static_cast<std::size_t>(std::max(0, capacity)) *
                           static_cast<std::size_t>(s.outputChannels));
        auto* out = reinterpret_cast<std::uint8_t*>(s.converted.data());
        const int made = capacity <= 0
                             ? 0
                             : swr_convert(s.converter, &out, capacity,
                                           const_cast<const std::uint8_t**>(frame->extended_data),
                                           frame->nb_samples);
        av_frame_unref(frame);
        if (made < 0) {
            s.finished = true;
            return false;
        }
        deliver(s.converted.data(), made, s.position);
        // Advances by what came out, not by the capacity, or the following frames would be placed
        // too late.
        s.position += made;
        return true;
    }
    s.finished = true;
    // The resampler keeps back a few samples for its filter; converting with no input at the
    // regular end brings them out, so the last moments of the track are not lost.
    if (step == MediaDecodeStep::end && s.converter) {
        const int capacity = swr_get_out_samples(s.converter, 0);
        if (capacity > 0) {
            s.converted.resize(static_cast<std::size_t>(capacity) *
                               static_cast<std::size_t>(s.outputChannels));
            auto* out = reinterpret_cast<std::uint8_t*>(s.converted.data());
            const int made = swr_convert(s.converter, &out, capacity, nullptr, 0);
            if (made > 0) {
                deliver(s.converted.data(), made, s.position);
                s.position += made;
            }
        }
    }
    return false;
}

// May return fewer than `maxFrames` before the end of the span only when the samples run out and
// no padding is asked for.
std::size_t AudioRangeReader::read(std::vector<float>& block, std::size_t maxFrames) {
    State& s = *m_state;
    block.clear();
    // A codec that was allocated but failed to open is caught by the channel count of 0.
    if (!s.codec || s.outputChannels == 0 || maxFrames == 0) return 0;
    const auto channels = static_cast<std::size_t>(s.outputChannels);
    const std::int64_t remaining = m_requested - m_delivered;
    if (remaining <= 0) return 0;
    const std::size_t wanted = static_cast<std::size_t>(
        std::min<std::int64_t>(remaining, static_cast<std::int64_t>(maxFrames)));
    while ((s.pending.size() - s.pendingRead) / channels < wanted) {
        if (!decodeMore() && s.finished) break;
        // Once the decoder has passed the span, nothing more belongs to it.
        if (s.position >= m_first + m_requested) break;
    }
    // Counted again, as the last decodeMore() may have queued samples and still returned false.
    std::size_t available = (s.pending.size() - s.pendingRead) / channels;
    // Pads just this block; later calls add their own silence until the whole span is delivered.
    if (available < wanted && s.finished && m_ending == Ending::padWithSilence) {
        s.pending.resize(s.pending.size() + (wanted - available) * channels, 0.0f);
        available = wanted;
    }
    const std::size_t frames = std::min(available, wanted);
    const auto begin = s.pending.begin() + static_cast<std::ptrdiff_t>(s.pendingRead);
    block.assign(begin, begin + static_cast<std::ptrdiff_t>(frames * channels));
    s.pendingRead += frames * channels;
    // Drops what was handed out once it outweighs what waits, so the buffer stays small.
    if (s.pendingRead > 0 && s.pendingRead * 2 >= s.pending.size()) {
        s.pending.erase(s.pending.begin(),
                        s.pending.begin() + static_cast<std::ptrdiff_t>(s.pendingRead));
        s.pendingRead = 0;
    }
    // The frames move from waiting to handed out, so the sum deliver() uses as its next position
    // stays the same.
    m_delivered += static_cast<std::int64_t>(frames);
    return frames;
}

}  // namespace vexelo

/*
 * Turns a recording's microphone track into a temporary lossless file for the recogniser, and
 * finds where sound starts in a media file. The isolating path picks the audio stream, decodes it
 * to 16 kHz mono, copies each clip's samples into one buffer and hands that to the FFmpeg writer.
 * Each copied range is noted as a piece, which ties a position in the new file to the clip and
 * track time it came from. A failure to read the recording reaches the caller, while a failed
 * write ends as an empty result with the file removed. The two start-time lookups stand apart and
 * turn exceptions into a zero or an empty result.
 */
#include "Vexelo/Subtitles/Transcription/SubtitleMicrophoneAudio.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Platform/MediaAudioDecoder.h"
#include "Vexelo/Platform/MediaFileError.h"
#include "Vexelo/Platform/MediaInput.h"

namespace vexelo {

namespace {

const Logger& microphoneLog() {
    static const Logger logger("SubtitleTranscriber");
    return logger;
}

// Seconds on the media file's own clock; streamTimeRange keeps `end` at or above `start`.
struct StreamTimeRange {
    double start = 0;
    double end = 0;
};

// An unset start is a sentinel rather than a time, so it has to be caught before the scaling. A
// start_time of 1024 in a 1/48000 time base gives about 0.021 s, and a time base that yields no
// finite number counts as 0.
double streamStart(const AVStream* stream) {
    if (stream->start_time == AV_NOPTS_VALUE) return 0;
    const double start = double(stream->start_time) * av_q2d(stream->time_base);
    return std::isfinite(start) ? start : 0;
}

// The stream's own duration counts in its time base, while the container's, used only as a
// fallback, counts in AV_TIME_BASE units. When neither is known the range is empty, and then no
// clip can overlap it.
StreamTimeRange streamTimeRange(const AVFormatContext* context, const AVStream* stream) {
    const double start = streamStart(stream);
    double length = 0;
    if (stream->duration != AV_NOPTS_VALUE)
        length = double(stream->duration) * av_q2d(stream->time_base);
    else if (context->duration != AV_NOPTS_VALUE)
        length = double(context->duration) / AV_TIME_BASE;
    return {start, start + std::max(0.0, std::isfinite(length) ? length : 0.0)};
}

// avformat_free_context does not close the file, so an exception between opening and closing
// relies on this to release it. After a normal close `pb` is already null and the step is skipped.
struct OutputContextFree {
    void operator()(AVFormatContext* context) const {
        if (context->pb) avio_closep(&context->pb);
        avformat_free_context(context);
    }
};
struct CodecContextFree {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

// FFmpeg reports errors as negative numbers; zero and positive results pass. `step` only names the
// failing stage in the message.
void checkWrite(int result, const char* step) {
    if (result < 0)
        throw MediaFileError(std::string("Writing the microphone audio failed (") + step +
                             "): " + mediaErrorText(result));
}

// The error_code overload keeps a missing or locked file from throwing, which matters because this
// also runs inside a catch block.
void removeQuietly(const std::filesystem::path& file) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
}

}  // namespace

std::filesystem::path temporaryMicrophoneAudioPath(const std::filesystem::path& folder) {
    return folder / ("vexel-mic-" + Uuid::random().uuidString() + ".m4a");
}

// The order is fixed by FFmpeg: open the encoder, describe the stream from it, open the file,
// write the header, then packets, then the trailer. An exception may leave a partial file on disk,
// which the caller has to remove.
void writeSpeechAudioFile(const std::filesystem::path& file,
                          const std::vector<std::int16_t>& samples) {
    const std::string path = file.string();
    AVFormatContext* rawOutput = nullptr;
    checkWrite(avformat_alloc_output_context2(&rawOutput, nullptr, "ipod", path.c_str()),
               "container");
    std::unique_ptr<AVFormatContext, OutputContextFree> output(rawOutput);

    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_ALAC);
    if (!codec) throw MediaFileError("No Apple Lossless encoder is available.");
    std::unique_ptr<AVCodecContext, CodecContextFree> encoder(avcodec_alloc_context3(codec));
    // Planar 16-bit with a single channel means the first plane holds all the samples in a row, so
    // a plain memcpy can fill a frame.
    encoder->sample_fmt = AV_SAMPLE_FMT_S16P;
    encoder->sample_rate = SpeechToTextEngine::sampleRate;
    av_channel_layout_default(&encoder->ch_layout, 1);
    encoder->time_base = {1, SpeechToTextEngine::sampleRate};
    // Must be set before the encoder opens, because that is when the codec's setup data is
    // produced for the container header.
    if (output->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    checkWrite(avcodec_open2(encoder.get(), codec, nullptr), "encoder");

    AVStream* stream = avformat_new_stream(output.get(), nullptr);
    if (!stream) throw MediaFileError("Writing the microphone audio failed (stream).");
    // Copied after opening, so the stream also receives the setup data the encoder has just made.
    checkWrite(avcodec_parameters_from_context(stream->codecpar, encoder.get()), "stream");
    // This is only a request: writing the header may replace the stream's time base, which is why
    // packets are rescaled afterwards.
    stream->time_base = encoder->time_base;
    // Opened by path alone, never as a protocol URL.
    checkWrite(avio_open(&output->pb, ("file:" + path).c_str(), AVIO_FLAG_WRITE), "open");
    checkWrite(avformat_write_header(output.get(), nullptr), "header");

    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    // Takes out every packet that is ready. EAGAIN means the encoder wants another frame and EOF
    // that it is fully flushed, so neither is an error. The interleaved write takes over the
    // packet's data and leaves it blank, so one packet serves the whole loop.
    const auto drain = [&] {
        while (true) {
            const int received = avcodec_receive_packet(encoder.get(), packet.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
            checkWrite(received, "encode");
            av_packet_rescale_ts(packet.get(), encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            checkWrite(av_interleaved_write_frame(output.get(), packet.get()), "write");
        }
    };

    // An encoder without this capability needs full frames to the end. With 10000 samples and
    // frames of 4096, the last 1808 samples go out either as a frame of 1808 or padded with 2288
    // zeros to 4096.
    const bool smallLastFrame = codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME;
    const auto frameSize =
        static_cast<std::size_t>(encoder->frame_size > 0 ? encoder->frame_size : 4096);
    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    for (std::size_t offset = 0; offset < samples.size(); offset += frameSize) {
        const std::size_t count = std::min(frameSize, samples.size() - offset);
        // These fields are set again on each round because the unref below resets the frame.
        frame->nb_samples = static_cast<int>(smallLastFrame ? count : frameSize);
        frame->format = encoder->sample_fmt;
        frame->sample_rate = encoder->sample_rate;
        checkWrite(av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout), "frame");
        checkWrite(av_frame_get_buffer(frame.get(), 0), "frame");
        // Cleared first, so the padding of a short last frame is silence and not leftover memory.
        std::memset(frame->data[0], 0, static_cast<std::size_t>(frame->nb_samples) * 2);
        std::memcpy(frame->data[0], samples.data() + offset, count * 2);
        // The encoder's time base is one sample, so the offset is the timestamp: 4096 stands for
        // 0.256 s.
        frame->pts = static_cast<std::int64_t>(offset);
        checkWrite(avcodec_send_frame(encoder.get(), frame.get()), "encode");
        av_frame_unref(frame.get());
        drain();
    }
    // A null frame starts the flush; without it, packets the encoder still holds would be lost.
    checkWrite(avcodec_send_frame(encoder.get(), nullptr), "encode");
    drain();
    checkWrite(av_write_trailer(output.get()), "trailer");
    // Closed here and not left to the deleter, which would ignore an error from writing out the
    // last buffered bytes.
    checkWrite(avio_closep(&output->pb), "close");
}

std::optional<IsolatedMicrophoneAudio> isolatedMicrophoneAudio(
    const TimelineProject& project, const std::vector<TimelineTrackClip>& clips,
    const std::filesystem::path& temporaryFolder, const std::stop_token& stop) {
    StreamTimeRange track;
    std::size_t index = 0;
    {
        MediaInput input(project.mediaURL);
        const std::vector<int> streams = input.audioStreams();
        // A recording names its microphone's track; only a movie without that name is read by
        // the tracks' places.
        std::optional<std::size_t> found;
        for (std::size_t i = 0; i < streams.size() && !found; ++i) {
            const AVDictionaryEntry* name = av_dict_get(
                input.context()->streams[streams[i]]->metadata, "handler_name", nullptr, 0);
            if (name && name->value && std::string_view(name->value) == "microphone") found = i;
        }
        if (!found) found = SubtitleTranscriber::microphoneTrackIndex(project, streams.size());
        if (!found) return std::nullopt;
        // A position among the audio streams, not the container's stream number: with audio
        // streams 1 and 2 and the microphone at 2, this is 1.
        index = *found;
        track = streamTimeRange(input.context(), input.context()->streams[streams[index]]);
    }
    const std::vector<std::int16_t> trackSamples =
        SpeechToTextEngine::readSpeechSamples(project.mediaURL, index, stop);

    constexpr double rate = SpeechToTextEngine::sampleRate;
    // Sample 0 lies at the track's start, so with a start of 0.5 s, track time 2.0 s is sample
    // 24000. Times outside the decoded audio land on its first or one-past-last sample.
    const auto sampleAt = [&](double trackTime) {
        const double position = std::round(std::max(0.0, trackTime - track.start) * rate);
        return std::min(trackSamples.size(), static_cast<std::size_t>(position));
    };

    IsolatedMicrophoneAudio audio;
    std::vector<std::int16_t> samples;
    if (clips.empty()) {
        samples = trackSamples;
        audio.startOffset = std::max(0.0, track.start);
    } else {
        audio.usesTimelineTiming = true;
        const auto gap = static_cast<std::size_t>(microphonePieceGap * rate);
        for (const TimelineTrackClip& clip : clips) {
            const double lower = std::max(track.start, clip.sourceStart);
            const double upper = std::min(clip.sourceEnd, track.end);
            if (!(upper > lower + 0.0001)) continue;
            const std::size_t begin = sampleAt(lower);
            const std::size_t end = sampleAt(upper);
            if (end <= begin) continue;
            // The gap goes in before the piece's offset is taken, so the offset points at the
            // clip's own audio. After a clip of 2 s, the next piece starts at (32000 + 8000) /
            // 16000 = 2.5 s.
            if (!samples.empty()) samples.insert(samples.end(), gap, 0);
            // The piece's end follows from the samples copied, so it stays right when the decoded
            // track is shorter than its stated duration.
            audio.pieces.push_back(
                {clip, double(samples.size()) / rate, lower, lower + double(end - begin) / rate});
            samples.insert(samples.end(), trackSamples.begin() + static_cast<std::ptrdiff_t>(begin),
                           trackSamples.begin() + static_cast<std::ptrdiff_t>(end));
        }
        if (audio.pieces.empty()) return std::nullopt;
    }
    // Checked before the file is created, so a stop noticed here leaves nothing to remove.
    if (stop.stop_requested()) throw SpeechToTextCancelled();

    audio.url = temporaryMicrophoneAudioPath(temporaryFolder);
    removeQuietly(audio.url);
    try {
        writeSpeechAudioFile(audio.url, samples);
    } catch (const std::exception& error) {
        microphoneLog().error("Microphone track export failed: {}", error.what());
        removeQuietly(audio.url);
        return std::nullopt;
    }
    microphoneLog().notice("Isolated microphone track {} using {} timing for transcription", index,
                           clips.empty() ? "raw track" : "edited timeline");
    return audio;
}

double sourceAudioStartOffset(const std::filesystem::path& movie) {
    try {
        MediaInput input(movie);
        const AVFormatContext* context = input.context();
        const AVStream* chosen = nullptr;
        for (unsigned i = 0; i < context->nb_streams && !chosen; ++i)
            if (context->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
                chosen = context->streams[i];
        for (unsigned i = 0; i < context->nb_streams && !chosen; ++i)
            if (context->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
                chosen = context->streams[i];
        if (!chosen) return 0;
        const double start = streamStart(chosen);
        return start >= 0 ? start : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

// Counts consecutive loud frames, carrying the count across blocks so a sound that spans two
// blocks is not missed. One quiet frame starts the count over, which keeps short clicks from being
// taken for the onset.
std::optional<double> detectSpeechOnset(const std::filesystem::path& file) {
    try {
        double position = 0;
        {
            MediaInput input(file);
            const std::vector<int> streams = input.audioStreams();
            if (streams.empty()) return std::nullopt;
            position = streamStart(input.context()->streams[streams.front()]);
        }
        MediaAudioDecoder decoder(file, 0);
        if (!decoder.start()) return std::nullopt;
        constexpr double loudLevel = 0.06;
        constexpr double loudSeconds = 0.15;
        constexpr double lead = 0.05;
        std::int64_t required = 7200;
        std::int64_t loudRun = 0;
        MediaAudioBlock block;
        while (decoder.read(block)) {
            const int rate = std::max(1, block.sampleRate);
            required = std::max<std::int64_t>(1, static_cast<std::int64_t>(rate * loudSeconds));
            const std::size_t channels = static_cast<std::size_t>(std::max(block.channels, 1));
            const std::size_t frames = block.samples.size() / channels;
            if (block.channels < 1) loudRun = 0;
            for (std::size_t i = 0; i < frames; ++i) {
                // The loudest channel decides, so speech on one side of a stereo track is enough.
                int peak = 0;
                for (std::size_t c = 0; c < channels; ++c)
                    peak = std::max(peak, std::abs(int(block.samples[i * channels + c])));
                // The limit is 0.06 * 32767 = 1966.02, so a peak of 1967 counts and 1966 resets
                // the run.
                loudRun = double(peak) / 32767.0 >= loudLevel ? loudRun + 1 : 0;
                // `i` is the run's last frame within this block. At 48 kHz, sound starting at 2.0
                // s completes 7200 frames near 2.15 s and gives about 2.10 s.
                if (loudRun >= required) return std::max(0.0, position + double(i) / rate - lead);
            }
            position += double(frames) / rate;
        }
        return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace vexelo

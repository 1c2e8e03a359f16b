/*
 * Opens a movie and gathers its length, its picture streams and its audio stream names from what
 * the demuxer knows after opening. When the caller asks for the samples' ends, samplesEndsOf()
 * then seeks near the end of each sound and picture track and reads packets from there. That pass
 * moves the demuxer's read position, so it runs last, once the stream descriptions have been
 * collected. Nothing is decoded in either pass.
 */
#include "Vexelo/Platform/MediaFileProbe.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "Vexelo/Platform/MediaInput.h"

namespace vexelo {

namespace {

// Both values stay empty until some track reports a time; picture tracks count towards both, sound
// tracks towards `all` only.
struct SamplesEnds {
    std::optional<double> all;
    std::optional<double> picture;
};

// A track's samples are in the demuxer's index, in decoding order, with their start times but
// not their lengths: each track is read from its last indexed sample on, and the packets read
// give where the samples end. A track whose last packet is not reached ends at its last start.
SamplesEnds samplesEndsOf(AVFormatContext* context) {
    // A hostile index could place a few samples far past the rest; the tail read is bounded all
    // the same.
    constexpr int packetsReadPerTrack = 4096;
    const double start =
        context->start_time != AV_NOPTS_VALUE ? double(context->start_time) / AV_TIME_BASE : 0;
    SamplesEnds ends;
    AVPacket* packet = av_packet_alloc();
    if (!packet) throw std::bad_alloc();
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        AVStream* stream = context->streams[i];
        const AVMediaType type = stream->codecpar->codec_type;
        if ((type != AVMEDIA_TYPE_AUDIO && type != AVMEDIA_TYPE_VIDEO) ||
            (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) || stream->time_base.den <= 0)
            continue;
        // Raises the ends to `seconds` if that is later. value_or(seconds) lets the first time
        // stand as it is, even a negative one, instead of comparing it with 0.
        const auto reached = [&](double seconds) {
            if (!std::isfinite(seconds)) return;
            ends.all = std::max(ends.all.value_or(seconds), seconds);
            if (type == AVMEDIA_TYPE_VIDEO)
                ends.picture = std::max(ends.picture.value_or(seconds), seconds);
        };
        const int entries = avformat_index_get_entries_count(stream);
        if (entries <= 0) continue;
        const AVIndexEntry* last = avformat_index_get_entry(stream, entries - 1);
        if (!last) continue;
        const double timeBase = av_q2d(stream->time_base);
        // Recorded before the seek, so a track that cannot be sought or read still ends at its
        // last indexed start.
        reached(double(last->timestamp) * timeBase);
        // BACKWARD lands at or before the timestamp, and ANY allows a sample that is not a key
        // frame, which is enough because packets are only measured.
        if (av_seek_frame(context, int(i), last->timestamp,
                          AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) < 0)
            continue;
        // The limit counts packets of every stream, as the tracks are interleaved.
        for (int read = 0; read < packetsReadPerTrack && av_read_frame(context, packet) >= 0;
             ++read) {
            if (packet->stream_index == int(i)) {
                const std::int64_t at = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
                double length = double(std::max<std::int64_t>(0, packet->duration)) * timeBase;
                // A fragment's reader leaves a picture's length out.
                if (length == 0 && type == AVMEDIA_TYPE_VIDEO && stream->avg_frame_rate.num > 0 &&
                    stream->avg_frame_rate.den > 0)
                    length = 1 / av_q2d(stream->avg_frame_rate);
                // Packets come in decoding order, so the last one read need not end last; the
                // maximum settles it. In a 1/90000 time base, a packet at 90000 lasting 3000 ends
                // at about 1.033 s.
                if (at != AV_NOPTS_VALUE) reached(double(at) * timeBase + length);
            }
            av_packet_unref(packet);
        }
    }
    av_packet_free(&packet);
    const auto fromStart = [start](std::optional<double>& end) {
        // Times so far are on the file's own clock. With a movie start of 0.5 s, an end at 10.5
        // becomes 10; an end before the start becomes 0.
        if (end) end = std::max(0.0, *end - start);
    };
    fromStart(ends.all);
    fromStart(ends.picture);
    return ends;
}

}  // namespace

MediaFileInfo probeMediaFile(const std::filesystem::path& file, MediaProbeReach reach) {
    const MediaInput input(file);
    AVFormatContext* context = input.context();
    MediaFileInfo info;
    if (context->duration != AV_NOPTS_VALUE) {
        info.duration = static_cast<double>(context->duration) / AV_TIME_BASE;
    }
    std::optional<double> longestStream;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        const AVCodecParameters* parameters = stream->codecpar;
        if (stream->duration != AV_NOPTS_VALUE && stream->time_base.den != 0) {
            const double seconds =
                static_cast<double>(stream->duration) * av_q2d(stream->time_base);
            longestStream = std::max(longestStream.value_or(seconds), seconds);
        }
        if (parameters->codec_type == AVMEDIA_TYPE_AUDIO) {
            ++info.audioStreamCount;
            const AVDictionaryEntry* name =
                av_dict_get(stream->metadata, "handler_name", nullptr, 0);
            // An unnamed stream still adds an entry, which keeps the names in step with
            // audioStreamCount.
            info.audioStreamNames.emplace_back(name && name->value ? name->value : "");
        } else if (parameters->codec_type == AVMEDIA_TYPE_VIDEO &&
                   !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            MediaVideoStreamInfo video{parameters->width, parameters->height};
            // The average rate wins when its numerator is positive, otherwise r_frame_rate is
            // tried. 30000/1001 gives about 29.97; a rate without a positive numerator and
            // denominator leaves the field empty.
            const AVRational rate =
                stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
            if (rate.num > 0 && rate.den > 0) video.nominalFrameRate = av_q2d(rate);
            if (const auto* matrix = reinterpret_cast<const std::int32_t*>(
                    av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr))) {
                const double degrees = av_display_rotation_get(matrix);
                if (std::isfinite(degrees)) video.rotationDegrees = degrees;
            }
            info.videoStreams.push_back(video);
        }
    }
    // The container's own duration has priority; the longest stream's stands in only when it is
    // absent, and both may be.
    if (!info.duration) info.duration = longestStream;
    if (reach == MediaProbeReach::samplesEnd) {
        const SamplesEnds ends = samplesEndsOf(context);
        info.samplesEnd = ends.all;
        info.pictureSamplesEnd = ends.picture;
    }
    return info;
}

}  // namespace vexelo

#include "Vexelo/Platform/MediaFileProbe.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Vexelo/Platform/MediaInput.h"

namespace vexelo {

MediaFileInfo probeMediaFile(const std::filesystem::path& file) {
    const MediaInput input(file);
    const AVFormatContext* context = input.context();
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
            info.audioStreamNames.emplace_back(name && name->value ? name->value : "");
        } else if (parameters->codec_type == AVMEDIA_TYPE_VIDEO &&
                   !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            MediaVideoStreamInfo video{parameters->width, parameters->height};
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
    if (!info.duration) info.duration = longestStream;
    return info;
}

}  // namespace vexelo

#include "Vexelo/Platform/MediaFileProbe.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>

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
        } else if (parameters->codec_type == AVMEDIA_TYPE_VIDEO &&
                   !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            info.videoStreams.push_back({parameters->width, parameters->height});
        }
    }
    if (!info.duration) info.duration = longestStream;
    return info;
}

}  // namespace vexelo

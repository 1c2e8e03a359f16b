/*
 * Reads packets up to the first video one at ten seconds or later and divides the number of gaps
 * between the frames by the time they span; anything thrown on the way ends as no rate.
 */
#include "Vexelo/Editor/Playback/Media/SourceFrameRate.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "Vexelo/Platform/MediaInput.h"

namespace vexelo {

std::optional<double> measureSourceFrameRate(const std::filesystem::path& file) {
    constexpr double measuredSeconds = 10;
    try {
        MediaInput input(file);
        AVFormatContext* context = input.context();
        const int stream = av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (stream < 0) return std::nullopt;
        const AVRational timeBase = context->streams[stream]->time_base;
        std::vector<double> times;
        AVPacket* packet = av_packet_alloc();
        while (av_read_frame(context, packet) >= 0) {
            // Packets without a presentation time cannot be placed and are left out of the count.
            if (packet->stream_index == stream && packet->pts != AV_NOPTS_VALUE) {
                const double t = packet->pts * av_q2d(timeBase);
                if (std::isfinite(t)) {
                    if (t >= measuredSeconds) {
                        av_packet_unref(packet);
                        break;
                    }
                    times.push_back(t);
                }
            }
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        if (times.size() < 2) return std::nullopt;
        // Packets come in decoding order, which can differ from presentation order, so the first
        // and last times are known only after sorting.
        std::sort(times.begin(), times.end());
        const double span = times.back() - times.front();
        if (!(span > 0) || !std::isfinite(span)) return std::nullopt;
        // n times enclose n - 1 gaps: 300 frames from 0 to 9.9667 s give 299 / 9.9667, about 30.
        return static_cast<double>(times.size() - 1) / span;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace vexelo

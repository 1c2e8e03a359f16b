#pragma once

// The editor store's media reading on FFmpeg: what the application hands the store.

#include "Vexelo/TimelineEditor/Store/TimelineMediaAssets.h"

namespace vexelo {

class FFmpegTimelineMediaAssets final : public TimelineMediaAssets {
public:
    TimelineMediaAsset loadAsset(const std::filesystem::path& file) override;
    std::unique_ptr<AudioSampleBufferReader> openAudioTrack(const std::filesystem::path& file,
                                                            std::size_t audioTrackIndex) override;
};

}  // namespace vexelo

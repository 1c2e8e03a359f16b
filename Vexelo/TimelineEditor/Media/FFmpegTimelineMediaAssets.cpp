/*
 * Answers the timeline's media questions by probing a file for its duration and tracks and by
 * opening one audio track for reading, turning MediaFileError into TimelineMediaAssetError on both
 * paths.
 */
#include "Vexelo/TimelineEditor/Media/FFmpegTimelineMediaAssets.h"

#include <utility>

#include "Vexelo/Audio/Processing/AudioProcessor.h"
#include "Vexelo/Platform/MediaFileError.h"
#include "Vexelo/Platform/MediaFileProbe.h"

namespace vexelo {

TimelineMediaAsset FFmpegTimelineMediaAssets::loadAsset(const std::filesystem::path& file) {
    MediaFileInfo info;
    // Only MediaFileError is translated; other exceptions pass through unchanged.
    try {
        info = probeMediaFile(file);
    } catch (const MediaFileError& error) {
        throw TimelineMediaAssetError(error.what());
    }
    TimelineMediaAsset asset;
    // When the probe finds no duration, the asset keeps its default one.
    if (info.duration) asset.duration = *info.duration;
    for (const MediaVideoStreamInfo& stream : info.videoStreams)
        asset.videoTracks.push_back(
            {static_cast<double>(stream.width), static_cast<double>(stream.height)});
    asset.audioTrackCount = info.audioStreamCount;
    asset.audioTrackNames = std::move(info.audioStreamNames);
    return asset;
}

std::unique_ptr<AudioSampleBufferReader> FFmpegTimelineMediaAssets::openAudioTrack(
    const std::filesystem::path& file, std::size_t audioTrackIndex) {
    // The catch covers opening only: an error raised later, while the returned reader is in use,
    // is not translated here.
    try {
        // The waveform reader of the audio processing, so the store and the exporter's side
        // read tracks for peaks the same way.
        return AudioProcessor::openWaveformReader({file, audioTrackIndex});
    } catch (const MediaFileError& error) {
        throw TimelineMediaAssetError(error.what());
    }
}

}  // namespace vexelo

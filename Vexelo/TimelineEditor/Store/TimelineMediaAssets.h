#pragma once

// How the editor store reads movies: their duration, video tracks and audio tracks, and the
// decoded samples of one audio track. The store knows only this interface; the application
// gives it the FFmpeg-backed one, tests may give it their own.

#include <cstddef>
#include <filesystem>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Vexelo/Model/AudioWaveformData.h"

namespace vexelo {

// A movie that cannot be opened or read; the message says which file and why.
class TimelineMediaAssetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TimelineMediaVideoTrack {
    // As stored in the track, before any rotation it asks for.
    double naturalWidth = 0;
    double naturalHeight = 0;
};

struct TimelineMediaAsset {
    // Seconds; not a number when the file does not say.
    double duration = std::numeric_limits<double>::quiet_NaN();
    std::vector<TimelineMediaVideoTrack> videoTracks;
    std::size_t audioTrackCount = 0;
    // Per audio track in order, the name the file gives it (empty for none).
    std::vector<std::string> audioTrackNames;
};

class TimelineMediaAssets {
public:
    virtual ~TimelineMediaAssets() = default;

    // Throws TimelineMediaAssetError when the file cannot be read as a movie.
    virtual TimelineMediaAsset loadAsset(const std::filesystem::path& file) = 0;

    // A reader of the file's audio track `audioTrackIndex` (counting audio tracks only, from 0).
    // Throws TimelineMediaAssetError when the file cannot be opened or has no such track.
    virtual std::unique_ptr<AudioSampleBufferReader> openAudioTrack(
        const std::filesystem::path& file, std::size_t audioTrackIndex) = 0;
};

}  // namespace vexelo

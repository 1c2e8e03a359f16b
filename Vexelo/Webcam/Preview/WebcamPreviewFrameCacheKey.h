#pragma once

// The identity of one processed camera frame of the preview: everything that makes a processed
// frame differ apart from its time (the signature), plus the source frame it was made from.
// Frames are found only under an identical key, so any change of a setting, of the pixel size or
// of the frame rate misses, and a NaN setting never matches.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Vexelo/Model/TimelineWebcam.h"
#include "Vexelo/Webcam/Processing/WebcamSegmentationProcessor.h"

namespace vexelo {

class Hasher;

struct WebcamPreviewFrameCacheSignature {
    // Identity of the camera recording.
    std::string sourceID;
    TimelineWebcamBackgroundMode mode = TimelineWebcamBackgroundMode::normal;
    TimelineWebcamMatteMethod matteMethod = TimelineWebcamMatteMethod::personSegmentation;
    TimelineGreenScreenSettings greenScreenSettings;
    TimelineWebcamColorCorrectionSettings colorCorrectionSettings;
    WebcamSegmentationQuality quality = WebcamSegmentationQuality::preview;
    int width = 0;
    int height = 0;
    int frameDurationMillis = 0;
    // Raising it makes every older key unequal.
    int matteSettingsVersion = 1;

    bool operator==(const WebcamPreviewFrameCacheSignature&) const = default;
    void hashInto(Hasher& h) const;
};

struct WebcamPreviewFrameCacheKey {
    WebcamPreviewFrameCacheSignature signature;
    // Source time divided by the frame duration, rounded.
    std::int64_t sourceFrameBucket = 0;

    bool operator==(const WebcamPreviewFrameCacheKey&) const = default;
    void hashInto(Hasher& h) const;
};

// What the live view and its prewarm know when they name a frame.
struct WebcamPreviewFrameCacheKeyInputs {
    // None gives "webcam-unknown".
    std::optional<std::string> sourceID;
    // None counts as `normal`.
    std::optional<TimelineWebcamBackgroundMode> mode;
    TimelineWebcamMatteMethod matteMethod = TimelineWebcamMatteMethod::personSegmentation;
    TimelineGreenScreenSettings greenScreenSettings;
    TimelineWebcamColorCorrectionSettings colorCorrectionSettings;
    // Pixels; rounded half away from zero, at least 1.
    double targetPixelWidth = 0;
    double targetPixelHeight = 0;
    // Seconds per frame.
    double frameDuration = 1.0 / 30;
};

// The key of the frame at source time `sourceTime` (seconds); a time that is not finite falls in
// bucket 0.
WebcamPreviewFrameCacheKey makeWebcamPreviewFrameCacheKey(
    const WebcamPreviewFrameCacheKeyInputs& inputs, double sourceTime);

}  // namespace vexelo

template <>
struct std::hash<vexelo::WebcamPreviewFrameCacheKey> {
    std::size_t operator()(const vexelo::WebcamPreviewFrameCacheKey& key) const;
};

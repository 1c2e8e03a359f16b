/*
 * Builds the cache key of a processed preview frame from the current settings and a source time,
 * and hashes it for the coordinator's maps. Inputs are first brought to whole pixels, whole
 * milliseconds and a whole frame number, so tiny differences in size or time still lead to the
 * same key.
 */
#include "Vexelo/Webcam/Preview/WebcamPreviewFrameCacheKey.h"

#include <algorithm>
#include <cmath>

#include "Vexelo/Foundation/Hashing.h"

namespace vexelo {

// The hash only narrows the search and operator== decides a match. Fields hashed here must
// therefore also take part in equality, or equal keys could hash differently.
void WebcamPreviewFrameCacheSignature::hashInto(Hasher& h) const {
    h.combine(sourceID);
    h.combine(rawValue(mode));
    h.combine(rawValue(matteMethod));
    const TimelineRGBAColor& key = greenScreenSettings.keyColor;
    for (double value :
         {key.r, key.g, key.b, key.a, greenScreenSettings.strength, greenScreenSettings.tolerance,
          greenScreenSettings.edgeSoftness, greenScreenSettings.spillReduction,
          colorCorrectionSettings.brightness, colorCorrectionSettings.contrast,
          colorCorrectionSettings.saturation, colorCorrectionSettings.temperature})
        h.combine(value);
    h.combine(quality);
    h.combine(width);
    h.combine(height);
    h.combine(frameDurationMillis);
    h.combine(matteSettingsVersion);
}

void WebcamPreviewFrameCacheKey::hashInto(Hasher& h) const {
    signature.hashInto(h);
    h.combine(sourceFrameBucket);
}

namespace {

// Rounds half away from zero into an int, saturating, so a huge size cannot overflow.
int roundedPixelCount(double value) {
    // A size that is not finite becomes 0 and is then raised to 1; 639.5 gives 640.
    const double rounded = std::isfinite(value) ? std::round(value) : 0.0;
    return static_cast<int>(std::clamp(rounded, 1.0, 1.0e9));
}

}  // namespace

WebcamPreviewFrameCacheKey makeWebcamPreviewFrameCacheKey(
    const WebcamPreviewFrameCacheKeyInputs& inputs, double sourceTime) {
    WebcamPreviewFrameCacheKey key;
    WebcamPreviewFrameCacheSignature& signature = key.signature;
    signature.sourceID = inputs.sourceID.value_or("webcam-unknown");
    signature.mode = inputs.mode.value_or(TimelineWebcamBackgroundMode::normal);
    signature.matteMethod = inputs.matteMethod;
    signature.greenScreenSettings = inputs.greenScreenSettings;
    signature.colorCorrectionSettings = inputs.colorCorrectionSettings;
    signature.quality = WebcamSegmentationQuality::preview;
    signature.width = roundedPixelCount(inputs.targetPixelWidth);
    signature.height = roundedPixelCount(inputs.targetPixelHeight);
    // A frame duration of 1/30 s gives 33.
    signature.frameDurationMillis = static_cast<int>(std::round(inputs.frameDuration * 1000));
    signature.matteSettingsVersion = 1;
    const double bucket = sourceTime / inputs.frameDuration;
    // Times within half a frame of the same multiple share a bucket: at 1/30 s, 1.01 s gives 30.3
    // and so bucket 30. The clamp stays inside the 64-bit range, and a zero frame duration ends in
    // bucket 0.
    key.sourceFrameBucket =
        std::isfinite(bucket) ? std::llround(std::clamp(bucket, -9.0e18, 9.0e18)) : 0;
    return key;
}

}  // namespace vexelo

// Specialised in std so that unordered_map takes the key without a hasher argument.
std::size_t std::hash<vexelo::WebcamPreviewFrameCacheKey>::operator()(
    const vexelo::WebcamPreviewFrameCacheKey& key) const {
    return vexelo::hashValue(key);
}

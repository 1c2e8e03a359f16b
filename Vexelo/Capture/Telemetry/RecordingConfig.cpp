#include "Vexelo/Capture/Telemetry/RecordingConfig.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vexelo {

namespace {

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

std::optional<RecordingWebcamResolution> webcamResolutionFromDimensions(std::int32_t width,
                                                                        std::int32_t height) {
    const std::int32_t longSide = std::max(width, height);
    const std::int32_t shortSide = std::min(width, height);
    if (longSide == 1280 && shortSide == 720) return RecordingWebcamResolution::p720;
    if (longSide == 1920 && shortSide == 1080) return RecordingWebcamResolution::p1080;
    if ((longSide == 3840 || longSide == 4096) && shortSide == 2160)
        return RecordingWebcamResolution::p4k;
    return std::nullopt;
}

std::string_view displayLabel(RecordingWebcamResolution resolution) {
    switch (resolution) {
        case RecordingWebcamResolution::automatic:
            return "Auto";
        case RecordingWebcamResolution::p720:
            return "720p";
        case RecordingWebcamResolution::p1080:
            return "1080p";
        case RecordingWebcamResolution::p4k:
            return "4K";
    }
    return {};
}

std::string_view displayLabel(RecordingWebcamShape shape) {
    switch (shape) {
        case RecordingWebcamShape::square:
            return "Square";
        case RecordingWebcamShape::circle:
            return "Circle";
        case RecordingWebcamShape::roundedRect:
            return "Rounded";
    }
    return {};
}

double bitRateFactor(const RecordingEncodingQuality& quality) {
    using Q = RecordingEncodingQuality;
    // The constant-rate factor of a custom quality plays no part in the bit rate.
    return std::visit(
        Overloaded{[](const Q::custom&) { return 5.0; },
                   [](const Q::codeOptimized&) { return 8.0; },
                   [](const Q::balanced&) { return 5.0; }, [](const Q::maxQuality&) { return 8.0; },
                   [](const Q::smallFile&) { return 2.5; }},
        quality.value);
}

std::int64_t videoAverageBitRate(std::int64_t width, std::int64_t height,
                                 const RecordingConfig& config) {
    const double bitsPerSecond = static_cast<double>(width) * static_cast<double>(height) *
                                 bitRateFactor(config.quality) *
                                 static_cast<double>(config.frameRate) / 30.0;
    if (std::isnan(bitsPerSecond)) return 0;
    // 2^63 is the first double past the range; anything from there on is the range's end.
    constexpr double limit = 9223372036854775808.0;
    if (bitsPerSecond >= limit) return std::numeric_limits<std::int64_t>::max();
    if (bitsPerSecond <= -limit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(bitsPerSecond);
}

}  // namespace vexelo

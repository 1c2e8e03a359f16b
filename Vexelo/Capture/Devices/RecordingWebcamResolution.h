#pragma once

// RecordingConfig.WebcamResolution: the preferred camera resolution of a recording, and the
// resolution a camera format stands for. Kept here until the recording configuration carries it.

#include <cstdint>
#include <optional>

#include "Vexelo/Foundation/Enum.h"

namespace vexelo {

enum class RecordingWebcamResolution { automatic, p720, p1080, p4k };

template <>
struct EnumTraits<RecordingWebcamResolution> {
    static constexpr std::string_view name = "WebcamResolution";
    static constexpr EnumCase<RecordingWebcamResolution> cases[] = {
        {RecordingWebcamResolution::automatic, "auto"},
        {RecordingWebcamResolution::p720, "p720"},
        {RecordingWebcamResolution::p1080, "p1080"},
        {RecordingWebcamResolution::p4k, "p4k"},
    };
};

// Classifies a format by its long and short side, so portrait and landscape agree; never auto.
constexpr std::optional<RecordingWebcamResolution> webcamResolutionFromDimensions(
    std::int32_t width, std::int32_t height) {
    const std::int32_t longSide = width > height ? width : height;
    const std::int32_t shortSide = width > height ? height : width;
    if (longSide == 1280 && shortSide == 720) return RecordingWebcamResolution::p720;
    if (longSide == 1920 && shortSide == 1080) return RecordingWebcamResolution::p1080;
    if ((longSide == 3840 || longSide == 4096) && shortSide == 2160)
        return RecordingWebcamResolution::p4k;
    return std::nullopt;
}

}  // namespace vexelo

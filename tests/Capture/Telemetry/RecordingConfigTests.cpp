/*
 * Checks the recording configuration's conversions with tables of inputs: webcam dimensions to a
 * resolution, raw strings to enum values and back, and frame size, rate and quality to an average
 * bit rate.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Vexelo/Capture/Telemetry/RecordingConfig.h"

namespace vexelo {
namespace {

using Resolution = RecordingConfig::WebcamResolution;

// Both sides must match a known size, in either orientation. A matching long side is not enough,
// so 1280 by 800 gives nothing, and negative sizes are not made positive first.
TEST(RecordingConfig, WebcamResolutionFromDimensions) {
    struct Case {
        const char* name;
        std::int32_t width, height;
        std::optional<Resolution> expected;
    };
    const Case cases[] = {
        {"720p", 1280, 720, Resolution::p720},
        {"720p portrait", 720, 1280, Resolution::p720},
        {"1080p", 1920, 1080, Resolution::p1080},
        {"1080p portrait", 1080, 1920, Resolution::p1080},
        {"DCI 4K", 4096, 2160, Resolution::p4k},
        {"UHD 4K", 3840, 2160, Resolution::p4k},
        {"UHD 4K portrait", 2160, 3840, Resolution::p4k},
        {"1440p", 2560, 1440, std::nullopt},
        {"16:10 720", 1280, 800, std::nullopt},
        {"16:10 1080", 1920, 1200, std::nullopt},
        {"negative", -1280, -720, std::nullopt},
        {"zero", 0, 0, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(webcamResolutionFromDimensions(c.width, c.height), c.expected) << c.name;
}

// Raw strings are matched whole and with their case; a miss gives an empty result, not a default.
TEST(RecordingConfig, RawValuesMatchExactly) {
    EXPECT_EQ(enumFromRawValue<RecordingConfig::WebcamShape>("roundedRect"),
              RecordingConfig::WebcamShape::roundedRect);
    EXPECT_FALSE(enumFromRawValue<RecordingConfig::WebcamShape>("RoundedRect"));
    EXPECT_FALSE(enumFromRawValue<RecordingConfig::WebcamShape>("rounded"));
    EXPECT_EQ(enumFromRawValue<RecordingConfig::AudioInputMode>("both"),
              RecordingConfig::AudioInputMode::both);
    EXPECT_FALSE(enumFromRawValue<RecordingConfig::AudioInputMode>(""));
    // The raw value differs from the enumerator's name here, so the two cannot be swapped in
    // stored text.
    EXPECT_EQ(enumFromRawValue<Resolution>("auto"), Resolution::automatic);
    EXPECT_EQ(rawValue(Resolution::automatic), "auto");
    EXPECT_EQ(allCases<Resolution>(),
              (std::vector<Resolution>{Resolution::automatic, Resolution::p720, Resolution::p1080,
                                       Resolution::p4k}));
    EXPECT_EQ(displayLabel(Resolution::p4k), "4K");
    EXPECT_EQ(displayLabel(RecordingConfig::WebcamShape::roundedRect), "Rounded");
}

// The expected rates are width times height times frame rate times a share set by the quality:
// 1/12 for small file, 1/6 for balanced and custom, 4/15 for code optimised and max quality. For
// 1280 by 720 at 60 that is 55,296,000 / 12 = 4,608,000. A single pixel at one frame comes to less
// than one bit and gives 0.
TEST(RecordingConfig, VideoAverageBitRate) {
    using Q = RecordingConfig::EncodingQuality;
    struct Case {
        const char* name;
        std::int64_t width, height, frameRate;
        Q quality;
        std::int64_t expected;
    };
    // Used as a width and height, it makes the product overflow 64 bits, and the result must then
    // stop at the end of the range on the side of its sign.
    const std::int64_t max = std::numeric_limits<std::int64_t>::max();
    const Case cases[] = {
        {"1080p30 code optimised", 1920, 1080, 30, Q{Q::codeOptimized{}}, 16'588'800},
        {"720p60 small file", 1280, 720, 60, Q{Q::smallFile{}}, 4'608'000},
        {"custom ignores its factor", 1280, 720, 30, Q{Q::custom{18}}, 4'608'000},
        {"balanced", 1000, 1000, 30, Q{Q::balanced{}}, 5'000'000},
        {"max quality", 1000, 1000, 15, Q{Q::maxQuality{}}, 4'000'000},
        {"truncated, not rounded", 1, 1, 1, Q{Q::smallFile{}}, 0},
        {"beyond the range stops at its end", max, max, 60, Q{Q::maxQuality{}}, max},
        {"negative beyond the range", max, -max, 60, Q{Q::maxQuality{}},
         std::numeric_limits<std::int64_t>::min()},
    };
    for (const auto& c : cases) {
        RecordingConfig config;
        config.frameRate = c.frameRate;
        config.quality = c.quality;
        EXPECT_EQ(videoAverageBitRate(c.width, c.height, config), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace vexelo

/*
 * Checks how a performance mode is resolved from the machine's state and what the result does to
 * preview pacing and recording settings. The first test feeds a chosen mode, a low power flag and
 * a thermal state through the resolver, then passes the resolved mode on to the preview interval.
 * The second hands the same inputs to the settings adjustment, which returns a new config.
 */
#include <gtest/gtest.h>

#include "Vexelo/Capture/Engine/PerformanceMode.h"

namespace vexelo {
namespace {

TEST(PerformanceMode, ResolvesAutomaticFromTheMachineState) {
    using M = PerformanceMode;
    using T = ProcessThermalState;
    // Only the automatic mode reacts to the machine: a fair thermal state still gives high
    // quality, while a serious one or low power mode alone gives low power. An explicit choice is
    // returned unchanged, even at critical.
    const struct {
        const char* name;
        M mode;
        bool lowPower;
        T thermal;
        M resolved;
        double interval;
    } rows[] = {
        {"automatic, fair", M::automatic, false, T::fair, M::highQuality, 1.0 / 60.0},
        {"automatic, serious", M::automatic, false, T::serious, M::lowPower, 1.0 / 15.0},
        {"automatic, low power mode", M::automatic, true, T::nominal, M::lowPower, 1.0 / 15.0},
        {"balanced stays under critical", M::balanced, false, T::critical, M::balanced, 1.0 / 30.0},
        {"high quality stays under low power", M::highQuality, true, T::critical, M::highQuality,
         1.0 / 60.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const M resolved = resolvedPerformanceMode(row.mode, row.lowPower, row.thermal);
        EXPECT_EQ(resolved, row.resolved);
        // The comparison is exact, so the function must yield the same double as 1.0 / 60.0, not
        // merely a close one.
        EXPECT_EQ(previewMinimumInterval(resolved), row.interval);
    }
    EXPECT_EQ(rawValue(M::lowPower), "lowPower");
}

TEST(PerformanceMode, CapsTheSettingsOfConstrainedModes) {
    // Starts above each cap, so a lowered value can be told from one left alone.
    RecordingConfig config;
    config.frameRate = 60;
    config.captureRetina = true;
    config.quality.value = RecordingEncodingQuality::maxQuality{};

    const RecordingConfig low = adjustCaptureSettings(PerformanceMode::automatic, config, true,
                                                      ProcessThermalState::nominal);
    EXPECT_EQ(low.frameRate, 30);
    EXPECT_FALSE(low.captureRetina);
    EXPECT_TRUE(std::holds_alternative<RecordingEncodingQuality::balanced>(low.quality.value));

    const RecordingConfig balanced = adjustCaptureSettings(PerformanceMode::balanced, config, false,
                                                           ProcessThermalState::nominal);
    // Balanced lowers the frame rate like low power but keeps retina capture.
    EXPECT_EQ(balanced.frameRate, 30);
    EXPECT_TRUE(balanced.captureRetina);
    EXPECT_TRUE(
        std::holds_alternative<RecordingEncodingQuality::codeOptimized>(balanced.quality.value));

    const RecordingConfig high =
        adjustCaptureSettings(PerformanceMode::automatic, config, false, ProcessThermalState::fair);
    EXPECT_EQ(high.frameRate, 60);
    EXPECT_TRUE(std::holds_alternative<RecordingEncodingQuality::maxQuality>(high.quality.value));
}

}  // namespace
}  // namespace vexelo

/*
 * Checks how a chosen performance mode, together with the power and heat state of the machine,
 * becomes limits on recording, export and preview. `resolved` settles the mode, the two adjust
 * functions cap settings for it, and `policy` gives the preview budget; these are plain functions
 * and are tested mostly with tables of named rows. PerformancePolicyStore adds state: it reads a
 * PowerStateSource, keeps the selected mode and tells its subscribers of changes. Its main test is
 * one sequence in which each step starts from the state the step before it left, so the steps
 * cannot be reordered.
 */
#include <gtest/gtest.h>

#include <variant>

#include "Vexelo/Automation/Import/PerformancePolicyStore.h"
#include "Vexelo/Automation/Planning/PerformancePolicy.h"
#include "Vexelo/Capture/Telemetry/RecordingConfig.h"
#include "Vexelo/Model/TimelineExportSettings.h"

namespace vexelo {
namespace performance_policy_tests {

using Quality = RecordingEncodingQuality;
using Preset = TimelineExportResolutionPreset;
constexpr auto automatic = PerformanceMode::automatic;
constexpr auto highQuality = PerformanceMode::highQuality;
constexpr auto balanced = PerformanceMode::balanced;
constexpr auto lowPower = PerformanceMode::lowPower;

// The machine's state as the tests set it.
class SetPowerState final : public PowerStateSource {
public:
    bool isLowPowerModeEnabled() override { return lowPowerMode; }
    ThermalState thermalState() override { return thermal; }
    // Setting the fields below tells nobody. A test sets them first and then calls this, so two
    // changed fields can arrive as one notification.
    void announce() { notifyChange(); }

    bool lowPowerMode = false;
    ThermalState thermal = ThermalState::nominal;
};

// Only automatic looks at the machine; a mode picked by hand stands even under critical heat. For
// automatic, either signal is enough for low power: Low Power Mode with nominal heat, or heat from
// serious up with Low Power Mode off. Fair heat does not count as pressure.
TEST(PerformancePolicyTests, ResolvedModeUnderEveryPowerAndThermalState) {
    struct Row {
        const char* name;
        PerformanceMode selected;
        bool lowPowerMode;
        ThermalState thermal;
        PerformanceMode expected;
    };
    const Row rows[] = {
        {"automatic, calm", automatic, false, ThermalState::nominal, highQuality},
        {"automatic, fair stays high quality", automatic, false, ThermalState::fair, highQuality},
        {"automatic, serious", automatic, false, ThermalState::serious, lowPower},
        {"automatic, critical", automatic, false, ThermalState::critical, lowPower},
        {"automatic, low power mode", automatic, true, ThermalState::nominal, lowPower},
        {"high quality ignores pressure", highQuality, true, ThermalState::critical, highQuality},
        {"balanced ignores pressure", balanced, true, ThermalState::serious, balanced},
        {"low power without pressure", lowPower, false, ThermalState::nominal, lowPower},
    };
    for (const Row& row : rows)
        EXPECT_EQ(resolved(row.selected, row.lowPowerMode, row.thermal), row.expected) << row.name;
    // Balanced is never chosen automatically, and automatic never resolves to itself.
    for (bool lowPowerMode : {false, true})
        for (ThermalState thermal : allCases<ThermalState>()) {
            // Runs through all pairs of the two signals, including both at once, which the table
            // tries only for modes picked by hand.
            const PerformanceMode mode = resolved(automatic, lowPowerMode, thermal);
            EXPECT_NE(mode, balanced);
            EXPECT_NE(mode, automatic);
        }
}

// The frame rate is a ceiling: under balanced and low power 60 becomes 30, while 24 stays 24.
// Balanced lowers only max quality, to code optimized, and keeps Retina. Low power also turns
// Retina off and lowers both max quality and code optimized to the balanced quality. Small file is
// never raised.
TEST(PerformancePolicyTests, CaptureSettingsCaps) {
    struct Row {
        const char* name;
        PerformanceMode selected;
        bool lowPowerMode;
        std::int64_t frameRate;
        Quality quality;
        std::int64_t expectedFrameRate;
        bool expectedRetina;
        std::size_t expectedQualityIndex;
    };
    // Compares which alternative the quality holds and not the value inside it; that is why the
    // custom quality, which carries a number, has its own check below.
    const auto index = [](const Quality& q) { return q.value.index(); };
    const Row rows[] = {
        {"high quality keeps 60 and max quality",
         highQuality,
         false,
         60,
         {Quality::maxQuality{}},
         60,
         true,
         index({Quality::maxQuality{}})},
        {"balanced lowers 60 and max quality",
         balanced,
         false,
         60,
         {Quality::maxQuality{}},
         30,
         true,
         index({Quality::codeOptimized{}})},
        {"balanced keeps code optimized",
         balanced,
         false,
         60,
         {Quality::codeOptimized{}},
         30,
         true,
         index({Quality::codeOptimized{}})},
        {"balanced keeps small file",
         balanced,
         false,
         24,
         {Quality::smallFile{}},
         24,
         true,
         index({Quality::smallFile{}})},
        {"low power: max quality to balanced",
         lowPower,
         false,
         60,
         {Quality::maxQuality{}},
         30,
         false,
         index({Quality::balanced{}})},
        {"low power: code optimized to balanced",
         lowPower,
         false,
         24,
         {Quality::codeOptimized{}},
         24,
         false,
         index({Quality::balanced{}})},
        {"low power keeps small file",
         lowPower,
         false,
         30,
         {Quality::smallFile{}},
         30,
         false,
         index({Quality::smallFile{}})},
        {"automatic under pressure caps like low power",
         automatic,
         true,
         60,
         {Quality::maxQuality{}},
         30,
         false,
         index({Quality::balanced{}})},
        {"automatic without pressure keeps all",
         automatic,
         false,
         60,
         {Quality::maxQuality{}},
         60,
         true,
         index({Quality::maxQuality{}})},
    };
    for (const Row& row : rows) {
        RecordingConfig config;
        config.frameRate = row.frameRate;
        // Starts as true so that low power has something to turn off.
        config.captureRetina = true;
        config.quality = row.quality;
        // No mode has a limit for this field, so an unusual value shows that the rest of the
        // config is passed through and not reset to defaults.
        config.webcamSize = 0.31;
        const RecordingConfig out =
            adjustCaptureSettings(config, row.selected, row.lowPowerMode, ThermalState::nominal);
        EXPECT_EQ(out.frameRate, row.expectedFrameRate) << row.name;
        EXPECT_EQ(out.captureRetina, row.expectedRetina) << row.name;
        EXPECT_EQ(out.quality.value.index(), row.expectedQualityIndex) << row.name;
        EXPECT_EQ(out.webcamSize, 0.31) << row.name;
    }
    // A custom quality keeps its value under every mode.
    for (PerformanceMode mode : allCases<PerformanceMode>()) {
        RecordingConfig config;
        config.quality = Quality{Quality::custom{23.5f}};
        // Low Power Mode and critical heat together, so that automatic is tested in its capped
        // form as well.
        const RecordingConfig out =
            adjustCaptureSettings(config, mode, true, ThermalState::critical);
        // Fatal, because std::get throws when the variant holds another alternative.
        ASSERT_TRUE(std::holds_alternative<Quality::custom>(out.quality.value));
        EXPECT_EQ(std::get<Quality::custom>(out.quality.value).crf, 23.5f);
    }
}

// Unlike the capture cap, low power fixes the export rate at 30, so 24 goes up as well as 60 down.
// Balanced lowers 60 and leaves 24. For the size, balanced lowers 2160p to 1080p but leaves 1440p
// and source alone, whereas low power brings 1440p and source down to 1080p too. Custom and fixed
// presets are kept, because their exact size was asked for, and low quality is never raised.
TEST(PerformancePolicyTests, ExportSettingsCaps) {
    struct Row {
        const char* name;
        PerformanceMode mode;
        TimelineExportFPS fps;
        TimelineExportQuality quality;
        Preset preset;
        TimelineExportFPS expectedFPS;
        TimelineExportQuality expectedQuality;
        Preset expectedPreset;
    };
    using FPS = TimelineExportFPS;
    using Q = TimelineExportQuality;
    const Row rows[] = {
        {"high quality keeps all", highQuality, FPS::fps60, Q::high, Preset::aspect2160p,
         FPS::fps60, Q::high, Preset::aspect2160p},
        {"balanced lowers 60, high, 2160p", balanced, FPS::fps60, Q::high, Preset::aspect2160p,
         FPS::fps30, Q::medium, Preset::aspect1080p},
        {"balanced keeps 24, low, 1440p and source", balanced, FPS::fps24, Q::low,
         Preset::aspect1440p, FPS::fps24, Q::low, Preset::aspect1440p},
        {"balanced keeps source", balanced, FPS::fps30, Q::medium, Preset::source, FPS::fps30,
         Q::medium, Preset::source},
        {"low power raises 24 to 30", lowPower, FPS::fps24, Q::low, Preset::aspect720p, FPS::fps30,
         Q::low, Preset::aspect720p},
        {"low power lowers source", lowPower, FPS::fps60, Q::high, Preset::source, FPS::fps30,
         Q::medium, Preset::aspect1080p},
        {"low power lowers 1440p", lowPower, FPS::fps30, Q::medium, Preset::aspect1440p, FPS::fps30,
         Q::medium, Preset::aspect1080p},
        {"low power keeps custom", lowPower, FPS::fps30, Q::medium, Preset::custom, FPS::fps30,
         Q::medium, Preset::custom},
        {"low power keeps fixed presets", lowPower, FPS::fps30, Q::medium, Preset::fixed1080x1920,
         FPS::fps30, Q::medium, Preset::fixed1080x1920},
    };
    for (const Row& row : rows) {
        TimelineExportSettings settings;
        settings.fps = row.fps;
        settings.quality = row.quality;
        settings.resolutionPreset = row.preset;
        // The container and the custom width have no cap and must come out as they went in,
        // whatever the mode.
        settings.container = TimelineExportContainer::mp4;
        settings.customWidth = 1234;
        const TimelineExportSettings out =
            adjustExportSettings(settings, row.mode, false, ThermalState::nominal);
        EXPECT_EQ(out.fps, row.expectedFPS) << row.name;
        EXPECT_EQ(out.quality, row.expectedQuality) << row.name;
        EXPECT_EQ(out.resolutionPreset, row.expectedPreset) << row.name;
        EXPECT_EQ(out.container, TimelineExportContainer::mp4) << row.name;
        EXPECT_EQ(out.customWidth, 1234) << row.name;
    }
    // Automatic resolves itself: serious heat caps like low power.
    TimelineExportSettings settings;
    // 24 is the telling value: high quality and balanced would both leave it, so only low power
    // can turn it into 30.
    settings.fps = TimelineExportFPS::fps24;
    EXPECT_EQ(adjustExportSettings(settings, automatic, false, ThermalState::serious).fps,
              TimelineExportFPS::fps30);
}

TEST(PerformancePolicyTests, PolicyPerMode) {
    const PerformancePolicy high = policy(highQuality);
    const PerformancePolicy middle = policy(balanced);
    const PerformancePolicy low = policy(lowPower);
    EXPECT_EQ(high.previewTargetFPS, 60);
    // The tick is one frame in nanoseconds, rounded: 1,000,000,000 / 60 = 16,666,667. The next two
    // are the same sum for 30 and 15 frames a second.
    EXPECT_EQ(high.playbackTickNanoseconds, 16666667);
    EXPECT_EQ(middle.playbackTickNanoseconds, 33333333);
    EXPECT_EQ(low.playbackTickNanoseconds, 66666667);
    // A tolerance of 0 asks for the exact frame. The balanced one is value over timescale, 1/24 s,
    // or about 42 ms.
    EXPECT_EQ(high.previewSeekTolerance.value, 0);
    EXPECT_EQ(middle.previewSeekTolerance.value, 1);
    EXPECT_EQ(middle.previewSeekTolerance.timescale, 24);
    EXPECT_EQ(low.hoverSeekTolerance.timescale, 10);
    EXPECT_EQ(high.smartEditWindowSize, 0.25);
    EXPECT_EQ(middle.smartEditWindowSize, 0.4);
    EXPECT_EQ(low.smartEditWindowSize, 0.75);
    EXPECT_FALSE(high.reducesPreviewEffects);
    EXPECT_TRUE(middle.reducesPreviewEffects);
    // Balanced already reduces the preview effects but still shows the live webcam; only low power
    // drops it.
    EXPECT_TRUE(middle.showsLiveWebcamPreview);
    EXPECT_FALSE(low.showsLiveWebcamPreview);
    EXPECT_TRUE(low.defersWaveformsOnOpen);
    EXPECT_EQ(low.scrubbingFPS, 12);
    // Automatic never reaches the table in practice; it gets the balanced budget.
    EXPECT_EQ(policy(automatic), middle);
    // Makes sure the comparison can fail, otherwise the equality above would prove nothing.
    EXPECT_FALSE(high == middle);
}

TEST(PerformancePolicyTests, StoreReadsTheMachineAtOnceAndFollowsItsChanges) {
    // Shared, so that the test can go on changing the state after the store has been given the
    // same object.
    auto machine = std::make_shared<SetPowerState>();
    machine->lowPowerMode = true;
    PerformancePolicyStore store(machine);
    // Created under Low Power Mode: low power at once, before any notification.
    EXPECT_EQ(store.selectedMode(), automatic);
    EXPECT_EQ(store.resolvedMode(), lowPower);

    // `told` and `last` are captured by reference, so they are declared before the subscription
    // and outlive it.
    int told = 0;
    PerformancePolicyStoreChanges last;
    const Subscription subscription = store.subscribe([&](const PerformancePolicyStoreChanges& c) {
        ++told;
        last = c;
    });

    // A notification that reports the same state changes nothing and tells nobody.
    machine->announce();
    EXPECT_EQ(told, 0);

    // Two fields change but there is one announcement, so the subscriber is told once. Fair heat
    // is no pressure, and automatic goes back to high quality.
    machine->lowPowerMode = false;
    machine->thermal = ThermalState::fair;
    machine->announce();
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(last.contains(PerformancePolicyStoreProperty::performanceSignals));
    EXPECT_EQ(store.resolvedMode(), highQuality);
    // The summary names the resolved mode, not the selected one: automatic is selected, but "High
    // Quality" is shown.
    EXPECT_EQ(store.statusSummary(), "High Quality \u2022 Low Power Mode off \u2022 Thermal Fair");

    // Low Power Mode stays off; critical heat alone brings automatic down to low power.
    machine->thermal = ThermalState::critical;
    machine->announce();
    EXPECT_EQ(told, 2);
    EXPECT_EQ(store.statusSummary(), "Low Power \u2022 Low Power Mode off \u2022 Thermal Critical");

    // Setting the mode it already has tells nobody.
    store.setSelectedMode(automatic);
    EXPECT_EQ(told, 2);
    // The selected mode now decides alone: the machine still reports critical heat, yet the
    // summary says "Balanced".
    store.setSelectedMode(balanced);
    EXPECT_EQ(told, 3);
    EXPECT_TRUE(last.contains(PerformancePolicyStoreProperty::selectedMode));
    EXPECT_EQ(store.statusSummary(), "Balanced \u2022 Low Power Mode off \u2022 Thermal Critical");
}

TEST(PerformancePolicyTests, ANewStoreStartsAutomaticWhateverWasChosenBefore) {
    auto machine = std::make_shared<SetPowerState>();
    {
        // The block ends the first store before the second is made. Both use the same machine, so
        // a choice that outlived its store would show up in `after`.
        PerformancePolicyStore before(machine);
        before.setSelectedMode(lowPower);
    }
    PerformancePolicyStore after(machine);
    EXPECT_EQ(after.selectedMode(), automatic);
    EXPECT_EQ(after.statusSummary(),
              "High Quality \u2022 Low Power Mode off \u2022 Thermal Nominal");
}

}  // namespace performance_policy_tests
}  // namespace vexelo

/*
 * Checks the pure functions that turn recording settings, source choices, meter levels and
 * performance signals into the texts shown on the settings tabs. Larger cases are tables: each row
 * holds its inputs beside the exact expected text, and the loop below feeds them to the function
 * and attaches the row name to a failure. No test reads the clock or a real device; time, device
 * lists and power state are passed in as values. Nothing is shared between tests, so they can run
 * in any order. Expected strings are compared in full, so changing a bullet, an ellipsis or a full
 * stop in a text breaks its row.
 */
#include <gtest/gtest.h>

#include "Vexelo/App/RecordingSettings/RecordingSettingsTexts.h"
#include "Vexelo/Capture/Sources/CaptureSourceItem.h"

namespace vexelo {
namespace recordingsettingstextstests {

using Status = MicrophoneLevelMonitorStatus;

TEST(RecordingSettingsTabs, RawValuesReadBackAndAHeaderClickOpensOrCloses) {
    // The round trip covers whatever the tab list holds, so a tab added there without a matching
    // parse fails here, with its raw value printed.
    for (auto tab : allRecordingSettingsTabs)
        EXPECT_EQ(recordingSettingsTabFromRawValue(rawValue(tab)), tab) << rawValue(tab);
    // Parsing is case-sensitive, and unknown or empty text gives no tab rather than falling back
    // to a default one.
    EXPECT_EQ(recordingSettingsTabFromRawValue("Capture"), std::nullopt);
    EXPECT_EQ(recordingSettingsTabFromRawValue(""), std::nullopt);

    using T = RecordingSettingsTab;
    // Arguments are the open tab, then the clicked one. Clicking the open tab leaves none open;
    // clicking another replaces it, so at most one is open.
    EXPECT_EQ(toggledSettingsTab(T::capture, T::capture), std::nullopt);
    EXPECT_EQ(toggledSettingsTab(T::capture, T::audio), T::audio);
    EXPECT_EQ(toggledSettingsTab(std::nullopt, T::advanced), T::advanced);
}

TEST(RecordingSettingsTabs, SummariesFollowTheirSettings) {
    // A fixed current time makes the age of a browser event exact: 1000 minus 995.1 is 4.9
    // seconds, which still counts as connected, while 1000 minus 995 is 5 and no longer does.
    const Date now{1000};
    struct Row {
        const char* name;
        RecordingSettingsTab tab;
        // Changes only what the row is about. Everything else keeps its default, so the rows also
        // pin defaults: system audio on, microphone and webcam off, Retina on, square webcam
        // shape.
        std::function<void(SettingsSummaryInputs&)> set;
        std::string expected;
    };
    using T = RecordingSettingsTab;
    const Row rows[] = {
        {"60 fps without Retina", T::capture,
         [](auto& i) {
             i.recordingConfig.frameRate = 60;
             // Has to be switched off explicitly; the next row leaves it alone and gets the Retina
             // suffix.
             i.recordingConfig.captureRetina = false;
         },
         "60 fps"},
        {"30 fps with Retina", T::capture, [](auto& i) { i.recordingConfig.frameRate = 30; },
         "30 fps • Retina"},
        {"system and microphone", T::audio, [](auto& i) { i.includesMicrophoneSource = true; },
         "System • Mic"},
        {"system only", T::audio, [](auto&) {}, "System • Mic off"},
        {"microphone only", T::audio,
         [](auto& i) {
             i.includesSystemAudioSource = false;
             i.includesMicrophoneSource = true;
         },
         "Mic only"},
        {"no audio", T::audio, [](auto& i) { i.includesSystemAudioSource = false; }, "Off"},
        {"webcam off", T::webcam, [](auto&) {}, "Off"},
        {"webcam hidden whatever the shape", T::webcam,
         [](auto& i) {
             i.includesWebcamSource = true;
             // Visibility is decided before shape and position: a webcam that is included but not
             // visible reads "Hidden", even with a circle chosen below.
             i.recordingConfig.webcamVisible = false;
             i.recordingConfig.webcamShape = RecordingConfig::WebcamShape::circle;
         },
         "Hidden"},
        {"rounded at a custom place", T::webcam,
         [](auto& i) {
             i.includesWebcamSource = true;
             i.recordingConfig.webcamShape = RecordingConfig::WebcamShape::roundedRect;
             i.recordingConfig.webcamPositionX = 0.3;
             i.recordingConfig.webcamPositionY = 0.7;
         },
         "Rounded • Custom position"},
        {"one coordinate is no custom place", T::webcam,
         [](auto& i) {
             i.includesWebcamSource = true;
             // Y stays unset on purpose. A custom position needs both coordinates, so X alone
             // still reads as the default position.
             i.recordingConfig.webcamPositionX = 0.3;
         },
         "Square • Default position"},
        {"automatic without pressure", T::performance, [](auto&) {}, "High Quality"},
        {"automatic on battery", T::performance,
         [](auto& i) { i.performanceSignals.isLowPowerModeEnabled = true; }, "Low Power"},
        {"balanced", T::performance, [](auto& i) { i.selectedMode = PerformanceMode::balanced; },
         "Balanced"},
        {"debug off", T::advanced, [](auto&) {}, "Debug off"},
        {"debug on", T::advanced, [](auto& i) { i.showContextDebugOverlay = true; }, "Debug on"},
        {"an editor beats the debug switch", T::advanced,
         [](auto& i) {
             i.showContextDebugOverlay = true;
             // One connected editor is enough for the connected text, which takes precedence over
             // the debug switch set above.
             i.connectedEditorCount = 1;
         },
         "Metadata connected"},
        {"a browser event 4.9 s old", T::advanced,
         [](auto& i) { i.latestBrowserEventAt = Date{995.1}; }, "Metadata connected"},
        {"a browser event exactly 5 s old", T::advanced,
         [](auto& i) { i.latestBrowserEventAt = Date{995}; }, "Debug off"},
    };
    for (const auto& row : rows) {
        // Built anew for each row, so a setting changed by one row cannot leak into the next.
        SettingsSummaryInputs inputs;
        row.set(inputs);
        EXPECT_EQ(settingsTabSummary(row.tab, inputs, now), row.expected) << row.name;
    }
}

TEST(CaptureSettingsTab, SourceLineNamesTheAreaTheSourceOrWhatIsMissing) {
    std::vector<CaptureSourceItem> displays(1);
    // The area below refers to its display by this id, 7, which is how the title gets into the
    // summary.
    displays[0].id = CaptureSourceType::display(7);
    displays[0].title = "Built-in Display";
    // Fractions are cut off, not rounded: 10.9 becomes 10 and 640.99 becomes 640.
    const ContentAreaSelection area{7, {10.9, 20.2, 640.99, 480.5}};
    EXPECT_EQ(areaSelectionSummary(area, displays),
              "Area on Built-in Display: x 10 y 20 • 640 × 480");
    // Display 8 is not in the list, so the generic screen name is used. Truncation goes toward
    // zero: -3.7 gives -3, where rounding down would give -4.
    EXPECT_EQ(areaSelectionSummary(ContentAreaSelection{8, {-3.7, 0, 1, 2}}, displays),
              "Area on selected screen: x -3 y 0 • 1 × 2");
    EXPECT_EQ(areaSelectionSummary(std::nullopt, displays), std::nullopt);

    // Also passed in area mode, to show that the source title is ignored there: without an area
    // the line asks for one instead of naming Terminal.
    const std::optional<std::string> title = "Terminal";
    EXPECT_EQ(captureSourceLine(SourceSelectionMode::area, std::nullopt, title),
              "Choose the capture area from the left panel.");
    EXPECT_EQ(captureSourceLine(SourceSelectionMode::area, "Area on X: x 0 y 0 • 1 × 1", title),
              "Area on X: x 0 y 0 • 1 × 1");
    EXPECT_EQ(captureSourceLine(SourceSelectionMode::window, std::nullopt, title),
              "Source: Terminal");
    EXPECT_EQ(captureSourceLine(SourceSelectionMode::display, std::nullopt, std::nullopt),
              "Select a source to finish your capture setup.");
}

TEST(AudioSettingsTab, MicCheckPresentsEveryStatus) {
    struct Row {
        const char* name;
        Status status;
        // A fraction of full scale, where 0.456 stands for 46 percent after rounding. The signal
        // threshold is tested on the raw level, not the rounded percentage: 0.1199 and 0.12 both
        // read as 12 percent, but only the second counts as a signal. The nearest float to 0.12
        // lies slightly below the double 0.12, so comparing against a double threshold would break
        // the boundary row.
        float level;
        // Filled in the order symbol, tint, title, detail. The title reappears after the
        // percentage in the accessibility text, so the two must change together.
        MicCheckPresentation expected;
        std::string accessibility;
    };
    const Row rows[] = {
        {"unavailable",
         Status::unavailable("No sound server."),
         0,
         {"exclamationmark.triangle.fill", MicCheckTint::warning, "Unavailable",
          "No sound server."},
         "0 percent, Unavailable"},
        {"starting",
         Status::starting("USB Mic"),
         0,
         {"waveform", MicCheckTint::focusRing, "Starting", "Starting the level check for USB Mic…"},
         "0 percent, Starting"},
        {"exactly the threshold",
         Status::running("USB Mic"),
         0.12f,
         {"checkmark.circle.fill", MicCheckTint::controlActive, "Signal detected",
          "USB Mic is receiving audio."},
         "12 percent, Signal detected"},
        {"just under the threshold",
         Status::running("USB Mic"),
         0.1199f,
         {"waveform", MicCheckTint::focusRing, "Listening",
          "Speak into USB Mic to confirm the meter moves."},
         "12 percent, Listening"},
        {"0.456 rounds to 46",
         Status::running("USB Mic"),
         0.456f,
         {"checkmark.circle.fill", MicCheckTint::controlActive, "Signal detected",
          "USB Mic is receiving audio."},
         "46 percent, Signal detected"},
        {"0.004 rounds to 0",
         Status::running("USB Mic"),
         0.004f,
         {"waveform", MicCheckTint::focusRing, "Listening",
          "Speak into USB Mic to confirm the meter moves."},
         "0 percent, Listening"},
        {"idle",
         Status::idle(),
         0,
         {"mic", MicCheckTint::textMuted, "Idle",
          "Enable microphone capture to check your input before recording."},
         "0 percent, Idle"},
        {"requesting",
         Status::requestingPermission(),
         0,
         {"waveform", MicCheckTint::focusRing, "Requesting", "Waiting for microphone permission."},
         "0 percent, Requesting"},
        {"denied",
         Status::permissionDenied(),
         0,
         {"exclamationmark.triangle.fill", MicCheckTint::warning, "Permission off",
          "Microphone access is off. Connect a microphone that PulseAudio offers to record "
          "narration."},
         "0 percent, Permission off"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(micCheckPresentation(row.status, row.level), row.expected) << row.name;
        EXPECT_EQ(micCheckAccessibilityValue(row.status, row.level), row.accessibility) << row.name;
    }
    // A silent meter still shows a 4-point stub; a loud one its share.
    EXPECT_EQ(micLevelBarWidth(0, 300), 4);
    // Above the stub the width is proportional: 0.5 of 300 points is 150.
    EXPECT_EQ(micLevelBarWidth(0.5f, 300), 150);
}

// Lookup goes by id, and the listed name is returned. An id no longer in the list gets the default
// name, just like no selection at all.
TEST(AudioSettingsTab, DevicesAreRecordedUnderTheirListedNameElseTheDefault) {
    const std::vector<MicrophoneOption> microphones{{"usb", "USB Mic"}};
    EXPECT_EQ(recordedMicrophoneName("usb", microphones), "USB Mic");
    EXPECT_EQ(recordedMicrophoneName("unplugged", microphones), "Default Mic");
    EXPECT_EQ(recordedMicrophoneName(std::nullopt, microphones), "Default Mic");
    const std::vector<WebcamOption> cameras{{"v4l:/dev/video0", "Integrated Camera"}};
    EXPECT_EQ(recordedCameraName("v4l:/dev/video0", cameras), "Integrated Camera");
    EXPECT_EQ(recordedCameraName("gone", cameras), "Default Camera");
}

TEST(WebcamSettingsTab, RefreshSaysHowManyCamerasOrThatTheChosenOneWentAway) {
    // The flag tells whether the chosen camera is still there. Only a count of exactly 1 takes the
    // singular, so 0 reads "cameras".
    EXPECT_EQ(webcamRefreshMessage(true, 1), "Refreshed 1 camera.");
    EXPECT_EQ(webcamRefreshMessage(true, 0), "Refreshed 0 cameras.");
    EXPECT_EQ(webcamRefreshMessage(true, 3), "Refreshed 3 cameras.");
    // Losing the chosen camera replaces the count message altogether; the 2 does not appear.
    EXPECT_EQ(webcamRefreshMessage(false, 2), "Selected camera disappeared. Using default camera.");
}

TEST(PerformanceSettingsTab, EffectiveCaptureLineShowsOnlyWhatTheModeChanges) {
    struct Row {
        const char* name;
        std::int64_t frameRate;
        bool retina;
        PerformanceMode mode;
        PerformanceSignals power;
        std::optional<std::string> expected;
    };
    const PerformanceSignals calm;
    // Battery and heat are kept in separate values so that each is shown to push automatic mode
    // down to low power on its own.
    const PerformanceSignals battery{true, ThermalState::nominal};
    // Used with 30 fps and Retina, where the frame rate stays the same and losing Retina alone is
    // enough to produce a line.
    const PerformanceSignals hot{false, ThermalState::serious};
    const std::string prefix = "Effective capture while this mode is active: ";
    const Row rows[] = {
        {"high quality never", 60, true, PerformanceMode::highQuality, battery, std::nullopt},
        {"balanced keeps Retina", 60, true, PerformanceMode::balanced, calm,
         prefix + "30 fps • Retina"},
        {"low power drops Retina", 60, true, PerformanceMode::lowPower, calm, prefix + "30 fps"},
        {"balanced at 30 without Retina", 30, false, PerformanceMode::balanced, calm, std::nullopt},
        {"low power at 30 without Retina", 30, false, PerformanceMode::lowPower, calm,
         std::nullopt},
        {"automatic when calm", 60, true, PerformanceMode::automatic, calm, std::nullopt},
        {"automatic on battery", 60, true, PerformanceMode::automatic, battery, prefix + "30 fps"},
        {"automatic when hot", 30, true, PerformanceMode::automatic, hot, prefix + "30 fps"},
    };
    for (const auto& row : rows) {
        RecordingConfig config;
        config.frameRate = row.frameRate;
        config.captureRetina = row.retina;
        // No line is expected when the mode leaves the configuration as it is: balanced turns 60
        // fps into 30 and reports it, but has nothing to report at 30 without Retina. High quality
        // stays silent even with the battery signal set, since the signals matter only to
        // automatic mode.
        EXPECT_EQ(effectiveCaptureLine(config, row.mode, row.power), row.expected) << row.name;
    }
    // Modes are listed by hand, so a new one must be added here to be checked for an explanation.
    for (auto mode : {PerformanceMode::automatic, PerformanceMode::highQuality,
                      PerformanceMode::balanced, PerformanceMode::lowPower})
        EXPECT_FALSE(performanceModeExplanation(mode).empty());
}

TEST(AdvancedSettingsTab, CurrentFileIsTheLastPathComponent) {
    EXPECT_EQ(currentEditorFileText("/Users/me/project/src/main.swift"),
              "Current file: main.swift");
    // A name without any slash is already the last component and is kept whole.
    EXPECT_EQ(currentEditorFileText("notes.md"), "Current file: notes.md");
    // An empty path is treated like a missing one, so no label with a blank name appears.
    EXPECT_EQ(currentEditorFileText(""), std::nullopt);
    EXPECT_EQ(currentEditorFileText(std::nullopt), std::nullopt);
}

}  // namespace recordingsettingstextstests
}  // namespace vexelo

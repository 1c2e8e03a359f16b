// The setup card's texts: the source header, the readiness badge and the nine summary tiles,
// and the record key's rule.

#include <gtest/gtest.h>

#include "Vexelo/App/RecordingSetup/RecordingSetupSnapshot.h"

namespace vexelo {
namespace recordingsetupsnapshottests {

// Checks the texts the recording setup card derives from a snapshot of the user's choices, along
// with the browser telemetry status and the camera lookup. The helpers build a display or window
// source and wrap it in a snapshot with a fixed performance status; a test then changes the fields
// it is about and reads the summaries. Most cases are table rows whose name is printed on failure.
// The snapshot computes its texts from the current fields, so several tests change one object step
// by step and later checks depend on the earlier assignments.
CaptureSourceItem display(double width = 1512, double height = 982) {
    CaptureSourceItem item;
    item.id = CaptureSourceType::display(1);
    item.title = "Built-in Display";
    item.frame = {0, 0, width, height};
    return item;
}

// The application is optional so that tests can tell a missing name from an empty one. The title
// holds the word Safari in both cases, so a text that took the application from the title would
// show up.
CaptureSourceItem window(std::optional<std::string> app) {
    CaptureSourceItem item;
    item.id = CaptureSourceType::window(42);
    item.title = "Docs — Safari";
    item.frame = {100, 80, 1280, 720};
    item.appName = std::move(app);
    return item;
}

// Fields not set here keep their defaults, and some expected texts rest on those. The status
// begins with the name of a mode, which matters to performanceSummary().
RecordingSetupSnapshot snapshotOf(std::optional<CaptureSourceItem> source,
                                  SourceSelectionMode mode) {
    RecordingSetupSnapshot s;
    s.selectedSource = std::move(source);
    s.selectedSourceMode = mode;
    s.performanceStatus = "High Quality \u2022 Low Power Mode off \u2022 Thermal Nominal";
    return s;
}

TEST(RecordingSetupHeader, SourceTitleSubtitleChipAndAreaButtonFollowTheSelection) {
    using M = SourceSelectionMode;
    struct Row {
        const char* name;
        RecordingSetupSnapshot s;
        std::string title, subtitle, chip;
        bool chipActive, areaButton;
        std::string buttonTitle;
    };
    RecordingSetupSnapshot areaWithout = snapshotOf(display(), M::area);
    RecordingSetupSnapshot areaWith = snapshotOf(display(), M::area);
    // The fractions are there to show that the subtitle cuts them off: 100.7 becomes 100 and 800.9
    // becomes 800.
    areaWith.selectedArea = ContentAreaSelection{1, {100.7, 50.2, 800.9, 600}};
    areaWith.areaDisplayTitle = "Built-in Display";
    // This copy must be taken after the area and title are set, so that the missing display title
    // is the one difference from areaWith.
    RecordingSetupSnapshot areaUnlisted = areaWith;
    areaUnlisted.areaDisplayTitle.reset();
    // The chip's text follows the mode, even with no source, while its active state needs a
    // source. The area button shows for a display in display or area mode, not for a window, and
    // its title turns to Edit Area with the mode, before an area is drawn. An empty application
    // name drops the bullet as well, leaving plain Window.
    const Row rows[] = {
        {"nothing", snapshotOf(std::nullopt, M::display), "No source selected",
         "Choose a source on the left to configure capture.", "Screen", false, false,
         "Select Area"},
        {"window of Safari", snapshotOf(window("Safari"), M::window), "Docs — Safari",
         "Window \u2022 Safari", "Window", true, false, "Select Area"},
        {"window without a name", snapshotOf(window(""), M::window), "Docs — Safari", "Window",
         "Window", true, false, "Select Area"},
        {"display", snapshotOf(display(), M::display), "Built-in Display", "Screen", "Screen", true,
         true, "Select Area"},
        {"area not drawn", areaWithout, "Built-in Display",
         "Select the capture area from the chosen screen.", "Area", true, true, "Edit Area"},
        {"area drawn", areaWith, "Built-in Display",
         "Area on Built-in Display: x 100 y 50 \u2022 800 \u00D7 600", "Area", true, true,
         "Edit Area"},
        {"area on an unlisted display", areaUnlisted, "Built-in Display",
         "Area on selected screen: x 100 y 50 \u2022 800 \u00D7 600", "Area", true, true,
         "Edit Area"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.s.selectedSourceTitle(), row.title) << row.name;
        EXPECT_EQ(row.s.selectedSourceSubtitle(), row.subtitle) << row.name;
        EXPECT_EQ(row.s.modeChipText(), row.chip) << row.name;
        EXPECT_EQ(row.s.isModeChipActive(), row.chipActive) << row.name;
        EXPECT_EQ(row.s.showsAreaSelectionButton(), row.areaButton) << row.name;
        EXPECT_EQ(row.s.areaSelectionButtonTitle(), row.buttonTitle) << row.name;
    }
}

TEST(RecordingSetupHeader, ReadinessBadgeFollowsTheWindowsRule) {
    RecordingSetupSnapshot s = snapshotOf(std::nullopt, SourceSelectionMode::display);
    EXPECT_EQ(s.readinessText(), "Needs setup");
    // The flag alone turns the badge to Ready; selectedSource is still empty at this point.
    s.hasRecordableSource = true;
    EXPECT_EQ(s.readinessText(), "Ready");
}

TEST(RecordingSetupTiles, NineTilesInOrderWithTheirTexts) {
    RecordingSetupSnapshot s = snapshotOf(display(), SourceSelectionMode::display);
    const auto tiles = s.setupSummaryTiles();
    // Apart from the display and the performance status, these texts come from default values, so
    // changing a default in the snapshot or in RecordingConfig changes this list. The comparison
    // covers the order and number of tiles too.
    const std::vector<RecordingSetupTile> expected = {
        {"Type", "Screen"},
        {"Frame", "1512 \u00D7 982 px"},
        {"Capture", "30 fps \u2022 Retina"},
        {"Audio", "System output only"},
        {"Webcam", "No camera overlay"},
        {"Auto Edits", "Zoom + spotlight"},
        {"Performance",
         "Automatic \u2022 High Quality \u2022 Low Power Mode off \u2022 Thermal Nominal"},
        {"Metadata", "Input Monitoring off"},
        {"Debug", "Context overlay hidden"},
    };
    EXPECT_EQ(tiles, expected);

    // A mode chosen by hand is named once, by the status that begins with it.
    s.selectedPerformanceMode = PerformanceMode::highQuality;
    EXPECT_EQ(s.performanceSummary(),
              "High Quality \u2022 Low Power Mode off \u2022 Thermal Nominal");
}

TEST(RecordingSetupTiles, TypeAndFrameByMode) {
    using M = SourceSelectionMode;
    struct Row {
        const char* name;
        RecordingSetupSnapshot s;
        std::string type, frame;
    };
    RecordingSetupSnapshot area = snapshotOf(display(), M::area);
    area.selectedArea = ContentAreaSelection{1, {10, 10, 800.9, 600.2}};
    // Rounding would give 1512 x 982, the same as the plain display row, so these sizes tell the
    // two apart.
    RecordingSetupSnapshot measured = snapshotOf(display(1511.6, 981.9), M::display);
    RecordingSetupSnapshot contentKnown = snapshotOf(display(), M::display);
    // The content rectangle differs from the item's own 1512 x 982 frame, so the text shows which
    // of the two was read.
    contentKnown.selectedSourceContentRect = CaptureSourceRect{0, 0, 1920, 1080};
    RecordingSetupSnapshot relisted = snapshotOf(display(), M::display);
    // The item keeps the frame it had when selected; the size from the current list replaces it in
    // the text.
    relisted.listedSourceFrame = CaptureSourceRect{0, 0, 1280, 800};
    // The type needs both mode and area: area mode without a drawn area says so instead of naming
    // the screen. The frame text then still gives the full source, and a drawn area is added after
    // it with its size cut to whole numbers, 800.9 x 600.2 to 800 x 600.
    const Row rows[] = {
        {"nothing", snapshotOf(std::nullopt, M::display), "Not selected", "No source frame"},
        {"display", snapshotOf(display(), M::display), "Screen", "1512 \u00D7 982 px"},
        {"truncated, not rounded", measured, "Screen", "1511 \u00D7 981 px"},
        {"the measured content wins", contentKnown, "Screen", "1920 \u00D7 1080 px"},
        {"the list's current frame", relisted, "Screen", "1280 \u00D7 800 px"},
        // The type is the kind of source whatever the application: an X class is no type.
        {"window of xterm", snapshotOf(window("xterm"), M::window), "Window", "1280 \u00D7 720 px"},
        {"window without application", snapshotOf(window(std::nullopt), M::window), "Window",
         "1280 \u00D7 720 px"},
        {"window with an empty name", snapshotOf(window(""), M::window), "Window",
         "1280 \u00D7 720 px"},
        {"area not drawn", snapshotOf(display(), M::area), "Area not selected",
         "1512 \u00D7 982 px"},
        {"area drawn", area, "Selected area", "1512 \u00D7 982 source \u2022 area 800 \u00D7 600"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.s.sourceTypeSummary(), row.type) << row.name;
        EXPECT_EQ(row.s.sourceFrameSummary(), row.frame) << row.name;
    }
}

TEST(RecordingSetupTiles, CaptureReadsTheSettingsAsThePerformanceModeCapsThem) {
    struct Row {
        const char* name;
        std::int64_t frameRate;
        bool retina;
        std::optional<RectPayload> crop;
        PerformanceMode mode;
        bool lowPower;
        std::string capture;
        std::int64_t configuredRate;
    };
    // A cap lowers a rate and does not raise one: balanced turns 60 into 30, while low power
    // leaves 24 as it is. Balanced keeps retina and low power drops it. In the last row the mode
    // is automatic, and the system's low power signal is what brings in the low power limits.
    const Row rows[] = {
        {"high quality", 60, true, std::nullopt, PerformanceMode::highQuality, false,
         "60 fps \u2022 Retina", 60},
        {"crop", 60, false, RectPayload{0, 0, 1280.7, 720.2}, PerformanceMode::highQuality, false,
         "60 fps \u2022 Standard \u2022 crop 1280 \u00D7 720", 60},
        {"balanced caps the rate, keeps retina", 60, true, std::nullopt, PerformanceMode::balanced,
         false, "30 fps \u2022 Retina", 60},
        {"low power at 24 keeps 24, drops retina", 24, true, std::nullopt,
         PerformanceMode::lowPower, false, "24 fps \u2022 Standard", 24},
        {"automatic under low power mode", 60, true, std::nullopt, PerformanceMode::automatic, true,
         "30 fps \u2022 Standard", 60},
    };
    for (const Row& row : rows) {
        RecordingSetupSnapshot s = snapshotOf(display(), SourceSelectionMode::display);
        s.recordingConfig.frameRate = row.frameRate;
        s.recordingConfig.captureRetina = row.retina;
        s.recordingConfig.captureRegion = row.crop;
        s.selectedPerformanceMode = row.mode;
        s.performanceSignals.isLowPowerModeEnabled = row.lowPower;
        // The caps must be applied to a copy of the settings. If they were written back, a user's
        // 60 would stay at 30 after leaving the capped mode.
        EXPECT_EQ(s.captureSummary(), row.capture) << row.name;
        EXPECT_EQ(s.recordingConfig.frameRate, row.configuredRate)
            << row.name << ": the configured value is left as the user set it";
    }
}

TEST(RecordingSetupTiles, AudioAndMicrophone) {
    struct Row {
        const char* name;
        bool system, microphone;
        std::optional<std::string> device;
        std::string audio, microphoneLabel;
    };
    // The include flags come first: with the microphone off the label is Off even though usb-1 is
    // still stored. With it on, the stored ID is looked up in the options, and a missing or
    // unlisted ID reads Default mic.
    const Row rows[] = {
        {"both, named device", true, true, "usb-1", "System output + USB Mic", "USB Mic"},
        {"system only", true, false, "usb-1", "System output only", "Off"},
        {"default microphone", false, true, std::nullopt, "Default mic", "Default mic"},
        {"device no longer listed", false, true, "gone", "Default mic", "Default mic"},
        {"neither", false, false, std::nullopt, "No audio inputs", "Off"},
    };
    for (const Row& row : rows) {
        RecordingSetupSnapshot s = snapshotOf(display(), SourceSelectionMode::display);
        s.includesSystemAudioSource = row.system;
        s.includesMicrophoneSource = row.microphone;
        s.recordingConfig.microphoneDeviceID = row.device;
        // The chosen device is second in the list, so a lookup that just took the first entry
        // would fail the first row.
        s.microphoneOptions = {{"built-in", "MacBook Microphone"}, {"usb-1", "USB Mic"}};
        EXPECT_EQ(s.audioSummary(), row.audio) << row.name;
        EXPECT_EQ(s.microphoneSummaryLabel(), row.microphoneLabel) << row.name;
    }
}

TEST(RecordingSetupTiles, WebcamAutoEditsMetadataAndDebug) {
    RecordingSetupSnapshot s = snapshotOf(display(), SourceSelectionMode::display);
    s.includesWebcamSource = true;
    s.recordingConfig.webcamShape = RecordingConfig::WebcamShape::circle;
    // Visible, picture-in-picture, Auto and the position are all defaults here; the shape is the
    // one setting made by hand.
    EXPECT_EQ(s.webcamSummary(),
              "Visible picture-in-picture \u2022 Auto, Circle, Default position");
    s.recordingConfig.webcamVisible = false;
    s.recordingConfig.webcamFullFrame = true;
    s.recordingConfig.webcamResolution = RecordingConfig::WebcamResolution::p4k;
    s.recordingConfig.webcamShape = RecordingConfig::WebcamShape::roundedRect;
    // One fraction is no position, the same rule the preview geometry follows when it places the
    // overlay.
    s.recordingConfig.webcamPositionX = 0.3;
    EXPECT_EQ(s.webcamPositionSummary(), "Default position") << "only one fraction stored";
    s.recordingConfig.webcamPositionY = 0.4;
    EXPECT_EQ(s.webcamSummary(), "Hidden full-frame \u2022 4K, Rounded, Custom position");
    // The full-frame, 4K and position settings are still stored, but without the webcam source
    // none of them is named.
    s.includesWebcamSource = false;
    EXPECT_EQ(s.webcamSummary(), "No camera overlay");

    const std::pair<std::pair<bool, bool>, const char*> edits[] = {
        {{true, true}, "Zoom + spotlight"},
        {{true, false}, "Zoom only"},
        {{false, true}, "Spotlight only"},
        {{false, false}, "Off"}};
    // The two flags are independent, so the four pairs cover all cases; Off needs both to be
    // false.
    for (const auto& [flags, text] : edits) {
        s.recordingConfig.autoZoomEnabled = flags.first;
        s.recordingConfig.autoSpotlightEnabled = flags.second;
        EXPECT_EQ(s.autoEditSummary(), text);
    }
    // Each state other than granted reads as off, so a new PermissionState value needs a decision
    // here and in metadataSummary().
    for (PermissionState state : {PermissionState::notDetermined, PermissionState::denied,
                                  PermissionState::optionalNotGranted}) {
        s.inputMonitoring = state;
        EXPECT_EQ(s.metadataSummary(), "Input Monitoring off");
    }
    s.inputMonitoring = PermissionState::granted;
    EXPECT_EQ(s.metadataSummary(), "Keyboard metadata available");
    s.showContextDebugOverlay = true;
    EXPECT_EQ(s.debugSummary(), "Context overlay visible");
}

TEST(RecordingSetupTiles, PerformanceNamesTheModeInForceOnce) {
    RecordingSetupSnapshot s = snapshotOf(display(), SourceSelectionMode::display);
    s.selectedPerformanceMode = PerformanceMode::automatic;
    // The signals and the status are separate fields and the summary prints the status as given,
    // so the test has to set both to agree. Under automatic the chosen mode is put in front,
    // because the status names the mode in force, here Low Power.
    s.performanceSignals.isLowPowerModeEnabled = true;
    s.performanceStatus = "Low Power \u2022 Low Power Mode on \u2022 Thermal Nominal";
    EXPECT_EQ(s.performanceSummary(),
              "Automatic \u2022 Low Power \u2022 Low Power Mode on \u2022 Thermal Nominal");
    // Automatic drops to low power on heat alone, with the low power flag off.
    s.performanceSignals = {false, ThermalState::serious};
    EXPECT_EQ(s.resolvedPerformanceMode(), PerformanceMode::lowPower);
    // Fair heat is not enough to lower the quality, so the step lies above fair and no higher than
    // serious.
    s.performanceSignals = {false, ThermalState::fair};
    EXPECT_EQ(s.resolvedPerformanceMode(), PerformanceMode::highQuality);
}

TEST(RecordingSetupStatusTexts, BrowserTelemetryLabelAndDetail) {
    struct Row {
        const char* name;
        BrowserTelemetryStatusInput input;
        std::string label, detail;
    };
    // Shared by the rows where the bridge is up but no recent event has come in.
    const std::string listening =
        "Vexelo is listening on localhost for browser telemetry extensions. Enable the Vexelo "
        "extension in Chrome or Chromium, then interact with a page to connect.";
    // An event counts as recent while its age is below 5 seconds: 4.9 is Connected, exactly 5.0 is
    // Waiting. A negative age, from an event stamped ahead of the clock, counts as recent too. A
    // recent event outranks the first field, so the third row is Connected although that is false.
    const Row rows[] = {
        {"event 4.9 s ago",
         {true, std::nullopt, 4.9, "Chrome", "click"},
         "Connected",
         "Receiving semantic browser events from Chrome. Last event: click."},
        {"event 5 s ago", {true, std::nullopt, 5.0, "Chrome", "click"}, "Waiting", listening},
        {"event stamped ahead",
         {false, std::nullopt, -1.0, std::nullopt, "scroll"},
         "Connected",
         "Receiving semantic browser events from your browser. Last event: scroll."},
        {"error while events arrive",
         {true, "port in use", 1.0, "Safari", "click"},
         "Connected",
         "port in use"},
        {"empty error text",
         {false, "", std::nullopt, std::nullopt, std::nullopt},
         "Unavailable",
         "Vexelo could not start the local browser telemetry bridge."},
    };
    // Label and detail order their checks differently. With an error and a recent event together,
    // the label stays Connected while the detail shows the error. An empty error text counts as no
    // error, so the last row gets the general sentence instead of a blank line.
    for (const Row& row : rows) {
        EXPECT_EQ(browserTelemetryStatusLabel(row.input), row.label) << row.name;
        EXPECT_EQ(browserTelemetryStatusDetail(row.input), row.detail) << row.name;
    }
}

TEST(RecordingSetupStatusTexts, CameraListContains) {
    // A local type with nothing but an id is enough for webcamOptionsContain, so the lookup must
    // not come to need other camera fields.
    struct Camera {
        std::string id;
    };
    const std::vector<Camera> none;
    EXPECT_FALSE(webcamOptionsContain(none, "cam"));
    const std::vector<Camera> two = {{"a"}, {"cam"}};
    EXPECT_TRUE(webcamOptionsContain(two, "cam"));
    // IDs are compared exactly, including upper and lower case.
    EXPECT_FALSE(webcamOptionsContain(two, "Cam"));
}

}  // namespace recordingsetupsnapshottests
}  // namespace vexelo

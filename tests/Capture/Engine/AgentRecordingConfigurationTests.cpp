/*
 * Applies agent payloads to a recording configuration state and checks either the new state or the
 * message of the refusal. Payloads are built by small helpers, and one shared set of displays,
 * windows, microphones and cameras stands for what is currently listed. Applying returns a new
 * state and leaves its input alone, so a result can be fed into a further payload to see what is
 * cleared and what is kept. The last test covers the conversions of listed sources and window
 * resizes into the snapshots handed out to agents.
 */
#include <gtest/gtest.h>

#include "Vexelo/Capture/Engine/AgentRecordingConfiguration.h"
#include "Vexelo/Protocol/Agent/VexelAgentError.h"

namespace vexelo {
namespace agent_recording_configuration_tests {
namespace {

using Payload = VexelRecordingConfigurationPayload;

CaptureSourceItem listedDisplay(std::uint32_t number, CaptureSourceRect frame) {
    return {CaptureSourceType::display(number), "Display " + std::to_string(number), frame};
}

CaptureSourceItem listedWindow(std::uint32_t number) {
    return {CaptureSourceType::window(number),
            "Editor",
            {40, 40, 900, 700},
            true,
            "Editor",
            "org.example.editor",
            321};
}

// Display 1 starts at x 1512, so display-local and desktop coordinates differ and a missing offset
// shows up. Display 7 has a fractional width, which lets the bounds message be checked with a
// decimal.
struct Lists {
    std::vector<CaptureSourceItem> displays{listedDisplay(1, {1512, 0, 1920, 1080}),
                                            listedDisplay(7, {0, 0, 1728.5, 1117})};
    std::vector<CaptureSourceItem> windows{listedWindow(42)};
    std::set<std::string> microphones{"alsa_input.usb"};
    std::set<std::string> cameras{"/dev/video0"};
};

// The audio switches are on but the audio mode is left at its default, so a mode of both in a
// result must have been derived while applying.
VexelRecordingConfigurationState startingState() {
    VexelRecordingConfigurationState state;
    state.selectedSource = listedWindow(42);
    state.selectedSourceMode = SourceSelectionMode::window;
    state.recordingConfig.frameRate = 24;  // not one an agent may set, kept unless it sets one
    state.recordingConfig.microphoneDisplayName = "USB Mic";
    state.recordingConfig.showsCursor = false;
    state.includesSystemAudio = true;
    state.includesMicrophone = true;
    return state;
}

VexelRecordingConfigurationState applied(
    const Payload& payload, const VexelRecordingConfigurationState& state = startingState()) {
    const Lists lists;
    return state.applying(payload, lists.displays, lists.windows, lists.microphones, lists.cameras);
}

// No value means that the payload was accepted. A wrong error kind is recorded as a failure
// without ending the test, so the message is still compared; other exception types pass through.
std::optional<std::string> refusalOf(const Payload& payload) {
    try {
        applied(payload);
    } catch (const VexelAgentError& e) {
        EXPECT_EQ(e.kind(), VexelAgentError::Case::invalidRequest);
        return e.errorDescription();
    }
    return std::nullopt;
}

Payload source(const char* kind, const char* id) {
    Payload p;
    p.sourceKind = kind;
    p.sourceID = id;
    return p;
}

Payload area(const char* id, double x, double y, double w, double h) {
    Payload p = source("area", id);
    p.region = VexelBeatRegionPayload{x, y, w, h};
    return p;
}

TEST(AgentRecordingConfiguration, RefusesTheFirstBrokenRuleWithItsMessage) {
    const double nan = std::nan("");
    struct Row {
        const char* name;
        Payload payload;
        const char* message;
    };
    // Breaks two rules at once: the kind is missing and there is a region without an area. The
    // message about the missing pair has to win.
    Payload onlyID;
    onlyID.sourceID = "1";
    onlyID.region = VexelBeatRegionPayload{0, 0, 1, 1};
    Payload onlyKind;
    onlyKind.sourceKind = "display";
    Payload regionAlone;
    regionAlone.region = VexelBeatRegionPayload{0, 0, 1, 1};
    // Window 999 is not listed either, so this row shows that the misplaced region is reported
    // before the stale source.
    Payload windowWithRegion = source("window", "999");
    windowWithRegion.region = VexelBeatRegionPayload{0, 0, 1, 1};
    Payload rateAndMicrophone;
    rateAndMicrophone.frameRate = 60;
    rateAndMicrophone.microphoneDeviceID = "gone";
    // The rate of 25 is also refused on its own, so the message about the id shows that the source
    // is checked first.
    Payload rateAndSource = source("display", "x1");
    rateAndSource.frameRate = 25;
    // The starting state already holds 24, but a payload that asks for it is still refused.
    Payload rate24;
    rate24.frameRate = 24;
    Payload capitalDefault;
    capitalDefault.microphoneDeviceID = "Default";
    Payload unknownCamera;
    // The payload turns the webcam off, yet an unlisted camera id is refused all the same.
    unknownCamera.includesWebcam = false;
    unknownCamera.webcamDeviceID = "/dev/video9";
    // Many rows break several rules, so their messages pin the order of the checks. In the NaN row
    // x is negative and the height is zero, but finiteness comes first. The id 4294967296 is one
    // more than 32 bits can hold. The id '+007' reads as 7, which is no listed window, and the
    // message repeats it as written but with the kind in lower case. Both edge rows miss narrowly:
    // 1920 + 1 is past 1920, and 100 + 1017.5 = 1117.5 is past 1117.
    const Row rows[] = {
        {"only the id, with a region", onlyID,
         "sourceKind and sourceID must be provided together."},
        {"only the kind", onlyKind, "sourceKind and sourceID must be provided together."},
        {"region without a source", regionAlone,
         "region requires sourceKind 'area' and a display sourceID."},
        {"id checked before the kind", source("screen", "abc"),
         "Capture source ID 'abc' is not valid."},
        {"unknown kind", source("screen", "1"),
         "sourceKind must be 'display', 'window', or 'area'."},
        {"empty id", source("display", ""), "Capture source ID '' is not valid."},
        {"id past 32 bits", source("display", "4294967296"),
         "Capture source ID '4294967296' is not valid."},
        {"id with a space", source("display", " 1"), "Capture source ID ' 1' is not valid."},
        {"a sign alone", source("display", "+"), "Capture source ID '+' is not valid."},
        {"display not listed", source("Display", "2"),
         "Capture source 'display:2' is stale or unavailable. List capture sources again."},
        {"stale id repeated as given", source("WINDOW", "+007"),
         "Capture source 'window:+007' is stale or unavailable. List capture sources again."},
        {"region with an unlisted window", windowWithRegion,
         "region is only valid when sourceKind is 'area'."},
        {"area without a region", source("area", "1"),
         "sourceKind 'area' requires region in display-local top-left points."},
        {"NaN width before the rest", area("1", -1, 0, nan, 0),
         "Area region values must all be finite."},
        {"negative x before the size", area("1", -1, 0, 0, 10),
         "Area region x and y must be greater than or equal to zero."},
        {"zero height", area("1", 0, 0, 10, 0),
         "Area region width and height must be greater than zero."},
        {"area on an unlisted display", area("3", 0, 0, 10, 10),
         "Capture source 'area:3' is stale or unavailable. List capture sources again."},
        {"area past the right edge", area("1", 1920, 0, 1, 1),
         "Area region must be entirely within display 1's 1920.0 \u00D7 1080.0 point bounds."},
        {"area past the bottom, fractional bounds", area("7", 0, 100, 10, 1017.5),
         "Area region must be entirely within display 7's 1728.5 \u00D7 1117.0 point bounds."},
        {"frame rate 24", rate24, "frameRate must be 30 or 60."},
        {"microphone after a good rate", rateAndMicrophone,
         "Microphone 'gone' is unavailable. List capture sources again."},
        {"source before the rate", rateAndSource, "Capture source ID 'x1' is not valid."},
        {"Default is an ordinary id", capitalDefault,
         "Microphone 'Default' is unavailable. List capture sources again."},
        {"camera checked without the webcam", unknownCamera,
         "Camera '/dev/video9' is unavailable. List capture sources again."},
    };
    // An accepted payload gives no value, which equals no message, so a missing refusal fails
    // under the row's name.
    for (const Row& row : rows) EXPECT_EQ(refusalOf(row.payload), row.message) << row.name;
}

TEST(AgentRecordingConfiguration, EmptyPayloadOnlyDerivesAudioAndWebcam) {
    const VexelRecordingConfigurationState before = startingState();
    const VexelRecordingConfigurationState after = applied(Payload{});
    EXPECT_EQ(after.selectedSource, before.selectedSource);
    EXPECT_EQ(after.selectedSourceMode, SourceSelectionMode::window);
    EXPECT_EQ(after.recordingConfig.frameRate, 24);
    EXPECT_FALSE(after.recordingConfig.showsCursor);
    // Both audio switches come from the starting state, so the mode is derived even when the
    // payload mentions no audio.
    EXPECT_EQ(after.recordingConfig.audioMode, RecordingAudioInputMode::both);
    EXPECT_FALSE(after.recordingConfig.capturesWebcam);
}

TEST(AgentRecordingConfiguration, SelectsSourcesAndAreas) {
    // "+7" and "007" read as 7; a display selection clears an earlier area.
    VexelRecordingConfigurationState withArea = applied(area("1", 100, 50, 800, 600));
    EXPECT_EQ(withArea.selectedSourceMode, SourceSelectionMode::area);
    // An area is kept as its display plus a rectangle, so the selected source is the display
    // itself. With display 1 at x 1512, a local x of 100 becomes 1612.
    EXPECT_EQ(withArea.selectedSource->id, CaptureSourceType::display(1));
    // Display space here: the region's top-left corner lands that far from the display's.
    EXPECT_EQ(withArea.selectedArea, (ContentAreaSelection{1, {1612, 50, 800, 600}}));
    // The far edges count as inside: 0 + 1920 and 0 + 1080 equal the display's size, so the whole
    // display is a valid area.
    EXPECT_EQ(applied(area("1", 0, 0, 1920, 1080)).selectedArea,
              (ContentAreaSelection{1, {1512, 0, 1920, 1080}}));
    for (const char* id : {"+7", "007"}) {
        // Starting from a state that has an area is what makes the cleared selection below mean
        // something.
        const auto display = applied(source("display", id), withArea);
        EXPECT_EQ(display.selectedSource->id, CaptureSourceType::display(7)) << id;
        EXPECT_EQ(display.selectedSourceMode, SourceSelectionMode::display);
        EXPECT_EQ(display.selectedArea, std::nullopt);
    }
    const auto window = applied(source("Window", "42"), withArea);
    EXPECT_EQ(window.selectedSource, listedWindow(42));
    EXPECT_EQ(window.selectedArea, std::nullopt);
}

TEST(AgentRecordingConfiguration, SettingsDevicesAndDerivedFields) {
    Payload p;
    p.frameRate = 60;
    p.captureRetina = false;
    p.autoZoomEnabled = false;
    p.countdownEnabled = true;
    p.includesMicrophone = false;
    p.includesWebcam = true;
    p.microphoneDeviceID = "default";  // clears the choice though not listed
    p.webcamDeviceID = "/dev/video0";
    VexelRecordingConfigurationState state = startingState();
    // Set beforehand so that "default" has a choice to clear.
    state.recordingConfig.microphoneDeviceID = "alsa_input.usb";
    const VexelRecordingConfigurationState after = applied(p, state);
    EXPECT_EQ(after.recordingConfig.frameRate, 60);
    EXPECT_FALSE(after.recordingConfig.captureRetina);
    EXPECT_FALSE(after.recordingConfig.autoZoomEnabled);
    EXPECT_TRUE(after.recordingConfig.autoSpotlightEnabled);
    EXPECT_EQ(after.recordingConfig.microphoneDeviceID, std::nullopt);
    // Clearing the device leaves the display name as it was, so the name can't be used to tell
    // whether a microphone is chosen.
    EXPECT_EQ(after.recordingConfig.microphoneDisplayName, "USB Mic");
    EXPECT_EQ(after.recordingConfig.webcamDeviceID, "/dev/video0");
    // System audio is still on from the starting state and the payload turns the microphone off,
    // which leaves system.
    EXPECT_EQ(after.recordingConfig.audioMode, RecordingAudioInputMode::system);
    EXPECT_TRUE(after.recordingConfig.capturesWebcam);
    // A microphone without a value is reported as "default", the same word that clears it in a
    // payload, so a snapshot's value can be sent back.
    EXPECT_EQ(after.settingsSnapshot(),
              (VexelRecordingSettingsSnapshot{60, false, true, true, false, "default", true,
                                              "/dev/video0", false, true}));

    using Mode = RecordingAudioInputMode;
    const std::tuple<bool, bool, Mode> toggles[] = {{true, true, Mode::both},
                                                    {true, false, Mode::system},
                                                    {false, true, Mode::microphone},
                                                    {false, false, Mode::off}};
    for (const auto& [system, microphone, mode] : toggles) {
        Payload audio;
        audio.includesSystemAudio = system;
        audio.includesMicrophone = microphone;
        EXPECT_EQ(applied(audio).recordingConfig.audioMode, mode);
    }
}

TEST(AgentRecordingConfiguration, SnapshotsOfListedSourcesAndResizes) {
    // The width of -900 comes out as 900 while x stays 40: the size loses its sign and the origin
    // is not moved to -860. Window number 0 is kept as an ordinary id.
    const VexelCaptureSourceSnapshot window =
        makeCaptureSourceSnapshot({CaptureSourceType::window(0),
                                   "Editor",
                                   {40, 30, -900, 700},
                                   false,
                                   "Editor",
                                   "org.example.editor",
                                   321});
    EXPECT_EQ(window, (VexelCaptureSourceSnapshot{"window",
                                                  "0",
                                                  "Editor",
                                                  {40, 30, 900, 700},
                                                  false,
                                                  "Editor",
                                                  "org.example.editor",
                                                  321,
                                                  true}));
    // The largest 32-bit number has to print as unsigned text, not as -1.
    const VexelCaptureSourceSnapshot display =
        makeCaptureSourceSnapshot(listedDisplay(4294967295u, {0, 0, 1920, 1080}));
    EXPECT_EQ(display.id, "4294967295");
    EXPECT_EQ(display.kind, "display");
    EXPECT_FALSE(display.isEphemeral);
    EXPECT_EQ(display.appName, std::nullopt);

    WindowResizeOutcome outcome;
    outcome.requestedSize = {1280, 720};
    outcome.appliedFrame = {0, 0, 1282, 718};
    // Sizes need not match to the point: 1282 against 1280 and 718 against 720 are both off by 2
    // and still exact. The next case is off by 2.5 in width alone and is not, so the limit lies
    // from 2 up to below 2.5.
    EXPECT_EQ(makeWindowResizeSnapshot(outcome),
              (VexelWindowResizeSnapshot{1280, 720, 1282, 718, true}));
    outcome.appliedFrame = {0, 0, 1282.5, 720};
    EXPECT_FALSE(makeWindowResizeSnapshot(outcome).isExact);
    // Once a frame was requested, position counts as well. The size matches fully here, but x is
    // 13 instead of 10, and being 3 off is enough to lose exactness.
    outcome.requestedFrame = WindowResizeRect{10, 10, 1280, 720};
    outcome.appliedFrame = {13, 10, 1280, 720};
    EXPECT_FALSE(makeWindowResizeSnapshot(outcome).isExact);
}

}  // namespace
}  // namespace agent_recording_configuration_tests
}  // namespace vexelo

/*
 * Pins the JSON text of the agent's window staging, capture source and recording messages,
 * together with the rules that two of the payloads check for themselves. Values go to
 * expectWireGolden with the text expected for them, and malformed texts go to decodingFailure,
 * which yields the kind of decoding error or nothing. Rules that decoding leaves open, such as the
 * number of slots, are tested through validate(), whose message refusal() turns into an optional
 * string. The staging tests and the capture sources test share windowSource and its text
 * windowText, so those two constants have to change together.
 */
#include <gtest/gtest.h>

#include "AgentWireTesting.h"
#include "Vexelo/Protocol/Agent/VexelAgentError.h"
#include "Vexelo/Protocol/Agent/VexelCaptureSourcesResult.h"
#include "Vexelo/Protocol/Agent/VexelWindowStagingPayloads.h"

namespace vexelo {
namespace agent_window_staging_tests {
namespace {

using test::decodingFailure;
using test::expectWireGolden;
using Kind = DecodingError::Kind;

// The refusal's message, or nothing when the check passes.
template <class F>
std::optional<std::string> refusal(F&& check) {
    // Only a VexelAgentError counts as a refusal; an exception of another type leaves this helper
    // and fails the test. The kind is checked with EXPECT, so a wrong kind is reported and the
    // message still goes back to the caller for comparison.
    try {
        check();
    } catch (const VexelAgentError& e) {
        EXPECT_EQ(e.kind(), VexelAgentError::Case::invalidRequest);
        return e.errorDescription();
    }
    return std::nullopt;
}

// Holds the same content as windowText, in the order kind, id, title, frame, isOnScreen, appName,
// appBundleID, owningApplicationPID, isEphemeral. The id is text even when it is a number, while
// the process ID is an integer.
const VexelCaptureSourceSnapshot windowSource{
    "window", "0", "Terminal", {10, 20, 800, 600}, true, "Terminal", "org.gnome.Terminal",
    4242,     true};
// Coordinates are written with a decimal part (10 becomes 10.0), while the process ID stays a
// plain integer. This is a complete object, so the larger expected texts can splice it in wherever
// a source stands.
constexpr const char* windowText =
    R"({"kind":"window","id":"0","title":"Terminal",)"
    R"("frame":{"x":10.0,"y":20.0,"width":800.0,"height":600.0},"isOnScreen":true,)"
    R"("appName":"Terminal","appBundleID":"org.gnome.Terminal","owningApplicationPID":4242,)"
    R"("isEphemeral":true})";

TEST(VexelWindowStagingPayloads, GoldenWireTexts) {
    expectWireGolden(windowSource, windowText);
    // The three empty optionals are the application's name, bundle ID and process ID. Their keys
    // are left out, not written as null. The id is the largest unsigned 32-bit number, carried
    // unchanged as text.
    expectWireGolden(VexelCaptureSourceSnapshot{"display",
                                                "4294967295",
                                                "Display 1",
                                                {0, 0, 1920, 1080},
                                                true,
                                                std::nullopt,
                                                std::nullopt,
                                                std::nullopt,
                                                false},
                     R"({"kind":"display","id":"4294967295","title":"Display 1",)"
                     R"("frame":{"x":0.0,"y":0.0,"width":1920.0,"height":1080.0},)"
                     R"("isOnScreen":true,"isEphemeral":false})");
    // Without a preset and a resize the result shrinks to its source alone.
    expectWireGolden(VexelStageWindowResult{windowSource, std::nullopt, std::nullopt},
                     std::string(R"({"source":)") + windowText + "}");
    // isExact goes out as it was given: here it is true although 720 was requested and 718
    // applied, so encoding does not work it out from the sizes.
    expectWireGolden(
        VexelStageWindowResult{windowSource, "hd720p",
                               VexelWindowResizeSnapshot{1280, 720, 1280, 718, true}},
        std::string(R"({"source":)") + windowText +
            R"(,"preset":"hd720p","resize":{"requestedWidth":1280.0,"requestedHeight":720.0,)"
            R"("appliedWidth":1280.0,"appliedHeight":718.0,"isExact":true}})");
    expectWireGolden(VexelActivateWindowResult{windowSource, {10, 20, 800, 600}},
                     std::string(R"({"source":)") + windowText +
                         R"(,"verifiedFrame":{"x":10.0,"y":20.0,"width":800.0,"height":600.0}})");
    // The payload's order is layout, preset, width, height, slots, frontSlot, timeoutSeconds. The
    // empty preset and front slot vanish from the text, and each slot likewise writes just the
    // fields it has: the first a windowID, the second a process ID and title.
    expectWireGolden(
        VexelStageLayoutPayload{VexelStageLayout::splitHorizontal,
                                std::nullopt,
                                1600,
                                900,
                                {{"17", std::nullopt, std::nullopt}, {std::nullopt, 99, "Docs"}},
                                std::nullopt,
                                5},
        R"({"layout":"splitHorizontal","width":1600.0,"height":900.0,)"
        R"("slots":[{"windowID":"17"},{"owningApplicationPID":99,"windowTitle":"Docs"}],)"
        R"("timeoutSeconds":5.0})");
    // The two regions have the same size but different origins, y 0 against y 360, so swapping
    // globalRegion and displayLocalRegion in the encoder would show here.
    expectWireGolden(
        VexelStageLayoutResult{VexelStageLayout::swap,
                               "1",
                               {0, 0, 1280, 720},
                               {0, 360, 1280, 720},
                               {{0, windowSource, {0, 0, 1280, 720}, {0, 0, 1280, 720}}}},
        std::string(R"({"layout":"swap","displayID":"1",)"
                    R"("globalRegion":{"x":0.0,"y":0.0,"width":1280.0,"height":720.0},)"
                    R"("displayLocalRegion":{"x":0.0,"y":360.0,"width":1280.0,"height":720.0},)"
                    R"("slots":[{"index":0,"source":)") +
            windowText +
            R"(,"regionRelativeFrame":{"x":0.0,"y":0.0,"width":1280.0,"height":720.0},)"
            R"("verifiedGlobalFrame":{"x":0.0,"y":0.0,"width":1280.0,"height":720.0}}]})");
    // A payload with nothing set encodes to an empty object, so no default value leaks into the
    // text.
    expectWireGolden(VexelStageWindowPayload{}, "{}");
    // A negative x is an ordinary value here, and the fractional timeout keeps its fraction.
    expectWireGolden(
        VexelActivateWindowPayload{std::nullopt, 4242, "Docs", {-1200, 80, 800, 600}, 2.5},
        R"({"owningApplicationPID":4242,"windowTitle":"Docs",)"
        R"("expectedFrame":{"x":-1200.0,"y":80.0,"width":800.0,"height":600.0},)"
        R"("timeoutSeconds":2.5})");
}

TEST(VexelWindowStagingPayloads, DecodingRefusesWrongTypesAndUnknownLayouts) {
    // A row without a kind must decode. 2147483648 is one more than a signed 32-bit integer holds,
    // so it is corrupt data, while the text "12" is a type mismatch. The last row shows that
    // decoding accepts an empty slot list, a null frontSlot and an unknown key; the slot count is
    // left to validate().
    const std::pair<std::string, std::optional<Kind>> rows[] = {
        {R"({"layout":"grid","slots":[]})", Kind::dataCorrupted},
        {R"({"layout":"swap"})", Kind::keyNotFound},
        {R"({"layout":"swap","slots":[{"owningApplicationPID":"12"}]})", Kind::typeMismatch},
        {R"({"layout":"swap","slots":[{"owningApplicationPID":2147483648}]})", Kind::dataCorrupted},
        {R"({"layout":"swap","slots":[],"frontSlot":null,"unknown":1})", std::nullopt},
    };
    for (const auto& [text, failure] : rows)
        EXPECT_EQ(decodingFailure<VexelStageLayoutPayload>(text), failure) << text;
    // A window ID alone is not enough: expectedFrame is missing, and decoding reports that before
    // validate() could run.
    EXPECT_EQ(decodingFailure<VexelActivateWindowPayload>(R"({"windowID":"1"})"),
              Kind::keyNotFound);
    // The key at issue is isEphemeral. The application keys are absent too, but those are
    // optional, as the golden text of the display shows.
    EXPECT_EQ(decodingFailure<VexelCaptureSourceSnapshot>(
                  R"({"kind":"display","id":"1","title":"","frame":{"x":0,"y":0,"width":1,)"
                  R"("height":1},"isOnScreen":true})"),
              Kind::keyNotFound);
}

// validate() looks at the window choice first and at the frame second, so a payload that breaks
// both rules gets the message about the window.
TEST(VexelActivateWindowPayload, ChecksTheWindowBeforeTheFrame) {
    const double nan = std::nan("");
    const double inf = INFINITY;
    // An empty message means that validate() must accept the payload.
    struct Row {
        const char* name;
        VexelActivateWindowPayload payload;
        std::optional<std::string> message;
    };
    const std::string which = "Provide exactly one of windowID or owningApplicationPID.";
    const std::string frame =
        "expectedFrame must contain finite x/y values and finite positive width/height values.";
    // The first row breaks both rules, which fixes their order. A title alone does not name a
    // window. Width and height must be finite and above zero, while x and y need only be finite,
    // so the origin -1200, -5 passes in the last row.
    const Row rows[] = {
        {"both, with a bad frame too", {"1", 2, std::nullopt, {0, 0, 0, 0}}, which},
        {"neither", {std::nullopt, std::nullopt, std::nullopt, {0, 0, 10, 10}}, which},
        {"only a title", {std::nullopt, std::nullopt, "Docs", {0, 0, 10, 10}}, which},
        {"zero width", {"1", std::nullopt, std::nullopt, {0, 0, 0, 10}}, frame},
        {"NaN x", {"1", std::nullopt, std::nullopt, {nan, 0, 10, 10}}, frame},
        {"infinite height", {std::nullopt, 7, std::nullopt, {0, 0, 10, inf}}, frame},
        {"negative origin", {"1", std::nullopt, std::nullopt, {-1200, -5, 10, 10}}, std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(refusal([&] { row.payload.validate(); }), row.message) << row.name;
}

// The order of the checks is part of the contract, because just the first broken rule is reported:
// slot count, each slot, size, then frontSlot.
TEST(VexelStageLayoutPayload, ChecksInOrderSlotsSizeAndFrontSlot) {
    // The first two slots are valid, one naming a window and one a process. The other two break
    // the rule from both sides: one names both, the other names neither, since a title does not
    // count.
    const VexelStageLayoutSlotPayload window{"1", std::nullopt, std::nullopt};
    const VexelStageLayoutSlotPayload process{std::nullopt, 7, "Docs"};
    const VexelStageLayoutSlotPayload both{"1", 7, std::nullopt};
    const VexelStageLayoutSlotPayload titleOnly{std::nullopt, std::nullopt, "Docs"};
    using L = VexelStageLayout;
    struct Row {
        const char* name;
        VexelStageLayoutPayload payload;
        std::optional<std::string> message;
    };
    const std::string slotMessage =
        "Each stage layout slot must provide exactly one of windowID or owningApplicationPID.";
    const std::string sizeMessage = "Provide exactly one of preset or the width and height pair.";
    const auto nan = std::nan("");
    // The first row has three faulty slots, a preset beside a zero width, and front slot 4 on a
    // split, yet it must report the slot count. A width of 0 or a NaN height still counts as
    // given, so it draws the range message and not the one about a missing pair. Front slot 0
    // would be a valid index, but a split layout refuses it; with swap and two slots, 2 and -1 are
    // refused and 1 passes.
    const Row rows[] = {
        {"three slots, all else wrong",
         {L::splitVertical, "hd720p", 0, std::nullopt, {both, both, both}, 4},
         "Stage layout v1 requires exactly 2 slots."},
        {"slot naming both before the size",
         {L::swap, std::nullopt, std::nullopt, std::nullopt, {both, window}},
         slotMessage},
        {"second slot names neither",
         {L::swap, "hd720p", std::nullopt, std::nullopt, {window, titleOnly}},
         slotMessage},
        {"preset and size", {L::swap, "hd720p", 800, 600, {window, process}}, sizeMessage},
        {"width alone", {L::swap, std::nullopt, 800, std::nullopt, {window, process}}, sizeMessage},
        {"neither preset nor size",
         {L::swap, std::nullopt, std::nullopt, std::nullopt, {window, process}},
         sizeMessage},
        {"zero width",
         {L::swap, std::nullopt, 0, 400, {window, process}},
         "Stage layout width and height must be finite and positive."},
        {"NaN height",
         {L::swap, std::nullopt, 400, nan, {window, process}},
         "Stage layout width and height must be finite and positive."},
        {"front slot on a split",
         {L::splitVertical, "hd720p", std::nullopt, std::nullopt, {window, process}, 0},
         "frontSlot is only valid for the swap layout."},
        {"front slot 2",
         {L::swap, "hd720p", std::nullopt, std::nullopt, {window, process}, 2},
         "frontSlot must be a valid slot index."},
        {"front slot -1",
         {L::swap, "hd720p", std::nullopt, std::nullopt, {window, process}, -1},
         "frontSlot must be a valid slot index."},
        {"front slot 1 with swap",
         {L::swap, "hd720p", std::nullopt, std::nullopt, {window, process}, 1},
         std::nullopt},
        {"a size without a preset",
         {L::splitHorizontal, std::nullopt, 1600, 900, {process, window}},
         std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(refusal([&] { row.payload.validate(); }), row.message) << row.name;
}

TEST(VexelStageLayout, SlotFramesSplitTheRegionWithTheExtraPointToTheSecondSlot) {
    using L = VexelStageLayout;
    using R = VexelRectPayload;
    // The expected frames stand in slot order, first slot first, whatever their position on
    // screen.
    struct Row {
        L layout;
        R region;
        std::array<R, 2> slots;
    };
    // An odd length is halved downwards for the first slot and the second takes the rest: 1001
    // gives widths 500 and 501, the second starting at x 500. In the vertical split the first slot
    // has the larger y: of 601 points it gets 300 starting at y 301, and the second gets 301
    // starting at y 0. The region's origin is added, so 100 + 800 puts the second slot at x 900.
    // With swap both slots fill the whole region.
    const Row rows[] = {
        {L::splitHorizontal, {0, 0, 1001, 600}, {R{0, 0, 500, 600}, R{500, 0, 501, 600}}},
        {L::splitVertical, {0, 0, 800, 601}, {R{0, 301, 800, 300}, R{0, 0, 800, 301}}},
        {L::splitHorizontal, {100, 50, 1600, 900}, {R{100, 50, 800, 900}, R{900, 50, 800, 900}}},
        {L::swap, {10, 20, 300, 200}, {R{10, 20, 300, 200}, R{10, 20, 300, 200}}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(slotFrames(row.layout, row.region), row.slots) << rawValue(row.layout);
}

TEST(VexelCaptureSourcesResult, GoldenAndWholeDecoding) {
    VexelCaptureSourcesResult result;
    // The values follow the key order of the text below. A device ID is written even when its
    // microphone or webcam is switched off.
    result.settings = {30, true, false, true, false, "default", false, "default", true, false};
    const std::string settings =
        R"({"frameRate":30,"captureRetina":true,"countdownEnabled":false,)"
        R"("includesSystemAudio":true,"includesMicrophone":false,"microphoneDeviceID":"default",)"
        R"("includesWebcam":false,"webcamDeviceID":"default","autoZoomEnabled":true,)"
        R"("autoSpotlightEnabled":false})";
    // Empty lists are written as [], unlike the empty selectedSource, whose key is left out.
    expectWireGolden(result, R"({"permissionGranted":false,"displays":[],"windows":[],)"
                             R"("microphones":[],"webcams":[],"settings":)" +
                                 settings + R"(,"canStartRecording":false,"warnings":[]})");
    // The same object is filled in further, so its settings carry over from the first text.
    // displays stays empty and must still appear.
    result.permissionGranted = true;
    result.windows = {windowSource};
    result.microphones = {{"default", "Default Microphone"}, {"alsa_input.usb", "USB Mic"}};
    result.webcams = {{"default", "Default Camera"}};
    result.selectedSource = windowSource;
    result.canStartRecording = true;
    result.warnings = {"Window numbers stay valid only while the window is open."};
    expectWireGolden(
        result, std::string(R"({"permissionGranted":true,"displays":[],"windows":[)") + windowText +
                    R"(],"microphones":[{"id":"default","name":"Default Microphone"},)"
                    R"({"id":"alsa_input.usb","name":"USB Mic"}],)"
                    R"("webcams":[{"id":"default","name":"Default Camera"}],"selectedSource":)" +
                    windowText + R"(,"settings":)" + settings +
                    R"(,"canStartRecording":true,)"
                    R"("warnings":["Window numbers stay valid only while the window is open."]})");
    // One incomplete entry, here the second microphone, makes the whole result fail to decode; the
    // entry is not dropped from the list.
    JSON broken = JSON::parse(wireJSONText(result));
    broken["microphones"][1].erase("name");
    EXPECT_EQ(decodingFailure<VexelCaptureSourcesResult>(broken.dump()), Kind::keyNotFound);
    // Parses the result afresh. Reusing the first copy would prove nothing, since its missing name
    // already leads to keyNotFound.
    JSON snapshotBroken = JSON::parse(wireJSONText(result));
    snapshotBroken["windows"][0].erase("isEphemeral");
    EXPECT_EQ(decodingFailure<VexelCaptureSourcesResult>(snapshotBroken.dump()), Kind::keyNotFound);
}

TEST(VexelRecordingConfigurationPayloads, GoldenWireTexts) {
    // Every setting is optional here, so a request can carry just the values it means to change.
    expectWireGolden(VexelRecordingConfigurationPayload{}, "{}");
    // Only the fields assigned below reach the text; the webcam, audio and zoom settings stay out
    // of it.
    VexelRecordingConfigurationPayload area;
    area.sourceKind = "area";
    area.sourceID = "1";
    area.region = VexelBeatRegionPayload{100, 50, 800, 600};
    area.frameRate = 60;
    area.includesMicrophone = true;
    area.microphoneDeviceID = "default";
    expectWireGolden(area,
                     R"({"sourceKind":"area","sourceID":"1",)"
                     R"("region":{"x":100.0,"y":50.0,"width":800.0,"height":600.0},)"
                     R"("frameRate":60,"includesMicrophone":true,"microphoneDeviceID":"default"})");
    // Being optional excuses a missing key, not a wrong type: a frame rate sent as text is
    // refused.
    EXPECT_EQ(decodingFailure<VexelRecordingConfigurationPayload>(R"({"frameRate":"30"})"),
              Kind::typeMismatch);
    // The region may be left out, but once it is given it has to be complete; this one lacks its
    // height.
    EXPECT_EQ(decodingFailure<VexelRecordingConfigurationPayload>(
                  R"({"region":{"x":1,"y":1,"width":1}})"),
              Kind::keyNotFound);

    VexelRecordingConfigurationResult result;
    // Each switch is the opposite of its value in the capture sources test, so between the two
    // texts every flag is seen both as true and as false.
    result.settings = {60, false, true, false, true, "alsa_input.usb", true, "video0", false, true};
    result.warnings = {};
    expectWireGolden(result,
                     R"({"settings":{"frameRate":60,"captureRetina":false,"countdownEnabled":true,)"
                     R"("includesSystemAudio":false,"includesMicrophone":true,)"
                     R"("microphoneDeviceID":"alsa_input.usb","includesWebcam":true,)"
                     R"("webcamDeviceID":"video0","autoZoomEnabled":false,)"
                     R"("autoSpotlightEnabled":true},"canStartRecording":false,"warnings":[]})");
    // Unlike the configuration payload, the settings snapshot is a full report, so leaving out one
    // device ID is an error.
    JSON withoutWebcam = JSON::parse(wireJSONText(result.settings));
    withoutWebcam.erase("webcamDeviceID");
    EXPECT_EQ(decodingFailure<VexelRecordingSettingsSnapshot>(withoutWebcam.dump()),
              Kind::keyNotFound);

    expectWireGolden(VexelRecordingCapabilityResult{true, "Recording pause requested."},
                     R"({"supported":true,"message":"Recording pause requested."})");
    expectWireGolden(VexelRecordingCompletionResult{true, "Recording finished.", "/m/Demo.vexelo"},
                     R"({"supported":true,"message":"Recording finished.",)"
                     R"("packagePath":"/m/Demo.vexelo"})");
    // createdAt is plain text in this message and passes through unchanged, whereas duration is a
    // number.
    expectWireGolden(VexelAgentRecordingWindow{"/m/Demo.vexelo", "2026-12-19T05:16:40Z", 93.5},
                     R"({"packagePath":"/m/Demo.vexelo","createdAt":"2026-12-19T05:16:40Z",)"
                     R"("duration":93.5})");
}

}  // namespace
}  // namespace agent_window_staging_tests
}  // namespace vexelo

/*
 * Checks how a source and a RecordingConfig turn into stream settings, and where the captured
 * picture lies on the screens. captureStreamSetup gives the sizes, frame interval and audio
 * outputs; captureFrames gives the rectangles, for which flippedScreenRect changes between two
 * spaces. Display space counts y down from the top of the first screen, screen space counts it up
 * from that screen's bottom, so the flip needs the height of the first screen even for a source on
 * another one. The tests share no state.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "Vexelo/Capture/Engine/CaptureGeometry.h"

namespace vexelo {
namespace {

RecordingConfig streamConfig(bool retina, std::optional<RectPayload> region = std::nullopt) {
    RecordingConfig config;
    config.captureRetina = retina;
    config.captureRegion = region;
    // A valid rate, so the tests of sizes and audio are not stopped by the refusal of bad rates.
    config.frameRate = 60;
    return config;
}

TEST(CaptureGeometryTest, StreamSizesAreTruncatedEvenAndAtLeastTwo) {
    struct Case {
        const char* name;
        CanvasRect content;
        float scale;
        RecordingConfig config;
        std::int64_t width, height;
    };
    // Points are multiplied by the scale only with captureRetina set, then truncated and made
    // even. A width of 100.7 at scale 2 is 201.4, truncated to 201 and lowered to 200. A size of 1
    // would end at 0 and is raised to 2.
    const Case cases[] = {
        {"display at pixel scale", {0, 0, 1512, 982}, 2, streamConfig(true), 3024, 1964},
        {"display at point scale", {0, 0, 1512, 982}, 2, streamConfig(false), 1512, 982},
        {"odd width rounds down", {0, 0, 1365, 768}, 1, streamConfig(false), 1364, 768},
        {"a one-point area becomes 2 x 2",
         {0, 0, 1512, 982},
         2,
         streamConfig(false, RectPayload{10, 10, 1, 1}),
         2,
         2},
        {"a fractional area at pixel scale",
         {0, 0, 1512, 982},
         2,
         streamConfig(true, RectPayload{0, 0, 100.7, 50}),
         200,
         100},
        {"an area stored with a negative width",
         {0, 0, 1512, 982},
         1,
         streamConfig(false, RectPayload{300, 0, -200, 100}),
         200,
         100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CaptureStreamSetup setup = captureStreamSetup(c.content, c.scale, c.config);
        EXPECT_EQ(setup.configuration.width, c.width);
        EXPECT_EQ(setup.configuration.height, c.height);
        // The same rounded size again, as doubles, so both parts of the setup have to agree.
        EXPECT_EQ(setup.activeStreamOutputSize, (CanvasSize{double(c.width), double(c.height)}));
        EXPECT_EQ(setup.configuration.pixelFormat, CapturePixelFormat::yuv420vBiPlanar);
        EXPECT_FALSE(setup.configuration.showsCursor);
        EXPECT_EQ(setup.configuration.queueDepth, 5);
        if (c.config.captureRegion) {
            const RectPayload& r = *c.config.captureRegion;
            // Only the output size is corrected: a width of -200 or 100.7 reaches the stream
            // unchanged.
            EXPECT_EQ(setup.configuration.sourceRect,
                      (CaptureFrameRect{r.x, r.y, r.width, r.height}))
                << "the area goes to the stream as stored";
        } else {
            // Without an area no rectangle is set, not even one that covers the whole content.
            EXPECT_FALSE(setup.configuration.sourceRect);
        }
    }
}

TEST(CaptureGeometryTest, AFrameRateOutsideOneToTheTimescaleRangeIsRefused) {
    // Widened to 64 bits before adding 1, as the sum would overflow in 32 bits.
    for (std::int64_t rate : {std::int64_t{0}, std::int64_t{-30},
                              std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1}) {
        RecordingConfig config = streamConfig(false);
        config.frameRate = rate;
        // The rate becomes the 32-bit timescale of the frame interval, so one that cannot be held
        // there is refused by an exception and not cut to fit.
        EXPECT_THROW(captureStreamSetup({0, 0, 640, 480}, 1, config), CaptureStreamError) << rate;
    }
    RecordingConfig config = streamConfig(false);
    config.frameRate = 24;
    const auto interval =
        captureStreamSetup({0, 0, 640, 480}, 1, config).configuration.minimumFrameInterval;
    // One frame lasts 1/24 s, kept as an exact fraction.
    EXPECT_EQ(interval.value, 1);
    EXPECT_EQ(interval.timescale, 24);
}

TEST(CaptureGeometryTest, AudioModeDecidesTheStreamsOutputs) {
    struct Case {
        RecordingAudioInputMode mode;
        bool capturesAudio, captureMicrophone, systemOutput, microphoneOutput;
    };
    // With the microphone alone the stream still captures audio, while the system output stays
    // off. Reading capturesAudio as "system sound wanted" would therefore be wrong;
    // capturesSystemAudio tells that.
    const Case cases[] = {
        {RecordingAudioInputMode::off, false, false, false, false},
        {RecordingAudioInputMode::system, true, false, true, false},
        {RecordingAudioInputMode::microphone, true, true, false, true},
        {RecordingAudioInputMode::both, true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.mode)));
        RecordingConfig config = streamConfig(false);
        config.audioMode = c.mode;
        config.microphoneDeviceID = "alsa_input.usb-mic";
        const CaptureStreamSetup setup = captureStreamSetup({0, 0, 640, 480}, 1, config);
        EXPECT_EQ(setup.configuration.capturesAudio, c.capturesAudio);
        EXPECT_EQ(setup.configuration.captureMicrophone, c.captureMicrophone);
        EXPECT_EQ(setup.capturesSystemAudio, c.systemOutput);
        EXPECT_EQ(setup.capturesMicrophone, c.microphoneOutput);
        // The device is passed on in each mode, even with audio off.
        EXPECT_EQ(setup.configuration.microphoneCaptureDeviceID, "alsa_input.usb-mic");
    }
    RecordingConfig config = streamConfig(false);
    config.microphoneDeviceID = "";
    EXPECT_FALSE(
        captureStreamSetup({0, 0, 640, 480}, 1, config).configuration.microphoneCaptureDeviceID);
}

TEST(CaptureGeometryTest, FramesPlaceTheCapturedPictureOnTheScreens) {
    const double firstScreenHeight = 982;
    struct Case {
        const char* name;
        CaptureGeometryInput input;
        CanvasRect base, source, canonical;
    };
    auto input = [&](CanvasRect content, CanvasRect listed, CaptureSourceKind kind,
                     std::optional<RectPayload> region) {
        CaptureGeometryInput i;
        i.contentRect = content;
        i.listedFrame = listed;
        i.sourceKind = kind;
        i.captureRegion = region;
        // The height of the first screen, also for the second display: it is what the flip is
        // measured from.
        i.firstScreenHeight = firstScreenHeight;
        return i;
    };
    const CanvasRect first{0, 0, 1512, 982};
    // A taller display to the right of the first one, top edges aligned.
    const CanvasRect second{1512, 0, 1920, 1080};
    // A flipped y is 982 - y - height. The second display gets 982 - 0 - 1080 = -98, the window
    // 982 - 200 - 600 = 182. An area counts from the top of its own display: on the second one,
    // -98 + 1080 - 50 - 360 = 572, with x 1512 + 100 = 1612. The canonical frame is not flipped
    // and keeps y 50.
    const Case cases[] = {
        {"the first display", input(first, first, CaptureSourceKind::display, std::nullopt), first,
         first, first},
        {"an area of the first display",
         input(first, first, CaptureSourceKind::display, RectPayload{100, 50, 640, 360}),
         first,
         {100, 572, 640, 360},
         {100, 50, 640, 360}},
        {"the second display",
         input(second, second, CaptureSourceKind::display, std::nullopt),
         {1512, -98, 1920, 1080},
         {1512, -98, 1920, 1080},
         second},
        {"an area of the second display is placed with its own geometry",
         input(second, second, CaptureSourceKind::display, RectPayload{100, 50, 640, 360}),
         {1512, -98, 1920, 1080},
         {1612, 572, 640, 360},
         {1612, 50, 640, 360}},
        {"a window: screen space for the pointer, display space for the canonical frame",
         input({100, 200, 800, 600}, {100, 200, 800, 600}, CaptureSourceKind::window, std::nullopt),
         {100, 182, 800, 600},
         {100, 182, 800, 600},
         {100, 200, 800, 600}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CaptureFrames frames = captureFrames(c.input);
        // The content rectangle is handed through in its own space; the latest frame starts out
        // equal to it until frames arrive.
        EXPECT_EQ(frames.initialFilterContentRect, c.input.contentRect);
        EXPECT_EQ(frames.latestFrameContentRect, c.input.contentRect);
        EXPECT_EQ(frames.selectedSourceFrame, c.input.listedFrame);
        EXPECT_EQ(frames.baseSourceFrame, c.base);
        EXPECT_EQ(frames.sourceScreenFrame, c.source);
        EXPECT_EQ(frames.canonicalCaptureScreenFrame, c.canonical);
    }
}

TEST(CaptureGeometryTest, ScreenListedFramesAreTakenAsTheyStand) {
    CaptureGeometryInput input;
    input.contentRect = {0, 0, 1512, 982};
    input.listedFrame = {0, 0, 1512, 982};
    input.listedFrameSpace = CaptureListedFrameSpace::screen;
    input.firstScreenHeight = 982;
    EXPECT_EQ(captureFrames(input).baseSourceFrame, (CanvasRect{0, 0, 1512, 982}));
    // The frame that tells the two spaces apart: the first display looks the same flipped or not,
    // but a flip here would turn y -98 into 982 + 98 - 1080 = 0.
    input.listedFrame = {1512, -98, 1920, 1080};
    input.contentRect = {1512, 0, 1920, 1080};
    EXPECT_EQ(captureFrames(input).baseSourceFrame, (CanvasRect{1512, -98, 1920, 1080}));
}

TEST(CaptureGeometryTest, FlippingTwiceGivesTheRectangleBack) {
    const CanvasRect rect{30, 40, 200, 100};
    // Without a screen there is no height to flip by, so the rectangle comes back unchanged.
    EXPECT_EQ(flippedScreenRect(rect, std::nullopt), rect) << "no screen";
    // 982 - 40 - 100 = 842; a second flip gives 982 - 842 - 100 = 40 again.
    EXPECT_EQ(flippedScreenRect(rect, 982.0), (CanvasRect{30, 842, 200, 100}));
    EXPECT_EQ(flippedScreenRect(flippedScreenRect(rect, 982.0), 982.0), rect);
}

}  // namespace
}  // namespace vexelo

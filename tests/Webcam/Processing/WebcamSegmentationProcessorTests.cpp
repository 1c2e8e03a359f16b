/*
 * Runs WebcamSegmentationProcessor on drawn frames and checks single pixels of what comes back:
 * keying, person mattes, colour correction, failures and the reuse of colour tables. Most person
 * tests inject a FixedMatteRequest, so the expected matte is known exactly; the last ones use the
 * processor's own segmentation on a drawn figure. Whether a result shares its pixels with the
 * input is the recurring signal: a shared buffer means that the frame was handed back unprocessed,
 * because there was nothing to do or because segmentation failed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "GeneratedCameraFrames.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Webcam/Processing/PersonSegmentationRequest.h"
#include "Vexelo/Webcam/Processing/WebcamSegmentationProcessor.h"

namespace vexelo {
namespace webcam_segmentation_processor_tests {

namespace fs = std::filesystem;
using Mode = TimelineWebcamBackgroundMode;
using Method = TimelineWebcamMatteMethod;

// Channels are ints, so differences between them can go negative without wrapping.
struct Pixel {
    int r, g, b, a;
};

Pixel pixelAt(const PixelBuffer& p, int x, int y) {
    // Pixels are stored as blue, green, red, alpha; this puts them in the order of Pixel.
    const std::uint8_t* px = p.row(y) + x * 4;
    return {px[2], px[1], px[0], px[3]};
}

PixelBuffer filled(int width, int height, const std::function<Pixel(int, int)>& colour) {
    PixelBuffer p(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The components are narrowed to bytes without clamping, so the colour function has to
            // stay within 0 … 255.
            const Pixel c = colour(x, y);
            std::uint8_t* px = p.row(y) + x * 4;
            px[0] = c.b, px[1] = c.g, px[2] = c.r, px[3] = c.a;
        }
    return p;
}

// A grey square on a green screen lit unevenly; the square's outer two pixels mix grey with
// the screen's green, as the spill at a subject's edge does.
PixelBuffer greenScreenFrame(int width, int height) {
    return filled(width, height, [=](int x, int y) -> Pixel {
        // Distance to the nearest side of the square, negative outside it. At 120 × 90 the square
        // spans x 40 … 79 and y 30 … 59, so x = 40 and 41 on the middle row are rim and x = 42 is
        // plain grey.
        const int inset = std::min(
            {x - width / 3, 2 * width / 3 - 1 - x, y - height / 3, 2 * height / 3 - 1 - y});
        if (inset >= 2) return {128, 128, 128, 255};
        if (inset >= 0) return {60, 158, 96, 255};
        return {10 + (x * 20) / width, 170 + (y * 30) / height, 55, 255};
    });
}

// How far green leads the other channels, summed over the square's rim.
double rimGreenLead(const PixelBuffer& p) {
    double lead = 0;
    const int w = p.width(), h = p.height();
    for (int y = h / 3; y < 2 * h / 3; ++y)
        for (int x = w / 3; x < 2 * w / 3; ++x) {
            const int inset =
                std::min({x - w / 3, 2 * w / 3 - 1 - x, y - h / 3, 2 * h / 3 - 1 - y});
            if (inset >= 2) continue;
            const Pixel c = pixelAt(p, x, y);
            // Pixels where green does not lead count as 0, so they cannot cancel the spill of
            // others.
            lead += std::max(0, c.g - std::max(c.r, c.b));
        }
    return lead;
}

const TimelineWebcamColorCorrectionSettings neutral{};

// Hands the processor a matte of the test's choosing, or an error.
class FixedMatteRequest : public PersonSegmentationRequest {
public:
    explicit FixedMatteRequest(std::function<ImagePlane(const PixelBuffer&)> make)
        : m_make(std::move(make)) {}
    // Whatever the function throws passes straight through to the processor, which is how the
    // failure test injects its errors.
    ImagePlane perform(const PixelBuffer& frame) override { return m_make(frame); }

private:
    std::function<ImagePlane(const PixelBuffer&)> m_make;
};

// Left half person, right half background, at a quarter of the frame's size.
ImagePlane leftHalfMatte(const PixelBuffer& frame) {
    // For a 160 × 96 frame this is a 40 × 24 plane with ones in columns 0 … 19, so the processor
    // has to scale it up and the edge lands at x = 80.
    ImagePlane m(frame.width() / 4, frame.height() / 4, 0);
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width / 2; ++x) m.row(y)[x] = 1;
    return m;
}

PixelBuffer stripedFrame(int width, int height) {
    return filled(width, height, [](int x, int y) -> Pixel {
        // Red alternates every 4 columns, blue every 4 rows and green stays at 100: blurring shows
        // in red, while green reveals a change of colour alone.
        return {(x / 4) % 2 ? 230 : 30, 100, (y / 4) % 2 ? 200 : 60, 255};
    });
}

TEST(WebcamSegmentationProcessorTests, GreenScreenKeysTheScreenAndRemovesSpill) {
    const PixelBuffer frame = greenScreenFrame(120, 90);
    for (const auto quality :
         {WebcamSegmentationQuality::preview, WebcamSegmentationQuality::export_}) {
        WebcamSegmentationProcessor processor(quality);
        auto settings = TimelineGreenScreenSettings::defaultValue();
        const auto removed =
            processor.process(frame, Mode::removed, Method::greenScreen, settings, neutral);
        ASSERT_TRUE(removed);
        EXPECT_FALSE(removed->sharesPixelsWith(frame));
        // The centre lies well inside the grey square, so it must stay opaque and keep its grey.
        const Pixel centre = pixelAt(*removed, 60, 45);
        EXPECT_EQ(centre.a, 255);
        EXPECT_NEAR(centre.g, 128, 2);
        EXPECT_NEAR(centre.r, 128, 2);
        // Two opposite corners, one point above the square and one to its left: the screen has to
        // go despite its uneven light.
        for (const auto& [x, y] : {std::pair{3, 3}, {116, 86}, {60, 10}, {10, 45}})
            EXPECT_EQ(pixelAt(*removed, x, y).a, 0) << x << "," << y;

        // Spill: the rim's green lead shrinks as the reduction grows (by about a quarter at
        // full reduction for this rim colour, which the key half removes).
        settings.spillReduction = 0;
        const double unreduced = rimGreenLead(
            *processor.process(frame, Mode::removed, Method::greenScreen, settings, neutral));
        settings.spillReduction = 1;
        const double reduced = rimGreenLead(
            *processor.process(frame, Mode::removed, Method::greenScreen, settings, neutral));
        EXPECT_GT(unreduced, 0);
        EXPECT_LT(reduced, 0.8 * unreduced);

        // Blurred: the screen stays, opaque and still green, behind the kept square.
        const auto blurred =
            processor.process(frame, Mode::blurred, Method::greenScreen,
                              TimelineGreenScreenSettings::defaultValue(), neutral);
        ASSERT_TRUE(blurred);
        // The screen's green is 171 here before blurring, so 150 leaves room for the blur but not
        // for a screen that was removed.
        const Pixel corner = pixelAt(*blurred, 3, 3);
        EXPECT_EQ(corner.a, 255);
        EXPECT_GT(corner.g, 150);
        EXPECT_NEAR(pixelAt(*blurred, 60, 45).g, 128, 2);
    }
}

TEST(WebcamSegmentationProcessorTests, NormalModeOnlyCorrectsColour) {
    WebcamSegmentationProcessor processor(WebcamSegmentationQuality::preview);
    const PixelBuffer frame = stripedFrame(16, 8);
    // Normal mode ignores the keying method, and with neutral colours there is nothing to render,
    // so the input buffer itself comes back.
    const auto same = processor.process(frame, Mode::normal, Method::greenScreen, {}, neutral);
    ASSERT_TRUE(same);
    EXPECT_TRUE(same->sharesPixelsWith(frame));
    // Whatever its size, even none.
    const auto empty =
        processor.process(PixelBuffer(), Mode::normal, Method::personSegmentation, {}, neutral);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isEmpty());

    // A negligible warmth still renders a new buffer, through neutral colour controls only.
    const auto barely =
        processor.process(frame, Mode::normal, Method::personSegmentation, {}, {0, 1, 1, 0.00005});
    ASSERT_TRUE(barely);
    EXPECT_FALSE(barely->sharesPixelsWith(frame));
    const auto warm =
        processor.process(frame, Mode::normal, Method::personSegmentation, {}, {0, 1, 1, 0.5});
    ASSERT_TRUE(warm);
    for (int x = 0; x < 16; ++x) {
        // Row 0 has both red stripes, 30 and 230, so the warmth is checked on dark and bright
        // pixels; blue is 60 there and falls to about 50.
        const Pixel in = pixelAt(frame, x, 0);
        EXPECT_NEAR(pixelAt(*barely, x, 0).r, in.r, 1);
        EXPECT_NEAR(pixelAt(*barely, x, 0).b, in.b, 1);
        // 0.08 × 0.5 of full scale: red up, blue down by about 10.
        EXPECT_NEAR(pixelAt(*warm, x, 0).r, std::min(255, in.r + 10), 1);
        EXPECT_NEAR(pixelAt(*warm, x, 0).b, in.b - 10, 1);
    }
    // An empty frame comes back only when nothing has to be done. Once a correction or a matte is
    // asked for there is nothing to render, and the result is no value.
    EXPECT_FALSE(
        processor.process(PixelBuffer(), Mode::normal, Method::greenScreen, {}, {0.1, 1, 1, 0}));
    EXPECT_FALSE(processor.process(PixelBuffer(), Mode::removed, Method::greenScreen, {}, neutral));
}

TEST(WebcamSegmentationProcessorTests, PersonMatteSeparatesForegroundFromBackground) {
    const PixelBuffer frame = stripedFrame(160, 96);
    for (const auto quality :
         {WebcamSegmentationQuality::preview, WebcamSegmentationQuality::export_}) {
        WebcamSegmentationProcessor processor(quality,
                                              std::make_unique<FixedMatteRequest>(leftHalfMatte));
        const TimelineWebcamColorCorrectionSettings brighter{0.1, 1, 1, 0};
        const auto removed =
            processor.process(frame, Mode::removed, Method::personSegmentation, {}, brighter);
        ASSERT_TRUE(removed);
        // Columns 20 and 140 are far from the matte's edge at x = 80, where scaling it up may mix
        // the two sides.
        for (int y = 0; y < 96; y += 8) {
            EXPECT_EQ(pixelAt(*removed, 20, y).a, 255);
            // Brightness 0.1 adds 25.5 of 255, taking the green from 100 to about 126.
            EXPECT_NEAR(pixelAt(*removed, 20, y).g, 126, 1);  // corrected foreground
            EXPECT_EQ(pixelAt(*removed, 140, y).a, 0);
        }
        // Blurred: the right side is the corrected picture blurred, its stripes smoothed away.
        const auto blurred =
            processor.process(frame, Mode::blurred, Method::personSegmentation, {}, brighter);
        ASSERT_TRUE(blurred);
        // (Stripes of 30 and 230, brightened and clipped, average 155.5; the frame's edge,
        // repeated outwards, is a bright stripe, hence the margin.)
        for (int x = 96; x < 124; ++x) {
            const Pixel p = pixelAt(*blurred, x, 48);
            EXPECT_EQ(p.a, 255);
            EXPECT_NEAR(p.r, 156, 8) << x;
            EXPECT_NEAR(p.g, 126, 2) << x;
        }
        // Column 20 lies in a bright stripe: 230 + 26 is 256, and the tolerance of 2 covers the
        // clip at 255. The person is not blurred, or the value would drift towards 156.
        EXPECT_NEAR(pixelAt(*blurred, 20, 48).r, pixelAt(frame, 20, 48).r + 26, 2);
    }
    // An empty mask makes everything background.
    WebcamSegmentationProcessor nobody(
        WebcamSegmentationQuality::preview,
        std::make_unique<FixedMatteRequest>([](const PixelBuffer&) { return ImagePlane(); }));
    const auto none = nobody.process(frame, Mode::removed, Method::personSegmentation, {}, neutral);
    ASSERT_TRUE(none);
    EXPECT_EQ(pixelAt(*none, 20, 20).a, 0);
}

TEST(WebcamSegmentationProcessorTests, SegmentationFailures) {
    // The sink keeps only debug messages of the one category, so unrelated logging cannot disturb
    // the comparison. The level has to be lowered first for debug messages to get through.
    std::vector<std::string> logged;
    Logger::setMinimumLevel(LogLevel::debug);
    Logger::setSink([&](LogLevel level, std::string_view category, std::string_view message) {
        if (level == LogLevel::debug && category.ends_with("RenderPerformance"))
            logged.emplace_back(message);
    });
    const PixelBuffer frame = stripedFrame(32, 24);
    const auto failing = [](std::string message) {
        // The message is captured by value, because the request outlives this helper's parameter.
        return std::make_unique<FixedMatteRequest>([message](const PixelBuffer&) -> ImagePlane {
            throw PersonSegmentationError(message);
        });
    };
    struct Case {
        std::string name, error;
        bool stopRequested;
        bool expectInputBack;
    };
    // The first and last cases throw the same error and differ only in the stop request, so the
    // token alone can turn a failure into a cancellation. The middle case shows that the word is
    // recognised whatever its letter case.
    const Case cases[] = {
        {"other error shows the camera as recorded", "The model is busy", false, true},
        {"cancelled in the description", "Request was CANCELLED", false, false},
        {"cancelled task", "The model is busy", true, false},
    };
    for (const auto& c : cases) {
        logged.clear();
        WebcamSegmentationProcessor processor(WebcamSegmentationQuality::export_, failing(c.error));
        std::stop_source stop;
        // Requested before the call, so the token is already stopped when the segmentation throws.
        if (c.stopRequested) stop.request_stop();
        const auto result = processor.process(frame, Mode::blurred, Method::personSegmentation, {},
                                              neutral, stop.get_token());
        ASSERT_EQ(result.has_value(), c.expectInputBack) << c.name;
        if (c.expectInputBack) {
            EXPECT_TRUE(result->sharesPixelsWith(frame)) << c.name;
            // A real failure is logged once, with its message; a cancellation gives neither a
            // result nor a log line.
            EXPECT_EQ(logged, std::vector<std::string>{"Webcam segmentation failed: " + c.error});
        } else {
            EXPECT_TRUE(logged.empty()) << c.name;
        }
    }
    // The sink refers to the local vector above, so it must be gone before that vector is. Sink
    // and level are global and would otherwise carry over into later tests.
    Logger::setSink({});
    Logger::setMinimumLevel(LogLevel::notice);
}

TEST(WebcamSegmentationProcessorTests, TheFaceDetectorIsFoundWhereItsDataPackagePutsIt) {
    // The random name keeps test processes running at the same time out of each other's folders.
    const fs::path root =
        fs::temp_directory_path() / ("vexelo-data-folders-" + Uuid::random().uuidString());
    const fs::path empty = root / "empty";
    const fs::path older = root / "older";
    const fs::path newer = root / "newer";
    fs::create_directories(empty);
    for (const auto& [folder, opencv] : {std::pair{older, "opencv"}, std::pair{newer, "opencv4"}}) {
        fs::create_directories(folder / opencv / "lbpcascades");
        // The content is no real cascade: locating the model depends on the file being there, not
        // on reading it.
        std::ofstream(folder / opencv / "lbpcascades" / "lbpcascade_frontalface.xml") << "<x/>";
    }
    EXPECT_EQ(locateFaceDetectorModel({empty}), std::nullopt);
    // Folders are searched in the order given and the first match wins, so the older folder comes
    // before the newer one, and a folder without the file is skipped.
    EXPECT_EQ(locateFaceDetectorModel({empty, older, newer}),
              older / "opencv" / "lbpcascades" / "lbpcascade_frontalface.xml");
    EXPECT_EQ(locateFaceDetectorModel({newer}),
              newer / "opencv4" / "lbpcascades" / "lbpcascade_frontalface.xml");
    fs::remove_all(root);

    const char* saved = std::getenv("XDG_DATA_DIRS");
    // Copied before the variable changes, since the pointer from getenv() may not survive
    // setenv().
    const std::optional<std::string> kept =
        saved ? std::optional<std::string>(saved) : std::nullopt;
    ::setenv("XDG_DATA_DIRS", "/one::/two", 1);
    // The empty entry between the two colons is dropped rather than becoming an empty path.
    EXPECT_EQ(systemDataFolders(), (std::vector<fs::path>{"/one", "/two"}));
    ::unsetenv("XDG_DATA_DIRS");
    // Without the variable, the two standard folders are used, the local one first.
    EXPECT_EQ(systemDataFolders(), (std::vector<fs::path>{"/usr/local/share", "/usr/share"}));
    // If the variable was not set at the start, the unsetenv() above has already restored that
    // state.
    if (kept) ::setenv("XDG_DATA_DIRS", kept->c_str(), 1);
}

TEST(WebcamSegmentationProcessorTests, ChromaCubesAreReusedAndBounded) {
    WebcamSegmentationProcessor processor(WebcamSegmentationQuality::preview);
    const PixelBuffer frame = greenScreenFrame(24, 16);
    auto settings = TimelineGreenScreenSettings::defaultValue();
    // A failed ASSERT inside the lambda leaves only the lambda, not the test.
    const auto key = [&] {
        ASSERT_TRUE(
            processor.process(frame, Mode::removed, Method::greenScreen, settings, neutral));
    };
    for (int i = 0; i < 5; ++i) key();
    EXPECT_EQ(processor.chromaCubeBuildCount(), 2u);  // mask and despill, once
    settings.keyColor.a = 0.5;  // ignored by the tables, but a new key all the same
    key();
    EXPECT_EQ(processor.chromaCubeBuildCount(), 4u);

    // A slider drag: every step new, memory bounded; going back one step reuses its cubes.
    for (int step = 0; step < 40; ++step) {
        settings.tolerance = 0.1 + step * 0.01;
        key();
        // Checked after every step, because a bound that held only at the end would still let
        // memory grow during the drag.
        ASSERT_LE(processor.chromaCubeCacheCount(),
                  WebcamSegmentationProcessor::chromaCubeCacheCapacity);
    }
    // 4 cubes so far and two for each of the 40 steps: 4 + 80 = 84.
    EXPECT_EQ(processor.chromaCubeBuildCount(), 84u);
    // Step 38 is the last but one. The value is computed just as in the loop, because a key
    // differing in the last bit would count as new.
    settings.tolerance = 0.1 + 38 * 0.01;
    key();
    EXPECT_EQ(processor.chromaCubeBuildCount(), 84u);
}

// The processor's own segmentation on a drawn person: the matte follows the figure.
TEST(WebcamSegmentationProcessorTests, FaceSeededSegmentationFollowsThePerson) {
    // The two positions mirror each other about the centre, 320 ∓ 120. Each one's background probe
    // is where the other figure stands, so a matte that ignored the picture could not pass both.
    for (const int personX : {200, 440}) {
        const PixelBuffer frame = testing::drawnPersonFrame(640, 360, personX);
        WebcamSegmentationProcessor processor(WebcamSegmentationQuality::preview);
        const auto removed =
            processor.process(frame, Mode::removed, Method::personSegmentation, {}, neutral);
        ASSERT_TRUE(removed);
        // A shared buffer would mean that segmentation threw and the frame came back as it was;
        // the alpha checks would then mislead.
        ASSERT_FALSE(removed->sharesPixelsWith(frame)) << "segmentation failed";
        const int other = personX == 200 ? 440 : 200;
        EXPECT_GT(pixelAt(*removed, personX, 150).a, 200) << "face of " << personX;
        // The face centre is at y = 151 and the shoulders reach 170 pixels to each side at y =
        // 321, so this point is on the torso, outside the face.
        EXPECT_GT(pixelAt(*removed, personX + 80, 320).a, 200) << "body of " << personX;
        EXPECT_LT(pixelAt(*removed, other, 60).a, 50) << "background of " << personX;
        // The hair ends near y = 77, so y = 15 is background straight above the head.
        EXPECT_LT(pixelAt(*removed, personX, 15).a, 50) << "above " << personX;
    }
}

// One processor over frames whose size changes (a camera switched mid-stream): each result has
// its frame's size and comes from processing, not from a failure.
TEST(WebcamSegmentationProcessorTests, FrameSizeMayChangeBetweenCalls) {
    WebcamSegmentationProcessor processor(WebcamSegmentationQuality::preview);
    // Shrinks and then returns to the first size, so anything the processor keeps from an earlier
    // frame has to cope with both directions.
    for (const auto& [width, height] : {std::pair{640, 360}, {320, 180}, {640, 360}}) {
        const PixelBuffer person = testing::drawnPersonFrame(width, height, width / 2);
        const auto segmented =
            processor.process(person, Mode::removed, Method::personSegmentation, {}, neutral);
        ASSERT_TRUE(segmented);
        EXPECT_FALSE(segmented->sharesPixelsWith(person)) << width;
        EXPECT_EQ(segmented->width(), width);
        // The figure stands in the middle with its face centre at 42 % of the height, so this
        // point must be kept at either size.
        EXPECT_GT(pixelAt(*segmented, width / 2, height * 42 / 100).a, 200) << width;

        // The same processor now keys a frame a quarter as wide and high, 160 × 90 or 80 × 45, so
        // size and method both change between consecutive calls.
        const PixelBuffer screen = greenScreenFrame(width / 4, height / 4);
        const auto keyed =
            processor.process(screen, Mode::blurred, Method::greenScreen, {}, neutral);
        ASSERT_TRUE(keyed);
        EXPECT_EQ(keyed->width(), width / 4);
        EXPECT_EQ(keyed->height(), height / 4);
    }
}

}  // namespace webcam_segmentation_processor_tests
}  // namespace vexelo

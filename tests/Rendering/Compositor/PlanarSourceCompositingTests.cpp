#include <gtest/gtest.h>

extern "C" {
#include <libavutil/log.h>
}

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "../Frames/TestMovieWriter.h"
#include "CompositorTestSupport.h"
#include "Vexelo/Rendering/Compositor/EncoderPicture.h"
#include "Vexelo/Rendering/Compositor/FrameCompositor.h"
#include "Vexelo/Rendering/Frames/AssetFrameProvider.h"
#include "Vexelo/Rendering/States/Punch3DProjection.h"

namespace vexelo {
namespace planar_source_compositing_tests {

namespace fs = std::filesystem;
using namespace compositor_test_support;

constexpr int sourceW = 256;
constexpr int sourceH = 144;

// Rows that differ between two frames of the same size, for the failure message.
std::string differingRows(const PixelBuffer& a, const PixelBuffer& b) {
    std::string rows;
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        if (std::memcmp(a.row(y), b.row(y), static_cast<std::size_t>(a.width()) * 4) == 0) continue;
        if (count++ < 8) rows += std::to_string(y) + " ";
    }
    return count == 0 ? "" : std::to_string(count) + " rows differ: " + rows;
}

class PlanarSourceCompositing : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        av_log_set_level(AV_LOG_ERROR);
        folder() =
            fs::temp_directory_path() / ("vexelo-planar-compositing-" + std::to_string(::getpid()));
        fs::create_directories(folder());
        // Detail in every plane, changing from frame to frame: chroma rows shared by two luma
        // rows, and sharpening, show up wherever a row is taken from the wrong place.
        test_movies::MovieRecipe movie;
        movie.width = sourceW;
        movie.height = sourceH;
        movie.frames = 4;
        movie.painter = [](int frame, int x, int y, int, int) {
            return 16 + (x * 7 + y * 13 + frame * 29 + (x ^ y) * 3) % 220;
        };
        movie.chroma = [](int frame, int plane, int x, int y) {
            return plane == 1 ? 40 + (x * 5 + y * 11 + frame * 17) % 180
                              : 60 + (x * 3 + y * 19 + frame * 23) % 150;
        };
        test_movies::writeMovie(folder() / "detail.mov", movie);
    }
    static void TearDownTestSuite() { fs::remove_all(folder()); }
    static fs::path& folder() {
        static fs::path path;
        return path;
    }

    void SetUp() override {
        if (!planarConversionAvailable())
            GTEST_SKIP() << "the machine lacks the planar converter's vector instructions";
    }

    // Frame `index` of the movie, decoded and held.
    static DeferredAssetFrame decodedFrame(AssetFrameProvider& reader, int index) {
        return reader.deferredFrame(MovieTime::fromSeconds(index / 30.0, 600));
    }
};

// Configurations that take each way of reading the source: whole rows straight to the output,
// rows under a layer, sharpened rows, zooms that read a part of the rows and columns, rows
// clamped at the picture's edges, and the passes that sample anywhere (a tilt, a dissolve).
struct Case {
    const char* name;
    FrameCompositorConfig config;
    int outputW, outputH;
};

std::vector<Case> readingCases() {
    FrameCompositorConfig base;
    base.backgroundMode = 0;
    base.backgroundStartColor = {0.2f, 0.3f, 0.4f, 1};
    base.sourceContentRect = {0.06, 0.08, 0.86, 0.84};
    base.sourceCornerRadius = 9;
    base.sourceShadowRadius = 8;
    base.sourceShadowOpacity = 0.4f;

    std::vector<Case> cases;
    cases.push_back({"fitted", base, 300, 170});
    FrameCompositorConfig sharpened = base;
    sharpened.sharpenAmount = 0.7f;
    cases.push_back({"sharpened", sharpened, 300, 170});
    FrameCompositorConfig zoomed = sharpened;
    zoomed.zoomRegion = {0.31, 0.27, 0.4, 0.45};
    zoomed.sourceContentRect = {-0.2, -0.15, 1.4, 1.3};
    cases.push_back({"zoomed in", zoomed, 320, 180});
    // Every output row reads the same few source rows, the last ones a frame reads and the first
    // ones the next frame reads.
    FrameCompositorConfig strip = base;
    strip.zoomRegion = {0.4, 0.5, 0.1, 0.015};
    cases.push_back({"a strip enlarged", strip, 300, 170});
    FrameCompositorConfig shrunk = sharpened;
    shrunk.sourceContentRect = {0.3, 0.2, 0.35, 0.5};
    cases.push_back({"shrunk", shrunk, 500, 290});
    FrameCompositorConfig edges = base;
    edges.sourceContentRect = {0, 0, 1, 1};
    edges.sourceCornerRadius = 0;
    edges.sharpenAmount = 1.5f;
    cases.push_back({"edge rows", edges, sourceW, sourceH});
    FrameCompositorConfig layered = sharpened;
    layered.annotationEnabled = true;
    layered.webcamRect = CanvasRect{200, 20, 60, 50};
    layered.webcamOpacity = 1;
    cases.push_back({"under layers", layered, 300, 170});
    FrameCompositorConfig tilted = sharpened;
    tilted.punch3D =
        punch3DProjection(tilted.sourceContentRect, {300, 170}, 8, -15, 3, 0.9, 600, 0);
    cases.push_back({"tilted", tilted, 300, 170});
    FrameCompositorConfig dissolve = base;
    dissolve.transitionKind = 1;
    dissolve.transitionProgress = 0.4f;
    dissolve.transitionEasedProgress = 0.4f;
    dissolve.transitionDip = 0.8f;
    dissolve.transitionSourceBEnabled = 1;
    cases.push_back({"dissolve", dissolve, 300, 170});

    return cases;
}

// The layers and the other side of a dissolve that the cases draw.
struct CaseLayers {
    PixelBuffer camera = solidFrame(32, 32, {30, 200, 90});
    // A title card's box, half transparent.
    PixelBuffer overlay{320, 180};
    PixelBuffer other = solidFrame(sourceW, sourceH, {250, 120, 10});

    CaseLayers() {
        for (int y = 40; y < 60; ++y)
            for (int x = 30; x < 90; ++x) setPixel(overlay, x, y, {255, 255, 255, 160});
    }
    const PixelBuffer* sourceB(const Case& k) const {
        return k.config.transitionSourceBEnabled > 0 ? &other : nullptr;
    }
    const PixelBuffer* webcam(const Case& k) const {
        return k.config.webcamRect ? &camera : nullptr;
    }
    const PixelBuffer* layer(const Case& k) const {
        return k.config.annotationEnabled ? &overlay : nullptr;
    }
};

TEST_F(PlanarSourceCompositing, ComposesTheBytesOfTheConvertedPicture) {
    AssetFrameProvider reader(folder() / "detail.mov", 30, MovieTime::invalid(), true,
                              {sourceW, sourceH});
    const std::vector<Case> cases = readingCases();
    const CaseLayers layers;

    std::vector<DeferredAssetFrame> frames;
    for (int index = 0; index < 3; ++index) {
        frames.push_back(decodedFrame(reader, index));
        ASSERT_TRUE(frames.back().planarPicture()) << "frame " << index;
        ASSERT_TRUE(frames.back().buffer()) << "frame " << index;
    }
    for (int threads : {1, 3}) {
        FrameCompositor compositor(threads);
        for (const Case& k : cases) {
            // One compositor draws the frames one after another, as an export's worker does: rows
            // kept from one frame must not stand in for the next one's.
            for (std::size_t index = 0; index < frames.size(); ++index) {
                SCOPED_TRACE(std::string(k.name) + ", frame " + std::to_string(index) + ", " +
                             std::to_string(threads) + " threads");
                const HeldPlanarPicture planar = *frames[index].planarPicture();
                const PixelBuffer converted = *frames[index].buffer();
                const PixelBuffer* sourceB = layers.sourceB(k);
                const PixelBuffer* webcam = layers.webcam(k);
                const PixelBuffer* layer = layers.layer(k);
                PixelBuffer fromPlanar(k.outputW, k.outputH);
                PixelBuffer fromBGRA(k.outputW, k.outputH);
                compositor.render(fromPlanar, planar, sourceB, nullptr, webcam, layer, k.config);
                compositor.render(fromBGRA, converted, sourceB, nullptr, webcam, layer, k.config);
                EXPECT_EQ(differingRows(fromPlanar, fromBGRA), "");
            }
        }
    }
}

// An export's frames go from the decoded picture into the encoder's picture alone, through a few
// rows of scratch: the very bytes of the composed BGRA frame converted for the encoder, for every
// way of reading the source, frame after frame (later frames copy the backdrop kept in the
// encoder's format).
TEST_F(PlanarSourceCompositing, APictureAloneIsTheComposedFrameConverted) {
    AssetFrameProvider reader(folder() / "detail.mov", 30, MovieTime::invalid(), true,
                              {sourceW, sourceH});
    std::vector<DeferredAssetFrame> frames;
    for (int index = 0; index < 3; ++index) {
        frames.push_back(decodedFrame(reader, index));
        ASSERT_TRUE(frames.back().planarPicture()) << "frame " << index;
    }
    const CaseLayers layers;
    // Planes with rows wider than the picture, as the encoder's are.
    struct Planes {
        std::vector<std::uint8_t> luma, chroma;
        EncoderPicture picture;
        Planes(int width, int height)
            : luma(std::size_t(width + 32) * height), chroma(std::size_t(width + 32) * height / 2) {
            picture.width = width;
            picture.height = height;
            picture.planes[0] = luma.data();
            picture.planes[1] = chroma.data();
            picture.bytesPerRow[0] = picture.bytesPerRow[1] = width + 32;
        }
    };
    for (int threads : {1, 3}) {
        for (const Case& k : readingCases()) {
            FrameCompositor drawing(threads);
            FrameCompositor exporting(threads);
            for (std::size_t index = 0; index < frames.size(); ++index) {
                SCOPED_TRACE(std::string(k.name) + ", frame " + std::to_string(index) + ", " +
                             std::to_string(threads) + " threads");
                const HeldPlanarPicture planar = *frames[index].planarPicture();
                PixelBuffer frame(k.outputW, k.outputH);
                drawing.render(frame, planar, layers.sourceB(k), nullptr, layers.webcam(k),
                               layers.layer(k), k.config);
                Planes converted(k.outputW, k.outputH);
                writeEncoderRows(frame.data(), frame.bytesPerRow(), converted.picture, 0,
                                 k.outputH);
                PixelBuffer untouched(k.outputW, k.outputH);
                Planes alone(k.outputW, k.outputH);
                alone.picture.keepsFrame = false;
                exporting.render(untouched, planar, layers.sourceB(k), nullptr, layers.webcam(k),
                                 layers.layer(k), k.config, &alone.picture);
                EXPECT_TRUE(alone.luma == converted.luma) << "luma";
                EXPECT_TRUE(alone.chroma == converted.chroma) << "chroma";
            }
        }
    }
}

// The decoded picture stays the compositor's to read after its reader has moved on to later
// frames, and after the reader is gone.
TEST_F(PlanarSourceCompositing, AHeldPictureOutlivesItsReader) {
    std::optional<HeldPlanarPicture> first;
    std::optional<PixelBuffer> expected;
    {
        AssetFrameProvider reader(folder() / "detail.mov", 30, MovieTime::invalid(), true,
                                  {sourceW, sourceH});
        const DeferredAssetFrame frame = decodedFrame(reader, 0);
        first = frame.planarPicture();
        expected = frame.buffer();
        for (int index = 1; index < 4; ++index) decodedFrame(reader, index).buffer();
    }
    ASSERT_TRUE(first && expected);
    FrameCompositorConfig c;
    c.sharpenAmount = 0.5f;
    FrameCompositor compositor(2);
    PixelBuffer fromPlanar(sourceW, sourceH);
    PixelBuffer fromBGRA(sourceW, sourceH);
    compositor.render(fromPlanar, *first, nullptr, nullptr, nullptr, nullptr, c);
    compositor.render(fromBGRA, *expected, nullptr, nullptr, nullptr, nullptr, c);
    EXPECT_EQ(differingRows(fromPlanar, fromBGRA), "");
}

TEST_F(PlanarSourceCompositing, AnEmptyPictureIsAnError) {
    FrameCompositor compositor(1);
    PixelBuffer output = solidFrame(16, 8, {0, 0, 255});
    EXPECT_THROW(compositor.render(output, HeldPlanarPicture{}, nullptr, nullptr, nullptr, nullptr,
                                   FrameCompositorConfig{}),
                 FrameCompositorError);
    EXPECT_EQ(pixelAt(output, 3, 3), (Rgba{0, 0, 255})) << "a failed frame leaves the output";
}

}  // namespace planar_source_compositing_tests
}  // namespace vexelo

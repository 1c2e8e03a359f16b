#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <cstdint>
#include <cstring>

#include "Vexelo/Capture/Engine/CaptureSampleBuffer.h"
#include "Vexelo/Capture/Views/MetalPreviewView.h"
#include "Vexelo/Platform/Camera/CameraCaptureSession.h"

namespace vexelo {
namespace {

void ensurePreviewTestApplication() {
    // Never destroyed: tearing Qt down during static destruction is not safe.
    static QApplication* application = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "CaptureViewsTests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    (void)application;
}

// A colour per source pixel that no neighbour repeats, as 0xAARRGGBB.
std::uint32_t patternColor(int x, int y) {
    return 0xFF000000u | (std::uint32_t(40 + 50 * x) << 16) | (std::uint32_t(30 + 70 * y) << 8) |
           std::uint32_t((x * 37 + y * 91) & 0xFF);
}

std::shared_ptr<CapturePixelBuffer> patternBuffer(int width, int height) {
    auto buffer = CapturePixelBuffer::allocate(width, height, CapturePixelFormat::bgra);
    const auto& plane = buffer->plane(0);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(buffer->mutablePlaneData(0) +
                                                     std::size_t(y) * plane.bytesPerRow);
        // B, G, R, A bytes: the word is 0xAARRGGBB on this machine. Alpha 0 must not reach the
        // view as transparency.
        for (int x = 0; x < width; ++x) row[x] = patternColor(x, y) & 0x00FFFFFFu;
    }
    return buffer;
}

class MetalPreviewViewTest : public ::testing::Test {
protected:
    void SetUp() override { ensurePreviewTestApplication(); }
};

// Every pixel of the view shows the buffer's pixel under its centre, at the same relative
// position.
void expectStretchedCopy(const QImage& image, int sourceWidth, int sourceHeight) {
    ASSERT_FALSE(image.isNull());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int sx = (2 * x + 1) * sourceWidth / (2 * image.width());
            const int sy = (2 * y + 1) * sourceHeight / (2 * image.height());
            ASSERT_EQ(image.pixel(x, y), patternColor(sx, sy))
                << "at (" << x << ", " << y << ") from (" << sx << ", " << sy << ")";
        }
}

TEST_F(MetalPreviewViewTest, TheBuffersPixelsFillTheWholeView) {
    struct Case {
        const char* name;
        int sourceWidth, sourceHeight, viewWidth, viewHeight;
    };
    const Case cases[] = {
        {"same size", 4, 3, 4, 3},
        {"twice the size", 4, 2, 8, 4},
        {"another aspect ratio is stretched", 3, 3, 9, 6},
        {"an odd width not a multiple of any group size", 2, 2, 13, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MetalPreviewView view;
        view.resize(c.viewWidth, c.viewHeight);
        view.setPixelBuffer(patternBuffer(c.sourceWidth, c.sourceHeight));
        expectStretchedCopy(view.drawable(), c.sourceWidth, c.sourceHeight);
        // What the widget paints is that drawable.
        expectStretchedCopy(view.grab().toImage().convertToFormat(QImage::Format_RGB32),
                            c.sourceWidth, c.sourceHeight);
    }
}

TEST_F(MetalPreviewViewTest, AFrameThatCannotBeDrawnKeepsWhatIsShown) {
    MetalPreviewView view;
    view.resize(6, 4);
    view.setPixelBuffer(patternBuffer(3, 2));
    const QImage shown = view.drawable().copy();

    view.setPixelBuffer(std::shared_ptr<const CapturePixelBuffer>{});
    EXPECT_EQ(view.drawable(), shown) << "no buffer";
    view.setPixelBuffer(CapturePixelBuffer::allocate(4, 4, CapturePixelFormat::yuv420vBiPlanar));
    EXPECT_EQ(view.drawable(), shown) << "not BGRA";
    view.setPixelBuffer(std::make_shared<CapturePixelBuffer>(
        0, 0, CapturePixelFormat::bgra, std::vector<CapturePixelBuffer::Plane>{{nullptr, 0, 0}},
        nullptr));
    EXPECT_EQ(view.drawable(), shown) << "zero size";
}

TEST_F(MetalPreviewViewTest, AResizeDrawsTheSameBufferAgain) {
    MetalPreviewView view;
    view.resize(4, 4);
    view.show();
    view.setPixelBuffer(patternBuffer(2, 2));
    view.resize(10, 6);
    EXPECT_EQ(view.drawable().size(), QSize(10, 6));
    expectStretchedCopy(view.drawable(), 2, 2);
}

TEST_F(MetalPreviewViewTest, ACameraFrameIsShownWithoutCopyingItsBytes) {
    auto source = patternBuffer(2, 2);
    auto frame = std::make_shared<CameraSampleBuffer>();
    frame->width = 2;
    frame->height = 2;
    frame->bytesPerRow = 8;
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(16);
    for (int y = 0; y < 2; ++y)
        std::memcpy(bytes->data() + y * 8, source->plane(0).data + y * source->plane(0).bytesPerRow,
                    8);
    frame->pixels = bytes;

    MetalPreviewView view;
    view.resize(4, 4);
    view.setPixelBuffer(std::shared_ptr<const CameraSampleBuffer>(frame));
    ASSERT_TRUE(view.pixelBuffer());
    EXPECT_EQ(view.pixelBuffer()->plane(0).data, bytes->data());
    expectStretchedCopy(view.drawable(), 2, 2);
}

TEST(MetalPreviewRendererTest, TheParameterBlockTurnsEveryEffectOff) {
    const FrameCompositorConfig config = previewCompositorConfig(640, 360);
    auto at = [&](std::size_t byteOffset) { return config[byteOffset / 4]; };
    EXPECT_EQ(sizeof(config), 720u);
    const std::pair<std::size_t, float> expected[] = {
        {0, 0},   {8, 1},   {12, 1},      {16, 640}, {20, 360}, {24, -1}, {28, -1},
        {104, 1}, {108, 1}, {144, 0.08f}, {156, 1},  {320, 1},  {340, 1}, {360, 1},
        {448, 1}, {452, 1}, {456, 0.5f},  {468, 2},  {564, 1},  {576, 1}, {580, 0},
        {32, 0},  {48, 0},  {136, 0},     {176, 0},  {440, 0},  {700, 0},
    };
    for (const auto& [offset, value] : expected)
        EXPECT_EQ(at(offset), value) << "offset " << offset;
}

}  // namespace
}  // namespace vexelo

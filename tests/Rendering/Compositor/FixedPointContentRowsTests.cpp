#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "CompositorTestSupport.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Rendering/Compositor/CPUFrameCompositorKernels.h"
#include "Vexelo/Rendering/Compositor/FrameCompositor.h"

namespace vexelo {
namespace fixed_point_content_rows_tests {

using namespace compositor_test_support;

// Fine detail with hard edges: the sharpening overshoots both ways, and every rounding of the
// fixed-point steps meets levels of every size. `translucent` fades alpha across the picture.
PixelBuffer detailFrame(int w, int h, bool translucent) {
    PixelBuffer buffer(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const unsigned hash =
                (static_cast<unsigned>(x) * 73856093u) ^ (static_cast<unsigned>(y) * 19349663u);
            const bool edge = ((x / 3) + (y / 5)) % 2 == 0;
            Rgba c{edge ? 255 : static_cast<int>(hash % 256), static_cast<int>((hash >> 8) % 256),
                   edge ? 0 : static_cast<int>((x * 5 + y * 3) % 256)};
            if (translucent) c.a = 40 + (x * 215) / std::max(w - 1, 1);
            setPixel(buffer, x, y, c);
        }
    }
    return buffer;
}

struct Difference {
    int largest = 0;
    long differing = 0;
    long bytes = 0;
};

Difference differenceOf(const PixelBuffer& a, const PixelBuffer& b) {
    Difference d;
    for (int y = 0; y < a.height(); ++y) {
        for (int i = 0; i < a.width() * 4; ++i) {
            const int delta = std::abs(a.row(y)[i] - b.row(y)[i]);
            d.largest = std::max(d.largest, delta);
            d.differing += delta != 0 ? 1 : 0;
            ++d.bytes;
        }
    }
    return d;
}

class FixedPointContentRows : public ::testing::Test {
protected:
    void TearDown() override { CPUFrameCompositorKernels::setFixedPointContentRows(true); }
};

// The fixed-point rows are the float rows' arithmetic rounded to a fraction of a level at each
// step: no byte of any composition may move by more than one level, and few may move at all (a
// bias in a rounding would move about half of them).
TEST_F(FixedPointContentRows, StayWithinALevelOfTheFloatRows) {
    FrameCompositorConfig base;
    base.backgroundMode = 0;
    base.backgroundStartColor = {0.2f, 0.3f, 0.4f, 1};
    base.sourceContentRect = {0.06, 0.06, 0.88, 0.88};
    base.sourceCornerRadius = 8;
    base.sourceShadowRadius = 10;
    base.sourceShadowOpacity = 0.5f;
    base.sharpenAmount = 0.12f;

    struct Case {
        const char* name;
        FrameCompositorConfig config;
        int outputW, outputH;
        bool translucent = false;
    };
    std::vector<Case> cases;
    cases.push_back({"at rest", base, 320, 180});
    FrameCompositorConfig unsharpened = base;
    unsharpened.sharpenAmount = 0;
    cases.push_back({"unsharpened", unsharpened, 320, 180});
    FrameCompositorConfig zoomed = base;
    zoomed.sharpenAmount = 1.45f;
    zoomed.zoomRegion = {0.3, 0.25, 0.5, 0.5};
    zoomed.sourceContentRect = {-0.4, -0.4, 2, 2};
    cases.push_back({"zoomed, text clarity", zoomed, 320, 180});
    // The strongest sharpening, over the whole picture: its edge rows and columns repeat.
    FrameCompositorConfig edges = base;
    edges.sharpenAmount = 4;
    edges.sourceContentRect = {0, 0, 1, 1};
    edges.sourceCornerRadius = 0;
    cases.push_back({"edges, strongest sharpening", edges, 300, 170});
    FrameCompositorConfig shrunk = base;
    shrunk.sourceContentRect = {0.3, 0.2, 0.3, 0.4};
    cases.push_back({"shrunk", shrunk, 400, 230});
    // Widths that leave columns after the eight-column steps.
    cases.push_back({"odd size", base, 301, 171});
    FrameCompositorConfig layered = base;
    layered.annotationEnabled = true;
    layered.webcamRect = CanvasRect{220, 20, 70, 60};
    layered.webcamOpacity = 1;
    cases.push_back({"under layers", layered, 320, 180});
    cases.push_back({"translucent source", base, 320, 180, true});

    const PixelBuffer camera = solidFrame(32, 32, {30, 200, 90});
    PixelBuffer overlay(320, 180);
    for (int y = 40; y < 70; ++y)
        for (int x = 30; x < 120; ++x) setPixel(overlay, x, y, {255, 255, 255, 160});

    long differing = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const PixelBuffer source = detailFrame(256, 144, k.translucent);
        const PixelBuffer* webcam = k.config.webcamRect ? &camera : nullptr;
        const PixelBuffer* layer = k.config.annotationEnabled ? &overlay : nullptr;
        FrameCompositor compositor(2);
        PixelBuffer fixed(k.outputW, k.outputH);
        PixelBuffer floats(k.outputW, k.outputH);
        CPUFrameCompositorKernels::setFixedPointContentRows(true);
        compositor.render(fixed, source, nullptr, nullptr, webcam, layer, k.config);
        CPUFrameCompositorKernels::setFixedPointContentRows(false);
        compositor.render(floats, source, nullptr, nullptr, webcam, layer, k.config);
        const Difference d = differenceOf(fixed, floats);
        EXPECT_LE(d.largest, 1);
        EXPECT_LT(d.differing * 20, d.bytes) << d.differing << " of " << d.bytes << " bytes differ";
        differing += d.differing;
    }
    // The two are really different arithmetic, so the switch between them works.
    EXPECT_GT(differing, 0);
}

}  // namespace fixed_point_content_rows_tests
}  // namespace vexelo

// CPU milliseconds per composed frame from a decoded 4:2:0 screen picture, two ways, in the same
// run: the picture converted whole to a BGRA frame and composed from it, against composed straight
// from the decoded picture (the compositor converting the rows it reads). At 1080p and 4K, for a
// frame fitted into the background and for one zoomed in and sharpened, on the compositor thread
// counts given as arguments (1 by default; pin a one-thread run with taskset). The frames cycle
// through several pictures, larger together than the caches, as an export's frames do.
//
//     PlanarSourceBench [threads...]

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Rendering/Compositor/FrameCompositor.h"
#include "Vexelo/Rendering/Frames/PlanarPictureConversion.h"

using namespace vexelo;

namespace {

constexpr int pictureCount = 4;

// A decoded picture in planes of its own, rows padded as a decoder pads them.
struct OwnedPicture {
    std::vector<std::uint8_t> planes[3];
    HeldPlanarPicture held;
};

OwnedPicture makePicture(int w, int h, unsigned seed) {
    OwnedPicture p;
    const int strides[3] = {w + 64, w / 2 + 64, w / 2 + 64};
    for (int i = 0; i < 3; ++i) {
        const int rows = i == 0 ? h : h / 2;
        const int columns = i == 0 ? w : w / 2;
        p.planes[i].resize(std::size_t(strides[i]) * rows + 64);
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x)
                p.planes[i][std::size_t(y) * strides[i] + x] =
                    static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
        p.held.picture.planes[i] = p.planes[i].data();
        p.held.picture.strides[i] = strides[i];
    }
    p.held.picture.width = w;
    p.held.picture.height = h;
    // The scaler's BT.709 table.
    static const int bt709[4] = {117489, 138438, 13975, 34925};
    p.held.factors = planarToBGRAFactors(bt709, PictureLevelRange::limited);
    return p;
}

FrameCompositorConfig fittedConfig(int w) {
    const double k = w / 1920.0;
    FrameCompositorConfig c;
    c.sourceContentRect = {0.06, 0.06, 0.88, 0.88};
    c.sourceCornerRadius = static_cast<float>(24 * k);
    c.sourceShadowRadius = static_cast<float>(60 * k);
    c.sourceShadowOpacity = 0.5f;
    c.sourceShadowOffsetPx = {0, static_cast<float>(20 * k)};
    c.backgroundMode = 1;
    c.backgroundGradientVector = {0.6f, 0.8f};
    c.backgroundGradientStopCount = 2;
    c.backgroundGradientStop0 = {0.1f, 0.2f, 0.5f, 1};
    c.backgroundGradientStop1 = {0.9f, 0.7f, 0.4f, 1};
    c.backgroundGradientStopPositions = {0, 1, 1, 1};
    return c;
}

FrameCompositorConfig zoomedConfig(int w) {
    FrameCompositorConfig c = fittedConfig(w);
    c.sourceContentRect = {-0.2, -0.15, 1.5, 1.5};
    c.sharpenAmount = 0.22f;
    return c;
}

double cpuMsPerRun(int runs, const auto& f) {
    f(0);  // warm-up
    const std::clock_t start = std::clock();
    for (int i = 0; i < runs; ++i) f(i);
    return 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC / runs;
}

void measure(const char* label, int w, int h, int runs, int threads) {
    std::vector<OwnedPicture> pictures;
    std::vector<PixelBuffer> converted;
    for (int i = 0; i < pictureCount; ++i) {
        pictures.push_back(makePicture(w, h, 17u + unsigned(i)));
        converted.emplace_back(w, h);
    }
    PixelBuffer output(w, h);
    FrameCompositor compositor(threads);
    for (const auto& [scene, config] :
         {std::pair{"fitted", fittedConfig(w)}, std::pair{"zoomed, sharpened", zoomedConfig(w)}}) {
        // Interleaved, so both see the same load.
        double whole = 0;
        double rows = 0;
        for (int round = 0; round < 3; ++round) {
            whole += cpuMsPerRun(runs, [&](int i) {
                const int k = i % pictureCount;
                convertPlanarToBGRA(pictures[k].held.picture, pictures[k].held.factors,
                                    converted[k]);
                compositor.render(output, converted[k], nullptr, nullptr, nullptr, nullptr, config);
            });
            rows += cpuMsPerRun(runs, [&](int i) {
                compositor.render(output, pictures[i % pictureCount].held, nullptr, nullptr,
                                  nullptr, nullptr, config);
            });
        }
        fmt::print(
            "{} {}, {} thread{}: converted whole then composed {:.2f} CPU-ms, composed from the "
            "decoded picture {:.2f} CPU-ms ({:+.2f})\n",
            label, scene, threads, threads == 1 ? "" : "s", whole / 3, rows / 3,
            (rows - whole) / 3);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (!planarConversionAvailable()) {
        fmt::print("no wide converter on this machine: nothing to compare\n");
        return 0;
    }
    std::vector<int> threadCounts;
    for (int i = 1; i < argc; ++i) threadCounts.push_back(std::max(1, std::atoi(argv[i])));
    if (threadCounts.empty()) threadCounts = {1};
    for (int threads : threadCounts) {
        measure("1080p", 1920, 1080, 40, threads);
        measure("4K", 3840, 2160, 15, threads);
    }
    return 0;
}

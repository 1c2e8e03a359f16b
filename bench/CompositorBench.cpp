// Milliseconds per composed frame: background gradient, zoomed source with shadow, webcam
// circle, pointer with ring and an overlay holding two annotation-sized opaque boxes with the
// rectangle the overlay renderer reports around them, at 1080p and 4K, then the export's own 4K
// frame at rest, zoomed and zooming in (see exportConfig), on the thread counts given
// as arguments (1 and all cores by default; pin a one-thread run with taskset). The baseline is a
// plain copy of the frame's bytes measured in the same run, and after each the same frames with
// the content's source rows in floats instead of fixed point. With "--dump DIR" it writes the
// composed bytes of several scenes instead (each drawn three times), and the encoder's 4:2:0
// picture of each written beside the frame and in place of it, to compare two builds. Before
// the compositor, the conversion of a decoded 4:2:0 picture to the BGRA frame it reads, by the
// movie readers' own converter and by libswscale as they set it up otherwise, one thread each.

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Rendering/Compositor/CPUFrameCompositorKernels.h"
#include "Vexelo/Rendering/Compositor/EncoderPicture.h"
#include "Vexelo/Rendering/Compositor/FrameCompositor.h"
#include "Vexelo/Rendering/Compositor/SyntheticCursorCatalog.h"
#include "Vexelo/Rendering/Frames/PlanarPictureConversion.h"
#include "Vexelo/Rendering/States/Punch3DProjection.h"

using namespace vexelo;

namespace {

PixelBuffer patternFrame(int w, int h, int seed) {
    PixelBuffer buffer(w, h);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = buffer.row(y);
        for (int x = 0; x < w; ++x) {
            row[x * 4 + 0] = static_cast<std::uint8_t>((x * 7 + seed) & 0xff);
            row[x * 4 + 1] = static_cast<std::uint8_t>((y * 5 + x) & 0xff);
            row[x * 4 + 2] = static_cast<std::uint8_t>((x ^ y) & 0xff);
            row[x * 4 + 3] = 255;
        }
    }
    return buffer;
}

PixelBuffer overlayFrame(int w, int h) {
    PixelBuffer buffer(w, h);
    const double k = w / 1920.0;
    auto box = [&](int x0, int y0, int bw, int bh) {
        for (int y = y0; y < y0 + bh; ++y) {
            for (int x = x0; x < x0 + bw; ++x) {
                std::uint8_t* p = buffer.row(y) + x * 4;
                p[0] = 40;
                p[1] = 40;
                p[2] = 230;
                p[3] = 255;
            }
        }
    };
    box(static_cast<int>(200 * k), static_cast<int>(150 * k), static_cast<int>(420 * k),
        static_cast<int>(120 * k));
    box(static_cast<int>(1100 * k), static_cast<int>(700 * k), static_cast<int>(380 * k),
        static_cast<int>(140 * k));
    return buffer;
}

// The rectangle the overlay renderer reports for overlayFrame: the bounds of both boxes.
CanvasRect overlayDrawnRect(int w) {
    const double k = w / 1920.0;
    const int left = static_cast<int>(200 * k);
    const int top = static_cast<int>(150 * k);
    const int right = static_cast<int>(1100 * k) + static_cast<int>(380 * k);
    const int bottom = static_cast<int>(700 * k) + static_cast<int>(140 * k);
    return {static_cast<double>(left), static_cast<double>(top), static_cast<double>(right - left),
            static_cast<double>(bottom - top)};
}

FrameCompositorConfig benchConfig(int w, int h) {
    const double k = w / 1920.0;
    FrameCompositorConfig c;
    c.sourceContentRect = {-0.2, -0.15, 1.5, 1.5};
    c.sourceCornerRadius = static_cast<float>(24 * k);
    c.sourceShadowRadius = static_cast<float>(60 * k);
    c.sourceShadowOpacity = 0.5f;
    c.sourceShadowOffsetPx = {0, static_cast<float>(20 * k)};
    c.sharpenAmount = 0.22f;
    c.backgroundMode = 1;
    c.backgroundGradientVector = {0.6f, 0.8f};
    c.backgroundGradientStopCount = 3;
    c.backgroundGradientStop0 = {0.1f, 0.2f, 0.5f, 1};
    c.backgroundGradientStop1 = {0.6f, 0.3f, 0.7f, 1};
    c.backgroundGradientStop2 = {0.9f, 0.7f, 0.4f, 1};
    c.backgroundGradientStopPositions = {0, 0.5f, 1, 1};
    c.backgroundGradientStopPosition4 = 1;
    const SyntheticCursorAsset arrow = SyntheticCursorCatalog::asset(SyntheticCursorKind::arrow);
    const float f = static_cast<float>(std::max(1.0, std::min(w, h) / 720.0));
    c.cursorPos = {0.45f, 0.4f};
    c.cursorSizePx = {static_cast<float>(arrow.pointSize().width) * f,
                      static_cast<float>(arrow.pointSize().height) * f};
    c.cursorHotSpotPx = {static_cast<float>(arrow.hotSpot.x) * f,
                         static_cast<float>(arrow.hotSpot.y) * f};
    c.cursorRadius = 24 * f;
    c.cursorRingWidth = 3 * f;
    c.cursorColor = {1, 0.8f, 0.2f, 0.8f};
    c.clickProgress = 0.5f;
    c.clickMaxRadius = 40 * f;
    c.webcamRect = CanvasRect{w - 420 * k, 40 * k, 360 * k, 360 * k};
    c.webcamOpacity = 1;
    c.webcamShape = "circle";
    c.webcamStrokeEnabled = true;
    c.webcamStrokeWidth = static_cast<float>(3 * k);
    c.webcamStrokeOpacity = 0.9f;
    c.webcamStrokeColor = {1, 1, 1, 1};
    c.webcamShadowEnabled = true;
    c.webcamShadowRadius = static_cast<float>(20 * k);
    c.webcamShadowOpacity = 0.35f;
    c.annotationEnabled = true;
    return c;
}

struct BenchTiming {
    double wallMs = 0;  // median
    double lowMs = 0;   // fastest run
    double highMs = 0;  // 90th percentile
    double cpuMs = 0;   // process CPU time per run, all threads together
};

// The machine may be shared: the process's CPU time per frame is reported beside the wall time,
// as it does not grow when other programs take the cores.
template <class F>
BenchTiming timed(int runs, F&& f) {
    std::vector<double> times;
    f();  // warm-up: caches, pointer texture, thread start-up
    const std::clock_t cpuStart = std::clock();
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        f();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    const double cpuMs = 1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.front(), times[times.size() * 9 / 10], cpuMs / runs};
}

// The export's frame at rest (zoom 0): the whole source fitted inside a 6 % padding (a slight
// downscale), the light sharpening of rest, a webcam circle in a corner. As the export zooms, the
// content's rectangle grows towards the one that shows the middle quarter of the source over the
// whole frame (zoom 1), with the zoom's sharpening.
FrameCompositorConfig exportConfig(int w, int h, double zoom) {
    const double k = w / 1920.0;
    FrameCompositorConfig c = benchConfig(w, h);
    const CanvasRect rest{0.06, 0.06, 0.88, 0.88};
    const CanvasRect zoomed{-0.4, -0.4, 2, 2};
    auto mix = [zoom](double a, double b) { return a + (b - a) * zoom; };
    c.sourceContentRect = {mix(rest.x, zoomed.x), mix(rest.y, zoomed.y),
                           mix(rest.width, zoomed.width), mix(rest.height, zoomed.height)};
    c.sharpenAmount = zoom > 0 ? 0.22f : 0.12f;
    c.sourceCornerRadius =
        static_cast<float>(0.02 * std::min(w, h) * c.sourceContentRect.width / rest.width);
    c.backgroundGradientStopCount = 2;
    c.backgroundGradientStop1 = {0.6f, 0.2f, 0.4f, 1};
    c.backgroundGradientStopPositions = {0, 1, 1, 1};
    c.webcamRect = CanvasRect{w - 420 * k, 60 * k, 360 * k, 360 * k};
    c.overlayDrawnRect = overlayDrawnRect(w);
    return c;
}

// Each run draws the next of `configs`, as an export draws the frames of a moving scene.
void measure(const char* label, int w, int h, int runs, const std::vector<int>& threadCounts,
             const std::vector<FrameCompositorConfig>& configs) {
    const PixelBuffer source = patternFrame(w, h, 1);
    const PixelBuffer webcam = patternFrame(640, 480, 2);
    const PixelBuffer overlay = overlayFrame(w, h);
    PixelBuffer output(w, h);
    PixelBuffer copy(w, h);

    const BenchTiming copy1 = timed(runs, [&] {
        std::memcpy(copy.data(), source.data(), source.bytesPerRow() * source.height());
    });
    const double copyMs = copy1.wallMs;
    fmt::print("{} ({}x{}): memcpy {:.3f} ms\n", label, w, h, copyMs);
    double oneThreadMs = 0;
    for (int threads : threadCounts) {
        FrameCompositor compositor(threads);
        std::size_t next = 0;
        const BenchTiming t = timed(runs, [&] {
            compositor.render(output, source, nullptr, nullptr, &webcam, &overlay,
                              configs[next++ % configs.size()]);
        });
        if (threads == 1) oneThreadMs = t.wallMs;
        fmt::print(
            "  {} thread{}: {:7.3f} ms median ({:.3f} fastest, {:.3f} p90), {:6.1f}x memcpy, "
            "{:7.2f} ms CPU",
            threads, threads == 1 ? " " : "s", t.wallMs, t.lowMs, t.highMs, t.wallMs / copyMs,
            t.cpuMs);
        if (oneThreadMs > 0 && threads > 1) {
            fmt::print(", {:.2f}x of 1 thread", oneThreadMs / t.wallMs);
        }
        // The same frames with the content's source rows in floats, their reference.
        CPUFrameCompositorKernels::setFixedPointContentRows(false);
        next = 0;
        const BenchTiming floats = timed(runs, [&] {
            compositor.render(output, source, nullptr, nullptr, &webcam, &overlay,
                              configs[next++ % configs.size()]);
        });
        CPUFrameCompositorKernels::setFixedPointContentRows(true);
        fmt::print("; float content rows {:.3f} ms median, {:.2f} ms CPU: fixed point {:.2f}x",
                   floats.wallMs, floats.cpuMs, t.cpuMs / floats.cpuMs);
        fmt::print("\n");
    }
}

void measureConversion(const char* label, int w, int h, int runs) {
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = w;
    frame->height = h;
    if (av_frame_get_buffer(frame, 64) < 0) std::abort();
    unsigned seed = 1;
    for (int p = 0; p < 3; ++p)
        for (int y = 0; y < (p ? h / 2 : h); ++y)
            for (int x = 0; x < (p ? w / 2 : w); ++x)
                frame->data[p][y * frame->linesize[p] + x] =
                    static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
    PixelBuffer output(w, h);

    SwsContext* scaler = sws_alloc_context();
    av_opt_set_int(scaler, "srcw", w, 0);
    av_opt_set_int(scaler, "srch", h, 0);
    av_opt_set_int(scaler, "src_format", AV_PIX_FMT_YUV420P, 0);
    av_opt_set_int(scaler, "dstw", w, 0);
    av_opt_set_int(scaler, "dsth", h, 0);
    av_opt_set_int(scaler, "dst_format", AV_PIX_FMT_BGRA, 0);
    av_opt_set_int(scaler, "sws_flags", SWS_BILINEAR, 0);
    av_opt_set_int(scaler, "threads", 1, 0);
    if (sws_init_context(scaler, nullptr, nullptr) < 0) std::abort();
    sws_setColorspaceDetails(scaler, sws_getCoefficients(SWS_CS_ITU709), 0,
                             sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    std::uint8_t* planes[4] = {output.data()};
    int strides[4] = {static_cast<int>(output.bytesPerRow())};
    const BenchTiming bySws = timed(
        runs, [&] { sws_scale(scaler, frame->data, frame->linesize, 0, h, planes, strides); });

    PlanarPicture picture;
    for (int i = 0; i < 3; ++i) {
        picture.planes[i] = frame->data[i];
        picture.strides[i] = frame->linesize[i];
    }
    picture.width = w;
    picture.height = h;
    const PlanarToBGRAFactors factors =
        planarToBGRAFactors(sws_getCoefficients(SWS_CS_ITU709), PictureLevelRange::limited);
    if (planarConversionAvailable()) {
        const BenchTiming byReaders =
            timed(runs, [&] { convertPlanarToBGRA(picture, factors, output); });
        fmt::print(
            "{} decoded picture to BGRA: swscale {:.3f} ms median ({:.3f} fastest), readers' "
            "converter {:.3f} ms median ({:.3f} fastest), {:.2f}x\n",
            label, bySws.wallMs, bySws.lowMs, byReaders.wallMs, byReaders.lowMs,
            bySws.wallMs / byReaders.wallMs);
    } else {
        fmt::print("{} decoded picture to BGRA: swscale {:.3f} ms median; no wide converter here\n",
                   label, bySws.wallMs);
    }
    sws_freeContext(scaler);
    av_frame_free(&frame);
}

// Writes the composed bytes of the bench scene and of variants that take the kernels' other
// paths, at several thread counts, into `dir`: two builds' files can then be compared byte for
// byte.
void dumpScenes(const std::string& dir) {
    struct Scene {
        std::string name;
        int w, h;
        FrameCompositorConfig config;
        bool sourceB = false;
    };
    std::vector<Scene> scenes;
    for (auto [w, h] : {std::pair{1920, 1080}, std::pair{3840, 2160}, std::pair{1366, 771}}) {
        const std::string size = fmt::format("{}x{}", w, h);
        FrameCompositorConfig bench = benchConfig(w, h);
        bench.overlayDrawnRect = overlayDrawnRect(w);
        scenes.push_back({"bench-" + size, w, h, bench});
        FrameCompositorConfig whole = benchConfig(w, h);
        scenes.push_back({"whole-overlay-" + size, w, h, whole});
        FrameCompositorConfig plain = bench;
        plain.sharpenAmount = 0;
        plain.sourceContentRect = {0.05, 0.07, 0.9, 0.86};
        plain.webcamShape = "roundedRect";
        plain.webcamCornerRadius = 30;
        plain.webcamCrop = {0.1f, 0, 0.1f, 0};
        scenes.push_back({"plain-" + size, w, h, plain});
        FrameCompositorConfig tilted = bench;
        tilted.backgroundMode = 2;
        tilted.proceduralWallpaperStyle = 2;
        tilted.proceduralWallpaperSeed = 7;
        tilted.proceduralWallpaperColor0 = {0.9f, 0.2f, 0.3f, 1};
        tilted.proceduralWallpaperColor1 = {0.2f, 0.8f, 0.3f, 1};
        tilted.proceduralWallpaperColor2 = {0.1f, 0.3f, 0.9f, 1};
        tilted.proceduralWallpaperColor3 = {0.9f, 0.9f, 0.2f, 1};
        tilted.sourceContentRect = {0.1, 0.1, 0.8, 0.8};
        tilted.punch3D = punch3DProjection(tilted.sourceContentRect, {double(w), double(h)}, 8, -15,
                                           2, 0.95, 1400, 0.02);
        scenes.push_back({"tilted-" + size, w, h, tilted});
        FrameCompositorConfig dissolve = bench;
        dissolve.transitionKind = 1;
        dissolve.transitionProgress = 0.4f;
        dissolve.transitionEasedProgress = 0.35f;
        dissolve.transitionSourceBEnabled = 1;
        scenes.push_back({"dissolve-" + size, w, h, dissolve, true});
        FrameCompositorConfig dip = bench;
        dip.transitionKind = 2;
        dip.transitionProgress = 0.45f;
        dip.transitionEasedProgress = 0.45f;
        dip.transitionDip = 0.8f;
        dip.transitionColor = {0.1f, 0.1f, 0.1f, 1};
        scenes.push_back({"dip-" + size, w, h, dip});
    }
    for (const Scene& scene : scenes) {
        const PixelBuffer source = patternFrame(scene.w, scene.h, 1);
        const PixelBuffer other = patternFrame(scene.w, scene.h, 9);
        const PixelBuffer webcam = patternFrame(640, 480, 2);
        const PixelBuffer overlay = overlayFrame(scene.w, scene.h);
        for (int threads : {1, 3, 8}) {
            FrameCompositor compositor(threads);
            PixelBuffer output(scene.w, scene.h);
            // Three times, as an export draws the frames of a still scene: the frames after the
            // first copy what an earlier one kept.
            for (int frame = 0; frame < 3; ++frame) {
                compositor.render(output, source, scene.sourceB ? &other : nullptr, nullptr,
                                  &webcam, &overlay, scene.config);
            }
            const std::string path = fmt::format("{}/{}-{}threads.bgra", dir, scene.name, threads);
            std::FILE* file = std::fopen(path.c_str(), "wb");
            if (file == nullptr) {
                fmt::print(stderr, "cannot write {}\n", path);
                std::exit(1);
            }
            for (int y = 0; y < scene.h; ++y) {
                std::fwrite(output.row(y), 4, static_cast<std::size_t>(scene.w), file);
            }
            std::fclose(file);
            // The export's picture, composed beside the frame and alone.
            for (bool keepsFrame : {true, false}) {
                std::vector<std::uint8_t> planes(std::size_t(scene.w) * scene.h * 3 / 2);
                EncoderPicture picture;
                picture.width = scene.w;
                picture.height = scene.h;
                picture.planes[0] = planes.data();
                picture.planes[1] = planes.data() + std::size_t(scene.w) * scene.h;
                picture.bytesPerRow[0] = picture.bytesPerRow[1] = scene.w;
                picture.keepsFrame = keepsFrame;
                if (!picture.isUsable()) continue;
                compositor.render(output, source, scene.sourceB ? &other : nullptr, nullptr,
                                  &webcam, &overlay, scene.config, &picture);
                const std::string name = fmt::format("{}/{}-{}threads-{}.nv12", dir, scene.name,
                                                     threads, keepsFrame ? "beside" : "alone");
                std::FILE* nv12 = std::fopen(name.c_str(), "wb");
                if (nv12 == nullptr) {
                    fmt::print(stderr, "cannot write {}\n", name);
                    std::exit(1);
                }
                std::fwrite(planes.data(), 1, planes.size(), nv12);
                std::fclose(nv12);
            }
        }
    }
}

// Thread counts from the command line (e.g. "1" or "2 4 8"); 1 and all cores when none are given.
std::vector<int> threadCounts(int argc, char** argv) {
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) counts.push_back(std::max(1, std::atoi(argv[i])));
    if (counts.empty()) {
        counts = {1, static_cast<int>(std::max(1u, std::thread::hardware_concurrency()))};
    }
    return counts;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--dump") {
        dumpScenes(argv[2]);
        return 0;
    }
    const std::vector<int> counts = threadCounts(argc, argv);
    measureConversion("1080p", 1920, 1080, 60);
    measureConversion("4K", 3840, 2160, 20);
    auto scene = [](int w, int h) {
        FrameCompositorConfig c = benchConfig(w, h);
        c.overlayDrawnRect = overlayDrawnRect(w);
        return c;
    };
    measure("1080p", 1920, 1080, 60, counts, {scene(1920, 1080)});
    measure("4K", 3840, 2160, 20, counts, {scene(3840, 2160)});
    measure("4K export at rest", 3840, 2160, 20, counts, {exportConfig(3840, 2160, 0)});
    measure("4K export zoomed", 3840, 2160, 20, counts, {exportConfig(3840, 2160, 1)});
    std::vector<FrameCompositorConfig> zooming;
    for (int i = 1; i <= 20; ++i) zooming.push_back(exportConfig(3840, 2160, i / 21.0));
    measure("4K export zooming in", 3840, 2160, 20, counts, zooming);
    return 0;
}

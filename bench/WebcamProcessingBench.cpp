// The webcam processor's cost per camera frame, and each image operation with OpenCV's kernel
// beside our own on the same input. Run on one core (`taskset -c 0`); OpenCV's own threads are
// switched off so both kernels work on one thread.

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>

#include "GeneratedCameraFrames.h"
#include "Vexelo/Rendering/ImageOperations/ColorCube.h"
#include "Vexelo/Rendering/ImageOperations/ImageOperations.h"
#include "Vexelo/Webcam/Processing/PersonSegmentationRequest.h"
#include "Vexelo/Webcam/Processing/WebcamSegmentationProcessor.h"

namespace {

using namespace vexelo;

// The function-local static is drawn once, on the first call, and every later call returns a
// reference to that same buffer. It is shared between benchmarks, so one that works in place has
// to clone it first, as BM_ColorMatrixFrame720 does.
const PixelBuffer& cameraFrame720() {
    static const PixelBuffer frame = testing::drawnPersonFrame(1280, 720, 640);
    return frame;
}

const PixelBuffer& cameraFrame1080() {
    static const PixelBuffer frame = testing::drawnPersonFrame(1920, 1080, 960);
    return frame;
}

// A green screen behind a grey square, 1080p.
const PixelBuffer& greenScreenFrame1080() {
    // The lambda fills the buffer before the static is initialised, so the per-pixel loops run
    // only on the first call.
    static const PixelBuffer frame = [] {
        PixelBuffer p(1920, 1080);
        for (int y = 0; y < 1080; ++y)
            for (int x = 0; x < 1920; ++x) {
                // The square covers the middle third of both axes: columns 640 to 1279 and rows
                // 360 to 719.
                const bool square = x >= 640 && x < 1280 && y >= 360 && y < 720;
                std::uint8_t* px = p.row(y) + x * 4;
                px[0] = square ? 128 : 55;
                // Integer division makes bands 40 rows high, so this byte runs from 170 at the top
                // to 196 at y = 1079 (1079 / 40 = 26). The next byte runs from 10 to 29 across the
                // width. The backdrop is therefore not one flat colour, and neither cast can
                // overflow.
                px[1] = square ? 128 : static_cast<std::uint8_t>(170 + y / 40);
                px[2] = square ? 128 : static_cast<std::uint8_t>(10 + x / 100);
                px[3] = 255;
            }
        return p;
    }();
    return frame;
}

// Returned by value, so a benchmark that alters its matte in place leaves the others unaffected.
ImagePlane matte720() {
    ImagePlane plane(1280, 720);
    // A hard-edged disc of radius 300 around (640, 400), fully inside the plane. The comparison is
    // strict: on row 400, x = 939 gives 299 * 299 = 89401 < 90000 and is 1, while x = 940 gives
    // exactly 90000 and is 0.
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x)
            plane.row(y)[x] = (x - 640) * (x - 640) + (y - 400) * (y - 400) < 300 * 300 ? 1.f : 0.f;
    return plane;
}

// Reads the benchmark's first argument, so it is only for benchmarks registered with Arg. 0
// selects OpenCV and any other value our own loops; labelKernel must keep the same mapping or the
// results would be reported under the wrong name.
ImageOperationKernel kernelOf(const benchmark::State& state) {
    return state.range(0) == 0 ? ImageOperationKernel::openCV : ImageOperationKernel::ownLoops;
}

void labelKernel(benchmark::State& state) {
    state.SetLabel(state.range(0) == 0 ? "OpenCV" : "own loops");
}

// The blurred frame is returned as a new object in every iteration, so its creation is part of the
// time. BM_BlurFrame720Radius18IntoKeptTarget measures the same blur without that.
void BM_BlurFrame720Radius18(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(gaussianBlurred(cameraFrame720(), 18, kernelOf(state)));
    labelKernel(state);
}
BENCHMARK(BM_BlurFrame720Radius18)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The matte steps run in place on a plane kept between frames, as the processor runs them.
void BM_BlurMatte720Radius3(benchmark::State& state) {
    ImagePlane matte = matte720();
    for (auto _ : state) {
        // Each pass blurs the output of the one before, so the content drifts away from the
        // original disc while the size stays the same.
        gaussianBlurInPlace(matte, 3, kernelOf(state));
        // Nothing reads the matte after the loop; this makes the compiler treat the writes as
        // observed, so it cannot drop them.
        benchmark::ClobberMemory();
    }
    labelKernel(state);
}
BENCHMARK(BM_BlurMatte720Radius3)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_BlurMatte720Radius075(benchmark::State& state) {
    ImagePlane matte = matte720();
    for (auto _ : state) {
        gaussianBlurInPlace(matte, 0.75, kernelOf(state));
        benchmark::ClobberMemory();
    }
    labelKernel(state);
}
BENCHMARK(BM_BlurMatte720Radius075)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DilateMatte720Radius1(benchmark::State& state) {
    ImagePlane matte = matte720();
    for (auto _ : state) {
        // A maximum filter never lowers a value, so the area of ones grows from pass to pass.
        morphologyMaximumInPlace(matte, 1, kernelOf(state));
        benchmark::ClobberMemory();
    }
    labelKernel(state);
}
BENCHMARK(BM_DilateMatte720Radius1)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LanczosMatte144To720(benchmark::State& state) {
    // 144 x 81 has the same 16:9 shape as the target, so both axes scale by about 8.89. The block
    // of ones has hard steps on three sides and touches the bottom row, which brings the border
    // handling into play.
    ImagePlane small(144, 81, 0);
    for (int y = 20; y < 81; ++y)
        for (int x = 40; x < 104; ++x) small.row(y)[x] = 1;
    for (auto _ : state) benchmark::DoNotOptimize(lanczosScaled(small, 1280, 720, kernelOf(state)));
    labelKernel(state);
}
BENCHMARK(BM_LanczosMatte144To720)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ColorMatrixFrame720(benchmark::State& state) {
    const ColorMatrix matrix = ColorMatrix::colorControls(0.05, 1.1, 1.2);
    // The matrix is applied in place, so it works on a private copy and leaves the shared frame as
    // drawn for the other benchmarks.
    PixelBuffer frame = cameraFrame720().clone();
    for (auto _ : state) {
        applyColorMatrix(frame, matrix, kernelOf(state));
        benchmark::ClobberMemory();
    }
    labelKernel(state);
}
BENCHMARK(BM_ColorMatrixFrame720)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_BlendFrame720(benchmark::State& state) {
    const ImagePlane matte = matte720();
    // Blurred once, outside the timed loop and without passing a kernel, so both runs blend the
    // same background and only the blend is measured.
    const PixelBuffer background = gaussianBlurred(cameraFrame720(), 18);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            blendedWithMask(cameraFrame720(), background, matte, kernelOf(state)));
    labelKernel(state);
}
BENCHMARK(BM_BlendFrame720)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_BlurFrame720Radius18IntoKeptTarget(benchmark::State& state) {
    // Declared outside the loop so that all iterations write into the same object.
    PixelBuffer target;
    for (auto _ : state) {
        gaussianBlur(cameraFrame720(), target, 18, kernelOf(state));
        benchmark::ClobberMemory();
    }
    labelKernel(state);
}
BENCHMARK(BM_BlurFrame720Radius18IntoKeptTarget)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// OpenCV has no three-dimensional lookup, so the cube has our kernel only.
void BM_ColorCubeFrame1080(benchmark::State& state) {
    // The size given to the cube and the one its data is made for must agree, here 64 per axis or
    // 262144 entries. Building it stays outside the loop; BM_BuildChromaCube64 times that alone.
    const ColorCube cube(64, WebcamSegmentationProcessor::makeChromaCubeData(
                                 TimelineGreenScreenSettings::defaultValue(), 64,
                                 WebcamSegmentationProcessor::ChromaCubeCacheKey::Kind::despill));
    for (auto _ : state) benchmark::DoNotOptimize(appliedColorCube(greenScreenFrame1080(), cube));
}
BENCHMARK(BM_ColorCubeFrame1080)->Unit(benchmark::kMillisecond);

void BM_BuildChromaCube64(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(WebcamSegmentationProcessor::makeChromaCubeData(
            TimelineGreenScreenSettings::defaultValue(), 64,
            WebcamSegmentationProcessor::ChromaCubeCacheKey::Kind::despill));
}
BENCHMARK(BM_BuildChromaCube64)->Unit(benchmark::kMillisecond);

void BM_PersonSegmentationOnly720(benchmark::State& state) {
    // The argument picks the quality level here, not the kernel, which is why the label is set
    // directly instead of through labelKernel. The request is made once, so only perform is timed.
    const auto request = makePersonSegmentationRequest(
        state.range(0) == 0 ? PersonSegmentationQualityLevel::balanced
                            : PersonSegmentationQualityLevel::accurate);
    for (auto _ : state) benchmark::DoNotOptimize(request->perform(cameraFrame720()));
    state.SetLabel(state.range(0) == 0 ? "balanced" : "accurate");
}
BENCHMARK(BM_PersonSegmentationOnly720)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The goal: one 720p camera frame with its background blurred.
void BM_ProcessBlurredBackground720(benchmark::State& state) {
    const auto quality = state.range(0) == 0 ? WebcamSegmentationQuality::preview
                                             : WebcamSegmentationQuality::export_;
    // One processor serves all iterations, as it would for consecutive frames, so whatever it
    // keeps between calls is reused and its construction is not timed.
    WebcamSegmentationProcessor processor(quality);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            processor.process(cameraFrame720(), TimelineWebcamBackgroundMode::blurred,
                              TimelineWebcamMatteMethod::personSegmentation, {}, {}));
    state.SetLabel(state.range(0) == 0 ? "preview" : "export");
}
BENCHMARK(BM_ProcessBlurredBackground720)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ProcessBlurredBackground1080Preview(benchmark::State& state) {
    WebcamSegmentationProcessor processor(WebcamSegmentationQuality::preview);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            processor.process(cameraFrame1080(), TimelineWebcamBackgroundMode::blurred,
                              TimelineWebcamMatteMethod::personSegmentation, {}, {}));
}
BENCHMARK(BM_ProcessBlurredBackground1080Preview)->Unit(benchmark::kMillisecond);

// Keying at 1080p with the cubes already built (the steady state of a clip).
void BM_KeyGreenScreen1080(benchmark::State& state) {
    WebcamSegmentationProcessor processor(WebcamSegmentationQuality::export_);
    const auto mode = state.range(0) == 0 ? TimelineWebcamBackgroundMode::removed
                                          : TimelineWebcamBackgroundMode::blurred;
    const auto settings = TimelineGreenScreenSettings::defaultValue();
    // This untimed call builds the cubes. It has to use the same mode and settings as the loop, or
    // the first timed iteration could pay for building them.
    processor.process(greenScreenFrame1080(), mode, TimelineWebcamMatteMethod::greenScreen,
                      settings, {});
    for (auto _ : state)
        benchmark::DoNotOptimize(processor.process(
            greenScreenFrame1080(), mode, TimelineWebcamMatteMethod::greenScreen, settings, {}));
    state.SetLabel(state.range(0) == 0 ? "removed" : "blurred");
}
BENCHMARK(BM_KeyGreenScreen1080)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The floor every processed frame pays: a new 720p buffer, copied.
void BM_CopyFrame720(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(cameraFrame720().clone());
}
BENCHMARK(BM_CopyFrame720)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Zero makes OpenCV run its parallel sections sequentially. It is set before any benchmark
    // runs, so it holds for all of them.
    cv::setNumThreads(0);
    // Takes the library's own flags out of argc and argv, and must precede the run for filters and
    // repetitions to apply. The BENCHMARK lines have already registered their functions during
    // static initialisation, so none is named here.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

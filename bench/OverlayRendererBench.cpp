// The overlay renderer's cost per 1080p frame: two text annotations, a feathered spotlight, a
// blurred title card and a blurred spotlight, against the floor every overlay frame pays (a new
// zeroed 1080p buffer).

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "Vexelo/Rendering/Overlays/AnnotationRenderer.h"

namespace {

using namespace vexelo;

constexpr double frameWidth = 1920, frameHeight = 1080;

// The end time of 10 lies well past the time of 1 that renderFrames draws at.
TimelineAnnotation placed(TimelineAnnotationKind kind, double x, double y) {
    TimelineAnnotation a;
    a.kind = std::move(kind);
    a.position = {x, y, TimelineAnnotationAnchor::center};
    a.endTime = 10;
    return a;
}

// Shared by the plain and the blurred run, so a change of text or size here moves both figures.
TimelineAnnotation titleCard() {
    TitleCardStyle style;
    style.text = "Shipping the release";
    style.fontSize = 48;
    style.fontWeight = TimelineAnnotationFontWeight::bold;
    style.textColor = {1, 1, 1, 1};
    style.backgroundColor = {0.1, 0.1, 0.2, 1};
    style.backgroundOpacity = 0.85;
    style.cornerRadius = 16;
    style.paddingH = 32;
    style.paddingV = 18;
    return placed({style}, 0.5, 0.2);
}

TimelineAnnotation lowerThird() {
    LowerThirdStyle style;
    style.title = "Ada Lovelace";
    style.subtitle = "Engine analyst";
    style.titleFontSize = 36;
    style.subtitleFontSize = 24;
    style.fontWeight = TimelineAnnotationFontWeight::semibold;
    style.textColor = {1, 1, 1, 1};
    style.accentColor = {0.3, 0.5, 1, 1};
    style.backgroundColor = {0, 0, 0, 1};
    style.backgroundOpacity = 0.7;
    return placed({style}, 0.2, 0.85);
}

// Starts from the default style and turns on a soft edge and a stroke; the blurred run adds only
// its entrance to this.
TimelineAnnotation spotlight() {
    SpotlightStyle style = SpotlightStyle::defaultValue();
    style.feather = 0.04;
    style.strokeEnabled = true;
    style.strokeWidth = 0.004;
    style.strokeOpacity = 0.8;
    style.strokeColor = {1, 1, 1, 1};
    return placed({style}, 0.5, 0.5);
}

// The buffer is made and released inside the loop, so every iteration pays for a new one.
// DoNotOptimize keeps the compiler from dropping a buffer that nothing reads.
void BM_NewZeroedFrameBuffer(benchmark::State& state) {
    for (auto _ : state) {
        PixelBuffer buffer(static_cast<int>(frameWidth), static_cast<int>(frameHeight));
        benchmark::DoNotOptimize(buffer.data());
    }
}
BENCHMARK(BM_NewZeroedFrameBuffer)->Unit(benchmark::kMillisecond);

// The annotations are built by the caller before the loop starts, so only the rendering, and the
// release of its buffer, is timed.
void renderFrames(benchmark::State& state, const std::vector<TimelineAnnotation>& annotations) {
    for (auto _ : state) {
        // Every iteration draws the same moment, 1, so an entrance animation stays at one fixed
        // stage for the whole run.
        auto buffer =
            AnnotationRenderer::renderOverlay(annotations, {}, 1, frameWidth, frameHeight);
        benchmark::DoNotOptimize(buffer);
    }
}

void BM_TwoTextAnnotations(benchmark::State& state) {
    renderFrames(state, {titleCard(), lowerThird()});
}
BENCHMARK(BM_TwoTextAnnotations)->Unit(benchmark::kMillisecond);

void BM_FeatheredSpotlight(benchmark::State& state) {
    renderFrames(state, {spotlight()});
}
BENCHMARK(BM_FeatheredSpotlight)->Unit(benchmark::kMillisecond);

// Radius 4 (half-way through a one-second blur entrance).
void BM_BlurredTitleCard(benchmark::State& state) {
    TimelineAnnotation card = titleCard();
    card.entranceAnimation.kind = TimelineAnnotationAnimationKind::blur;
    // Twice the drawing time of 1, which catches the entrance half-way. Changing either number
    // changes the blur radius, and with it the cost measured.
    card.entranceAnimation.duration = 2;
    card.entranceAnimation.easing = TimelineAnnotationEasing::linear;
    renderFrames(state, {card});
}
BENCHMARK(BM_BlurredTitleCard)->Unit(benchmark::kMillisecond);

// The worst case: a blurred spotlight dims, and so blurs, the whole frame.
void BM_BlurredSpotlight(benchmark::State& state) {
    TimelineAnnotation dimming = spotlight();
    dimming.entranceAnimation.kind = TimelineAnnotationAnimationKind::blur;
    dimming.entranceAnimation.duration = 2;
    // Linear easing keeps the progress at the plain half, as for the title card, so the two
    // blurred runs compare at the same stage.
    dimming.entranceAnimation.easing = TimelineAnnotationEasing::linear;
    renderFrames(state, {dimming});
}
BENCHMARK(BM_BlurredSpotlight)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Has to come before the QGuiApplication, which picks its platform plugin as it is
    // constructed. The offscreen one needs no display; a platform already named in the environment
    // is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Lives until main returns, because Qt's font handling needs it while the text annotations are
    // drawn. It also takes Qt's own options out of argv before the benchmark library parses the
    // rest.
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

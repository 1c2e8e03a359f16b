// What the export's own drawing adds to one 1080p frame: a burnt-in caption (plain, and with
// outline and shadow), the keystroke overlay on a fresh overlay buffer, the watermark, and the
// keystroke lookup late in an hour of typing, alone and beside secrets the scan found.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include "Vexelo/Export/Overlays/ExportOverlayBuffer.h"
#include "Vexelo/Export/Overlays/ExportSubtitleBurnIn.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Rendering/States/TimelineKeyboardOverlayPresentation.h"

namespace {

using namespace vexelo;

constexpr int frameWidth = 1920, frameHeight = 1080;

const TimelineSubtitleSegment caption{Uuid::random(), 0, 5,
                                      "A caption of two lines that wraps once the words run past "
                                      "the box's width limit, as a spoken sentence does"};

void BM_CaptionPlain(benchmark::State& state) {
    PixelBuffer frame(frameWidth, frameHeight);
    const SubtitleStyleSettings& style = SubtitleStyleSettings::defaultValue();
    for (auto _ : state) {
        TimelineExporter::drawSubtitle(frame, caption, style, frameWidth, frameHeight);
        benchmark::DoNotOptimize(frame.data());
    }
}
BENCHMARK(BM_CaptionPlain)->Unit(benchmark::kMillisecond);

void drawCaptions(benchmark::State& state, bool outline, bool shadow) {
    PixelBuffer frame(frameWidth, frameHeight);
    SubtitleStyleSettings style = SubtitleStyleSettings::defaultValue();
    style.strokeEnabled = outline;
    style.strokeWidth = 2;
    style.shadowEnabled = shadow;
    for (auto _ : state) {
        TimelineExporter::drawSubtitle(frame, caption, style, frameWidth, frameHeight);
        benchmark::DoNotOptimize(frame.data());
    }
}

void BM_CaptionOutline(benchmark::State& state) {
    drawCaptions(state, true, false);
}
BENCHMARK(BM_CaptionOutline)->Unit(benchmark::kMillisecond);

void BM_CaptionShadow(benchmark::State& state) {
    drawCaptions(state, false, true);
}
BENCHMARK(BM_CaptionShadow)->Unit(benchmark::kMillisecond);

// A key every 0.18 s for an hour, shortcuts every tenth.
TimelineProject hourOfTyping() {
    std::vector<TimelineKeystrokeEvent> events;
    for (int i = 0; i < 20000; ++i) {
        const bool shortcut = i % 10 == 0;
        events.push_back({Uuid::random(), i * 0.18, static_cast<std::uint16_t>(i % 30),
                          shortcut ? "\u2318K" : std::string(1, static_cast<char>('a' + i % 26)),
                          shortcut});
    }
    TimelineProject project;
    project.keystrokeEvents = RecordedLane<TimelineKeystrokeEvent>(std::move(events));
    project.keyboardOverlaySettings.isEnabled = true;
    return project;
}

void BM_KeystrokeLookupLateInAnHour(benchmark::State& state) {
    const TimelineProject project = hourOfTyping();
    int frame = 0;
    for (auto _ : state) {
        // Frames of 30 per second, round and round over ten minutes near the hour's end.
        const double t = 3000 + (frame++ % 18000) / 30.0;
        benchmark::DoNotOptimize(TimelineKeyboardOverlayPresentation::evaluate(project, t));
    }
}
BENCHMARK(BM_KeystrokeLookupLateInAnHour)->Unit(benchmark::kMicrosecond);

// The same hour with a secret found every half minute and shown for twenty seconds, the
// redaction on: each lookup also finds which of the keys typed a secret.
void BM_KeystrokeLookupLateInAnHourBesideSecrets(benchmark::State& state) {
    TimelineProject project = hourOfTyping();
    std::vector<TimelineRedactionDetection> detections;
    for (int k = 0; k < 120; ++k) {
        TimelineRedactionDetection detection;
        detection.id = Uuid::random();
        detection.start = 30.0 * k + 3;
        detection.end = detection.start + 20;
        detection.region = {0.1, 0.4, 0.3, 0.02};
        detections.push_back(std::move(detection));
    }
    project.redactionDetections = TimelineRedactionLane(std::move(detections));
    project.redactionSettings.isEnabled = true;
    int frame = 0;
    for (auto _ : state) {
        const double t = 3000 + (frame++ % 18000) / 30.0;
        benchmark::DoNotOptimize(TimelineKeyboardOverlayPresentation::evaluate(project, t));
    }
}
BENCHMARK(BM_KeystrokeLookupLateInAnHourBesideSecrets)->Unit(benchmark::kMicrosecond);

void BM_KeystrokeOverlayBuffer(benchmark::State& state) {
    const TimelineProject project = hourOfTyping();
    const TimelineExporter::VisualAssetImages images;
    for (auto _ : state) {
        auto buffer = TimelineExporter::renderOverlayBuffer(project, images, true, false,
                                                            frameWidth, frameHeight, 3000.05);
        benchmark::DoNotOptimize(buffer);
    }
}
BENCHMARK(BM_KeystrokeOverlayBuffer)->Unit(benchmark::kMillisecond);

void BM_Watermark(benchmark::State& state) {
    PixelBuffer frame(frameWidth, frameHeight);
    QImage logo(512, 256, QImage::Format_ARGB32_Premultiplied);
    logo.fill(QColor(255, 255, 255, 200));
    TimelineWatermarkSettings settings;
    settings.isEnabled = true;
    for (auto _ : state) {
        TimelineExporter::drawWatermark(frame, settings, logo, frameWidth, frameHeight, 2);
        benchmark::DoNotOptimize(frame.data());
    }
}
BENCHMARK(BM_Watermark)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

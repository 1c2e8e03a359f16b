// The preview's annotation layer on an edited hour (3000 annotations of every kind, three to
// four shown at any time, on a 1280 x 720 canvas), against the export's own work on the same
// frames:
// - a refresh of the layer at a playback frame (which annotations show, their boxes measured
//   as the composer measures them, a hit test), against drawing the same frame's overlay;
// - one change of a drag (an updateAnnotation through the store, joined to the drag's one undo
//   step, with a full history of 200 steps), against applying the same edit alone;
// - a drag step as the preview shows it (the edit, the layer's refresh and the frame composed),
//   against composing that frame alone, p95 against p95.
// Alternated run by run; medians of each.

#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <vector>

#include "BenchUtil.h"
#include "Vexelo/Editor/Features/Annotations/AnnotationCanvasLayer.h"
#include "Vexelo/Editor/Features/Annotations/Views/ComposedAnnotationMeasure.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Rendering/Overlays/AnnotationRenderer.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

using namespace vexelo;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double canvasWidth = 1280;
constexpr double canvasHeight = 720;

double microseconds(Clock::time_point since) {
    return std::chrono::duration<double, std::micro>(Clock::now() - since).count();
}

TimelineAnnotation annotationOfKind(std::size_t i, double start) {
    TimelineAnnotation a;
    a.id = Uuid::random();
    a.startTime = start;
    a.endTime = start + 4;
    a.position = {0.1 + 0.2 * double(i % 4), 0.2 + 0.15 * double(i % 5),
                  TimelineAnnotationAnchor::center};
    a.entranceAnimation = TimelineAnnotationAnimation::defaultFade();
    a.exitAnimation = TimelineAnnotationAnimation::defaultFade();
    switch (i % 5) {
        case 0:
            a.kind.value = TitleCardStyle{.text = "Shipping the release",
                                          .fontSize = 48,
                                          .backgroundColor = {0.1, 0.1, 0.2, 1},
                                          .backgroundOpacity = 0.85,
                                          .paddingH = 32,
                                          .paddingV = 18};
            break;
        case 1:
            a.kind.value = LowerThirdStyle{.title = "Ada Lovelace",
                                           .subtitle = "Analyst",
                                           .titleFontSize = 32,
                                           .subtitleFontSize = 20,
                                           .backgroundOpacity = 0.8};
            break;
        case 2:
            a.kind.value = CalloutStyle{.text = "Click here", .fontSize = 28};
            break;
        case 3:
            a.kind.value = StepCounterStyle{
                .stepNumber = int(i % 20), .label = "Step", .fontSize = 20, .numberFontSize = 24};
            break;
        default:
            a.kind.value = SpotlightStyle::defaultValue();
            break;
    }
    return a;
}

double median(std::vector<double> values) {
    return bench::percentile(std::move(values), 0.5);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    TimelineProject project;
    project.duration = 3600;
    project.outPoint = 3600;
    project.sourceDuration = 3600;
    TimelineTrack overlays;
    overlays.id = "overlays";
    overlays.kind = TimelineTrackKind::overlays;
    overlays.isVisible = true;
    project.tracks.push_back(overlays);
    std::vector<TimelineAnnotation> annotations;
    constexpr std::size_t count = 3000;
    for (std::size_t i = 0; i < count; ++i)
        annotations.push_back(annotationOfKind(i, 3596.0 * double(i) / double(count)));
    project.annotations = annotations;
    TimelineEditorStore store(project);
    ComposedAnnotationMeasure measure;
    AnnotationCanvasLayer layer(store, measure);

    // Frames across the hour, each taken as playback would: the layer's refresh, then the
    // overlay the export draws for it.
    std::vector<double> refresh, overlay;
    constexpr int frames = 600;
    for (int run = 0; run < 3; ++run)
        for (int f = 0; f < frames; ++f) {
            const double t = 3.0 + 3590.0 * double(f) / frames + 0.5 * run;
            auto start = Clock::now();
            const auto items = layer.items(canvasWidth, canvasHeight, t);
            const auto hit = AnnotationCanvasLayer::hitTest(*items, {640, 360});
            bench::keep(hit);
            refresh.push_back(microseconds(start));

            start = Clock::now();
            std::vector<TimelineAnnotation> active;
            for (const AnnotationCanvasItem& item : *items) active.push_back(item.annotation);
            const auto drawn =
                AnnotationRenderer::renderOverlay(active, {}, t, canvasWidth, canvasHeight);
            bench::keep(drawn);
            overlay.push_back(microseconds(start));
        }
    const double refreshMedian = median(refresh);
    const double overlayMedian = median(overlay);
    std::printf(
        "layer refresh per frame: %.1f us (p95 %.1f); overlay drawing of that frame: %.1f us"
        " (p95 %.1f); ratio %.3f\n",
        refreshMedian, bench::percentile(refresh, 0.95), overlayMedian,
        bench::percentile(overlay, 0.95), refreshMedian / overlayMedian);

    // A full history, then drag steps on a title card, alternated with the same edit applied
    // alone (each its own undo step).
    const TimelineAnnotation dragged = store.project().annotations[0];
    for (int i = 0; i < 210; ++i) {
        TimelineAnnotation step = store.project().annotations[1];
        step.position.x = 0.3 + 0.001 * i;
        store.apply(TimelineEditOperation::UpdateAnnotation{step});
    }
    std::vector<double> dragStep, plainEdit;
    for (int run = 0; run < 200; ++run) {
        auto start = Clock::now();
        layer.moveAnnotationOnCanvas(1 + run % 50, 1, dragged, canvasWidth, canvasHeight);
        dragStep.push_back(microseconds(start));

        TimelineAnnotation plain = store.project().annotations[2];
        plain.position.y = 0.2 + 0.001 * (run % 50);
        start = Clock::now();
        store.apply(TimelineEditOperation::UpdateAnnotation{plain});
        plainEdit.push_back(microseconds(start));
    }
    layer.endAnnotationCanvasMove();
    const double dragMedian = median(dragStep);
    const double plainMedian = median(plainEdit);
    std::printf(
        "drag step (edit joined to the drag's undo step): %.1f us (p95 %.1f); the same "
        "edit alone: %.1f us (p95 %.1f); ratio %.3f; undo depth %zu\n",
        dragMedian, bench::percentile(dragStep, 0.95), plainMedian,
        bench::percentile(plainEdit, 0.95), dragMedian / plainMedian, store.undoStack().size());

    // A drag step as the preview shows it (the edit, the layer's refresh and the frame's overlay
    // composed with the moved annotation), against composing that frame alone; alternated, p95s.
    const double dragTime = dragged.startTime + 1;
    std::vector<double> shownStep, composeAlone;
    for (int run = 0; run < 400; ++run) {
        auto start = Clock::now();
        layer.moveAnnotationOnCanvas(1 + run % 50, 1, dragged, canvasWidth, canvasHeight);
        const auto items = layer.items(canvasWidth, canvasHeight, dragTime);
        std::vector<TimelineAnnotation> active;
        for (const AnnotationCanvasItem& item : *items) active.push_back(item.annotation);
        bench::keep(
            AnnotationRenderer::renderOverlay(active, {}, dragTime, canvasWidth, canvasHeight));
        shownStep.push_back(microseconds(start));

        start = Clock::now();
        const auto alone = layer.items(canvasWidth, canvasHeight, dragTime);
        std::vector<TimelineAnnotation> frame;
        for (const AnnotationCanvasItem& item : *alone) frame.push_back(item.annotation);
        bench::keep(
            AnnotationRenderer::renderOverlay(frame, {}, dragTime, canvasWidth, canvasHeight));
        composeAlone.push_back(microseconds(start));
    }
    layer.endAnnotationCanvasMove();
    const double shownP95 = bench::percentile(shownStep, 0.95);
    const double aloneP95 = bench::percentile(composeAlone, 0.95);
    std::printf(
        "drag step shown (edit, layer refresh, frame composed): p95 %.1f us; composing that "
        "frame alone: p95 %.1f us; ratio %.3f (at most 1.2)\n",
        shownP95, aloneP95, shownP95 / aloneP95);
    return 0;
}

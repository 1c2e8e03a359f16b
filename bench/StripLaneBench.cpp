// The painted strip lanes (subtitles, cursor visibility, webcam layouts) on an hour of cues
// against a two-minute project, at the same number of visible cues: painting a 1500-point window
// of the subtitle lane, finding the cue under the pointer, and one drag step (the move's preview
// and the repaint it asks for). The cost should follow what is visible, never the project's
// length.

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchUtil.h"
#include "Vexelo/Editor/Features/Subtitles/SubtitleLane.h"
#include "Vexelo/Editor/Features/Subtitles/Views/SubtitleLaneView.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

using namespace vexelo;

namespace {

// Two-second cues with half a second between them, for `seconds` of timeline.
TimelineProject cuesFor(double seconds) {
    TimelineProject p;
    p.duration = seconds;
    p.sourceDuration = seconds;
    p.outPoint = seconds;
    std::vector<TimelineSubtitleSegment> cues;
    for (double t = 0.25; t + 2 <= seconds; t += 2.5)
        cues.push_back(
            {Uuid::random(), t, t + 2, "A cue of a few words " + std::to_string(cues.size())});
    p.subtitleSegments = TimelineSubtitleLane(std::move(cues));
    return p;
}

struct Figures {
    double paintMs = 0;
    double hitUs = 0;
    double dragStepP95Ms = 0;
    std::size_t cues = 0;
    // Of the painted window's middle row: the figure is of cues drawn, not of an empty picture.
    int litPixels = 0;
};

// At 20 points a second, so a 1500-point window shows 75 s (30 cues) in either project.
Figures measure(double seconds) {
    TimelineEditorStore store(cuesFor(seconds));
    SubtitleLane lane(store);
    SubtitleLaneView view(lane);
    const TimelineLaneScale scale{seconds, seconds * 20 + 6, 0};
    view.resize(int(scale.width), 20);
    view.setLaneScale(scale);
    // The window sits in the middle of the project.
    const double left = scale.timelineX(seconds / 2 - 37.5);
    QImage image(1500, 20, QImage::Format_ARGB32_Premultiplied);
    Figures f;
    f.cues = store.project().subtitleSegments.size();
    f.paintMs = bench::bestSeconds(30,
                                   [&] {
                                       image.fill(Qt::transparent);
                                       QPainter painter(&image);
                                       painter.translate(-left, 0);
                                       const auto frames =
                                           lane.strip().visibleItems(scale, left, left + 1500);
                                       bench::keep(frames);
                                       view.render(&painter, QPoint(int(left), 0),
                                                   QRegion(int(left), 0, 1500, 20));
                                   }) *
                1e3;
    for (int x = 0; x < image.width(); ++x) f.litPixels += qAlpha(image.pixel(x, 10)) > 0;
    f.hitUs = bench::bestSeconds(30,
                                 [&] {
                                     for (int i = 0; i < 100; ++i)
                                         bench::keep(lane.strip().hitTest(scale, left + i * 15));
                                 }) *
              1e4;
    const auto hit = lane.strip().hitTest(scale, left + 750);
    std::vector<double> steps;
    for (int i = 1; i <= 60; ++i) {
        const auto start = std::chrono::steady_clock::now();
        lane.strip().dragChanged(hit->span, TimelineClipEditMode::move, i, scale.width);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        view.render(&painter, QPoint(0, 0), QRegion(int(left), 0, 1500, 20));
        steps.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    lane.strip().dragEnded(hit->span, TimelineClipEditMode::move, 60, scale.width);
    f.dragStepP95Ms = bench::percentile(steps, 0.95);
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Figures shortProject = measure(120);
    const Figures hour = measure(3600);
    std::printf("subtitle lane, 1500-point window (30 cues visible)\n");
    std::printf("  %-28s %10s %10s\n", "", "2 minutes", "1 hour");
    std::printf("  %-28s %10zu %10zu\n", "cues", shortProject.cues, hour.cues);
    std::printf("  %-28s %10d %10d\n", "lit pixels of a row", shortProject.litPixels,
                hour.litPixels);
    std::printf("  %-28s %10.3f %10.3f  ratio %.2f\n", "paint (ms)", shortProject.paintMs,
                hour.paintMs, hour.paintMs / shortProject.paintMs);
    std::printf("  %-28s %10.3f %10.3f  ratio %.2f\n", "cue under the pointer (us)",
                shortProject.hitUs, hour.hitUs, hour.hitUs / shortProject.hitUs);
    std::printf("  %-28s %10.3f %10.3f\n", "drag step p95 (ms)", shortProject.dragStepP95Ms,
                hour.dragStepP95Ms);
    return 0;
}

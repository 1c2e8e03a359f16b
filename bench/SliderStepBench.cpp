// A slider step in the inspector of the editor view (preview, inspector, timeline and lanes in a
// 1920 x 1080 window) on an edited project: the Background tab's padding slider dragged with the
// pointer, each step timed from the pointer's move through the store's edit and the editor's
// refresh to the preview showing the picture composed for the edited project; against composing
// that same frame alone at the preview's picture size, alternated step by step. On a 1080p30
// screen movie made with the ffmpeg command line. Prints the medians and p95s, the load, and
// `slider-step/compose R` (the medians).
//
//     SliderStepBench [steps] (default 80)

#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "BenchUtil.h"
#include "PreviewFrameWait.h"
#include "Vexelo/Automation/Import/ImportedMediaProjectBuilder.h"
#include "Vexelo/Automation/Import/SidecarResolver.h"
#include "Vexelo/Editor/Preview/PreviewFrameSource.h"
#include "Vexelo/Editor/Preview/Views/PreviewCanvasView.h"
#include "Vexelo/Editor/Shell/Views/TimelineEditorView.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarSlider.h"

using namespace vexelo;
using Clock = std::chrono::steady_clock;

namespace {

// Fractional milliseconds from a moment on the steady clock until now, so changes to the system's
// wall clock don't shift a timing.
double milliseconds(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// The first number in /proc/loadavg, the one-minute average. If the file can't be read, the result
// is 0.
double loadAverage() {
    std::ifstream in("/proc/loadavg");
    double load = 0;
    in >> load;
    return load;
}

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin while the application object is built, so this has to come
    // first. A platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int steps = argc > 1 ? std::atoi(argv[1]) : 80;
    // The process ID in the name keeps two benches running at once out of each other's folder.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("vexelo-slider-step-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path movie = folder / "screen.mp4";
    const std::string make =
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i "
        "testsrc2=size=1920x1080:rate=30 -t 20 -c:v libx264 -preset veryfast "
        "-g 60 -pix_fmt yuv420p '" +
        movie.string() + "'";
    if (std::system(make.c_str()) != 0) {
        std::fprintf(stderr, "ffmpeg could not make the movie\n");
        return 1;
    }
    const std::filesystem::path package =
        ImportedMediaProjectBuilder::createProject({movie}, nullptr, folder);
    TimelineProject project = SidecarResolver::resolve(package, nullptr);
    project.backgroundSettings.isEnabled = true;
    project.backgroundSettings.mode = TimelineBackgroundMode::gradient;
    project.backgroundSettings.padding = 0.05;
    project.backgroundSettings.cornerRadius = 0.02;
    project.backgroundSettings.shadow = 0.5;
    project.backgroundSettings.shadowBlur = 0.4;
    // Zooms, titles and subtitles over the movie, as an edited project has.
    for (int start = 1; start + 4 <= 20; start += 8) {
        // The loop yields two zooms, 1 to 5 s and 9 to 13 s; a third from 17 s would end at 21 s,
        // past the 20 s movie.
        TimelineZoomSegment zoom;
        zoom.id = Uuid::random();
        zoom.start = start;
        zoom.end = start + 4;
        zoom.region = {0.2, 0.2, 0.5, 0.5};
        project.zoomSegments.push_back(zoom);
    }
    for (int start = 0; start + 3 <= 20; start += 6) {
        // Three rounds, at 0, 6 and 12 s, each adding a title of 3 s and a subtitle of 5 s.
        TitleCardStyle style;
        style.text = "Step " + std::to_string(start / 6 + 1);
        style.fontSize = 42;
        style.textColor = {1, 1, 1, 1};
        style.backgroundColor = {0.1, 0.1, 0.1, 1};
        style.backgroundOpacity = 0.8;
        TimelineAnnotation annotation;
        annotation.id = Uuid::random();
        annotation.kind = {style};
        annotation.position = {0.5, 0.15, TimelineAnnotationAnchor::center};
        annotation.startTime = start;
        annotation.endTime = start + 3;
        project.annotations.push_back(annotation);
        TimelineSubtitleSegment cue;
        cue.id = Uuid::random();
        cue.start = start;
        cue.end = start + 5;
        cue.text = "The preview follows every slider step " + std::to_string(start / 6 + 1);
        project.subtitleSegments.push_back(cue);
    }
    for (TimelineTrack& track : project.tracks)
        if (track.kind == TimelineTrackKind::overlays) track.isVisible = true;
    // At 2 s the first zoom (1 to 5 s), the first title (0 to 3 s) and the first subtitle (0 to 5
    // s) all overlap, so the measured frame lies inside each of them.
    const double time = 2.0;
    project.playhead = time;

    TimelineEditorStore store(project);
    // The view opens on the Background tab because the search below accepts the padding slider
    // only when it is visible.
    TimelineEditorView view(
        store, TimelineEditorViewOptions{.initialSelectedInspectorTab = InspectorTab::background});
    view.resize(1920, 1080);
    view.show();
    auto* preview = view.findChild<PreviewCanvasView*>();
    if (!preview) {
        std::fprintf(stderr, "the editor has no preview\n");
        return 1;
    }
    // Returns at the next pictureShown signal or after five seconds, whichever comes first, and
    // doesn't say which it was. A picture shown before the call isn't noticed, so callers must
    // check for that themselves. The loop is the receiver of both connections, so they end with it
    // and a late timer can't reach a dead loop.
    const auto waitForPicture = [&] {
        QEventLoop loop;
        QObject::connect(preview, &PreviewCanvasView::pictureShown, &loop, &QEventLoop::quit);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
    };
    // The first picture has to be there before the drag starts: its size is read below, and a null
    // picture ends the bench.
    waitForPicture();
    QApplication::processEvents();
    KelvarSlider* slider = nullptr;
    for (KelvarSlider* candidate : view.findChildren<KelvarSlider*>())
        if (candidate->accessibleName() == QStringLiteral("Padding") && candidate->isVisible())
            slider = candidate;
    if (!slider || preview->picture().isNull()) {
        std::fprintf(stderr, "no padding slider or no picture\n");
        return 1;
    }
    // The frame composed alone is asked for at this size, so both sides of the ratio produce the
    // same number of pixels.
    const int width = preview->picture().width();
    const int height = preview->picture().height();

    // Counts the slider's paints: a step that painted nothing would time nothing.
    struct PaintCount : QObject {
        int paints = 0;
        // Returning false lets the slider go on to handle the event; the filter only counts.
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++paints;
            return false;
        }
    } sliderPaints;
    slider->installEventFilter(&sliderPaints);

    // A source of its own, so the lone frames are requested apart from the preview's.
    ComposedPreviewFrameSource aloneSource;
    bench::PreviewFrameWait aloneFrame(aloneSource);
    std::uint64_t revision = 1;
    // This first request isn't timed, which keeps the source's start-up on the movie out of the
    // samples.
    aloneFrame.ask(store.project(), {revision, time, width, height, false, 30});

    const int y = slider->height() / 2;
    const int left = int(slider->thumbX()) + 17;
    // The button stays down through the whole loop, so the moves below form one continuous drag.
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(left, y));
    QApplication::processEvents();
    std::vector<double> stepMs, aloneMs, editMs;
    int missed = 0;
    for (int i = 0; i < steps; ++i) {
        // Back and forth over a third of the slot, a pixel or two a step as a hand drags.
        const int phase = i % 60;
        // Offsets from the press point run 1, 3, 5 up to 61 at phase 30, then 59 back down to 3 at
        // phase 59, and start again at 1. Neighbouring steps differ by two pixels, also at both
        // turns, so no step repeats the position before it.
        const int x = left + (phase < 30 ? phase : 60 - phase) * 2 + 1;
        // Each step's lone request carries a new revision, matching the project that the drag has
        // just changed.
        ++revision;
        long shown = 0;
        // Counts pictures from before the move onwards, since one may arrive while the events are
        // being processed. The lambda refers to this round's counter, so it must be disconnected
        // before the round ends.
        const QMetaObject::Connection counting =
            QObject::connect(preview, &PreviewCanvasView::pictureShown, [&] { ++shown; });
        const auto start = Clock::now();
        QTest::mouseMove(slider, QPoint(x, y));
        QApplication::processEvents();
        // Taken once the move's pending events are handled, so it is the leading part of the
        // step's full time and not an extra cost.
        editMs.push_back(milliseconds(start));
        // Wait only if no picture has come yet; otherwise the loop would sit until another picture
        // or the five-second limit. The counter stays connected during the wait, so a zero
        // afterwards means the step showed nothing. Such a step still enters the samples, with its
        // full wait.
        if (shown == 0) waitForPicture();
        stepMs.push_back(milliseconds(start));
        QObject::disconnect(counting);
        missed += shown == 0;

        const auto alone = Clock::now();
        // Asks for the frame from the store's project as the step left it, so both timings concern
        // the same edited state. Doing it right after the step also exposes both to much the same
        // machine load.
        aloneFrame.ask(store.project(), {revision, time, width, height, false, 30});
        aloneMs.push_back(milliseconds(alone));
    }
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(left, y));
    QApplication::processEvents();
    std::error_code ignored;
    // The overload with an error code doesn't throw if the folder can't be removed, so the results
    // are still printed.
    std::filesystem::remove_all(folder, ignored);

    const double s50 = bench::percentile(stepMs, 0.5), s95 = bench::percentile(stepMs, 0.95);
    const double a50 = bench::percentile(aloneMs, 0.5), a95 = bench::percentile(aloneMs, 0.95);
    std::printf("%d steps, 1080p30 movie, preview %d x %d, load %.2f\n", steps, width, height,
                loadAverage());
    std::printf("slider step (edit, refresh, compose): p50 %.2f ms  p95 %.2f ms\n", s50, s95);
    std::printf("that frame composed alone:            p50 %.2f ms  p95 %.2f ms\n", a50, a95);
    std::printf("  of which edit and refresh (the move's events handled) p50 %.2f ms\n",
                bench::percentile(editMs, 0.5));
    std::printf("  the slider painted %d times in %d steps; %d steps showed no picture\n",
                sliderPaints.paints, steps, missed);
    std::printf("p95 ratio %.3f\n", s95 / a95);
    // Ratio of the medians: a 12 ms step against a 10 ms lone frame prints 1.200.
    std::printf("slider-step/compose %.3f\n", s50 / a50);
    return 0;
}

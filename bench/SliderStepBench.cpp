// A slider step in the inspector: the Background tab's padding slider dragged with the pointer,
// each step timed from the pointer's move through the store's edit, the tab's refresh and paint,
// to the preview frame composed for the edited project; against composing that same frame
// alone, alternated step by step on two frame sources. On a 1080p30 screen movie made with the
// ffmpeg command line, at the size the preview has in a 1920 x 1080 window. Prints the medians
// and p95s and `slider-step/compose R` (the medians).

#include <unistd.h>

#include <QApplication>
#include <QTest>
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
#include "Vexelo/Automation/Import/ImportedMediaProjectBuilder.h"
#include "Vexelo/Automation/Import/SidecarResolver.h"
#include "Vexelo/Editor/Features/Background/Views/BackgroundInspectorView.h"
#include "Vexelo/Editor/Preview/PreviewFrameSource.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarSlider.h"

using namespace vexelo;
using Clock = std::chrono::steady_clock;

namespace {

double milliseconds(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// Asks a source for one frame and waits for it.
class FrameWait {
public:
    explicit FrameWait(PreviewFrameSource& source) : m_source(source) {
        m_source.delivered = [this](PreviewFrame frame) {
            if (frame.pixels.isEmpty()) std::fprintf(stderr, "no picture\n");
            std::lock_guard lock(m_mutex);
            m_done = true;
            m_wake.notify_all();
        };
    }
    void ask(const TimelineProject& project, const PreviewFrameRequest& request) {
        {
            std::lock_guard lock(m_mutex);
            m_done = false;
        }
        m_source.request(project, request);
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [&] { return m_done; });
    }

private:
    PreviewFrameSource& m_source;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
};

double loadAverage() {
    std::ifstream in("/proc/loadavg");
    double load = 0;
    in >> load;
    return load;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int steps = argc > 1 ? std::atoi(argv[1]) : 80;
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

    TimelineEditorStore store(project);
    BackgroundTabState state;
    InspectorDisclosureSectionSet sections;
    QObject owner;
    BackgroundInspectorView tab(store, state, sections, owner);
    tab.resize(320, 1400);
    tab.show();
    QApplication::processEvents();
    KelvarSlider* slider = nullptr;
    for (KelvarSlider* candidate : tab.findChildren<KelvarSlider*>())
        if (candidate->accessibleName() == QStringLiteral("Padding")) slider = candidate;
    if (!slider) {
        std::fprintf(stderr, "no padding slider\n");
        return 1;
    }

    // Counts the slider's paints: a step that painted nothing would time nothing.
    struct PaintCount : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++paints;
            return false;
        }
    } sliderPaints;
    slider->installEventFilter(&sliderPaints);

    const double time = 5.0;
    ComposedPreviewFrameSource stepSource;
    ComposedPreviewFrameSource aloneSource;
    FrameWait stepFrame(stepSource);
    FrameWait aloneFrame(aloneSource);
    std::uint64_t revision = 1;
    stepFrame.ask(store.project(), {revision, time, 1280, 720, false, 30});
    aloneFrame.ask(store.project(), {revision, time, 1280, 720, false, 30});

    const int y = slider->height() / 2;
    const int left = int(slider->thumbX()) + 17;
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(left, y));
    QApplication::processEvents();
    std::vector<double> stepMs, aloneMs, editMs, paintMs;
    for (int i = 0; i < steps; ++i) {
        // Back and forth over a third of the slot, a pixel or two a step as a hand drags.
        const int phase = i % 60;
        const int x = left + (phase < 30 ? phase : 60 - phase) * 2 + 1;
        ++revision;
        const auto start = Clock::now();
        QTest::mouseMove(slider, QPoint(x, y));
        QApplication::processEvents();
        editMs.push_back(milliseconds(start));
        const auto paint = Clock::now();
        // What a window repaints after an edit: the regions the edit marked, not the whole tab.
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
        paintMs.push_back(milliseconds(paint));
        stepFrame.ask(store.project(), {revision, time, 1280, 720, false, 30});
        stepMs.push_back(milliseconds(start));

        const auto alone = Clock::now();
        aloneFrame.ask(store.project(), {revision, time, 1280, 720, false, 30});
        aloneMs.push_back(milliseconds(alone));
    }
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(left, y));
    QApplication::processEvents();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);

    const double s50 = bench::percentile(stepMs, 0.5), s95 = bench::percentile(stepMs, 0.95);
    const double a50 = bench::percentile(aloneMs, 0.5), a95 = bench::percentile(aloneMs, 0.95);
    std::printf("%d steps, 1080p30 movie, preview 1280 x 720, load %.2f\n", steps, loadAverage());
    std::printf("slider step (edit, refresh, compose): p50 %.2f ms  p95 %.2f ms\n", s50, s95);
    std::printf("that frame composed alone:            p50 %.2f ms  p95 %.2f ms\n", a50, a95);
    std::printf("  of which edit and refresh p50 %.2f ms, tab painted p50 %.2f ms\n",
                bench::percentile(editMs, 0.5), bench::percentile(paintMs, 0.5));
    std::printf("  the slider painted %d times in %d steps\n", sliderPaints.paints, steps);
    std::printf("p95 ratio %.3f\n", s95 / a95);
    std::printf("slider-step/compose %.3f\n", s50 / a50);
    return 0;
}

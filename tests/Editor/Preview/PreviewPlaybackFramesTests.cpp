#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

#include "../../Automation/Import/ImportPackageFixture.h"
#include "../../Support/OffscreenApplication.h"
#include "Vexelo/Automation/Import/SidecarResolver.h"
#include "Vexelo/Editor/Playback/Media/EditorPlaybackSession.h"
#include "Vexelo/Editor/Preview/PreviewFrameSource.h"
#include "Vexelo/Editor/Preview/Views/PreviewCanvasView.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Export/Pipeline/TimelineFrameComposer.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {
namespace previewplaybackframes {

using namespace std::chrono_literals;

void ensureApplication() {
    testsupport::ensureOffscreenApplication<QApplication>("EditorPreviewTests");
}

TimelineProject sampleProject(const importtest::PackageFixture& package) {
    importtest::PackageFixture::fill(package);
    return SidecarResolver::resolve(package.package(), nullptr);
}

// What a source delivers, gathered from its worker.
struct Deliveries {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<PreviewFrame> frames;

    void take(PreviewFrame frame) {
        std::lock_guard lock(mutex);
        frames.push_back(std::move(frame));
        arrived.notify_all();
    }
    // Waits for `count` frames in all; then a little longer, so that frames beyond them show.
    std::vector<PreviewFrame> waitFor(std::size_t count) {
        std::unique_lock lock(mutex);
        arrived.wait_for(lock, 20s, [&] { return frames.size() >= count; });
        arrived.wait_for(lock, 300ms, [&] { return frames.size() > count; });
        return frames;
    }
};

std::vector<long> gridFrames(const std::vector<PreviewFrame>& frames, std::size_t from = 0) {
    std::vector<long> indices;
    for (std::size_t i = from; i < frames.size(); ++i)
        indices.push_back(std::lround(frames[i].request.time * 30));
    return indices;
}

TEST(PreviewPlaybackFrames, PlayingComposesTheGridFramesAheadAndSkipsThosePassed) {
    importtest::PackageFixture package;
    const TimelineProject project = sampleProject(package);
    Deliveries got;
    ComposedPreviewFrameSource source;
    source.delivered = [&](PreviewFrame frame) { got.take(std::move(frame)); };
    const int W = 320, H = 180;
    const auto playingAt = [&](double t) { return PreviewFrameRequest{1, t, W, H, true, 30}; };

    // From a time inside frame 3: that frame and three ahead, then nothing until the time moves.
    source.request(project, playingAt(3.5 / 30));
    const std::vector<PreviewFrame> first = got.waitFor(4);
    EXPECT_EQ(gridFrames(first), (std::vector<long>{3, 4, 5, 6}));
    for (const PreviewFrame& frame : first) {
        EXPECT_TRUE(frame.request.playing);
        ASSERT_FALSE(frame.pixels.isEmpty());
        EXPECT_EQ(frame.pixels.width(), W);
    }

    // One frame on: a single frame newly in reach waits for the next.
    source.request(project, playingAt(4.2 / 30));
    EXPECT_EQ(got.waitFor(4).size(), 4u);
    // Two frames on: both, one after the other.
    source.request(project, playingAt(5.1 / 30));
    EXPECT_EQ(gridFrames(got.waitFor(6), 4), (std::vector<long>{7, 8}));

    // Far on, as after a stall: the frames whose time passed are skipped, not drawn late.
    source.request(project, playingAt(20.1 / 30));
    EXPECT_EQ(gridFrames(got.waitFor(10), 6), (std::vector<long>{20, 21, 22, 23}));

    // Back to the start, as a loop or a seek does: the grid starts over there.
    source.request(project, playingAt(0.0));
    EXPECT_EQ(gridFrames(got.waitFor(14), 10), (std::vector<long>{0, 1, 2, 3}));

    // Each frame holds the export's own pixels for its grid time.
    TimelineFrameComposer composer(project, W, H, 30);
    const std::vector<PreviewFrame> all = got.waitFor(14);
    for (std::size_t i : {std::size_t(0), std::size_t(10)}) {
        const PixelBuffer drawn = composer.compose(all[i].request.time);
        ASSERT_EQ(drawn.height(), all[i].pixels.height());
        bool same = true;
        for (int y = 0; y < H && same; ++y)
            same = std::memcmp(drawn.row(y), all[i].pixels.row(y), std::size_t(W) * 4) == 0;
        EXPECT_TRUE(same) << "frame at " << all[i].request.time;
    }
}

// A source that hands the view exactly the frames the test makes, on the test's thread.
class HandFedFrameSource final : public PreviewFrameSource {
public:
    void request(const TimelineProject&, const PreviewFrameRequest& request) override {
        requests.push_back(request);
    }
    void feed(double time, bool playing, const std::function<void(PixelBuffer&)>& paint = {}) {
        PreviewFrameRequest r = requests.back();
        r.time = time;
        r.playing = playing;
        PixelBuffer pixels(r.width, r.height);
        if (paint) paint(pixels);
        if (delivered) delivered(PreviewFrame{r, pixels, 0});
        fed.push_back(pixels);
    }
    std::vector<PreviewFrameRequest> requests;
    std::vector<PixelBuffer> fed;
};

TEST(PreviewPlaybackFrames, TheViewShowsEachFrameWhenItsTimeComesAndDropsLateOnes) {
    ensureApplication();
    importtest::PackageFixture package;
    TimelineEditorStore store(sampleProject(package));
    TimelineEditorState state;
    state.isPlaying = true;
    double clock = 0;
    auto owned = std::make_unique<HandFedFrameSource>();
    HandFedFrameSource& source = *owned;
    PreviewCanvasOptions options;
    options.state = [&]() -> const TimelineEditorState& { return state; };
    options.time = [&] { return clock; };
    options.frameSource = std::move(owned);
    PreviewCanvasView view(store, std::move(options));
    view.resize(480, 320);
    view.show();
    view.refresh();
    ASSERT_FALSE(source.requests.empty());
    EXPECT_TRUE(source.requests.back().playing);
    QSignalSpy shown(&view, &PreviewCanvasView::pictureShown);
    const auto settle = [] {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    };
    const auto at = [&](double t) {
        clock = t;
        view.refresh();
        settle();
    };

    // Composed ahead: held until the clock reaches them.
    source.feed(1 / 30.0, true);
    source.feed(2 / 30.0, true);
    source.feed(3 / 30.0, true);
    settle();
    EXPECT_EQ(shown.count(), 0);
    at(1.2 / 30);
    ASSERT_EQ(shown.count(), 1);
    EXPECT_DOUBLE_EQ(view.pictureTime(), 1 / 30.0);
    // The picture is the composed buffer itself, not a copy of it.
    EXPECT_EQ(view.picture().constBits(), source.fed[0].data());

    // Two frames due at once (the clock jumped): the later is shown and the earlier dropped.
    at(3.1 / 30);
    EXPECT_EQ(shown.count(), 2);
    EXPECT_DOUBLE_EQ(view.pictureTime(), 3 / 30.0);

    // A frame that arrives once due is shown on arrival.
    source.feed(4 / 30.0, true);
    clock = 4.5 / 30;
    view.refresh();
    settle();
    EXPECT_EQ(shown.count(), 3);
    EXPECT_DOUBLE_EQ(view.pictureTime(), 4 / 30.0);

    // Composed before an edit: not shown once its time comes, nor one still on its way.
    source.feed(5 / 30.0, true);
    settle();
    store.apply(TimelineEditOperation::SetMasterVolume{.value = 0.5});
    PreviewFrameRequest stale = source.requests.back();
    --stale.projectRevision;
    source.requests.push_back(stale);
    source.feed(6 / 30.0, true);
    source.requests.pop_back();
    at(6.5 / 30);
    EXPECT_EQ(shown.count(), 3);

    // Playback has stopped: a playing frame still on its way is not shown; the paused
    // picture is.
    state.isPlaying = false;
    view.refresh();
    EXPECT_FALSE(source.requests.back().playing);
    source.feed(7 / 30.0, true);
    settle();
    EXPECT_EQ(shown.count(), 3);
    source.feed(4.5 / 30, false);
    settle();
    EXPECT_EQ(shown.count(), 4);
    EXPECT_DOUBLE_EQ(view.pictureTime(), 4.5 / 30);
}

TEST(PreviewPlaybackFrames, AFrameWaitingWhenTheWholeViewPaintsIsShownByThatPaint) {
    ensureApplication();
    importtest::PackageFixture package;
    TimelineEditorStore store(sampleProject(package));
    auto owned = std::make_unique<HandFedFrameSource>();
    HandFedFrameSource& source = *owned;
    PreviewCanvasOptions options;
    options.frameSource = std::move(owned);
    PreviewCanvasView view(store, std::move(options));
    view.resize(480, 320);
    // A hidden view asks only when told it is about to appear; shown at that size, it does not
    // ask again.
    view.refresh();
    EXPECT_TRUE(source.requests.empty());
    view.askBeforeShown();
    ASSERT_EQ(source.requests.size(), 1u);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(source.requests.size(), 1u);

    QSignalSpy shown(&view, &PreviewCanvasView::pictureShown);
    source.feed(source.requests.back().time, false);
    // A partial paint would leave the rest of the view on the earlier picture: the frame waits.
    view.repaint(0, 0, 10, 10);
    EXPECT_EQ(shown.count(), 0);
    view.repaint();
    ASSERT_EQ(shown.count(), 1);
    EXPECT_EQ(view.picture().constBits(), source.fed.back().data());
    // Its queued delivery then finds nothing left to show.
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.count(), 1);
}

// Stands for the editor beneath the preview: counts its own paints.
class PaintCountingHost final : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        ++paints;
        QPainter(this).fillRect(rect(), Qt::magenta);
    }
};

TEST(PreviewPlaybackFrames, AFrameIsShownPixelForPixelAndRepaintsNothingBeneathThePreview) {
    ensureApplication();
    importtest::PackageFixture package;
    TimelineEditorStore store(sampleProject(package));
    auto owned = std::make_unique<HandFedFrameSource>();
    HandFedFrameSource& source = *owned;
    PreviewCanvasOptions options;
    options.frameSource = std::move(owned);
    PaintCountingHost host;
    host.resize(520, 440);
    auto* view = new PreviewCanvasView(store, std::move(options), &host);
    // Taller than the canvas: a surround above and below it.
    view->setGeometry(20, 20, 480, 400);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    view->refresh();
    ASSERT_FALSE(source.requests.empty());
    // Each pixel its own colour, as a composed frame (premultiplied BGRA, opaque).
    const auto pattern = [](int shade) {
        return [shade](PixelBuffer& pixels) {
            for (int y = 0; y < pixels.height(); ++y)
                for (int x = 0; x < pixels.width(); ++x) {
                    std::uint8_t* p = pixels.row(y) + 4 * x;
                    p[0] = std::uint8_t(x);
                    p[1] = std::uint8_t(y);
                    p[2] = std::uint8_t(shade);
                    p[3] = 255;
                }
        };
    };
    QSignalSpy shown(view, &PreviewCanvasView::pictureShown);
    const auto show = [&](int shade) {
        source.feed(source.requests.back().time, false, pattern(shade));
        const bool arrived = shown.wait(2000);
        // Its paint, and any other the first one set off.
        QTest::qWait(50);
        return arrived;
    };
    ASSERT_TRUE(show(40));
    const int hostPaints = host.paints;

    // The next frame repaints the preview's canvas; the host beneath is left alone.
    ASSERT_TRUE(show(90));
    EXPECT_EQ(host.paints, hostPaints);

    const QImage shot = view->grab().toImage();
    const QRectF canvas = view->canvasRect();
    ASSERT_LT(canvas.height() + 20, view->height());
    const QPoint origin = canvas.topLeft().toPoint();
    // Inside the canvas, away from its rounded and bordered edge: the frame's own pixels.
    for (const QPoint& at : {QPoint(5, 5), QPoint(100, 37), QPoint(200, 150),
                             QPoint(int(canvas.width()) - 6, int(canvas.height()) - 6)}) {
        const QColor c = shot.pixelColor(origin + at);
        EXPECT_EQ(c.blue(), at.x() % 256) << at.x() << "," << at.y();
        EXPECT_EQ(c.green(), at.y() % 256) << at.x() << "," << at.y();
        EXPECT_EQ(c.red(), 90) << at.x() << "," << at.y();
    }
    // Above and below it, the editor's canvas colour, never the host's.
    const QColor surround = kelvarTheme(view).timelineCanvasBackground;
    EXPECT_EQ(shot.pixelColor(view->width() / 2, 2).rgb(), surround.rgb());
    EXPECT_EQ(shot.pixelColor(view->width() / 2, view->height() - 3).rgb(), surround.rgb());
}

TEST(PreviewPlaybackFrames, TheEditorsPlaybackShowsSuccessiveGridFramesOfTheRecording) {
    ensureApplication();
    importtest::PackageFixture package;
    TimelineProject project = sampleProject(package);
    project.playhead = 0;
    TimelineEditorStore store(project);
    TimelineEditorState state;
    EditorPlaybackSession* session = nullptr;
    EditorPlaybackSession playback(store, state,
                                   [&] {
                                       if (!session) return;
                                       EditorPlaybackController& c = session->controller();
                                       if (state.isPlaying && !c.isPlaybackLoopRunning())
                                           c.startPlaybackLoop();
                                   },
                                   {});
    session = &playback;
    PreviewCanvasOptions options;
    options.state = [&]() -> const TimelineEditorState& { return state; };
    options.time = [&] { return playback.previewTime(); };
    PreviewCanvasView view(store, std::move(options));
    playback.setPreviewChanged([&] { view.refresh(); });
    view.resize(480, 320);
    view.show();
    playback.appear();
    QSignalSpy shown(&view, &PreviewCanvasView::pictureShown);
    ASSERT_TRUE(shown.wait(20000));

    std::vector<double> times;
    QObject::connect(&view, &PreviewCanvasView::pictureShown,
                     [&] { times.push_back(view.pictureTime()); });
    playback.controller().togglePlayback();
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (times.size() < 6 && std::chrono::steady_clock::now() < until) QTest::qWait(20);
    playback.controller().pausePlayback();
    ASSERT_GE(times.size(), 6u);
    for (std::size_t i = 0; i < times.size(); ++i) {
        // Every picture is a frame of the grid, each later than the one before.
        EXPECT_NEAR(times[i] * 30, std::round(times[i] * 30), 1e-6) << times[i];
        if (i > 0) {
            EXPECT_GT(times[i], times[i - 1]);
        }
    }
    playback.disappear();
}

}  // namespace previewplaybackframes
}  // namespace vexelo

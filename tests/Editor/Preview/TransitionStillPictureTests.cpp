/*
 * Checks that a transition between two clips gives the right picture in its still, in an exported
 * movie and on the preview canvas. Two short generated movies, joined in one small project, feed
 * the tests. The picture tests decode real frames and compare them by mean byte difference or row
 * by row. The canvas tests use a frame source that only records what is asked for, so the test
 * decides when each frame arrives and in which order. The last test also replaces the still
 * renderer and holds one render back with a lock and a condition variable.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>

#include "../../Support/OffscreenApplication.h"
#include "../../Support/TestMedia.h"
#include "Vexelo/Editor/Preview/TransitionPreviewRequests.h"
#include "Vexelo/Editor/Preview/TransitionStillRendering.h"
#include "Vexelo/Editor/Preview/Views/PreviewCanvasView.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Export/Pipeline/TimelineExporter.h"
#include "Vexelo/Export/Pipeline/TimelineFrameComposer.h"
#include "Vexelo/Export/Setup/ExportOutputSize.h"
#include "Vexelo/Model/TimelineExportSettings.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Rendering/Frames/AssetFrameProvider.h"
#include "Vexelo/Rendering/States/ClipTransitionState.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace transitionpictures {

namespace fs = std::filesystem;

void ensureApplication() {
    testsupport::ensureOffscreenApplication<QApplication>("EditorPreviewTests");
}

// Two different moving test pictures, made once a process.
const fs::path& movieFolder() {
    // Constructed before the path below and so destroyed after it. The movies stay on disk until
    // the process ends.
    static testmedia::TemporaryFolder folder;
    // If this lambda throws, the static stays uninitialised and the next call runs it again, so
    // each test that needs the movies fails by itself instead of getting an empty path.
    static const fs::path made = [] {
        const fs::path package = folder / "Seam.vexelo";
        fs::create_directories(package);
        for (const auto& [name, source] :
             {std::pair{"a.mov", "testsrc"}, std::pair{"b.mov", "testsrc2"}})
            if (!testmedia::runFFmpeg({"-f", "lavfi", "-i",
                                       std::string(source) + "=size=160x96:rate=30:duration=3",
                                       "-c:v", "mpeg4", "-q:v", "2", (package / name).string()}))
                throw std::runtime_error("no ffmpeg");
        return package;
    }();
    return made;
}

// a.mov 0…1.5 s, then b.mov from its 0.5 s, under a 0.6 s transition at 1.5 s.
TimelineProject seamProject(TimelineClipTransitionKind kind) {
    TimelineProject project;
    project.packageURL = movieFolder();
    project.mediaURL = movieFolder() / "a.mov";
    project.sourceDuration = 3;
    project.duration = 3;
    project.outPoint = 3;
    TimelineTrack track;
    track.id = "screen";
    track.kind = TimelineTrackKind::screencast;
    track.isVisible = true;
    project.tracks = {track};
    TimelineTrackClip leading;
    leading.id = Uuid::random();
    leading.trackID = "screen";
    leading.start = 0;
    leading.end = 1.5;
    leading.sourceStart = 0;
    leading.sourceEnd = 1.5;
    leading.mediaRelativePath = "a.mov";
    // Copied for the track and the other shared fields. The id must be replaced, or both ends of
    // the transition would name the same clip.
    TimelineTrackClip trailing = leading;
    trailing.id = Uuid::random();
    trailing.start = 1.5;
    trailing.end = 3;
    // Starting 0.5 s into the movie makes the frame at the seam differ from the movie's first
    // frame. Timeline time t shows source time t - 1, so 1.5 s shows 0.5 s and 3 s shows 2 s.
    trailing.sourceStart = 0.5;
    trailing.sourceEnd = 2;
    trailing.mediaRelativePath = "b.mov";
    project.trackClips = {leading, trailing};
    TimelineClipTransition transition;
    transition.id = Uuid::random();
    transition.trackID = "screen";
    transition.leadingClipID = leading.id;
    transition.trailingClipID = trailing.id;
    transition.kind = kind;
    transition.duration = 0.6;
    transition.color = {0.9, 0.1, 0.1, 1};
    transition.intensity = 1;
    project.clipTransitions = {transition};
    return project;
}

// Mean absolute difference per colour byte, from 0 to 255, with alpha left out. A difference of 6
// in one channel of every pixel gives 2. The bounds come from the first picture alone, so both
// must have the same size.
double meanDifference(const PixelBuffer& a, const PixelBuffer& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width() * 4; ++x)
            if (x % 4 != 3) sum += std::abs(int(a.row(y)[x]) - int(b.row(y)[x]));
    return sum / (a.width() * a.height() * 3.0);
}

// Decodes one frame at the asked size, so that it can be compared byte by byte with a rendered
// picture. A missing frame throws, which ends the test as failed.
PixelBuffer sourceFrame(const fs::path& movie, double seconds, int width, int height) {
    AssetFrameProvider reader(movie, 30, MovieTime::invalid(), true, {width, height});
    AssetFrame frame = reader.frame(MovieTime::fromSeconds(seconds, 600));
    if (!frame.buffer) throw std::runtime_error("no frame");
    return std::move(*frame.buffer);
}

TEST(TransitionStillPicture, TheStillIsTheOtherClipsFrameAtTheSeamWithItsRedactionsBurntIn) {
    TimelineProject project = seamProject(TimelineClipTransitionKind::dissolve);
    // 1.4 s lies before the seam, so the leading clip is playing and the still has to come from
    // the trailing one.
    const auto request = clipTransitionPreviewRequest(
        project, ClipTransitionState::evaluate(project, 1.4), 1.4, 80, 48);
    ASSERT_TRUE(request);
    const ClipTransitionStillResult still = renderClipTransitionStill(project, *request, 30);
    ASSERT_EQ(still.outcome, ClipTransitionStillResult::Outcome::made);
    ASSERT_EQ(still.pixels.width(), 80);
    ASSERT_EQ(still.pixels.height(), 48);
    // The trailing clip's first frame, not another of its frames nor the leading clip's.
    const fs::path b = movieFolder() / "b.mov";
    // This distance is the baseline for the two checks below. They ask for at least 2 more than
    // it, so small scaling differences cannot decide the result.
    const double own = meanDifference(still.pixels, sourceFrame(b, 0.5, 80, 48));
    EXPECT_LT(own, 2.0);
    EXPECT_GT(meanDifference(still.pixels, sourceFrame(b, 1.5, 80, 48)), own + 2);
    EXPECT_GT(meanDifference(still.pixels, sourceFrame(movieFolder() / "a.mov", 1.5, 80, 48)),
              own + 2);

    // A redaction over the left half at the seam is in the still, as in the export's own still.
    TimelineRedactionSample sample;
    sample.t = 1.5;
    // The region is given in fractions of the picture: a width of 0.5 covers columns 0 to 39 of
    // 80.
    sample.region = {0, 0, 0.5, 1};
    TimelineRedactionDetection redaction;
    redaction.id = Uuid::random();
    redaction.start = 1;
    redaction.end = 2;
    redaction.representativeTime = 1.5;
    redaction.region = sample.region;
    redaction.samples.assign({sample});
    project.redactionSettings.isEnabled = true;
    project.redactionSettings.style = TimelineRedactionStyle::pixelate;
    project.redactionDetections = TimelineRedactionLane({redaction});
    // The request is the same as before. Only the project has changed, so a difference between the
    // two stills comes from the redaction.
    const ClipTransitionStillResult hidden = renderClipTransitionStill(project, *request, 30);
    ASSERT_EQ(hidden.outcome, ClipTransitionStillResult::Outcome::made);
    int leftChanged = 0;
    for (int y = 0; y < 48; ++y) {
        // Compares columns 0 to 35 here and 44 to 79 below, at four bytes a pixel. The eight
        // columns around the region's edge at 40 are left out, since blending there may touch
        // either side.
        leftChanged += std::memcmp(hidden.pixels.row(y), still.pixels.row(y), 36 * 4) != 0;
        EXPECT_EQ(std::memcmp(hidden.pixels.row(y) + 44 * 4, still.pixels.row(y) + 44 * 4, 36 * 4),
                  0);
    }
    // Counts rows, not pixels: at least 41 of the 48 must differ, which leaves room for a few that
    // pixelation happens not to change.
    EXPECT_GT(leftChanged, 40);

    ClipTransitionPreviewRequest missing = *request;
    missing.sourceURL = movieFolder() / "gone.mov";
    EXPECT_EQ(renderClipTransitionStill(project, missing, 30).outcome,
              ClipTransitionStillResult::Outcome::failed);
}

TEST(TransitionStillPicture, ThePreviewsTransitionFrameIsTheExportedFrame) {
    for (const auto kind : {TimelineClipTransitionKind::dissolve, TimelineClipTransitionKind::wipe,
                            TimelineClipTransitionKind::flip}) {
        SCOPED_TRACE(std::string(rawValue(kind)));
        TimelineProject project = seamProject(kind);
        // Only the 0.6 s around the seam is exported, so time 0 in the movie is 1.2 s on the
        // timeline.
        project.inPoint = 1.2;
        project.outPoint = 1.8;
        TimelineExportSettings settings;
        settings.container = TimelineExportContainer::mp4;
        settings.fps = TimelineExportFPS::fps30;
        settings.quality = TimelineExportQuality::high;
        const fs::path movie = movieFolder() / ("probe-" + std::string(rawValue(kind)) + ".mp4");
        TimelineExporter::exportMovie(project, settings, movie);
        // The size is read back from the written movie, so the composed frame and the decoded one
        // match in size, as the comparison needs.
        const std::optional<CanvasSize> size = TimelineExporter::orientedNaturalSize(movie);
        ASSERT_TRUE(size);
        const int W = int(size->width);
        const int H = int(size->height);

        // The preview loads the stills near the frame it draws; the export loads them up front.
        TimelineFrameComposer composer(project, W, H, 30);
        const PixelBuffer shown = composer.compose(1.4);
        // 1.4 s on the timeline is 0.2 s into the movie, six frames in at 30 fps.
        const PixelBuffer exported = sourceFrame(movie, (1.4 - 1.2), W, H);
        const double same = meanDifference(shown, exported);
        // The limit is not zero because the exported frame has been through lossy encoding. The
        // check against the plain cut below shows that the limit still tells pictures apart.
        EXPECT_LT(same, 6.0);
        // Without the transition the frame is another picture.
        TimelineProject cut = project;
        cut.clipTransitions = {};
        TimelineFrameComposer cutComposer(cut, W, H, 30);
        EXPECT_GT(meanDifference(cutComposer.compose(1.4), exported), same + 2);
        fs::remove(movie);
    }
}

// Frames come when the test hands them over.
class HeldFrameSource final : public PreviewFrameSource {
public:
    // Nothing is answered here, so the length of the list is the number of frames the canvas has
    // asked for.
    void request(const TimelineProject&, const PreviewFrameRequest& r) override {
        requests.push_back(r);
    }
    // Hands over an opaque frame of one colour in the size asked for, together with its request,
    // which tells the canvas what time the frame belongs to. Bytes run blue, green, red, alpha.
    void deliverFilled(const PreviewFrameRequest& r, std::uint8_t blue, std::uint8_t green,
                       std::uint8_t red) {
        PreviewFrame frame{r, PixelBuffer(r.width, r.height), 0};
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x) {
                std::uint8_t* p = frame.pixels.row(y) + 4 * x;
                p[0] = blue;
                p[1] = green;
                p[2] = red;
                p[3] = 255;
            }
        delivered(std::move(frame));
    }
    // Never cleared: the last entry is the newest request, and earlier ones stay available for
    // late delivery.
    std::vector<PreviewFrameRequest> requests;
};

struct CanvasFixture {
    TimelineEditorStore store;
    TimelineEditorState state;
    // Not owned. The pointer is taken before the source is moved into the view's options.
    HeldFrameSource* frames = nullptr;
    // Declared after the store and the state it reads, so it is destroyed before them.
    std::unique_ptr<PreviewCanvasView> view;
    double time = 0.5;

    explicit CanvasFixture(const TimelineProject& project) : store(project) {
        // Must come before the view is built, since a widget cannot exist without a QApplication.
        ensureApplication();
        auto source = std::make_unique<HeldFrameSource>();
        frames = source.get();
        PreviewCanvasOptions options;
        // The callbacks capture this, so the fixture must stay where it was constructed while the
        // view lives.
        options.state = [this]() -> const TimelineEditorState& { return state; };
        options.time = [this] { return time; };
        options.frameSource = std::move(source);
        view = std::make_unique<PreviewCanvasView>(store, std::move(options));
        view->resize(320, 200);
        view->show();
    }
    void showAt(double t) {
        time = t;
        view->refresh();
    }
    // Answers the newest request and runs the event loop until the picture is shown, for up to 5
    // s. Colours go in as blue, green, red while QColor takes red, green, blue: 200, 0, 0 is read
    // back as QColor(0, 0, 200). The assertion leaves only this helper, so the calling test goes
    // on after a timeout.
    void deliverLast(std::uint8_t b, std::uint8_t g, std::uint8_t r) {
        QSignalSpy shown(view.get(), &PreviewCanvasView::pictureShown);
        frames->deliverFilled(frames->requests.back(), b, g, r);
        ASSERT_TRUE(shown.wait(5000));
    }
    QColor centre() {
        const QImage painted = view->grab().toImage();
        return painted.pixelColor(view->canvasRect().center().toPoint());
    }
};

TEST(TransitionStillCanvas, TheTransitionsFrameStaysInsideItAndLayersStandInUntilItComes) {
    TimelineProject project = seamProject(TimelineClipTransitionKind::dipColor);
    CanvasFixture canvas(project);
    canvas.showAt(0.5);
    ASSERT_EQ(canvas.frames->requests.size(), 1u);
    canvas.deliverLast(128, 128, 128);
    EXPECT_EQ(canvas.centre(), QColor(128, 128, 128));

    // At the dip's peak, before its frame is composed: the last picture under the red layer.
    canvas.showAt(1.5);
    ASSERT_EQ(canvas.frames->requests.size(), 2u);
    EXPECT_FALSE(canvas.view->transitionLayers().composite());
    const QColor standIn = canvas.centre();
    // The project's dip colour is 0.9 red and 0.1 green, about 230 and 26 in bytes. The grey
    // underneath is 128 in each channel, so it alone would fail both limits.
    EXPECT_GT(standIn.red(), 200);
    EXPECT_LT(standIn.green(), 40);

    // The composed frame replaces the stand-in.
    canvas.deliverLast(200, 0, 0);
    ASSERT_TRUE(canvas.view->transitionLayers().composite());
    EXPECT_EQ(canvas.centre(), QColor(0, 0, 200));

    // A time whose frame has the same key is not composed again; the next step of the same
    // transition keeps the frame on show while it is composed.
    canvas.showAt(1.5 + 0.001);
    // A step of 0.001 s is far shorter than one frame of the 30 fps movies, about 0.033 s.
    EXPECT_EQ(canvas.frames->requests.size(), 2u);
    canvas.showAt(1.6);
    ASSERT_EQ(canvas.frames->requests.size(), 3u);
    EXPECT_EQ(canvas.centre(), QColor(0, 0, 200));

    // A selection changes nothing drawn: the frame is not composed again.
    canvas.store.apply(TimelineEditOperation::SelectClipTransition{
        .value = canvas.store.project().clipTransitions[0].id});
    EXPECT_EQ(canvas.frames->requests.size(), 3u);
    // An edit composes the frame again, keeping the one on show meanwhile.
    canvas.store.apply(TimelineEditOperation::SetMasterVolume{.value = 0.5});
    // No showAt comes before this, so the new request is the canvas's own answer to the change in
    // the store.
    EXPECT_EQ(canvas.frames->requests.size(), 4u);
    EXPECT_TRUE(canvas.view->transitionLayers().composite());

    // Leaving the transition drops its frame.
    canvas.showAt(2.5);
    EXPECT_FALSE(canvas.view->transitionLayers().composite());
}

TEST(TransitionStillCanvas, AFrameComposedForAnEarlierTimeIsKeptUnderItsOwnKey) {
    TimelineProject project = seamProject(TimelineClipTransitionKind::dissolve);
    CanvasFixture canvas(project);
    canvas.showAt(1.3);
    canvas.showAt(1.4);
    ASSERT_EQ(canvas.frames->requests.size(), 2u);
    // The frame of 1.3 s arrives after 1.4 s was asked for, and shows meanwhile.
    QSignalSpy shown(canvas.view.get(), &PreviewCanvasView::pictureShown);
    // The first entry is the request for 1.3 s; the one for 1.4 s stays unanswered.
    canvas.frames->deliverFilled(canvas.frames->requests[0], 0, 200, 0);
    ASSERT_TRUE(shown.wait(5000));
    EXPECT_EQ(canvas.centre(), QColor(0, 200, 0));
    // Back at 1.4 s after a look elsewhere: that is no frame of 1.4 s, so it is composed.
    canvas.showAt(1.35);
    canvas.showAt(1.4);
    // The third request is for 1.35 s and the fourth for 1.4 s. Had the late frame been filed
    // under the key of 1.4 s, the count would stop at 3.
    EXPECT_EQ(canvas.frames->requests.size(), 4u);
}

TEST(TransitionStillCanvas, ANewerStillWinsOverAnOlderOneThatFinishesLater) {
    TimelineProject project = seamProject(TimelineClipTransitionKind::dissolve);
    CanvasFixture canvas(project);
    TransitionPreviewLayers& layers = canvas.view->transitionLayers();

    std::mutex mutex;
    std::condition_variable changed;
    bool olderStarted = false;
    bool releaseOlder = false;
    bool olderDone = false;
    std::optional<std::string> olderKey;
    // The first still is held back until the second has been shown.
    layers.renderStill = [&](const TimelineProject&, const ClipTransitionPreviewRequest& request,
                             std::int32_t) {
        std::unique_lock lock(mutex);
        // The first key seen marks the older still. A repeated request with that key counts as
        // older too.
        const bool older = !olderKey || *olderKey == request.key;
        if (!olderKey) olderKey = request.key;
        ClipTransitionStillResult result{ClipTransitionStillResult::Outcome::made,
                                         PixelBuffer(4, 4)};
        // The older still is pure red and the newer one pure blue, so a single pixel tells which
        // is on show.
        const std::uint8_t blue = older ? 0 : 255;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                std::uint8_t* p = result.pixels.row(y) + 4 * x;
                p[0] = blue;
                p[1] = 0;
                p[2] = std::uint8_t(255 - blue);
                p[3] = 255;
            }
        if (older) {
            olderStarted = true;
            changed.notify_all();
            // Waiting gives up the mutex, so the newer render can enter and finish while this one
            // is held.
            changed.wait(lock, [&] { return releaseOlder; });
            olderDone = true;
            changed.notify_all();
        }
        return result;
    };
    const auto release = [&] {
        std::unique_lock lock(mutex);
        releaseOlder = true;
        changed.notify_all();
        // A render that never started would never report done, so in that case there is nothing to
        // wait for. A second call returns at once because the older render is already done.
        changed.wait(lock, [&] { return olderDone || !olderStarted; });
    };
    // Whatever fails below, the held render is let go before what it waits on goes.
    struct Releaser {
        std::function<void()> release;
        ~Releaser() { release(); }
    } releaser{release};

    canvas.showAt(1.3);
    ASSERT_TRUE(layers.stillRequest());
    // Copied, since the next showAt may replace the request it belongs to.
    const std::string older = layers.stillRequest()->key;
    {
        // A render still waiting for a thread when the next comes is dropped: let it start.
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return olderStarted; }));
    }
    canvas.showAt(1.45);
    ASSERT_TRUE(layers.stillRequest());
    const std::string newer = layers.stillRequest()->key;
    // With equal keys the second render would count as older and wait as well, and no still would
    // ever arrive.
    ASSERT_NE(older, newer);

    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!layers.still().isNull()) loop.quit();
    });
    poll.start(5);
    // Gives up after 10 s, so a still that never comes fails the assertion below instead of
    // hanging the test.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_FALSE(layers.still().isNull());
    EXPECT_EQ(layers.still().pixelColor(0, 0), QColor(0, 0, 255));

    release();
    // What the older render posts comes in while these events are handled.
    QEventLoop settle;
    QTimer::singleShot(200, &settle, &QEventLoop::quit);
    settle.exec();
    // Red here would mean that the late result had replaced the newer still.
    EXPECT_EQ(layers.still().pixelColor(0, 0), QColor(0, 0, 255));
}

}  // namespace transitionpictures
}  // namespace vexelo

// The preview on a real X server: while playing, its picture's inside is put from memory the
// server shares; what the window shows is read back from the server and held against the
// picture the composer makes and against the preview's own painting of it.

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../../../Automation/Import/ImportPackageFixture.h"
#include "../../../Capture/XvfbServer.h"
#include "Vexelo/Automation/Import/SidecarResolver.h"
#include "Vexelo/Editor/Preview/Views/PreviewCanvasView.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Export/Pipeline/TimelineFrameComposer.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Platform/X11/X11Connection.h"
#include "Vexelo/Platform/X11/X11SharedFrames.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Hover/KelvarAnimationSwitch.h"

namespace vexelo {
namespace previewdirectpicture {

// An X server of the program's own and the Qt application on it; null when Xvfb cannot start.
test::XvfbServer* ensureX11Application() {
    static std::unique_ptr<test::XvfbServer> server = [] {
        auto started = test::XvfbServer::start();
        if (!started) return started;
        qputenv("DISPLAY", QByteArray::fromStdString(started->display()));
        qputenv("QT_QPA_PLATFORM", "xcb");
        static int argc = 1;
        static char name[] = "EditorPreviewX11Tests";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
        return started;
    }();
    return server.get();
}

xcb_connection_t* qtConnection() {
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// Waits until the server has handled every request Qt sent it.
void roundTrip() {
    std::free(
        xcb_get_input_focus_reply(qtConnection(), xcb_get_input_focus(qtConnection()), nullptr));
}

// Paints what is due, then waits until the server has handled every request Qt sent it.
void syncWithServer() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    roundTrip();
}

// The window's pixels as the X server holds them now, opaque: once it has handled what Qt
// sent, and before Qt has handled anything the server sent back.
QImage serverPixelsNow(const test::XvfbServer& server, const QWidget& window) {
    roundTrip();
    auto x = X11Connection::open(server.display());
    if (!x) return {};
    xcb_connection_t* c = x->connection();
    X11Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, xcb_window_t(window.winId()), 0, 0,
                      std::uint16_t(window.width()), std::uint16_t(window.height()), ~0u),
        nullptr));
    if (!reply || reply->depth != 24) return {};
    QImage image(window.width(), window.height(), QImage::Format_RGB32);
    const std::uint8_t* data = xcb_get_image_data(reply.get());
    const int rowBytes = xcb_get_image_data_length(reply.get()) / window.height();
    for (int y = 0; y < image.height(); ++y) {
        std::memcpy(image.scanLine(y), data + std::size_t(y) * rowBytes,
                    std::size_t(image.width()) * 4);
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int i = 0; i < image.width(); ++i) row[i] |= 0xff000000u;
    }
    return image;
}

// The window's pixels once what is due is painted, opaque.
QImage serverPixels(const test::XvfbServer& server, const QWidget& window) {
    syncWithServer();
    return serverPixelsNow(server, window);
}

// What the preview paints of itself through the backing store: today's pixels everywhere.
QImage paintedPixels(PreviewCanvasView& view) {
    QImage image(view.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    view.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return image.convertToFormat(QImage::Format_RGB32);
}

// Where the picture's own window lies in the preview's, as the server has it; none while it is
// not mapped.
std::optional<QRect> directWindow(const QWidget& view) {
    syncWithServer();
    xcb_connection_t* c = qtConnection();
    X11Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, xcb_window_t(view.winId())), nullptr));
    if (!tree) return std::nullopt;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        X11Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr));
        X11Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr));
        if (attributes && geometry && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            return QRect(geometry->x, geometry->y, geometry->width, geometry->height);
    }
    return std::nullopt;
}

bool surfaceShown(const QWidget& view) {
    return directWindow(view).has_value();
}

// The places in `rect` where two pictures differ, counted.
int differences(const QImage& a, const QImage& b, const QRect& rect, QPoint bOffset = {}) {
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += (a.pixel(x, y) | 0xff000000u) !=
                     (b.pixel(x + bOffset.x(), y + bOffset.y()) | 0xff000000u);
    return count;
}

struct PlayingPreview {
    importtest::PackageFixture package;
    TimelineProject project;
    std::unique_ptr<TimelineEditorStore> store;
    TimelineEditorState state;
    double time = 0;
    std::string badgeLine = "Mode: Balanced";
    std::unique_ptr<PreviewCanvasView> view;

    PlayingPreview() {
        importtest::PackageFixture::fill(package);
        project = SidecarResolver::resolve(package.package(), nullptr);
        project.playhead = 0.2;
        time = project.playhead;
        store = std::make_unique<TimelineEditorStore>(project);
        PreviewCanvasOptions options;
        options.state = [this]() -> const TimelineEditorState& { return state; };
        options.time = [this] { return time; };
        options.performanceText = [this] { return badgeLine; };
        view = std::make_unique<PreviewCanvasView>(*store, std::move(options));
        view->resize(640, 400);
        view->show();
    }

    // Plays grid frame `frame` and waits for its picture.
    bool showFrame(int frame) {
        state.isPlaying = true;
        time = frame / 30.0;
        view->refresh();
        return QTest::qWaitFor([&] { return view->pictureTime() == frame / 30.0; }, 20000);
    }
    // Pauses at the frame shown and waits for it composed afresh.
    bool pauseAndComposeAfresh() {
        QSignalSpy composed(view.get(), &PreviewCanvasView::pictureShown);
        state.isPlaying = false;
        view->refresh();
        return composed.count() > 0 || composed.wait(20000);
    }
    // Plays on until the picture's inside goes through its own window.
    bool playUntilDirect(int& frame) {
        for (; frame < 28; ++frame)
            if (!showFrame(frame))
                return false;
            else if (surfaceShown(*view))
                return true;
        return false;
    }
};

TEST(PreviewDirectPicture, PlayingPutsTheComposedFrameWithItsCornersAndBorderAsPainted) {
    test::XvfbServer* server = ensureX11Application();
    if (!server) GTEST_SKIP() << "Xvfb does not start here";
    PlayingPreview p;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.view.get()));
    int frame = 6;
    ASSERT_TRUE(p.playUntilDirect(frame));
    const QImage shown = serverPixels(*server, *p.view);
    ASSERT_FALSE(shown.isNull());
    const QRect inside = *directWindow(*p.view);
    const QRect picture(p.view->canvasRect().topLeft().toPoint(), p.view->picture().size());
    // The window covers all of the picture.
    EXPECT_EQ(inside, picture);

    // Inside its corners and border it is the composer's frame at the picture's time, pixel for
    // pixel.
    TimelineFrameComposer composer(p.project, p.view->picture().width(), p.view->picture().height(),
                                   30);
    const auto insideDiffers = [&,
                                inside = picture.adjusted(4, 4, -4, -4)](const QImage& onServer) {
        const PixelBuffer composed = composer.compose(p.view->pictureTime());
        const QImage expected(composed.data(), composed.width(), composed.height(),
                              int(composed.bytesPerRow()), QImage::Format_RGB32);
        return differences(onServer, expected, inside, -picture.topLeft());
    };
    EXPECT_EQ(insideDiffers(shown), 0);
    // And the whole preview, band, corners and border included, is what it paints of itself.
    EXPECT_EQ(differences(shown, paintedPixels(*p.view), p.view->rect()), 0);

    // Later frames replace it; those composed once the picture had its edge get it drawn in
    // by the composer's worker (the last at least), the rest on the GUI thread.
    for (const int later : {frame + 1, frame + 3, frame + 6}) {
        ASSERT_TRUE(p.showFrame(later));
        ASSERT_TRUE(surfaceShown(*p.view));
        const QImage onServer = serverPixels(*server, *p.view);
        EXPECT_EQ(insideDiffers(onServer), 0) << later;
        EXPECT_EQ(differences(onServer, paintedPixels(*p.view), p.view->rect()), 0) << later;
    }

    // Paused there, the same frame composed afresh and painted through the backing store, its
    // corners and border drawn over it there, shows what the window showed.
    const QImage played = serverPixels(*server, *p.view);
    ASSERT_TRUE(p.pauseAndComposeAfresh());
    ASSERT_FALSE(surfaceShown(*p.view));
    EXPECT_EQ(differences(serverPixels(*server, *p.view), played, p.view->rect()), 0);
}

TEST(PreviewDirectPicture, AnOverlayOrAPauseBringsThePictureBackThroughTheBackingStore) {
    test::XvfbServer* server = ensureX11Application();
    if (!server) GTEST_SKIP() << "Xvfb does not start here";
    setKelvarAnimationsEnabled(false);
    PlayingPreview p;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.view.get()));
    int frame = 6;
    ASSERT_TRUE(p.playUntilDirect(frame));

    // The badge is drawn over the picture: its window goes at once and the badge shows.
    p.view->setShowsPerformanceOverlay(true);
    EXPECT_FALSE(surfaceShown(*p.view));
    ASSERT_TRUE(p.showFrame(frame + 1));
    EXPECT_FALSE(surfaceShown(*p.view));
    const QImage withBadge = serverPixels(*server, *p.view);
    const auto badge = p.view->performanceBadge();
    ASSERT_TRUE(badge);
    EXPECT_EQ(differences(withBadge, paintedPixels(*p.view), p.view->rect()), 0);
    p.view->setShowsPerformanceOverlay(false);
    const QImage painted = paintedPixels(*p.view);
    EXPECT_GT(differences(withBadge, painted, badge->first.toAlignedRect()), 0);

    // Playing on without it, the window comes back; a pause paints the last frame as before.
    frame += 2;
    ASSERT_TRUE(p.playUntilDirect(frame));
    const double last = p.view->pictureTime();
    QSignalSpy shown(p.view.get(), &PreviewCanvasView::pictureShown);
    p.state.isPlaying = false;
    p.view->refresh();
    EXPECT_FALSE(surfaceShown(*p.view));
    const QImage paused = serverPixels(*server, *p.view);
    EXPECT_EQ(p.view->pictureTime(), last);
    EXPECT_EQ(differences(paused, paintedPixels(*p.view), p.view->rect()), 0);
    // The paused picture composed afresh shows the same.
    ASSERT_TRUE(shown.count() > 0 || shown.wait(20000));
    EXPECT_EQ(differences(serverPixels(*server, *p.view), paused, p.view->rect()), 0);
    setKelvarAnimationsEnabled(true);
}

TEST(PreviewDirectPicture, AFrameGivenItsEdgeForAnEarlierPlaceShowsTheEdgeOfItsPlaceNow) {
    test::XvfbServer* server = ensureX11Application();
    if (!server) GTEST_SKIP() << "Xvfb does not start here";
    PlayingPreview p;
    // Wider than the picture needs: a little wider again moves it without resizing it.
    p.view->resize(900, 400);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.view.get()));
    int frame = 6;
    ASSERT_TRUE(p.playUntilDirect(frame));
    // The frames composed ahead from here have the edge of this place drawn in.
    ASSERT_TRUE(p.showFrame(frame + 3));
    const QSize size = p.view->picture().size();
    const QPointF place = p.view->canvasRect().topLeft();
    p.view->resize(903, 400);
    ASSERT_TRUE(p.showFrame(frame + 4));
    ASSERT_EQ(p.view->picture().size(), size);
    ASSERT_NE(p.view->canvasRect().topLeft(), place);
    const QImage played = serverPixels(*server, *p.view);

    // The same frame composed afresh and painted through the backing store: one edge, where the
    // picture lies now.
    ASSERT_TRUE(p.pauseAndComposeAfresh());
    ASSERT_FALSE(surfaceShown(*p.view));
    EXPECT_EQ(differences(serverPixels(*server, *p.view), played, p.view->rect()), 0);
}

// A see-through layer over the picture, as the editor lays its canvas layers: it draws a mark
// only when asked.
class MarkLayer final : public QWidget {
public:
    explicit MarkLayer(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    QRect mark;

protected:
    void paintEvent(QPaintEvent*) override {
        if (mark.isNull()) return;
        QPainter painter(this);
        painter.fillRect(mark, QColor(255, 0, 255));
    }
};

TEST(PreviewDirectPicture, ALayerThatDrawsOverThePictureKeepsItInTheBackingStoreWhileItDraws) {
    test::XvfbServer* server = ensureX11Application();
    if (!server) GTEST_SKIP() << "Xvfb does not start here";
    PlayingPreview p;
    auto* layer = new MarkLayer(p.view.get());
    layer->setGeometry(p.view->rect());
    layer->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.view.get()));
    // Drawing nothing, it does not keep the picture from its own window.
    int frame = 6;
    ASSERT_TRUE(p.playUntilDirect(frame));

    // It draws a mark between two frames: the window goes and the mark shows.
    const QRect inside = *directWindow(*p.view);
    layer->mark = QRect(inside.center(), QSize(20, 10));
    layer->update(layer->mark);
    // Its paint, then the window's going: the mark is on the server at once, not only once Qt
    // has heard of the server's expose of the window's place.
    for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents();
    EXPECT_EQ(serverPixelsNow(*server, *p.view).pixel(layer->mark.center()), qRgb(255, 0, 255));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !surfaceShown(*p.view); }, 2000));
    const QImage marked = serverPixels(*server, *p.view);
    EXPECT_EQ(marked.pixel(layer->mark.center()), qRgb(255, 0, 255));
    // It stays away while the mark is drawn, and comes back once it is not.
    ASSERT_TRUE(p.showFrame(frame + 1));
    EXPECT_FALSE(surfaceShown(*p.view));
    layer->mark = QRect();
    layer->update();
    ASSERT_TRUE(p.showFrame(frame + 2));
    EXPECT_TRUE(surfaceShown(*p.view));
    EXPECT_EQ(differences(serverPixels(*server, *p.view), paintedPixels(*p.view), p.view->rect()),
              0);
}

// The places the pointer was seen moving at over a widget.
class MoveWatch final : public QObject {
public:
    std::vector<QPoint> moves;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseMove)
            moves.push_back(static_cast<QMouseEvent*>(event)->position().toPoint());
        return false;
    }
};

TEST(PreviewDirectPicture, ThePointerOverThePictureStillReachesThePreview) {
    test::XvfbServer* server = ensureX11Application();
    if (!server) GTEST_SKIP() << "Xvfb does not start here";
    PlayingPreview p;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.view.get()));
    int frame = 6;
    ASSERT_TRUE(p.playUntilDirect(frame));
    MoveWatch watch;
    p.view->installEventFilter(&watch);
    const QPoint at = directWindow(*p.view)->center() + QPoint(7, 5);
    const QPoint global = p.view->mapToGlobal(at);
    ASSERT_EQ(server->xdotool("mousemove " + std::to_string(global.x()) + " " +
                              std::to_string(global.y())),
              0);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return std::find(watch.moves.begin(), watch.moves.end(), at) != watch.moves.end(); },
        5000));
}

TEST(X11SharedFrames, MemoryPutIsNotHandedOutAgainUntilTheServerHasReadIt) {
    test::XvfbServer* server = ensureX11Application();
    if (!server) GTEST_SKIP() << "Xvfb does not start here";
    QWidget window;
    window.resize(64, 32);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    syncWithServer();
    auto frames =
        X11SharedFrames::open(qtConnection(), xcb_window_t(window.winId()), /*maximumBuffers=*/2);
    ASSERT_TRUE(frames);
    frames->place(0, 0, 64, 32);
    frames->setShown(true);
    const std::size_t stride = 64 * 4;
    const std::size_t bytes = stride * 32;

    std::shared_ptr<std::uint8_t[]> first = frames->take(bytes);
    ASSERT_TRUE(first);
    for (std::size_t i = 0; i < bytes; i += 4) {
        first[i] = 0x30;      // blue
        first[i + 1] = 0x60;  // green
        first[i + 2] = 0x90;  // red
    }
    const std::uint8_t* firstPixels = first.get();
    EXPECT_TRUE(frames->holds(firstPixels));
    EXPECT_FALSE(frames->put(firstPixels + 4, stride, 32, 0, 0, 8, 8, 0, 0));
    ASSERT_TRUE(frames->put(firstPixels, stride, 32, 0, 0, 64, 32, 0, 0));
    first.reset();
    // Nobody holds it, but the server's completion has not been taken: another piece, then none.
    std::shared_ptr<std::uint8_t[]> second = frames->take(bytes);
    ASSERT_TRUE(second);
    EXPECT_NE(second.get(), firstPixels);
    EXPECT_FALSE(frames->take(bytes));
    // Held pieces are not handed out either, put or not.
    EXPECT_FALSE(frames->take(bytes));

    ASSERT_TRUE(QTest::qWaitFor([&] { return frames->putsInFlight() == 0; }, 5000));
    const std::shared_ptr<std::uint8_t[]> again = frames->take(bytes);
    EXPECT_EQ(again.get(), firstPixels);
    // A piece of another size takes the place of an idle one, never of one held or in flight.
    ASSERT_TRUE(frames->put(again.get(), stride, 32, 0, 0, 64, 32, 0, 0));
    EXPECT_FALSE(frames->take(bytes / 2));
    second.reset();
    const std::shared_ptr<std::uint8_t[]> smaller = frames->take(bytes / 2);
    ASSERT_TRUE(smaller);
    EXPECT_NE(smaller.get(), again.get());

    // The server shows what the piece held.
    const QImage shown = serverPixels(*server, window);
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.pixel(0, 0), qRgb(0x90, 0x60, 0x30));
    EXPECT_EQ(shown.pixel(63, 31), qRgb(0x90, 0x60, 0x30));
}

}  // namespace previewdirectpicture
}  // namespace vexelo

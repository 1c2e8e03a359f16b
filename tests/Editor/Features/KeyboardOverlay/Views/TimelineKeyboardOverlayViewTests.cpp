/*
 * Checks the overlay that draws pressed keys as caps over the video canvas: its sizes, its
 * placement, its colours and its lack of mouse handling. Helpers build a presentation from labels,
 * show a view of the canvas's size and render it over mid-grey. Geometry tests then compare
 * rectangles the view reports, while colour tests read pixels of the rendered image. Cap
 * rectangles are relative to the container and container rectangles to the view, so a pixel test
 * must add the two.
 */
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "../../ViewsTestApplication.h"
#include "Vexelo/Editor/Features/KeyboardOverlay/Views/TimelineKeyboardOverlayView.h"

namespace vexelo {
namespace timeline_keyboard_overlay_view_tests {

using Position = TimelineKeyboardOverlayPosition;

TimelineKeyboardOverlayPresentation presentation(std::vector<std::string> labels,
                                                 Position position = Position::bottom,
                                                 double opacity = 1, double scale = 1) {
    TimelineKeyboardOverlayPresentation result;
    result.eventID = Uuid::random();
    result.labels = std::move(labels);
    result.settings.isEnabled = true;
    result.settings.position = position;
    result.settings.opacity = opacity;
    result.settings.scale = scale;
    return result;
}

// The view over a canvas of the same size, as the preview places it.
std::unique_ptr<TimelineKeyboardOverlayView> overlay(TimelineKeyboardOverlayPresentation shown,
                                                     QSize canvas, bool subtitleVisible) {
    // The same size goes to the constructor as the canvas and to the widget itself, so container
    // rectangles can be compared with canvas coordinates directly.
    auto view = std::make_unique<TimelineKeyboardOverlayView>(std::move(shown), QSizeF(canvas),
                                                              subtitleVisible);
    view->resize(canvas);
    view->show();
    return view;
}

// The view drawn over a mid-grey canvas, without a background of its own.
QImage renderOverGrey(TimelineKeyboardOverlayView& view) {
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(128, 128, 128));
    // Passing DrawChildren without DrawWindowBackground keeps Qt from painting the widget's
    // background, so a pixel the overlay leaves alone still reads exactly 128.
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

class TimelineKeyboardOverlayViewTest : public ViewsTest {};

TEST_F(TimelineKeyboardOverlayViewTest, KeyCapIsAtLeastSquareAndGrowsWithItsLabel) {
    const TimelineKeyboardKeyCap key("K", 1);
    EXPECT_EQ(key.sizeHint(), QSize(34, 34));
    const TimelineKeyboardKeyCap doubled("K", 2);
    EXPECT_EQ(doubled.sizeHint(), QSize(68, 68));

    const TimelineKeyboardKeyCap word("a rather long typed phrase", 1);
    const TimelineKeyboardKeyCap longer("a rather long typed phrase, and more", 1);
    // Text width depends on the font, so the long labels are held to lower bounds and to each
    // other, while the height stays an exact 34.
    EXPECT_GT(word.sizeHint().width(), 34 + 60);
    EXPECT_GT(longer.sizeHint().width(), word.sizeHint().width());
    EXPECT_EQ(word.sizeHint().height(), 34);
}

TEST_F(TimelineKeyboardOverlayViewTest, ContainerIsCentredAndPlacedFromItsEdge) {
    struct Case {
        const char* name;
        Position position;
        bool subtitle;
        QSize canvas;
        // Distance from the bottom edge (bottom) or from the top edge (top).
        int edge;
    };
    // At height 600 the bottom distance of 42 is 7 percent of the canvas; the same share of 200
    // would be 14, yet 28 is expected, so short canvases are not plain scaled copies. A subtitle
    // raises the container by 60 in the first size and by 36 in the second.
    const Case cases[] = {
        {"bottom", Position::bottom, false, {800, 600}, 42},
        {"bottom over a subtitle", Position::bottom, true, {800, 600}, 102},
        {"bottom on a short canvas", Position::bottom, false, {400, 200}, 28},
        {"bottom over a subtitle on a short canvas", Position::bottom, true, {400, 200}, 64},
        {"top", Position::top, false, {800, 1000}, 55},
        {"top on a short canvas", Position::top, true, {400, 200}, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = overlay(presentation({"J", "K"}, c.position), c.canvas, c.subtitle);
        const QRect box = view->containerGeometry();
        // Two square caps of 34, 8 apart, in a padding of 10.
        EXPECT_EQ(box.size(), QSize(10 + 34 + 8 + 34 + 10, 10 + 34 + 10));
        EXPECT_EQ(box.x(), (c.canvas.width() - box.width()) / 2);
        if (c.position == Position::bottom)
            EXPECT_EQ(c.canvas.height() - (box.y() + box.height()), c.edge);
        else
            EXPECT_EQ(box.y(), c.edge);
    }
}

TEST_F(TimelineKeyboardOverlayViewTest, CapsRunLeftToRightInsideThePaddingAndScaleTogether) {
    auto view =
        overlay(presentation({"J", "K", "Return"}, Position::bottom, 1, 1.5), {900, 600}, false);
    const std::vector<TimelineKeyboardKeyCap*> caps = view->keyCaps();
    ASSERT_EQ(caps.size(), 3u);
    EXPECT_EQ(caps[2]->label(), "Return");
    // At scale 1.5 the cap of 34 becomes 51, the padding of 10 becomes 15 and the gap of 8 becomes
    // 12, so the second cap starts at 78 and the third at 141.
    EXPECT_EQ(caps[0]->geometry(), QRect(15, 15, 51, 51));
    EXPECT_EQ(caps[1]->geometry().x(), 15 + 51 + 12);
    EXPECT_EQ(caps[2]->geometry().x(), 15 + 51 + 12 + 51 + 12);
    // QRect::right() is the last column inside the rectangle, one less than x plus width, hence
    // the added 1 before the padding.
    EXPECT_EQ(view->containerGeometry().width(), caps[2]->geometry().right() + 1 + 15);
    EXPECT_EQ(view->containerGeometry().height(), 51 + 30);

    // A new presentation with other labels replaces the caps and keeps the container centred.
    view->setPresentation(presentation({"A"}, Position::bottom, 1, 1.5));
    ASSERT_EQ(view->keyCaps().size(), 1u);
    EXPECT_EQ(view->containerGeometry().size(), QSize(81, 81));
    // Half of 900 - 81 is 409.5, which whole pixels cannot hold, so 409 and 410 both pass.
    EXPECT_NEAR(view->containerGeometry().x(), (900 - 81) / 2.0, 0.5);
}

TEST_F(TimelineKeyboardOverlayViewTest, ContainerDarkensTheCanvasAndCapsAreLight) {
    auto view = overlay(presentation({"J", "K"}), {400, 300}, false);
    const QImage image = renderOverGrey(*view);
    const QRect box = view->containerGeometry();
    const QRect cap = view->keyCaps()[0]->geometry().translated(box.topLeft());

    // Inside the container's padding, between its edge and the first cap.
    const QColor padding = image.pixelColor(box.x() + 5, box.center().y());
    // Below 115 the grey of 128 has been darkened, and above 85 it still shows through.
    EXPECT_LT(padding.red(), 115);
    EXPECT_GT(padding.red(), 85);
    // Inside a cap, clear of its label and its outline.
    const QColor capColour = image.pixelColor(cap.x() + 4, cap.center().y());
    EXPECT_GT(capColour.red(), 220);
    // Outside the container the canvas shows through untouched.
    EXPECT_EQ(image.pixelColor(5, 5), QColor(128, 128, 128));
    EXPECT_EQ(image.pixelColor(box.x() - 3, box.center().y()), QColor(128, 128, 128));
}

TEST_F(TimelineKeyboardOverlayViewTest, OpacityFadesTheWholeContainer) {
    auto faded = overlay(presentation({"J", "K"}, Position::bottom, 0.5), {400, 300}, false);
    auto full = overlay(presentation({"J", "K"}, Position::bottom, 1), {400, 300}, false);
    const QRect cap =
        full->keyCaps()[0]->geometry().translated(full->containerGeometry().topLeft());
    const QPoint inCap(cap.x() + 4, cap.center().y());
    const int fullRed = renderOverGrey(*full).pixelColor(inCap).red();
    const int fadedRed = renderOverGrey(*faded).pixelColor(inCap).red();
    // Half opacity should land between the canvas and the opaque cap: a cap of 240 over 128 would
    // come out near 184.
    EXPECT_LT(fadedRed, fullRed - 30);
    EXPECT_GT(fadedRed, 128);

    auto hidden = overlay(presentation({"J", "K"}, Position::bottom, 0), {400, 300}, false);
    const QImage image = renderOverGrey(*hidden);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(image.pixelColor(x, y), QColor(128, 128, 128)) << x << "," << y;
}

TEST_F(TimelineKeyboardOverlayViewTest, PointerEventsReachTheCanvasBeneath) {
    QWidget host;
    host.resize(400, 300);
    // Both children belong to host, which deletes them. The canvas is created first, so the
    // overlay is stacked above it and would be hit first if it took the mouse.
    auto* canvas = new QWidget(&host);
    canvas->setGeometry(0, 0, 400, 300);
    auto* view =
        new TimelineKeyboardOverlayView(presentation({"J", "K"}), QSizeF(400, 300), false, &host);
    view->setGeometry(0, 0, 400, 300);
    host.show();
    const QRect cap =
        view->keyCaps()[0]->geometry().translated(view->containerGeometry().topLeft());
    EXPECT_TRUE(view->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Mouse events go to the widget the window finds under the pointer.
    EXPECT_EQ(host.childAt(cap.center()), canvas);
    // The offset of 3 is inside the padding of 10, so this point tests the container itself and
    // not a cap.
    EXPECT_EQ(host.childAt(view->containerGeometry().topLeft() + QPoint(3, 20)), canvas);
}

}  // namespace timeline_keyboard_overlay_view_tests
}  // namespace vexelo

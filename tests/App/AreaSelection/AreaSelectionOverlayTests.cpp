/*
 * Drives the real overlay widget with mouse, key and toolbar input and checks what it hands to its
 * completion callback. The fixture builds and shows an overlay, counts the calls of that callback
 * and keeps the last result. Input goes to the pointer surface or to a toolbar control, the
 * overlay's model changes, and the toolbar shows the new values. However an overlay ends, by
 * Apply, Cancel, Escape, closing or deletion, it has to answer exactly once, with a global
 * rectangle or with nothing. The last test stands apart and takes the backdrop picture from a
 * private X server.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <cstdlib>

#include "RecordingWindowTestSupport.h"
#include "Vexelo/App/AreaSelection/Views/AreaSelectionBackdrop.h"
#include "Vexelo/App/AreaSelection/Views/AreaSelectionOverlayView.h"
#include "XvfbServer.h"

namespace vexelo {
namespace {

// The one application of the program, shared with the recording case.
QApplication& overlayApplication() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return test::recordingWindowApplication();
}

// An overlay over a 1440 × 900 display that records what it was finished with.
struct OverlayFixture {
    // Counts the calls instead of noting that one came, so a second answer does not go unseen.
    int completions = 0;
    std::optional<AreaRect> result;
    QPointer<AreaSelectionOverlayView> view;

    explicit OverlayFixture(std::optional<AreaRect> stored = std::nullopt,
                            AreaRect frame = {0, 0, 1440, 900}) {
        overlayApplication();
        // The callback writes into this fixture through its address, so the fixture must stay
        // where it is for as long as the view exists.
        view = new AreaSelectionOverlayView(frame, stored, std::nullopt,
                                            [this](std::optional<AreaRect> rect) {
                                                ++completions;
                                                result = rect;
                                            });
        view->show();
        // Handling the pending events lets the view settle its layout before a test reads
        // positions or sends clicks.
        QCoreApplication::processEvents();
    }
    // An unfinished view still answers when it is deleted. That is fine here, because the counter
    // and the result outlive the destructor's body. If the view is already gone, the pointer is
    // null and the delete does nothing.
    ~OverlayFixture() { delete view.data(); }
};

void dragOn(QWidget* surface, QPoint from, QPoint to) {
    QTest::mousePress(surface, Qt::LeftButton, Qt::NoModifier, from);
    const QPoint middle = (from + to) / 2;
    QMouseEvent move(QEvent::MouseMove, middle, surface->mapToGlobal(middle), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    // The event is handled before this call returns, so it may live on the stack.
    QApplication::sendEvent(surface, &move);
    QMouseEvent last(QEvent::MouseMove, to, surface->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(surface, &last);
    QTest::mouseRelease(surface, Qt::LeftButton, Qt::NoModifier, to);
}

TEST(AreaSelectionOverlayView, ADragDrawsTheAreaAndApplyHandsItBack) {
    OverlayFixture overlay;
    ASSERT_TRUE(overlay.view);
    // Opens on the centred half display.
    EXPECT_EQ(overlay.view->model().localRect(), (AreaRect{360, 225, 720, 450}));
    EXPECT_EQ(overlay.view->presetPicker()->currentText(), QStringLiteral("Half Display"));

    dragOn(overlay.view->pointerSurface(), {100, 100}, {400, 300});
    // The press at (100, 100) lies outside the first area, which starts at (360, 225), so it draws
    // a new one of 300 x 200.
    EXPECT_EQ(overlay.view->model().localRect(), (AreaRect{100, 100, 300, 200}));
    EXPECT_EQ(overlay.view->presetPicker()->currentText(), QStringLiteral("Custom"));
    EXPECT_EQ(overlay.view->field(AreaRectComponent::width)->value(), 300);

    // Moving it by its inside.
    dragOn(overlay.view->pointerSurface(), {250, 200}, {300, 260});
    // The press was inside the area, so it moves by the distance dragged, 50 across and 60 down,
    // and keeps its size.
    EXPECT_EQ(overlay.view->model().localRect(), (AreaRect{150, 160, 300, 200}));

    QTest::mouseClick(overlay.view->applyButton(), Qt::LeftButton);
    EXPECT_EQ(overlay.completions, 1);
    EXPECT_EQ(overlay.result, (AreaRect{150, 160, 300, 200}));
    EXPECT_FALSE(overlay.view->isVisible());
}

TEST(AreaSelectionOverlayView, EscapeAndCancelEndWithNothingOnce) {
    OverlayFixture escaped(AreaRect{100, 100, 400, 300});
    QTest::keyClick(escaped.view, Qt::Key_Escape);
    EXPECT_EQ(escaped.completions, 1);
    // The stored area given at the start is not handed back either: cancelling means no answer,
    // not the old one.
    EXPECT_FALSE(escaped.result);
    // A second press cannot reach the finished selection.
    escaped.view->applySelection();
    EXPECT_EQ(escaped.completions, 1);

    OverlayFixture cancelled;
    QTest::mouseClick(cancelled.view->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(cancelled.completions, 1);
    EXPECT_FALSE(cancelled.result);

    // Closed by the window manager, or destroyed unfinished: still one answer, none.
    OverlayFixture closed;
    closed.view->close();
    EXPECT_EQ(closed.completions, 1);
    int destroyedCompletions = 0;
    // This overlay is built without the fixture, because its deletion is itself the step under
    // test. It is never shown, yet it must answer.
    auto* dropped = new AreaSelectionOverlayView({0, 0, 800, 600}, std::nullopt, std::nullopt,
                                                 [&](std::optional<AreaRect> rect) {
                                                     ++destroyedCompletions;
                                                     EXPECT_FALSE(rect);
                                                 });
    delete dropped;
    EXPECT_EQ(destroyedCompletions, 1);
}

TEST(AreaSelectionOverlayView, ToolbarControlsEditTheArea) {
    OverlayFixture overlay(AreaRect{100, 100, 400, 300});
    auto* picker = overlay.view->presetPicker();
    picker->setCurrentIndex(2);
    // Setting the index from code does not emit activated, which Qt keeps for a choice made by the
    // user, so the test sends it by hand.
    Q_EMIT picker->activated(2);
    // The chosen preset is larger than the display and is cut to it, so the area fills all of 1440
    // x 900.
    EXPECT_EQ(overlay.view->model().localRect(), (AreaRect{0, 0, 1440, 900}));

    auto* width = overlay.view->field(AreaRectComponent::width);
    width->setValue(20);
    EXPECT_DOUBLE_EQ(overlay.view->model().localRect()->width, 80);
    // The field must show the width that was really set. The typed 20 was raised to 80 and written
    // back.
    EXPECT_EQ(width->value(), 80);
    EXPECT_EQ(picker->currentText(), QStringLiteral("Custom"));

    // The toolbar spans the display less its margins and keeps its presses from the surface.
    const QRect bar = overlay.view->toolbar()->geometry();
    EXPECT_EQ(bar.width(), 1100);
    // QRect counts its last row as the bottom, one less than top plus height, hence the + 1.
    EXPECT_EQ(bar.bottom() + 1, 900 - 16);
    // The model has to know the toolbar's frame to ignore presses that start on it.
    ASSERT_TRUE(overlay.view->model().controlsFrame());
    const AreaPoint inBar{double(bar.center().x()), double(bar.center().y())};
    EXPECT_FALSE(overlay.view->pointerSurface()->surfaceState().takesHit(inBar));
    EXPECT_TRUE(overlay.view->applyButton()->isEnabled());
}

TEST(AreaSelectionOverlayView, OnASecondDisplayTheResultIsGlobal) {
    OverlayFixture overlay(AreaRect{2020, 50, 400, 300}, {1920, 0, 1440, 900});
    EXPECT_EQ(overlay.view->model().localRect(), (AreaRect{100, 50, 400, 300}));
    overlay.view->applySelection();
    // The stored x 2020 was shown at 2020 - 1920 = 100, and applying adds the display's corner
    // again.
    EXPECT_EQ(overlay.result, (AreaRect{2020, 50, 400, 300}));
}

TEST(AreaSelectionBackdrop, WithoutACompositorTheDisplaysPictureIsTaken) {
    auto* server = test::sharedXvfbServer();
    if (!server) GTEST_SKIP() << "Xvfb is not installed";
    const QByteArray previous = qgetenv("DISPLAY");
    // The functions below are given no server, so the variable points them to the private one.
    qputenv("DISPLAY", QByteArray::fromStdString(server->display()));
    EXPECT_FALSE(areaSelectionCompositorRunning());
    const auto picture = areaSelectionBackdrop({100, 50, 320, 200});
    // The old value is put back before the ASSERT, which would leave the test early and pass the
    // changed variable on to later tests.
    qputenv("DISPLAY", previous);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), QSize(320, 200));
}

}  // namespace
}  // namespace vexelo

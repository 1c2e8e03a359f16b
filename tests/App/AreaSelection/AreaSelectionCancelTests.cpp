// Opening "Select Area" switches the recording window to Area mode at once; cancelling it, by
// Escape or by Cancel, puts back the source and mode chosen before, so Record stays as it was.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "RecordingWindowTestSupport.h"
#include "Vexelo/App/RecordingWindow/Views/RecordingWindow.h"

namespace vexelo {
namespace area_cancel_tests {

enum class CancelBy { escape, cancelButton };

TEST(AreaSelectionCancel, PutsBackTheSourceAndModeOfBefore) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    test::recordingWindowApplication();
    test::RecordingWindowFixture fixture(false);
    // The display has its screen's frame, so the overlay can open over it.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The display and the window are added before the recording window is built, so its source
    // list can find both.
    fixture.sources->content->displays.push_back(
        {1,
         {double(screen.x()), double(screen.y()), double(screen.width()),
          double(screen.height())}});
    ShareableWindow terminal;
    terminal.windowID = 42;
    terminal.title = "Terminal";
    terminal.frame = {100, 100, 800, 500};
    terminal.isOnScreen = true;
    terminal.owningApplication = ShareableApplication{};
    terminal.owningApplication->processID = 4242;
    terminal.owningApplication->applicationName = "Terminal";
    terminal.owningApplication->bundleIdentifier = "xterm";
    fixture.sources->content->windows.push_back(terminal);
    auto window = std::make_unique<RecordingWindow>(fixture.environment());
    window->show();
    RecordingWindowState& state = window->state();
    // Both lists must have an entry, because the cases below call front() on each.
    ASSERT_TRUE(test::pumpEventsUntil([&] {
        return !state.sourceProvider().displays().empty() &&
               !state.sourceProvider().windows().empty();
    }));

    struct Case {
        const char* name;
        CaptureSourceItem source;
        SourceSelectionMode mode;
        CancelBy cancel;
    };
    // Each case holds its own copy of the source, so a later change of the provider's lists cannot
    // alter what is compared. One case covers a display and the other a window, each with a
    // different way to cancel.
    const Case cases[] = {
        {"display, Escape", state.sourceProvider().displays().front(), SourceSelectionMode::display,
         CancelBy::escape},
        {"window, Cancel", state.sourceProvider().windows().front(), SourceSelectionMode::window,
         CancelBy::cancelButton},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This sets the state that cancelling has to bring back. Both cases share one window, so
        // the second also shows that the first left nothing behind that blocks another selection.
        state.selectSource(c.source, c.mode);
        ASSERT_TRUE(state.hasRecordableSource());
        window->beginAreaSelection();
        ASSERT_TRUE(test::pumpEventsUntil([&] { return window->areaOverlay() != nullptr; }));
        // The mode has changed although nothing has been drawn or applied yet, so cancelling has
        // something to undo.
        EXPECT_EQ(state.selectedSourceMode(), SourceSelectionMode::area);
        // Cancelling ends the overlay, so it is held by a pointer that turns null when the object
        // is deleted.
        QPointer<AreaSelectionOverlayView> overlay = window->areaOverlay();
        // The key goes to the overlay itself, while the click goes through its toolbar button.
        if (c.cancel == CancelBy::escape)
            QTest::keyClick(overlay.data(), Qt::Key_Escape);
        else
            QTest::mouseClick(overlay->cancelButton(), Qt::LeftButton);
        ASSERT_TRUE(test::pumpEventsUntil([&] { return window->areaOverlay() == nullptr; }));
        EXPECT_EQ(state.selectedSource(), std::optional(c.source));
        EXPECT_EQ(state.selectedSourceMode(), c.mode);
        // The overlay opens with a suggested rectangle already drawn. This makes sure that the
        // suggestion does not count as a chosen area.
        EXPECT_FALSE(state.selectedArea()) << "nothing was chosen";
        EXPECT_TRUE(state.hasRecordableSource()) << "Record stays enabled";
    }
    // The window is destroyed here, while the fixture that supplied its environment is still
    // alive.
    window.reset();
}

}  // namespace area_cancel_tests
}  // namespace vexelo

/*
 * Drives the keyboard overlay inspector against a real timeline store and checks that an edit
 * travels from a control into the project and back into the rows. The fixture supplies a
 * ten-second project with two keystroke events, the store built on it and a preview time that the
 * view reads through a callback. The one test is a single sequence: switch on, move to a
 * keystroke, click the slider, undo twice. Each stage starts from the state the last one left, so
 * the steps cannot be reordered.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include "../../ViewsTestApplication.h"
#include "Vexelo/Editor/Features/KeyboardOverlay/Views/KeyboardOverlayInspectorView.h"
#include "Vexelo/Editor/Features/KeyboardOverlay/Views/TimelineKeyboardOverlayView.h"
#include "Vexelo/Editor/Inspector/Views/InspectorSlideToggleRow.h"
#include "Vexelo/Editor/Inspector/Views/InspectorSliderRow.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarPhysicalSlideToggle.h"
#include "Vexelo/UI/Kit/KelvarSlider.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {
namespace {

class KeyboardOverlayInspectorViewTests : public ViewsTest {
protected:
    KeyboardOverlayInspectorViewTests() : store(project()) {}

    static TimelineProject project() {
        TimelineProject p;
        p.duration = 10;
        p.outPoint = 10;
        // One of the two events has true as its last value, which is why the view later counts two
        // events but one shortcut.
        p.keystrokeEvents = RecordedLane<TimelineKeystrokeEvent>(
            {{Uuid::random(), 2.0, 1, "⌘S", true}, {Uuid::random(), 6.0, 0, "a", false}});
        return p;
    }

    TimelineEditorStore store;
    InspectorDisclosureSectionSet open;
    double previewTime = 0;
};

TEST_F(KeyboardOverlayInspectorViewTests, TheSwitchIsOneStepAndTheRowsBelowFollowIt) {
    KeyboardOverlayInspectorView view(store, open, [this] { return previewTime; });
    view.resize(324, 700);
    view.show();
    QApplication::processEvents();
    auto* scale = view.findChild<InspectorSliderRow*>("Scale");
    ASSERT_TRUE(scale);
    EXPECT_FALSE(scale->isEnabled());
    EXPECT_EQ(view.renderToggle()->label()->palette().color(QPalette::WindowText),
              kelvarTheme(&view).textSecondary);
    EXPECT_EQ(view.eventsCount()->text(), "2");
    EXPECT_EQ(view.shortcutsCount()->text(), "1");
    EXPECT_EQ(view.activityMessage()->text(), "Move to a keystroke to preview the HUD style.");

    const std::size_t steps = store.undoStack().size();
    view.renderToggle()->toggle()->click();
    EXPECT_EQ(store.undoStack().size(), steps + 1);
    EXPECT_TRUE(store.project().keyboardOverlaySettings.isEnabled);
    EXPECT_TRUE(scale->isEnabled());
    EXPECT_EQ(view.renderToggle()->label()->palette().color(QPalette::WindowText),
              kelvarTheme(&view).physicalControlAccent);

    // At a keystroke the live preview shows its caps.
    previewTime = 2.1;
    // Assigning previewTime notifies nobody, so the view has to be refreshed before it asks the
    // callback again; 2.1 lies just after the event at 2.0.
    view.refresh();
    EXPECT_FALSE(view.activityMessage()->isVisibleTo(&view));
    ASSERT_TRUE(view.livePreview()->isVisibleTo(&view));
    EXPECT_FALSE(view.livePreview()->keyCaps().empty());

    // A slider drag is one step; undo walks back the drag, then the switch.
    clickKelvarSlider(scale->slider(), 1.0);
    EXPECT_EQ(store.project().keyboardOverlaySettings.scale, 1.8);
    store.undo();
    EXPECT_EQ(store.project().keyboardOverlaySettings.scale, 1.0);
    store.undo();
    EXPECT_FALSE(store.project().keyboardOverlaySettings.isEnabled);
    EXPECT_FALSE(scale->isEnabled());
}

}  // namespace
}  // namespace vexelo

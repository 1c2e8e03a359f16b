/*
 * Exercises the transport toolbar inside a complete editor view, driving it with simulated clicks
 * and keys and reading the outcome from the store, the editor state and the toolbar's own widgets.
 * Some tests go the other way: they apply an operation to the store directly and expect the
 * toolbar's fields and keys to follow. The fixture builds a new store and editor for each test, so
 * edits, undo entries and the playhead never carry over. The expected times rest on a
 * twenty-second project whose in and out points are 2 and 18.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include "EditorFixtures.h"
#include "TimelineViewsTestApplication.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Shell/Views/TimelineEditorView.h"
#include "Vexelo/Editor/Timeline/Views/TimelineCanvasView.h"
#include "Vexelo/Editor/Timeline/Views/TimelineTransportToolbar.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonGroup.h"
#include "Vexelo/UI/Kit/KelvarPhysicalSegmentedPicker.h"
#include "Vexelo/UI/Kit/KelvarSlider.h"
#include "Vexelo/UI/TimeReadout/TimelineSegmentedTimeView.h"

namespace vexelo {
namespace {

// The toolbar inside the whole editor view, so its buttons reach the real playback controller.
class TimelineTransportToolbarTest : public testing::Test {
protected:
    // Runs once before the suite's first test, because no widget may be created before the
    // application object exists.
    static void SetUpTestSuite() { ensureTimelineViewsTestApplication(); }

    // A failed assertion in here is fatal to the test: its body is then skipped, so the tests use
    // `toolbar` without checking it.
    void SetUp() override {
        fixture = fixtures::makeEditorFixture();
        // Set before the store is built from this project. Both points lie away from the ends, so
        // a jump to 2 or 18 can't be mistaken for one to 0 or 20.
        fixture.project.inPoint = 2;
        fixture.project.outPoint = 18;
        store = std::make_unique<TimelineEditorStore>(fixture.project);
        editor = std::make_unique<TimelineEditorView>(*store);
        editor->resize(1500, 970);
        editor->show();
        QApplication::processEvents();
        toolbar = editor->findChild<TimelineTransportToolbar*>();
        ASSERT_TRUE(toolbar);
    }

    // Clicks the middle of the widget, then runs the pending events so that work the click posted
    // is done before the caller checks anything.
    void press(QWidget* key) {
        QTest::mouseClick(key, Qt::LeftButton, {}, key->rect().center());
        QApplication::processEvents();
    }

    fixtures::EditorFixture fixture;
    // Members are destroyed in reverse order, so declaring the store before the editor keeps it
    // alive until the editor built on it is gone.
    std::unique_ptr<TimelineEditorStore> store;
    std::unique_ptr<TimelineEditorView> editor;
    TimelineTransportToolbar* toolbar = nullptr;
};

TEST_F(TimelineTransportToolbarTest, TakesThePlaceOfTheToolbarRowAndNamesEveryControl) {
    EXPECT_EQ(editor->timelineToolbarRow(), toolbar);
    EXPECT_TRUE(toolbar->isVisible());
    int interactive = 0;
    for (QWidget* w : toolbar->findChildren<QWidget*>()) {
        // Click focus is what marks a widget as a control here; hidden widgets and labels don't
        // count, nor does one that takes focus by Tab alone.
        if (!w->isVisible() || !(w->focusPolicy() & Qt::ClickFocus) || qobject_cast<QLabel*>(w))
            continue;
        ++interactive;
        EXPECT_FALSE(w->accessibleName().isEmpty()) << w->metaObject()->className();
    }
    // Tools, history, transport, length, zoom and sidebar keys at least.
    EXPECT_GE(interactive, 12);
}

// A 1000-wide editor shows both readouts whole, and every control inside the row.
TEST_F(TimelineTransportToolbarTest, ANarrowEditorKeepsTheReadoutsWhole) {
    editor->resize(1000, 800);
    // The row lays itself out again for its narrower width.
    QApplication::processEvents();
    QApplication::processEvents();
    for (const char* name : {"Playhead time", "Project length"}) {
        QWidget* readout = nullptr;
        for (QWidget* w : toolbar->findChildren<QWidget*>())
            if (w->accessibleName() == QLatin1String(name)) readout = w;
        // Stops before the width is read through a null pointer when no widget carries the name.
        ASSERT_NE(readout, nullptr) << name;
        EXPECT_GE(readout->width(), readout->sizeHint().width()) << name;
    }
    // Geometry is relative to the parent, so only direct children can be compared with the
    // toolbar's own width.
    for (QWidget* w : toolbar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisible())
            EXPECT_LE(w->geometry().right(), toolbar->width()) << w->accessibleName().toStdString();
}

TEST_F(TimelineTransportToolbarTest, TransportButtonsDriveThePlaybackAndThePlayhead) {
    KelvarPhysicalButtonGroup* transport = toolbar->transportButtons();
    // Key 1 both starts and pauses: the first press turns playback on and renames the key to
    // Pause, the second turns it off.
    press(transport->key(1));
    EXPECT_TRUE(editor->state().isPlaying);
    EXPECT_TRUE(toolbar->transportButtons()->isActive(1));
    EXPECT_EQ(toolbar->transportButtons()->key(1)->accessibleName(), QStringLiteral("Pause"));
    press(toolbar->transportButtons()->key(1));
    EXPECT_FALSE(editor->state().isPlaying);
    EXPECT_FALSE(toolbar->transportButtons()->isActive(1));

    // Key 2 jumps to the out point and key 0 to the in point, not to the project's ends at 20 and
    // 0.
    press(toolbar->transportButtons()->key(2));
    EXPECT_EQ(store->project().playhead, 18);
    press(toolbar->transportButtons()->key(0));
    EXPECT_EQ(store->project().playhead, 2);
    EXPECT_TRUE(store->undoStack().empty()) << "jumps are not edits to undo";
    EXPECT_DOUBLE_EQ(toolbar->playheadField()->time(), 2);
}

TEST_F(TimelineTransportToolbarTest, PlaybackStopsAtAProposedShorterEnd) {
    auto* canvas = editor->findChild<TimelineCanvasView*>();
    ASSERT_TRUE(canvas);
    // Most of the twenty seconds off the end, proposed but not applied.
    ASSERT_TRUE(canvas->projectLength().update(-750, 1000));
    // The gesture ends here, yet the shorter length stays pending, which is the state playback has
    // to respect.
    canvas->projectLength().end();
    ASSERT_TRUE(canvas->projectLength().isPending());
    const double end = canvas->projectLength().displayedProjectDuration();
    ASSERT_GT(end, 2);
    // Well below the out point at 18, so a stop at `end` can only come from the proposed length.
    ASSERT_LT(end, 10);
    // Starting 0.2 before the end keeps the playback short; the three seconds allowed below are
    // only a ceiling.
    store->apply(TimelineEditOperation::SetPlayhead{.value = end - 0.2});
    press(toolbar->transportButtons()->key(1));
    ASSERT_TRUE(editor->state().isPlaying);
    // The wait keeps the event loop running, which lets playback advance, and gives false if it is
    // still playing at the timeout.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !editor->state().isPlaying; }, 3000));
    EXPECT_DOUBLE_EQ(store->project().playhead, end);
    // The proposal limited playback without being written to the project.
    EXPECT_EQ(store->project().duration, 20);
}

TEST_F(TimelineTransportToolbarTest, UndoAndRedoFollowTheirStacks) {
    KelvarPhysicalButtonGroup* history = toolbar->historyButtons();
    EXPECT_FALSE(history->isOptionEnabled(0));
    EXPECT_FALSE(history->isOptionEnabled(1));
    // Applied to the store, not through the toolbar: the undo key and the length field must follow
    // by themselves. The duration then goes 20, 12, back to 20 on undo and to 12 on redo.
    store->apply(TimelineEditOperation::SetProjectLength{12});
    EXPECT_TRUE(history->isOptionEnabled(0));
    EXPECT_DOUBLE_EQ(toolbar->lengthField()->time(), 12);
    press(history->key(0));
    EXPECT_EQ(store->project().duration, 20);
    EXPECT_FALSE(history->isOptionEnabled(0));
    EXPECT_TRUE(history->isOptionEnabled(1));
    press(history->key(1));
    EXPECT_EQ(store->project().duration, 12);
    EXPECT_FALSE(history->isOptionEnabled(1));
    // The shortcuts reach the keys; with nothing to redo, redo's does nothing.
    QApplication::setActiveWindow(editor.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    // A key's shortcut clicks it after its short press animation.
    auto shortcut = [&](Qt::KeyboardModifiers modifiers) {
        // Sent to the editor and not to a history key, so the undo or redo happens only if the
        // shortcut is routed there.
        QTest::keyClick(editor.get(), Qt::Key_Z, modifiers);
        QTest::qWait(250);
    };
    shortcut(Qt::ControlModifier);
    EXPECT_EQ(store->project().duration, 20);
    shortcut(Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(store->project().duration, 12);
    shortcut(Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(store->project().duration, 12);
    EXPECT_FALSE(history->isOptionEnabled(1));
}

TEST_F(TimelineTransportToolbarTest, TheLengthFieldTakesATypedLengthPastTheEditorsKeys) {
    QApplication::setActiveWindow(editor.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    // With a clip selected, Backspace would delete it.
    store->apply(TimelineEditOperation::SelectClip{fixture.screenClipA});
    // Counted before typing, so that a Backspace reaching the editor would show as a missing clip.
    const std::size_t clips = store->project().trackClips.size();
    QWidget* layer = toolbar->lengthField()->display()->hoverLayer();
    ASSERT_TRUE(layer);
    press(layer);
    ASSERT_TRUE(toolbar->lengthField()->editor().isEditing());
    QWidget* display = toolbar->lengthField()->display();
    // Backspace is also the editor's delete key; while the readout is open it edits the draft.
    for (int i = 0; i < 10; ++i) QTest::keyClick(display, Qt::Key_Backspace);
    QTest::keyClicks(display, QStringLiteral("12.5"));
    QTest::keyClick(display, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(store->project().duration, 12.5);
    EXPECT_DOUBLE_EQ(toolbar->lengthField()->time(), 12.5);
    EXPECT_EQ(store->project().trackClips.size(), clips);
    // One entry for the committed length: neither selecting the clip nor the single keystrokes add
    // their own.
    EXPECT_EQ(store->undoStack().size(), 1u);
}

TEST_F(TimelineTransportToolbarTest, ToolsSidebarAndZoomWriteTheStateAndTheStore) {
    store->apply(TimelineEditOperation::SetTrimRange{2, 15});
    EXPECT_DOUBLE_EQ(toolbar->lengthField()->time(), 15) << "the field shows the out point";

    // Segment 2 sets two things, the blade mode and the split scope. Segment 0 below changes the
    // mode alone, so the scope is still `all` afterwards.
    press(toolbar->toolPicker()->segment(2));
    EXPECT_EQ(editor->state().interactionMode, TimelineInteractionMode::blade);
    EXPECT_EQ(editor->state().splitScope, TimelineSplitScope::all);
    EXPECT_EQ(toolbar->toolPicker()->selectedIndex(), 2);
    press(toolbar->toolPicker()->segment(0));
    EXPECT_EQ(editor->state().interactionMode, TimelineInteractionMode::select);
    EXPECT_EQ(editor->state().splitScope, TimelineSplitScope::all);

    press(toolbar->sidebarPicker()->segment(1));
    EXPECT_TRUE(editor->state().isAssistantPanelOpen);
    EXPECT_TRUE(editor->assistantPanel()->isVisible());
    press(toolbar->sidebarPicker()->segment(0));
    EXPECT_FALSE(editor->state().isAssistantPanelOpen);
    // The state flips at once but the panel may hide later, so its visibility is polled.
    QTRY_VERIFY_WITH_TIMEOUT(!editor->assistantPanel()->isVisible(), 3000);

    // Zoom is checked both ways: a user's slider move reaches the store, then a scale set on the
    // store moves the slider. The label shows 4 with one decimal and 0.5 with two.
    toolbar->zoomSlider()->setValueAsUser(4);
    EXPECT_EQ(store->timelineScale(), 4);
    EXPECT_EQ(toolbar->scaleLabel()->text(), QStringLiteral("4.0x"));
    store->setTimelineScale(0.5);
    EXPECT_DOUBLE_EQ(toolbar->zoomSlider()->value(), 0.5);
    EXPECT_EQ(toolbar->scaleLabel()->text(), QStringLiteral("0.50x"));
}

}  // namespace
}  // namespace vexelo

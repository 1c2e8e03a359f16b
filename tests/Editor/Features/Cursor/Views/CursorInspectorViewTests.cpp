/*
 * Runs the cursor inspector on a real store and checks that its controls and cards follow the
 * project. The one test is a single sequence: it switches the click sound on, previews it, then
 * selects, deletes, restores and reselects a segment. Later steps rely on the state left by
 * earlier ones, so their order matters.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include "../../ViewsTestApplication.h"
#include "Vexelo/Editor/Features/Cursor/Views/CursorInspectorView.h"
#include "Vexelo/Editor/Inspector/Views/InspectorCardView.h"
#include "Vexelo/Editor/Inspector/Views/InspectorSlideToggleRow.h"
#include "Vexelo/Editor/Inspector/Views/InspectorSliderRow.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarPhysicalSlideToggle.h"

namespace vexelo {
namespace {

class CursorInspectorViewTests : public ViewsTest {};

TEST_F(CursorInspectorViewTests, SwitchesAreOneStepEachAndTheSegmentCardGoesWithItsSegment) {
    TimelineProject p;
    p.duration = 30;
    p.outPoint = 30;
    // Starts switched off, so the volume slider is disabled until the click below.
    p.soundEffectsSettings.enabled = false;
    const TimelineCursorVisibilitySegment segment{Uuid::random(), 2, 4, true};
    p.cursorVisibilitySegments = {segment};
    TimelineEditorStore store(p);
    InspectorDisclosureSectionSet open;
    int previews = 0;
    // The first callback counts previews and the second supplies the error text that the sound
    // card shows.
    CursorInspectorView view(
        store, open,
        {[&] { ++previews; },
         [] { return std::optional<std::string>("The selected sound file could not be found."); }});
    view.resize(324, 1400);
    view.show();
    QApplication::processEvents();
    ASSERT_EQ(view.cards().size(), 6u);

    auto* playClick = view.findChild<InspectorSlideToggleRow*>("Play click sound");
    // findChild gives null when no child has that name and type, so each lookup is asserted before
    // use.
    ASSERT_TRUE(playClick);
    EXPECT_FALSE(playClick->isOn());
    auto* volume = view.findChild<InspectorSliderRow*>("Click Volume");
    ASSERT_TRUE(volume);
    EXPECT_FALSE(volume->isEnabled());
    const std::size_t steps = store.undoStack().size();
    playClick->toggle()->click();
    // One click must add exactly one undo step.
    EXPECT_EQ(store.undoStack().size(), steps + 1);
    EXPECT_TRUE(store.project().soundEffectsSettings.enabled);
    EXPECT_TRUE(volume->isEnabled());

    auto* preview = view.findChild<QPushButton*>("Preview click sound");
    ASSERT_TRUE(preview);
    preview->click();
    EXPECT_EQ(previews, 1);
    auto* error = view.findChild<QLabel*>("soundPreviewError");
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->isVisibleTo(&view));

    // Selecting the segment puts its card first; deleting it takes the card away.
    store.apply(TimelineEditOperation::SelectCursorVisibilitySegment{segment.id});
    // The segment's card joins the six that show without a selection.
    ASSERT_EQ(view.cards().size(), 7u);
    auto* range = view.findChild<QLabel*>("cursorSegmentRange");
    ASSERT_TRUE(range);
    EXPECT_EQ(range->text(), "0:02.00 - 0:04.00");
    auto* remove = view.findChild<QPushButton*>("Delete Segment");
    ASSERT_TRUE(remove);
    remove->click();
    QApplication::processEvents();
    EXPECT_TRUE(store.project().cursorVisibilitySegments.empty());
    EXPECT_EQ(view.cards().size(), 6u);
    store.undo();
    // Undo must bring the segment back under its old id, or this selection would find nothing and
    // the seventh card would stay away.
    store.apply(TimelineEditOperation::SelectCursorVisibilitySegment{segment.id});
    EXPECT_EQ(view.cards().size(), 7u);
}

}  // namespace
}  // namespace vexelo

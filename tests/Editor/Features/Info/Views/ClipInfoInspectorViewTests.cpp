/*
 * Drives the clip info tab as a user would and checks that the tab and the timeline store agree.
 * Each test changes the fixture's project first, builds a store from it and then a view on that
 * store, because the store works on the project it was given at that moment. Clicks, drags and
 * edits go in through the view or the store. The results are read back both as the clip's stored
 * speed and as what the speed card shows. Undo steps are counted as a difference, so the tests do
 * not depend on what the stack held before.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <functional>

#include "../../ViewsTestApplication.h"
#include "EditorFixtures.h"
#include "Vexelo/Editor/Features/Info/Views/ClipInfoInspectorView.h"
#include "Vexelo/Editor/Inspector/Views/InspectorFocusScroll.h"
#include "Vexelo/Editor/Inspector/Views/InspectorSliderRow.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineSelection.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarPhysicalSlideToggle.h"
#include "Vexelo/UI/Kit/KelvarSlider.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {
namespace clip_info_inspector_view_tests {

class ClipInfoInspectorViewTests : public ViewsTest {
protected:
    // Clears the selection and the baked cursor flag, so a test starts with no clip chosen and
    // sets up the state it needs itself.
    ClipInfoInspectorViewTests() : fixture(fixtures::makeEditorFixture()) {
        fixture.project.sourceVideoHasBakedCursor = false;
        fixture.project.selectedClipID.reset();
    }

    // A clip without a speed comes back as -1, which matches none of the speeds expected here, so
    // a wrong id fails the check instead of passing as 1x.
    double speedOf(const TimelineEditorStore& store, const Uuid& id) {
        return clipSpeedOf(store.project(), id).value_or(-1);
    }
    // Collects the marked presets as a list in button order, not just the first one found.
    // Comparing it with a list of one label therefore also fails when two buttons are marked at
    // once, or none.
    static std::vector<QString> selectedPresets(const ClipSpeedCardView& card) {
        std::vector<QString> found;
        for (QAbstractButton* button : card.presetButtons())
            if (button->property("selected").toBool()) found.push_back(button->text());
        return found;
    }

    fixtures::EditorFixture fixture;
    InspectorDisclosureSectionSet open;
};

TEST_F(ClipInfoInspectorViewTests, TheTabFollowsTheSelectionAndTheCursorFlag) {
    TimelineEditorStore store(fixture.project);
    // The view is declared after the store, so it is destroyed before the store it was built on.
    // The other tests keep this order too.
    ClipInfoInspectorView view(store, open);
    view.resize(320, 600);
    view.show();
    EXPECT_FALSE(view.legacyCursorNote()->isVisibleTo(&view));
    EXPECT_EQ(view.clipPart(), nullptr);

    store.apply(TimelineEditOperation::SelectClip{.value = fixture.screenClipA});
    ASSERT_NE(view.speedCard(), nullptr);
    EXPECT_EQ(view.speedCard()->clipID(), fixture.screenClipA);
    // The timeline's focus request finds the card by the clip.
    EXPECT_EQ(findInspectorFocusWidget(
                  view, inspectorFocusKey(TimelineSelectionItem::clip(fixture.screenClipA))),
              view.clipPart());

    // A frame hold gets the note in place of the card.
    TimelineProject held = store.project();
    for (auto& clip : held.trackClips)
        if (clip.id == fixture.screenClipB) clip.isHold = true;
    // The selection and the flags are set on a copy of the project before its store exists, so
    // this view meets the frame hold while it is being built, not through a later edit.
    held.selectedClipID = fixture.screenClipB;
    held.sourceVideoHasBakedCursor = true;
    TimelineEditorStore heldStore(held);
    ClipInfoInspectorView heldView(heldStore, open);
    EXPECT_EQ(heldView.speedCard(), nullptr);
    ASSERT_NE(heldView.clipPart(), nullptr);
    EXPECT_EQ(heldView.clipPart()->objectName(), "frameHoldNote");
    // This view is never shown, so isVisible() would be false for all its children. isHidden()
    // looks at the note's own state instead.
    EXPECT_FALSE(heldView.legacyCursorNote()->isHidden());
    // Starts as false, so a missing Cursor row fails the test just as a wrong value does.
    bool cursorRow = false;
    for (const RecordingDetailRow& row : heldView.shownDetailRows())
        if (row.label == "Cursor") cursorRow = row.value == "Baked into recording";
    EXPECT_TRUE(cursorRow);

    store.apply(TimelineEditOperation::SelectClip{.value = std::nullopt});
    EXPECT_EQ(view.clipPart(), nullptr);
}

TEST_F(ClipInfoInspectorViewTests, APresetIsOneUndoStepAndTheCardShowsIt) {
    fixture.project.selectedClipID = fixture.micClip;
    TimelineEditorStore store(fixture.project);
    ClipInfoInspectorView view(store, open);
    ClipSpeedCardView* card = view.speedCard();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(selectedPresets(*card), std::vector<QString>{"1x"});
    EXPECT_EQ(card->speedRow()->valueText(), "1x");

    const std::size_t steps = store.undoStack().size();
    card->presetButtons()[3]->click();  // 2x
    EXPECT_EQ(speedOf(store, fixture.micClip), 2.0);
    EXPECT_EQ(store.undoStack().size(), steps + 1);
    // The same card, redrawn from the stored speed.
    ASSERT_EQ(view.speedCard(), card);
    // The assertion above stops the test if the card was replaced, since the pointer used from
    // here on would no longer be the card on show.
    EXPECT_EQ(selectedPresets(*card), std::vector<QString>{"2x"});
    EXPECT_EQ(card->speedRow()->valueText(), "2x");
    // The slider works on the base-10 logarithm of the speed: 1x sits at 0, 2x at about 0.301 and
    // 0.25x at about -0.602.
    EXPECT_DOUBLE_EQ(card->speedRow()->value(), std::log10(2.0));

    card->presetButtons()[0]->click();  // 0.25x
    EXPECT_EQ(speedOf(store, fixture.micClip), 0.25);
    EXPECT_DOUBLE_EQ(card->speedRow()->value(), std::log10(0.25));

    // The two clicks are separate steps, so one undo goes from 0.25x back to 2x, not to the 1x at
    // the start.
    store.undo();
    EXPECT_EQ(speedOf(store, fixture.micClip), 2.0);
    EXPECT_EQ(selectedPresets(*card), std::vector<QString>{"2x"});
}

// A screen reader walks the tree from the tab: the seven presets are buttons with their names,
// each pressable.
TEST_F(ClipInfoInspectorViewTests, ThePresetsAreButtonsInTheAccessibilityTree) {
    fixture.project.selectedClipID = fixture.screenClipA;
    TimelineEditorStore store(fixture.project);
    ClipInfoInspectorView view(store, open);
    view.resize(320, 700);
    view.show();
    ASSERT_NE(view.speedCard(), nullptr);
    std::vector<QString> pressable;
    // A std::function, because the lambda has to call itself by name to go down the tree.
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
        if (!node) return;
        const QString name = node->text(QAccessible::Name);
        // The name prefix keeps other buttons on the tab out of the list, and the press action is
        // required so that a button which is merely announced does not count.
        if (node->role() == QAccessible::Button && name.startsWith("Speed ") &&
            node->actionInterface() &&
            node->actionInterface()->actionNames().contains(
                QAccessibleActionInterface::pressAction()))
            pressable.push_back(name);
        // Children are visited depth first and in order, so the final comparison checks the order
        // of the presets as well as their names.
        for (int i = 0; i < node->childCount(); ++i) walk(node->child(i));
    };
    walk(QAccessible::queryAccessibleInterface(&view));
    std::vector<QString> expected;
    for (const ClipSpeedCardPreset& preset : clipSpeedCardPresets)
        expected.push_back(QStringLiteral("Speed ") +
                           QString::fromUtf8(preset.label.data(), int(preset.label.size())));
    EXPECT_EQ(pressable, expected);
}

TEST_F(ClipInfoInspectorViewTests, ResetAndTheSliderSetTheSpeed) {
    fixture.project.selectedClipID = fixture.screenClipA;
    TimelineEditorStore store(fixture.project);
    ClipInfoInspectorView view(store, open);
    view.resize(320, 600);
    view.show();
    ClipSpeedCardView* card = view.speedCard();
    ASSERT_NE(card, nullptr);
    // Moves the clip away from 1x first, otherwise the reset below would have nothing to change.
    card->presetButtons()[4]->click();  // 4x
    ASSERT_EQ(speedOf(store, fixture.screenClipA), 4.0);
    card->resetButton()->click();
    EXPECT_EQ(speedOf(store, fixture.screenClipA), 1.0);
    EXPECT_EQ(selectedPresets(*card), std::vector<QString>{"1x"});

    // A click at the slider's far right is about 12x, one step, and keeps the card.
    const std::size_t steps = store.undoStack().size();
    clickKelvarSlider(card->speedRow()->slider(), 1.0);
    // The speed is compared with a tolerance here, unlike the presets, because it comes from a
    // position on a logarithmic scale, where 12x is about 1.079.
    EXPECT_NEAR(speedOf(store, fixture.screenClipA), 12, 1e-6);
    EXPECT_EQ(store.undoStack().size(), steps + 1);
    EXPECT_EQ(view.speedCard(), card);
    EXPECT_EQ(card->speedRow()->valueText(), "12x");
}

TEST_F(ClipInfoInspectorViewTests, ASpeedDragRetimesTheClipAsItGoesAndIsOneUndoStep) {
    fixture.project.selectedClipID = fixture.screenClipA;
    TimelineEditorStore store(fixture.project);
    ClipInfoInspectorView view(store, open);
    view.resize(320, 700);
    view.show();
    ClipSpeedCardView* card = view.speedCard();
    ASSERT_NE(card, nullptr);
    KelvarSlider* slider = card->speedRow()->slider();
    // Delivers a mouse event straight to the slider at half its height, and returns once it is
    // handled. The last argument is the set of buttons held down: left for the press and the
    // moves, none for the release.
    const auto send = [slider](QEvent::Type type, double x, Qt::MouseButtons buttons) {
        const QPointF at(x, slider->height() / 2.0);
        QMouseEvent event(type, at, slider->mapToGlobal(at), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(slider, &event);
    };
    // Counted before the press, so the press, the moves and the release together must add up to
    // one step.
    const std::size_t steps = store.undoStack().size();
    const double startX = slider->width() / 2.0;
    send(QEvent::MouseButtonPress, startX, Qt::LeftButton);
    // Read after the press, so a change made by the press itself is not taken for the first
    // move's.
    double last = speedOf(store, fixture.screenClipA);
    for (int i = 1; i <= 12; ++i) {
        // Twelve equal moves run from the middle to 2 pixels short of the right edge. With a
        // slider 200 wide, each is 98 / 12, about 8.2 pixels, from 100 to 198.
        send(QEvent::MouseMove, startX + i * (slider->width() / 2.0 - 2) / 12, Qt::LeftButton);
        // Each step is applied at once, and the card, kept, shows it.
        const double now = speedOf(store, fixture.screenClipA);
        // Neighbouring positions may give the same speed, so the speed must not fall but need not
        // rise at each move.
        EXPECT_GE(now, last);
        last = now;
        EXPECT_EQ(view.speedCard(), card);
    }
    // Released where the last move ended, so letting go adds no further distance.
    send(QEvent::MouseButtonRelease, slider->width() - 2, Qt::NoButton);
    // The drag stops short of the far right, so the check asks for more than 10x and not for the
    // full 12x.
    EXPECT_GT(speedOf(store, fixture.screenClipA), 10);
    EXPECT_EQ(store.undoStack().size(), steps + 1);
    store.undo();
    EXPECT_EQ(speedOf(store, fixture.screenClipA), 1.0);
}

TEST_F(ClipInfoInspectorViewTests, ThePresetsFitANarrowInspectorWithTheirLabelsWhole) {
    fixture.project.selectedClipID = fixture.screenClipA;
    TimelineEditorStore store(fixture.project);
    ClipInfoInspectorView view(store, open);
    view.resize(290, 700);
    view.show();
    // Lets pending layout work run, so the widths read below are those of the final layout.
    QApplication::processEvents();
    ClipSpeedCardView* card = view.speedCard();
    ASSERT_NE(card, nullptr);
    // The inspector's scroller gives the page no less than this: it must not ask for more.
    EXPECT_LE(view.minimumSizeHint().width(), 290);
    EXPECT_EQ(view.width(), 290);
    for (QAbstractButton* button : card->presetButtons()) {
        SCOPED_TRACE(button->text().toStdString());
        // The button must be at least as wide as its text in its own font, or the label would be
        // cut.
        EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()));
        // The button's right edge is converted to the view's coordinates, since its own position
        // is relative to its parent. A button 60 wide that starts at 200 ends at 260, inside the
        // 290.
        EXPECT_LE(button->mapTo(&view, QPoint(button->width(), 0)).x(), view.width());
    }
}

TEST_F(ClipInfoInspectorViewTests, TheRippleToggleSetsTheProjectFlag) {
    fixture.project.selectedClipID = fixture.screenClipA;
    // Set explicitly, so the single click below can have just one right outcome: on.
    fixture.project.rippleOnSpeedChange = false;
    TimelineEditorStore store(fixture.project);
    ClipInfoInspectorView view(store, open);
    ClipSpeedCardView* card = view.speedCard();
    ASSERT_NE(card, nullptr);
    const KelvarPalette& palette = kelvarTheme(card);
    EXPECT_FALSE(card->rippleToggle()->isOn());
    EXPECT_EQ(card->rippleTitle()->palette().color(QPalette::WindowText), palette.textPrimary);
    card->rippleToggle()->click();
    EXPECT_TRUE(store.project().rippleOnSpeedChange);
    EXPECT_TRUE(card->rippleToggle()->isOn());
    // The title takes the accent colour along with the switch, so the state shows in the text too.
    EXPECT_EQ(card->rippleTitle()->palette().color(QPalette::WindowText),
              palette.physicalControlAccent);
}

}  // namespace clip_info_inspector_view_tests
}  // namespace vexelo

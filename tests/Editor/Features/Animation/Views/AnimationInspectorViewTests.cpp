/*
 * Drives the real animation inspector widget over a store, and checks that clicks become edits and
 * that edits, including undo, come back into the widgets. The project has one cut at 10 s, so the
 * playhead decides whether a transition can be added. The view makes its cards again when the
 * state changes, so widgets are looked up anew after an edit through find(), which first lets
 * pending deletions and layout happen. Other tests cover focus and scroll position across such a
 * rebuild, sound preview, and layout at narrow widths.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "../../ViewsTestApplication.h"
#include "../AnimationTestProject.h"
#include "Vexelo/Editor/Features/Animation/EffectsSection.h"
#include "Vexelo/Editor/Features/Animation/PunchSegmentRows.h"
#include "Vexelo/Editor/Features/Animation/TransitionRows.h"
#include "Vexelo/Editor/Features/Animation/Views/AnimationInspectorView.h"
#include "Vexelo/Editor/Inspector/InspectorFocus.h"
#include "Vexelo/Editor/Inspector/InspectorValueText.h"
#include "Vexelo/Editor/Inspector/Views/InspectorFocusScroll.h"
#include "Vexelo/Editor/Inspector/Views/InspectorSliderRow.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineSelectionSync.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"

namespace vexelo {
namespace animation_inspector_view_tests {

using Kind = TimelineClipTransitionKind;
using Edge = TimelineBoundaryTransitionEdge;

class AnimationInspectorViewTests : public ViewsTest {
protected:
    // Cards made again are deleted later, and shown by their layout on the next turn; let both
    // happen so a lookup finds the new ones as the user sees them.
    static void settle() {
        // A null receiver covers all objects. Deferred deletions are asked for by name because
        // processEvents() does not deliver them when no event loop is running, and they go first
        // so that the old cards are gone before the new ones are laid out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // Matches both the object name and the type W, so QWidget finds any widget of that name. The
    // pointer is good until the next rebuild. A miss records a failure but does not stop the test,
    // and the caller gets null.
    template <class W>
    static W* find(QWidget& view, std::string_view name) {
        settle();
        // A string_view need not end in a null character, so its length is passed along.
        auto* found = view.findChild<W*>(QString::fromUtf8(name.data(), int(name.size())));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
};

TEST_F(AnimationInspectorViewTests, ATransitionAtThePlayheadIsShownSwitchedAndUndoneStepByStep) {
    fixtures::AnimationTestProject f;
    // Slightly past the cut at 10: the playhead need not sit exactly on the seam for a transition
    // to be offered.
    f.project.playhead = 10.2;
    TimelineEditorStore store(f.project);
    InspectorDisclosureSectionSet sections;
    AnimationInspectorView view(store, sections, {});
    view.resize(340, 1400);
    view.show();
    // isVisibleTo asks whether the widget would show if the view did, so the result does not
    // depend on the window really being on screen.
    EXPECT_FALSE(find<QWidget>(view, effects_row::clipTransition)->isVisibleTo(&view));
    EXPECT_TRUE(find<QWidget>(view, effects_row::transitionHint)->isVisibleTo(&view));

    // Counted before the first click. Adding, Zoom Punch and Slide are one step each, which gives
    // steps + 3 and is taken back by the three undos below.
    const std::size_t steps = store.undoStack().size();
    find<QPushButton>(view, effects_row::addTransition)->click();
    const auto added = selectedClipTransition(store.project());
    ASSERT_TRUE(added);
    EXPECT_EQ(store.undoStack().size(), steps + 1);
    EXPECT_TRUE(find<QWidget>(view, effects_row::clipTransition)->isVisibleTo(&view));
    EXPECT_FALSE(find<QWidget>(view, effects_row::transitionHint)->isVisibleTo(&view));
    EXPECT_EQ(find<InspectorSliderRow>(view, transition_row::duration)->valueText(),
              QStringLiteral("0.45s"));
    // The timeline's focus request finds the transition's column.
    EXPECT_NE(findInspectorFocusWidget(
                  view, inspectorFocusKey(TimelineSelectionItem::clipTransition(added->id))),
              nullptr);

    auto* kind = find<QComboBox>(view, transition_row::kind);
    ASSERT_EQ(kind->count(), 12);
    EXPECT_EQ(kind->currentText(), QStringLiteral("Cross Dissolve"));
    // activated is the signal of a choice by the user. Emitting it does not change the box's own
    // index, so the text read later comes from the store and not from this line.
    emit kind->activated(3);  // Zoom Punch
    EXPECT_EQ(selectedClipTransition(store.project())->kind, Kind::zoom);
    EXPECT_EQ(find<InspectorSliderRow>(view, transition_row::intensity)->valueText(),
              QStringLiteral("30%"));
    // Looked up again because the change of kind may have replaced the card and its box.
    kind = find<QComboBox>(view, transition_row::kind);
    emit kind->activated(2);  // Slide
    EXPECT_EQ(selectedClipTransition(store.project())->kind, Kind::slide);
    EXPECT_TRUE(find<QWidget>(view, transition_row::direction)->isVisibleTo(&view));
    EXPECT_EQ(store.undoStack().size(), steps + 3);

    store.undo();
    EXPECT_EQ(selectedClipTransition(store.project())->kind, Kind::zoom);
    // The undo went to the store directly, so the box can show the old kind only if the view
    // follows the store.
    EXPECT_EQ(find<QComboBox>(view, transition_row::kind)->currentText(),
              QStringLiteral("Zoom Punch"));
    EXPECT_FALSE(find<QWidget>(view, transition_row::direction)->isVisibleTo(&view));
    store.undo();
    EXPECT_EQ(selectedClipTransition(store.project())->kind, Kind::dissolve);
    // The third undo removes the transition itself, and with it the card: the hint is back.
    store.undo();
    EXPECT_TRUE(store.project().clipTransitions.empty());
    EXPECT_TRUE(find<QWidget>(view, effects_row::transitionHint)->isVisibleTo(&view));
}

TEST_F(AnimationInspectorViewTests, AKindChangeKeepsThePlaceAndTheFocus) {
    fixtures::AnimationTestProject f;
    f.project.playhead = 10;
    TimelineEditorStore store(f.project);
    ASSERT_TRUE(addClipTransitionAtPlayhead(store));
    InspectorDisclosureSectionSet sections;
    QScrollArea scroller;
    scroller.setWidgetResizable(true);
    // The scroll area takes ownership in setWidget(), so the view is made with new and never
    // deleted here.
    auto* view = new AnimationInspectorView(store, sections, {});
    scroller.setWidget(view);
    // Much lower than the content, so that there is something to scroll.
    scroller.resize(340, 300);
    scroller.show();
    scroller.activateWindow();
    // A window manager activates the window when it gets round to it; the focus is the active
    // window's only.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&scroller));
    settle();
    auto* kind = find<QComboBox>(*view, transition_row::kind);
    scroller.verticalScrollBar()->setValue(kind->mapTo(view, QPoint()).y());
    // Read back because the scroll bar limits the value to its range; the row may not reach the
    // top.
    const int place = scroller.verticalScrollBar()->value();
    // At 0 the later comparison would also pass for a view that had jumped to the top.
    ASSERT_GT(place, 0);
    kind->setFocus();
    ASSERT_TRUE(kind->hasFocus());
    emit kind->activated(9);  // Film Burn, whose colour row the cards are made again for
    settle();
    EXPECT_EQ(selectedClipTransition(store.project())->kind, Kind::filmBurn);
    EXPECT_EQ(scroller.verticalScrollBar()->value(), place);
    // The box that had the focus was deleted with its card, so this is a new one that was given
    // the focus.
    EXPECT_TRUE(find<QComboBox>(*view, transition_row::kind)->hasFocus());

    // A change while another window is active (an agent's edit) leaves the focus the user comes
    // back to on the same control.
    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // While another window is active hasFocus() is false for this box. focusWidget() of the window
    // instead names the child that gets the focus when the window is active again.
    ASSERT_EQ(scroller.focusWidget(), find<QComboBox>(*view, transition_row::kind));
    // Applied to the store and not through the box, so no widget here takes part in the change.
    store.apply(TimelineEditOperation::UpdateClipTransition{
        clipTransitionWithKind(*selectedClipTransition(store.project()), Kind::dipColor)});
    settle();
    auto* remade = find<QComboBox>(*view, transition_row::kind);
    EXPECT_EQ(remade->currentText(), QStringLiteral("Dip to Color"));
    EXPECT_EQ(scroller.focusWidget(), remade);
}

TEST_F(AnimationInspectorViewTests, PreviewSoundPlaysTheSelectedTransitionOnceSoundsAreOn) {
    fixtures::AnimationTestProject f;
    f.project.playhead = 10;
    // Only the category is switched off here; the next test switches off the overall setting as
    // well.
    f.project.soundEffectsSettings.categorySettings[SoundEffectCategory::transition].enabled =
        false;
    TimelineEditorStore store(f.project);
    ASSERT_TRUE(addClipTransitionAtPlayhead(store));
    InspectorDisclosureSectionSet sections;
    std::vector<Uuid> played;
    // The view is given a pointer to the catalogue, and its callbacks refer to `played`, so both
    // are declared before it and outlive it.
    const SoundEffectsCatalog catalog = fixtures::transitionSoundCatalog();
    // The error callback reports a message on every call, so the label can be checked after the
    // click without a sound device.
    AnimationInspectorView view(
        store, sections,
        {.previewTransitionSound = [&](const TimelineClipTransition& t) { played.push_back(t.id); },
         .soundPreviewError = [] { return std::optional<std::string>("The sound did not start."); },
         .soundCatalog = &catalog});
    view.resize(340, 1400);
    view.show();
    auto* preview = find<QPushButton>(view, transition_row::previewSound);
    EXPECT_FALSE(preview->isEnabled());
    EXPECT_TRUE(find<QWidget>(view, transition_row::soundsOffNote)->isVisibleTo(&view));

    store.apply(TimelineEditOperation::SetSoundEffectCategoryEnabled{
        .category = SoundEffectCategory::transition, .enabled = true});
    preview = find<QPushButton>(view, transition_row::previewSound);
    // Must hold before the click below: click() does nothing on a disabled button, and the failure
    // would then look like a missing callback.
    ASSERT_TRUE(preview->isEnabled());
    EXPECT_FALSE(find<QWidget>(view, transition_row::soundsOffNote)->isVisibleTo(&view));
    preview->click();
    // Exactly one call, with the id of the selected transition.
    EXPECT_EQ(played, std::vector{selectedClipTransition(store.project())->id});
    EXPECT_TRUE(find<QWidget>(view, "soundPreviewError")->isVisibleTo(&view));
}

// Two switches are off, the overall one and the category's, and a sound needs both. One click has
// to turn on the two of them as a single undo step, so that one undo takes the whole click back.
TEST_F(AnimationInspectorViewTests, TheSoundsOffNoteTurnsTheSoundsOnInOneStep) {
    fixtures::AnimationTestProject f;
    f.project.playhead = 10;
    f.project.soundEffectsSettings.enabled = false;
    f.project.soundEffectsSettings.categorySettings[SoundEffectCategory::transition].enabled =
        false;
    TimelineEditorStore store(f.project);
    ASSERT_TRUE(addClipTransitionAtPlayhead(store));
    // A new transition plays its sound, so the card must offer the way to hear it.
    ASSERT_TRUE(selectedClipTransition(store.project())->soundEnabled);
    InspectorDisclosureSectionSet sections;
    const SoundEffectsCatalog catalog = fixtures::transitionSoundCatalog();
    AnimationInspectorView view(store, sections, {.soundCatalog = &catalog});
    view.resize(340, 1400);
    view.show();
    EXPECT_FALSE(find<QPushButton>(view, transition_row::previewSound)->isEnabled());
    auto* turnOn = find<QPushButton>(view, transition_row::turnOnSounds);
    ASSERT_TRUE(turnOn->isVisibleTo(&view));
    // Taken after the transition was added, so that the click alone is counted.
    const std::size_t steps = store.undoStack().size();
    turnOn->click();
    EXPECT_TRUE(store.project().soundEffectsSettings.enabled);
    EXPECT_TRUE(
        store.project().soundEffectsSettings.settings(SoundEffectCategory::transition).enabled);
    EXPECT_EQ(store.undoStack().size(), steps + 1);
    EXPECT_TRUE(find<QPushButton>(view, transition_row::previewSound)->isEnabled());
    EXPECT_FALSE(find<QWidget>(view, transition_row::turnOnSounds)->isVisibleTo(&view));
    EXPECT_FALSE(find<QWidget>(view, transition_row::soundsOffNote)->isVisibleTo(&view));
}

// The reason depends on the place. At a seam where the source runs on there is a cut but no jump;
// away from a seam there is no cut at all. The tooltip has to tell these apart.
TEST_F(AnimationInspectorViewTests, AddTransitionAtPlayheadSaysWhyWhereNoneCanGo) {
    // Same source on both sides: the seam a plain split leaves.
    fixtures::AnimationTestProject split(10);
    split.project.playhead = 10;
    TimelineEditorStore store(split.project);
    InspectorDisclosureSectionSet sections;
    AnimationInspectorView view(store, sections, {});
    view.resize(340, 1400);
    view.show();
    auto* add = find<QPushButton>(view, effects_row::addTransition);
    EXPECT_FALSE(add->isEnabled());
    EXPECT_TRUE(add->toolTip().contains("does not jump")) << add->toolTip().toStdString();
    // Away from any seam.
    store.apply(TimelineEditOperation::SetPlayhead{4});
    add = find<QPushButton>(view, effects_row::addTransition);
    EXPECT_FALSE(add->isEnabled());
    EXPECT_TRUE(add->toolTip().contains("Move the playhead onto a cut"));
    // The hint names what to do, not a control that is not drawn.
    auto* hint = find<QWidget>(view, effects_row::transitionHint);
    ASSERT_TRUE(hint);

    // At a real cut the button is on.
    fixtures::AnimationTestProject cut;
    cut.project.playhead = 10;
    TimelineEditorStore cutStore(cut.project);
    AnimationInspectorView cutView(cutStore, sections, {});
    cutView.resize(340, 1400);
    cutView.show();
    add = find<QPushButton>(cutView, effects_row::addTransition);
    EXPECT_TRUE(add->isEnabled());
    // Once enabled, the button goes back from a reason to its ordinary help text.
    EXPECT_EQ(add->toolTip().toStdString(), std::string(addClipTransitionHelp));
}

// One button serves two states: it offers to add while there is no intro, and stands for the
// existing one afterwards. Its text, its active look and the card below must change together, and
// deleting from that card must bring back the first state.
TEST_F(AnimationInspectorViewTests, TheIntroButtonAddsThenSelectsAndItsInspectorDeletes) {
    fixtures::AnimationTestProject f;
    TimelineEditorStore store(f.project);
    InspectorDisclosureSectionSet sections;
    std::vector<InspectorTab> shown;
    AnimationInspectorView view(store, sections,
                                {.showTab = [&](InspectorTab tab) { shown.push_back(tab); }});
    view.resize(340, 1400);
    view.show();
    auto* intro = find<QPushButton>(view, "introButton");
    EXPECT_EQ(intro->text(), QStringLiteral("Add Intro"));
    intro->click();
    ASSERT_TRUE(store.project().introTransition);
    // The add asks for the animation tab exactly once.
    EXPECT_EQ(shown, std::vector{InspectorTab::animation});
    intro = find<QPushButton>(view, "introButton");
    EXPECT_EQ(intro->text(), QStringLiteral("Intro"));
    EXPECT_TRUE(isKelvarButtonActive(intro));
    // The outro button must stay inactive: the two edges are selected separately.
    EXPECT_FALSE(isKelvarButtonActive(find<QPushButton>(view, "outroButton")));
    EXPECT_TRUE(find<QWidget>(view, effects_row::boundaryTransition)->isVisibleTo(&view));
    EXPECT_NE(findInspectorFocusWidget(
                  view, inspectorFocusKey(TimelineSelectionItem::boundaryTransition(Edge::intro))),
              nullptr);
    auto* remove = find<QPushButton>(view, transition_row::deleteBoundary);
    EXPECT_EQ(remove->text(), QStringLiteral("Delete Intro"));
    remove->click();
    EXPECT_FALSE(store.project().introTransition);
    EXPECT_EQ(find<QPushButton>(view, "introButton")->text(), QStringLiteral("Add Intro"));
}

TEST_F(AnimationInspectorViewTests, PunchButtonsWaitForAFreePlayheadAndSpotlightOpensOverlays) {
    fixtures::AnimationTestProject f;
    // Inside the first clip and clear of any segment, so the punch buttons start enabled.
    f.project.playhead = 5;
    TimelineEditorStore store(f.project);
    InspectorDisclosureSectionSet sections;
    std::vector<InspectorTab> shown;
    AnimationInspectorView view(store, sections,
                                {.showTab = [&](InspectorTab tab) { shown.push_back(tab); }});
    view.resize(340, 1400);
    view.show();
    // A preset's button carries the preset's title as its object name.
    auto* subtle = find<QPushButton>(view, "Subtle Punch");
    ASSERT_TRUE(subtle->isEnabled());
    subtle->click();
    ASSERT_TRUE(selectedPunch3DSegment(store.project()));
    // The new segment covers the playhead at 5, so another punch cannot go there and a note says
    // so.
    EXPECT_FALSE(find<QPushButton>(view, effects_row::addPunch)->isEnabled());
    EXPECT_TRUE(find<QWidget>(view, effects_row::punchCovers)->isVisibleTo(&view));
    EXPECT_TRUE(find<QWidget>(view, effects_row::punchSegment)->isVisibleTo(&view));
    // Moving the playhead off the segment offers the adds again.
    store.apply(
        TimelineEditOperation::SetPlayhead{selectedPunch3DSegment(store.project())->end + 1});
    EXPECT_TRUE(find<QPushButton>(view, effects_row::addPunch)->isEnabled());

    find<QPushButton>(view, effects_row::addSpotlight)->click();
    EXPECT_TRUE(selectedAnnotation(store.project()));
    // The list holds this one entry, so adding the punch before asked for no other tab.
    EXPECT_EQ(shown, std::vector{InspectorTab::annotations});
}

TEST_F(AnimationInspectorViewTests, ThePunchSegmentsCardFollowsTheSelectedSegmentAndItsButtonsAct) {
    fixtures::AnimationTestProject f;
    f.project.playhead = 5;
    TimelineEditorStore store(f.project);
    ASSERT_TRUE(addPunch3DAtPlayhead(store));
    const Uuid id = selectedPunch3DSegment(store.project())->id;
    InspectorDisclosureSectionSet sections;
    AnimationInspectorView view(store, sections, {});
    view.resize(340, 1400);
    view.show();
    auto* segment = find<QWidget>(view, effects_row::punchSegment);
    ASSERT_TRUE(segment->isVisibleTo(&view));
    EXPECT_EQ(segment->accessibleName(), QStringLiteral("3D Punch Segment"));
    // The timeline's focus request finds the segment's card.
    EXPECT_EQ(findInspectorFocusWidget(
                  view, inspectorFocusKey(TimelineSelectionItem::punch3DSegment(id))),
              segment);
    // Compared with the shared formatter's text for the stored value, so the check holds whatever
    // the default tilt is.
    EXPECT_EQ(find<InspectorSliderRow>(view, punch_row::tilt)->valueText().toStdString(),
              inspectorPercentText(selectedPunch3DSegment(store.project())->intensity));
    EXPECT_EQ(find<QComboBox>(view, punch_row::style)->count(), 5);
    // Parallax hides Entry and Exit.
    store.apply(TimelineEditOperation::UpdatePunch3DSegmentStyle{
        .id = id, .style = TimelinePunch3DStyle::parallax});
    EXPECT_FALSE(find<InspectorSliderRow>(view, punch_row::entry)->isVisibleTo(&view));

    // Counted after the style edit, so that the step below belongs to Duplicate.
    const std::size_t steps = store.undoStack().size();
    find<QPushButton>(view, "Duplicate")->click();
    EXPECT_EQ(store.project().punch3DSegments.size(), 2u);
    EXPECT_EQ(store.undoStack().size(), steps + 1);
    const auto copy = selectedPunch3DSegment(store.project());
    ASSERT_TRUE(copy);
    // Duplicate moves the selection to the copy. The Delete below therefore removes the copy, and
    // the original is the segment that must be left.
    EXPECT_NE(copy->id, id);
    find<QPushButton>(view, "Delete")->click();
    ASSERT_EQ(store.project().punch3DSegments.size(), 1u);
    EXPECT_EQ(store.project().punch3DSegments.front().id, id);
    // Nothing is selected after the delete, so the card hides even though a segment remains.
    EXPECT_FALSE(find<QWidget>(view, effects_row::punchSegment)->isVisibleTo(&view));
}

// A wrapped label needs more height the narrower it is. If a layout gives it the height for fewer
// lines, the rest of the text is cut off, so each label's height is compared with heightForWidth()
// at the width it really got.
TEST_F(AnimationInspectorViewTests, WrappedHintsGetTheHeightTheirLinesNeedAtNarrowWidths) {
    // Nothing selected (the cards' hints), and a transition whose rows make the page taller than
    // the window; each at widths where the hints wrap to several lines.
    for (const bool transition : {false, true})
        for (const int width : {264, 280, 300}) {
            fixtures::AnimationTestProject f;
            f.project.playhead = 10;
            TimelineEditorStore store(f.project);
            if (transition) ASSERT_TRUE(addClipTransitionAtPlayhead(store));
            InspectorDisclosureSectionSet sections;
            AnimationInspectorView view(store, sections, {});
            view.resize(width, 900);
            view.show();
            settle();
            // A window cannot be made narrower than its layout's minimum, so this also shows that
            // no row forces the page wider. Without it the labels would be measured at another
            // width than the one named.
            ASSERT_EQ(view.width(), width);
            int wrapped = 0;
            for (QLabel* label : view.findChildren<QLabel*>()) {
                // Labels that do not wrap, are hidden or are empty have no lines to lose.
                if (!label->wordWrap() || !label->isVisibleTo(&view) || label->text().isEmpty())
                    continue;
                ++wrapped;
                EXPECT_GE(label->height(), label->heightForWidth(label->width()))
                    << label->text().left(40).toStdString() << " at " << width
                    << (transition ? " with a transition" : "");
            }
            // Guards against an empty pass: if the lookup found no wrapping labels, the loop would
            // check nothing.
            EXPECT_GE(wrapped, 4);
        }
}

TEST_F(AnimationInspectorViewTests, PunchPresetsFitANarrowCardAndKeepTheirWholeTitles) {
    fixtures::AnimationTestProject f;
    TimelineEditorStore store(f.project);
    InspectorDisclosureSectionSet sections;
    AnimationInspectorView view(store, sections, {});
    // Narrower than the two titles side by side.
    view.resize(270, 1400);
    view.show();
    settle();
    // Fails if the titles side by side push the view's minimum width above 270.
    EXPECT_EQ(view.width(), 270);
    for (const Punch3DPreset& preset : punch3DPresets) {
        const QString title = QString::fromUtf8(preset.title.data(), int(preset.title.size()));
        auto* button = find<QPushButton>(view, preset.title);
        ASSERT_NE(button, nullptr);
        // The button sits inside nested cards, so its position is carried over into the view's
        // coordinates before it is compared with the view's edges.
        const QRect onView(button->mapTo(&view, QPoint(0, 0)), button->size());
        EXPECT_GE(onView.left(), 0) << preset.title;
        // QRect::right() is the last column inside the rectangle, left + width - 1, so at a width
        // of 270 the limit is 269.
        EXPECT_LE(onView.right(), view.width() - 1) << preset.title;
        // The accessible name and the start of the tooltip must carry the whole title, however
        // little room the button has to draw it.
        EXPECT_EQ(button->accessibleName(), title);
        EXPECT_TRUE(button->toolTip().startsWith(title + QStringLiteral(":"))) << preset.title;
    }
}

}  // namespace animation_inspector_view_tests
}  // namespace vexelo

/*
 * Exercises the parts of the annotations tab on a store: the block for the current selection, the
 * card that adds annotations, the presets section with its menus, and the number field. Tests open
 * a store first, then build the widgets on it and trigger their buttons and actions. Results are
 * read from the store's project as well as from the widgets. Some updates arrive through the event
 * loop, so events are processed between an action and its check where that is needed. The number
 * field is tested alone in its own window, with a vector collecting what it commits.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "../../ViewsTestApplication.h"
#include "../AnnotationTabTestStore.h"
#include "Vexelo/Editor/Features/Annotations/AnnotationCreation.h"
#include "Vexelo/Editor/Features/Annotations/Views/AddAnnotationCard.h"
#include "Vexelo/Editor/Features/Annotations/Views/AnnotationPresetsSectionView.h"
#include "Vexelo/Editor/Features/Annotations/Views/AnnotationSelectionBlock.h"
#include "Vexelo/Editor/Features/Annotations/Views/OverlayFieldRows.h"
#include "Vexelo/Editor/Inspector/Views/InspectorCardChrome.h"

namespace vexelo {
namespace annotations_tab_view_tests {

using namespace annotation_tab_testing;
using Option = AnnotationKindOption;

// The store is null until open is called, so each test that builds widgets on it has to open it
// first.
class AnnotationsTabViewTests : public ViewsTest {
protected:
    // Replaces any earlier store, so call it before building widgets, which are given a reference
    // to the current one.
    void open(TimelineProject project, const std::filesystem::path& library = {}) {
        store = overlaysStore(project, library);
    }
    // Returns the first action with exactly this text, or null. Some tests use the result straight
    // away, so a renamed entry would crash them rather than fail a check.
    QAction* menuAction(QMenu* menu, const QString& text) {
        for (QAction* action : menu->actions())
            if (action->text() == text) return action;
        return nullptr;
    }

    std::unique_ptr<TimelineEditorStore> store;
};

TEST_F(AnnotationsTabViewTests, TheBlockFollowsTheSelectionAndGivesANewAnnotationNewCards) {
    open(emptyOverlaysProject());
    AnnotationSelectionBlock block(*store, steppingPresetClock());
    ASSERT_TRUE(block.overlaysCard());
    // With nothing selected, the block shows a summary of the whole project in place of an
    // annotation's card.
    EXPECT_EQ(block.overlaysSummary()->text(),
              QString::fromUtf8("0 annotations \u2022 0 asset instances \u2022 0 watermarks"));

    AddAnnotationCard add(*store);
    add.kindButton(Option::callout)->click();
    QApplication::processEvents();
    ASSERT_TRUE(block.annotationCard());
    EXPECT_FALSE(block.overlaysCard());
    EXPECT_EQ(block.kindTitle()->text(), QStringLiteral("Callout"));
    InspectorCardChrome* first = block.annotationCard();
    const Uuid firstID = *block.shownAnnotation();

    // The second callout goes in at another time but is of the same kind as the first. The id is
    // what tells them apart, and the block must build a new card for it rather than reuse the old
    // one.
    store->apply(TimelineEditOperation::SetPlayhead{12});
    add.kindButton(Option::callout)->click();
    QApplication::processEvents();
    ASSERT_TRUE(block.shownAnnotation());
    EXPECT_NE(*block.shownAnnotation(), firstID);
    EXPECT_NE(block.annotationCard(), first);

    // A selected canvas asset takes the block's place.
    TimelineProject withAsset = store->project();
    TimelineVisualAsset asset;
    asset.id = fixtures::fixtureID(90);
    asset.endTime = 1;
    withAsset.visualAssets = TimelineVisualAssetLane({asset});
    withAsset.selectedVisualAssetID = asset.id;
    store->setProject(withAsset);
    // Checked without processing events: the block has to hide as soon as setProject returns.
    EXPECT_TRUE(block.isHidden());
    EXPECT_FALSE(block.annotationCard());
}

TEST_F(AnnotationsTabViewTests, DeleteIsOneEditAndUndoBringsTheAnnotationBackSelected) {
    open(emptyOverlaysProject());
    AnnotationSelectionBlock block(*store);
    // Adding an annotation also selects it, which is why the selected id can be read here without
    // a check.
    addAnnotationAtPlayhead(*store, Option::titleCard);
    const Uuid id = *store->project().selectedAnnotationID;
    // Counted after the annotation was added, so the one extra step below belongs to the delete
    // alone.
    const std::size_t steps = store->undoStack().size();
    // The block was built before the annotation existed, and no events run in between, so its card
    // must appear as part of the edit itself.
    ASSERT_TRUE(block.deleteButton());
    EXPECT_EQ(block.deleteButton()->toolTip(),
              QStringLiteral("Remove this annotation from the timeline."));
    block.deleteButton()->click();
    QApplication::processEvents();
    EXPECT_TRUE(store->project().annotations.empty());
    EXPECT_EQ(store->undoStack().size(), steps + 1);
    ASSERT_TRUE(block.overlaysCard());
    // One undo must bring back the selection along with the annotation, and the block must follow
    // without waiting for the event loop.
    store->undo();
    EXPECT_EQ(store->project().selectedAnnotationID, id);
    EXPECT_EQ(block.shownAnnotation(), id);
}

TEST_F(AnnotationsTabViewTests, TheAddCardShowsDefaultsAndOffersPresetsOnlyWhenThereAreSome) {
    ScratchFolder folder;
    open(emptyOverlaysProject(), folder.path);
    AddAnnotationCard add(*store);
    EXPECT_TRUE(add.fromPresetButton()->isHidden());
    EXPECT_EQ(add.kindSubtitle(Option::spotlight)->text(),
              QStringLiteral("Dim background around a focus area"));
    EXPECT_EQ(add.kindButton(Option::lowerThird)->toolTip(),
              QStringLiteral("Add a lower third overlay at the playhead."));

    // Save the new callout's look to the project, make it the default, and to the library.
    addAnnotationAtPlayhead(*store, Option::callout);
    AnnotationPresetActions actions(*store, steppingPresetClock());
    // A copy, so the later preset edits to the project cannot change what is saved the second
    // time.
    const TimelineAnnotation callout = store->project().annotations[0];
    // This has to come before useForNew, which takes the first preset in the project. The flag
    // picks the place: false is the project, true the library.
    actions.save(callout, false);
    actions.useForNew(store->project().annotationPresets[0]);
    actions.save(callout, true);
    QApplication::processEvents();
    EXPECT_FALSE(add.fromPresetButton()->isHidden());
    EXPECT_EQ(add.kindSubtitle(Option::callout)->text(), QStringLiteral("Default: Callout Preset"));
    QMenu* menu = add.fromPresetMenu();
    QStringList texts;
    for (QAction* action : menu->actions()) texts << action->text();
    // The first entry is the kind's heading. The project's preset and the library's follow under
    // the same name, so the library's is the last entry.
    EXPECT_EQ(texts, (QStringList{"Callout", "Callout Preset", "Callout Preset"}));

    // The library's entry adds a callout with that look.
    menu->actions().back()->trigger();
    EXPECT_EQ(store->project().annotations.size(), 2u);
}

// The Save button stands at the inspector's trailing edge: its menu opens leftwards, inside the
// inspector, with its right edge under the button's.
TEST_F(AnnotationsTabViewTests, TheSaveMenuOpensInsideTheInspector) {
    ScratchFolder folder;
    TimelineProject project = emptyOverlaysProject();
    open(project, folder.path);
    addAnnotationAtPlayhead(*store, Option::titleCard);
    QWidget inspector;
    // The section fills the inspector's width of 320, which puts the button at the right edge. A
    // menu opening rightwards from there would leave the panel.
    inspector.setGeometry(300, 100, 320, 400);
    auto* section = new AnnotationPresetsSectionView(*store, *store->project().selectedAnnotationID,
                                                     steppingPresetClock(), &inspector);
    section->setGeometry(0, 0, 320, 200);
    inspector.show();
    QApplication::processEvents();
    QToolButton* save = section->saveButton();
    const QRect button(save->mapToGlobal(QPoint(0, 0)), save->size());
    const QRect panel(inspector.mapToGlobal(QPoint(0, 0)), inspector.size());
    QRect shown;
    // A menu can run its own event loop, in which case mouseClick would not return until the menu
    // closed. The timer is queued first so that it fires while the menu is open, records its place
    // and closes it. If no menu opened, the rectangle stays empty and the check below stops the
    // test.
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            shown = menu->geometry();
            menu->close();
        }
    });
    QTest::mouseClick(save, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.right(), button.right());
    EXPECT_GE(shown.left(), panel.left());
    // QRect's bottom is the last row inside the rectangle: a button with top 10 and height 20 has
    // bottom 29, so a menu right under it starts at 30.
    EXPECT_EQ(shown.top(), button.bottom() + 1);
}

TEST_F(AnnotationsTabViewTests, ThePresetsSectionSavesListsAndReportsLibraryErrors) {
    ScratchFolder folder;
    TimelineProject project = emptyOverlaysProject();
    open(project, folder.path);
    addAnnotationAtPlayhead(*store, Option::titleCard);
    const Uuid id = *store->project().selectedAnnotationID;
    AnnotationPresetsSectionView section(*store, id, steppingPresetClock());
    ASSERT_TRUE(section.emptyText());
    EXPECT_EQ(section.defaultLine()->text(), QStringLiteral("No default for new title cards."));
    EXPECT_FALSE(section.errorLine());

    QMenu* save = section.saveButton()->menu();
    // Both saves use the same title card, so the two groups get one row each, with the project's
    // group first.
    menuAction(save, QStringLiteral("Project Preset"))->trigger();
    menuAction(save, QStringLiteral("Library Preset"))->trigger();
    QApplication::processEvents();
    ASSERT_EQ(section.rows().size(), 2u);
    EXPECT_FALSE(section.emptyText());
    ASSERT_EQ(section.groupTitles().size(), 2u);
    EXPECT_EQ(section.groupTitles()[0]->text(), QStringLiteral("PROJECT"));
    EXPECT_EQ(section.groupTitles()[1]->text(), QStringLiteral("LIBRARY"));

    // "Use for New" on the project row marks it the default.
    QMenu* options = section.rows()[0].options->menu();
    menuAction(options, QStringLiteral("Use for New"))->trigger();
    QApplication::processEvents();
    // The rows are asked for again because the change of default may have replaced them.
    ASSERT_TRUE(section.rows()[0].defaultBadge);
    EXPECT_EQ(section.defaultLine()->text(),
              QStringLiteral("New title cards use Title Card Preset."));
    // The menus depend on the row: the default project preset can now be cleared, while the
    // library's can be copied into the project.
    EXPECT_TRUE(menuAction(section.rows()[0].options->menu(), QStringLiteral("Clear Default")));
    EXPECT_TRUE(
        menuAction(section.rows()[1].options->menu(), QStringLiteral("Duplicate to Project")));

    store->setAnnotationPresetLibraryError("Could not save preset library.");
    // No events are processed here, so the error line has to appear as soon as the store takes the
    // message.
    ASSERT_TRUE(section.errorLine());
    EXPECT_EQ(section.errorLine()->text(), QStringLiteral("Could not save preset library."));
}

TEST_F(AnnotationsTabViewTests, ANumberFieldKeepsTypedTextWhileFocusedAndCommitsOnReturnOrLeaving) {
    // Declared before the window: hiding it as it goes takes the focus, which commits.
    std::vector<double> committed;
    QWidget window;
    // Values are held between 8 and 200; the callback records each value the field commits.
    auto* field = new OverlayNumberField(
        QStringLiteral("Font Size"), 0, 8, 200, [&](double v) { committed.push_back(v); }, &window);
    auto* other = new QLineEdit(&window);
    other->move(0, 40);
    // Setting a value from code must not count as a commit, which the empty vector confirms
    // further down.
    field->setValue(48);
    window.show();
    window.activateWindow();
    // Focus changes decide when the field commits, so the test cannot go on in a window that is
    // not active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(field->text(), QStringLiteral("48"));

    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, "300");
    // A value arriving meanwhile does not replace what is being typed.
    field->setValue(50);
    EXPECT_EQ(field->text(), QStringLiteral("300"));
    EXPECT_TRUE(committed.empty());
    // Return commits the typed 300 as 200, the upper limit. The field then shows 200, and the 50
    // that arrived during typing is dropped.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(committed, (std::vector<double>{200}));
    EXPECT_EQ(field->text(), QStringLiteral("200"));

    field->selectAll();
    QTest::keyClicks(field, "24");
    other->setFocus();
    QApplication::processEvents();
    // Leaving commits 24. The 200 appears once, so Return and the later loss of focus did not both
    // send it.
    EXPECT_EQ(committed, (std::vector<double>{200, 24}));
    // Passing through without a change sends nothing.
    field->setFocus();
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(committed.size(), 2u);

    field->setFocus();
    field->selectAll();
    // A number with a unit is not accepted: nothing is committed and the field goes back to 24,
    // the last good value.
    QTest::keyClicks(field, "24px");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(committed.size(), 2u);
    EXPECT_EQ(field->text(), QStringLiteral("24"));
}

}  // namespace annotations_tab_view_tests
}  // namespace vexelo

/*
 * Drives the activity inspector's widgets with real clicks and slider signals and checks what the
 * user would see along with what reaches the store. Tab bundles a store, the tab state and a shown
 * view, and records the tabs the view asks for. A change in the store makes the view rebuild its
 * cards, so a test must call settle() after a click and look its widgets up again before it checks
 * them.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "../../ViewsTestApplication.h"
#include "EditorFixtures.h"
#include "Vexelo/Editor/Features/IDE/Views/ActivityInspectorView.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarSlider.h"

namespace vexelo {
namespace activity_inspector_view_tests {

class ActivityInspectorViewTests : public ViewsTest {};

IDERecordedEventPayload fileEvent(double t, std::string file) {
    IDERecordedEventPayload e;
    e.t = t;
    e.type = "activeEditorChanged";
    e.file = std::move(file);
    return e;
}

// The bodies a refresh replaced go once the click that led to it is done.
void settle() {
    QCoreApplication::processEvents();
    // processEvents does not deliver deferred deletions when it is called outside a running event
    // loop, so they are sent explicitly. Without this, findChild could still return a row that has
    // already been replaced.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Matches the whole label text, not a part of it. Visibility is judged relative to `root`, so a
// label hidden inside the card does not count.
bool showsText(const QWidget* root, const QString& text) {
    for (const QLabel* label : root->findChildren<QLabel*>())
        if (label->text() == text && label->isVisibleTo(root)) return true;
    return false;
}

struct Tab {
    // The view is the last member: it is built after the store, the state and the tab list it
    // uses, and is destroyed before them. The callback captures `this`, so a Tab must not be
    // copied or moved.
    explicit Tab(const TimelineProject& project)
        : store(project),
          view(store, state, [this](InspectorTab tab) { shown.push_back(tab); }, {}) {
        view.resize(340, 1200);
        view.show();
    }
    TimelineEditorStore store;
    ActivityTabState state;
    std::vector<InspectorTab> shown;
    ActivityInspectorView view;
};

TEST_F(ActivityInspectorViewTests, WithoutActivityOnlyTheUnavailableCardShows) {
    TimelineProject project = fixtures::makeEditorFixture().project;
    project.ideEvents = {};
    project.browserEvents = {};
    project.agentEvents = {};
    Tab tab(project);
    // A card that does not apply has no widget at all, so its accessor returns null; it is not
    // merely hidden.
    ASSERT_NE(tab.view.unavailableCard(), nullptr);
    EXPECT_TRUE(showsText(tab.view.unavailableCard(), "No editor or browser activity captured."));
    EXPECT_EQ(tab.view.editorEventsCard(), nullptr);
    EXPECT_EQ(tab.view.browserEventsCard(), nullptr);
    EXPECT_EQ(tab.view.agentSessionCard(), nullptr);
}

TEST_F(ActivityInspectorViewTests, ARowClickSelectsTheEventAndShowsItsActivityCard) {
    TimelineProject project = fixtures::makeEditorFixture().project;
    project.ideEvents = {fileEvent(1, "/src/a.cpp"), fileEvent(4, "/src/b.cpp")};
    Tab tab(project);
    ASSERT_NE(tab.view.editorEventsCard(), nullptr);
    EXPECT_EQ(tab.view.editorActivityCard(), nullptr);
    EXPECT_TRUE(showsText(tab.view.editorEventsCard(), "2 captured"));

    // Rows are named after the event's lane index, so "ideEvent1" is the event at 4 s.
    auto* row = tab.view.findChild<ActivityRowButton*>(QStringLiteral("ideEvent1"));
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->accessibleName().isEmpty());
    QTest::mouseClick(row, Qt::LeftButton);
    settle();
    EXPECT_EQ(tab.store.project().playhead, 4);
    ASSERT_NE(tab.view.editorActivityCard(), nullptr);
    EXPECT_TRUE(showsText(tab.view.editorActivityCard(), "/src/b.cpp"));
    // Looked up a second time because selecting the event rebuilt the rows; after settle() the
    // earlier `row` pointer may no longer be used.
    auto* selected = tab.view.findChild<ActivityRowButton*>(QStringLiteral("ideEvent1"));
    ASSERT_NE(selected, nullptr);
    EXPECT_TRUE(selected->isSelectedRow());

    // The note tile adds a code note and asks for the Annotations tab.
    auto* note = tab.view.editorActivityCard()->findChild<QAbstractButton*>(QStringLiteral("note"));
    ASSERT_NE(note, nullptr);
    const std::size_t annotations = tab.store.project().annotations.size();
    QTest::mouseClick(note, Qt::LeftButton);
    // The note is in the store as soon as the click returns, so this check needs no settle(); only
    // the widgets change later.
    EXPECT_EQ(tab.store.project().annotations.size(), annotations + 1);
    EXPECT_EQ(tab.shown.back(), InspectorTab::annotations);
}

TEST_F(ActivityInspectorViewTests, ACollapsedSectionHidesItsRowsAndKeepsItsMenu) {
    TimelineProject project = fixtures::makeEditorFixture().project;
    project.ideEvents = {fileEvent(1, "/src/a.cpp"), fileEvent(4, "/src/b.cpp")};
    Tab tab(project);
    auto* toggle = tab.view.findChild<QToolButton*>(QStringLiteral("fileChangesToggle"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->text().endsWith(QStringLiteral("2 events")));
    toggle->click();
    settle();
    // The collapsed state is kept in the tab state under the section's ID, not in the widget, so
    // it outlives the rebuild.
    EXPECT_TRUE(tab.state.collapsedSectionIDs.contains("fileChanges"));
    // The rows of a collapsed section are not created, so the search finds nothing.
    EXPECT_EQ(tab.view.findChild<ActivityRowButton*>(QStringLiteral("ideEvent0")), nullptr);
    auto* bulk = tab.view.findChild<QToolButton*>(QStringLiteral("fileChangesBulkActions"));
    ASSERT_NE(bulk, nullptr);
    ASSERT_NE(bulk->menu(), nullptr);
    // The two file changes are 3 s apart and concern different files, so both count for the zoom
    // cues and for the notes.
    ASSERT_EQ(bulk->menu()->actions().size(), 2);
    EXPECT_EQ(bulk->menu()->actions()[0]->text(), QStringLiteral("Add 2 Zoom Cues to Timeline"));
    EXPECT_EQ(bulk->menu()->actions()[1]->text(), QStringLiteral("Add 2 Code Note Annotations"));
}

TEST_F(ActivityInspectorViewTests, AnAgentSliderDragIsOneUndoStep) {
    Tab tab(fixtures::makeEditorFixture().project);
    ASSERT_NE(tab.view.agentSessionCard(), nullptr);
    EXPECT_TRUE(showsText(tab.view.agentSessionCard(), "3 events"));
    KelvarSlider* slider = tab.view.agentClockOffsetSlider();
    const std::size_t undo = tab.store.undoStack().size();
    // The drag signals are emitted by hand around the value changes; the start and the end mark
    // what belongs to one undo step.
    emit slider->dragStarted();
    slider->setValueAsUser(1.02);
    slider->setValueAsUser(2.51);
    emit slider->dragEnded();
    // The offset lands on a step of the slider: 2.51 is stored as 2.5 and shown as "2.50".
    EXPECT_DOUBLE_EQ(tab.store.project().agentClockOffset, 2.5);
    EXPECT_TRUE(showsText(tab.view.agentSessionCard(), "2.50"));
    // Two values were set during the drag, yet the stack grows by one, and a single undo goes back
    // to 0, not to the value in between.
    EXPECT_EQ(tab.store.undoStack().size(), undo + 1);
    tab.store.undo();
    EXPECT_EQ(tab.store.project().agentClockOffset, 0);
}

}  // namespace activity_inspector_view_tests
}  // namespace vexelo

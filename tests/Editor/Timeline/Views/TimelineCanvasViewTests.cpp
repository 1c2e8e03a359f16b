/*
 * Runs a real canvas view over a fixture project and checks it through mouse, wheel, keyboard,
 * context menu and accessibility input. Input goes to the viewport or to a child widget, edits
 * land in the store, and the tests then read the store, the editor state, the pane's rows and the
 * child widgets. Layout and menus follow the store only after events are served, so most changes
 * are followed by processEvents() or a bounded wait. State written directly by a test needs
 * refresh() before the view shows it. Zooming starts an animated scroll, which has to end before a
 * test sets a scroll position of its own.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "EditorFixtures.h"
#include "TimelineViewsTestApplication.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Session/TimelineTimeConversions.h"
#include "Vexelo/Editor/Timeline/Views/TimelineCanvasView.h"
#include "Vexelo/Model/TimelineSessionDocument.h"
#include "Vexelo/Model/TimelineSessionWriter.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineLaneKinds.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {
namespace {

class TimelineCanvasViewTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ensureTimelineViewsTestApplication(); }

    void SetUp() override {
        fixture = fixtures::makeEditorFixture();
        store = std::make_unique<TimelineEditorStore>(fixture.project);
        // The callback only counts, which lets a test see that the view reported a state change.
        view = std::make_unique<TimelineCanvasView>(*store, state, [this] { ++stateChanges; });
        // 1,012 pt viewport: usable 1,008, lanes 1,008 wide at scale 1, 946 pt of time span.
        view->resize(1012, 420);
        view->show();
        QApplication::processEvents();
    }

    QWidget* canvas() const { return view->viewport(); }
    // Turns a time into a viewport point by taking the scroll offset off the canvas position. At
    // scale 1, 20 s cover 946 pt, about 47 pt per second, so rounding to a whole pixel costs at
    // most about 0.01 s. That is why playhead checks allow 0.05.
    QPoint at(double time, int y) const {
        return QPoint(
            int(std::round(view->pane().canvasX(time))) - view->horizontalScrollBar()->value(), y);
    }
    // Null means that the lane has no row at present. The pointer leads into the pane's current
    // rows, so look the row up again after anything that lays the canvas out anew.
    const TimelinePaneRow* row(const std::string& id) const {
        for (const TimelinePaneRow& r : view->pane().rows)
            if (r.track.id == id) return &r;
        return nullptr;
    }
    // A punch track with no punch yet, which no lane shows until the eye menu asks for it.
    void addHiddenEmptyPunchTrack() {
        // Edits a copy and sets it as a whole, so the store sees the new track and the emptied
        // segment list together.
        TimelineProject project = store->project();
        TimelineTrack punch;
        punch.id = "punch_3d";
        punch.kind = TimelineTrackKind::punch3D;
        punch.editable = true;
        project.tracks.push_back(punch);
        project.punch3DSegments.clear();
        store->setProject(project);
        QApplication::processEvents();
    }

    fixtures::EditorFixture fixture;
    TimelineEditorState state;
    std::unique_ptr<TimelineEditorStore> store;
    std::unique_ptr<TimelineCanvasView> view;
    int stateChanges = 0;
};

TEST_F(TimelineCanvasViewTest, ClicksAndDragsMoveThePlayheadOutsideTheHeaderColumn) {
    const double before = store->project().playhead;
    // x = 30 lies in the lane header column, where a click must not seek.
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, QPoint(30, 200));
    EXPECT_DOUBLE_EQ(store->project().playhead, before);

    QTest::mouseClick(canvas(), Qt::LeftButton, {}, at(15, 10));
    EXPECT_NEAR(store->project().playhead, 15, 0.05);
    // Seeking is not an edit and leaves no undo step.
    EXPECT_TRUE(store->undoStack().empty());

    QTest::mousePress(canvas(), Qt::LeftButton, {}, at(15, 200));
    QTest::mouseMove(canvas(), at(12, 200));
    // Time starts at 56 pt, so x = 1000 is (1000 - 56) / 946 * 20, about 19.96 s, which is within
    // the tolerance of the 20 s end.
    QTest::mouseMove(canvas(), QPoint(1000, 200));
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, QPoint(1000, 200));
    EXPECT_NEAR(store->project().playhead, 20, 0.05);

    // In the blade tool a click does not seek, so the playhead stays where the drag left it
    // instead of going to 5.
    state.interactionMode = TimelineInteractionMode::blade;
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, at(5, 200));
    EXPECT_NEAR(store->project().playhead, 20, 0.05);
}

TEST_F(TimelineCanvasViewTest, RowsFollowLaneOrderAndWidgetLanesSitOnTheirRows) {
    std::vector<std::string> ids;
    for (const TimelinePaneRow& r : view->pane().rows) ids.push_back(r.track.id);
    // Whatever the stored order: redactions under overlays, agent last. The cursor track has no
    // row: its lane is the strip along the screen lane.
    std::vector<std::string> expected = {"screen",    "zoom",          "overlays",   "redactions",
                                         "webcam",    "webcam_layout", "microphone", "music",
                                         "subtitles", "agent"};
    EXPECT_EQ(ids, expected);
    // With layouts off the layout track loses its row.
    TimelineProject off = store->project();
    off.webcamLayoutEnabled = false;
    // Reversing the stored tracks shows that the row order comes from the lane kinds and not from
    // the project's list.
    std::reverse(off.tracks.begin(), off.tracks.end());
    store->setProject(off);
    QApplication::processEvents();
    ids.clear();
    for (const TimelinePaneRow& r : view->pane().rows) ids.push_back(r.track.id);
    // Index 5 is "webcam_layout"; the remaining rows must keep their order.
    expected.erase(expected.begin() + 5);
    EXPECT_EQ(ids, expected);

    // Created without a parent: setLaneWidget() makes it a child of the viewport, which then owns
    // it.
    auto* lane = new QWidget;
    TimelineLaneScale given;
    view->setLaneWidget(TimelineTrackKind::agent, lane,
                        [&](const TimelineLaneScale& s) { given = s; });
    EXPECT_EQ(lane->parentWidget(), canvas());
    EXPECT_EQ(lane->geometry().top(), int(row("agent")->top));
    EXPECT_EQ(lane->height(), 38);
    // The lane is told the ruler's scale, inset included.
    EXPECT_DOUBLE_EQ(given.width, view->pane().contentWidth);
    EXPECT_DOUBLE_EQ(given.laneContentLeadingInset, TimelineEditorMetrics::laneContentLeadingInset);
    EXPECT_DOUBLE_EQ(given.duration, store->project().duration);

    // Zoomed in, scrolling moves the lane but the header stays at the left edge.
    store->setTimelineScale(4);
    // The scroll range follows the new scale once the canvas has laid itself out again.
    QScrollBar* bar = view->horizontalScrollBar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 0; }));
    // The zoom's own scroll must be over, or it would go on moving the bar after the value set
    // below.
    ASSERT_TRUE(waitForCanvasScrollToEnd(*view));
    // Capped at the range, because the bar would clamp a larger value and the lane would then not
    // sit at -offset.
    const int offset = std::min(300, bar->maximum());
    bar->setValue(offset);
    QApplication::processEvents();
    EXPECT_EQ(lane->x(), -offset);
    EXPECT_EQ(view->laneHeader("agent")->x(), 0);
    EXPECT_DOUBLE_EQ(view->interaction().scrollX, offset);
}

TEST_F(TimelineCanvasViewTest, HeadersHideLanesAndTheEyeMenuBringsThemBack) {
    ASSERT_TRUE(row("zoom"));
    EXPECT_FALSE(view->hiddenLanesButton()->isVisible());
    QWidget* header = view->laneHeader("zoom");
    ASSERT_TRUE(header);
    // Relies on the hide button being the first tool button found in this header. The overlays
    // header has to be searched by accessible name instead.
    auto* hide = header->findChild<QToolButton*>();
    ASSERT_TRUE(hide);
    EXPECT_FALSE(hide->accessibleName().isEmpty());
    QTest::mouseClick(hide, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(row("zoom"));
    // Hiding a lane is an edit of the project and can be undone, unlike a selection or a seek.
    EXPECT_EQ(store->undoStack().size(), 1u);
    ASSERT_TRUE(view->hiddenLanesButton()->isVisible());
    const QList<QAction*> items = view->hiddenLanesButton()->menu()->actions();
    ASSERT_EQ(items.size(), 1);
    // The menu names the lane in words.
    EXPECT_EQ(items[0]->text(), "Zoom");
    // Triggering the action directly takes the same path as choosing it, without opening the menu.
    items[0]->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(row("zoom"));
    EXPECT_FALSE(view->hiddenLanesButton()->isVisible());

    // The overlays chevron collapses the lane to one 20 pt row.
    QToolButton* chevron = nullptr;
    for (auto* b : view->laneHeader("overlays")->findChildren<QToolButton*>())
        if (b->accessibleName() == "Collapse lane") chevron = b;
    ASSERT_TRUE(chevron);
    EXPECT_EQ(chevron->toolTip(), "Collapse the overlays lane.");
    QTest::mouseClick(chevron, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(store->project().overlaysLaneCollapsed);
    EXPECT_DOUBLE_EQ(row("overlays")->height, 20);
}

// The ruler scrolls up with the lanes; its corner goes with it and leaves the header of the lane
// scrolled to the top uncovered.
TEST_F(TimelineCanvasViewTest, TheRulerCornerScrollsWithTheRuler) {
    // Low enough that the lanes no longer fit and the canvas can scroll vertically.
    view->resize(1012, 160);
    QScrollBar* bar = view->verticalScrollBar();
    // Waits for a range beyond 60 so that the value set below is not clamped.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 60; }));
    // The corner is reached through the eye button's parent, which works even while the button
    // itself is hidden.
    QWidget* corner = view->hiddenLanesButton()->parentWidget();
    EXPECT_EQ(corner->y(), 0);
    bar->setValue(60);
    QApplication::processEvents();
    EXPECT_EQ(corner->y(), -60);
    for (const TimelinePaneRow& r : view->pane().rows) {
        QWidget* header = view->laneHeader(r.track.id);
        // Headers wholly above or below the viewport are skipped, since only visible ones could be
        // covered.
        if (header->geometry().bottom() < 0 || header->y() >= view->viewport()->height()) continue;
        EXPECT_FALSE(corner->geometry().intersects(header->geometry())) << r.track.id;
    }
}

// A zoom scrolls to the playhead over a few frames; the user's own scroll in that time, by the
// wheel or the scroll bar, is where the lanes stay.
TEST_F(TimelineCanvasViewTest, TheUsersScrollWinsOverAScrollToThePlayheadUnderWay) {
    QScrollBar* bar = view->horizontalScrollBar();
    for (const bool byWheel : {true, false}) {
        // Each pass starts from the unzoomed canvas with no scroll running, so the second does not
        // inherit the first one's position.
        store->setTimelineScale(1);
        ASSERT_TRUE(waitForCanvasScrollToEnd(*view));
        // 0.6 of 20 s puts the playhead at 12 s, so the zoom has somewhere to scroll to.
        store->apply(TimelineEditOperation::SetPlayhead{store->project().duration * 0.6});
        // The zoom lays the canvas out and starts its scroll at once, before any event is served.
        store->setTimelineScale(byWheel ? 6 : 5);
        ASSERT_GT(bar->maximum(), 0);
        // Without a running scroll the final comparison would pass without testing anything.
        ASSERT_FALSE(scrollHasEnded(*view)) << "no scroll under way";
        if (byWheel) {
            // An angle delta of 120 is one notch of an ordinary wheel, here sideways. The pixel
            // delta is left empty, as such a wheel reports none.
            QWheelEvent wheel(QPointF(400, 60), view->viewport()->mapToGlobal(QPointF(400, 60)),
                              QPoint(), QPoint(-120, 0), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(view->viewport(), &wheel);
        } else {
            // triggerAction() emits actionTriggered as a user's action on the bar does. A plain
            // setValue() would not, and could not be told from the animation's own steps.
            bar->triggerAction(QAbstractSlider::SliderToMinimum);
        }
        // Read before any event is served, so it is the position the user's scroll produced. The
        // extra wait below gives a late animation frame the chance to show itself.
        const int left = bar->value();
        ASSERT_TRUE(waitForCanvasScrollToEnd(*view));
        QTest::qWait(50);
        EXPECT_EQ(bar->value(), left) << (byWheel ? "wheel" : "scroll bar");
    }
}

TEST_F(TimelineCanvasViewTest, TheHiddenPunchLaneIsShownFromTheEyeMenuBeforeItsFirstPunch) {
    addHiddenEmptyPunchTrack();
    EXPECT_FALSE(row("punch_3d"));
    ASSERT_TRUE(view->hiddenLanesButton()->isVisible());
    const QList<QAction*> items = view->hiddenLanesButton()->menu()->actions();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0]->text(), "3D Punch");
    items[0]->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(row("punch_3d"));
    EXPECT_GT(row("punch_3d")->height, 0);
    // Showing the lane adds no punch: an empty lane is shown by choice and not by content.
    EXPECT_TRUE(store->project().punch3DSegments.empty());
    EXPECT_FALSE(view->hiddenLanesButton()->isVisible());
}

// The open popup menu the application lists in the accessibility tree, as a screen reader walking
// down from the program meets it.
QAccessibleInterface* openMenuInAccessibilityTree() {
    // Qt lists open popups as children of the application's own interface. A null interface ends
    // the loop at once, and null is returned when no menu is open.
    QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
    for (int i = 0; app && i < app->childCount(); ++i)
        if (QAccessibleInterface* child = app->child(i);
            child && child->role() == QAccessible::PopupMenu)
            return child;
    return nullptr;
}

// Returns the first item whose accessible name matches exactly. A null menu gives null, so a
// failed lookup can be passed straight in.
QAccessibleInterface* accessibleItemNamed(QAccessibleInterface* menu, const QString& name) {
    for (int i = 0; menu && i < menu->childCount(); ++i)
        if (QAccessibleInterface* item = menu->child(i);
            item && item->text(QAccessible::Name) == name)
            return item;
    return nullptr;
}

// A screen reader finds the eye menu's items while the menu is open, and pressing one shows
// its lane.
TEST_F(TimelineCanvasViewTest, TheOpenEyeMenuIsInTheAccessibilityTree) {
    addHiddenEmptyPunchTrack();
    QToolButton* eye = view->hiddenLanesButton();
    ASSERT_TRUE(eye->isVisible());
    // Qt's accessibility cache owns the interface, so the test must not delete it.
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(eye);
    ASSERT_TRUE(button && button->actionInterface());
    EXPECT_EQ(button->text(QAccessible::Name), "Show hidden lanes");
    EXPECT_TRUE(button->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::showMenuAction()));
    EXPECT_FALSE(openMenuInAccessibilityTree()) << "a closed menu is not in the tree";

    // popup() returns at once, whereas exec() would block here until the menu closed.
    eye->menu()->popup(eye->mapToGlobal(QPoint(0, eye->height())));
    ASSERT_TRUE(eye->menu()->isVisible());
    QAccessibleInterface* menu = openMenuInAccessibilityTree();
    ASSERT_TRUE(menu);
    // Compares the underlying object, so some other popup in the tree cannot satisfy the check.
    EXPECT_EQ(menu->object(), eye->menu());
    QAccessibleInterface* item = accessibleItemNamed(menu, "3D Punch");
    ASSERT_TRUE(item && item->actionInterface());
    // Presses the item through the accessibility interface alone, with no mouse or key event.
    item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QApplication::processEvents();
    EXPECT_TRUE(row("punch_3d"));
    EXPECT_FALSE(eye->menu()->isVisible()) << "the press closes the menu as a click does";
    // Its header is named in words, not by the track's id.
    QStringList headers;
    for (QWidget* child : view->viewport()->findChildren<QWidget*>())
        if (child->accessibleName().endsWith(" lane header")) headers << child->accessibleName();
    EXPECT_TRUE(headers.contains("3D Punch lane header")) << headers.join(", ").toStdString();
    EXPECT_FALSE(headers.contains("punch_3d lane header"));
    // Does nothing after a successful press. If the press failed, it keeps the open popup from
    // taking the input of later tests.
    eye->menu()->close();
}

// The cursor-visibility strip has no row: the eye menu lists it while it shows nothing, the
// screen lane's header hides it, the clip menu makes its first segment, and a saved project
// keeps the choice.
TEST_F(TimelineCanvasViewTest, TheCursorStripIsShownFromTheEyeMenuBeforeItsFirstSegment) {
    TimelineProject project = store->project();
    // Track, segments and selected segment go together, so the selection does not name a segment
    // that is gone. This copy is used again below as the rebuilt project into which saved sessions
    // are loaded.
    project.tracks.erase(
        std::remove_if(project.tracks.begin(), project.tracks.end(),
                       [](const TimelineTrack& t) { return t.kind == TimelineTrackKind::cursor; }),
        project.tracks.end());
    project.cursorVisibilitySegments.clear();
    project.selectedCursorVisibilitySegmentID.reset();
    store->setProject(project);
    QApplication::processEvents();
    const auto menuTitles = [&] {
        QStringList titles;
        for (QAction* action : view->hiddenLanesButton()->menu()->actions())
            titles << action->text();
        return titles;
    };
    // The strip has no header, so its hide button sits on the screen lane's. Null means the strip
    // is not shown; the button is looked up afresh each time because headers can change with the
    // project.
    const auto stripButton = [&]() -> QToolButton* {
        for (auto* b : view->laneHeader("screen")->findChildren<QToolButton*>())
            if (b->accessibleName() == "Hide the Cursor Visibility strip") return b;
        return nullptr;
    };
    ASSERT_TRUE(view->hiddenLanesButton()->isVisible());
    EXPECT_EQ(menuTitles(), QStringList{"Cursor Visibility"});
    EXPECT_FALSE(stripButton());
    view->hiddenLanesButton()->menu()->actions()[0]->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(isCursorVisibilityStripShown(store->project()));
    EXPECT_FALSE(view->hiddenLanesButton()->isVisible());
    // The strip has no row of its own.
    EXPECT_FALSE(row("cursor"));

    // A right-click on the empty strip over a clip is the clip's menu, which makes the segment.
    QTimer::singleShot(0, [] {
        // Runs when events are next served, by which time the right-click sent below has put its
        // menu up. With no menu it does nothing, and the segment count below then fails.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* action : menu->actions())
            if (action->text() == "Hide Cursor In Clip") {
                // Making the action active and pressing Return chooses it as a keyboard user
                // would.
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        // Reached only if the item is missing; the popup must not stay open over the rest of the
        // test.
        menu->close();
    });
    // 4 s is inside the first screen clip, and 30 pt below the row's top is on the strip.
    const QPoint onStrip = at(4, int(row("screen")->top + 30));
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, onStrip, canvas()->mapToGlobal(onStrip));
    QApplication::sendEvent(canvas(), &menuEvent);
    QApplication::processEvents();
    ASSERT_EQ(store->project().cursorVisibilitySegments.size(), 1u);
    EXPECT_TRUE(store->project().cursorVisibilitySegments[0].hidesCursor);

    ASSERT_TRUE(stripButton());
    EXPECT_FALSE(stripButton()->toolTip().isEmpty());
    QTest::mouseClick(stripButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(isCursorVisibilityStripShown(store->project()));
    // Hiding the strip keeps its segment: visibility and content are separate.
    EXPECT_EQ(store->project().cursorVisibilitySegments.size(), 1u);
    EXPECT_EQ(menuTitles(), QStringList{"Cursor Visibility"});

    // Saved and opened again over a rebuilt project that has no strip track, it stays hidden.
    const TimelineSessionDocument saved = timelineSessionDocument(store->project());
    EXPECT_NE(std::find(saved.hiddenTrackIDs.begin(), saved.hiddenTrackIDs.end(), "cursor"),
              saved.hiddenTrackIDs.end());
    // Starts from the copy without a cursor track, so the hidden state can come only from the
    // saved document.
    TimelineProject reopened = project;
    applyTimelineSessionDocument(saved, reopened);
    EXPECT_FALSE(isCursorVisibilityStripShown(reopened));
    store->apply(TimelineEditOperation::ToggleTrackVisibility{"cursor"});
    TimelineProject shownAgain = project;
    applyTimelineSessionDocument(timelineSessionDocument(store->project()), shownAgain);
    // The saved document may bring the segment back. Clearing it leaves the saved choice as the
    // reason the strip counts as shown.
    shownAgain.cursorVisibilitySegments.clear();
    EXPECT_TRUE(isCursorVisibilityStripShown(shownAgain));
}

TEST_F(TimelineCanvasViewTest, AClipsContextMenuIsInTheAccessibilityTreeAndItsItemsWork) {
    const QPoint onClip = at(4, int(row("screen")->top + 20));
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, onClip, canvas()->mapToGlobal(onClip));
    // The menu does not block: control returns with it still open, so it can be examined here
    // without a timer.
    QApplication::sendEvent(canvas(), &menuEvent);
    QApplication::processEvents();
    auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(shown);
    QAccessibleInterface* menu = openMenuInAccessibilityTree();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->object(), shown);
    QAccessibleInterface* hold = accessibleItemNamed(menu, "Add Frame Hold…");
    ASSERT_TRUE(hold && hold->actionInterface());
    // An accessible rectangle is in screen coordinates, as is the geometry of a top-level menu, so
    // the two compare directly.
    EXPECT_TRUE(hold->rect().intersects(shown->geometry()));
    hold->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QApplication::processEvents();
    // The menu item edits nothing itself. It leaves a request in the editor state with the clip
    // and the time under the pointer.
    ASSERT_TRUE(state.frameHoldRequest);
    EXPECT_EQ(state.frameHoldRequest->clipID, fixture.screenClipA);
    EXPECT_NEAR(state.frameHoldRequest->time, 4, 0.05);
    EXPECT_FALSE(openMenuInAccessibilityTree()) << "the menu closed as under a click";
}

TEST_F(TimelineCanvasViewTest, FrameHoldPopoverAppliesOneHoldOrCancels) {
    // The screencast clip's menu asks for the hold at the time under the pointer.
    QTimer::singleShot(0, [] {
        QWidget* popup = QApplication::activePopupWidget();
        auto* menu = qobject_cast<QMenu*>(popup);
        if (!menu || menu->actions().isEmpty()) return;
        QAction* hold = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == "Add Frame Hold…") hold = action;
        // A fatal failure here leaves only this callback; the request check after the event then
        // stops the test.
        ASSERT_TRUE(hold);
        menu->setActiveAction(hold);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    const QPoint onClip = at(4, int(row("screen")->top + 20));
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, onClip, canvas()->mapToGlobal(onClip));
    QApplication::sendEvent(canvas(), &menuEvent);
    QApplication::processEvents();
    ASSERT_TRUE(state.frameHoldRequest);
    EXPECT_EQ(state.frameHoldRequest->clipID, fixture.screenClipA);
    EXPECT_NEAR(state.frameHoldRequest->time, 4, 0.05);
    EXPECT_EQ(state.frameHoldDurationText, "1.0");
    ASSERT_TRUE(view->frameHoldPopover()->isVisible());
    EXPECT_TRUE(view->frameHoldApplyButton()->isEnabled());

    view->frameHoldField()->clear();
    // Typed key by key so that validation runs as it does for a user. The trailing letter makes
    // the text invalid and disables Apply.
    QTest::keyClicks(view->frameHoldField(), "1.5s");
    EXPECT_FALSE(view->frameHoldApplyButton()->isEnabled());
    view->frameHoldField()->clear();
    // A comma is accepted as the decimal separator, so this reads as 1.5.
    QTest::keyClicks(view->frameHoldField(), "1,5");
    EXPECT_TRUE(view->frameHoldApplyButton()->isEnabled());
    QTest::keyClick(view->frameHoldField(), Qt::Key_Return);
    QApplication::processEvents();
    // The hold lengthens the project: 20 s plus 1.5 s.
    EXPECT_DOUBLE_EQ(store->project().duration, 21.5);
    EXPECT_FALSE(state.frameHoldRequest);
    EXPECT_EQ(state.selectedInspectorTab, InspectorTab::info);
    EXPECT_FALSE(view->frameHoldPopover()->isVisible());
    EXPECT_GT(stateChanges, 0);

    // A preset fills the field; Cancel drops the request and edits nothing.
    state.frameHoldRequest = FrameHoldRequest{Uuid::random(), fixture.screenClipB, "screen", 15};
    // The request was written straight into the state, so the view is told to take it up and open
    // the popover.
    view->refresh();
    QApplication::processEvents();
    QPushButton* cancel = nullptr;
    // The loop presses the "2" preset on its way to finding Cancel, so the field is already filled
    // when it ends.
    for (auto* b : view->frameHoldPopover()->findChildren<QPushButton*>()) {
        if (b->text() == "2") QTest::mouseClick(b, Qt::LeftButton);
        if (b->text() == "Cancel") cancel = b;
    }
    EXPECT_EQ(view->frameHoldField()->text(), "2");
    // Taken after the first hold was applied, so the check concerns only what Cancel does.
    const std::size_t undoSteps = store->undoStack().size();
    ASSERT_TRUE(cancel);
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_FALSE(state.frameHoldRequest);
    EXPECT_EQ(store->undoStack().size(), undoSteps);
    EXPECT_FALSE(view->frameHoldPopover()->isVisible());

    // A click elsewhere on the canvas dismisses a pending hold without seeking.
    state.frameHoldRequest = FrameHoldRequest{Uuid::random(), fixture.screenClipB, "screen", 15};
    view->refresh();
    const double playhead = store->project().playhead;
    // Without a pending hold this click would seek to 18. Here it only dismisses the hold, and the
    // playhead stays put.
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, at(18, 380));
    EXPECT_FALSE(state.frameHoldRequest);
    EXPECT_FALSE(view->frameHoldPopover()->isVisible());
    EXPECT_DOUBLE_EQ(store->project().playhead, playhead);
    EXPECT_EQ(store->undoStack().size(), undoSteps);
}

TEST_F(TimelineCanvasViewTest, PaintsPlayheadRulerAndClipsNotABlankCanvas) {
    store->apply(TimelineEditOperation::SetPlayhead{10});
    QApplication::processEvents();
    const QImage shot = view->grab().toImage();
    // Setting this environment variable to a path saves the picture for inspection; unset or
    // empty, nothing is written.
    if (const QByteArray out = qgetenv("VEXELO_TIMELINE_SCREENSHOT"); !out.isEmpty())
        shot.save(QString::fromLocal8Bit(out));
    const KelvarPalette& theme = kelvarTheme(view.get());
    // at() gives viewport coordinates while the picture is of the whole view, so these probes need
    // the viewport to begin at the view's top-left corner.
    const int playX = at(10, 0).x();
    const QColor playhead = shot.pixelColor(playX, 200);
    // Compared within 12 of 255 levels, so the line need not match the theme colour exactly.
    EXPECT_NEAR(playhead.red(), theme.timelinePlayhead.red(), 12);
    EXPECT_NEAR(playhead.green(), theme.timelinePlayhead.green(), 12);
    // A clip body on the screen row differs from the canvas behind it; the gap 8…10 does not.
    const int screenY = int(row("screen")->top + 20);
    EXPECT_NE(shot.pixelColor(at(4, 0).x(), screenY), theme.timelineCanvasBackground);
    // 9 s is the middle of the gap, well clear of both clips and of the playhead at 10.
    EXPECT_EQ(shot.pixelColor(at(9, 0).x() + 1, screenY), theme.timelineCanvasBackground);
    // Both edge fades darken an empty row beside the lane headers and at the trailing edge.
    ASSERT_TRUE(row("zoom"));
    const int emptyY = int(row("zoom")->top + 4);
    const int headers = int(TimelineEditorMetrics::laneHeaderWidth);
    EXPECT_NE(shot.pixelColor(headers + 1, emptyY), shot.pixelColor(headers + 20, emptyY));
    const int right = canvas()->width();
    EXPECT_NE(shot.pixelColor(right - 2, emptyY), shot.pixelColor(right - 20, emptyY));
}

TEST_F(TimelineCanvasViewTest, ScrollingStopsWhileAnItemIsDragged) {
    // Zoomed in so that there is a range to scroll; at scale 1 an unmoved bar would prove nothing.
    store->setTimelineScale(6);
    QApplication::processEvents();
    // Stands in for a drag under way. The view reads it on refresh() and locks the scroll bar.
    state.activeDragClipID = fixture.screenClipA;
    view->refresh();
    EXPECT_FALSE(view->horizontalScrollBar()->isEnabled());
    const int before = view->horizontalScrollBar()->value();
    QWheelEvent wheel(QPointF(500, 200), view->mapToGlobal(QPointF(500, 200)), QPoint(),
                      QPoint(-120, 0), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas(), &wheel);
    EXPECT_EQ(view->horizontalScrollBar()->value(), before);
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, QPoint(600, 200));
    // A click during the drag must not seek either, so the playhead is still the fixture's.
    EXPECT_DOUBLE_EQ(store->project().playhead, fixture.project.playhead);
    // Ending the drag must give scrolling back, which again takes a refresh().
    state.activeDragClipID.reset();
    view->refresh();
    EXPECT_TRUE(view->horizontalScrollBar()->isEnabled());
}

}  // namespace
}  // namespace vexelo

// The editor over the sample recording as a new user meets it: the keys that delete, the
// inspector's scroll as tabs change and items are added, and the lane list under the wheel.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "../../../Automation/Import/ImportPackageFixture.h"
#include "ShellJourneySupport.h"
#include "Vexelo/Automation/Import/SidecarResolver.h"
#include "Vexelo/Editor/Features/Annotations/Views/AddAnnotationCard.h"
#include "Vexelo/Editor/Inspector/InspectorFocus.h"
#include "Vexelo/Editor/Inspector/Views/InspectorFocusScroll.h"
#include "Vexelo/Editor/Session/InspectorTab.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Shell/Views/TimelineEditorView.h"
#include "Vexelo/Editor/Timeline/Views/TimelineCanvasView.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {
namespace editor_as_a_user_journey {

using Op = TimelineEditOperation;

class EditorAsAUser : public testing::Test {
protected:
    static void SetUpTestSuite() { shelljourney::ensureJourneyApplication(); }

    void SetUp() override {
        importtest::PackageFixture::fill(package);
        TimelineProject project = SidecarResolver::resolve(package.package(), nullptr);
        project.playhead = 1;
        store = std::make_unique<TimelineEditorStore>(project);
        view = std::make_unique<TimelineEditorView>(
            *store,
            TimelineEditorViewOptions{.initialSelectedInspectorTab = InspectorTab::annotations});
        view->resize(1400, 900);
        view->show();
        view->updateState([](TimelineEditorState& s) { s.isAssistantPanelOpen = false; });
        QApplication::processEvents();
        for (auto* area : view->findChildren<QScrollArea*>())
            if (area->accessibleName() == "Inspector content") inspector = area;
    }
    void TearDown() override { view.reset(); }

    void showTab(InspectorTab tab) {
        view->updateState([tab](TimelineEditorState& s) { s.selectedInspectorTab = tab; });
        QApplication::processEvents();
    }
    int inspectorOffset() const { return inspector->verticalScrollBar()->value(); }

    importtest::PackageFixture package;
    std::unique_ptr<TimelineEditorStore> store;
    std::unique_ptr<TimelineEditorView> view;
    QScrollArea* inspector = nullptr;
};

TEST_F(EditorAsAUser, DeleteAndBackspaceBothDeleteTheSelectedClip) {
    auto* canvas = view->timelineCanvas();
    ASSERT_TRUE(canvas);
    for (int key : {Qt::Key_Delete, Qt::Key_Backspace}) {
        SCOPED_TRACE(key == Qt::Key_Delete ? "Delete" : "Backspace");
        ASSERT_FALSE(store->project().trackClips.empty());
        const Uuid clip = store->project().trackClips.front().id;
        store->apply(Op::SelectTimelineItem{TimelineSelectionItem::clip(clip)});
        const std::size_t clips = store->project().trackClips.size();
        canvas->setFocus();
        QTest::keyClick(canvas, Qt::Key(key));
        EXPECT_EQ(store->project().trackClips.size(), clips - 1);
        store->undo();
        EXPECT_EQ(store->project().trackClips.size(), clips);
    }
}

// What the canvas shows of every lane (lanes, headers, their buttons) is named for a screen
// reader, the overlays lane too once an annotation gives it a row.
TEST_F(EditorAsAUser, EveryLaneTheCanvasShowsHasAName) {
    auto* canvas = qobject_cast<TimelineCanvasView*>(view->timelineCanvas());
    ASSERT_TRUE(canvas);
    auto* add = view->inspectorContent(InspectorTab::annotations)->findChild<AddAnnotationCard*>();
    ASSERT_TRUE(add);
    add->kindButton(AnnotationKindOption::titleCard)->click();
    QApplication::processEvents();
    int shown = 0;
    for (QObject* child : canvas->viewport()->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || !widget->isVisible()) continue;
        ++shown;
        EXPECT_FALSE(widget->accessibleName().isEmpty())
            << widget->metaObject()->className() << " at " << widget->y();
    }
    EXPECT_GT(shown, 6);
}

TEST_F(EditorAsAUser, EachTabOpensAtItsOwnTopOrWhereItWasLeft) {
    ASSERT_TRUE(inspector);
    showTab(InspectorTab::annotations);
    QScrollBar* bar = inspector->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 200) << "the Overlays tab is taller than the panel";
    bar->setValue(bar->maximum());
    const int left = bar->value();
    // Another tab opens at its top, not at this one's offset.
    showTab(InspectorTab::animation);
    EXPECT_EQ(inspectorOffset(), 0);
    bar->setValue(std::min(bar->maximum(), 40));
    const int animationLeft = bar->value();
    // And each comes back where it was left.
    showTab(InspectorTab::annotations);
    EXPECT_EQ(inspectorOffset(), left);
    showTab(InspectorTab::animation);
    EXPECT_EQ(inspectorOffset(), animationLeft);
}

TEST_F(EditorAsAUser, ANewAnnotationsCardsAreScrolledIntoView) {
    ASSERT_TRUE(inspector);
    showTab(InspectorTab::annotations);
    QWidget* page = view->inspectorContent(InspectorTab::annotations);
    ASSERT_TRUE(page);
    auto* add = page->findChild<AddAnnotationCard*>();
    ASSERT_TRUE(add);
    // The add buttons lie at the bottom of the tab: the panel is scrolled there to press one.
    inspector->verticalScrollBar()->setValue(inspector->verticalScrollBar()->maximum());
    const int atBottom = inspectorOffset();
    ASSERT_GT(atBottom, 0);
    add->kindButton(AnnotationKindOption::titleCard)->click();
    const auto added = store->project().selectedAnnotationID;
    ASSERT_TRUE(added);
    QTest::qWait(400);
    QWidget* card = findInspectorFocusWidget(
        *page, inspectorFocusKey(TimelineSelectionItem::annotation(*added)));
    ASSERT_TRUE(card);
    const int top = card->mapTo(inspector->viewport(), QPoint(0, 0)).y();
    EXPECT_LE(std::abs(top), 1) << top;
    EXPECT_LT(inspectorOffset(), atBottom);
}

TEST_F(EditorAsAUser, TheWheelScrollsTheLaneListAndCtrlWheelZooms) {
    auto* canvas = qobject_cast<TimelineCanvasView*>(view->timelineCanvas());
    ASSERT_TRUE(canvas);
    // Every lane shown: more than the pane holds at 1400 × 900.
    QScrollBar* lanes = canvas->verticalScrollBar();
    ASSERT_GT(lanes->maximum(), 0) << "lanes lie below the pane's edge";
    const int before = lanes->value();
    const QPoint over(canvas->viewport()->width() / 2, canvas->viewport()->height() / 2);
    // Sent to the viewport, where Qt hands a wheel the lanes leave alone (a sent event is not
    // passed up from a child as a real one is).
    QWidget* target = canvas->viewport();
    const QPoint local = over;
    QWheelEvent down(local, target->mapToGlobal(local), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &down);
    EXPECT_GE(lanes->value() - before, std::min(lanes->maximum() - before, 40))
        << "a notch of the wheel over a lane scrolls the lane list by about a lane";
    // Ctrl+wheel zooms in about the pointer: the time under it stays under it.
    auto wheel = [&](int degrees, QPoint at) {
        QWheelEvent zoom(at, canvas->viewport()->mapToGlobal(at), QPoint(), QPoint(0, degrees),
                         Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas->viewport(), &zoom);
        QApplication::processEvents();
    };
    const QPoint pointer(canvas->viewport()->width() * 3 / 4, 20);
    auto timeUnder = [&](QPoint at) {
        return canvas->pane().timeAtCanvasX(at.x() + canvas->horizontalScrollBar()->value());
    };
    const double underBefore = timeUnder(pointer);
    for (int i = 0; i < 4; ++i) wheel(240, pointer);
    EXPECT_GT(store->timelineScale(), 1.5);
    EXPECT_NEAR(timeUnder(pointer), underBefore, 0.05 * store->project().duration / 10);
    // Zooming out stops where the timeline fits.
    for (int i = 0; i < 10; ++i) wheel(-240, pointer);
    EXPECT_DOUBLE_EQ(store->timelineScale(), 1);
}

}  // namespace editor_as_a_user_journey
}  // namespace vexelo

namespace vexelo {
namespace editor_as_a_user_journey {

// Pictures of every tab at the two window sizes, for a person to look at; only when
// VEXELO_JOURNEY_SHOTS names a folder.
TEST_F(EditorAsAUser, ShotsOfEveryTab) {
    const QByteArray folder = qgetenv("VEXELO_JOURNEY_SHOTS");
    if (folder.isEmpty()) GTEST_SKIP() << "VEXELO_JOURNEY_SHOTS names no folder";
    // Themed as the application themes its editor windows, so that stock widgets read as a
    // user sees them.
    new KelvarThemeContainer(view.get(), KelvarThemeStore::shared());
    for (const QSize size : {QSize(1400, 900), QSize(1920, 1080)}) {
        view->resize(size);
        for (InspectorTab tab : allInspectorTabs()) {
            showTab(tab);
            QTest::qWait(250);
            const std::string_view title = inspectorTabTitle(tab);
            const QString name = QString::fromUtf8(folder) + "/" + QString::number(size.width()) +
                                 "-" + QString::fromUtf8(title.data(), int(title.size())) + ".png";
            EXPECT_TRUE(view->grab().save(name)) << name.toStdString();
        }
    }
}

}  // namespace editor_as_a_user_journey
}  // namespace vexelo

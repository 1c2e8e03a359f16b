#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "EditorFixtures.h"
#include "TimelineViewsTestApplication.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Timeline/Views/TimelineCanvasView.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {
namespace canvas_music_tests {
namespace {

// The fixture's 20 s project with music chosen and exported from 4 s: an 8 s file plays at
// 4, 12 and 20.
class TimelineCanvasMusicTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ensureTimelineViewsTestApplication(); }

    void SetUp() override {
        fixture = fixtures::makeEditorFixture();
        fixture.project.inPoint = 4;
        fixture.project.backgroundMusicSelection.trackID = "lofi-dusk";
        store = std::make_unique<TimelineEditorStore>(fixture.project);
        view = std::make_unique<TimelineCanvasView>(*store, state, [] {});
        // As the Audio feature answers: the chosen track, while one is chosen.
        view->setMusicLane([this]() -> std::optional<TimelineMusicLaneSource> {
            if (!store->project().backgroundMusicSelection.trackID) return std::nullopt;
            return TimelineMusicLaneSource{"Dusk Tape", "Vexelo", 8.0};
        });
        view->resize(1012, 420);
        view->show();
        QApplication::processEvents();
    }

    QWidget* canvas() const { return view->viewport(); }
    int scrollX() const { return view->horizontalScrollBar()->value(); }
    // A point on the music row at `time`, in viewport coordinates.
    QPoint onMusic(double time) const {
        const TimelinePaneMusicRow& row = *view->pane().musicRow;
        return {int(std::round(view->pane().canvasX(time))) - scrollX(),
                int(row.top + row.height / 2) - view->verticalScrollBar()->value()};
    }
    const TimelinePaneRow* row(const std::string& id) const {
        for (const TimelinePaneRow& r : view->pane().rows)
            if (r.track.id == id) return &r;
        return nullptr;
    }

    fixtures::EditorFixture fixture;
    TimelineEditorState state;
    std::unique_ptr<TimelineEditorStore> store;
    std::unique_ptr<TimelineCanvasView> view;
};

TEST_F(TimelineCanvasMusicTest, BarLiesAtItsSpanForTheZoomAndGoesWithTheMusic) {
    ASSERT_TRUE(view->pane().musicRow);
    const TimelinePaneMusicRow& music = *view->pane().musicRow;
    // Below the last audio lane, above the subtitles.
    EXPECT_DOUBLE_EQ(music.top, row("music")->top + row("music")->height + 4);
    EXPECT_DOUBLE_EQ(row("subtitles")->top, music.top + music.height + 4);

    // The pane is the viewport plus 8, less the 12 pt margin, times the scale. The lanes' time
    // runs from 56 pt in to 6 pt before their right end, as the ruler's does.
    for (double scale : {1.0, 3.0}) {
        SCOPED_TRACE(scale);
        store->setTimelineScale(scale);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->pane().clampedScale == scale; }));
        view->horizontalScrollBar()->setValue(0);
        QApplication::processEvents();
        const int viewportWidth = canvas()->width();
        const double width = (viewportWidth + 8 - 12) * scale;
        const double x4 = 56 + 4.0 / 20 * (width - 56 - 6);
        QWidget* bar = view->musicLaneBar();
        ASSERT_TRUE(bar);
        EXPECT_TRUE(bar->isVisible());
        EXPECT_NEAR(bar->geometry().left(), x4, 1);
        EXPECT_NEAR(bar->geometry().right() + 1, std::min(width - 6, double(viewportWidth)), 1);
        EXPECT_TRUE(bar->accessibleName().startsWith("Background music: Dusk Tape by Vexelo"));

        // Painted there: the row's colour changes where the music starts.
        const QImage shot = canvas()->grab().toImage();
        const int y = onMusic(0).y();
        EXPECT_NE(shot.pixelColor(int(x4) + 20, y), shot.pixelColor(int(x4) - 20, y));
    }

    // Removing the music removes its row and header; one undo brings both back.
    store->apply(TimelineEditOperation::SetBackgroundMusicTrack{std::nullopt});
    QApplication::processEvents();
    EXPECT_FALSE(view->pane().musicRow);
    EXPECT_FALSE(view->musicLaneBar());
    EXPECT_FALSE(view->musicLaneHeader());
    EXPECT_DOUBLE_EQ(row("subtitles")->top, music.top);
    store->undo();
    QApplication::processEvents();
    ASSERT_TRUE(view->pane().musicRow);
    EXPECT_TRUE(view->musicLaneBar()->isVisible());
    EXPECT_TRUE(view->musicLaneHeader()->isVisible());
}

// Clicks and drags on the row touch no item: they seek as the empty canvas does, and a click on
// the bar shows the Audio tab.
TEST_F(TimelineCanvasMusicTest, ClicksAndDragsOnTheRowSelectNothingAndMoveNothing) {
    // Select the microphone clip by clicking it.
    const TimelinePaneRow& mic = *row("microphone");
    QTest::mouseClick(canvas(), Qt::LeftButton, {},
                      QPoint(int(view->pane().canvasX(10)), int(mic.top + mic.height / 2)));
    const TimelineSelectionSet selected = store->project().selectedTimelineItems;
    ASSERT_EQ(selected.size(), 1u);
    ASSERT_EQ(state.selectedInspectorTab, InspectorTab::audio);
    state.selectedInspectorTab = InspectorTab::background;
    const std::size_t steps = store->undoStack().size();
    const TimelineProject before = store->project();

    // A click on the bar; with Shift (a range from the selected clip) and with Ctrl too.
    for (Qt::KeyboardModifiers modifiers :
         {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier),
          Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        state.selectedInspectorTab = InspectorTab::background;
        QTest::mouseClick(canvas(), Qt::LeftButton, modifiers, onMusic(15));
        EXPECT_EQ(store->project().selectedTimelineItems, selected);
        EXPECT_EQ(state.selectedInspectorTab, InspectorTab::audio);
        EXPECT_NEAR(store->project().playhead, 15, 0.05);
    }
    // Before the in point the row is empty: a click there seeks and selects no gap.
    state.selectedInspectorTab = InspectorTab::background;
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, onMusic(2));
    EXPECT_EQ(store->project().selectedTimelineItems, selected);
    EXPECT_EQ(state.selectedInspectorTab, InspectorTab::background);
    EXPECT_NEAR(store->project().playhead, 2, 0.05);

    // A drag along the bar scrubs; no clip moves.
    QTest::mousePress(canvas(), Qt::LeftButton, {}, onMusic(6));
    QTest::mouseMove(canvas(), onMusic(9));
    QTest::mouseMove(canvas(), onMusic(12));
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, onMusic(12));
    EXPECT_NEAR(store->project().playhead, 12, 0.05);
    EXPECT_EQ(store->undoStack().size(), steps);
    EXPECT_EQ(store->project().trackClips, before.trackClips);
    EXPECT_EQ(store->project().selectedTimelineItems, selected);

    // In the blade tool a click on the bar cuts nothing.
    state.interactionMode = TimelineInteractionMode::blade;
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, onMusic(15));
    EXPECT_EQ(store->project().trackClips, before.trackClips);
    EXPECT_EQ(store->undoStack().size(), steps);
}

TEST_F(TimelineCanvasMusicTest, TheHeaderHasNoEyeAndHidingLanesLeavesTheMusic) {
    QWidget* header = view->musicLaneHeader();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->accessibleName(), "Background Music lane header");
    EXPECT_EQ(header->geometry().top(),
              int(view->pane().musicRow->top) - view->verticalScrollBar()->value());
    // Nothing on it takes the keyboard or hides the row.
    EXPECT_TRUE(header->findChildren<QWidget*>().isEmpty());
    EXPECT_EQ(header->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(view->musicLaneBar()->focusPolicy(), Qt::NoFocus);

    // Both audio lanes hidden: the eye menu lists them and not the music, which stays.
    for (const char* id : {"microphone", "music"}) {
        QWidget* audioHeader = view->laneHeader(id);
        ASSERT_TRUE(audioHeader);
        QTest::mouseClick(audioHeader->findChild<QToolButton*>(), Qt::LeftButton);
        QApplication::processEvents();
    }
    QStringList listed;
    for (QAction* action : view->hiddenLanesButton()->menu()->actions()) listed << action->text();
    EXPECT_EQ(listed, (QStringList{"Microphone", "Music"}));
    ASSERT_TRUE(view->pane().musicRow);
    EXPECT_TRUE(view->musicLaneHeader()->isVisible());
}

}  // namespace
}  // namespace canvas_music_tests
}  // namespace vexelo

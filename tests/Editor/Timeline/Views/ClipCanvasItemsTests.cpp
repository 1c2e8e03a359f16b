/*
 * Drives the timeline canvas with mouse events and context menus on its viewport, then checks what
 * reached the store's project, the shared editor state and the painted pixels. SetUp builds a new
 * project, store and view for a test, and the view works on that store and on the fixture's state
 * object. Times and track ids become viewport points through the pane's own geometry, so the
 * points follow the layout and the scroll position. Actions that change clips are checked by
 * reading the project again, while hover and request results are read from the state.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <memory>

#include "EditorFixtures.h"
#include "TimelineViewsTestApplication.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Timeline/Views/TimelineCanvasView.h"
#include "Vexelo/Editor/Timeline/Views/TimelineNativeContextMenu.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace clip_canvas_items_tests {

// The canvas's clips as a hand reaches them: the right-click menu, the blade, the waveform.
class ClipCanvasItemsTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ensureTimelineViewsTestApplication(); }

    // The canvas is sized, shown and given one round of events before a test asks for row
    // positions, since row() and at() read the pane as it is at that moment.
    void SetUp() override {
        fixture = fixtures::makeEditorFixture();
        store = std::make_unique<TimelineEditorStore>(fixture.project);
        view = std::make_unique<TimelineCanvasView>(*store, state, [] {});
        // The callback only counts, so a test can tell how many times the view asked for a save.
        view->setPersist([this] { ++persisted; });
        view->resize(1012, 520);
        view->show();
        QApplication::processEvents();
    }

    QWidget* canvas() const { return view->viewport(); }
    // The reference points into the view's pane, so fetch the row again after anything that may
    // lay the canvas out anew. An unknown id throws, which fails the test at once instead of
    // yielding a wrong point.
    const TimelinePaneRow& row(const std::string& id) const {
        for (const TimelinePaneRow& r : view->pane().rows)
            if (r.track.id == id) return r;
        throw std::runtime_error("no row " + id);
    }
    // Pane geometry is in content coordinates; taking off both scroll values gives viewport
    // coordinates. The y is the row's middle plus dy, so a positive dy lies lower. Whole pixels
    // cannot hold a time exactly, which is why times read back from a click are compared with a
    // tolerance.
    QPoint at(double time, const std::string& trackID, double dy = 0) const {
        const TimelinePaneRow& r = row(trackID);
        return {int(std::round(view->pane().canvasX(time))) - view->horizontalScrollBar()->value(),
                int(r.top + r.height / 2 + dy) - view->verticalScrollBar()->value()};
    }
    // Clips come in the project's stored order, and the checks by index rely on it. The pointers
    // lead into the store's project, so call this again after an edit or an undo instead of
    // holding on to an older result.
    std::vector<const TimelineTrackClip*> clipsOn(const std::string& trackID) const {
        std::vector<const TimelineTrackClip*> out;
        for (const TimelineTrackClip& c : store->project().trackClips)
            if (c.trackID == trackID) out.push_back(&c);
        return out;
    }
    // The caller owns the menu, and the result is null where the canvas offers none.
    std::unique_ptr<TimelineNativeMenu> menuAt(QPoint point) const {
        return std::unique_ptr<TimelineNativeMenu>(timelineNativeContextMenuAt(canvas(), point));
    }
    // Searches depth first: an action is compared by its exact text before its submenu is entered,
    // and the first match wins. That is how "1x" and "2x" are found although they are not among
    // the menu's top-level titles. Null means no action has that title.
    static QAction* actionTitled(QMenu& menu, const QString& title) {
        for (QAction* action : menu.actions()) {
            if (action->text() == title) return action;
            if (action->menu())
                if (QAction* inner = actionTitled(*action->menu(), title)) return inner;
        }
        return nullptr;
    }
    // Lists the top level alone, with "-" for a separator, so one comparison fixes the order and
    // grouping of the entries. A submenu appears as its own title.
    static QStringList titles(const QMenu& menu) {
        QStringList out;
        for (QAction* action : menu.actions())
            out << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return out;
    }
    // A move with no button held, sent even where the pointer already is.
    void hover(QPoint point) const {
        QMouseEvent move(QEvent::MouseMove, point, canvas()->mapToGlobal(point), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(canvas(), &move);
    }
    // Calls the canvas's painting directly on an image of the viewport's size, so the result does
    // not wait for a paint event.
    QImage grab() const {
        QImage frame(canvas()->size(), QImage::Format_ARGB32_Premultiplied);
        QPainter p(&frame);
        view->paintCanvas(p, frame.rect());
        return frame;
    }

    fixtures::EditorFixture fixture;
    TimelineEditorState state;
    std::unique_ptr<TimelineEditorStore> store;
    // Declared after the state and the store it was built on, so it is destroyed before them.
    std::unique_ptr<TimelineCanvasView> view;
    int persisted = 0;
};

TEST_F(ClipCanvasItemsTest, SplitHereFromTheMenuCutsAtThePlayheadAndUndoJoinsAgain) {
    // The playhead is at 6; the right-click is at 2 on clip A (0…8).
    auto menu = menuAt(at(2, "screen"));
    ASSERT_TRUE(menu);
    EXPECT_EQ(titles(*menu),
              (QStringList{"Split Here", "Duplicate", "Set Project End to Segment End", "Speed",
                           "-", "Hide Cursor In Clip", "Add 3D Punch at Playhead",
                           "Add Frame Hold…", "-", "Delete", "Ripple Delete"}));
    EXPECT_TRUE(store->project().selectedTimelineItems.empty()) << "opening selects nothing";
    // The cut falls at the playhead, not under the pointer: clip A, 0…8, becomes 0…6 and 6…8,
    // which with clip B makes three clips.
    actionTitled(*menu, "Split Here")->trigger();
    const auto screen = clipsOn("screen");
    ASSERT_EQ(screen.size(), 3u);
    EXPECT_EQ(screen[0]->end, 6);
    EXPECT_EQ(screen[1]->start, 6);
    // One undo is enough to bring back the two clips, with A ending at 8 again.
    store->undo();
    ASSERT_EQ(clipsOn("screen").size(), 2u);
    EXPECT_EQ(clipsOn("screen")[0]->end, 8);

    // Off the clips, on the gap 8…10, the menu is the gap's.
    auto gap = menuAt(at(9, "screen"));
    ASSERT_TRUE(gap);
    EXPECT_EQ(titles(*gap), QStringList{"Ripple Delete Gap"});
}

TEST_F(ClipCanvasItemsTest, MenuActionsReachTheStoreAndTheState) {
    auto webcam = menuAt(at(5, "webcam"));
    ASSERT_TRUE(webcam);
    // The webcam clip's menu has no cursor, 3D punch or frame hold entries, unlike that of a
    // screen clip.
    EXPECT_EQ(titles(*webcam),
              (QStringList{"Split Here", "Duplicate", "Set Project End to Segment End", "Speed",
                           "-", "Delete", "Ripple Delete"}));
    // The tick stands at the clip's present speed, before 2x is chosen.
    QAction* one = actionTitled(*webcam, "1x");
    ASSERT_TRUE(one);
    EXPECT_TRUE(one->isChecked());
    actionTitled(*webcam, "2x")->trigger();
    EXPECT_EQ(clipsOn("webcam")[0]->speed, 2);

    // The click at 15 is on clip B, 10…20, so the project's end becomes 20.
    auto screen = menuAt(at(15, "screen"));
    actionTitled(*screen, "Set Project End to Segment End")->trigger();
    EXPECT_EQ(store->project().duration, 20);
    EXPECT_EQ(persisted, 1) << "the new end is saved at once";

    // A frame hold takes the time under the pointer, 3, where Split Here took the playhead.
    // Choosing it leaves a request in the state, naming the clip and the time, and the popover
    // shows for it.
    auto hold = menuAt(at(3, "screen"));
    actionTitled(*hold, "Add Frame Hold…")->trigger();
    ASSERT_TRUE(state.frameHoldRequest);
    EXPECT_EQ(state.frameHoldRequest->clipID, fixture.screenClipA);
    EXPECT_NEAR(state.frameHoldRequest->time, 3, 0.05);
    EXPECT_TRUE(view->frameHoldPopover()->isVisible());
}

TEST_F(ClipCanvasItemsTest, TheBladeCutsTheClipUnderItAndOnlyThere) {
    state.interactionMode = TimelineInteractionMode::blade;
    state.splitScope = TimelineSplitScope::selected;
    const double playhead = store->project().playhead;
    // Moving first fills in the preview, so its time, its verdict and the cursor can be checked
    // before the click changes the clips.
    QTest::mouseMove(canvas(), at(15, "screen"));
    EXPECT_TRUE(state.cutPreviewIsOverTimelineItem);
    EXPECT_EQ(canvas()->cursor().shape(), Qt::CrossCursor);
    ASSERT_TRUE(state.cutPreviewTime);
    EXPECT_NEAR(*state.cutPreviewTime, 15, 0.05);
    EXPECT_EQ(state.cutPreviewIsAllowed, true);
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, at(15, "screen"));
    // Clip B, 10…20, is cut at 15. In stored order the screen track now holds 0…8, 10…15 and
    // 15…20, so index 1 is the left half.
    auto screen = clipsOn("screen");
    ASSERT_EQ(screen.size(), 3u);
    EXPECT_NEAR(screen[1]->end, 15, 0.05);
    EXPECT_EQ(clipsOn("microphone").size(), 1u) << "scope selected cuts the clip under it";
    EXPECT_EQ(store->project().playhead, playhead) << "the cut does not also seek";
    EXPECT_EQ(store->undoStack().size(), 1u);

    // Next to a clip's start the preview refuses and a click cuts nothing.
    QTest::mouseMove(canvas(), at(10.1, "screen"));
    EXPECT_EQ(state.cutPreviewIsAllowed, false);
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, at(10.1, "screen"));
    EXPECT_EQ(clipsOn("screen").size(), 3u);

    // Leaving the clips hands the preview back to the canvas.
    QTest::mouseMove(canvas(), at(9, "screen"));
    EXPECT_FALSE(state.cutPreviewIsOverTimelineItem);
    // Leaving the canvas from over a clip ends the clip's preview too.
    QTest::mouseMove(canvas(), at(15, "screen"));
    ASSERT_TRUE(state.cutPreviewIsOverTimelineItem);
    // QTest has no call for leaving a widget, so the event is sent by hand. All three preview
    // fields must be reset, or a cut mark would outlive the pointer.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(canvas(), &leave);
    EXPECT_FALSE(state.cutPreviewIsOverTimelineItem);
    EXPECT_FALSE(state.cutPreviewTime);
    EXPECT_FALSE(state.cutPreviewIsAllowed);

    // Scope all cuts every clip there.
    state.splitScope = TimelineSplitScope::all;
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, at(4, "webcam"));
    EXPECT_EQ(clipsOn("webcam").size(), 2u);
    EXPECT_EQ(clipsOn("microphone").size(), 2u);
    EXPECT_EQ(clipsOn("screen").size(), 4u);
}

TEST_F(ClipCanvasItemsTest, TheHandOffersToMoveAClipAndTheBladeRefusesShortOnes) {
    hover(at(15, "screen"));
    EXPECT_EQ(canvas()->cursor().shape(), Qt::OpenHandCursor);
    hover(at(9, "screen"));
    EXPECT_EQ(canvas()->cursor().shape(), Qt::ArrowCursor) << "over the gap";
    // A clip 0.4 s long cannot be cut anywhere.
    store->apply(TimelineEditOperation::SetClipRange{fixture.screenClipB, 10, 10.4, false,
                                                     TimelineClipEditMode::trimEnd});
    state.interactionMode = TimelineInteractionMode::blade;
    // This is the clip's middle, where a cut would leave 0.2 s on both sides. A refusal here means
    // that no other point could leave a longer shorter piece.
    hover(at(10.2, "screen"));
    EXPECT_EQ(canvas()->cursor().shape(), Qt::ForbiddenCursor);
}

TEST_F(ClipCanvasItemsTest, AudioClipsDrawTheirWaveformOnceItHasLoaded) {
    const TimelinePaneRow& mic = row("microphone");
    // Below the label's band, where the body is one gradient along the row without a waveform.
    const int y = int(mic.top + mic.height - 5) - view->verticalScrollBar()->value();
    // Samples one pixel each quarter second from 11 up to but not including 19, which gives 32
    // colours along a single line of the microphone row.
    auto band = [&](const QImage& image) {
        std::vector<QRgb> pixels;
        for (double t = 11; t < 19; t += 0.25)
            pixels.push_back(image.pixel(at(t, "microphone").x(), y));
        return pixels;
    };
    const QImage unloaded = grab();
    const std::vector<QRgb> before = band(unloaded);
    // Ten peaks a second over 20 s make the 200 values, all at full height, so the bars are tall
    // enough to reach the sampled line.
    AudioWaveformData waveform;
    waveform.sampleRate = 10;
    waveform.duration = 20;
    waveform.peaks.assign(200, 1.0f);
    store->mergeAudioWaveforms({{"microphone", waveform}});
    const QImage loaded = grab();
    const std::vector<QRgb> after = band(loaded);
    int changed = 0;
    // A comparison counts as 0 or 1. More than 16 of the 32 samples must change; the others may
    // fall between bars.
    for (std::size_t i = 0; i < before.size(); ++i) changed += before[i] != after[i];
    EXPECT_GT(changed, int(before.size() / 2)) << "the bars reach the lane's lower part";
    // The music clip's waveform is filed under its media path: none loaded, none drawn.
    const int musicY =
        int(row("music").top + row("music").height - 5) - view->verticalScrollBar()->value();
    for (double t : {3.0, 4.5, 5.5})
        EXPECT_EQ(unloaded.pixel(at(t, "music").x(), musicY),
                  loaded.pixel(at(t, "music").x(), musicY))
            << t;
}

TEST_F(ClipCanvasItemsTest, ATakeUnderReviewIsDrawnPendingInPlaceOfTheEmptyLaneButton) {
    // The voice-over track has to be in the project before the store is built from it, so this
    // test makes its own store and view in place of those from SetUp.
    TimelineProject project = fixture.project;
    TimelineTrack voiceover;
    voiceover.id = "vuz_audio";
    voiceover.kind = TimelineTrackKind::audio;
    voiceover.isVisible = true;
    voiceover.hasContent = true;
    project.tracks.push_back(voiceover);
    store = std::make_unique<TimelineEditorStore>(project);
    view = std::make_unique<TimelineCanvasView>(*store, state, [] {});
    view->setAddVoiceoverAction([] {});
    view->resize(1012, 620);
    view->show();
    QApplication::processEvents();
    ASSERT_TRUE(view->addVoiceoverButton("vuz_audio")) << "an empty voice-over lane offers it";
    const QImage empty = grab();

    TimelineVuzReviewTake take;
    take.start = 11;
    take.duration = 6;
    take.audioClipID = fixtures::fixtureID(93);
    state.vuzReviewTake = take;
    state.vuzPhase.kind = TimelineVuzPhase::Kind::review;
    // The take and the phase were written straight into the state, and the view is told to catch
    // up before its buttons and pixels are read.
    view->refresh();
    EXPECT_FALSE(view->addVoiceoverButton("vuz_audio"));
    const QImage pending = grab();
    // The line is 12 below the row's middle. The take covers 11…17, so the pixel at 14 must change
    // and the one at 19 must not.
    const int y = at(14, "vuz_audio", 12).y();
    EXPECT_NE(empty.pixel(at(14, "vuz_audio").x(), y), pending.pixel(at(14, "vuz_audio").x(), y));
    EXPECT_EQ(empty.pixel(at(19, "vuz_audio").x(), y), pending.pixel(at(19, "vuz_audio").x(), y))
        << "nothing after the take's end";
    EXPECT_TRUE(clipsOn("vuz_audio").empty()) << "the take is not on the timeline yet";
    auto menu = menuAt(at(14, "vuz_audio"));
    EXPECT_FALSE(menu) << "a pending take takes no input";
}

}  // namespace clip_canvas_items_tests
}  // namespace vexelo

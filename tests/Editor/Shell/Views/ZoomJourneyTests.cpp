/*
 * Follows a zoom through the running editor: real mouse events on the zoom lane and the Zoom tab
 * change the store's project, and the tests read the result back from that project, from the
 * view's state and from pixels. The fixture opens the sample recording without zooms, so each
 * segment in a test was made by that test. Pictures are judged by mean difference, the preview and
 * the exported movie against frames composed directly from the project, with and without the zoom.
 * Edits are followed by processEvents or a wait for the preview, since widgets and pictures may
 * lag behind the store.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <cmath>

#include "../../../Automation/Import/ImportPackageFixture.h"
#include "ShellJourneySupport.h"
#include "Vexelo/Automation/Import/SidecarResolver.h"
#include "Vexelo/Editor/Features/Zoom/Views/ZoomInspectorView.h"
#include "Vexelo/Editor/Features/Zoom/Views/ZoomLaneView.h"
#include "Vexelo/Editor/Features/Zoom/ZoomInspector.h"
#include "Vexelo/Editor/Inspector/InspectorFocus.h"
#include "Vexelo/Editor/Preview/Views/PreviewCanvasView.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Shell/Views/TimelineEditorView.h"
#include "Vexelo/Editor/Timeline/Views/TimelineCanvasView.h"
#include "Vexelo/Editor/Timeline/Views/TimelineNativeContextMenu.h"
#include "Vexelo/Export/Pipeline/TimelineExporter.h"
#include "Vexelo/Export/Pipeline/TimelineFrameComposer.h"
#include "Vexelo/Export/Setup/ExportOutputSize.h"
#include "Vexelo/Model/TimelineExportSettings.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Rendering/Frames/AssetFrameProvider.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarSlider.h"

namespace vexelo {
namespace zoom_journey {

using Op = TimelineEditOperation;

using shelljourney::imageOf;

// The whole pictures, of one size.
double meanPictureDifference(const QImage& a, const QImage& b) {
    // Pictures of unlike size get the largest 8-bit value, which fails every "same picture" limit
    // here instead of comparing mismatched rows.
    if (a.size() != b.size()) return 255;
    return shelljourney::meanBlockDifference(a, b, 0, a.height());
}

// sendEvent delivers before it returns, so the event can live on the stack and a test sees its
// effect at once.
void sendMouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButton button,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // A release reports no button held, while a press and a move report theirs; a drag handler
    // that looks at the held buttons depends on this.
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::MouseButtons(Qt::NoButton) : button;
    QMouseEvent event(type, at, at, widget->mapToGlobal(at), button, held, modifiers);
    QApplication::sendEvent(widget, &event);
}

// A press, a few moves and a release: a drag by `dx` points.
void dragWidget(QWidget* widget, QPointF from, double dx) {
    // The moves go in sixths: a dx of 60 visits 10, 20 and so on up to 60, and the release lands
    // where the last move did. Queued updates then run before the caller measures again.
    sendMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int i = 1; i <= 6; ++i)
        sendMouse(widget, QEvent::MouseMove, from + QPointF(dx * i / 6, 0), Qt::LeftButton);
    sendMouse(widget, QEvent::MouseButtonRelease, from + QPointF(dx, 0), Qt::LeftButton);
    QApplication::processEvents();
}

void clickWidget(QWidget* widget, QPointF at) {
    sendMouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton);
    QApplication::processEvents();
}

// Searches depth first and returns the first action whose text matches exactly, an action's own
// text being tried before its submenu. A submenu without a match does not end the search; null
// means the title is nowhere in the tree.
QAction* menuActionTitled(QMenu& menu, const QString& title) {
    for (QAction* action : menu.actions()) {
        if (action->text() == title) return action;
        if (action->menu())
            if (QAction* inner = menuActionTitled(*action->menu(), title)) return inner;
    }
    return nullptr;
}

// The editor over the sample recording with an empty zoom lane, as a user meets it: a zoom
// made on the lane and in the Zoom tab shows in the preview as the export draws it.
class ZoomJourney : public testing::Test {
protected:
    static void SetUpTestSuite() { shelljourney::ensureJourneyApplication(); }

    void SetUp() override {
        importtest::PackageFixture::fill(package);
        TimelineProject project = SidecarResolver::resolve(package.package(), nullptr);
        project.zoomSegments = {};
        // The selection is cleared along with the segments, as its id would otherwise name a
        // segment that is gone.
        project.selectedZoomSegmentID.reset();
        project.playhead = 0;
        store = std::make_unique<TimelineEditorStore>(project);
        view = std::make_unique<TimelineEditorView>(
            *store, TimelineEditorViewOptions{.initialSelectedInspectorTab = InspectorTab::zoom});
        view->resize(1500, 970);
        view->show();
        // Done before the events are processed, so the lane widths the tests measure belong to the
        // layout with this panel closed.
        view->updateState([](TimelineEditorState& s) { s.isAssistantPanelOpen = false; });
        QApplication::processEvents();
        // A canvas of another type gives null here and leaves zoomLane null too; the tests assert
        // these pointers before using them.
        canvas = qobject_cast<TimelineCanvasView*>(view->timelineCanvas());
        preview = static_cast<PreviewCanvasView*>(view->previewPane());
        if (canvas) zoomLane = canvas->findChild<ZoomLaneView*>();
    }

    // Lays the lane out afresh from its present width, so an item taken before an edit is stale
    // and must be fetched again. EXPECT is used because ASSERT cannot return from a function with
    // a value; when the lane is empty the default item keeps front() from being called.
    ZoomLaneSegmentItem segmentItem() const {
        const ZoomLaneLayout layout =
            zoomLane->lane().layout(zoomLane->laneWidth(), 0, zoomLane->laneWidth());
        EXPECT_EQ(layout.segments.size(), 1u);
        return layout.segments.empty() ? ZoomLaneSegmentItem{} : layout.segments.front();
    }
    // Turns a time into an x on the lane at its current width. The difference of two results turns
    // a length of time into points, as moveBy does below.
    double laneX(double time) const {
        return zoomLane->lane().scale(zoomLane->laneWidth()).timelineX(time);
    }
    // Needs at least one segment in the project. It returns a copy, so a snapshot such as `added`
    // keeps its values while later edits change the store.
    TimelineZoomSegment segment() const { return store->project().zoomSegments.front(); }

    bool waitForPreviewAt(double time) const {
        return shelljourney::waitForPreviewAt(*preview, time);
    }
    static void saveShot(const QImage& image, const char* name) {
        // Pictures are written only when the variable names a folder; otherwise this does nothing,
        // and a failed save does not fail the test.
        if (const QByteArray dir = qgetenv("VEXELO_JOURNEY_SHOTS"); !dir.isEmpty())
            image.save(QString::fromUtf8(dir) + "/" + name);
    }

    importtest::PackageFixture package;
    // The view refers to this store, so the store is declared first and destroyed after it.
    std::unique_ptr<TimelineEditorStore> store;
    std::unique_ptr<TimelineEditorView> view;
    TimelineCanvasView* canvas = nullptr;
    PreviewCanvasView* preview = nullptr;
    ZoomLaneView* zoomLane = nullptr;
};

TEST_F(ZoomJourney, AZoomMadeOnTheLaneAndInTheZoomTabShowsInThePreviewAsInTheExport) {
    ASSERT_TRUE(canvas && preview && zoomLane);
    // A copy from before any edit, against which the clips are compared after the undo at the end.
    const TimelineProject opened = store->project();
    const double duration = opened.duration;
    ASSERT_GT(duration, 0.5);

    // A click on the empty lane adds a segment there, selected.
    clickWidget(zoomLane, QPointF(laneX(duration * 0.2), zoomLaneItemTop + 9));
    ASSERT_EQ(store->project().zoomSegments.size(), 1u);
    EXPECT_EQ(store->project().selectedZoomSegmentID, segment().id);
    const TimelineZoomSegment added = segment();

    // Its body dragged later, then its end trimmed back.
    ZoomLaneSegmentItem item = segmentItem();
    // A tenth of the recording in points: on a 10 second recording the drag moves the segment by
    // about 1 second.
    const double moveBy = laneX(duration * 0.1) - laneX(0);
    dragWidget(zoomLane, QPointF(item.x + item.width / 2, zoomLaneItemTop + 9), moveBy);
    EXPECT_GT(segment().start, added.start + 0.01);
    // The length must survive the move; a changed length would mean that the drag had caught an
    // edge instead of the body.
    EXPECT_NEAR(segment().end - segment().start, added.end - added.start, 1e-6);
    const TimelineZoomSegment moved = segment();
    item = segmentItem();
    // Grabbing 2 points inside the right edge takes the trim handle. The drag goes back by half
    // the earlier distance, and the start staying exactly equal shows that only the end moved.
    dragWidget(zoomLane, QPointF(item.x + item.width - 2, zoomLaneItemTop + 9), -moveBy / 2);
    EXPECT_EQ(segment().start, moved.start);
    EXPECT_LT(segment().end, moved.end - 0.01);
    EXPECT_GE(segment().end - segment().start, zoomSegmentMinimumLength);

    // The level set to 2x in the Zoom tab.
    auto* tab = dynamic_cast<ZoomInspectorView*>(view->inspectorContent(InspectorTab::zoom));
    ASSERT_TRUE(tab);
    // The segment was changed on the lane, so the tab is brought up to date before its slider is
    // looked up.
    tab->refresh();
    KelvarSlider* slider = tab->zoomLevelSlider();
    // isVisibleTo asks only about the widgets between the slider and the tab, so the tab itself
    // need not be on screen.
    ASSERT_TRUE(slider && slider->isVisibleTo(tab));
    // The thumb's centre starts half a thumb in from the left and runs over the travel. With a
    // thumb 20 wide and a travel of 180, a fraction of 0.5 gives 10 + 90 = 100.
    const auto sliderPoint = [slider](double fraction) {
        const VexelSliderGeometry& g = slider->sliderGeometry();
        return QPointF(g.thumbSize.width() / 2 + fraction * g.travel(slider->width()),
                       slider->height() / 2.0);
    };
    // Asked from the slider's own scale, so the test does not assume that levels are spaced
    // evenly.
    const double twoX = zoomLevelTickFraction(2);
    // The press lands a tenth short of the tick and the moves close the gap, so the level is
    // reached by dragging and not by the press alone.
    sendMouse(slider, QEvent::MouseButtonPress, sliderPoint(twoX - 0.1), Qt::LeftButton);
    sendMouse(slider, QEvent::MouseMove, sliderPoint(twoX - 0.05), Qt::LeftButton);
    sendMouse(slider, QEvent::MouseMove, sliderPoint(twoX), Qt::LeftButton);
    sendMouse(slider, QEvent::MouseButtonRelease, sliderPoint(twoX), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_NEAR(zoomSegmentLevel(segment()), 2, 0.05);

    // A keyframe added at the playhead inside the segment, its diamond dragged on the lane.
    const double inside = (segment().start + segment().end) / 2;
    // The middle of the segment is used so that the playhead is inside it when the add button is
    // checked and clicked.
    store->apply(Op::SetPlayhead{inside});
    tab->refresh();
    ASSERT_TRUE(tab->keyframeCard());
    // The Keyframes card opens from its collapsed header.
    if (auto* collapsed = tab->keyframeCard()->findChild<QWidget*>("cameraKeyframeCardCollapsed");
        collapsed && collapsed->isVisible())
        clickWidget(collapsed, QPointF(collapsed->width() / 2.0, collapsed->height() / 2.0));
    auto* add = tab->keyframeCard()->findChild<QPushButton*>(
        QString::fromStdString(std::string(zoom_row::addKeyframeButton)));
    ASSERT_TRUE(add && add->isEnabled());
    add->click();
    QApplication::processEvents();
    ASSERT_EQ(segment().cameraPath.size(), 1u);
    // Copied before the drag, so that the later time can be compared with where the keyframe
    // started.
    const TimelineZoomCameraPathTarget keyframe = segment().cameraPath.front();
    EXPECT_EQ(view->state().selectedZoomCameraKeyframeID, keyframe.id);
    item = segmentItem();
    ASSERT_EQ(item.diamonds.size(), 1u);
    // A fifth of the segment to the left takes the diamond from about the middle to about three
    // tenths of its length, still clear of the start.
    dragWidget(zoomLane, QPointF(item.diamonds.front().x, zoomLaneItemTop + 9), -item.width / 5);
    ASSERT_EQ(segment().cameraPath.size(), 1u);
    EXPECT_LT(segment().cameraPath.front().t, keyframe.t - 0.005);
    EXPECT_GE(segment().cameraPath.front().t, segment().start);

    // The preview at the playhead shows the zoom: its picture is the composed frame of the
    // project now, and far from the frame without the zoom.
    const double t = store->project().playhead;
    ASSERT_TRUE(waitForPreviewAt(t)) << "shown " << preview->pictureTime() << " hover "
                                     << view->state().hoverPreviewTime.value_or(-1) << " t " << t;
    // Both sides of each comparison are brought to a common size, here by composing at the
    // preview's own.
    const QImage shown = preview->picture().convertToFormat(QImage::Format_RGB32);
    saveShot(shown, "zoom-preview.png");
    // Only the zooms are removed, so whatever sets the two composed frames apart is the zoom.
    TimelineProject unzoomed = store->project();
    unzoomed.zoomSegments = {};
    const QImage composed = imageOf(
        TimelineFrameComposer(store->project(), shown.width(), shown.height(), 30).compose(t));
    const QImage flat =
        imageOf(TimelineFrameComposer(unzoomed, shown.width(), shown.height(), 30).compose(t));
    const double previewSame = meanPictureDifference(shown, composed);
    const double previewFlat = meanPictureDifference(shown, flat);
    EXPECT_LT(previewSame, 1.0);
    // The second limit is relative to the first: with a difference of 0.4 from the zoomed frame,
    // the flat one must differ by more than 5.4. A recording too plain to show a zoom would fail
    // here instead of passing unnoticed.
    EXPECT_GT(previewFlat, previewSame + 5);

    // The exported movie's frame at that time shows the same zoom.
    const shelljourney::ExportedFrame exported =
        shelljourney::exportAndReadFrame(store->project(), package / "zoom-journey.mp4", t);
    ASSERT_FALSE(exported.picture.isNull());
    const QImage& movieFrame = exported.picture;
    const int W = movieFrame.width();
    const int H = movieFrame.height();
    saveShot(movieFrame, "zoom-exported-frame.png");
    // The movie's frame may lie slightly off the time asked for, so the reference frames are
    // composed at the time it reports; otherwise motion in the recording would count as a
    // difference.
    const double frameTime = exported.time;
    const QImage zoomedAtSize =
        imageOf(TimelineFrameComposer(store->project(), W, H, 30).compose(frameTime));
    const QImage flatAtSize = imageOf(TimelineFrameComposer(unzoomed, W, H, 30).compose(frameTime));
    const double exportSame = meanPictureDifference(movieFrame, zoomedAtSize);
    // Looser than the preview's 1.0, because this picture has been through video encoding and
    // decoding.
    EXPECT_LT(exportSame, 6.0);
    EXPECT_GT(meanPictureDifference(movieFrame, flatAtSize), exportSame + 5);
    // Preview and movie frame the same part of the recording: scaled to one size they agree as
    // closely as the movie agrees with its own composed frame.
    const QImage previewScaled =
        shown.scaled(W, H, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage composedScaled =
        composed.scaled(W, H, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_LT(meanPictureDifference(previewScaled, composedScaled), 1.0);

    saveShot(view->grab().toImage(), "zoom-editor.png");

    // A right click on the screen clip, Split Here, then undo.
    const std::size_t clips = store->project().trackClips.size();
    // Points into the canvas's rows, so it is used before the split changes the timeline. With
    // several screencast rows the last one wins.
    const TimelinePaneRow* screenRow = nullptr;
    for (const TimelinePaneRow& r : canvas->pane().rows)
        if (r.track.kind == TimelineTrackKind::screencast) screenRow = &r;
    ASSERT_TRUE(screenRow);
    // Canvas coordinates less the scroll offsets give the viewport coordinates the menu expects: x
    // 900 with the bar at 200 becomes 700.
    const QPoint onClip(
        int(std::round(canvas->pane().canvasX(duration * 0.8))) -
            canvas->horizontalScrollBar()->value(),
        int(screenRow->top + screenRow->height / 2) - canvas->verticalScrollBar()->value());
    // The test owns the menu and never pops it up, which would block; triggering the action runs
    // the command directly.
    std::unique_ptr<TimelineNativeMenu> menu(
        timelineNativeContextMenuAt(canvas->viewport(), onClip));
    ASSERT_TRUE(menu);
    QAction* split = menuActionTitled(*menu, QStringLiteral("Split Here"));
    ASSERT_TRUE(split);
    split->trigger();
    QApplication::processEvents();
    EXPECT_EQ(store->project().trackClips.size(), clips + 1);
    store->undo();
    EXPECT_EQ(store->project().trackClips.size(), clips);
    // Compared with the project as it was opened, so this also shows that none of the zoom edits
    // touched the clips.
    EXPECT_EQ(store->project().trackClips, opened.trackClips);
}

// A diamond clicked on the lane opens its keyframe in the Zoom tab and scrolls the inspector to
// that keyframe's row, however far down the card it lies.
TEST_F(ZoomJourney, ADiamondClickedOnTheLaneScrollsTheInspectorToItsKeyframeRow) {
    ASSERT_TRUE(canvas && zoomLane);
    TimelineZoomSegment zoom;
    zoom.id = Uuid::random();
    zoom.start = 1;
    zoom.end = 5;
    zoom.source = "manual";
    zoom.region = {0.25, 0.25, 0.5, 0.5};
    // The times run from 1.3 in steps of 0.26, so the last is 1.3 + 0.26 * 13 = 4.68, inside the
    // segment's 1 to 5. Fourteen rows are enough to push the last one well below the first screen
    // of the panel.
    for (int i = 0; i < 14; ++i)
        zoom.cameraPath.push_back({Uuid::random(), 1.3 + 0.26 * i, {0.2, 0.2, 0.5, 0.5}});
    TimelineProject project = store->project();
    project.zoomSegments = {zoom};
    store->setProject(project);
    QApplication::processEvents();

    const ZoomLaneSegmentItem item = segmentItem();
    ASSERT_EQ(item.diamonds.size(), 14u);
    const ZoomLaneDiamond& last = item.diamonds.back();
    clickWidget(zoomLane, QPointF(last.x, zoomLaneItemTop + 9));
    EXPECT_EQ(view->state().selectedZoomCameraKeyframeID, last.keyframe.id);
    ASSERT_EQ(view->state().selectedInspectorTab, InspectorTab::zoom);

    auto* tab = dynamic_cast<ZoomInspectorView*>(view->inspectorContent(InspectorTab::zoom));
    ASSERT_TRUE(tab && tab->keyframeCard());
    QWidget* row = nullptr;
    // The row is found by the focus key it carries as a property, built from the keyframe's id,
    // and not by its place in the card.
    for (QWidget* w : tab->keyframeCard()->findChildren<QWidget*>())
        if (w->property("inspectorFocusKey").toString().toStdString() ==
            inspectorKeyframeFocusKey(last.keyframe.id))
            row = w;
    ASSERT_TRUE(row) << "the keyframe's row carries its focus key";
    QScrollArea* scroller = nullptr;
    // Climbs from the tab to the nearest enclosing scroll area, or ends with null at the top
    // window.
    for (QWidget* w = tab->parentWidget(); w && !scroller; w = w->parentWidget())
        scroller = qobject_cast<QScrollArea*>(w);
    ASSERT_TRUE(scroller);
    // The request is served on the next turn and eases the panel there.
    QElapsedTimer waited;
    waited.start();
    const auto scrolling = [&] {
        for (auto* a : scroller->findChildren<QPropertyAnimation*>())
            if (a->state() == QAbstractAnimation::Running) return true;
        return false;
    };
    // Both conditions are needed: the request may be cleared while the animation still runs, and
    // before it is served no animation exists yet. After 5 seconds the loop gives up and the
    // checks below decide.
    while ((view->state().pendingZoomCameraKeyframeFocusID || scrolling()) &&
           waited.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(view->state().pendingZoomCameraKeyframeFocusID);
    // Measured only after the scrolling has stopped, as a position in the visible part of the
    // panel.
    const int top = row->mapTo(scroller->viewport(), QPoint(0, 0)).y();
    // Far below the panel's first screen: only a scroll brings it in.
    EXPECT_GT(row->mapTo(scroller->widget(), QPoint(0, 0)).y(), 2 * scroller->viewport()->height());
    EXPECT_GE(top, 0);
    // Together with the check of the top edge, this requires the whole row to be visible and not
    // just a part of it.
    EXPECT_LE(top + row->height(), scroller->viewport()->height());
    EXPECT_GT(scroller->verticalScrollBar()->value(), 0);
}

}  // namespace zoom_journey
}  // namespace vexelo

namespace vexelo {
namespace zoom_journey {

// The manual centre picker shows the preview's picture under its marker, and the picture the
// preview shows next when the playhead moves.
TEST_F(ZoomJourney, TheManualCenterPickerShowsThePreviewsPictureAsThePlayheadMoves) {
    // The segment spans 0 to 1, so it covers both playhead positions used here, 0.2 and 0.8, and
    // stays the selected one throughout.
    TimelineZoomSegment zoom;
    zoom.id = Uuid::random();
    zoom.start = 0;
    zoom.end = 1;
    zoom.source = "manual";
    zoom.region = {0.25, 0.25, 0.5, 0.5};
    zoom.manualCenterX = 0.3;
    zoom.manualCenterY = 0.6;
    TimelineProject project = store->project();
    project.zoomSegments = {zoom};
    project.selectedZoomSegmentID = zoom.id;
    project.playhead = 0.2;
    store->setProject(project);
    QApplication::processEvents();
    // The picker is compared with the preview's current picture, so that picture must be the one
    // for this playhead first.
    ASSERT_TRUE(waitForPreviewAt(0.2));
    auto* tab = dynamic_cast<ZoomInspectorView*>(view->inspectorContent(InspectorTab::zoom));
    ASSERT_TRUE(tab);
    QWidget* picker = tab->centerPicker();
    ASSERT_TRUE(picker && picker->isVisible());

    // The picture inside the picker is the preview's, fitted: compared at the picker's size.
    const auto pickerPicture = [&] {
        // Rounding outwards can take in a sliver beyond the picture, so 2 pixels are cut from each
        // side to keep borders and blended edges out of the comparison.
        const QRect at = tab->centerPickerPictureRect().toAlignedRect().adjusted(2, 2, -2, -2);
        return picker->grab().toImage().copy(at).convertToFormat(QImage::Format_RGB32);
    };
    // Repeats the picker's trimming on the preview: for a 200 by 100 sample it scales to 204 by
    // 104 and cuts 2 pixels from each side, so the same parts of the picture line up.
    const auto previewFitted = [&](QSize size) {
        return preview->picture()
            .scaled(size + QSize(4, 4), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .copy(QRect(QPoint(2, 2), size))
            .convertToFormat(QImage::Format_RGB32);
    };
    const QImage first = pickerPicture();
    ASSERT_FALSE(first.isNull());
    // The marker lies over the picker's picture and the two are scaled separately, so the limit is
    // wider than for two composed frames.
    EXPECT_LT(meanPictureDifference(first, previewFitted(first.size())), 12);
    saveShot(view->grab().toImage(), "zoom-center-picker.png");

    // Later in the recording the picture moved on, and the picker with it.
    store->apply(Op::SetPlayhead{0.8});
    ASSERT_TRUE(waitForPreviewAt(0.8));
    const QImage later = pickerPicture();
    EXPECT_LT(meanPictureDifference(later, previewFitted(later.size())), 12);
    // Without this, a preview and picker both stuck on the first picture would pass the two
    // comparisons above.
    EXPECT_GT(meanPictureDifference(later, first), 1) << "the picker kept the first picture";
    // Kept up for a screenshot when the run asks for one.
    if (const int hold = qEnvironmentVariableIntValue("VEXELO_SHELL_HOLD_SECONDS"); hold > 0)
        QTest::qWait(hold * 1000);
}

}  // namespace zoom_journey
}  // namespace vexelo

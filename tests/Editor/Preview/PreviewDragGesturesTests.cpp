/*
 * Checks how dragging on the editor preview turns into timeline edits, at two levels. The first
 * group of tests calls the geometry and drag functions directly: a project and a drag state go in,
 * and the returned edit operation is unpacked and compared. The second group drives a real canvas
 * widget with simulated mouse, drop and playhead input. There a frame source that only records
 * requests shows what would be drawn during a drag, while the store shows what was committed. Both
 * groups rely on the same small project and segment builders, whose time ranges decide which
 * segment covers a tested time.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <cmath>
#include <vector>

#include "../../Support/OffscreenApplication.h"
#include "Vexelo/Editor/Preview/PreviewDragGestures.h"
#include "Vexelo/Editor/Preview/PreviewFrameGeometry.h"
#include "Vexelo/Editor/Preview/Views/PreviewCanvasView.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace previewdrag {

using Op = TimelineEditOperation;

// The payload when the edit is of P's case.
template <class P>
std::optional<P> as(const std::optional<Op>& op) {
    // No operation and an operation of another case both come back as nullopt, so a caller's
    // single ASSERT_TRUE covers the two and guards the dereferences after it.
    if (!op || !op->payloadIf<P>()) return std::nullopt;
    return *op->payloadIf<P>();
}

// An ASSERT that fails here leaves only this helper; the calling test goes on to its next line.
// The move must be the project-wide one: an edit of a layout segment fails at the cast.
void expectPipPosition(const Op& op, double x, double y) {
    const auto p = as<Op::SetWebcamPipPosition>(op);
    ASSERT_TRUE(p);
    EXPECT_DOUBLE_EQ(p->x, x);
    EXPECT_DOUBLE_EQ(p->y, y);
}

// The two digits appended complete the last group of twelve, so n has to stay between 0 and 89:
// idOf(5) ends in 15. Ids repeat across kinds: idOf(1) names both the screen clip and the first
// layout segment in these tests.
Uuid idOf(int n) {
    return Uuid::fromString("00000000-0000-0000-0000-0000000000" + std::to_string(10 + n)).value();
}

// Both clips end at 20, so a time such as 25 has no webcam. Layouts, zooms, selection and the
// playhead are left at their defaults, and a test sets those it depends on. The order of the
// tracks matters too, since a test reaches the camera as tracks[1].
TimelineProject projectWithWebcam() {
    TimelineProject p;
    p.duration = 20;
    p.outPoint = 20;
    p.outputAspectPreset = TimelineOutputAspectPreset::ratio16x9;
    p.backgroundSettings.isEnabled = false;
    TimelineTrack screen;
    screen.id = "screen";
    screen.kind = TimelineTrackKind::screencast;
    screen.isVisible = true;
    TimelineTrack camera;
    camera.id = "camera";
    camera.kind = TimelineTrackKind::webcam;
    camera.isVisible = true;
    p.tracks = {screen, camera};
    TimelineTrackClip s;
    s.id = idOf(1);
    s.trackID = "screen";
    s.end = s.sourceEnd = 20;
    // Copied after the range is set, so the webcam clip covers the same time as the screen clip;
    // only the id and track differ.
    TimelineTrackClip c = s;
    c.id = idOf(2);
    c.trackID = "camera";
    p.trackClips = {s, c};
    return p;
}

// The position is left at its default. Tests that care about it set it themselves, and two calls
// with the same arguments compare equal.
TimelineWebcamLayoutSegment layoutSegment(int n, double start, double end) {
    TimelineWebcamLayoutSegment s;
    s.id = idOf(n);
    s.start = start;
    s.end = end;
    s.size = 0.2;
    s.shape = "circle";
    return s;
}

// Covers 5 but neither 0.5 nor 9, the times the tests use for being outside it. The region's
// centre is (0.4, 0.4), and its width of 0.4 means a magnification of 1 / 0.4 = 2.5.
TimelineZoomSegment zoomSegment() {
    TimelineZoomSegment z;
    z.id = idOf(5);
    z.start = 2;
    z.end = 8;
    z.region = {0.2, 0.2, 0.4, 0.4};
    return z;
}

// The centre is limited in points, half a picture from each edge, and only then divided by the
// canvas size. In the second row x is 100 + 900 = 1000, held at 400 - 25 = 375, and y is 100 - 500
// = -400, held at 25. In the third row a height of 300 in a canvas of 200 leaves no such range,
// hence 0.5.
TEST(PreviewPipDrag, TheCentreFollowsTheDragAndKeepsThePictureInsideTheCanvas) {
    struct Row {
        CanvasPoint start, translation;
        CanvasSize pip, canvas;
        double x, y;
    };
    const Row rows[] = {
        // Inside: (start + translation) / size.
        {{100, 100}, {60, -20}, {50, 50}, {400, 200}, 0.4, 0.4},
        // Past the right and top edges: held where the picture touches them.
        {{100, 100}, {900, -500}, {50, 50}, {400, 200}, 375.0 / 400, 25.0 / 200},
        // A picture taller than the canvas is centred on that axis.
        {{100, 100}, {0, 0}, {50, 300}, {400, 200}, 0.25, 0.5},
        // A canvas under 1 point is divided by 1, not by its width.
        {{0.2, 0.2}, {0.1, 0.1}, {0, 0}, {0.5, 0.5}, 0.3, 0.3},
    };
    for (const Row& r : rows) {
        const CanvasPoint c = pipDragCenter(r.start, r.translation, r.pip, r.canvas);
        // The translation is printed on failure because it tells which row of the table was
        // running.
        EXPECT_NEAR(c.x, r.x, 1e-9) << r.translation.x;
        EXPECT_NEAR(c.y, r.y, 1e-9) << r.translation.y;
    }
}

TEST(PreviewPipDrag, TheEditMovesTheLayoutSegmentUnderTheTimeElseTheProjectPosition) {
    TimelineProject p = projectWithWebcam();
    const CanvasPoint to{0.3, 0.6};
    // Layouts off: the project-wide position, whatever segments exist.
    p.webcamLayoutSegments = {layoutSegment(1, 0, 10)};
    expectPipPosition(webcamPipMoveOperation(p, 5, to), 0.3, 0.6);

    p.webcamLayoutEnabled = true;
    // No segment covers t: the project-wide position.
    expectPipPosition(webcamPipMoveOperation(p, 15, to), 0.3, 0.6);

    // Two overlapping segments, neither selected: the later start is moved and gets selected.
    p.webcamLayoutSegments = {layoutSegment(1, 0, 10), layoutSegment(2, 4, 12),
                              layoutSegment(3, 11, 20)};
    // At 5 the segments 0 to 10 and 4 to 12 both cover the time, and 11 to 20 does not; 4 is the
    // later start, so the second one is taken.
    auto target = webcamLayoutSegmentForDrag(p, 5);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->segment.id, idOf(2));
    EXPECT_TRUE(target->needsSelection);
    // The expected value is built in full and compared whole, so the edit must carry the segment's
    // range, size and shape unchanged along with the new position.
    TimelineWebcamLayoutSegment moved = layoutSegment(2, 4, 12);
    moved.positionX = 0.3;
    moved.positionY = 0.6;
    const auto update = as<Op::UpdateWebcamLayoutSegment>(webcamPipMoveOperation(p, 5, to));
    ASSERT_TRUE(update);
    EXPECT_EQ(update->value, moved);

    // The selected one wins while it covers t; once it does not, another covering one is taken.
    p.selectedWebcamLayoutSegmentID = idOf(1);
    target = webcamLayoutSegmentForDrag(p, 5);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->segment.id, idOf(1));
    EXPECT_FALSE(target->needsSelection);
    // At 11.5 the selected segment, 0 to 10, is over. Of the two that cover the time, the one
    // starting at 11 beats the one starting at 4, and it has to be selected first.
    target = webcamLayoutSegmentForDrag(p, 11.5);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->segment.id, idOf(3));
    EXPECT_TRUE(target->needsSelection);
}

TEST(PreviewPipDrag, AFullFrameWebcamIsNotMoved) {
    TimelineProject p = projectWithWebcam();
    const auto target = previewPipDragTarget(p, 5, {400, 225});
    ASSERT_TRUE(target);
    EXPECT_FALSE(target->isFullFrame);
    PreviewPipDrag drag;
    // Only the flag differs from a target that was just found valid, so the refusal below can come
    // from nothing else. A refused update also leaves the drag state empty, with no start centre
    // and nothing pending to commit.
    PreviewPipDragTarget full = *target;
    full.isFullFrame = true;
    EXPECT_FALSE(updatePipDrag(drag, p, 5, full, {40, 40}, {400, 225}));
    EXPECT_FALSE(drag.startCenter);
    EXPECT_FALSE(drag.pending);
    // No webcam clip at the time: nothing to take hold of.
    EXPECT_FALSE(previewPipDragTarget(p, 25, {400, 225}));
}

TEST(ZoomFramingPan, TheControlsNeedTheSelectModeACoveringSegmentAndAFocusToMove) {
    TimelineProject p = projectWithWebcam();
    TimelineZoomSegment z = zoomSegment();
    TimelineZoomCameraPathTarget keyframe;
    keyframe.id = idOf(6);
    keyframe.region = {0.1, 0.1, 0.5, 0.5};
    z.cameraPath = {keyframe};
    p.zoomSegments = {z};
    p.selectedZoomSegmentID = z.id;
    const auto select = TimelineInteractionMode::select;
    EXPECT_TRUE(showsZoomFramingControls(p, 5, select, idOf(6)));
    // Neither a selected keyframe nor a manual centre.
    EXPECT_FALSE(showsZoomFramingControls(p, 5, select, std::nullopt));
    EXPECT_FALSE(showsZoomFramingControls(p, 5, TimelineInteractionMode::drawRedaction, idOf(6)));
    // The segment ends at 8, so at 9 the controls are hidden even though the segment and its
    // keyframe are still selected.
    EXPECT_FALSE(showsZoomFramingControls(p, 9, select, idOf(6)));
    z.manualCenterX = 0.5;
    // The project holds its own copy of the segment, so it is assigned again after every change to
    // z. A manual x alone is not enough to show the controls; both coordinates are needed.
    p.zoomSegments = {z};
    EXPECT_FALSE(showsZoomFramingControls(p, 5, select, std::nullopt));
    z.manualCenterY = 0.5;
    p.zoomSegments = {z};
    EXPECT_TRUE(showsZoomFramingControls(p, 5, select, std::nullopt));
}

TEST(ZoomFramingPan, APanMovesTheFocusAgainstTheDragAndCommitsOneEdit) {
    TimelineProject p = projectWithWebcam();
    TimelineZoomSegment z = zoomSegment();
    z.manualCenterX = 0.5;
    p.zoomSegments = {z};
    const CanvasSize screen{400, 200};

    ZoomFocusDrag drag;
    // Outside the select mode an update does not even begin a drag, so the next call still starts
    // from a fresh seed.
    updateZoomFocusDrag(drag, TimelineInteractionMode::blade, z, std::nullopt, {40, 0}, screen);
    EXPECT_FALSE(drag.isDragging());

    // Seeded on the manual x and the region's centre y (0.4); right by 40 of 400 moves left 0.1.
    updateZoomFocusDrag(drag, TimelineInteractionMode::select, z, std::nullopt, {40, 20}, screen);
    ASSERT_TRUE(drag.previewCenter);
    EXPECT_NEAR(drag.previewCenter->x, 0.4, 1e-9);
    EXPECT_NEAR(drag.previewCenter->y, 0.3, 1e-9);
    // Past the picture's edge the centre stays inside 0…1; the seed is the first change's.
    updateZoomFocusDrag(drag, TimelineInteractionMode::select, z, std::nullopt, {-4000, 4000},
                        screen);
    EXPECT_DOUBLE_EQ(drag.previewCenter->x, 1);
    EXPECT_DOUBLE_EQ(drag.previewCenter->y, 0);

    // Finishing both returns the edit and resets the drag, which is why the drag is passed by
    // reference and checked to be empty afterwards.
    const auto edit =
        as<Op::SetZoomSegmentManualCenter>(finishZoomFocusDrag(drag, p, z.id, std::nullopt));
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->id, z.id);
    EXPECT_EQ(edit->x, 1.0);
    EXPECT_EQ(edit->y, 0.0);
    EXPECT_FALSE(drag.isDragging());
    EXPECT_FALSE(drag.previewCenter);
    // Ending again, without a centre, or for a segment no longer there, makes no edit.
    EXPECT_FALSE(finishZoomFocusDrag(drag, p, z.id, std::nullopt));
    // A new drag is begun with no travel, so that the refusal that follows is due to the unknown
    // segment id and not to an empty drag.
    updateZoomFocusDrag(drag, TimelineInteractionMode::select, z, std::nullopt, {0, 0}, screen);
    EXPECT_FALSE(finishZoomFocusDrag(drag, p, idOf(9), std::nullopt));
}

TEST(ZoomFramingPan, AClickOnAKeyframeRebuildsItsRegionAroundItsCentre) {
    TimelineProject p = projectWithWebcam();
    TimelineZoomSegment z = zoomSegment();
    TimelineZoomCameraPathTarget keyframe;
    keyframe.id = idOf(6);
    keyframe.region = {0.1, 0.2, 0.5, 0.3};
    z.cameraPath = {keyframe};
    p.zoomSegments = {z};
    ZoomFocusDrag drag;
    // An update without travel still counts as a drag, so a plain click commits an edit. The
    // keyframe's region is 0.5 by 0.3 and its height is not kept: the square's origin is 0.35 -
    // 0.25 = 0.1 on both axes, which moves y from 0.2 to 0.1.
    updateZoomFocusDrag(drag, TimelineInteractionMode::select, z, keyframe, {0, 0}, {400, 200});
    // The centre (0.35, 0.35) at the keyframe's zoom of 2: a square of side 0.5.
    const auto edit =
        as<Op::UpdateZoomCameraKeyframeRegion>(finishZoomFocusDrag(drag, p, z.id, keyframe.id));
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->segmentID, z.id);
    EXPECT_EQ(edit->id, keyframe.id);
    EXPECT_NEAR(edit->region.x, 0.1, 1e-9);
    EXPECT_NEAR(edit->region.y, 0.1, 1e-9);
    EXPECT_DOUBLE_EQ(edit->region.width, 0.5);
    EXPECT_DOUBLE_EQ(edit->region.height, 0.5);
}

// The side is 1 / zoom, with the zoom taken from the width: 1 / 0.1 = 10 is cut to 4, giving a
// side of 0.25 and an origin of 0.5 - 0.125 = 0.375. Near the corner, 0.95 - 0.25 = 0.7 is pulled
// back to 1 - 0.5 = 0.5, and 0.02 - 0.25 is raised to 0.
TEST(ZoomFramingPan, AKeyframeRegionKeepsItsZoomLevelInsideTheFrame) {
    struct Row {
        CanvasPoint center;
        double width;
        TimelineNormalizedRect expected;
    };
    const Row rows[] = {
        {{0.5, 0.5}, 0.5, {0.25, 0.25, 0.5, 0.5}},
        // Zoom capped at 4: a side of 0.25.
        {{0.5, 0.5}, 0.1, {0.375, 0.375, 0.25, 0.25}},
        // A width up to 0.08 stands for the deepest zoom, 4.
        {{0.5, 0.5}, 0.05, {0.375, 0.375, 0.25, 0.25}},
        {{0.5, 0.5}, 0.08, {0.375, 0.375, 0.25, 0.25}},
        // Zoomed out past the frame: the whole frame.
        {{0.5, 0.5}, 2, {0, 0, 1, 1}},
        // Near a corner the square is pushed back inside.
        {{0.95, 0.02}, 0.5, {0.5, 0, 0.5, 0.5}},
    };
    for (const Row& r : rows) {
        // The height passed is 0.5 in every row while the expected heights follow the width, which
        // shows that the height given plays no part in the zoom.
        const TimelineNormalizedRect got = keyframeRegionAround(r.center, {0, 0, r.width, 0.5});
        EXPECT_NEAR(got.x, r.expected.x, 1e-9) << r.width;
        EXPECT_NEAR(got.y, r.expected.y, 1e-9) << r.width;
        EXPECT_NEAR(got.width, r.expected.width, 1e-9) << r.width;
        EXPECT_NEAR(got.height, r.expected.height, 1e-9) << r.width;
    }
}

// ---- The widget ---------------------------------------------------------------------------------

void ensureApplication() {
    // Qt needs a QApplication before the first widget is created, so this has to run ahead of any
    // view.
    testsupport::ensureOffscreenApplication<QApplication>("EditorPreviewTests");
}

// Keeps the projects it is asked to draw; draws nothing.
class RecordingFrameSource final : public PreviewFrameSource {
public:
    // The view takes ownership of the source, so the record is kept in a vector of the test's own,
    // which stays readable and has to outlive the source.
    explicit RecordingFrameSource(std::vector<TimelineProject>& asked) : m_asked(asked) {}
    // Stores a copy of the project as it was at that request, so later edits do not alter what was
    // recorded. Nothing is ever delivered back.
    void request(const TimelineProject& project, const PreviewFrameRequest&) override {
        m_asked.push_back(project);
    }

private:
    std::vector<TimelineProject>& m_asked;
};

// The options capture this, so a fixture must stay at the address where it was built. The view is
// declared last and is therefore destroyed first, while the store, the state and the record it
// refers to still exist.
struct PreviewFixture {
    explicit PreviewFixture(TimelineProject project) : store(std::move(project)) {
        ensureApplication();
        PreviewCanvasOptions options;
        // The return type is spelled out because a lambda would otherwise return a copy, and the
        // view is to see changes made to the fixture's own state.
        options.state = [this]() -> const TimelineEditorState& { return state; };
        options.focusCameraInspector = [this] { ++cameraFocusCount; };
        options.frameSource = std::make_unique<RecordingFrameSource>(asked);
        view = std::make_unique<PreviewCanvasView>(store, std::move(options));
        view->resize(640, 360);
        view->show();
        // Tests read asked.back(), which is only valid once a request has been made.
        view->refresh();
    }
    TimelineEditorStore store;
    TimelineEditorState state;
    std::vector<TimelineProject> asked;
    int cameraFocusCount = 0;
    std::unique_ptr<PreviewCanvasView> view;
};

TEST(PreviewDragWidget, APipDragShowsLiveAndIsOneEditOnRelease) {
    TimelineProject project = projectWithWebcam();
    project.playhead = 5;
    project.webcamLayoutEnabled = true;
    TimelineWebcamLayoutSegment segment = layoutSegment(1, 0, 10);
    segment.positionX = 0.7;
    segment.positionY = 0.6;
    project.webcamLayoutSegments = {segment};
    PreviewFixture f(project);
    const std::optional<QRectF> pip = f.view->pipRect();
    ASSERT_TRUE(pip);
    const QPoint from = pip->center().toPoint();
    const std::size_t undoDepth = f.store.undoStack().size();

    QTest::mousePress(f.view.get(), Qt::LeftButton, {}, from);
    // Under the pick-up distance nothing moves.
    QTest::mouseMove(f.view.get(), from + QPoint(4, 0));
    EXPECT_EQ(f.asked.back().webcamLayoutSegments[0].positionX, 0.7);
    // The first move goes beyond the pick-up distance and the second continues the same drag;
    // offsets are measured from the press point, so the total is (-120, -60).
    QTest::mouseMove(f.view.get(), from + QPoint(-60, -30));
    QTest::mouseMove(f.view.get(), from + QPoint(-120, -60));
    // The picture is drawn where the pointer took it, before anything is committed; the
    // segment it moves was selected and its inspector shown.
    const TimelineWebcamLayoutSegment& shown = f.asked.back().webcamLayoutSegments[0];
    const CanvasSize canvas = f.view->geometry().canvas;
    // The expected x is turned from widget coordinates into a fraction of the canvas. The
    // tolerance takes in the rounding of the press point to whole pixels.
    EXPECT_NEAR(shown.positionX,
                (pip->center().x() - 120 - f.view->canvasRect().x()) / canvas.width, 0.01);
    // The live picture came from a changed copy of the project: the store still has 0.7. The
    // selection, however, is already in the store, and the unchanged undo depth shows that it is
    // not an undo step.
    EXPECT_EQ(f.store.project().webcamLayoutSegments[0].positionX, 0.7);
    EXPECT_EQ(f.store.project().selectedWebcamLayoutSegmentID, idOf(1));
    EXPECT_EQ(f.cameraFocusCount, 1);
    EXPECT_EQ(f.store.undoStack().size(), undoDepth);

    QTest::mouseRelease(f.view.get(), Qt::LeftButton, {}, from + QPoint(-120, -60));
    EXPECT_NEAR(f.store.project().webcamLayoutSegments[0].positionX, shown.positionX, 1e-9);
    EXPECT_NEAR(f.store.project().webcamLayoutSegments[0].positionY, shown.positionY, 1e-9);
    // However many moves the drag had, the release adds one entry, so a single undo brings back
    // the position from before the press.
    EXPECT_EQ(f.store.undoStack().size(), undoDepth + 1);
    f.store.undo();
    EXPECT_EQ(f.store.project().webcamLayoutSegments[0].positionX, 0.7);
}

TEST(PreviewDragWidget, APipDraggedOffTheCanvasStaysWhole) {
    TimelineProject project = projectWithWebcam();
    project.playhead = 5;
    PreviewFixture f(project);
    const std::optional<QRectF> pip = f.view->pipRect();
    ASSERT_TRUE(pip);
    const QPoint from = pip->center().toPoint();
    QTest::mousePress(f.view.get(), Qt::LeftButton, {}, from);
    // A short move starts the drag before the pointer leaves the widget altogether.
    QTest::mouseMove(f.view.get(), from + QPoint(20, 20));
    QTest::mouseMove(f.view.get(), from + QPoint(2000, 2000));
    QTest::mouseRelease(f.view.get(), Qt::LeftButton, {}, from + QPoint(2000, 2000));
    const std::optional<QRectF> after = f.view->pipRect();
    ASSERT_TRUE(after);
    const QRectF canvas = f.view->canvasRect();
    // Both far edges must meet the canvas edges, which shows that the limit is on the picture's
    // border and not on its centre. The width check below rules out a picture that merely fills
    // the canvas.
    EXPECT_NEAR(after->right(), canvas.right(), 0.5);
    EXPECT_NEAR(after->bottom(), canvas.bottom(), 0.5);
    EXPECT_LT(after->width(), canvas.width());
}

TEST(PreviewDragWidget, PanningThePictureSetsTheManualCentreOnce) {
    TimelineProject project = projectWithWebcam();
    project.playhead = 5;
    // No webcam in the way.
    project.tracks[1].isVisible = false;
    TimelineZoomSegment z = zoomSegment();
    // No keyframe is selected here, so the controls appear only because both manual coordinates
    // are set.
    z.manualCenterX = 0.4;
    z.manualCenterY = 0.4;
    project.zoomSegments = {z};
    project.selectedZoomSegmentID = z.id;
    PreviewFixture f(project);
    ASSERT_TRUE(f.view->showsZoomFramingControls());
    const QRectF screen = f.view->screenFrameRect();
    const QPoint from = f.view->canvasRect().center().toPoint();
    // One twentieth of the screen frame's width moves the centre by 0.05, from 0.4 to 0.35. Mouse
    // positions are whole pixels, so the step is rounded and the checks on x allow 0.005.
    const int step = int(std::round(screen.width() / 20));
    const std::size_t undoDepth = f.store.undoStack().size();
    QTest::mousePress(f.view.get(), Qt::LeftButton, {}, from);
    QTest::mouseMove(f.view.get(), from + QPoint(step, 0));
    ASSERT_TRUE(f.asked.back().zoomSegments[0].manualCenterX);
    EXPECT_NEAR(*f.asked.back().zoomSegments[0].manualCenterX, 0.35, 0.005);
    // During the pan the new centre is only in the project handed to the frame source; the store
    // keeps 0.4 until the release.
    EXPECT_EQ(f.store.project().zoomSegments[0].manualCenterX, 0.4);
    QTest::mouseRelease(f.view.get(), Qt::LeftButton, {}, from + QPoint(step, 0));
    ASSERT_TRUE(f.store.project().zoomSegments[0].manualCenterX);
    EXPECT_NEAR(*f.store.project().zoomSegments[0].manualCenterX, 0.35, 0.005);
    // The pan was purely horizontal, so y has to come through unchanged, with no allowance for
    // pixel rounding.
    EXPECT_NEAR(*f.store.project().zoomSegments[0].manualCenterY, 0.4, 1e-9);
    EXPECT_EQ(f.store.undoStack().size(), undoDepth + 1);
}

// The recording's frame is placed through the zoom camera at the time the view last refreshed
// to, as the whole geometry rule places it: out of a zoom, inside it, asked twice, and out again.
TEST(PreviewDragWidget, TheScreenFrameFollowsTheZoomAtThePreviewTime) {
    TimelineProject project = projectWithWebcam();
    project.playhead = 0.5;
    project.zoomSegments = {zoomSegment()};
    PreviewFixture f(project);
    // Computes the expected rectangle straight from the geometry function. Its result is relative
    // to the canvas, while the view answers in widget coordinates, hence the shift by the canvas
    // origin.
    const auto placed = [&](double t) {
        PreviewFrameInputs inputs;
        inputs.slotWidth = f.view->width();
        inputs.slotHeight = f.view->height();
        inputs.time = t;
        const PreviewFrameGeometry g = previewFrameGeometry(f.store.project(), inputs);
        return QRectF(g.screenFrame.x, g.screenFrame.y, g.screenFrame.width, g.screenFrame.height)
            .translated(f.view->canvasRect().topLeft());
    };
    const QRectF unzoomed = f.view->screenFrameRect();
    EXPECT_EQ(unzoomed, placed(0.5));
    // The test does not call refresh after moving the playhead: applying the edit to the store
    // must be enough for the view to use the new time.
    f.store.apply(TimelineEditOperation::SetPlayhead{5});
    const QRectF zoomed = f.view->screenFrameRect();
    EXPECT_EQ(zoomed, placed(5));
    // The zoom region is 0.4 wide, so at 5 the frame should be about 2.5 times as wide as without
    // a zoom. This keeps the test from passing when both sides leave the zoom out.
    EXPECT_GT(zoomed.width(), 2 * unzoomed.width());
    EXPECT_EQ(f.view->screenFrameRect(), zoomed);
    EXPECT_EQ(f.view->geometry().zoomedCornerRadius,
              previewFrameGeometry(f.store.project(),
                                   {double(f.view->width()), double(f.view->height()), 5})
                  .zoomedCornerRadius);
    f.store.apply(TimelineEditOperation::SetPlayhead{0.5});
    EXPECT_EQ(f.view->screenFrameRect(), unzoomed);
}

TEST(PreviewDragWidget, FilesDroppedOnThePreviewGoToItsDropHandler) {
    ensureApplication();
    TimelineEditorStore store(projectWithWebcam());
    std::vector<QString> dropped;
    std::vector<TimelineProject> asked;
    PreviewCanvasOptions options;
    options.frameSource = std::make_unique<RecordingFrameSource>(asked);
    // The handler's return value decides whether the drop event is accepted, and returning true is
    // what the check on the drop relies on.
    options.dropFiles = [&](const QMimeData& data) {
        for (const QUrl& url : data.urls()) dropped.push_back(url.toLocalFile());
        return true;
    };
    PreviewCanvasView view(store, std::move(options));
    view.resize(320, 180);
    view.show();
    EXPECT_TRUE(view.acceptDrops());
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/tmp/a.png"), QUrl::fromLocalFile("/tmp/b.png")});
    // The event keeps only a pointer to the mime data, so files has to live until both events have
    // been handled. sendEvent delivers at once, which allows events on the stack and lets the
    // result be read right after.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&view, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &files, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&view, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // Stops the test when the count is wrong, before the list is indexed.
    ASSERT_EQ(dropped.size(), 2u);
    EXPECT_EQ(dropped[0], QStringLiteral("/tmp/a.png"));

    // Without a handler the preview takes no drops.
    PreviewCanvasOptions plain;
    plain.frameSource = std::make_unique<RecordingFrameSource>(asked);
    EXPECT_FALSE(PreviewCanvasView(store, std::move(plain)).acceptDrops());
}

}  // namespace previewdrag
}  // namespace vexelo

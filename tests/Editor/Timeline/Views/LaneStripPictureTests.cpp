/*
 * Compares pictures of the timeline pixel by pixel to show that lanes which keep a drawn strip
 * still show what a new paint would. An editor is built around a project dense with short items,
 * drawn once so that its lanes hold pictures, changed, and drawn again. The result is set against
 * a second editor that went through the same change with keeping switched off. That switch is
 * shared by all lanes in the process, so its order around building, changing and drawing decides
 * what a comparison proves. Further tests compare kept and direct painting and check the pictures'
 * size and release.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "EditorFixtures.h"
#include "TimelineViewsTestApplication.h"
#include "Vexelo/Editor/Features/Animation/Views/PunchLaneView.h"
#include "Vexelo/Editor/Features/Zoom/Views/ZoomLaneView.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Shell/Views/TimelineEditorView.h"
#include "Vexelo/Editor/Timeline/Views/LaneStripPicture.h"
#include "Vexelo/Editor/Timeline/Views/SegmentStripView.h"
#include "Vexelo/Editor/Timeline/Views/TimelineCanvasView.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {
namespace lane_strip_picture_tests {

// The editors below show about 3.6 s to 10.7 s: the items changed lie there.
// The fixture with runs of short items on the zoom, 3D punch, cursor and webcam layout lanes:
// at the zooms used, some are thinner than a pixel, some a few pixels wide, some wide enough
// for their labels.
TimelineProject project() {
    fixtures::EditorFixture f = fixtures::makeEditorFixture();
    TimelineProject p = f.project;
    std::vector<TimelineTrack> tracks;
    for (const TimelineTrack& track : p.tracks) {
        // The 3D punch track is put in right after the zoom track, so the punch lane has a row of
        // its own to draw on.
        tracks.push_back(track);
        if (track.kind == TimelineTrackKind::zoom)
            tracks.push_back(fixtures::fixtureTrack("punch", TimelineTrackKind::punch3D));
    }
    p.tracks = tracks;
    // Copied before the list is cleared below, since it is the pattern for the segments that
    // replace it.
    const TimelineWebcamLayoutSegment layout = p.webcamLayoutSegments.front();
    std::vector<TimelineZoomSegment> zooms;
    for (const TimelineZoomSegment& zoom : p.zoomSegments) zooms.push_back(zoom);
    // Two wide ones, labelled.
    zooms.front().start = 11;
    zooms.front().end = 16;
    p.webcamLayoutSegments.clear();
    for (int i = 0; i < 60; ++i) {
        const double start = 0.2 + i * 0.31;
        // Three lengths take turns: 0.004 s, 0.06 s and 0.25 s. Starts are 0.31 s apart, so even
        // the longest leaves 0.06 s before the next new item on its lane. For i = 20 the item runs
        // from 6.4 to 6.65; the last one starts at 18.49.
        const double length = i % 3 == 0 ? 0.004 : i % 3 == 1 ? 0.06 : 0.25;
        TimelineZoomSegment zoom = zooms.front();
        // The segment is a copy, and without an id of its own a selection or an edit by id could
        // not tell it from the first.
        zoom.id = Uuid::random();
        zoom.start = start;
        zoom.end = start + length;
        zoom.cameraPath.clear();
        zooms.push_back(zoom);
        TimelinePunch3DSegment punch = p.punch3DSegments.front();
        punch.id = Uuid::random();
        // Punches start 0.05 s and cursor segments 0.1 s later than the zooms, so the edges on
        // different lanes do not line up.
        punch.start = start + 0.05;
        punch.end = punch.start + length;
        p.punch3DSegments.push_back(punch);
        p.cursorVisibilitySegments.push_back(
            {Uuid::random(), start + 0.1, start + 0.1 + length, i % 2 == 0});
        TimelineWebcamLayoutSegment l = layout;
        l.id = Uuid::random();
        l.start = start;
        l.end = start + length;
        p.webcamLayoutSegments.push_back(l);
    }
    p.zoomSegments = zooms;
    p.punch3DSegments.update(0, [](TimelinePunch3DSegment& s) {
        s.start = 2;
        s.end = 7;
    });
    return p;
}

// The whole editor, as the window shows it, with a theme of its own.
struct Editor {
    // The theme store and the project store come before the view, so they outlive it on
    // destruction. The theme container made in the constructor is a child of the view and is
    // deleted along with it.
    KelvarThemeStore themes{false, KelvarThemeID::graphiteLime};
    TimelineEditorStore store;
    TimelineEditorView view;
    TimelineCanvasView* canvas = nullptr;

    Editor(const TimelineProject& p, double scale, int scroll) : store(p), view(store) {
        new KelvarThemeContainer(&view, themes);
        store.setTimelineScale(scale);
        // The tall window and the small preview leave room for the lanes, and the first test needs
        // five of them visible.
        view.resize(1200, 1200);
        view.updateState([](TimelineEditorState& s) { s.split.previewHeightFraction = 0.2; });
        view.show();
        settle();
        canvas = view.findChild<TimelineCanvasView*>();
        // The new scale may still be moving the scroll bar, so the wanted position is set after
        // that has ended.
        waitForCanvasScrollToEnd(*canvas);
        canvas->horizontalScrollBar()->setValue(scroll);
        settle();
    }

    // Delivers posted events such as layout requests first, then whatever else is waiting, so that
    // a picture shows the finished state.
    static void settle() {
        QApplication::sendPostedEvents();
        QApplication::processEvents();
    }
    // The image has size times ratio pixels but is drawn in the viewport's own units, so a ratio
    // of 2 gives the same scene with twice the pixels on both sides. Rendering takes in the child
    // widgets, and so the lanes paint themselves and may make or reuse their kept pictures.
    QImage picture(double ratio) const {
        QImage image((QSizeF(canvas->viewport()->size()) * ratio).toSize(),
                     QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        canvas->viewport()->render(&image);
        return image;
    }
    // The pointers lead into the lane widgets and last no longer than those do. Hidden lanes are
    // left out, so collect the pointers before hiding anything.
    std::vector<const LaneStripPicture*> keptPictures() const {
        std::vector<const LaneStripPicture*> kept;
        for (const auto* lane : canvas->findChildren<ZoomLaneView*>())
            if (lane->isVisible()) kept.push_back(&lane->lanePicture());
        for (const auto* lane : canvas->findChildren<PunchLaneView*>())
            if (lane->isVisible()) kept.push_back(&lane->lanePicture());
        for (const auto* lane : canvas->findChildren<SegmentStripView*>())
            if (lane->isVisible()) kept.push_back(&lane->lanePicture());
        return kept;
    }
};

// The position is in the lane's own coordinates. A move carries no causing button; the buttons
// argument says what is held, which is what tells a drag from a hover.
void send(QWidget* lane, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    QMouseEvent e(type, at, at, lane->mapToGlobal(at),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(lane, &e);
}

// A point of the lane's shown part over none of its items.
std::optional<QPointF> emptyPointOf(const PunchLaneView& lane) {
    // A lane spans the whole timeline, so the search keeps to the part on screen, 40 in from both
    // ends. A point counts as empty if there is also no segment 30 to its left or right, which
    // keeps it clear of segment edges.
    const QRect shown = lane.visibleRegion().boundingRect();
    for (int x = shown.left() + 40; x < shown.right() - 40; x += 3)
        if (!lane.segmentAt(x) && !lane.segmentAt(x - 30) && !lane.segmentAt(x + 30))
            return QPointF(x, 9);
    return std::nullopt;
}

// Pixels that differ, and by how much at most in any channel.
std::pair<int, int> difference(const QImage& a, const QImage& b) {
    // Different sizes give a negative count, which cannot pass for the zero expected of equal
    // pictures.
    if (a.size() != b.size()) return {-1, -1};
    int pixels = 0;
    int most = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (p[x] == q[x]) continue;
            ++pixels;
            // Takes the four 8-bit channels in turn. For 0xff102030 against 0xff102433 green
            // differs by 4 and blue by 3, so this one pixel raises the maximum to 4.
            for (int shift : {0, 8, 16, 24})
                most = std::max(
                    most, std::abs(int((p[x] >> shift) & 0xff) - int((q[x] >> shift) & 0xff)));
        }
    }
    return {pixels, most};
}

class LaneStripPictureTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ensureTimelineViewsTestApplication(); }
    // The switch is static, so a test that ends early while it is off would otherwise change how
    // later tests draw.
    void TearDown() override { LaneStripPicture::setKeepingPictures(true); }
};

// One step run on both editors alike; the ratio is used for the pictures taken after it.
struct Change {
    std::string name;
    std::function<void(Editor&)> apply;
    double ratio = 1;
};

// After each change, the timeline drawn by an editor whose lanes kept their pictures from
// before it equals the timeline of an editor that had never kept one.
TEST_F(LaneStripPictureTest, KeptPicturesDrawWhatAFreshPaintDraws) {
    // Made once and shared by both editors: project() draws random ids, so two calls would give
    // different projects.
    const TimelineProject base = project();
    const auto select = [](Editor& e) {
        const TimelineProject& p = e.store.project();
        TimelineSelectionSet set;
        set.insert(TimelineSelectionItem::punch3DSegment(p.punch3DSegments[21].id));
        set.insert(TimelineSelectionItem::zoomSegment(p.zoomSegments[23].id));
        e.store.apply(TimelineEditOperation::SelectTimelineItems{set});
        e.store.changeProject(
            [](TimelineProject& q) {
                q.selectedCursorVisibilitySegmentID = q.cursorVisibilitySegments[22].id;
            },
            TimelineProjectChangeHistory::noUndoStep);
    };
    // Scrolls relative to the present position, and the bar clamps the result to its range.
    const auto scroll = [](int by) {
        return [by](Editor& e) {
            QScrollBar* bar = e.canvas->horizontalScrollBar();
            bar->setValue(bar->value() + by);
        };
    };
    const std::vector<Change> changes = {
        {"an edit",
         [](Editor& e) {
             e.store.changeProject(
                 [](TimelineProject& p) {
                     p.zoomSegments.update(25, [](TimelineZoomSegment& z) { z.end += 0.7; });
                     p.punch3DSegments.update(26,
                                              [](TimelinePunch3DSegment& s) { s.start -= 0.2; });
                     p.cursorVisibilitySegments.update(
                         27, [](TimelineCursorVisibilitySegment& s) { s.end += 0.4; });
                     p.webcamLayoutSegments.update(
                         28, [](TimelineWebcamLayoutSegment& s) { s.end += 0.3; });
                 },
                 TimelineProjectChangeHistory::recordUndoStep);
         }},
        {"a selection", select},
        {"a hover",
         [](Editor& e) {
             auto* punch = e.canvas->findChild<PunchLaneView*>();
             auto* zoom = e.canvas->findChild<ZoomLaneView*>();
             const std::optional<QPointF> at = emptyPointOf(*punch);
             // In a lambda this assertion leaves the lambda alone; the test records the failure
             // and carries on with the comparison.
             ASSERT_TRUE(at);
             send(punch, QEvent::MouseMove, *at, Qt::NoButton);
             send(zoom, QEvent::MouseMove, QPointF(at->x(), 20), Qt::NoButton);
         }},
        {"a scale change",
         [](Editor& e) {
             e.store.setTimelineScale(2.2);
             // Lets the scale change take effect before waiting for the scrolling it brings about.
             Editor::settle();
             waitForCanvasScrollToEnd(*e.canvas);
         }},
        {"a resize", [](Editor& e) { e.view.resize(1000, 1200); }},
        {"a theme change", [](Editor& e) { e.themes.setSelectedThemeID(KelvarThemeID::iceBlue); }},
        {"a short scroll", scroll(37)},
        {"a scroll past the kept part", scroll(1500)},
        {"a playhead move",
         [](Editor& e) { e.store.apply(TimelineEditOperation::SetPlayhead{9.5}); }},
        {"a drag step on the zoom lane",
         [](Editor& e) {
             auto* zoom = e.canvas->findChild<ZoomLaneView*>();
             const QRect shown = zoom->visibleRegion().boundingRect();
             // Asks the lane for its layout over the shown part, then takes the first capsule at
             // least 30 wide that starts on screen and has no diamonds, so that the press at its
             // middle does not land on one.
             const ZoomLaneLayout layout =
                 zoom->lane().layout(zoom->laneWidth(), shown.left(), shown.right());
             for (const ZoomLaneSegmentItem& item : layout.segments) {
                 if (item.width < 30 || item.x < shown.left() || !item.diamonds.empty()) continue;
                 const QPointF at(item.x + item.width / 2, zoomLaneItemTop + 9);
                 send(zoom, QEvent::MouseButtonPress, at, Qt::LeftButton);
                 // No release follows, so the picture is taken in the middle of the drag, 12 to
                 // the right.
                 send(zoom, QEvent::MouseMove, at + QPointF(12, 0), Qt::LeftButton);
                 return;
             }
             FAIL() << "no wide zoom capsule shows";
         }},
        {"a pixel ratio of 2", [](Editor&) {}, 2},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        Editor kept(base, 3, 600);
        // This first drawing is what fills the lanes' pictures, and the check below makes sure
        // that there is something old to go stale.
        kept.picture(1);
        const std::vector<const LaneStripPicture*> pictures = kept.keptPictures();
        // The zoom, 3D punch, webcam layout, subtitle and cursor lanes.
        ASSERT_EQ(pictures.size(), 5u);
        for (const LaneStripPicture* picture : pictures) ASSERT_TRUE(picture->holdsPicture());
        change.apply(kept);
        Editor::settle();
        const QImage afterChange = kept.picture(change.ratio);

        // With keeping off, the fresh editor is built and changed without storing a strip from
        // before the change. Keeping is switched on again ahead of its picture, so both final
        // images go through a kept strip and share the same rounding. That is why no differing
        // pixel at all is allowed.
        LaneStripPicture::setKeepingPictures(false);
        Editor fresh(base, 3, 600);
        change.apply(fresh);
        Editor::settle();
        LaneStripPicture::setKeepingPictures(true);
        const QImage freshPicture = fresh.picture(change.ratio);
        for (const LaneStripPicture* picture : fresh.keptPictures())
            EXPECT_TRUE(picture->holdsPicture());
        const auto [pixels, most] = difference(afterChange, freshPicture);
        EXPECT_EQ(pixels, 0) << "by up to " << most;
    }
}

// A kept picture stands for a paint of the lane straight onto the timeline: in place, at the
// ratio drawn at, and the same colours but for the rounding of blending a see-through picture
// (a level or three in a channel, where a shifted or scaled copy differs by far more).
TEST_F(LaneStripPictureTest, AKeptPictureIsWhereAndWhatADirectPaintIs) {
    const TimelineProject base = project();
    for (const double ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        Editor editor(base, 3, 600);
        const QImage kept = editor.picture(ratio);
        // The same editor is drawn again with nothing changed but the switch, so a difference can
        // come only from how the strips are put on the timeline.
        LaneStripPicture::setKeepingPictures(false);
        const QImage direct = editor.picture(ratio);
        LaneStripPicture::setKeepingPictures(true);
        const auto [pixels, most] = difference(kept, direct);
        EXPECT_LE(most, 3) << pixels << " pixels differ";
    }
}

// One picture per lane, of what shows of it (a lane spans the whole timeline), let go when the
// lane is hidden.
TEST_F(LaneStripPictureTest, PicturesAreTheShownPartAndGoWithTheLane) {
    Editor editor(project(), 6, 900);
    editor.picture(1);
    const QRect viewport = editor.canvas->viewport()->rect();
    const auto* punch = editor.canvas->findChild<PunchLaneView*>();
    ASSERT_TRUE(punch && punch->isVisible());
    for (const auto* lane : {punch}) {
        // The lane must be wider than two viewports, or a picture of the whole lane could pass for
        // one of its shown part.
        EXPECT_GT(lane->width(), 2 * viewport.width());
        EXPECT_GT(lane->lanePicture().pictureRect().width(), 0);
        EXPECT_LE(lane->lanePicture().pictureRect().width(), viewport.width());
    }
    // Collected while the lanes are still visible: after hiding, keptPictures() would return an
    // empty list and the loop would check nothing.
    const std::vector<const LaneStripPicture*> pictures = editor.keptPictures();
    editor.view.hide();
    for (const LaneStripPicture* picture : pictures) EXPECT_FALSE(picture->holdsPicture());
}

}  // namespace lane_strip_picture_tests
}  // namespace vexelo

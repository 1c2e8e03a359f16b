// The timeline canvas on an edited hour (three clip tracks of 3,000 clips each, zoom, overlays
// and subtitle lanes): painting one viewport frame at several zoom levels, against painting the
// same visible clips on a project that holds only those clips. The canvas paints from what is
// visible, so the two should cost about the same at any zoom. Then a scrub drag on the edited
// hour: the time from a mouse move to the repainted canvas, as a p95 over many steps, for the
// canvas alone and inside the whole editor view (observers, sidebar and lanes following).
// Then the zoom lane with 3,000 segments of two keyframes each: painting the part in view
// against a lane that holds only those segments, and a body drag's mouse move to repaint.
// Last, clip drags on the edited hour (one clip, and a group of 50 selected clips of one track):
// mouse move to repaint as p95, against the scrub drag of the same run, and the release that
// applies the edits, against one plain edit of the same project.

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "BenchProjects.h"
#include "BenchUtil.h"
#include "Vexelo/Editor/Features/Zoom/Views/ZoomLaneView.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Shell/Views/TimelineEditorView.h"
#include "Vexelo/Editor/Timeline/TimelinePaneLayout.h"
#include "Vexelo/Editor/Timeline/Views/TimelineCanvasView.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace {

using namespace vexelo;

using bench::benchTrack;

TimelineProject editedHour() {
    TimelineProject p;
    p.duration = p.sourceDuration = p.outPoint = 3600;
    p.playhead = 1800;
    p.tracks = {benchTrack("screen", TimelineTrackKind::screencast),
                benchTrack("zoom", TimelineTrackKind::zoom),
                benchTrack("webcam", TimelineTrackKind::webcam),
                benchTrack("microphone", TimelineTrackKind::audio),
                benchTrack("subtitles", TimelineTrackKind::subtitles),
                benchTrack("cursor", TimelineTrackKind::cursor)};
    std::vector<TimelineTrackClip> clips;
    for (const char* track : {"screen", "webcam", "microphone"}) {
        for (int i = 0; i < 3000; ++i) {
            TimelineTrackClip c;
            c.id = Uuid::random();
            c.trackID = track;
            c.start = i * 1.2;
            c.end = c.start + 1.1;
            c.sourceStart = c.start;
            c.sourceEnd = c.end;
            c.isHold = i % 97 == 0;
            clips.push_back(c);
        }
    }
    p.trackClips = clips;
    return p;
}

// The same project with only the clips a viewport at `scrollX` shows.
TimelineProject onlyVisible(const TimelineProject& hour, double scale, double scrollX, int width,
                            int height) {
    const TimelinePaneLayout pane = makeTimelinePaneLayout(hour, scale, width + 8, height);
    const TimelineClipIndex index(hour);
    const TimelineVisibleLayout visible =
        visibleTimelineLayout(pane, hour, index, scrollX, 0, width, height);
    TimelineProject p = hour;
    std::vector<TimelineTrackClip> kept;
    for (const TimelineVisibleClip& c : visible.clips) kept.push_back(hour.trackClips[c.clipIndex]);
    p.trackClips = kept;
    return p;
}

// The hour's zoom lane: a 1 s segment with two keyframes every 1.2 s.
TimelineProject withZoomSegments(TimelineProject p, double from = 0, double to = 3600) {
    std::vector<TimelineZoomSegment> segments;
    for (int i = 0; i < 3000; ++i) {
        TimelineZoomSegment s;
        s.id = Uuid::random();
        s.start = i * 1.2;
        s.end = s.start + 1;
        if (s.end < from || s.start > to) continue;
        s.region = {0.25, 0.25, 0.5, 0.5};
        for (double t : {s.start + 0.3, s.start + 0.7})
            s.cameraPath.push_back({Uuid::random(), t, {0.2, 0.2, 0.5, 0.5}});
        segments.push_back(s);
    }
    p.zoomSegments = TimelineZoomSegmentLane(std::move(segments));
    return p;
}

// A zoom lane 100 points a second wide, shown around 1800 s.
struct ZoomLaneBench {
    static constexpr double laneWidth = 360006;
    static constexpr int shownWidth = 1500;
    TimelineEditorStore store;
    TimelineEditorState state;
    ZoomLane lane;
    ZoomLaneView view;
    QImage frame{shownWidth, 20, QImage::Format_ARGB32_Premultiplied};
    int left = int(180000 - shownWidth / 2);

    explicit ZoomLaneBench(const TimelineProject& project)
        : store(project), lane(ZoomEditing{store, state}), view(lane) {
        view.setGeometry(0, 0, int(laneWidth), 20);
        view.setLaneScale({project.duration, laneWidth, 0});
    }

    double paintSeconds(int frames) {
        return bench::bestSeconds(5,
                                  [&] {
                                      for (int i = 0; i < frames; ++i)
                                          view.render(&frame, QPoint(),
                                                      QRegion(left, 0, shownWidth, 20));
                                  }) /
               frames;
    }
};

struct Canvas {
    TimelineEditorStore store;
    TimelineEditorState state;
    TimelineCanvasView view;
    QImage frame;

    Canvas(const TimelineProject& project, double scale, int width, int height)
        : store(project), view(store, state, {}) {
        store.setTimelineScale(scale);
        view.resize(width, height);
        view.show();
        QApplication::processEvents();
        frame = QImage(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    }

    void scrollTo(int x) {
        view.horizontalScrollBar()->setValue(x);
        QApplication::processEvents();
    }

    double paintSeconds(int frames) {
        return bench::bestSeconds(5,
                                  [&] {
                                      for (int i = 0; i < frames; ++i) {
                                          QPainter p(&frame);
                                          view.paintCanvas(p, frame.rect());
                                      }
                                  }) /
               frames;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    constexpr int width = 1500, height = 360, frames = 200;
    const TimelineProject hour = editedHour();

    std::printf("Timeline canvas, one %dx%d frame (best of 5 runs of %d frames)\n", width, height,
                frames);
    std::printf("%8s %8s %14s %14s %8s\n", "scale", "clips", "hour us", "visible us", "ratio");
    for (double scale : {1.0, 4.0, 12.0}) {
        Canvas edited(hour, scale, width, height);
        const int scrollX = std::max(0, int(edited.view.pane().canvasX(1800)) - width / 2);
        edited.scrollTo(scrollX);
        const TimelineProject small =
            onlyVisible(hour, scale, edited.view.horizontalScrollBar()->value(),
                        edited.view.viewport()->width(), edited.view.viewport()->height());
        Canvas bare(small, scale, width, height);
        bare.scrollTo(edited.view.horizontalScrollBar()->value());
        // Alternate the runs so that load on the machine falls on both alike.
        double hourTime = 1e9, bareTime = 1e9;
        for (int round = 0; round < 3; ++round) {
            hourTime = std::min(hourTime, edited.paintSeconds(frames));
            bareTime = std::min(bareTime, bare.paintSeconds(frames));
        }
        std::printf("%8.2f %8zu %14.1f %14.1f %8.2f\n", scale, small.trackClips.size(),
                    hourTime * 1e6, bareTime * 1e6, hourTime / bareTime);
    }

    // A scrub drag on the edited hour at scale 4: mouse move, then the repaint it asks for.
    auto dragSteps = [&](TimelineCanvasView& view) {
        view.horizontalScrollBar()->setValue(
            std::max(0, int(view.pane().canvasX(1800)) - view.viewport()->width() / 2));
        QApplication::processEvents();
        QWidget* vp = view.viewport();
        auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
            QMouseEvent e(type, QPointF(at), vp->mapToGlobal(QPointF(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          Qt::NoModifier);
            QApplication::sendEvent(vp, &e);
        };
        std::vector<double> steps;
        // On the ruler band: no clip lies there, so the press scrubs.
        send(QEvent::MouseButtonPress, QPoint(300, 12), Qt::LeftButton);
        for (int i = 0; i < 600; ++i) {
            const QPoint at(300 + (i * 7) % (vp->width() - 400), 12);
            const auto start = std::chrono::steady_clock::now();
            send(QEvent::MouseMove, at, Qt::LeftButton);
            vp->repaint();
            steps.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        send(QEvent::MouseButtonRelease, QPoint(300, 12), Qt::NoButton);
        std::sort(steps.begin(), steps.end());
        return std::make_pair(steps[steps.size() / 2] * 1e3, steps[steps.size() * 95 / 100] * 1e3);
    };
    double scrubP95 = 0;
    {
        Canvas edited(hour, 4, width, height);
        const auto [p50, p95] = dragSteps(edited.view);
        scrubP95 = p95;
        std::printf("Scrub drag, canvas alone, mouse move to repaint: p50 %.2f ms, p95 %.2f ms\n",
                    p50, p95);
    }

    // A clip drag on the screen track: press on the clip at 1800 s, move back and forth, release.
    auto clipDrag = [&](std::size_t groupSize) {
        // The screen track's clips are 10 s long here, 12 s apart: a 1.1 s clip at any zoom is
        // all trim edges, with no body left to press.
        TimelineProject project = hour;
        std::vector<TimelineTrackClip> clips;
        for (const TimelineTrackClip& c : project.trackClips) {
            if (c.trackID != "screen") {
                clips.push_back(c);
                continue;
            }
            if (int(std::lround(c.start / 1.2)) % 10 != 0) continue;
            TimelineTrackClip longer = c;
            longer.end = longer.sourceEnd = c.start + 10;
            clips.push_back(longer);
        }
        project.trackClips = clips;
        TimelineSelectionSet selected;
        std::size_t first = 0;
        for (std::size_t i = 0; i < project.trackClips.size(); ++i)
            if (project.trackClips[i].trackID == "screen" &&
                std::abs(project.trackClips[i].start - 1800) < 6)
                first = i;
        for (std::size_t i = 0; i < groupSize && groupSize > 1; ++i)
            selected.insert(TimelineSelectionItem::clip(project.trackClips[first + i].id));
        project.selectedTimelineItems = selected;
        Canvas edited(project, 12, width, height);
        TimelineCanvasView& view = edited.view;
        view.horizontalScrollBar()->setValue(
            std::max(0, int(view.pane().canvasX(1800)) - view.viewport()->width() / 2));
        QApplication::processEvents();
        QWidget* vp = view.viewport();
        const TimelineTrackClip& clip = project.trackClips[first];
        const TimelinePaneRow* row = nullptr;
        for (const TimelinePaneRow& r : view.pane().rows)
            if (r.track.id == "screen") row = &r;
        const int y = int(row->top + row->height / 2) - view.verticalScrollBar()->value();
        const int x = int(view.pane().canvasX((clip.start + clip.end) / 2)) -
                      view.horizontalScrollBar()->value();
        auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
            QMouseEvent e(type, QPointF(at), vp->mapToGlobal(QPointF(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          Qt::NoModifier);
            QApplication::sendEvent(vp, &e);
        };
        std::vector<double> steps;
        send(QEvent::MouseButtonPress, QPoint(x, y), Qt::LeftButton);
        for (int i = 0; i < 600; ++i) {
            const QPoint at(x + 10 + (i * 7) % 200 - 100, y);
            const auto start = std::chrono::steady_clock::now();
            send(QEvent::MouseMove, at, Qt::LeftButton);
            vp->repaint();
            steps.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        const bool dragged = edited.state.activeDragClipID.has_value();
        const auto start = std::chrono::steady_clock::now();
        send(QEvent::MouseButtonRelease, QPoint(x + 10, y), Qt::NoButton);
        const double release =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::sort(steps.begin(), steps.end());
        struct Figures {
            double p50, p95, release;
            bool dragged;
            std::size_t undoSteps;
        };
        return Figures{steps[steps.size() / 2] * 1e3, steps[steps.size() * 95 / 100] * 1e3,
                       release * 1e3, dragged, edited.store.undoStack().size()};
    };
    // One plain recorded edit of the same project, for the release's baseline.
    double plainEdit = 0;
    {
        TimelineEditorStore store(hour);
        std::vector<double> edits;
        for (int i = 0; i < 21; ++i) {
            const TimelineTrackClip& c = store.project().trackClips[1500];
            const double shift = i % 2 ? -0.05 : 0.05;
            const auto start = std::chrono::steady_clock::now();
            store.apply(TimelineEditOperation::SetClipRange{c.id, c.start + shift, c.end + shift,
                                                            false, TimelineClipEditMode::move});
            edits.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(edits.begin(), edits.end());
        plainEdit = edits[edits.size() / 2] * 1e3;
    }
    {
        const TimelineProject zoomHour = withZoomSegments(hour);
        ZoomLaneBench edited(zoomHour);
        ZoomLaneBench bare(withZoomSegments(hour, 1800 - 7.5, 1800 + 7.5));
        double hourTime = 1e9, bareTime = 1e9;
        for (int round = 0; round < 3; ++round) {
            hourTime = std::min(hourTime, edited.paintSeconds(frames));
            bareTime = std::min(bareTime, bare.paintSeconds(frames));
        }
        std::printf(
            "Zoom lane, %d points in view: hour %.1f us, visible only (%zu segments) "
            "%.1f us, ratio %.2f\n",
            ZoomLaneBench::shownWidth, hourTime * 1e6, bare.store.project().zoomSegments.size(),
            bareTime * 1e6, hourTime / bareTime);
        // A body drag of the segment at 1800 s (x 180000…180100), back and forth.
        auto send = [&](QEvent::Type type, double x, Qt::MouseButtons buttons) {
            const QPointF at(x, 9);
            QMouseEvent e(type, at, at, at + QPointF(0, 400), Qt::LeftButton, buttons,
                          Qt::NoModifier);
            QApplication::sendEvent(&edited.view, &e);
        };
        std::vector<double> steps;
        send(QEvent::MouseButtonPress, 180050, Qt::LeftButton);
        for (int i = 0; i < 600; ++i) {
            const auto start = std::chrono::steady_clock::now();
            send(QEvent::MouseMove, 180050 + (i * 7) % 60 - 30, Qt::LeftButton);
            // The view is not on screen: it paints the part in view as a repaint would.
            edited.view.render(&edited.frame, QPoint(),
                               QRegion(edited.left, 0, ZoomLaneBench::shownWidth, 20));
            steps.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        const bool dragged = edited.lane.state().activeZoomSegmentID.has_value();
        send(QEvent::MouseButtonRelease, 180060, Qt::NoButton);
        std::sort(steps.begin(), steps.end());
        if (!dragged) {
            std::printf("Zoom lane drag: the press did not start a segment drag\n");
            return 1;
        }
        std::printf(
            "Zoom lane drag, mouse move to repaint: p50 %.2f ms, p95 %.2f ms, "
            "%zu undo step(s)\n",
            steps[steps.size() / 2] * 1e3, steps[steps.size() * 95 / 100] * 1e3,
            edited.store.undoStack().size());
    }
    for (std::size_t group : {std::size_t(1), std::size_t(50)}) {
        const auto f = clipDrag(group);
        if (!f.dragged) {
            std::printf("Clip drag of %zu: the press did not start a clip drag\n", group);
            return 1;
        }
        std::printf(
            "Clip drag of %zu clip(s), mouse move to repaint: p50 %.2f ms, p95 %.2f ms "
            "(%.2fx the scrub drag's p95); release %.2f ms (%.2fx one plain edit of "
            "%.2f ms), %zu undo step(s)\n",
            group, f.p50, f.p95, f.p95 / scrubP95, f.release, f.release / plainEdit, plainEdit,
            f.undoSteps);
    }
    {
        TimelineEditorStore store(hour);
        store.setTimelineScale(4);
        TimelineEditorView editor(store);
        editor.resize(1500, 970);
        editor.show();
        QApplication::processEvents();
        auto* canvas = editor.findChild<TimelineCanvasView*>();
        if (!canvas) return 1;
        const auto [p50, p95] = dragSteps(*canvas);
        std::printf(
            "Scrub drag, in the editor view, mouse move to repaint: p50 %.2f ms, p95 %.2f ms\n",
            p50, p95);
    }
    return 0;
}

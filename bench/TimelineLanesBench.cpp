// The timeline's lanes on the edited hour with every lane populated (3,000 zoom segments with
// camera keyframes, 3,000 3D punch segments, 2,000 overlays, 3,000 cursor visibility and 1,500
// webcam layout segments, 20,000 keys, 3,000 editor and 600 browser events, 2,400 recorded
// context markers, 900 cues), inside the whole editor view:
// - the frames a user waits on at several zoom levels, against the same project holding only
//   the items the first frame shows: a frame with nothing changed (the whole timeline painted
//   again, as over a playhead move, lanes copying what they kept), a playhead step (the event to
//   its repaint in the window), a scroll step of 40 points and a zoom step (each the event to its
//   first repaint, not the best of several); goal 16 ms at every zoom, and the ratio near 1;
// - the item under the pointer on every segment lane the editor placed, and on the zoom lane,
//   the strip lanes and the marker lanes, on the hour against the same lookups over the visible
//   items only: a search in sorted items, so near 1 again;
// - a drag step on the 3D punch lane and on the zoom lane (mouse move to the repainted
//   timeline) as a p95.
// The lists a frame keeps and the lanes measured are tables below: a lane joins by a row.
// "--drag" runs the drags alone; "--shot PATH" saves a picture of the first minute instead;
// "--zoom-steps SCALE" runs zoom steps alone, to profile them; "--direct" first makes the lanes
// paint straight onto the timeline without keeping pictures, to compare.

#include <QAbstractAnimation>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "BenchUtil.h"
#include "EditCaseTable.h"
#include "Vexelo/Editor/Features/Animation/Views/PunchLaneView.h"
#include "Vexelo/Editor/Features/Zoom/Views/ZoomLaneView.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Shell/Views/TimelineEditorView.h"
#include "Vexelo/Editor/Timeline/SegmentLane.h"
#include "Vexelo/Editor/Timeline/Views/EventMarkerLaneView.h"
#include "Vexelo/Editor/Timeline/Views/LaneStripPicture.h"
#include "Vexelo/Editor/Timeline/Views/RecordedMarkerLaneView.h"
#include "Vexelo/Editor/Timeline/Views/SegmentLaneView.h"
#include "Vexelo/Editor/Timeline/Views/SegmentStripView.h"
#include "Vexelo/Editor/Timeline/Views/TimelineCanvasView.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace {

using namespace vexelo;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The machine's load over the last minute, as /proc/loadavg gives it.
std::string loadAverage() {
    char text[64] = "?";
    if (std::FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%63s", text) != 1) std::snprintf(text, sizeof text, "?");
        std::fclose(file);
    }
    return text;
}

TimelineProject editedHour() {
    TimelineProject p = editcases::editedHourProject(1);
    std::vector<TimelineZoomSegment> zooms;
    std::vector<TimelinePunch3DSegment> punches;
    for (int i = 0; i < 3000; ++i) {
        TimelineZoomSegment zoom;
        zoom.id = Uuid::random();
        zoom.start = i * 1.2;
        zoom.end = zoom.start + 1;
        zoom.source = "manual";
        zoom.region = {0.25, 0.25, 0.5, 0.5};
        // Every fourth segment moves its camera: diamonds on the lane.
        if (i % 4 == 0)
            zoom.cameraPath = {{Uuid::random(), zoom.start + 0.5, {0.1, 0.1, 0.5, 0.5}}};
        zooms.push_back(zoom);
        TimelinePunch3DSegment punch;
        punch.id = Uuid::random();
        punch.start = i * 1.2 + 0.1;
        punch.end = punch.start + 1;
        punch.style = TimelinePunch3DStyle::tiltRight;
        punch.entryDuration = punch.exitDuration = 0.2;
        punches.push_back(punch);
    }
    p.zoomSegments = zooms;
    p.punch3DSegments = punches;
    std::vector<TimelineAnnotation> annotations;
    const TimelineAnnotation card = p.annotations.front();
    for (int i = 0; i < 2000; ++i) {
        TimelineAnnotation a = card;
        a.id = Uuid::random();
        a.startTime = i * 1.8;
        a.endTime = a.startTime + 1.5;
        annotations.push_back(a);
    }
    p.annotations = annotations;
    std::vector<TimelineCursorVisibilitySegment> cursor;
    for (int i = 0; i < 3000; ++i)
        cursor.push_back({Uuid::random(), i * 1.2 + 0.3, i * 1.2 + 1.1, i % 2 == 0});
    p.cursorVisibilitySegments = cursor;
    std::vector<TimelineWebcamLayoutSegment> layouts;
    const TimelineWebcamLayoutSegment layout = p.webcamLayoutSegments.front();
    for (int i = 0; i < 1500; ++i) {
        TimelineWebcamLayoutSegment l = layout;
        l.id = Uuid::random();
        l.start = i * 2.4;
        l.end = l.start + 1.8;
        layouts.push_back(l);
    }
    p.webcamLayoutEnabled = true;
    p.webcamLayoutSegments = layouts;
    std::vector<TimelineContextEvent> contexts;
    const TimelineContextEvent context = p.contextEvents.front();
    for (int i = 0; i < 2400; ++i) {
        TimelineContextEvent e = context;
        e.id = Uuid::random();
        e.t = i * 1.5 + 0.2;
        e.appName = i % 2 ? "Editor" : "Terminal";
        contexts.push_back(e);
    }
    p.contextEvents = contexts;
    return p;
}

// Keeps the items of a list whose span meets from…to.
template <class Item, class List>
void keepMeeting(List& list, double from, double to, double (*start)(const Item&),
                 double (*end)(const Item&)) {
    std::vector<Item> kept;
    for (const Item& item : list)
        if (end(item) >= from && start(item) <= to) kept.push_back(item);
    list = kept;
}

// The lists a frame keeps of the hour: one row per populated lane.
const std::vector<std::pair<const char*, std::function<void(TimelineProject&, double, double)>>>
    laneLists = {
        {"zoom segments",
         [](TimelineProject& p, double from, double to) {
             keepMeeting<TimelineZoomSegment>(
                 p.zoomSegments, from, to, [](const TimelineZoomSegment& s) { return s.start; },
                 [](const TimelineZoomSegment& s) { return s.end; });
         }},
        {"3D punch segments",
         [](TimelineProject& p, double from, double to) {
             keepMeeting<TimelinePunch3DSegment>(
                 p.punch3DSegments, from, to,
                 [](const TimelinePunch3DSegment& s) { return s.start; },
                 [](const TimelinePunch3DSegment& s) { return s.end; });
         }},
        {"overlays",
         [](TimelineProject& p, double from, double to) {
             keepMeeting<TimelineAnnotation>(
                 p.annotations, from, to, [](const TimelineAnnotation& a) { return a.startTime; },
                 [](const TimelineAnnotation& a) { return a.endTime; });
         }},
        {"cues",
         [](TimelineProject& p, double from, double to) {
             keepMeeting<TimelineSubtitleSegment>(
                 p.subtitleSegments, from, to,
                 [](const TimelineSubtitleSegment& s) { return s.start; },
                 [](const TimelineSubtitleSegment& s) { return s.end; });
         }},
        {"keys",
         [](TimelineProject& p, double from, double to) {
             keepMeeting<TimelineKeystrokeEvent>(
                 p.keystrokeEvents, from, to, [](const TimelineKeystrokeEvent& e) { return e.t; },
                 [](const TimelineKeystrokeEvent& e) { return e.t; });
         }},
        {"editor events",
         [](TimelineProject& p, double from, double to) {
             keepMeeting<IDERecordedEventPayload>(
                 p.ideEvents, from, to, [](const IDERecordedEventPayload& e) { return e.t; },
                 [](const IDERecordedEventPayload& e) { return e.t; });
         }},
        {"cursor visibility",
         [](TimelineProject& p, double from, double to) {
             keepMeeting<TimelineCursorVisibilitySegment>(
                 p.cursorVisibilitySegments, from, to,
                 [](const TimelineCursorVisibilitySegment& s) { return s.start; },
                 [](const TimelineCursorVisibilitySegment& s) { return s.end; });
         }},
        {"webcam layouts",
         [](TimelineProject& p, double from, double to) {
             keepMeeting<TimelineWebcamLayoutSegment>(
                 p.webcamLayoutSegments, from, to,
                 [](const TimelineWebcamLayoutSegment& s) { return s.start; },
                 [](const TimelineWebcamLayoutSegment& s) { return s.end; });
         }},
        {"context markers",
         [](TimelineProject& p, double from, double to) {
             keepMeeting<TimelineContextEvent>(
                 p.contextEvents, from, to, [](const TimelineContextEvent& e) { return e.t; },
                 [](const TimelineContextEvent& e) { return e.t; });
         }},
        {"browser events",
         [](TimelineProject& p, double from, double to) {
             keepMeeting<BrowserRecordedEventPayload>(
                 p.browserEvents, from, to,
                 [](const BrowserRecordedEventPayload& e) { return e.t.value_or(0); },
                 [](const BrowserRecordedEventPayload& e) { return e.t.value_or(0); });
         }},
};

struct Editor {
    TimelineEditorStore store;
    TimelineEditorView view;
    TimelineCanvasView* canvas = nullptr;
    QImage frame;

    Editor(const TimelineProject& project, double scale) : store(project), view(store) {
        store.setTimelineScale(scale);
        view.resize(1500, 970);
        view.show();
        QApplication::processEvents();
        canvas = view.findChild<TimelineCanvasView*>();
        frame = QImage(canvas->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    }

    void scrollTo(int x) {
        canvas->horizontalScrollBar()->setValue(x);
        QApplication::processEvents();
    }
    int scrollX() const { return canvas->horizontalScrollBar()->value(); }
    // The times the viewport shows.
    std::pair<double, double> shownTimes() const {
        const TimelinePaneLayout& pane = canvas->pane();
        return {pane.timeAtCanvasX(scrollX()),
                pane.timeAtCanvasX(scrollX() + canvas->viewport()->width())};
    }

    // One frame of the timeline: the canvas and every lane view on it.
    double paintSeconds(int frames) {
        return bench::bestSeconds(3,
                                  [&] {
                                      for (int i = 0; i < frames; ++i)
                                          canvas->viewport()->render(&frame);
                                  }) /
               frames;
    }

    // The window's pending events handled, its repaints included: what follows a step.
    static void settle() {
        QApplication::sendPostedEvents();
        QApplication::processEvents();
    }
    // Until the canvas's animated scroll (a zoom's, to the playhead) has ended.
    void waitForScrollToEnd() {
        QElapsedTimer waited;
        waited.start();
        const auto running = [&] {
            for (const auto* a : canvas->findChildren<QPropertyAnimation*>())
                if (a->state() == QAbstractAnimation::Running) return true;
            return false;
        };
        while (running() && waited.elapsed() < 3000) QApplication::processEvents();
    }
    // Seconds of each of `steps` calls of `step` with the repaints they ask for.
    template <class Step>
    static std::vector<double> stepSeconds(int steps, Step&& step) {
        std::vector<double> seconds;
        for (int i = 0; i < steps; ++i) {
            const auto start = Clock::now();
            step(i);
            settle();
            seconds.push_back(secondsSince(start));
        }
        return seconds;
    }
    // The playhead moved by a frame, `steps` times.
    std::vector<double> playheadSteps(int steps) {
        const double from = store.project().playhead;
        return stepSeconds(steps, [&](int i) {
            store.apply(TimelineEditOperation::SetPlayhead{from + (i + 1) / 30.0});
        });
    }
    // Scrolled by 40 points, right then back, `steps` times.
    std::vector<double> scrollSteps(int steps) {
        const int from = scrollX();
        return stepSeconds(steps, [&](int i) {
            canvas->horizontalScrollBar()->setValue(from + (i % 2 == 0 ? 40 : 0));
        });
    }
    // A zoom step in and back out, `steps` times; the scroll each starts is waited out untimed.
    std::vector<double> zoomSteps(int steps, double scale) {
        std::vector<double> seconds;
        for (int i = 0; i < steps; ++i) {
            const auto start = Clock::now();
            store.setTimelineScale(i % 2 == 0 ? scale * 1.25 : scale);
            settle();
            seconds.push_back(secondsSince(start));
            waitForScrollToEnd();
        }
        return seconds;
    }

    std::vector<const SegmentLaneView*> segmentLanes() const {
        std::vector<const SegmentLaneView*> lanes;
        for (const SegmentLaneView* lane : canvas->findChildren<SegmentLaneView*>())
            lanes.push_back(lane);
        return lanes;
    }
};

// Lookups of the item under random times of from…to on each kind of `editor`'s segment lanes.
double lookupSeconds(const Editor& editor, double from, double to, int lookups) {
    std::vector<SegmentLaneIndex> indexes;
    for (const SegmentLaneView* lane : editor.segmentLanes())
        for (const SegmentLaneKind* kind : lane->lane().kinds())
            if (kind->items) indexes.emplace_back(kind->items(editor.store.project()));
    std::mt19937 random(7);
    std::uniform_real_distribution<double> at(from, to);
    std::vector<double> times(static_cast<std::size_t>(lookups));
    for (double& t : times) t = at(random);
    std::size_t found = 0;
    const double seconds = bench::bestSeconds(5, [&] {
        for (const SegmentLaneIndex& index : indexes)
            for (double t : times) found += index.itemAt(t).has_value();
    });
    bench::keep(found);
    return seconds / double(lookups * std::max<std::size_t>(1, indexes.size()));
}

// The same lookups on the lanes that are not segment lanes: the zoom lane's hit test, each strip
// lane's and the nearest marker of each marker lane, at random times of from…to.
double otherLaneLookupSeconds(const Editor& editor, double from, double to, int lookups) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> at(from, to);
    std::vector<double> times(static_cast<std::size_t>(lookups));
    for (double& t : times) t = at(random);
    const ZoomLaneView* zoom = editor.canvas->findChild<ZoomLaneView*>();
    const QList<SegmentStripView*> strips = editor.canvas->findChildren<SegmentStripView*>();
    // The marker lanes are not meta-objects of their own: found by their C++ type.
    std::vector<const EventMarkerLaneView*> events;
    std::vector<const RecordedMarkerLaneView*> markers;
    for (const QWidget* child : editor.canvas->findChildren<QWidget*>()) {
        if (const auto* lane = dynamic_cast<const EventMarkerLaneView*>(child))
            events.push_back(lane);
        if (const auto* lane = dynamic_cast<const RecordedMarkerLaneView*>(child))
            markers.push_back(lane);
    }
    std::size_t found = 0;
    const double seconds = bench::bestSeconds(5, [&] {
        for (double t : times) {
            if (zoom) {
                const double x = zoom->lane().scale(zoom->laneWidth()).timelineX(t);
                found +=
                    zoom->lane().hitTest(x, zoomLaneItemTop + 9, zoom->laneWidth()).item ? 1 : 0;
            }
            for (const SegmentStripView* strip : strips)
                found += strip->lane().hitTest(strip->laneScale(), strip->laneScale().timelineX(t))
                             ? 1
                             : 0;
            for (const EventMarkerLaneView* lane : events)
                found += lane->index()
                             .nearest(lane->laneScale().timelineX(t), lane->laneScale(), 22)
                             .has_value();
            for (const RecordedMarkerLaneView* lane : markers) {
                const double x = lane->laneScale().timelineX(t);
                const auto [first, last] = lane->index().visible(lane->laneScale(), x - 11, x + 11);
                found += last - first;
            }
        }
    });
    bench::keep(found);
    const std::size_t lanes =
        (zoom ? 1 : 0) + std::size_t(strips.size()) + events.size() + markers.size();
    return seconds / double(lookups * std::max<std::size_t>(1, lanes));
}

// Mouse moves of a press-drag on `lane` at `local`, each to the repainted timeline; the release
// ends it. A step paints what the move asked to be painted, as the window would: the region
// the lanes invalidated, not the whole timeline. Prints the p50 and p95 of the steps and the
// moves and repaints apart.
void dragSteps(Editor& edited, QWidget* lane, QPointF local, const char* name) {
    const std::size_t undoBefore = edited.store.undoStack().size();
    auto send = [&](QEvent::Type type, double dx, Qt::MouseButtons buttons) {
        const QPointF at = local + QPointF(dx, 0);
        QMouseEvent e(type, at, at, lane->mapToGlobal(local) + QPointF(dx, 0),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(lane, &e);
    };
    // The window's pending paint requests, painted now.
    auto paintAsked = [] {
        QApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
    };
    std::vector<double> steps;
    send(QEvent::MouseButtonPress, 0, Qt::LeftButton);
    for (int i = 0; i < 600; ++i) {
        const auto start = Clock::now();
        send(QEvent::MouseMove, (i * 7) % 80 - 40 + 2, Qt::LeftButton);
        paintAsked();
        steps.push_back(secondsSince(start));
    }
    // The same steps split: the moves alone, then the repaints alone.
    std::vector<double> moves, repaints;
    for (int i = 0; i < 300; ++i) {
        auto start = Clock::now();
        send(QEvent::MouseMove, (i * 7) % 80 - 40 + 2, Qt::LeftButton);
        moves.push_back(secondsSince(start));
        start = Clock::now();
        paintAsked();
        repaints.push_back(secondsSince(start));
    }
    send(QEvent::MouseButtonRelease, 2, Qt::NoButton);
    std::sort(steps.begin(), steps.end());
    std::printf("  of which the move p95 %.2f ms, the repaint p95 %.2f ms\n",
                bench::percentile(moves, 0.95) * 1e3, bench::percentile(repaints, 0.95) * 1e3);
    std::printf(
        "%s drag, mouse move to repaint: p50 %.2f ms, p95 %.2f ms (goal 8 ms); "
        "%zu undo step(s)\n",
        name, steps[steps.size() / 2] * 1e3, steps[steps.size() * 95 / 100] * 1e3,
        edited.store.undoStack().size() - undoBefore);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const TimelineProject hour = editedHour();

    if (argc > 1 && std::string(argv[1]) == "--direct") {
        LaneStripPicture::setKeepingPictures(false);
        --argc;
        ++argv;
    }
    std::printf("Timeline lanes in the editor view at load %s%s\n", loadAverage().c_str(),
                LaneStripPicture::keepingPictures() ? "" : ", lanes painting directly");
    std::printf(
        "A frame the user waits on, in ms, the hour against the items the frame shows "
        "(median; the worst of the steps in brackets)\n");
    std::printf("%8s %26s %26s %26s %26s\n", "scale", "unchanged frame", "playhead step",
                "scroll step", "zoom step");
    std::printf("%8s %12s %13s %12s %13s %12s %13s %12s %13s\n", "", "hour", "ratio", "hour",
                "ratio", "hour", "ratio", "hour", "ratio");
    // "--shot PATH": the first minute of the hour in the editor, a few 3D punch segments of
    // every style on it, one selected, the gap before the first selected too and the pointer
    // over empty lane space, saved as a picture to look at.
    if (argc > 2 && std::string(argv[1]) == "--shot") {
        TimelineProject minute = hour;
        for (const auto& [name, keep] : laneLists) keep(minute, 0, 60);
        minute.duration = minute.outPoint = 60;
        minute.playhead = 10;
        std::vector<TimelinePunch3DSegment> punches;
        const std::pair<double, double> spans[] = {
            {5, 9}, {12, 12.3}, {20, 26}, {30, 31}, {38, 48}};
        for (std::size_t i = 0; i < std::size(spans); ++i) {
            TimelinePunch3DSegment punch;
            punch.id = Uuid::random();
            punch.start = spans[i].first;
            punch.end = spans[i].second;
            punch.style = TimelinePunch3DStyle(i % 5);
            punches.push_back(punch);
        }
        minute.punch3DSegments = punches;
        minute.selectedPunch3DSegmentID = punches[2].id;
        minute.selectedTimelineItems = {
            TimelineSelectionItem::gap({TimelineGapLane::punch3DSegment, std::nullopt, 0, 5})};
        Editor edited(minute, 1);
        // Tall, with a short preview: every lane shows in the picture.
        edited.view.resize(1500, 1500);
        edited.view.updateState(
            [](TimelineEditorState& s) { s.split.previewHeightFraction = 0.2; });
        QApplication::processEvents();
        if (auto* lane = edited.canvas->findChild<PunchLaneView*>()) {
            const QPointF at(lane->segmentRect(punches[4].id).right() + 60, 9);
            QMouseEvent move(QEvent::MouseMove, at, at, lane->mapToGlobal(at), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(lane, &move);
        }
        QApplication::processEvents();
        return edited.view.grab().save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    }
    // "--zoom-steps SCALE": zoom steps at that scale on the hour alone, to profile.
    if (argc > 2 && std::string(argv[1]) == "--zoom-steps") {
        const double scale = std::atof(argv[2]);
        Editor edited(hour, scale);
        edited.scrollTo(std::max(
            0, int(edited.canvas->pane().canvasX(1800)) - edited.canvas->viewport()->width() / 2));
        const std::vector<double> steps = edited.zoomSteps(20, scale);
        std::printf("zoom step at scale %.2f: median %.2f ms\n", scale,
                    bench::percentile(steps, 0.5) * 1e3);
        return 0;
    }
    // "--drag": the drags alone.
    const bool dragOnly = argc > 1 && std::string(argv[1]) == "--drag";
    struct LookupRow {
        double scale, hour, bare, hourOther, bareOther;
    };
    std::vector<LookupRow> lookups;
    for (double scale : {1.0, 4.0, 12.0}) {
        if (dragOnly) break;
        Editor edited(hour, scale);
        edited.scrollTo(std::max(
            0, int(edited.canvas->pane().canvasX(1800)) - edited.canvas->viewport()->width() / 2));
        const auto [from, to] = edited.shownTimes();
        TimelineProject small = hour;
        for (const auto& [name, keep] : laneLists) keep(small, from, to);
        Editor bare(small, scale);
        bare.scrollTo(edited.scrollX());
        // As many frames as about 0.1 s paints.
        const auto once = Clock::now();
        edited.canvas->viewport()->render(&edited.frame);
        const int frames = std::clamp(int(0.1 / std::max(1e-6, secondsSince(once))), 1, 60);
        // Alternate the runs so that load on the machine falls on both alike.
        double hourTime = 1e9, bareTime = 1e9;
        for (int round = 0; round < 3; ++round) {
            hourTime = std::min(hourTime, edited.paintSeconds(frames));
            bareTime = std::min(bareTime, bare.paintSeconds(frames));
        }
        std::vector<double> hourSteps[3], bareSteps[3];
        for (int round = 0; round < 3; ++round)
            for (Editor* e : {&edited, &bare}) {
                auto& kept = e == &edited ? hourSteps : bareSteps;
                const std::vector<double> playhead = e->playheadSteps(10);
                const std::vector<double> scroll = e->scrollSteps(10);
                const std::vector<double> zoom = e->zoomSteps(2, scale);
                kept[0].insert(kept[0].end(), playhead.begin(), playhead.end());
                kept[1].insert(kept[1].end(), scroll.begin(), scroll.end());
                kept[2].insert(kept[2].end(), zoom.begin(), zoom.end());
            }
        std::printf("%8.2f %12.2f %13.2f", scale, hourTime * 1e3, hourTime / bareTime);
        for (int kind = 0; kind < 3; ++kind) {
            const double hour = bench::percentile(hourSteps[kind], 0.5);
            const double worst = bench::percentile(hourSteps[kind], 1);
            char cell[32];
            std::snprintf(cell, sizeof cell, "%.2f [%.1f]", hour * 1e3, worst * 1e3);
            std::printf(" %12s %13.2f", cell, hour / bench::percentile(bareSteps[kind], 0.5));
        }
        std::printf("\n");
        lookups.push_back({scale, lookupSeconds(edited, from, to, 20000),
                           lookupSeconds(bare, from, to, 20000),
                           otherLaneLookupSeconds(edited, from, to, 5000),
                           otherLaneLookupSeconds(bare, from, to, 5000)});
    }
    if (!dragOnly) {
        std::printf(
            "The item under the pointer, in ns per lookup, the hour against the items "
            "shown\n%8s %12s %12s %8s %12s %12s %8s\n",
            "scale", "segment", "visible", "ratio", "other", "visible", "ratio");
        for (const LookupRow& row : lookups)
            std::printf("%8.2f %12.1f %12.1f %8.2f %12.1f %12.1f %8.2f\n", row.scale,
                        row.hour * 1e9, row.bare * 1e9, row.hour / row.bare, row.hourOther * 1e9,
                        row.bareOther * 1e9, row.hourOther / row.bareOther);
    }

    // A move drag of the 3D punch segment at the middle of the hour, at scale 12.
    Editor edited(hour, 12);
    edited.scrollTo(std::max(
        0, int(edited.canvas->pane().canvasX(1800)) - edited.canvas->viewport()->width() / 2));
    PunchLaneView* lane = edited.canvas->findChild<PunchLaneView*>();
    QWidget* vp = edited.canvas->viewport();
    // The segment that starts first after the middle of what shows.
    std::optional<QPointF> pressAt;
    if (lane) {
        for (const TimelinePunch3DSegment& s : edited.store.project().punch3DSegments) {
            const QRectF r = lane->segmentRect(s.id);
            const QPoint inViewport = lane->mapTo(vp, r.center().toPoint());
            if (inViewport.x() > vp->width() / 2 && vp->rect().contains(inViewport)) {
                pressAt = r.center();
                break;
            }
        }
    }
    if (!pressAt) {
        std::printf("No 3D punch segment shows at the middle of the hour\n");
        return 1;
    }
    dragSteps(edited, lane, *pressAt, "3D punch");

    // The same on the zoom lane: the capsule that starts first after the middle of what shows.
    auto* zoomLane = edited.canvas->findChild<ZoomLaneView*>();
    std::optional<QPointF> zoomAt;
    if (zoomLane) {
        const double middle = zoomLane->mapFrom(vp, QPoint(vp->width() / 2, 0)).x();
        const ZoomLaneLayout shown =
            zoomLane->lane().layout(zoomLane->laneWidth(), middle, middle + vp->width() / 2.0);
        for (const ZoomLaneSegmentItem& item : shown.segments)
            if (item.x > middle && item.diamonds.empty()) {
                zoomAt = QPointF(item.x + item.width / 2, zoomLaneItemTop + 9);
                break;
            }
    }
    if (!zoomAt) {
        std::printf("No zoom segment shows at the middle of the hour\n");
        return 1;
    }
    dragSteps(edited, zoomLane, *zoomAt, "Zoom");
    return 0;
}

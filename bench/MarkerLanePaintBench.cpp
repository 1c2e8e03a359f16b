// The marker lanes (keystroke runs, editor and browser events, context changes) on an hour of
// recording: painting the part one viewport shows at several zoom levels, against painting the
// same visible markers of a project that holds only those. The lanes paint what is exposed, so
// the two should cost about the same at any zoom. Then the marker under the pointer on the
// hour's event lane against the short project's: a binary search, so about the same too.

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>

#include "BenchProjects.h"
#include "BenchUtil.h"
#include "Vexelo/Editor/Session/EditorContext.h"
#include "Vexelo/Editor/Session/TimelineEditorObservers.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Timeline/Views/EventMarkerLaneView.h"
#include "Vexelo/Editor/Timeline/Views/KeystrokeLaneView.h"
#include "Vexelo/Editor/Timeline/Views/RecordedMarkerLaneView.h"
#include "Vexelo/Editor/Timeline/Views/TimelineCanvasView.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace {

using namespace vexelo;

using bench::benchTrack;

// The four marker kinds are spread evenly, so equally wide windows hold about the same number
// wherever they lie: a minute has about 270 presses, 100 editor events, 50 browser events and 10
// context changes. Times ascend within each list, as a binary search over them needs.
TimelineProject recordedHour() {
    TimelineProject p;
    p.duration = p.sourceDuration = p.outPoint = 3600;
    // The middle of the hour, which main scrolls to the centre of the viewport.
    p.playhead = 1800;
    p.tracks = {benchTrack("keys", TimelineTrackKind::keystrokes),
                benchTrack("ide", TimelineTrackKind::ide),
                benchTrack("context", TimelineTrackKind::context)};
    // Runs of nine presses, one every 2 s; a shortcut now and then.
    std::vector<TimelineKeystrokeEvent> keys;
    // 16200 presses make 1800 runs, which fill the 3600 s. Press 20 is the third of run 2, at 2 *
    // 2.0 + 2 * 0.1 = 4.2 s. The integer division i / 9 picks the run. Every 45th press carries
    // modifiers, which is the first press of every fifth run.
    for (int i = 0; i < 16200; ++i) {
        TimelineKeystrokeEvent k;
        k.t = (i / 9) * 2.0 + (i % 9) * 0.1;
        k.hasModifiers = i % 45 == 0;
        keys.push_back(k);
    }
    p.keystrokeEvents = keys;
    std::vector<IDERecordedEventPayload> ide;
    // One event every 0.6 s up to 3599.4 s. The file name changes every 40 events, so each file
    // lasts 24 s.
    for (int i = 0; i < 6000; ++i) {
        IDERecordedEventPayload e;
        e.t = i * 0.6;
        e.type = i % 5 == 0 ? "selection" : "cursorMove";
        e.file = "/src/file" + std::to_string(i / 40) + ".cpp";
        if (i % 7 == 0) e.functionName = "f" + std::to_string(i);
        ide.push_back(e);
    }
    p.ideEvents = ide;
    std::vector<BrowserRecordedEventPayload> browser;
    // The 0.3 s offset puts each browser event midway between two editor events, so the two kinds
    // sharing the event lane never fall on the same time.
    for (int i = 0; i < 3000; ++i) {
        BrowserRecordedEventPayload e;
        e.t = i * 1.2 + 0.3;
        e.eventType = i % 3 == 0 ? "click" : "input";
        browser.push_back(e);
    }
    p.browserEvents = browser;
    std::vector<TimelineContextEvent> contexts;
    for (int i = 0; i < 600; ++i) {
        TimelineContextEvent c;
        c.t = i * 6.0;
        contexts.push_back(c);
    }
    p.contextEvents = contexts;
    return p;
}

// The hour with only the markers within `margin` seconds of [from, to].
TimelineProject onlyVisible(const TimelineProject& hour, double from, double to) {
    // Both ends are inclusive, and the caller has already widened them by its margin.
    const auto keep = [&](double t) { return t >= from && t <= to; };
    // Starting from a copy keeps the duration, tracks and playhead, so both projects lay out alike
    // and one scroll position shows the same times in both. The filters below keep the order of
    // the markers.
    TimelineProject p = hour;
    std::vector<TimelineKeystrokeEvent> keys;
    for (const TimelineKeystrokeEvent k : hour.keystrokeEvents)
        if (keep(k.t)) keys.push_back(k);
    p.keystrokeEvents = keys;
    std::vector<IDERecordedEventPayload> ide;
    for (const IDERecordedEventPayload e : hour.ideEvents)
        if (keep(e.t)) ide.push_back(e);
    p.ideEvents = ide;
    std::vector<BrowserRecordedEventPayload> browser;
    // An event without a time counts as one at 0 s.
    for (const BrowserRecordedEventPayload& e : hour.browserEvents)
        if (keep(e.t.value_or(0))) browser.push_back(e);
    p.browserEvents = browser;
    std::vector<TimelineContextEvent> contexts;
    for (const TimelineContextEvent c : hour.contextEvents)
        if (keep(c.t)) contexts.push_back(c);
    p.contextEvents = contexts;
    return p;
}

// Sets up one project's canvas with its three lanes. Both projects go through the same steps, so
// they differ only in their markers. The canvas is declared after the store, state and context,
// and so is destroyed before them.
struct Lanes {
    TimelineEditorStore store;
    TimelineEditorState state;
    TimelineEditorObservers observers;
    EditorContext context;
    TimelineCanvasView canvas;
    std::vector<TimelineMarkerLaneWidget*> lanes;
    EventMarkerLaneView* events = nullptr;
    QImage frame;

    Lanes(const TimelineProject& project, double scale, int width, int height)
        : store(project),
          observers(state, store.project(), {}),
          context{store, state, observers},
          canvas(store, state, {}) {
        store.setTimelineScale(scale);
        auto* keys = new KeystrokeLaneView(store);
        events = new EventMarkerLaneView(context);
        auto* contexts = new RecordedMarkerLaneView(RecordedMarkerLaneKind::context, store);
        lanes = {keys, events, contexts};
        const TimelineTrackKind kinds[] = {TimelineTrackKind::keystrokes, TimelineTrackKind::ide,
                                           TimelineTrackKind::context};
        // Lanes and kinds pair up by index, so both lists must keep the same order. The callback
        // captures the pointer by value, since the loop variable is gone by the time a later scale
        // change calls it.
        for (std::size_t i = 0; i < lanes.size(); ++i) {
            TimelineMarkerLaneWidget* lane = lanes[i];
            canvas.setLaneWidget(kinds[i], lane,
                                 [lane](const TimelineLaneScale& s) { lane->setLaneScale(s); });
        }
        canvas.resize(width, height);
        canvas.show();
        // Pending layout and resize events run first, so the viewport width read for the image is
        // the settled one.
        QApplication::processEvents();
        frame = QImage(canvas.viewport()->width(), 28, QImage::Format_ARGB32_Premultiplied);
    }

    // The scroll bar clamps x to its range, so a caller that needs the real position must read it
    // back. Events are processed here to keep the scroll's own work out of the timings.
    void scrollTo(int x) {
        canvas.horizontalScrollBar()->setValue(x);
        QApplication::processEvents();
    }

    // The viewport's part of each lane, as a paint of the viewport asks it.
    double paintSeconds(int frames) {
        const int left = canvas.horizontalScrollBar()->value();
        // With 200 frames a run makes 600 render calls. Dividing by the frames gives the seconds
        // for painting all three lanes once.
        return bench::bestSeconds(5,
                                  [&] {
                                      for (int i = 0; i < frames; ++i)
                                          for (TimelineMarkerLaneWidget* lane : lanes) {
                                              // The part is in the lane's own coordinates, which
                                              // start at the beginning of the timeline, hence the
                                              // scroll offset. Rendering places its left edge at x
                                              // 0 of the image, which the lanes share and paint
                                              // over in turn.
                                              const QRect part(left, 0, frame.width(),
                                                               lane->height());
                                              lane->render(&frame, QPoint(), QRegion(part));
                                          }
                                  }) /
               frames;
    }

    // Seconds for one lookup. The probes step 13 points and wrap at the viewport's width, so they
    // jump about the visible part: at 1500 wide, 13 shares no factor with the width and 1500
    // probes touch each x once.
    double hitSeconds(int probes) {
        const int left = canvas.horizontalScrollBar()->value();
        const TimelineLaneScale& scale = events->laneScale();
        std::size_t found = 0;
        const double s = bench::bestSeconds(5, [&] {
            for (int i = 0; i < probes; ++i)
                found +=
                    events->index().nearest(left + (i * 13) % frame.width(), scale, 24) ? 1 : 0;
        });
        // Using the count keeps the optimiser from dropping the lookups.
        bench::keep(found);
        return s / probes;
    }
};

}  // namespace

int main(int argc, char** argv) {
    // Must come before the QApplication, which picks its platform plugin when constructed. A
    // platform already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    constexpr int width = 1500, height = 300, frames = 200;
    const TimelineProject hour = recordedHour();

    std::printf("Marker lanes, the %d-point viewport's part (best of 5 runs of %d frames)\n", width,
                frames);
    std::printf("%8s %10s %12s %12s %8s %12s %12s %8s\n", "scale", "markers", "hour us",
                "visible us", "ratio", "hit hour ns", "hit vis ns", "ratio");
    for (const double scale : {1.0, 4.0, 12.0}) {
        Lanes edited(hour, scale, width, height);
        const int scrollX = std::max(0, int(edited.canvas.pane().canvasX(1800)) - width / 2);
        edited.scrollTo(scrollX);
        // Read back because the scroll bar may have clamped scrollX. The time window and the
        // second canvas both follow this actual position.
        const int left = edited.canvas.horizontalScrollBar()->value();
        const TimelineLaneScale& s = edited.events->laneScale();
        // A second's margin either side keeps every marker that reaches into the viewport.
        const double from = std::max(0.0, s.timeSpan(left - s.laneContentLeadingInset) - 1);
        // Subtracting the inset makes x count from time zero. The full width is at least the
        // viewport's, so the window reaches the right edge or a little past it.
        const double to = s.timeSpan(left + width - s.laneContentLeadingInset) + 1;
        const TimelineProject small = onlyVisible(hour, from, to);
        Lanes bare(small, scale, width, height);
        bare.scrollTo(left);
        // Start values above any real time, so the first round replaces them. Each final figure is
        // the best of three rounds of five runs.
        double hourTime = 1e9, bareTime = 1e9, hourHit = 1e9, bareHit = 1e9;
        // Alternate the runs so that load on the machine falls on both alike.
        for (int round = 0; round < 3; ++round) {
            hourTime = std::min(hourTime, edited.paintSeconds(frames));
            bareTime = std::min(bareTime, bare.paintSeconds(frames));
            hourHit = std::min(hourHit, edited.hitSeconds(20000));
            bareHit = std::min(bareHit, bare.hitSeconds(20000));
        }
        // Counts the margins too, so it can be slightly more than the markers on screen.
        const std::size_t shown = small.keystrokeEvents.size() + small.ideEvents.size() +
                                  small.browserEvents.size() + small.contextEvents.size();
        // Paint times print in microseconds and lookups in nanoseconds. A ratio near 1 means the
        // hour's other markers cost nothing: 30 against 25 µs prints 1.20.
        std::printf("%8.2f %10zu %12.1f %12.1f %8.2f %12.1f %12.1f %8.2f\n", scale, shown,
                    hourTime * 1e6, bareTime * 1e6, hourTime / bareTime, hourHit * 1e9,
                    bareHit * 1e9, hourHit / bareHit);
    }
    return 0;
}

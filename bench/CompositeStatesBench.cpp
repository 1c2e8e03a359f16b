// The composite states of one output frame (clip transition, zoom camera, pointer) evaluated for
// every frame of a 30 fps export, on a one-minute and on a one-hour recording with the same
// density of pointer samples (60 a second), clicks, zoom segments and clip seams: time per frame
// of each, and the hour's cost as a multiple of the minute's (flat means it does not grow with
// the recording's length).

#include <cmath>
#include <cstdio>
#include <vector>

#include "BenchUtil.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Rendering/States/ClipTransitionState.h"
#include "Vexelo/Rendering/States/CursorCompositeState.h"
#include "Vexelo/Rendering/States/ZoomCameraState.h"

namespace {

using namespace vexelo;

TimelineProject recordingOf(double seconds) {
    TimelineProject p;
    p.duration = seconds;
    p.sourceDuration = seconds;
    p.inPoint = 0;
    p.outPoint = seconds;
    p.zoomSettings.transitionDuration = 0.5;

    std::vector<TimelineCursorSample> samples;
    for (int i = 0; i < int(seconds * 60); ++i) {
        const double t = i / 60.0;
        samples.push_back(
            {t, 0.5 + 0.4 * std::sin(t), 0.5 + 0.4 * std::cos(t * 0.7),
             std::fmod(t, 20) < 15 ? 1.0 : 0.0,
             std::fmod(t, 7) < 0.05 ? SyntheticCursorKind::ibeam : SyntheticCursorKind::arrow});
    }
    p.cursorSamples = TimelineCursorSampleLane(std::move(samples));
    std::vector<TimelineClickEvent> clicks;
    for (double t = 1; t < seconds; t += 3) clicks.push_back({t, 0.5, 0.5});
    p.clickEvents = RecordedLane<TimelineClickEvent>(std::move(clicks));
    p.cursorSettings.hideWhenIdle = true;

    // A zoom of 4 s every 12 s, and a clip seam with a dissolve every 18 s.
    std::vector<TimelineZoomSegment> zooms;
    for (double t = 2; t + 4 < seconds; t += 12) {
        TimelineZoomSegment s;
        s.id = Uuid::random();
        s.start = t;
        s.end = t + 4;
        s.region = {0.2, 0.2, 0.5, 0.5};
        s.manualCenterX = 0.45;
        s.manualCenterY = 0.45;
        zooms.push_back(s);
    }
    p.zoomSegments = TimelineZoomSegmentLane(std::move(zooms));
    TimelineTrack screen;
    screen.id = "screen";
    screen.kind = TimelineTrackKind::screencast;
    p.tracks = {screen};
    std::vector<TimelineTrackClip> clips;
    std::vector<TimelineClipTransition> transitions;
    for (double t = 0; t < seconds; t += 18) {
        TimelineTrackClip c;
        c.id = Uuid::random();
        c.trackID = "screen";
        c.start = t;
        c.end = std::min(seconds, t + 18);
        c.sourceStart = c.start;
        c.sourceEnd = c.end;
        if (!clips.empty()) {
            TimelineClipTransition tr;
            tr.id = Uuid::random();
            tr.trackID = "screen";
            tr.leadingClipID = clips.back().id;
            tr.trailingClipID = c.id;
            tr.duration = 0.6;
            transitions.push_back(tr);
        }
        clips.push_back(c);
    }
    p.trackClips = clips;
    p.clipTransitions = transitions;
    return p;
}

struct PerFrame {
    double transition;
    double zoom;
    double cursor;
};

// Nanoseconds per frame over the first minute of `p` at 30 fps (the same frames for both
// recordings, so only the recording's length differs).
PerFrame measure(const TimelineProject& p) {
    const int frames = 60 * 30;
    auto perFrame = [&](auto&& evaluate) {
        return vexelo::bench::bestCPUSeconds(5,
                                             [&] {
                                                 for (int f = 0; f < frames; ++f)
                                                     evaluate(f / 30.0);
                                             }) /
               frames * 1e9;
    };
    return {
        perFrame([&](double t) { vexelo::bench::keep(ClipTransitionState::evaluate(p, t)); }),
        perFrame(
            [&](double t) { vexelo::bench::keep(zoomCameraState(p, activeZoomSegment(p, t), t)); }),
        perFrame([&](double t) { vexelo::bench::keep(CursorCompositeState::evaluate(p, t)); }),
    };
}

}  // namespace

int main() {
    const TimelineProject minute = recordingOf(60);
    const TimelineProject hour = recordingOf(3600);
    const PerFrame m = measure(minute);
    const PerFrame h = measure(hour);
    std::printf("composite states per 30 fps frame, ns (one-minute recording / one-hour)\n");
    std::printf("  clip transition  %9.0f  %9.0f   hour/minute %.2f\n", m.transition, h.transition,
                h.transition / m.transition);
    std::printf("  zoom camera      %9.0f  %9.0f   hour/minute %.2f\n", m.zoom, h.zoom,
                h.zoom / m.zoom);
    std::printf("  pointer          %9.0f  %9.0f   hour/minute %.2f\n", m.cursor, h.cursor,
                h.cursor / m.cursor);
    return 0;
}

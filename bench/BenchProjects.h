#pragma once

// The recording the benchmarks measure against: what a finished recording of a given length
// hands to a new project, with its recorded lanes at the rates of a real recording (an hour holds
// 216,000 pointer samples, 20,000 keys, 50,000 scrolls, 30,000 activity points and 5,000 clicks),
// spread evenly over it, on one screen track with one clip.

#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Vexelo/Foundation/CowArray.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo::bench {

// A shown track of `kind`.
inline TimelineTrack benchTrack(std::string id, TimelineTrackKind kind) {
    TimelineTrack t;
    t.id = std::move(id);
    t.kind = kind;
    t.isVisible = true;
    return t;
}

// `count` items spread evenly over 0…length, each made by `make(i, t)`.
template <class T, class Make>
std::vector<T> spreadOver(double length, std::size_t count, Make make) {
    std::vector<T> items;
    items.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        items.push_back(make(i, length * double(i) / double(count)));
    return items;
}

// `density` scales the rates: a test that needs the layout of an hour, not its bulk, takes less.
inline TimelineRecordingImportValues recordingOfHours(double hours, double density = 1) {
    const double length = 3600.0 * hours;
    auto perHour = [&](double rate) {
        return static_cast<std::size_t>(std::llround(rate * hours * density));
    };

    TimelineRecordingImportValues r;
    r.duration = length;
    r.pixelSize = CanvasSize{2880, 1800};
    r.tracks = {TimelineTrack{"screen", TimelineTrackKind::screencast, "Display", true, true, true,
                              std::nullopt}};
    TimelineTrackClip clip;
    clip.id = Uuid::random();
    clip.trackID = "screen";
    clip.end = clip.sourceEnd = length;
    r.trackClips = {clip};

    r.cursorSamples =
        spreadOver<TimelineCursorSample>(length, perHour(216000), [](std::size_t i, double t) {
            // A pointer that wanders over the screen rather than sitting still.
            const double phase = double(i) * 0.001;
            return TimelineCursorSample{t, 0.5 + 0.4 * std::sin(phase),
                                        0.5 + 0.4 * std::cos(phase * 0.7), 1,
                                        SyntheticCursorKind::arrow};
        });
    r.keystrokeEvents =
        spreadOver<TimelineKeystrokeEvent>(length, perHour(20000), [](std::size_t, double t) {
            return TimelineKeystrokeEvent{Uuid::random(), t, 0, "A", false};
        });
    r.scrollEvents =
        spreadOver<TimelineScrollEvent>(length, perHour(50000), [](std::size_t, double t) {
            TimelineScrollEvent e;
            e.id = Uuid::random();
            e.t = t;
            e.deltaYLines = 1;
            return e;
        });
    r.activityPoints =
        spreadOver<TimelineActivityPoint>(length, perHour(30000), [](std::size_t i, double t) {
            return TimelineActivityPoint{
                Uuid::random(), t, 0.2 + 0.6 * double(i % 7) / 6, 0.2 + 0.6 * double(i % 5) / 4, 1,
                "cursor"};
        });
    r.clickEvents =
        spreadOver<TimelineClickEvent>(length, perHour(5000), [](std::size_t i, double t) {
            return TimelineClickEvent{t, 0.2 + 0.6 * double(i % 3) / 2, 0.5};
        });
    return r;
}

}  // namespace vexelo::bench

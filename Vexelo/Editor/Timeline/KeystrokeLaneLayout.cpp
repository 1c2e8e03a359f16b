/*
 * Key presses are sorted and folded into runs in one pass, and each run is then turned into a mark
 * for the lane's scale. Drawing needs just the marks near the viewport, so two binary searches cut
 * the runs down to an index range. That search depends on the ascending order the grouping
 * produces, so runs must be passed to it in the order they were returned. Nothing here keeps state
 * between calls.
 */
#include "Vexelo/Editor/Timeline/KeystrokeLaneLayout.h"

#include <algorithm>

#include "Vexelo/Editor/Timeline/TimelineLaneMetrics.h"

namespace vexelo {

std::vector<KeystrokeRun> keystrokeRuns(std::vector<TimelineKeystrokeEvent> events,
                                        double largestGap) {
    sortKeystrokeEventsByTime(events);
    std::vector<KeystrokeRun> runs;
    if (events.empty()) return runs;
    KeystrokeRun run{events.front().t, events.front().t, 1, events.front().hasModifiers};
    for (std::size_t i = 1; i < events.size(); ++i) {
        const TimelineKeystrokeEvent& e = events[i];
        const double previous = events[i - 1].t;
        // The pause is measured from the previous press, not from the run's start, so a run can
        // last far longer than the gap. With a gap of 0.7, presses at 0, 0.5, 1.1 and 2.0 give a
        // run from 0 to 1.1 with count 3 and a run of one at 2.0.
        if (e.t - previous <= largestGap) {
            ++run.count;
            run.containsShortcut = run.containsShortcut || e.hasModifiers;
            continue;
        }
        run.end = previous;
        runs.push_back(run);
        run = {e.t, e.t, 1, e.hasModifiers};
    }
    // The loop closes a run only when a later press starts the next, so the last run is still open
    // here.
    run.end = events.back().t;
    runs.push_back(run);
    return runs;
}

std::vector<KeystrokeRun> keystrokeRuns(const RecordedLane<TimelineKeystrokeEvent>& events,
                                        double largestGap) {
    return keystrokeRuns(events.toVector(), largestGap);
}

KeystrokeRunMark keystrokeRunMark(const KeystrokeRun& run, const TimelineLaneScale& scale,
                                  double itemHeight) {
    using M = KeystrokeRunMark;
    const double x0 = scale.timelineX(run.start);
    const double w = scale.timelineX(run.end) - x0;
    M mark;
    mark.isSingleShortcut = run.count == 1 && run.containsShortcut;
    mark.color =
        mark.isSingleShortcut ? KeystrokeRunColor::controlActive : KeystrokeRunColor::frozenWater;
    // A run of one has zero width and so never becomes a capsule. A span 10 points wide gets the
    // symbol, 20 a capsule without a count, and 42 a capsule with one.
    if (w >= M::capsuleMinimumWidth) {
        mark.isCapsule = true;
        mark.showsCount = w >= M::countMinimumWidth;
        mark.left = x0;
        mark.top = (itemHeight - M::capsuleHeight) / 2;
        mark.width = w;
        mark.height = M::capsuleHeight;
        return mark;
    }
    mark.symbol = mark.isSingleShortcut ? "command" : "keyboard";
    // The symbol is centred on the run's start: x0 = 100 gives a frame from 92 to 108.
    mark.left = x0 - M::symbolWidth / 2;
    mark.width = M::symbolWidth;
    mark.height = itemHeight;
    return mark;
}

KeystrokeRunRange visibleKeystrokeRuns(std::span<const KeystrokeRun> runs,
                                       const TimelineLaneScale& scale, double left, double right) {
    // A mark reaches at most half a symbol beyond its span; starts and ends both rise with the
    // index, and so do their x.
    const double reach = KeystrokeRunMark::symbolWidth / 2;
    const auto first = std::partition_point(runs.begin(), runs.end(), [&](const KeystrokeRun& r) {
        return scale.timelineX(r.end) + reach < left;
    });
    // Searching from `first` keeps the range from running backwards; when no run is in view, begin
    // equals end.
    const auto last = std::partition_point(first, runs.end(), [&](const KeystrokeRun& r) {
        return scale.timelineX(r.start) - reach <= right;
    });
    return {std::size_t(first - runs.begin()), std::size_t(last - runs.begin())};
}

}  // namespace vexelo

/*
 * Works out which parts of a lane are taken and which are empty, and places a new zoom segment in
 * the free time. The gap functions collect the items' spans, sort them by start and walk them in
 * order. Zoom placement goes one step further: it takes the free stretches, drops those that are
 * too short, picks the one at or nearest to the wanted time and fits the span inside it.
 */
#include "Vexelo/TimelineEditor/Lanes/TimelineLaneGaps.h"

#include <algorithm>

#include "Vexelo/Model/TimelineRangeLaneTable.h"

namespace vexelo {

namespace {

constexpr double gapTolerance = 0.0001;

// The requires expression picks the branch at compile time by whether the list offers
// forEachStored. Stored times go through the LaneTimeMap handed over with each item; other lists
// are read as plain start and end.
template <class List>
void appendSpans(std::vector<TimelineTimeRange>& out, const List& list) {
    // A piece-table lane is read in its arrays, without copying each item out.
    if constexpr (requires { list.forEachStored([](const auto&, const LaneTimeMap&) {}); })
        list.forEachStored([&](const auto& item, const LaneTimeMap& at) {
            out.push_back({at(item.start), at(item.end)});
        });
    else
        for (const auto& item : list) out.push_back({item.start, item.end});
}

void sortByStart(std::vector<TimelineTimeRange>& ranges) {
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const auto& a, const auto& b) { return a.start < b.start; });
}

}  // namespace

std::vector<TimelineTimeRange> occupiedIntervals(const TimelineProject& project,
                                                 TimelineGapLane lane,
                                                 const std::optional<std::string>& trackID) {
    std::vector<TimelineTimeRange> out;
    switch (lane) {
        case TimelineGapLane::zoomSegment:
            appendSpans(out, project.zoomSegments);
            break;
        case TimelineGapLane::punch3DSegment:
            appendSpans(out, project.punch3DSegments);
            break;
        case TimelineGapLane::subtitleSegment:
            appendSpans(out, project.subtitleSegments);
            break;
        case TimelineGapLane::webcamLayoutSegment:
            appendSpans(out, project.webcamLayoutSegments);
            break;
        case TimelineGapLane::cursorVisibilitySegment:
            appendSpans(out, project.cursorVisibilitySegments);
            break;
        case TimelineGapLane::clip:
            // Without a track id the clip lane yields no intervals, and so no gaps, rather than
            // mixing the clips of several tracks.
            if (!trackID) break;
            for (const TimelineTrackClip& clip : project.trackClips)
                if (clip.trackID == *trackID) out.push_back({clip.start, clip.end});
            break;
    }
    sortByStart(out);
    return out;
}

std::vector<TimelineGapSelection> laneGaps(const TimelineProject& project, TimelineGapLane lane,
                                           const std::optional<std::string>& trackID) {
    const std::vector<TimelineTimeRange> intervals = occupiedIntervals(project, lane, trackID);
    std::vector<TimelineGapSelection> gaps;
    if (intervals.empty()) return gaps;
    if (intervals.front().start > gapTolerance)
        gaps.push_back({lane, trackID, 0, intervals.front().start});
    for (std::size_t i = 1; i < intervals.size(); ++i) {
        const TimelineTimeRange& previous = intervals[i - 1];
        const TimelineTimeRange& next = intervals[i];
        // Spans 1–3, 3.00005–5 and 7–8 give the gaps 0–1 and 5–7; the 0.00005 between the first
        // two is within the tolerance.
        if (next.start > previous.end + gapTolerance)
            gaps.push_back({lane, trackID, previous.end, next.start});
    }
    return gaps;
}

std::vector<TimelineTimeRange> zoomLaneFreeIntervals(const TimelineProject& project,
                                                     const std::optional<Uuid>& excludedSegmentID) {
    std::vector<TimelineTimeRange> segments;
    // Leaving out a segment lets its own span count as free, so it does not block its own new
    // place.
    project.zoomSegments.forEachStored([&](const TimelineZoomSegment& s, const LaneTimeMap& at) {
        if (!excludedSegmentID || s.id != *excludedSegmentID)
            segments.push_back({at(s.start), at(s.end)});
    });
    sortByStart(segments);

    std::vector<TimelineTimeRange> free;
    double cursor = 0;
    for (const TimelineTimeRange& segment : segments) {
        if (segment.start > cursor) free.push_back({cursor, segment.start});
        // The cursor is the furthest end so far, so a segment nested in a longer one cannot pull
        // it back. For 2–6, 3–4 and 8–9 with a duration of 10, the free stretches are 0–2, 6–8 and
        // 9–10.
        cursor = std::max(cursor, segment.end);
    }
    if (project.duration > cursor) free.push_back({cursor, project.duration});
    return free;
}

std::optional<TimelineTimeRange> freeZoomInterval(const TimelineProject& project,
                                                  const std::optional<Uuid>& excludedSegmentID,
                                                  double time, double length) {
    std::vector<TimelineTimeRange> free = zoomLaneFreeIntervals(project, excludedSegmentID);
    // The free intervals have no tolerance of their own, so slivers between segments are removed
    // here. Written as a negation, the test also drops a NaN length.
    erase_if(free, [](const TimelineTimeRange& r) {
        return !(r.end - r.start >= timelineMinimumRangeLength);
    });
    if (free.empty()) return std::nullopt;

    auto holding = std::find_if(free.begin(), free.end(), [&](const TimelineTimeRange& r) {
        return r.start <= time && time <= r.end;
    });
    TimelineTimeRange stretch;
    if (holding != free.end()) {
        stretch = *holding;
    } else {
        // Only used when no stretch holds the time, so the time lies either before the start or
        // after the end and the result is not negative.
        auto distance = [&](const TimelineTimeRange& r) {
            return time < r.start ? r.start - time : time - r.end;
        };
        stretch = free.front();
        double nearest = distance(stretch);
        for (std::size_t i = 1; i < free.size(); ++i) {
            const double d = distance(free[i]);
            // Strictly less, so the earlier of two equally near stretches is kept.
            if (d < nearest) {
                nearest = d;
                stretch = free[i];
            }
        }
    }

    // In a stretch of 2–6 with length 3, time 2.5 would start at 1 and is raised to 2, giving 2–5.
    // Time 5 starts at 3.5 and would end at 6.5, so it is pushed back to 3–6. The length is capped
    // first, so the push back cannot pass the stretch's start.
    const double placedLength = std::min(stretch.end - stretch.start, length);
    const double start = std::max(stretch.start, time - 0.5 * placedLength);
    if (start + placedLength > stretch.end)
        return TimelineTimeRange{stretch.end - placedLength, stretch.end};
    return TimelineTimeRange{start, start + placedLength};
}

}  // namespace vexelo

#pragma once

// Cutting a time range out of the lanes laid over the screen recording, and moving the items of
// one span to another, as clips of the screencast track are deleted, trimmed or dragged. Each
// operation changes the project in place and returns whether it changed anything; a lane in
// which nothing changes keeps its storage, so undo snapshots go on sharing it.
//
// Cutting start…end: points with start <= t < end are dropped. With ripple, items at or after end
// move earlier by the range's length and ranges across the range are shortened; without ripple
// ranges that overlap the range are dropped whole (zoom segments are split instead). Nothing
// happens unless end > start.
//
// Moving fromStart…fromEnd to toStart…toEnd: the items of the old span move by toStart −
// fromStart, each moved time clamped into 0…duration; items in the destination that did not come
// from the old span are dropped. Nothing happens unless the shift exceeds 0.0001 s and both spans
// are non-empty. Every lane that a move leaves out of time order is sorted again.

#include <cstddef>
#include <optional>
#include <vector>

#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

// Stable, by time (none counting as 0); a lane in order is left as it is.
void sortBrowserEventsByTime(std::vector<BrowserRecordedEventPayload>& events);

// The recorded lanes: activity points, pointer samples, clicks, scrolls, keys, front-application
// changes, editor and browser events and the pointer-visibility ranges.
bool removeRecordedEvents(TimelineProject& project, bool ripple, double start, double end);
bool moveRecordedEvents(TimelineProject& project, double fromStart, double fromEnd, double toStart,
                        double toEnd);

// The editable lanes: zoom keyframes and segments, 3D punches, annotations, placed images,
// chapters and agent events. A cut drops zoom segments shorter than 0.25 s afterwards; both
// operations clear a zoom-segment selection that no longer names a segment.
bool removeEditableItems(TimelineProject& project, bool ripple, double start, double end);
bool moveEditableItems(TimelineProject& project, double fromStart, double fromEnd, double toStart,
                       double toEnd);

// A new piece of `source` over start…end (each clamped into 0…duration) with `id`, or the
// source's id: the source's look, the default ramp (holdInOut, smooth, no transition override)
// and the source's camera targets within start…end (inclusive), at their own times.
TimelineZoomSegment zoomSegmentPiece(const TimelineProject& project,
                                     const TimelineZoomSegment& source,
                                     const std::optional<Uuid>& id, double start, double end);

// What remains of `segment` when start…end is lifted out of it: itself when it overlaps the range
// by no more than 0.0001 s; otherwise the part before the range (keeping the segment's id and
// look, with its camera targets up to the range) and a piece after it with a new id.
std::vector<TimelineZoomSegment> zoomSegmentPiecesOutsideRange(const TimelineProject& project,
                                                               const TimelineZoomSegment& segment,
                                                               double start, double end);

// Clears `selectedZoomSegmentID` when no zoom segment has that id.
bool clearStaleZoomSegmentSelection(TimelineProject& project);

// The webcam lanes: show/hide switches, style keyframes, layout segments (sorted afterwards).
bool removeWebcamItems(TimelineProject& project, bool ripple, double start, double end);
bool moveWebcamItems(TimelineProject& project, double fromStart, double fromEnd, double toStart,
                     double toEnd);

// Re-times the browser events through `map`, a time to its new time or to none for an event that
// goes; an event without a time counts as at 0 and gets one only when it moves. The lane is
// written only when an event changed, and sorted by time again when the map reordered it.
template <class Map>
bool retimeBrowserEvents(CowArray<BrowserRecordedEventPayload>& lane, Map map) {
    const std::vector<BrowserRecordedEventPayload>& events = lane.elements();
    std::optional<std::vector<BrowserRecordedEventPayload>> out;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const BrowserRecordedEventPayload& event = events[i];
        const double t = event.t.value_or(0);
        const std::optional<double> moved = map(t);
        if (moved && *moved == t) {
            if (out) out->push_back(event);
            continue;
        }
        if (!out) out.emplace(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(i));
        if (!moved) continue;
        out->push_back(event);
        out->back().t = *moved;
    }
    if (!out) return false;
    sortBrowserEventsByTime(*out);
    lane.assign(std::move(*out));
    return true;
}
// The automatic edit suggestions; one across the cut keeps its kind over its shortened range.
bool removeAutoEditSuggestions(TimelineProject& project, bool ripple, double start, double end);

}  // namespace vexelo

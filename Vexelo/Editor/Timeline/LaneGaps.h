#pragma once

// Clicks, right-clicks and hovers on lane space no item answers. Alt or Ctrl on a gap selects it
// (Ctrl toggles it, Shift extends a range to it), a plain click clears the selection, a click on
// empty zoom or 3D punch lane space adds a segment there, a right-click on a gap offers "Ripple
// Delete Gap", and the pointer shows a pointing hand over a gap. Points are in lane coordinates:
// x along the laid-out times (timelineX over `laneWidth`), y from the lane's top.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/TimelineSelection.h"

namespace vexelo {

class TimelineEditorStore;
struct TimelineEditorState;

// The keys held with a lane click: Alt stands for Option, Ctrl for Command.
struct LaneClickModifiers {
    bool shift = false;
    bool alt = false;
    bool ctrl = false;
};

// Where a lane click lands.
struct LanePoint {
    double laneWidth = 1;
    double laneHeight = 20;
    double x = 0;
    double y = 0;
    // The scroll offset's x: points left of it plus the header's width lie under the pinned
    // lane header.
    double scrollX = 0;
};

inline constexpr const char* rippleDeleteGapTitle = "Ripple Delete Gap";

// The gap lane a track's clicks look in: the clip lane of clip tracks, the segment lanes of
// zoom, 3D punch, webcam layout and subtitles; none for the others.
std::optional<TimelineGapLane> trackGapLane(TimelineTrackKind kind);
// The screen lane's strip of cursor-visibility segments along its bottom.
bool isInCursorVisibilityBand(double y, double laneHeight);
bool isUnderLaneHeader(const LanePoint& point);
double laneTime(const TimelineProject& project, const LanePoint& point);

// The first gap of the lane holding t (both ends included); on the screen lane's bottom band a
// cursor-visibility gap first.
std::optional<TimelineGapSelection> gapUnderPointer(const TimelineProject& project,
                                                    const TimelineTrack& track, double t, double y,
                                                    double laneHeight);
// The gaps of the lanes, read again only when the project's revision changes, so that the gap
// under a hovering pointer is found by binary search.
class LaneGapIndex {
public:
    std::optional<TimelineGapSelection> gapUnderPointer(const TimelineProject& project,
                                                        const TimelineTrack& track, double t,
                                                        double y, double laneHeight);

private:
    std::optional<TimelineGapSelection> gapAt(const TimelineProject& project, TimelineGapLane lane,
                                              const std::optional<std::string>& trackID, double t);

    std::optional<int> m_revision;
    std::map<std::pair<TimelineGapLane, std::optional<std::string>>,
             std::vector<TimelineGapSelection>>
        m_gaps;
};

// Whether an item of the lane covers t; automatically detected redactions do not count.
bool laneHasItemAt(const TimelineProject& project, const TimelineTrack& track, double t, double y,
                   double laneHeight);
// A selection a plain click can clear: the multi-selection or any per-kind selected id but the
// clip transition's, keyframe's, suggestion's and editor event's.
bool hasTimelineSelection(const TimelineProject& project);

// With Alt or Ctrl held, selects the gap under the point by the item-click rules; true when
// there is one (the click is then used).
bool selectGapWithModifiers(TimelineEditorStore& store, TimelineEditorState& state,
                            const TimelineTrack& track, const LanePoint& point,
                            LaneClickModifiers modifiers);
// A plain click on empty space with a selection clears it and the anchor; true when it did.
bool clearSelectionOnEmptyClick(TimelineEditorStore& store, TimelineEditorState& state,
                                const TimelineTrack& track, const LanePoint& point,
                                LaneClickModifiers modifiers);
// A click on the empty space of a lane that has no handler of its own.
void handleLaneBackgroundTap(TimelineEditorStore& store, TimelineEditorState& state,
                             const TimelineTrack& track, const LanePoint& point,
                             LaneClickModifiers modifiers);
// A click on the empty space of the zoom or 3D punch lane: a gap selection, else clearing the
// selection, else a new segment at the time (a manual zoom, or a tilt to the right). The lane's
// own click handler calls it; nothing else handles that click.
void handleSegmentLaneBackgroundClick(TimelineEditorStore& store, TimelineEditorState& state,
                                      const TimelineTrack& track, const LanePoint& point,
                                      LaneClickModifiers modifiers);

// Which handler a click on a row's empty space reaches, so that one click reaches one handler:
// the zoom and 3D punch rows add segments, and with a lane view of their own (`hasLaneWidget`)
// that view handles the click, as the webcam layout lane's does; the editor event lane takes
// its own; every other row clears the selection or selects a gap.
enum class LaneBackgroundRoute { none, backgroundTap, segmentAdd };
LaneBackgroundRoute laneBackgroundRoute(TimelineTrackKind kind, bool hasLaneWidget);

// Selects the gap and deletes it with ripple: the later items of its lane move earlier by its
// length, as one undo step. Nothing when the gap no longer exists.
void rippleDeleteGap(TimelineEditorStore& store, const TimelineGapSelection& gap);

// The pointing hand over a gap, pushed once and popped once however many hover updates arrive.
class LaneGapCursor {
public:
    LaneGapCursor(std::function<void()> push, std::function<void()> pop);
    ~LaneGapCursor();
    LaneGapCursor(const LaneGapCursor&) = delete;
    LaneGapCursor& operator=(const LaneGapCursor&) = delete;

    // `ended`: the pointer left the lane.
    void update(const TimelineProject& project, const TimelineEditorState& state,
                const TimelineTrack& track, const LanePoint& point, bool ended);
    void update(const TimelineProject& project, const TimelineEditorState& state,
                const TimelineTrack& track, const LanePoint& point, bool ended, LaneGapIndex& gaps);
    // Pushes (once) or pops the pointing hand.
    void show(bool pointing);
    void pop() { show(false); }
    bool isPushed() const { return m_pushed; }

private:
    std::function<void()> m_push;
    std::function<void()> m_pop;
    bool m_pushed = false;
};

}  // namespace vexelo

#pragma once

// The 3D punch lane without its widgets: its segment-lane kind, the neighbour-aware rule of its
// drags, its context menu and badge, the ghost of the segment a click on empty space adds, the
// gaps between segments and the clicks on empty lane space. The clicks on segments, the drags and
// the menus themselves are the SegmentLane's. Lives on the store's thread.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Editor/Timeline/SegmentLane.h"
#include "Vexelo/Foundation/Observation.h"

namespace vexelo {

class TimelineEditorStore;
struct TimelineProject;

// The shortest segment any drag leaves, and the length of the ghost a hover shows.
inline constexpr double punchLaneMinimumLength = 0.6;
inline constexpr double punchLaneGhostLength = 1.6;

struct PunchLaneViewState : SegmentLaneViewState {
    // The time under the pointer over empty lane space, in the select tool only.
    std::optional<double> hoverTime;
};

// The codes of a segment's menu rows: the style and interpolation rows add their case's index.
enum PunchLaneMenuAction : int {
    punchLaneDuplicate = 0,
    punchLaneSetProjectEnd = 1,
    punchLaneDelete = 2,
    punchLaneStyleFirst = 100,
    punchLaneInterpolationFirst = 200,
};

const SegmentLaneKind& punch3DLaneKind();

// Where a drag of `mode` by `delta` seconds puts each target (its range when the drag began):
// a move shifts the whole group by one offset that stops it at the first segment outside it, at
// 0 and at the project's end; a trim stops the dragged edge at its neighbour. Every result is
// at least 0.6 s long, even where that crosses a neighbour.
std::vector<TimelineSampleTimeRange> punchLaneDragRanges(
    const TimelineProject& project, TimelineClipEditMode mode,
    const std::vector<SegmentLaneDragTarget>& targets, double delta);

std::vector<SegmentLaneMenuRow> punchLaneMenuRows(const TimelineProject& project, const Uuid& id);

std::string punchLaneBadgeLength(const TimelineSampleTimeRange& shown);

class PunchLane {
public:
    // `store` must outlive the lane.
    explicit PunchLane(TimelineEditorStore& store, SegmentLanePorts ports = {});

    PunchLane(const PunchLane&) = delete;
    PunchLane& operator=(const PunchLane&) = delete;

    TimelineEditorStore& store() const { return m_store; }
    SegmentLane& segments() { return m_segments; }
    const PunchLaneViewState& state() const { return m_state; }
    // Listeners hear of every change of the drag state, hover or tool.
    [[nodiscard]] Subscription subscribe(std::function<void()> listener);

    // The segments by start, read again when the project changed.
    const SegmentLaneIndex& index() const;

    // ---- Empty lane space
    // The time under the pointer, or none when it left the lane; kept only in the select tool.
    void setHoverTime(std::optional<double> time);
    // Where a click at the hover time would add a segment: 1.6 s centred on it inside the
    // project; none outside the select tool, without a hover or over a shown segment.
    std::optional<TimelineSampleTimeRange> ghostRange() const;
    // The gaps between segments that meet start…end.
    std::vector<TimelineGapSelection> gaps(double start, double end) const;
    // A click at `time` on empty space. Ctrl or Alt over a gap selects (Ctrl toggles) the gap; a
    // plain click clears a selection, or adds a segment when nothing is selected; Shift adds one.
    void backgroundClick(double time, TimelineClickModifiers modifiers, bool alternate);

    void performMenuAction(int action, const Uuid& id, const TimelineSampleTimeRange& shownRange);

private:
    void changed();

    TimelineEditorStore& m_store;
    PunchLaneViewState m_state;
    Observable<int> m_observable;
    SegmentLane m_segments;
    mutable SegmentLaneIndex m_index;
    mutable std::optional<int> m_indexRevision;
};

}  // namespace vexelo

#pragma once

// The lighter of the two segment-lane forms, shared by the cursor-visibility strip, the subtitle
// lane and the webcam layout lane: only a move is kept inside its limit (one shift for the whole
// group), a trim sends the raw edge and leaves its validity to the store, nothing is selected
// while a drag starts, the dragged item is selected when it ends, then saved as every lane drag is.
// Items are painted, not widgets: every read below works on index ranges found by binary search on
// the project's list (kept sorted by start and apart by the store), so a lane of thousands of items
// costs what is visible. Lives on the store's thread.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Vexelo/Editor/Session/TimelineInteractionMode.h"
#include "Vexelo/Editor/Session/TimelineLaneScale.h"
#include "Vexelo/Editor/Timeline/SegmentLane.h"

namespace vexelo {

struct TimelineProject;

struct SegmentStripKind {
    const char* name = "";
    InspectorTab tab = InspectorTab::background;
    TimelineGapLane gapLane = TimelineGapLane::clip;
    // The project's items, in project order, without copying the list.
    std::size_t (*count)(const TimelineProject&) = nullptr;
    SegmentLaneSpan (*spanAt)(const TimelineProject&, std::size_t) = nullptr;
    TimelineSelectionItem (*selectionItem)(const Uuid&) = nullptr;
    std::optional<Uuid> (*idOf)(const TimelineSelectionItem&) = nullptr;
    // Selects one item alone, at the end of a trim.
    TimelineEditOperation (*select)(const Uuid&) = nullptr;
    TimelineEditOperation (*rangeEdit)(const Uuid&, double start, double end,
                                       TimelineClipEditMode) = nullptr;
    // The latest end a move may reach.
    double (*moveLimit)(const TimelineProject&) = nullptr;
    // The split of an item at a time; none for a kind the blade does not cut.
    TimelineEditOperation (*split)(const Uuid&, double at) = nullptr;
    // Items shorter on screen are drawn this wide from their start.
    double minimumItemWidth = 20;
};

// For kinds whose items are one list of the project with `start` and `end` members.
template <auto list>
std::size_t segmentStripCount(const TimelineProject& project) {
    return (project.*list).size();
}

template <auto list>
SegmentLaneSpan segmentStripSpanAt(const TimelineProject& project, std::size_t index) {
    const auto item = (project.*list)[index];
    return {item.id, item.start, item.end};
}

// The project's duration: the move limit of the kinds that may go anywhere in the project.
double segmentStripProjectDuration(const TimelineProject& project);

// The width of the grab strip at each end of an item that starts a trim instead of a move.
inline constexpr double segmentStripEdgeWidth = 6;

struct SegmentStripDrag {
    std::optional<Uuid> activeID;
    TimelineClipEditMode mode = TimelineClipEditMode::move;
    std::unordered_map<Uuid, ClipGestureSeed> seeds;
    std::unordered_map<Uuid, TimelineSampleTimeRange> previews;
};

struct SegmentStripViewState {
    TimelineInteractionMode interactionMode = TimelineInteractionMode::select;
    bool isTimelineItemDragging = false;
    SegmentStripDrag drag;
};

// One item as drawn: its index in the project's list, its span, the range shown and where.
struct SegmentStripItemFrame {
    std::size_t index = 0;
    SegmentLaneSpan span;
    TimelineSampleTimeRange shown;
    double x = 0;
    double width = 0;
    bool selected = false;
};

struct SegmentStripGapFrame {
    TimelineGapSelection gap;
    double x = 0;
    double width = 0;
    bool selected = false;
};

struct SegmentStripHit {
    std::size_t index = 0;
    SegmentLaneSpan span;
    // `move` on the body, a trim on an edge strip.
    TimelineClipEditMode mode = TimelineClipEditMode::move;
    // The pointer from the item's drawn left edge, and the drawn width.
    double localX = 0;
    double width = 0;
};

// One entry of an item's context menu; no action: a separator.
struct SegmentStripMenuEntry {
    std::string title;
    std::function<void()> action;
    bool enabled = true;
};

class SegmentStripLane {
public:
    // `store` must outlive the lane; `changed` runs after every change of the view state.
    SegmentStripLane(TimelineEditorStore& store, SegmentLanePorts ports,
                     const SegmentStripKind& kind, std::function<void()> changed = {});
    SegmentStripLane(const SegmentStripLane&) = delete;
    SegmentStripLane& operator=(const SegmentStripLane&) = delete;

    TimelineEditorStore& store() const { return m_store; }
    const SegmentStripKind& kind() const { return m_kind; }
    const SegmentStripViewState& state() const { return m_state; }
    const SegmentLanePorts& ports() const { return m_ports; }
    void setChanged(std::function<void()> changed) { m_changed = std::move(changed); }
    void setInteractionMode(TimelineInteractionMode mode);
    // Reads the tool from `mode` from now on (the editor's own cell, which must outlive the lane).
    void followInteractionMode(const TimelineInteractionMode* mode) { m_followedMode = mode; }
    TimelineInteractionMode interactionMode() const {
        return m_followedMode ? *m_followedMode : m_state.interactionMode;
    }

    // The preview while a drag holds one for the item, else its stored range.
    TimelineSampleTimeRange displayedRange(const SegmentLaneSpan& item) const;
    bool isSelected(const Uuid& id) const;

    // The items and gaps that meet lane x0…x1 on `scale`, in time order.
    std::vector<SegmentStripItemFrame> visibleItems(const TimelineLaneScale& scale, double x0,
                                                    double x1) const;
    std::vector<SegmentStripGapFrame> visibleGaps(const TimelineLaneScale& scale, double x0,
                                                  double x1) const;
    // The item drawn under lane x, the topmost (latest) first; an edge strip trims.
    std::optional<SegmentStripHit> hitTest(const TimelineLaneScale& scale, double x) const;
    // Whether an item's stored range holds time t.
    bool hasItemAt(double t) const;

    // A click on an item in the select tool: the shared click rules, then the kind's tab.
    void click(const Uuid& id, TimelineClickModifiers modifiers);
    // A click in the blade tool at `localX` of an item drawn `width` wide: splits it there.
    bool bladeClick(const SegmentLaneSpan& item, double localX, double width);

    // The drags. `translation` is the horizontal distance from the press, on a lane `laneWidth`
    // wide. A change begins the drag when none runs.
    bool dragChanged(const SegmentLaneSpan& item, TimelineClipEditMode mode, double translation,
                     double laneWidth);
    bool dragEnded(const SegmentLaneSpan& item, TimelineClipEditMode mode, double translation,
                   double laneWidth);

    // The menu entries the three lanes share.
    SegmentStripMenuEntry splitHereEntry(const SegmentLaneSpan& item, double margin);
    SegmentStripMenuEntry setProjectEndEntry(const SegmentLaneSpan& item);
    SegmentStripMenuEntry applyEntry(std::string title, TimelineEditOperation operation);

private:
    void changed();
    void setDragging(bool dragging);
    double timeDelta(double translation, double laneWidth) const;
    double groupShift(double delta) const;
    void endMove(const SegmentLaneSpan& item, double delta);
    void endTrim(const SegmentLaneSpan& item, TimelineClipEditMode mode, double delta);
    // The first and one-past-last index of the items whose drawn span meets t0…t1.
    std::pair<std::size_t, std::size_t> indexRange(double t0, double t1, double slack) const;
    // The longest item's length, found again only after an edit.
    double longestItem() const;

    TimelineEditorStore& m_store;
    SegmentLanePorts m_ports;
    const SegmentStripKind& m_kind;
    SegmentStripViewState m_state;
    const TimelineInteractionMode* m_followedMode = nullptr;
    std::function<void()> m_changed;
    mutable double m_longest = 0;
    mutable int m_longestOfRevision = 0;
    mutable bool m_longestKnown = false;
};

}  // namespace vexelo

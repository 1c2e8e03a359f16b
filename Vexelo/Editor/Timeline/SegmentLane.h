#pragma once

// What every segment lane does alike, for the one or more kinds it shows: clicks that select,
// the context menu's rows, and the move and trim drags, a group move taking every selected item
// of the dragged kind. Lives on the store's thread. Drag state is view state: while a drag runs
// only the preview ranges change; the project changes on release, one range edit per item as
// one undo step, then the editing state is saved. A drag's start and end go to the editor's one
// record of an item drag.

#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "Vexelo/Editor/Session/TimelineInteractionMode.h"
#include "Vexelo/Editor/Session/TimelineLaneScale.h"
#include "Vexelo/Editor/Timeline/SegmentLaneKind.h"
#include "Vexelo/Editor/Timeline/TimelineLaneActions.h"
#include "Vexelo/Foundation/Observation.h"

namespace vexelo {

class TimelineEditorObservers;
class TimelineEditorStore;
struct EditorContext;

// What the editor does for a lane; every port may stay empty (tests).
struct SegmentLanePorts {
    // Saves the editing state at once.
    std::function<void()> save;
    // Shows the tab of a clicked or dragged item, with the item when the inspector should show it.
    std::function<void(InspectorTab, const std::optional<TimelineSelectionItem>&)> focusInspector;
    // The editor's selection rules for item clicks; empty: the lane's own.
    TimelineItemClickHandler itemClick;
    // An item drag starts (true) or ends (false).
    std::function<void(bool)> setItemDragging;

    // The ports of `context`, read when called: the context must outlive the lane.
    static SegmentLanePorts of(EditorContext& context);
};

// The drag that runs now: at most one, of one kind.
struct SegmentLaneDrag {
    const SegmentLaneKind* kind = nullptr;
    std::optional<Uuid> activeID;
    std::unordered_map<Uuid, ClipGestureSeed> seeds;
    std::unordered_map<Uuid, TimelineSampleTimeRange> previews;
};

struct SegmentLaneViewState {
    TimelineInteractionMode interactionMode = TimelineInteractionMode::select;
    // Where the lane leaves room before time 0, in points.
    double laneContentLeadingInset = 0;
    bool isTimelineItemDragging = false;
    SegmentLaneDrag drag;
};

// The range an item seeded at seedStart…seedEnd lands on after `delta` seconds: at least
// `minimumLength` long, from 0 on, and within `duration` as far as its length fits. A delta that
// is not finite moves nothing.
TimelineSampleTimeRange segmentLaneDragRange(TimelineClipEditMode mode, double seedStart,
                                             double seedEnd, double delta, double minimumLength,
                                             double duration);

// The items of a kind sorted by start, with the latest end reached so far at each: the items over
// a span of time, and the item under a time, cost the log of the count and what is found (items
// that overlap others add their overlap).
class SegmentLaneIndex {
public:
    SegmentLaneIndex() = default;
    explicit SegmentLaneIndex(std::vector<SegmentLaneSpan> spans);

    const std::vector<SegmentLaneSpan>& spans() const { return m_spans; }
    // The items that meet start…end, in start order.
    template <class Visit>
    void forEachOverlapping(double start, double end, Visit visit) const {
        for (std::size_t i = firstReaching(start); i < m_spans.size() && m_spans[i].start <= end;
             ++i)
            if (m_spans[i].end >= start) visit(m_spans[i]);
    }
    // The empty stretches before and between the items (longer than 0.0001 s; the time after the
    // last item is none) that meet start…end, in time order, as visit(gapStart, gapEnd).
    template <class Visit>
    void forEachGap(double start, double end, Visit visit) const {
        constexpr double tolerance = 0.0001;
        for (std::size_t i = firstReaching(start); i < m_spans.size(); ++i) {
            const double previous = i == 0 ? 0 : m_reach[i - 1];
            if (previous > end) break;
            if (m_spans[i].start > previous + tolerance && m_spans[i].start >= start)
                visit(previous, m_spans[i].start);
        }
    }
    // The latest-starting item whose range holds `time`, ends included.
    std::optional<SegmentLaneSpan> itemAt(double time) const;

private:
    // The first position whose item, or an earlier one, ends at or after `time`.
    std::size_t firstReaching(double time) const;

    std::vector<SegmentLaneSpan> m_spans;
    std::vector<double> m_reach;
};

class SegmentLane {
public:
    // Acts on a menu row of `kind`: the row's action code, the item, and the range the item
    // showed when its menu was built.
    using MenuHandler = std::function<void(const SegmentLaneKind& kind, int action, const Uuid& id,
                                           const TimelineSampleTimeRange& shownRange)>;

    // `state` (the feature's lane state, which may hold more) and `store` must outlive the lane;
    // `changed` runs after every change of the state.
    SegmentLane(TimelineEditorStore& store, SegmentLanePorts ports,
                std::vector<const SegmentLaneKind*> kinds, SegmentLaneViewState& state,
                std::function<void()> changed);

    SegmentLane(const SegmentLane&) = delete;
    SegmentLane& operator=(const SegmentLane&) = delete;

    TimelineEditorStore& store() const { return m_store; }
    const std::vector<const SegmentLaneKind*>& kinds() const { return m_kinds; }
    const SegmentLaneViewState& state() const { return m_state; }
    const SegmentLanePorts& ports() const { return m_ports; }
    void setMenuHandler(MenuHandler handler) { m_menuHandler = std::move(handler); }

    void setInteractionMode(TimelineInteractionMode mode);
    // Acts by the session's tool from now on: takes `current` and each new one the observers
    // see.
    [[nodiscard]] Subscription followInteractionMode(TimelineEditorObservers& observers,
                                                     TimelineInteractionMode current);
    void setLaneContentLeadingInset(double inset);
    TimelineLaneScale scale(double laneWidth) const;

    // The preview range while a drag of the kind holds one for the item, else its stored range.
    TimelineSampleTimeRange displayedRange(const SegmentLaneKind& kind,
                                           const SegmentLaneSpan& item) const;
    bool isDragging(const SegmentLaneKind& kind, const Uuid& id) const;

    // A click: plain selects the item alone, Shift adds it, Command toggles it; then the kind's
    // tab is shown. Outside the select tool only kinds that click in every tool take it.
    void handleItemClick(const SegmentLaneKind& kind, const Uuid& id,
                         TimelineClickModifiers modifiers);
    void focus(InspectorTab tab, const std::optional<TimelineSelectionItem>& item = std::nullopt);

    std::vector<SegmentLaneMenuRow> menuRows(const SegmentLaneKind& kind, const Uuid& id) const;
    void performMenuAction(const SegmentLaneKind& kind, int action, const Uuid& id,
                           const TimelineSampleTimeRange& shownRange);
    // Sets the project's length to `end` and saves.
    void setProjectEndToSegmentEnd(double end);

    // ---- Drags. A change begins the drag when it is new, then moves the previews; the release
    // commits. Nothing happens unless the tool is `select` and the kind drags. `item` is the
    // item as the view last built it. Each returns whether it acted.
    bool dragChanged(const SegmentLaneKind& kind, const SegmentLaneSpan& item,
                     TimelineClipEditMode mode, double translation, double laneWidth);
    bool dragEnded(const SegmentLaneKind& kind, const SegmentLaneSpan& item,
                   TimelineClipEditMode mode);

private:
    void changed();
    void setDragging(bool dragging);
    void clearDrag();
    void beginDrag(const SegmentLaneKind& kind, const Uuid& id);
    void updateDrag(const SegmentLaneKind& kind, const SegmentLaneSpan& item,
                    TimelineClipEditMode mode, double translation, double laneWidth);
    void endDrag(const SegmentLaneKind& kind, const SegmentLaneSpan& item,
                 TimelineClipEditMode mode);

    TimelineEditorStore& m_store;
    SegmentLanePorts m_ports;
    std::vector<const SegmentLaneKind*> m_kinds;
    SegmentLaneViewState& m_state;
    std::function<void()> m_changed;
    MenuHandler m_menuHandler;
};

}  // namespace vexelo

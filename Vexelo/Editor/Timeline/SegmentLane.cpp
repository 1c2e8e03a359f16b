/*
 * Handles the clicks, menu actions and drags of a lane's items, with the range arithmetic and the
 * lookup by time they build on. The first change of a drag records seeds; every change then
 * recomputes previews from those seeds, and the release turns the previews into store edits. The
 * view state belongs to the caller and is shared by reference, with a callback telling of changes.
 * There is one drag record for all the lane's kinds, so a preview counts only when the kind's
 * address matches.
 */
#include "Vexelo/Editor/Timeline/SegmentLane.h"

#include <algorithm>
#include <limits>
#include <unordered_set>
#include <utility>

#include "Vexelo/Editor/Session/EditorContext.h"
#include "Vexelo/Editor/Session/TimelineEditorObservers.h"
#include "Vexelo/Editor/Timeline/TimelineGroupMove.h"
#include "Vexelo/Foundation/NumericClamp.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

// Each lambda looks up the context's callback when it runs, so one set or replaced after this call
// still takes effect. Empty callbacks are skipped, except that an item click falls back to the
// default selection rules.
SegmentLanePorts SegmentLanePorts::of(EditorContext& context) {
    SegmentLanePorts ports;
    ports.save = [&context] {
        if (context.save) context.save();
    };
    ports.focusInspector = [&context](InspectorTab tab,
                                      const std::optional<TimelineSelectionItem>& item) {
        // Without an item, or without a callback that takes one, only the tab is shown.
        if (item && context.focusInspectorItem)
            context.focusInspectorItem(tab, *item);
        else if (context.focusInspector)
            context.focusInspector(tab);
    };
    ports.itemClick = [&context](const TimelineSelectionItem& item,
                                 TimelineClickModifiers modifiers) {
        if (context.itemClick)
            context.itemClick(item, modifiers);
        else
            applyTimelineItemClick(context.store, item, modifiers);
    };
    ports.setItemDragging = [&context](bool dragging) {
        if (context.setItemDragging) context.setItemDragging(dragging);
    };
    return ports;
}

// Works from the seed and the whole delta, not from the previous preview. Trimming the start of
// 2…5 by +4 with a minimum of 0.5 stops at 4.5…5.
TimelineSampleTimeRange segmentLaneDragRange(TimelineClipEditMode mode, double seedStart,
                                             double seedEnd, double delta, double minimumLength,
                                             double duration) {
    delta = finiteOr(delta, 0);
    switch (mode) {
        case TimelineClipEditMode::trimStart:
            return {std::min(seedEnd - minimumLength, std::max(0.0, seedStart + delta)), seedEnd};
        // The minimum length is applied after the duration and so wins: with duration 10 and
        // minimum 0.5, an item starting at 9.8 ends at 10.3.
        case TimelineClipEditMode::trimEnd:
            return {seedStart,
                    std::max(seedStart + minimumLength, std::min(duration, seedEnd + delta))};
        case TimelineClipEditMode::move: {
            // Moving keeps the length, stretched to the minimum if shorter. In a project of 10,
            // moving 7…9 by +4 gives 8…10.
            const double length = std::max(minimumLength, seedEnd - seedStart);
            // In a project shorter than the item the start stays at 0, as the committed edit
            // puts it.
            const double start =
                std::min(std::max(0.0, duration - length), std::max(0.0, seedStart + delta));
            return {start, start + length};
        }
    }
    return {seedStart, seedEnd};
}

// m_reach[i] is the latest end among items 0 to i. Spans 0…10, 2…3 and 12…13 give 10, 10, 13:
// unlike the ends themselves, these values never fall, so they can be searched by halving.
SegmentLaneIndex::SegmentLaneIndex(std::vector<SegmentLaneSpan> spans) : m_spans(std::move(spans)) {
    std::stable_sort(
        m_spans.begin(), m_spans.end(),
        [](const SegmentLaneSpan& a, const SegmentLaneSpan& b) { return a.start < b.start; });
    m_reach.reserve(m_spans.size());
    double reach = -std::numeric_limits<double>::infinity();
    for (const SegmentLaneSpan& span : m_spans)
        m_reach.push_back(reach = std::max(reach, span.end));
}

// Returns the item count when nothing reaches `time`, which ends the callers' loops at once.
std::size_t SegmentLaneIndex::firstReaching(double time) const {
    return std::size_t(std::lower_bound(m_reach.begin(), m_reach.end(), time) - m_reach.begin());
}

// Where items 0…2 and 2…4 meet, time 2 gives the second, as the walk starts from the latest start.
std::optional<SegmentLaneSpan> SegmentLaneIndex::itemAt(double time) const {
    // Walk back from the last item starting at or before `time` while an earlier one may reach it.
    auto i = std::size_t(
        std::upper_bound(m_spans.begin(), m_spans.end(), time,
                         [](double t, const SegmentLaneSpan& span) { return t < span.start; }) -
        m_spans.begin());
    while (i > 0) {
        --i;
        // Every item from here back ends before `time`, so the walk can stop. For spans 0…10 and
        // 2…3 at time 5 the reach is 10, so it passes 2…3 and finds 0…10.
        if (m_reach[i] < time) break;
        if (m_spans[i].end >= time) return m_spans[i];
    }
    return std::nullopt;
}

SegmentLane::SegmentLane(TimelineEditorStore& store, SegmentLanePorts ports,
                         std::vector<const SegmentLaneKind*> kinds, SegmentLaneViewState& state,
                         std::function<void()> changed)
    : m_store(store),
      m_ports(std::move(ports)),
      m_kinds(std::move(kinds)),
      m_state(state),
      m_changed(std::move(changed)) {}

void SegmentLane::changed() {
    if (m_changed) m_changed();
}

// A running drag is left alone here; dragEnded sees the new tool and drops it.
void SegmentLane::setInteractionMode(TimelineInteractionMode mode) {
    m_state.interactionMode = mode;
    changed();
}

// The callback holds this lane's address, so the subscription must end before the lane does.
Subscription SegmentLane::followInteractionMode(TimelineEditorObservers& observers,
                                                TimelineInteractionMode current) {
    // A lane hears only of a new tool.
    const auto follow = [this](TimelineInteractionMode mode) {
        if (m_state.interactionMode != mode) setInteractionMode(mode);
    };
    // Applied at once, so the lane need not wait for the first change to have the right tool.
    follow(current);
    return observers.watchInteractionMode(follow);
}

void SegmentLane::setLaneContentLeadingInset(double inset) {
    m_state.laneContentLeadingInset = finiteOr(inset, 0);
    changed();
}

// Built anew on each call, so a changed project length or inset counts at once.
TimelineLaneScale SegmentLane::scale(double laneWidth) const {
    return {m_store.project().duration, finiteOr(laneWidth, 0), m_state.laneContentLeadingInset};
}

// Kinds are compared by address: the same kind object must be passed throughout a drag, as an
// equal copy would not match.
TimelineSampleTimeRange SegmentLane::displayedRange(const SegmentLaneKind& kind,
                                                    const SegmentLaneSpan& item) const {
    const SegmentLaneDrag& drag = m_state.drag;
    if (drag.kind == &kind && drag.activeID) {
        if (const auto found = drag.previews.find(item.id); found != drag.previews.end())
            return found->second;
    }
    return {item.start, item.end};
}

bool SegmentLane::isDragging(const SegmentLaneKind& kind, const Uuid& id) const {
    return m_state.drag.kind == &kind && m_state.drag.activeID == id;
}

// ---- Clicks and menus --------------------------------------------------------------------------

void SegmentLane::handleItemClick(const SegmentLaneKind& kind, const Uuid& id,
                                  TimelineClickModifiers modifiers) {
    // A kind without a selection case takes its clicks itself.
    if (!kind.selectionItem) return;
    // Checked before the selection item is made, so a refused click changes neither selection nor
    // inspector.
    if (!kind.clicksInEveryTool && m_state.interactionMode != TimelineInteractionMode::select)
        return;
    const TimelineSelectionItem selection = kind.selectionItem(id);
    if (m_ports.itemClick)
        m_ports.itemClick(selection, modifiers);
    else
        applyTimelineItemClick(m_store, selection, modifiers);
    focus(kind.tab, selection);
}

void SegmentLane::focus(InspectorTab tab, const std::optional<TimelineSelectionItem>& item) {
    if (m_ports.focusInspector) m_ports.focusInspector(tab, item);
}

std::vector<SegmentLaneMenuRow> SegmentLane::menuRows(const SegmentLaneKind& kind,
                                                      const Uuid& id) const {
    if (!kind.menuRows) return {};
    return kind.menuRows(m_store.project(), id);
}

// Does nothing until a handler is set. The shown range is passed on as given, not read again from
// the project.
void SegmentLane::performMenuAction(const SegmentLaneKind& kind, int action, const Uuid& id,
                                    const TimelineSampleTimeRange& shownRange) {
    if (m_menuHandler) m_menuHandler(kind, action, id, shownRange);
}

void SegmentLane::setProjectEndToSegmentEnd(double end) {
    m_store.apply(TimelineEditOperation::SetProjectLength{end});
    if (m_ports.save) m_ports.save();
}

// ---- Drags -------------------------------------------------------------------------------------

void SegmentLane::setDragging(bool dragging) {
    // dragChanged comes here on every pointer change; this test lets the port hear only the start
    // and the end.
    if (m_state.isTimelineItemDragging == dragging) return;
    m_state.isTimelineItemDragging = dragging;
    if (m_ports.setItemDragging) m_ports.setItemDragging(dragging);
}

// Drops kind, active item, seeds and previews together. The dragging flag is separate and needs
// setDragging.
void SegmentLane::clearDrag() {
    m_state.drag = {};
}

// Runs for every change of a drag. beginDrag must come before updateDrag, which reads the seeds it
// records.
bool SegmentLane::dragChanged(const SegmentLaneKind& kind, const SegmentLaneSpan& item,
                              TimelineClipEditMode mode, double translation, double laneWidth) {
    if (!kind.isDraggable() || m_state.interactionMode != TimelineInteractionMode::select)
        return false;
    setDragging(true);
    beginDrag(kind, item.id);
    updateDrag(kind, item, mode, translation, laneWidth);
    return true;
}

bool SegmentLane::dragEnded(const SegmentLaneKind& kind, const SegmentLaneSpan& item,
                            TimelineClipEditMode mode) {
    if (!kind.isDraggable()) return false;
    if (m_state.interactionMode != TimelineInteractionMode::select) {
        // The tool changed during the drag: it ends without an edit and leaves no preview behind
        // for a later release to apply.
        if (isDragging(kind, item.id)) clearDrag();
        setDragging(false);
        changed();
        return false;
    }
    // The save follows the edits so that it includes them.
    endDrag(kind, item, mode);
    if (m_ports.save) m_ports.save();
    return true;
}

// Runs on every change, but seeds only when the item is not yet the active one. The targets are
// read before any selection edit, so dragging one of several selected items takes them all.
void SegmentLane::beginDrag(const SegmentLaneKind& kind, const Uuid& id) {
    const TimelineProject& project = m_store.project();
    const TimelineSelectionItem selection = kind.selectionItem(id);
    const std::vector<TimelineSelectionItem> targets =
        timelineActionTargetItems(project, selection);
    if (!isDragging(kind, id)) {
        // A drag that never saw its release must not take part in this one.
        clearDrag();
        SegmentLaneDrag& drag = m_state.drag;
        drag.kind = &kind;
        drag.activeID = id;
        // Targets for which the kind's idOf gives no id, such as items of another kind, stay out
        // of the drag.
        std::unordered_set<Uuid> targetIDs;
        for (const TimelineSelectionItem& target : targets)
            if (const std::optional<Uuid> targetID = kind.idOf(target)) targetIDs.insert(*targetID);
        for (const SegmentLaneSpan& span : kind.items(project)) {
            // Seeds and previews start with the same keys and ranges; endDrag relies on the shared
            // keys.
            if (!targetIDs.contains(span.id)) continue;
            drag.seeds[span.id] = {span.start, span.end};
            drag.previews[span.id] = {span.start, span.end};
        }
    }
    changed();
    // A multi-selection stays as it is; a selected item is not selected again.
    if (targets.size() > 1) return;
    if (kind.selectedID(project) == id) return;
    // Selects the item as the drag starts. Focus then gets the tab alone; the release passes the
    // item too.
    m_store.apply(kind.select(id));
    focus(kind.tab);
}

// `translation` must be the whole distance since the drag began, not the last step, because it is
// added to the unchanged seeds each time. Previews therefore do not gather rounding errors or lose
// distance after hitting a limit.
void SegmentLane::updateDrag(const SegmentLaneKind& kind, const SegmentLaneSpan& item,
                             TimelineClipEditMode mode, double translation, double laneWidth) {
    const TimelineProject& project = m_store.project();
    SegmentLaneDrag& drag = m_state.drag;
    const double raw = finiteOr(scale(laneWidth).timeSpan(finiteOr(translation, 0)), 0);

    // A move takes every seeded item, in project order; a trim the dragged item alone.
    std::vector<SegmentLaneDragTarget> targets;
    if (mode == TimelineClipEditMode::move) {
        for (const SegmentLaneSpan& span : kind.items(project))
            if (const auto seed = drag.seeds.find(span.id); seed != drag.seeds.end())
                targets.push_back({span.id, seed->second});
    } else {
        // An item without a seed is trimmed from the range the view passed in.
        const auto seed = drag.seeds.find(item.id);
        targets.push_back({item.id, seed != drag.seeds.end()
                                        ? seed->second
                                        : ClipGestureSeed{item.start, item.end}});
    }
    if (targets.empty()) return;

    // A kind with its own range rule gets the raw delta, and neither the group clamp nor
    // segmentLaneDragRange is applied to its answer.
    if (kind.dragRanges) {
        const std::vector<TimelineSampleTimeRange> ranges =
            kind.dragRanges(project, mode, targets, raw);
        // Ranges match targets by position. If fewer come back, the remaining items keep their
        // earlier previews.
        for (std::size_t i = 0; i < targets.size() && i < ranges.size(); ++i)
            drag.previews[targets[i].id] = ranges[i];
        changed();
        return;
    }
    // A move needs one delta for the whole group. Limited one by one in a project of 10, a +4 move
    // would take 1…3 to 5…7 but 6…9 only to 7…10, shrinking the distance between their starts from
    // 5 to 2.
    double delta = raw;
    if (mode == TimelineClipEditMode::move) {
        // An item shorter than the minimum lands that long: the group's clamp counts it so, or
        // the project's end would part it from the others.
        std::unordered_map<Uuid, ClipGestureSeed> landing = drag.seeds;
        // With a minimum of 0.5, a seed 9.0…9.1 counts as 9.0…9.5. Only this copy is lengthened;
        // the seeds stay as recorded.
        for (auto& [id, seed] : landing)
            seed.end = std::max(seed.end, seed.start + kind.minimumLength);
        delta = clampedGroupMoveDelta(landing, project.duration, raw, 0);
    }
    for (const SegmentLaneDragTarget& target : targets)
        drag.previews[target.id] = segmentLaneDragRange(
            mode, target.seed.start, target.seed.end, delta, kind.minimumLength, project.duration);
    changed();
}

// Commits in a fixed order: collect the ranges, edit the store, settle the selection, then clear
// the drag. `drag` refers to the live state, so the ranges are copied out before it is reset.
void SegmentLane::endDrag(const SegmentLaneKind& kind, const SegmentLaneSpan& item,
                          TimelineClipEditMode mode) {
    const SegmentLaneDrag& drag = m_state.drag;
    std::vector<std::pair<Uuid, TimelineSampleTimeRange>> ranges;
    const bool ownsPreviews = drag.kind == &kind;
    // A trim, or a release with no previews of this kind, edits the released item alone. If it has
    // no preview either, its passed range is written back.
    if (mode != TimelineClipEditMode::move || !ownsPreviews || drag.previews.empty()) {
        const auto preview = drag.previews.find(item.id);
        ranges.push_back({item.id, ownsPreviews && preview != drag.previews.end()
                                       ? preview->second
                                       : TimelineSampleTimeRange{item.start, item.end}});
    } else {
        // Moving right the latest item lands first, moving left the earliest, so that no edit
        // lands on a place another item of the group still holds.
        for (const Uuid& id : groupMoveEditOrder(drag.seeds, drag.previews))
            ranges.push_back({id, drag.previews.at(id)});
    }
    // One edit per item, all of them one undo step.
    std::vector<TimelineEditOperation> edits;
    for (const auto& [id, range] : ranges) edits.push_back(kind.rangeEdit(id, range, mode));
    m_store.applyAsOneStep(edits);
    // The released item is what the context menu and the inspector act on next.
    const TimelineSelectionItem selection = kind.selectionItem(item.id);
    // Asked after the edits. With two or more targets the selection is kept, since selecting the
    // released item would reduce it to one.
    if (timelineActionTargetItems(m_store.project(), selection).size() < 2)
        m_store.apply(TimelineEditOperation::SelectTimelineItem{selection});
    focus(kind.tab, selection);
    // Cleared only once the store holds the new ranges; earlier, displayedRange would fall back to
    // the old ones and the items could jump back for a moment.
    clearDrag();
    setDragging(false);
    changed();
}

}  // namespace vexelo

#include "Vexelo/Editor/Features/Privacy/PrivacyLane.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <utility>

#include "Vexelo/Editor/Features/Privacy/PrivacyInspector.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineSelectionSync.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

using LaneOp = TimelineEditOperation;

// The shortest item a lane drag leaves.
constexpr double laneDragMinimumLength = 0.1;

}  // namespace

// The state and edits of one item kind, so that both kinds share one implementation of the
// drags.
struct PrivacyLane::KindAccess {
    std::unordered_map<Uuid, ClipGestureSeed>& seeds;
    std::optional<Uuid>& activeID;
    std::unordered_map<Uuid, TimelineSampleTimeRange>& previews;
    bool isRedaction;

    static KindAccess of(PrivacyLaneViewState& state, bool isRedaction) {
        if (isRedaction)
            return {state.redactionGestureSeeds, state.activeRedactionDetectionID,
                    state.redactionPreviewRanges, true};
        return {state.textReplacementGestureSeeds, state.activeTextReplacementOverlayID,
                state.textReplacementPreviewRanges, false};
    }

    // The ids and ranges of the project's items of this kind that a drag may move, in list order.
    std::vector<std::pair<Uuid, ClipGestureSeed>> movableItems(
        const TimelineProject& project) const {
        std::vector<std::pair<Uuid, ClipGestureSeed>> result;
        if (isRedaction) {
            for (const TimelineRedactionDetection& r : project.redactionDetections)
                if (r.origin == TimelineRedactionOrigin::manual)
                    result.push_back({r.id, {r.start, r.end}});
        } else {
            for (const TimelineTextReplacementOverlay& o : project.textReplacementOverlays)
                result.push_back({o.id, {o.start, o.end}});
        }
        return result;
    }

    TimelineEditOperation trim(const Uuid& id, double start, double end) const {
        if (isRedaction) return LaneOp::TrimManualRedaction{id, start, end};
        return LaneOp::TrimTextReplacement{id, start, end};
    }

    TimelineEditOperation select(const Uuid& id) const {
        if (isRedaction) return LaneOp::SelectRedactionDetection{id};
        return LaneOp::SelectTextReplacementOverlay{id};
    }

    static const std::optional<Uuid>& selectedID(const TimelineProject& project, bool isRedaction) {
        return isRedaction ? project.selectedRedactionDetectionID
                           : project.selectedTextReplacementOverlayID;
    }
};

PrivacyLane::PrivacyLane(TimelineEditorStore& store, PrivacyInspector& inspector,
                         std::function<void()> onPersist, FocusInspector focusInspector)
    : m_store(store),
      m_inspector(inspector),
      m_onPersist(std::move(onPersist)),
      m_focusInspector(std::move(focusInspector)) {}

PrivacyLane::~PrivacyLane() = default;

void PrivacyLane::changed() {
    m_observable.notify(m_state);
}

void PrivacyLane::setInteractionMode(TimelineInteractionMode mode) {
    m_state.interactionMode = mode;
    changed();
}

void PrivacyLane::setLaneContentLeadingInset(double inset) {
    m_state.laneContentLeadingInset = inset;
    changed();
}

// ---- The lane ----------------------------------------------------------------------------------

std::vector<PrivacyLaneItem> PrivacyLane::items() const {
    return privacyLaneItems(m_store.project());
}

double PrivacyLane::height() const {
    return privacyLaneHeight(m_store.project());
}

bool PrivacyLane::isCollapsed() const {
    return m_store.project().redactionsLaneCollapsed;
}

void PrivacyLane::toggleCollapsed() {
    m_store.apply(LaneOp::ToggleRedactionsLaneCollapsed{});
}

TimelineLaneScale PrivacyLane::scale(double laneWidth) const {
    return {m_store.project().duration, laneWidth, m_state.laneContentLeadingInset};
}

// ---- One block ---------------------------------------------------------------------------------

TimelineSampleTimeRange PrivacyLane::displayRange(const PrivacyLaneItem& item) const {
    const bool isRedaction = item.isRedaction();
    const auto& activeID =
        isRedaction ? m_state.activeRedactionDetectionID : m_state.activeTextReplacementOverlayID;
    const auto& previews =
        isRedaction ? m_state.redactionPreviewRanges : m_state.textReplacementPreviewRanges;
    if (activeID) {
        if (const auto found = previews.find(item.id); found != previews.end())
            return found->second;
    }
    return {item.start, item.end};
}

PrivacyLaneBlockState PrivacyLane::blockState(const PrivacyLaneItem& item, double laneWidth) const {
    const TimelineProject& project = m_store.project();
    const TimelinePrivacyInspectorState& analyses = m_inspector.state();
    PrivacyLaneBlockState block;
    block.shownRange = displayRange(item);
    block.frame = privacyLaneBlockFrame(block.shownRange, item.row, scale(laneWidth));
    const auto& selectedID = KindAccess::selectedID(project, item.isRedaction());
    block.selected = selectedID == item.id;
    const auto& inProgress = item.isRedaction() ? analyses.manualRedactionSweepInProgress
                                                : analyses.manualTextReplacementSweepInProgress;
    block.analysing = inProgress.contains(item.id);
    // The stored range decides, not the one shown during a drag.
    block.needsRefresh = !block.analysing && privacyLaneItemNeedsTrackingRefresh(item.kind);
    block.title = privacyLaneItemTitle(item.kind);
    if (block.needsRefresh) block.tooltip = privacyLaneRefreshTooltip;
    block.showsLabel = block.frame.width > privacyLaneLabelMinimumWidth;
    block.fillOpacity = privacyLaneItemFillOpacity(block.selected, block.needsRefresh);
    return block;
}

void PrivacyLane::handleItemClick(const PrivacyLaneItem& item, TimelineClickModifiers modifiers) {
    if (!item.isRedaction() && m_state.interactionMode != TimelineInteractionMode::select) return;
    const TimelineSelectionItem selection = item.selectionItem();
    if (m_itemClick)
        m_itemClick(selection, modifiers);
    else
        applyTimelineItemClick(m_store, selection, modifiers);
    focus(selection);
}

void PrivacyLane::focus(const std::optional<TimelineSelectionItem>& item) {
    if (m_focusInspector) m_focusInspector(item);
}

// ---- The context menu --------------------------------------------------------------------------

const std::vector<PrivacyLaneMenuEntry>& PrivacyLane::menuEntries() {
    static const std::vector<PrivacyLaneMenuEntry> entries = {
        {"Jump Here", PrivacyLaneMenuAction::jumpHere, false},
        {"Refresh Tracking", PrivacyLaneMenuAction::refreshTracking, false},
        {"Set Project End to Segment End", PrivacyLaneMenuAction::setProjectEndToSegmentEnd, false},
        {"", std::nullopt, false},
        {"Delete", PrivacyLaneMenuAction::remove, true},
    };
    return entries;
}

void PrivacyLane::performMenuAction(PrivacyLaneMenuAction action, const PrivacyLaneItem& item,
                                    const TimelineSampleTimeRange& shownRange) {
    const bool isRedaction = item.isRedaction();
    switch (action) {
        case PrivacyLaneMenuAction::jumpHere:
            m_store.apply(LaneOp::SetPlayhead{item.representativeTime});
            break;
        case PrivacyLaneMenuAction::refreshTracking:
            if (isRedaction)
                m_inspector.retrackManualRedaction(item.id);
            else
                m_inspector.retrackTextReplacement(item.id);
            break;
        case PrivacyLaneMenuAction::setProjectEndToSegmentEnd:
            setProjectEndToSegmentEnd(shownRange.lowerBound, shownRange.upperBound);
            break;
        case PrivacyLaneMenuAction::remove:
            if (isRedaction)
                m_inspector.deleteManualRedaction(item.id);
            else
                m_inspector.deleteTextReplacementOverlay(item.id);
            break;
    }
}

void PrivacyLane::setProjectEndToSegmentEnd(double, double end) {
    m_store.apply(LaneOp::SetProjectLength{end});
    if (m_onPersist) m_onPersist();
}

// ---- Drags -------------------------------------------------------------------------------------

std::vector<TimelineSelectionItem> PrivacyLane::actionTargetItems(
    const TimelineSelectionItem& item) const {
    return timelineActionTargetItems(m_store.project(), item);
}

double PrivacyLane::clampedGroupMoveDelta(const std::unordered_map<Uuid, ClipGestureSeed>& seeds,
                                          std::optional<double> limit, double delta,
                                          double lowerBound) const {
    return vexelo::clampedGroupMoveDelta(seeds, limit.value_or(m_store.project().duration), delta,
                                         lowerBound);
}

bool PrivacyLane::dragChanged(const PrivacyLaneItem& item, TimelineClipEditMode mode,
                              double translation, double laneWidth, bool* pushesClosedHand) {
    if (pushesClosedHand) *pushesClosedHand = false;
    if (m_state.interactionMode != TimelineInteractionMode::select) return false;
    if (mode == TimelineClipEditMode::move && pushesClosedHand) {
        const auto& activeID = item.isRedaction() ? m_state.activeRedactionDetectionID
                                                  : m_state.activeTextReplacementOverlayID;
        *pushesClosedHand = activeID != item.id;
    }
    m_state.isTimelineItemDragging = true;
    beginDrag(item);
    updateDrag(item, mode, translation, laneWidth);
    return true;
}

bool PrivacyLane::dragEnded(const PrivacyLaneItem& item, TimelineClipEditMode mode) {
    m_state.isTimelineItemDragging = false;
    if (m_state.interactionMode != TimelineInteractionMode::select) {
        // The tool changed during the drag: it ends without an edit, and leaves no preview
        // behind for a later release to apply.
        KindAccess kind = KindAccess::of(m_state, item.isRedaction());
        if (kind.activeID == item.id) {
            kind.seeds.clear();
            kind.activeID.reset();
            kind.previews.clear();
            changed();
        }
        return false;
    }
    endDrag(item, mode);
    if (m_onPersist) m_onPersist();
    return true;
}

void PrivacyLane::beginDrag(const PrivacyLaneItem& item) {
    m_state.hoverPreviewTime.reset();
    KindAccess kind = KindAccess::of(m_state, item.isRedaction());
    const TimelineProject& project = m_store.project();
    if (kind.activeID != item.id) {
        // A drag that never saw its release must not take part in this one.
        kind.seeds.clear();
        kind.previews.clear();
        kind.activeID = item.id;
        std::unordered_set<Uuid> targets;
        for (const TimelineSelectionItem& target : actionTargetItems(item.selectionItem())) {
            if (kind.isRedaction) {
                if (const auto* r =
                        std::get_if<TimelineSelectionItem::RedactionDetection>(&target.value))
                    targets.insert(r->value);
            } else if (const auto* o = std::get_if<TimelineSelectionItem::TextReplacementOverlay>(
                           &target.value)) {
                targets.insert(o->value);
            }
        }
        for (const auto& [id, range] : kind.movableItems(project)) {
            if (!targets.contains(id)) continue;
            kind.seeds[id] = range;
            kind.previews[id] = {range.start, range.end};
        }
    }
    changed();
    if (actionTargetItems(item.selectionItem()).size() > 1) return;
    if (KindAccess::selectedID(project, kind.isRedaction) == item.id) return;
    m_store.apply(kind.select(item.id));
    focus(std::nullopt);
}

void PrivacyLane::updateDrag(const PrivacyLaneItem& item, TimelineClipEditMode mode,
                             double translation, double laneWidth) {
    KindAccess kind = KindAccess::of(m_state, item.isRedaction());
    const TimelineProject& project = m_store.project();
    const double duration = project.duration;
    double raw = scale(laneWidth).timeSpan(translation);
    if (!std::isfinite(raw)) raw = 0;

    std::vector<std::pair<Uuid, ClipGestureSeed>> taking;
    double shift = raw;
    if (mode == TimelineClipEditMode::move) {
        for (const auto& entry : kind.movableItems(project))
            if (kind.seeds.contains(entry.first)) taking.push_back(entry);
        shift = clampedGroupMoveDelta(kind.seeds, std::nullopt, raw, 0);
    } else {
        taking.push_back({item.id, {item.start, item.end}});
    }
    if (taking.empty()) return;

    for (const auto& [id, own] : taking) {
        const auto seed = kind.seeds.find(id);
        const double s = seed != kind.seeds.end() ? seed->second.start : own.start;
        const double e = seed != kind.seeds.end() ? seed->second.end : own.end;
        double start = s;
        double end = e;
        switch (mode) {
            case TimelineClipEditMode::trimStart:
                start = std::min(e - laneDragMinimumLength, std::max(0.0, s + shift));
                break;
            case TimelineClipEditMode::trimEnd:
                end = std::max(std::min(duration, e + shift), s + laneDragMinimumLength);
                break;
            case TimelineClipEditMode::move: {
                const double length = std::max(e - s, laneDragMinimumLength);
                start = std::min(std::max(0.0, duration - length), std::max(0.0, s + shift));
                end = start + length;
                break;
            }
        }
        kind.previews[id] = {start, end};
    }
    changed();
}

void PrivacyLane::endDrag(const PrivacyLaneItem& item, TimelineClipEditMode mode) {
    KindAccess kind = KindAccess::of(m_state, item.isRedaction());
    std::vector<std::pair<Uuid, TimelineSampleTimeRange>> ranges;
    if (mode != TimelineClipEditMode::move || kind.previews.empty()) {
        const auto preview = kind.previews.find(item.id);
        ranges.push_back({item.id, preview != kind.previews.end()
                                       ? preview->second
                                       : TimelineSampleTimeRange{item.start, item.end}});
    } else {
        ranges.assign(kind.previews.begin(), kind.previews.end());
    }
    // One edit per item, all of them one undo step.
    std::vector<TimelineEditOperation> edits;
    for (const auto& [id, range] : ranges)
        edits.push_back(kind.trim(id, range.lowerBound, range.upperBound));
    m_store.applyAsOneStep(edits);
    selectForContextMenu(item.selectionItem());
    kind.seeds.clear();
    kind.activeID.reset();
    kind.previews.clear();
    m_state.isTimelineItemDragging = false;
    changed();
}

void PrivacyLane::selectForContextMenu(const TimelineSelectionItem& item) {
    if (actionTargetItems(item).size() < 2) m_store.apply(LaneOp::SelectTimelineItem{item});
    focus(item);
}

}  // namespace vexelo

#include "Vexelo/Editor/Features/Annotations/OverlaysLane.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <utility>

#include "Vexelo/Foundation/NumericClamp.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

using LaneOp = TimelineEditOperation;

// Large strips need a band of at least this height.
constexpr double largeStripBandHeight = 32;

}  // namespace

OverlayLaneStripMetrics OverlayLaneStripMetrics::compact() {
    return {};
}

OverlayLaneStripMetrics OverlayLaneStripMetrics::large() {
    return {3, 4, 3, 12, 2, 4, 7};
}

// The state and edits of one draggable kind, so that assets and annotations share one
// implementation of the drags.
struct OverlaysLane::KindAccess {
    std::unordered_map<Uuid, ClipGestureSeed>& seeds;
    std::optional<Uuid>& activeID;
    std::unordered_map<Uuid, TimelineSampleTimeRange>& previews;
    bool isVisualAsset;

    static KindAccess of(OverlaysLaneViewState& state, bool isVisualAsset) {
        if (isVisualAsset)
            return {state.visualAssetDragSeeds, state.activeVisualAssetDragID,
                    state.visualAssetDragPreviewRanges, true};
        return {state.annotationDragSeeds, state.activeAnnotationDragID,
                state.annotationDragPreviewRanges, false};
    }

    // The ids and stored ranges of the project's items of this kind, in project order.
    std::vector<std::pair<Uuid, ClipGestureSeed>> items(const TimelineProject& project) const {
        std::vector<std::pair<Uuid, ClipGestureSeed>> result;
        if (isVisualAsset) {
            for (const TimelineVisualAsset& a : project.visualAssets)
                result.push_back({a.id, {a.startTime, a.endTime}});
        } else {
            for (const TimelineAnnotation& a : project.annotations)
                result.push_back({a.id, {a.startTime, a.endTime}});
        }
        return result;
    }

    TimelineSelectionItem selectionItem(const Uuid& id) const {
        return isVisualAsset ? TimelineSelectionItem::visualAsset(id)
                             : TimelineSelectionItem::annotation(id);
    }

    std::optional<Uuid> targetID(const TimelineSelectionItem& item) const {
        if (isVisualAsset) {
            if (const auto* a = std::get_if<TimelineSelectionItem::VisualAsset>(&item.value))
                return a->value;
        } else if (const auto* a = std::get_if<TimelineSelectionItem::Annotation>(&item.value)) {
            return a->value;
        }
        return std::nullopt;
    }

    TimelineEditOperation setRange(const Uuid& id, const TimelineSampleTimeRange& range,
                                   TimelineClipEditMode mode) const {
        if (isVisualAsset)
            return LaneOp::SetVisualAssetRange{id, range.lowerBound, range.upperBound, mode};
        return LaneOp::SetAnnotationRange{id, range.lowerBound, range.upperBound, mode};
    }

    TimelineEditOperation select(const Uuid& id) const {
        if (isVisualAsset) return LaneOp::SelectVisualAsset{id};
        return LaneOp::SelectAnnotation{id};
    }

    const std::optional<Uuid>& selectedID(const TimelineProject& project) const {
        return isVisualAsset ? project.selectedVisualAssetID : project.selectedAnnotationID;
    }
};

OverlaysLane::OverlaysLane(TimelineEditorStore& store, std::function<void()> onPersist,
                           FocusInspector focusInspector)
    : m_store(store),
      m_onPersist(std::move(onPersist)),
      m_focusInspector(std::move(focusInspector)) {}

OverlaysLane::~OverlaysLane() = default;

void OverlaysLane::changed() {
    m_observable.notify(m_state);
}

void OverlaysLane::focus() {
    if (m_focusInspector) m_focusInspector();
}

void OverlaysLane::setInteractionMode(TimelineInteractionMode mode) {
    m_state.interactionMode = mode;
    changed();
}

void OverlaysLane::setLaneContentLeadingInset(double inset) {
    m_state.laneContentLeadingInset = finiteOr(inset, 0);
    changed();
}

// ---- The lane ----------------------------------------------------------------------------------

std::vector<OverlayLaneItem> OverlaysLane::overlayLaneItems() const {
    return vexelo::overlayLaneItems(m_store.project());
}

double OverlaysLane::overlayLaneHeight() const {
    return vexelo::overlayLaneHeight(overlayLaneItems());
}

double OverlaysLane::laneHeight() const {
    return isCollapsed() ? overlayLaneSecondaryRowHeight : overlayLaneHeight();
}

bool OverlaysLane::isCollapsed() const {
    return m_store.project().overlaysLaneCollapsed;
}

void OverlaysLane::toggleCollapsed() {
    m_store.apply(LaneOp::ToggleOverlaysLaneCollapsed{});
}

TimelineLaneScale OverlaysLane::scale(double laneWidth) const {
    return {m_store.project().duration, finiteOr(laneWidth, 0), m_state.laneContentLeadingInset};
}

// ---- One bar -----------------------------------------------------------------------------------

TimelineSampleTimeRange OverlaysLane::displayedVisualAssetRange(
    const TimelineVisualAsset& asset) const {
    if (m_state.activeVisualAssetDragID) {
        const auto found = m_state.visualAssetDragPreviewRanges.find(asset.id);
        if (found != m_state.visualAssetDragPreviewRanges.end()) return found->second;
    }
    return {asset.startTime, asset.endTime};
}

TimelineSampleTimeRange OverlaysLane::displayedAnnotationRange(
    const TimelineAnnotation& annotation) const {
    if (m_state.activeAnnotationDragID) {
        const auto found = m_state.annotationDragPreviewRanges.find(annotation.id);
        if (found != m_state.annotationDragPreviewRanges.end()) return found->second;
    }
    return {annotation.startTime, annotation.endTime};
}

TimelineSampleTimeRange OverlaysLane::displayedRange(const OverlayLaneItem& item) const {
    if (const TimelineVisualAsset* asset = item.visualAsset())
        return displayedVisualAssetRange(*asset);
    if (const TimelineAnnotation* annotation = item.annotation())
        return displayedAnnotationRange(*annotation);
    return {0, m_store.project().duration};
}

bool OverlaysLane::isTimelineItemSelected(const TimelineSelectionItem& item) const {
    const TimelineProject& project = m_store.project();
    if (project.selectedTimelineItems.contains(item)) return true;
    if (const auto* a = std::get_if<TimelineSelectionItem::VisualAsset>(&item.value))
        return project.selectedVisualAssetID == a->value;
    if (const auto* a = std::get_if<TimelineSelectionItem::Annotation>(&item.value))
        return project.selectedAnnotationID == a->value;
    return false;
}

OverlayLaneBarState OverlaysLane::barState(const OverlayLaneItem& item, double laneWidth) const {
    const TimelineProject& project = m_store.project();
    OverlayLaneBarState bar;
    bar.shownRange = displayedRange(item);
    const double band = overlayLaneBandHeight();
    if (item.isWatermark()) {
        bar.enabled = project.watermarkSettings.isEnabled;
        bar.frame = overlayLaneBarFrame(bar.shownRange.lowerBound, bar.shownRange.upperBound, 0,
                                        overlayLaneMinimumBarWidth, scale(laneWidth));
        bar.title = bar.enabled ? "Watermark" : "Watermark Off";
        bar.showsLabel = bar.frame.width > overlayLaneWatermarkLabelMinimumWidth;
        bar.labelOpacity = bar.enabled ? 0.98 : 0.64;
        bar.bodyOpacity = 0.44;
        bar.fillOpacity = bar.enabled ? 1 : 0.55;
        bar.stripOpacity = bar.enabled ? 1 : 0.4;
        bar.strip = band >= largeStripBandHeight ? OverlayLaneStripMetrics::large()
                                                 : OverlayLaneStripMetrics::compact();
        bar.shadowOpacity = bar.enabled ? 0.26 : 0.12;
        bar.shadowRadius = 1;
        bar.cursor = OverlayLanePointerCursor::pointingHand;
        bar.tooltip = watermarkLaneTooltip;
        return bar;
    }

    const bool isAsset = item.visualAsset() != nullptr;
    bar.selected = isTimelineItemSelected(*item.selectionItem());
    bar.frame = overlayLaneBarFrame(
        bar.shownRange.lowerBound, bar.shownRange.upperBound, item.row,
        isAsset ? overlayLaneMinimumBarWidth : overlayLaneMinimumAnnotationBarWidth,
        scale(laneWidth));
    bar.draggable = true;
    bar.cursor = OverlayLanePointerCursor::openHand;
    bar.bodyOpacity = bar.selected ? 1 : 0.44;
    bar.stripSelected = bar.selected;
    bar.shadowRadius = bar.selected ? 3 : 1;
    if (isAsset) {
        bar.title = visualAssetLaneDisplayName(project, *item.visualAsset());
        bar.showsLabel = bar.frame.width > overlayLaneVisualAssetLabelMinimumWidth;
        bar.shadowOpacity = bar.selected ? 0.5 : 0.26;
        bar.strip = band >= largeStripBandHeight ? OverlayLaneStripMetrics::large()
                                                 : OverlayLaneStripMetrics::compact();
    } else {
        bar.title = annotationLaneTitle(*item.annotation());
        bar.showsLabel = bar.frame.width > overlayLaneAnnotationLabelMinimumWidth;
        bar.labelSpacing = 3;
        bar.labelHasShadow = true;
        bar.shadowOpacity = bar.selected ? 0.55 : 0.28;
        bar.strip = band - overlayLaneClipInset >= largeStripBandHeight
                        ? OverlayLaneStripMetrics::large()
                        : OverlayLaneStripMetrics::compact();
    }
    return bar;
}

// ---- Clicks ------------------------------------------------------------------------------------

void OverlaysLane::handleItemClick(const OverlayLaneItem& item, TimelineClickModifiers modifiers) {
    const std::optional<TimelineSelectionItem> selection = item.selectionItem();
    if (!selection) {
        selectWatermarkLaneItem();
        return;
    }
    if (m_itemClick)
        m_itemClick(*selection, modifiers);
    else
        applyTimelineItemClick(m_store, *selection, modifiers);
    focus();
}

void OverlaysLane::selectWatermarkLaneItem() {
    m_state.isWatermarkSelected = true;
    changed();
    focus();
}

// ---- The context menu --------------------------------------------------------------------------

std::vector<OverlayLaneMenuEntry> OverlaysLane::menuEntries(const OverlayLaneItem& item) const {
    if (item.isWatermark()) {
        const bool enabled = m_store.project().watermarkSettings.isEnabled;
        return {
            {enabled ? "Disable Watermark" : "Enable Watermark",
             OverlayLaneMenuAction::toggleWatermarkEnabled, false},
            {"Remove Watermark", OverlayLaneMenuAction::removeWatermark, true},
        };
    }
    return {
        {"Duplicate", OverlayLaneMenuAction::duplicate, false},
        {"Set Project End to Segment End", OverlayLaneMenuAction::setProjectEndToSegmentEnd, false},
        {"", std::nullopt, false},
        {"Delete", OverlayLaneMenuAction::remove, true},
    };
}

void OverlaysLane::performMenuAction(OverlayLaneMenuAction action, const OverlayLaneItem& item,
                                     const TimelineSampleTimeRange& shownRange) {
    const bool isAsset = item.visualAsset() != nullptr;
    switch (action) {
        case OverlayLaneMenuAction::toggleWatermarkEnabled:
            m_store.apply(
                LaneOp::SetWatermarkEnabled{!m_store.project().watermarkSettings.isEnabled});
            break;
        case OverlayLaneMenuAction::removeWatermark:
            m_store.apply(LaneOp::SetWatermarkImageAssetPath{std::nullopt});
            break;
        case OverlayLaneMenuAction::duplicate:
            if (isAsset)
                m_store.apply(LaneOp::DuplicateVisualAsset{item.id});
            else if (item.annotation())
                m_store.apply(LaneOp::DuplicateAnnotation{item.id});
            break;
        case OverlayLaneMenuAction::setProjectEndToSegmentEnd:
            if (!item.isWatermark()) setProjectEndToSegmentEnd(shownRange.upperBound);
            break;
        case OverlayLaneMenuAction::remove:
            if (isAsset)
                m_store.apply(LaneOp::DeleteVisualAsset{item.id});
            else if (item.annotation())
                m_store.apply(LaneOp::DeleteAnnotation{item.id});
            break;
    }
}

void OverlaysLane::setProjectEndToSegmentEnd(double end) {
    m_store.apply(LaneOp::SetProjectLength{end});
    if (m_onPersist) m_onPersist();
}

// ---- Drags -------------------------------------------------------------------------------------

bool OverlaysLane::visualAssetLaneDragChanged(double translation, const TimelineVisualAsset& asset,
                                              TimelineClipEditMode mode, double laneWidth) {
    return dragChangedOf(KindAccess::of(m_state, true), asset.id, asset.startTime, asset.endTime,
                         mode, translation, laneWidth);
}

bool OverlaysLane::visualAssetLaneDragEnded(double, const TimelineVisualAsset& asset,
                                            TimelineClipEditMode mode) {
    return dragEndedOf(KindAccess::of(m_state, true), asset.id, asset.startTime, asset.endTime,
                       mode);
}

void OverlaysLane::beginVisualAssetLaneDrag(const TimelineVisualAsset& asset) {
    beginDragOf(KindAccess::of(m_state, true), asset.id);
}

void OverlaysLane::updateVisualAssetLaneDrag(const TimelineVisualAsset& asset,
                                             TimelineClipEditMode mode, double translation,
                                             double laneWidth) {
    updateDragOf(KindAccess::of(m_state, true), asset.id, asset.startTime, asset.endTime, mode,
                 translation, laneWidth);
}

void OverlaysLane::endVisualAssetLaneDrag(const TimelineVisualAsset& asset,
                                          TimelineClipEditMode mode) {
    endDragOf(KindAccess::of(m_state, true), asset.id, asset.startTime, asset.endTime, mode);
}

bool OverlaysLane::annotationLaneDragChanged(double translation,
                                             const TimelineAnnotation& annotation,
                                             TimelineClipEditMode mode, double laneWidth) {
    return dragChangedOf(KindAccess::of(m_state, false), annotation.id, annotation.startTime,
                         annotation.endTime, mode, translation, laneWidth);
}

bool OverlaysLane::annotationLaneDragEnded(double, const TimelineAnnotation& annotation,
                                           TimelineClipEditMode mode) {
    return dragEndedOf(KindAccess::of(m_state, false), annotation.id, annotation.startTime,
                       annotation.endTime, mode);
}

bool OverlaysLane::dragChanged(const OverlayLaneItem& item, TimelineClipEditMode mode,
                               double translation, double laneWidth) {
    if (const TimelineVisualAsset* asset = item.visualAsset())
        return visualAssetLaneDragChanged(translation, *asset, mode, laneWidth);
    if (const TimelineAnnotation* annotation = item.annotation())
        return annotationLaneDragChanged(translation, *annotation, mode, laneWidth);
    return false;
}

bool OverlaysLane::dragEnded(const OverlayLaneItem& item, TimelineClipEditMode mode) {
    if (const TimelineVisualAsset* asset = item.visualAsset())
        return visualAssetLaneDragEnded(0, *asset, mode);
    if (const TimelineAnnotation* annotation = item.annotation())
        return annotationLaneDragEnded(0, *annotation, mode);
    return false;
}

TimelineSampleTimeRange OverlaysLane::visualAssetDragRange(TimelineClipEditMode mode,
                                                           double seedStart, double seedEnd,
                                                           double delta) const {
    const double duration = m_store.project().duration;
    const double minimum = overlayLaneDragMinimumLength;
    // A delta that is not finite moves nothing.
    delta = finiteOr(delta, 0);
    switch (mode) {
        case TimelineClipEditMode::trimStart:
            return {std::min(seedEnd - minimum, std::max(0.0, seedStart + delta)), seedEnd};
        case TimelineClipEditMode::trimEnd:
            return {seedStart, std::max(seedStart + minimum, std::min(duration, seedEnd + delta))};
        case TimelineClipEditMode::move: {
            const double length = std::max(minimum, seedEnd - seedStart);
            // In a project shorter than the item the start stays at 0, as the committed edit
            // puts it.
            const double start =
                std::min(std::max(0.0, duration - length), std::max(0.0, seedStart + delta));
            return {start, start + length};
        }
    }
    return {seedStart, seedEnd};
}

bool OverlaysLane::dragChangedOf(KindAccess kind, const Uuid& id, double start, double end,
                                 TimelineClipEditMode mode, double translation, double laneWidth) {
    if (m_state.interactionMode != TimelineInteractionMode::select) return false;
    m_state.isTimelineItemDragging = true;
    beginDragOf(kind, id);
    updateDragOf(kind, id, start, end, mode, translation, laneWidth);
    return true;
}

bool OverlaysLane::dragEndedOf(KindAccess kind, const Uuid& id, double start, double end,
                               TimelineClipEditMode mode) {
    m_state.isTimelineItemDragging = false;
    if (m_state.interactionMode != TimelineInteractionMode::select) {
        // The tool changed during the drag: it ends without an edit and leaves no preview behind
        // for a later release to apply.
        if (kind.activeID == id) {
            kind.seeds.clear();
            kind.activeID.reset();
            kind.previews.clear();
        }
        changed();
        return false;
    }
    endDragOf(kind, id, start, end, mode);
    return true;
}

void OverlaysLane::beginDragOf(KindAccess kind, const Uuid& id) {
    m_state.hoverPreviewTime.reset();
    const TimelineProject& project = m_store.project();
    const TimelineSelectionItem selection = kind.selectionItem(id);
    if (kind.activeID != id) {
        // A drag that never saw its release must not take part in this one.
        kind.seeds.clear();
        kind.previews.clear();
        kind.activeID = id;
        std::unordered_set<Uuid> targets;
        for (const TimelineSelectionItem& target : timelineActionTargetItems(project, selection))
            if (const auto targetID = kind.targetID(target)) targets.insert(*targetID);
        for (const auto& [itemID, range] : kind.items(project)) {
            if (!targets.contains(itemID)) continue;
            kind.seeds[itemID] = range;
            kind.previews[itemID] = {range.start, range.end};
        }
    }
    changed();
    if (timelineActionTargetItems(project, selection).size() > 1) return;
    if (kind.selectedID(project) == id) return;
    m_store.apply(kind.select(id));
    focus();
}

void OverlaysLane::updateDragOf(KindAccess kind, const Uuid& id, double start, double end,
                                TimelineClipEditMode mode, double translation, double laneWidth) {
    const TimelineProject& project = m_store.project();
    const double raw = finiteOr(scale(laneWidth).timeSpan(finiteOr(translation, 0)), 0);

    std::vector<std::pair<Uuid, ClipGestureSeed>> taking;
    double delta = raw;
    if (mode == TimelineClipEditMode::move) {
        for (const auto& entry : kind.items(project))
            if (kind.seeds.contains(entry.first)) taking.push_back(entry);
        delta = clampedGroupMoveDelta(kind.seeds, project.duration, raw, 0);
    } else {
        taking.push_back({id, {start, end}});
    }
    if (taking.empty()) return;

    for (const auto& [itemID, own] : taking) {
        const auto seed = kind.seeds.find(itemID);
        const ClipGestureSeed from = seed != kind.seeds.end() ? seed->second : own;
        kind.previews[itemID] = visualAssetDragRange(mode, from.start, from.end, delta);
    }
    changed();
}

void OverlaysLane::endDragOf(KindAccess kind, const Uuid& id, double start, double end,
                             TimelineClipEditMode mode) {
    std::vector<std::pair<Uuid, TimelineSampleTimeRange>> ranges;
    if (mode != TimelineClipEditMode::move || kind.previews.empty()) {
        const auto preview = kind.previews.find(id);
        ranges.push_back({id, preview != kind.previews.end()
                                  ? preview->second
                                  : TimelineSampleTimeRange{start, end}});
    } else {
        ranges.assign(kind.previews.begin(), kind.previews.end());
    }
    // One edit per item, all of them one undo step.
    std::vector<TimelineEditOperation> edits;
    for (const auto& [itemID, range] : ranges) edits.push_back(kind.setRange(itemID, range, mode));
    m_store.applyAsOneStep(edits);
    selectForContextMenu(kind.selectionItem(id));
    kind.seeds.clear();
    kind.activeID.reset();
    kind.previews.clear();
    m_state.isTimelineItemDragging = false;
    changed();
    if (m_onPersist) m_onPersist();
}

void OverlaysLane::selectForContextMenu(const TimelineSelectionItem& item) {
    if (timelineActionTargetItems(m_store.project(), item).size() < 2)
        m_store.apply(LaneOp::SelectTimelineItem{item});
    focus();
}

}  // namespace vexelo

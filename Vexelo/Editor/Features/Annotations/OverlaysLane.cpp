/*
 * Drives the overlays lane: it builds the bars from the store's project, describes how each is
 * drawn, and turns clicks, menu choices and drags into changes. Three constant SegmentLaneKind
 * records say how assets, annotations and the watermark are listed and which edits and menu rows
 * they have; kindOf picks the record for a bar and m_segments works from it. Menu choices coming
 * from m_segments and from performMenuAction meet in perform. m_state is handed to m_segments and
 * published through m_observable, also when the watermark is clicked.
 */
#include "Vexelo/Editor/Features/Annotations/OverlaysLane.h"

#include <algorithm>
#include <cmath>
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

namespace {

// The same rows serve assets and annotations, so both parameters go unused. Each action travels as
// the enum's int value and is cast back in the constructor's handler; the blank row carries no
// action and parts Delete from the rest.
std::vector<SegmentLaneMenuRow> itemMenuRows(const TimelineProject&, const Uuid&) {
    return {
        {"Duplicate", int(OverlayLaneMenuAction::duplicate), false},
        {"Set Project End to Segment End", int(OverlayLaneMenuAction::setProjectEndToSegmentEnd),
         false},
        {"", std::nullopt, false},
        {"Delete", int(OverlayLaneMenuAction::remove), true},
    };
}

// Binds the asset list, its time fields, the selection and the operations into one record, so
// m_segments can be handed assets and annotations in the same form. perform recognises the record
// by its address, so it must be passed on by reference or pointer; a copy would not match.
constexpr SegmentLaneKind visualAssetKind{
    .name = "visual asset",
    .lane = TimelineTrackKind::overlays,
    .tab = InspectorTab::annotations,
    .minimumLength = overlayLaneDragMinimumLength,
    .clicksInEveryTool = true,
    .items = segmentLaneSpans<&TimelineProject::visualAssets, &TimelineVisualAsset::startTime,
                              &TimelineVisualAsset::endTime>,
    .selectionItem = [](const Uuid& id) { return TimelineSelectionItem::visualAsset(id); },
    .idOf = segmentLaneIDOf<TimelineSelectionItem::VisualAsset>,
    .selectedID = segmentLaneSelectedID<&TimelineProject::selectedVisualAssetID>,
    .select = [](const Uuid& id) -> TimelineEditOperation { return LaneOp::SelectVisualAsset{id}; },
    .rangeEdit = [](const Uuid& id, const TimelineSampleTimeRange& range,
                    TimelineClipEditMode mode) -> TimelineEditOperation {
        return LaneOp::SetVisualAssetRange{id, range.lowerBound, range.upperBound, mode};
    },
    .menuRows = itemMenuRows,
};

// Mirrors visualAssetKind field by field with the annotation's list, selection and operations, so
// a rule meant for both has to be changed in both records.
constexpr SegmentLaneKind annotationKind{
    .name = "annotation",
    .lane = TimelineTrackKind::overlays,
    .tab = InspectorTab::annotations,
    .minimumLength = overlayLaneDragMinimumLength,
    .clicksInEveryTool = true,
    .items = segmentLaneSpans<&TimelineProject::annotations, &TimelineAnnotation::startTime,
                              &TimelineAnnotation::endTime>,
    .selectionItem = [](const Uuid& id) { return TimelineSelectionItem::annotation(id); },
    .idOf = segmentLaneIDOf<TimelineSelectionItem::Annotation>,
    .selectedID = segmentLaneSelectedID<&TimelineProject::selectedAnnotationID>,
    .select = [](const Uuid& id) -> TimelineEditOperation { return LaneOp::SelectAnnotation{id}; },
    .rangeEdit = [](const Uuid& id, const TimelineSampleTimeRange& range,
                    TimelineClipEditMode mode) -> TimelineEditOperation {
        return LaneOp::SetAnnotationRange{id, range.lowerBound, range.upperBound, mode};
    },
    .menuRows = itemMenuRows,
};

// Spans the whole project while the project has a watermark image; neither drags nor selects.
constexpr SegmentLaneKind watermarkKind{
    .name = "watermark",
    .lane = TimelineTrackKind::overlays,
    .tab = InspectorTab::annotations,
    .items =
        [](const TimelineProject& project) {
            std::vector<SegmentLaneSpan> spans;
            // The image path decides, not isEnabled, as in overlayLaneItems: a disabled watermark
            // keeps its span, while a project without an image yields none. The span from 0 to the
            // duration must agree with spanOf.
            if (project.watermarkSettings.imageAssetPath)
                spans.push_back({OverlayLaneItem::watermarkID(), 0, project.duration});
            return spans;
        },
    .menuRows = [](const TimelineProject& project, const Uuid&) -> std::vector<SegmentLaneMenuRow> {
        // Read when the rows are built, so the label offers the opposite of the state at that
        // moment.
        const bool enabled = project.watermarkSettings.isEnabled;
        return {
            {enabled ? "Disable Watermark" : "Enable Watermark",
             int(OverlayLaneMenuAction::toggleWatermarkEnabled), false},
            {"Remove Watermark", int(OverlayLaneMenuAction::removeWatermark), true},
        };
    },
};

}  // namespace

const SegmentLaneKind& visualAssetLaneKind() {
    return visualAssetKind;
}

const SegmentLaneKind& annotationLaneKind() {
    return annotationKind;
}

const SegmentLaneKind& watermarkLaneKind() {
    return watermarkKind;
}

std::vector<const SegmentLaneKind*> overlaysLaneKinds() {
    return {&visualAssetKind, &annotationKind, &watermarkKind};
}

// Both callbacks capture this, so the lane must stay at the same address for as long as m_segments
// can call them.
OverlaysLane::OverlaysLane(TimelineEditorStore& store, SegmentLanePorts ports)
    : m_store(store), m_segments(store, std::move(ports), overlaysLaneKinds(), m_state, [this] {
          m_observable.notify(m_state);
      }) {
    m_segments.setMenuHandler([this](const SegmentLaneKind& kind, int action, const Uuid& id,
                                     const TimelineSampleTimeRange& shownRange) {
        perform(OverlayLaneMenuAction(action), kind, id, shownRange);
    });
}

OverlaysLane::~OverlaysLane() = default;

// ---- The lane ----------------------------------------------------------------------------------

std::vector<OverlayLaneItem> OverlaysLane::overlayLaneItems() const {
    // The vexelo:: prefix reaches the free function, since the bare name would find this member.
    // Each call copies and sorts the project's overlays anew, and overlayLaneHeight pays for that
    // too.
    return vexelo::overlayLaneItems(m_store.project());
}

double OverlaysLane::overlayLaneHeight() const {
    return vexelo::overlayLaneHeight(overlayLaneItems());
}

double OverlaysLane::laneHeight() const {
    // Collapsed is 20 pt, the same as an expanded lane with one row, so toggling changes the
    // height only from two rows up.
    return isCollapsed() ? overlayLaneSecondaryRowHeight : overlayLaneHeight();
}

bool OverlaysLane::isCollapsed() const {
    return m_store.project().overlaysLaneCollapsed;
}

void OverlaysLane::toggleCollapsed() {
    m_store.apply(LaneOp::ToggleOverlaysLaneCollapsed{});
}

// ---- One bar -----------------------------------------------------------------------------------

const SegmentLaneKind& OverlaysLane::kindOf(const OverlayLaneItem& item) {
    if (item.visualAsset()) return visualAssetKind;
    if (item.annotation()) return annotationKind;
    return watermarkKind;
}

SegmentLaneSpan OverlaysLane::spanOf(const OverlayLaneItem& item) const {
    if (const TimelineVisualAsset* asset = item.visualAsset())
        return {item.id, asset->startTime, asset->endTime};
    if (const TimelineAnnotation* annotation = item.annotation())
        return {item.id, annotation->startTime, annotation->endTime};
    // The watermark's end comes from the project's current duration, whereas the other kinds use
    // the times copied into the item when it was built. An item kept across an edit therefore
    // still gives its old times.
    return {item.id, 0, m_store.project().duration};
}

TimelineSampleTimeRange OverlaysLane::displayedRange(const OverlayLaneItem& item) const {
    return m_segments.displayedRange(kindOf(item), spanOf(item));
}

bool OverlaysLane::isTimelineItemSelected(const TimelineSelectionItem& item) const {
    const TimelineProject& project = m_store.project();
    // Either source is enough: membership in the set of selected items, or being the project's
    // single selected asset or annotation.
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
        // Compared after the minimum width is applied, and strictly: at exactly 68 pt no label
        // shows.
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
    // selectionItem() is empty for the watermark, so this dereference relies on the early return
    // above.
    bar.selected = isTimelineItemSelected(*item.selectionItem());
    // item.row already allows for the watermark's row, so no shift is added here. A short bar is
    // widened to 14 pt for an asset and to 12 for an annotation.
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
        // Annotations measure the band less the clip inset, so they need a band of 34 pt for the
        // large strip where assets need 32. At the present 16 pt both get the compact one.
        bar.strip = band - overlayLaneClipInset >= largeStripBandHeight
                        ? OverlayLaneStripMetrics::large()
                        : OverlayLaneStripMetrics::compact();
    }
    return bar;
}

// ---- Clicks ------------------------------------------------------------------------------------

void OverlaysLane::handleItemClick(const OverlayLaneItem& item, TimelineClickModifiers modifiers) {
    // The watermark has no TimelineSelectionItem, so it is kept off the shared click path, and the
    // modifiers have no effect on it.
    if (item.isWatermark()) {
        selectWatermarkLaneItem();
        return;
    }
    m_segments.handleItemClick(kindOf(item), item.id, modifiers);
}

void OverlaysLane::selectWatermarkLaneItem() {
    // This selection is a flag in the lane's state, not in the project, and no edit is applied
    // here. Listeners hear of it before the inspector tab is focused.
    m_state.isWatermarkSelected = true;
    m_observable.notify(m_state);
    m_segments.focus(InspectorTab::annotations);
}

// ---- The context menu --------------------------------------------------------------------------

std::vector<SegmentLaneMenuRow> OverlaysLane::menuEntries(const OverlayLaneItem& item) const {
    return m_segments.menuRows(kindOf(item), item.id);
}

void OverlaysLane::performMenuAction(OverlayLaneMenuAction action, const OverlayLaneItem& item,
                                     const TimelineSampleTimeRange& shownRange) {
    perform(action, kindOf(item), item.id, shownRange);
}

void OverlaysLane::perform(OverlayLaneMenuAction action, const SegmentLaneKind& kind,
                           const Uuid& id, const TimelineSampleTimeRange& shownRange) {
    // Kinds are told apart by address. For the watermark both flags are false, which makes
    // duplicate, remove and setProjectEndToSegmentEnd do nothing.
    const bool isAsset = &kind == &visualAssetKind;
    const bool isAnnotation = &kind == &annotationKind;
    switch (action) {
        case OverlayLaneMenuAction::toggleWatermarkEnabled:
            // Negates the value held now, not the one the menu label was built from.
            m_store.apply(
                LaneOp::SetWatermarkEnabled{!m_store.project().watermarkSettings.isEnabled});
            break;
        case OverlayLaneMenuAction::removeWatermark:
            // Clearing the path also takes the bar away on the next build, because
            // overlayLaneItems tests the path alone.
            m_store.apply(LaneOp::SetWatermarkImageAssetPath{std::nullopt});
            break;
        case OverlayLaneMenuAction::duplicate:
            if (isAsset)
                m_store.apply(LaneOp::DuplicateVisualAsset{id});
            else if (isAnnotation)
                m_store.apply(LaneOp::DuplicateAnnotation{id});
            break;
        case OverlayLaneMenuAction::setProjectEndToSegmentEnd:
            // Uses the end of the range the caller shows, not the stored end of the item.
            if (isAsset || isAnnotation)
                m_segments.setProjectEndToSegmentEnd(shownRange.upperBound);
            break;
        case OverlayLaneMenuAction::remove:
            if (isAsset)
                m_store.apply(LaneOp::DeleteVisualAsset{id});
            else if (isAnnotation)
                m_store.apply(LaneOp::DeleteAnnotation{id});
            break;
    }
}

// ---- Drags -------------------------------------------------------------------------------------

bool OverlaysLane::dragChanged(const OverlayLaneItem& item, TimelineClipEditMode mode,
                               double translation, double laneWidth) {
    // The span passed is the item's own, not the range displayedRange gives.
    return m_segments.dragChanged(kindOf(item), spanOf(item), mode, translation, laneWidth);
}

bool OverlaysLane::dragEnded(const OverlayLaneItem& item, TimelineClipEditMode mode) {
    // No translation is passed at the end, so the last one m_segments received came through
    // dragChanged.
    return m_segments.dragEnded(kindOf(item), spanOf(item), mode);
}

}  // namespace vexelo

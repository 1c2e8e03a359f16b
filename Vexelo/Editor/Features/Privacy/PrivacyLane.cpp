/*
 * Joins redactions and text replacements into one timeline lane by describing each as a
 * `SegmentLaneKind` and leaving clicks, drags and displayed ranges to the shared `m_segments`.
 * Each block's item picks its kind through `kindOf`, and that kind supplies the spans, the
 * selection and the edit sent to the store. What a block shows is put together from the project,
 * the range currently displayed and the inspector's running sweeps. Menu actions end in `perform`,
 * which sends re-tracking and deletion through the inspector so that its sweep bookkeeping stays
 * right.
 */
#include "Vexelo/Editor/Features/Privacy/PrivacyLane.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Vexelo/Editor/Features/Privacy/PrivacyInspector.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

using LaneOp = TimelineEditOperation;

// The rows depend on neither the project nor the block, so both arguments are ignored; the
// parameters are there to fit the `menuRows` slot.
std::vector<SegmentLaneMenuRow> blockMenuRows(const TimelineProject&, const Uuid&) {
    return PrivacyLane::menuEntries();
}

// The callbacks capture nothing, which lets the whole description be a compile-time constant; what
// they need must come in through their arguments.
constexpr SegmentLaneKind redactionKind{
    .name = "redaction",
    .lane = TimelineTrackKind::redactions,
    .tab = InspectorTab::privacy,
    .minimumLength = 0.1,
    .clicksInEveryTool = true,
    // Only drawn redactions move; the scan's results stay where the scan found them.
    .items =
        [](const TimelineProject& project) {
            std::vector<SegmentLaneSpan> spans;
            for (const TimelineRedactionDetection& r : project.redactionDetections)
                if (r.origin == TimelineRedactionOrigin::manual)
                    spans.push_back({r.id, r.start, r.end});
            return spans;
        },
    .selectionItem = [](const Uuid& id) { return TimelineSelectionItem::redactionDetection(id); },
    .idOf = segmentLaneIDOf<TimelineSelectionItem::RedactionDetection>,
    .selectedID = segmentLaneSelectedID<&TimelineProject::selectedRedactionDetectionID>,
    .select = [](const Uuid& id) -> TimelineEditOperation {
        return LaneOp::SelectRedactionDetection{id};
    },
    .rangeEdit = [](const Uuid& id, const TimelineSampleTimeRange& range,
                    TimelineClipEditMode) -> TimelineEditOperation {
        // Whatever the edit mode, the edit carries both ends: a block now reaching from 2.0 to 5.0
        // sends 2.0 and 5.0, whether it was moved or trimmed.
        return LaneOp::TrimManualRedaction{id, range.lowerBound, range.upperBound};
    },
    .menuRows = blockMenuRows,
};

// Shares the track, tab and minimum length with redactions, but lists every overlay without a
// filter and does not take clicks in every tool.
constexpr SegmentLaneKind textReplacementKind{
    .name = "text replacement",
    .lane = TimelineTrackKind::redactions,
    .tab = InspectorTab::privacy,
    .minimumLength = 0.1,
    .clicksInEveryTool = false,
    .items = segmentLaneSpans<&TimelineProject::textReplacementOverlays,
                              &TimelineTextReplacementOverlay::start,
                              &TimelineTextReplacementOverlay::end>,
    .selectionItem =
        [](const Uuid& id) { return TimelineSelectionItem::textReplacementOverlay(id); },
    .idOf = segmentLaneIDOf<TimelineSelectionItem::TextReplacementOverlay>,
    .selectedID = segmentLaneSelectedID<&TimelineProject::selectedTextReplacementOverlayID>,
    .select = [](const Uuid& id) -> TimelineEditOperation {
        return LaneOp::SelectTextReplacementOverlay{id};
    },
    .rangeEdit = [](const Uuid& id, const TimelineSampleTimeRange& range,
                    TimelineClipEditMode) -> TimelineEditOperation {
        return LaneOp::TrimTextReplacement{id, range.lowerBound, range.upperBound};
    },
    .menuRows = blockMenuRows,
};

}  // namespace

const SegmentLaneKind& redactionLaneKind() {
    return redactionKind;
}

const SegmentLaneKind& textReplacementLaneKind() {
    return textReplacementKind;
}

// The pointers refer to constants that last as long as the program, so callers may keep them.
std::vector<const SegmentLaneKind*> privacyLaneKinds() {
    return {&redactionKind, &textReplacementKind};
}

// `m_segments` works on this object's `m_state` by reference and reports changes through a
// callback that captures `this`.
PrivacyLane::PrivacyLane(TimelineEditorStore& store, PrivacyInspector& inspector,
                         SegmentLanePorts ports)
    : m_store(store),
      m_inspector(inspector),
      m_segments(store, std::move(ports), privacyLaneKinds(), m_state,
                 [this] { m_observable.notify(m_state); }) {
    m_segments.setMenuHandler([this](const SegmentLaneKind&, int action, const Uuid& id,
                                     const TimelineSampleTimeRange& shownRange) {
        // The menu gives only an id, so the item is looked up among the current ones, and an id
        // that has since left the lane does nothing. The loop runs over a returned list and not
        // over the project itself, so "Delete" can change the project while it is under way.
        for (const PrivacyLaneItem& item : items())
            if (item.id == id) perform(PrivacyLaneMenuAction(action), item, shownRange);
    });
}

PrivacyLane::~PrivacyLane() = default;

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

// ---- One block ---------------------------------------------------------------------------------

const SegmentLaneKind& PrivacyLane::kindOf(const PrivacyLaneItem& item) {
    // The kind chosen here has to match the item, because it decides which selection and which
    // edit the shared code uses.
    return item.isRedaction() ? redactionKind : textReplacementKind;
}

TimelineSampleTimeRange PrivacyLane::displayRange(const PrivacyLaneItem& item) const {
    return m_segments.displayedRange(kindOf(item), spanOf(item));
}

// Gathers everything a view needs to draw one block. Nothing is cached, so the result holds only
// until the project, the sweeps or a drag change.
PrivacyLaneBlockState PrivacyLane::blockState(const PrivacyLaneItem& item, double laneWidth) const {
    const TimelineProject& project = m_store.project();
    const TimelinePrivacyInspectorState& analyses = m_inspector.state();
    PrivacyLaneBlockState block;
    block.shownRange = displayRange(item);
    // The frame comes from the displayed range, so the block follows a drag before the edit has
    // reached the project.
    block.frame = privacyLaneBlockFrame(block.shownRange, item.row, scale(laneWidth));
    block.selected = kindOf(item).selectedID(project) == item.id;
    const auto& inProgress = item.isRedaction() ? analyses.manualRedactionSweepInProgress
                                                : analyses.manualTextReplacementSweepInProgress;
    // A running sweep suppresses the refresh hint, and with it the tooltip and its part in the
    // opacity, since the tracking is already being redone.
    block.analysing = inProgress.contains(item.id);
    // The stored range decides, not the one shown during a drag.
    block.needsRefresh = !block.analysing && privacyLaneItemNeedsTrackingRefresh(item.kind);
    block.title = privacyLaneItemTitle(item.kind);
    if (block.needsRefresh) block.tooltip = privacyLaneRefreshTooltip;
    // The comparison is strict: a block exactly as wide as the minimum shows no label.
    block.showsLabel = block.frame.width > privacyLaneLabelMinimumWidth;
    block.fillOpacity = privacyLaneItemFillOpacity(block.selected, block.needsRefresh);
    return block;
}

void PrivacyLane::handleItemClick(const PrivacyLaneItem& item, TimelineClickModifiers modifiers) {
    m_segments.handleItemClick(kindOf(item), item.id, modifiers);
}

// ---- The context menu --------------------------------------------------------------------------

const std::vector<SegmentLaneMenuRow>& PrivacyLane::menuEntries() {
    // The action travels as an int and is turned back into the enum by the menu handler in the
    // constructor. The row without text has no action at all.
    static const std::vector<SegmentLaneMenuRow> entries = {
        {"Jump Here", int(PrivacyLaneMenuAction::jumpHere), false},
        {"Refresh Tracking", int(PrivacyLaneMenuAction::refreshTracking), false},
        {"Set Project End to Segment End", int(PrivacyLaneMenuAction::setProjectEndToSegmentEnd),
         false},
        {"", std::nullopt, false},
        {"Delete", int(PrivacyLaneMenuAction::remove), true},
    };
    return entries;
}

// Lets a caller that already has the item run an action by the same route as the context menu,
// without the lookup by id.
void PrivacyLane::performMenuAction(PrivacyLaneMenuAction action, const PrivacyLaneItem& item,
                                    const TimelineSampleTimeRange& shownRange) {
    perform(action, item, shownRange);
}

// An action outside the listed cases falls through the switch and changes nothing.
void PrivacyLane::perform(PrivacyLaneMenuAction action, const PrivacyLaneItem& item,
                          const TimelineSampleTimeRange& shownRange) {
    const bool isRedaction = item.isRedaction();
    switch (action) {
        case PrivacyLaneMenuAction::jumpHere:
            // Moves the playhead only; unlike the inspector's jump methods it leaves the selection
            // alone.
            m_store.apply(LaneOp::SetPlayhead{item.representativeTime});
            break;
        case PrivacyLaneMenuAction::refreshTracking:
            if (isRedaction)
                m_inspector.retrackManualRedaction(item.id);
            else
                m_inspector.retrackTextReplacement(item.id);
            break;
        case PrivacyLaneMenuAction::setProjectEndToSegmentEnd:
            // Uses the end of the range passed in as shown, not the stored one: a block shown from
            // 4.0 to 9.5 passes on 9.5.
            m_segments.setProjectEndToSegmentEnd(shownRange.upperBound);
            break;
        case PrivacyLaneMenuAction::remove:
            // The inspector cancels the item's sweep before deleting it; applying the delete edit
            // directly would leave that sweep running.
            if (isRedaction)
                m_inspector.deleteManualRedaction(item.id);
            else
                m_inspector.deleteTextReplacementOverlay(item.id);
            break;
    }
}

// ---- Drags -------------------------------------------------------------------------------------

bool PrivacyLane::dragChanged(const PrivacyLaneItem& item, TimelineClipEditMode mode,
                              double translation, double laneWidth, bool* pushesClosedHand) {
    // Asked before the call below, after which the block may already count as being dragged.
    const bool starts = !m_segments.isDragging(kindOf(item), item.id);
    const bool taken =
        m_segments.dragChanged(kindOf(item), spanOf(item), mode, translation, laneWidth);
    // True only for the first accepted change of a move, so the cursor is pushed once per drag:
    // the first call gives true, the second finds the drag under way and gives false. Trims give
    // false, and a null pointer means the caller does not want the answer.
    if (pushesClosedHand) *pushesClosedHand = taken && starts && mode == TimelineClipEditMode::move;
    return taken;
}

bool PrivacyLane::dragEnded(const PrivacyLaneItem& item, TimelineClipEditMode mode) {
    return m_segments.dragEnded(kindOf(item), spanOf(item), mode);
}

}  // namespace vexelo

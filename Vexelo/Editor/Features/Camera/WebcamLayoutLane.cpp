/*
 * Turns pointer positions on the webcam layout lane into store edits and into the ghost of a new
 * segment. Clicks and hover share one conversion from lane x to project time, so both refer to the
 * same moment for the same x. Hover stores a time, and the ghost range is worked out from it on
 * request against the current project and tool. Item behaviour such as range edits and splitting
 * is described by a constant table handed to the segment strip.
 */
#include "Vexelo/Editor/Features/Camera/WebcamLayoutLane.h"

#include <algorithm>

#include "Vexelo/Editor/Features/Camera/CameraInspector.h"
#include "Vexelo/Editor/Playback/PlaybackClipRules.h"
#include "Vexelo/Editor/Timeline/TimelineLaneActions.h"
#include "Vexelo/Foundation/NumericClamp.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineLaneGaps.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

using LayoutOp = TimelineEditOperation;

// "Split Here" needs this much of the segment on each side of the playhead.
constexpr double layoutSplitMargin = 0.5;

// The strip reaches this lane's segments, selection and edits through these entries. The lambdas
// capture nothing, which lets the table be a constant with static lifetime; each builds an
// operation and leaves applying it to the caller.
constexpr SegmentStripKind layoutKind{
    .name = "webcam layout segment",
    .tab = InspectorTab::camera,
    .gapLane = TimelineGapLane::webcamLayoutSegment,
    .count = segmentStripCount<&TimelineProject::webcamLayoutSegments>,
    .spanAt = segmentStripSpanAt<&TimelineProject::webcamLayoutSegments>,
    .selectionItem = [](const Uuid& id) { return TimelineSelectionItem::webcamLayoutSegment(id); },
    .idOf = segmentLaneIDOf<TimelineSelectionItem::WebcamLayoutSegment>,
    .select = [](const Uuid& id) -> TimelineEditOperation {
        return LayoutOp::SelectWebcamLayoutSegment{id};
    },
    .rangeEdit = [](const Uuid& id, double start, double end,
                    TimelineClipEditMode mode) -> TimelineEditOperation {
        return LayoutOp::SetWebcamLayoutSegmentRange{id, start, end, mode};
    },
    .moveLimit = segmentStripProjectDuration,
    .split = [](const Uuid& id, double at) -> TimelineEditOperation {
        return LayoutOp::SplitWebcamLayoutSegment{id, at};
    },
    .minimumItemWidth = 24,
};

// Any item of any lane selected: what a plain click on empty space clears.
bool hasTimelineSelection(const TimelineProject& p) {
    // The item list and the separate ids both count. An item kind with its own selected id has to
    // be listed here, or a plain click would add a segment instead of clearing that selection.
    return !p.selectedTimelineItems.empty() || p.selectedClipID || p.selectedZoomSegmentID ||
           p.selectedPunch3DSegmentID || p.selectedAnnotationID || p.selectedVisualAssetID ||
           p.selectedSubtitleSegmentID || p.selectedRedactionDetectionID ||
           p.selectedTextReplacementOverlayID || p.selectedWebcamLayoutSegmentID ||
           p.selectedCursorVisibilitySegmentID;
}

double laneTime(const TimelineLaneScale& scale, double x) {
    const double width = std::max(0.0, scale.width);
    // A non-finite x is replaced first because a clamp would let NaN through. Both upper bounds
    // are held at 0 or more, since std::clamp needs its low bound not to exceed its high one.
    const double clamped = std::clamp(finiteOr(x, 0), 0.0, width);
    // A position within the leading inset gives a negative distance after the subtraction; the
    // outer clamp brings it to time 0.
    return std::clamp(scale.timeSpan(clamped - scale.laneContentLeadingInset), 0.0,
                      std::max(0.0, scale.duration));
}

}  // namespace

const SegmentStripKind& webcamLayoutLaneKind() {
    return layoutKind;
}

std::string webcamLayoutTransitionLabel(const TimelineWebcamLayoutSegment& segment) {
    const std::string in(webcamLayoutTransitionDisplayName(segment.transitionIn));
    if (segment.transitionIn == segment.transitionOut) return in;
    return in + " / " + std::string(webcamLayoutTransitionDisplayName(segment.transitionOut));
}

WebcamLayoutLane::WebcamLayoutLane(TimelineEditorStore& store, SegmentLanePorts ports)
    : m_strip(store, std::move(ports), layoutKind) {}

std::vector<SegmentStripMenuEntry> WebcamLayoutLane::menuEntries(const SegmentLaneSpan& item) {
    return {m_strip.splitHereEntry(item, layoutSplitMargin),
            m_strip.applyEntry("Duplicate", LayoutOp::DuplicateWebcamLayoutSegment{item.id}),
            m_strip.setProjectEndEntry(item),
            {},
            m_strip.applyEntry("Delete", LayoutOp::DeleteWebcamLayoutSegment{item.id})};
}

std::string WebcamLayoutLane::label(std::size_t index) const {
    const TimelineProject& project = m_strip.store().project();
    // An index past the end gives an empty label instead of reading outside the vector.
    if (index >= project.webcamLayoutSegments.size()) return {};
    return webcamLayoutTransitionLabel(project.webcamLayoutSegments[index]);
}

void WebcamLayoutLane::backgroundClick(const TimelineLaneScale& scale, double x,
                                       WebcamLayoutClickModifiers modifiers) {
    if (m_strip.interactionMode() != TimelineInteractionMode::select) return;
    TimelineEditorStore& store = m_strip.store();
    const double t = laneTime(scale, x);
    if (modifiers.option || modifiers.command) {
        for (const TimelineGapSelection& gap :
             laneGaps(store.project(), TimelineGapLane::webcamLayoutSegment, std::nullopt)) {
            // Both ends belong to the gap, so a click exactly on an edge still selects it, and the
            // first match wins.
            if (gap.start > t || t > gap.end) continue;
            const TimelineSelectionItem item = TimelineSelectionItem::gap(gap);
            const TimelineClickModifiers click{modifiers.shift, modifiers.command};
            // The owner's click handler takes precedence when set; otherwise the click is applied
            // to the store directly. The return that follows keeps a selected gap from also
            // getting a segment.
            if (m_strip.ports().itemClick)
                m_strip.ports().itemClick(item, click);
            else
                applyTimelineItemClick(store, item, click);
            return;
        }
    }
    const bool plain = !modifiers.shift && !modifiers.option && !modifiers.command;
    // With something selected, a first plain click on empty space clears and a second adds. A
    // Shift click, or an Option or Command click that met no gap, skips this and adds at once.
    if (plain && !m_strip.hasItemAt(t) && hasTimelineSelection(store.project())) {
        store.apply(LayoutOp::ClearTimelineSelection{});
        return;
    }
    store.apply(LayoutOp::AddWebcamLayoutSegment{t});
    if (m_strip.ports().focusInspector)
        m_strip.ports().focusInspector(InspectorTab::camera, std::nullopt);
}

void WebcamLayoutLane::hover(const TimelineLaneScale& scale, std::optional<double> x) {
    std::optional<double> time;
    if (x && m_strip.interactionMode() == TimelineInteractionMode::select)
        time = laneTime(scale, *x);
    if (time == m_hoverTime) return;
    m_hoverTime = time;
}

std::optional<TimelineSampleTimeRange> WebcamLayoutLane::ghostRange() const {
    // The tool is checked again here because it can change while the stored hover time stays as it
    // was.
    if (!m_hoverTime || m_strip.interactionMode() != TimelineInteractionMode::select)
        return std::nullopt;
    const TimelineProject& project = m_strip.store().project();
    const double h = *m_hoverTime;
    for (const TimelineWebcamLayoutSegment& segment : project.webcamLayoutSegments) {
        // The strip's displayed range is compared, not the stored one, so the ghost agrees with
        // what the lane shows. Edges count as covered: a segment shown from 2 to 6 hides the ghost
        // at exactly 6.
        const TimelineSampleTimeRange shown =
            m_strip.displayedRange({segment.id, segment.start, segment.end});
        if (shown.lowerBound <= h && h <= shown.upperBound) return std::nullopt;
    }
    // In a 60-second project, a hover at 10 gives 7.5 to 12.5.
    const auto [start, end] = centeredTimeRange(h, project.duration, webcamLayoutGhostLength);
    return TimelineSampleTimeRange{start, end};
}

}  // namespace vexelo

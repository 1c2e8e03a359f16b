/*
 * Routes a press on the canvas to one target and keeps that target until the release, so a gesture
 * never changes hands halfway. press() stores the hit in m_press, move() and release() act on the
 * stored hit, and hover() does nothing while it is set. The canvas rules share the editor state
 * and the interaction record with other gestures, whose flags hold them back. Those rules stay
 * idle until setPane() has supplied a pane, and hovering needs the project as well.
 */
#include "Vexelo/Editor/Timeline/TimelineCanvasPointer.h"

#include <cmath>

#include "Vexelo/Editor/Session/TimelineTimeConversions.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

constexpr double clipSplitInset = 0.25;
constexpr double zoomSplitInset = 0.08;
constexpr double edgeStripWidth = 6;
constexpr double edgeStripVerticalPadding = 5;
constexpr double edgeZoneGrowth = 6;

}  // namespace

// Does not look at isTimelineItemDragging, the flag press() sets; the canvas rules test that one
// separately.
bool timelineRefusesPointer(const TimelineEditorState& state,
                            const TimelineCanvasInteraction& interaction) {
    return state.isItemDragInProgress() || interaction.isLaneItemDragging;
}

bool shouldApplyInteractivePreviewUpdate(TimelineCanvasInteraction& interaction, bool forced,
                                         double now) {
    // The last test lets an update through when the clock reads earlier than the stored stamp, so
    // a restarted clock cannot block previews. With a stamp of 10.00, a call at 10.02 is refused
    // (0.02 is below 1/30), while calls at 10.04 and at 9.00 pass.
    if (!forced && interaction.lastInteractivePreviewUpdateAt &&
        now - *interaction.lastInteractivePreviewUpdateAt < timelineInteractivePreviewInterval &&
        now >= *interaction.lastInteractivePreviewUpdateAt) {
        return false;
    }
    // Forced updates move the stamp too, so the next unforced one is measured from them. A refused
    // update leaves it alone; otherwise a steady stream of quick calls would never get through.
    interaction.lastInteractivePreviewUpdateAt = now;
    return true;
}

// Clips of all tracks count, and one match is enough. A clip of 0.5 s or less can never match:
// from 2 to 2.5 the time would have to lie strictly between 2.25 and 2.25.
bool canSplitClipAt(const TimelineProject& project, double time) {
    for (const TimelineTrackClip& clip : project.trackClips)
        if (clip.start + clipSplitInset < time && time < clip.end - clipSplitInset) return true;
    return false;
}

bool canSplitZoomSegmentAt(const TimelineProject& project, double time) {
    for (const TimelineZoomSegment& segment : project.zoomSegments)
        if (segment.start + zoomSplitInset < time && time < segment.end - zoomSplitInset)
            return true;
    return false;
}

// One close edge on any track is enough, even where a longer clip on another track could be split
// at that time.
bool isNearCutBoundary(const TimelineProject& project, double time) {
    const double clipReach = TimelineEditorMetrics::minBladeFragmentDuration;
    for (const TimelineTrackClip& clip : project.trackClips)
        if (std::abs(time - clip.start) <= clipReach || std::abs(time - clip.end) <= clipReach)
            return true;
    for (const TimelineZoomSegment& segment : project.zoomSegments)
        if (std::abs(time - segment.start) <= zoomSplitInset ||
            std::abs(time - segment.end) <= zoomSplitInset)
            return true;
    return false;
}

// For an item from 100 to 200 across and 0 to 40 down, the leading strip 100 to 106 grows to 94 to
// 112 and the trailing one to 188 to 206. Vertically both reach from -1 to 41, because the 5 pt
// padding takes back most of the 6 pt growth.
TimelineEdgeZone timelineEdgeZone(const TimelineCanvasItem& item, TimelineItemEdge edge) {
    const double stripLeft =
        edge == TimelineItemEdge::leading ? item.left : item.right - edgeStripWidth;
    return {stripLeft - edgeZoneGrowth, stripLeft + edgeStripWidth + edgeZoneGrowth,
            item.top + edgeStripVerticalPadding - edgeZoneGrowth,
            item.bottom - edgeStripVerticalPadding + edgeZoneGrowth};
}

bool edgeZoneShowsResizeCursor(TimelineInteractionMode mode) {
    return mode == TimelineInteractionMode::select;
}

// State and interaction are held by reference and must outlive this object.
TimelineCanvasPointer::TimelineCanvasPointer(TimelineEditorState& state,
                                             TimelineCanvasInteraction& interaction, Ports ports)
    : m_state(state), m_interaction(interaction), m_ports(std::move(ports)) {}

TimelinePressHit TimelineCanvasPointer::hitTest(double x, double y) const {
    // The header column stays pinned while the canvas scrolls beneath it, so its right edge in
    // canvas coordinates moves with scrollX. With scrollX at 300 and a header 100 wide, any x
    // below 400 belongs to the header.
    if (x < m_interaction.scrollX + TimelineEditorMetrics::laneHeaderWidth)
        return {TimelinePressTarget::header, {}, TimelineItemEdge::leading};
    // Edges win over bodies, whichever item lies on top.
    if (m_ports.trimItem) {
        // Items are stored topmost last, so walking backwards lets the upper of two overlapping
        // items win.
        for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
            if (!it->trimmable) continue;
            // Leading is tried first and wins where the two zones overlap. On an item from 100 to
            // 110 they span 94 to 112 and 98 to 116, so a press at 105 trims the start.
            for (TimelineItemEdge edge : {TimelineItemEdge::leading, TimelineItemEdge::trailing})
                if (timelineEdgeZone(*it, edge).contains(x, y))
                    return {TimelinePressTarget::trimEdge, it->id, edge};
        }
    }
    if (m_ports.dragItem) {
        for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
            if (x >= it->left && x <= it->right && y >= it->top && y <= it->bottom)
                return {TimelinePressTarget::item, it->id, TimelineItemEdge::leading};
    }
    return {};
}

void TimelineCanvasPointer::press(double x, double y) {
    m_press = Press{hitTest(x, y), x, y, false};
    const TimelinePressHit& hit = m_press->hit;
    if (hit.target == TimelinePressTarget::trimEdge) {
        // The flag goes up before the port is called, so the canvas rules are already held back
        // when the lane's handler runs. hitTest() reports an item or edge only while its port is
        // set, hence no check here; that port must stay set until the release, as calling an empty
        // std::function throws.
        m_interaction.isTimelineItemDragging = true;
        m_ports.trimItem(hit.itemID, hit.edge, x, Phase::began);
    } else if (hit.target == TimelinePressTarget::item) {
        m_interaction.isTimelineItemDragging = true;
        m_ports.dragItem(hit.itemID, x, y, Phase::began);
    }
}

void TimelineCanvasPointer::move(double x, double y) {
    if (!m_press) {
        hover(x);
        return;
    }
    Press& p = *m_press;
    // The distance counts only until the drag has started; coming back to the press point later
    // does not turn it into a tap again. From a press at (100, 50), a move to (105, 56) is about
    // 7.8 pt and ignored, and one to (106, 58) is 10 pt and starts the drag. An item released
    // before that gets began and ended without any changed.
    if (!p.dragging && std::hypot(x - p.x, y - p.y) < dragMinimumDistance) return;
    p.dragging = true;
    switch (p.hit.target) {
        case TimelinePressTarget::trimEdge:
            m_ports.trimItem(p.hit.itemID, p.hit.edge, x, Phase::changed);
            break;
        case TimelinePressTarget::item:
            m_ports.dragItem(p.hit.itemID, x, y, Phase::changed);
            break;
        case TimelinePressTarget::canvas:
            handleCanvasDrag(x, false);
            break;
        case TimelinePressTarget::header:
            break;
    }
}

void TimelineCanvasPointer::release(double x, double y) {
    if (!m_press) return;
    const Press p = *m_press;
    // The press is copied and cleared before any handler runs, so isPressed() is already false
    // inside the handlers and a hover from there is not turned away.
    m_press.reset();
    switch (p.hit.target) {
        case TimelinePressTarget::trimEdge:
            m_interaction.isTimelineItemDragging = false;
            m_ports.trimItem(p.hit.itemID, p.hit.edge, x, Phase::ended);
            break;
        case TimelinePressTarget::item:
            m_interaction.isTimelineItemDragging = false;
            m_ports.dragItem(p.hit.itemID, x, y, Phase::ended);
            break;
        case TimelinePressTarget::canvas:
            // Only move() sets dragging, so a release with no earlier move over the threshold
            // counts as a tap at the release position, however far away it is.
            if (p.dragging) {
                handleCanvasDrag(x, true);
            } else {
                handleCanvasTap(x);
            }
            break;
        case TimelinePressTarget::header:
            break;
    }
}

void TimelineCanvasPointer::hover(std::optional<double> x) {
    if (m_press) return;
    handleCanvasHover(x);
}

void TimelineCanvasPointer::handleCanvasDrag(double x, bool ended) {
    if (!m_pane || m_state.interactionMode != TimelineInteractionMode::select) return;
    if (m_interaction.isTimelineItemDragging || m_interaction.isTimelineMagnifying ||
        m_interaction.isProjectLengthDragging || timelineRefusesPointer(m_state, m_interaction))
        return;
    // The preview shows a hover time before the playhead: the one of the press would hold the
    // readout and the picture there while the drag moves the playhead on.
    m_state.hoverPreviewTime.reset();
    // The end of the drag is passed as the forced flag, so a throttling port still takes the last
    // position.
    if (m_ports.scrubPlayhead) m_ports.scrubPlayhead(ended, m_pane->timeAtCanvasX(x));
}

void TimelineCanvasPointer::handleCanvasTap(double x) {
    if (!m_pane || m_state.interactionMode != TimelineInteractionMode::select) return;
    if (m_interaction.isTimelineItemDragging || m_interaction.isTimelineMagnifying ||
        m_interaction.isProjectLengthDragging)
        return;
    // hitTest() already keeps header presses away from here; this check covers direct calls.
    if (m_interaction.scrollX + TimelineEditorMetrics::laneHeaderWidth > x) return;
    if (timelineRefusesPointer(m_state, m_interaction)) return;
    if (m_ports.scrubPlayhead) m_ports.scrubPlayhead(true, m_pane->timeAtCanvasX(x));
}

void TimelineCanvasPointer::handleCanvasHover(std::optional<double> x) {
    if (!m_pane || !m_project) return;
    if (m_state.isPlaying || m_interaction.isTimelineItemDragging ||
        m_interaction.isTimelineMagnifying || m_interaction.isProjectLengthDragging ||
        timelineRefusesPointer(m_state, m_interaction))
        return;
    // Leaving the canvas also clears the throttle stamp, so the first hover after coming back
    // shows at once. The cut preview stays if an item currently owns it.
    if (!x) {
        m_state.hoverPreviewTime.reset();
        m_interaction.lastInteractivePreviewUpdateAt.reset();
        if (!m_state.cutPreviewIsOverTimelineItem) {
            m_state.cutPreviewTime.reset();
            m_state.cutPreviewIsAllowed.reset();
        }
        return;
    }
    const double t = m_pane->timeAtCanvasX(*x);
    if (m_state.interactionMode == TimelineInteractionMode::blade) {
        if (m_state.cutPreviewIsOverTimelineItem) return;
        m_state.cutPreviewTime = t;
        // Both halves are needed. With a clip from 0 to 4 and a zoom segment from 1 to 2, the time
        // 1.05 lies well inside the clip but only 0.05 s from the segment's edge, so the cut is
        // refused.
        m_state.cutPreviewIsAllowed =
            !isNearCutBoundary(*m_project, t) &&
            (canSplitClipAt(*m_project, t) || canSplitZoomSegmentAt(*m_project, t));
        m_state.hoverPreviewTime.reset();
        return;
    }
    const double now = m_ports.now ? m_ports.now() : 0;
    // Only the hover time is throttled; the cut preview is cleared on every call, so none lingers
    // after leaving the blade tool.
    if (shouldApplyInteractivePreviewUpdate(m_interaction, false, now))
        m_state.hoverPreviewTime = t;
    m_state.cutPreviewTime.reset();
    m_state.cutPreviewIsAllowed.reset();
    m_state.cutPreviewIsOverTimelineItem = false;
}

// Shares its throttle stamp with hovering, so `now` must come from the same clock as the pointer's
// now port. A refused step is dropped, not queued; the forced final one brings the playhead to its
// place.
void scrubTimelinePlayhead(TimelineEditorStore& store, TimelineCanvasInteraction& interaction,
                           bool forced, double time, double now) {
    if (!shouldApplyInteractivePreviewUpdate(interaction, forced, now)) return;
    store.apply(TimelineEditOperation::SetPlayhead{time});
}

}  // namespace vexelo

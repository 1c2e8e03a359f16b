/*
 * Lays out the timeline lane that holds zoom segments, finds what lies under the pointer, and
 * turns clicks, drags, menu choices and blade cuts into store edits. A drag copies the starting
 * ranges into seeds, recomputes preview ranges from those seeds on each pointer change, and writes
 * the new times to the store when it ends. Gesture and hover data live in m_state, while the tool,
 * the keyframe selection and the cut preview live in m_editing.state; layout reads both along with
 * the project. Handlers that change what the lane shows finish with changed(), which passes
 * m_state to the observers. The "Changed" call of a drag must come before its "Ended" call,
 * because the latter commits the previews the former left.
 */
#include "Vexelo/Editor/Features/Zoom/ZoomLane.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "Vexelo/Editor/Features/Zoom/ZoomInspector.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Timeline/LaneGaps.h"
#include "Vexelo/Editor/Timeline/TimelineCanvasPointer.h"
#include "Vexelo/Editor/Timeline/TimelineGroupMove.h"
#include "Vexelo/Editor/Timeline/TimelineLaneMetrics.h"
#include "Vexelo/Editor/Timeline/TimelineSelectionRules.h"
#include "Vexelo/Foundation/NumericClamp.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

using Op = TimelineEditOperation;

// The hint shows where a click would add a segment of this length.
constexpr double addHintLength = 0.8;
// The minimum widths are in lane x units and apply after times are converted, so a drawn item can
// be wider than the time it covers.
constexpr double addHintMinimumWidth = 24;
constexpr double gapMinimumWidth = 8;
constexpr double gapIconMinimumWidth = 46;
// A time difference, not a width: segments that meet except for a rounding residue below this show
// no gap and offer none to a click.
constexpr double gapTolerance = 0.0001;
// Diamonds and minimum-width capsules reach this far past their times.
constexpr double visibleMargin = zoomLaneMinimumItemWidth + zoomLaneDiamondWidth;

// The free stretch around a range, in project time. neighboursOf starts from 0 and the project's
// duration, so a side without a bounding segment ends at the project's edge.
struct Neighbours {
    double previousEnd = 0;
    double nextStart = 0;
};

// Only the keys matter here, so a caller may pass a map whose seeds are empty, as the trim preview
// does.
bool isTarget(const std::unordered_map<Uuid, ClipGestureSeed>& targets, const Uuid& id) {
    return targets.contains(id);
}

// The segments that do not move around seed s…e: the latest end at or before s, the earliest
// start at or after e; segments overlapping the seed bound nothing. The lane is sorted by start.
Neighbours neighboursOf(const TimelineProject& project,
                        const std::unordered_map<Uuid, ClipGestureSeed>& targets, double s,
                        double e) {
    const auto& lane = project.zoomSegments;
    // Example: with segments 0...2 and 8...9 standing still around a seed of 4...5 in a project of
    // 10, the result is 2 and 8. If 8...9 moves too, nextStart stays 10.
    Neighbours n{0, project.duration};
    // Starts are sorted, so the first start at or after e is the earliest one.
    for (std::size_t i = lane.lowerBoundTime(e); i < lane.size(); ++i) {
        const TimelineZoomSegment segment = lane[i];
        // Segments dragged together must not block one another, so the search goes past them to
        // the next one that stands still.
        if (isTarget(targets, segment.id)) continue;
        n.nextStart = segment.start;
        break;
    }
    // Those starting before s may end at or before it; ends follow starts on a lane whose
    // segments do not overlap, so the scan stops at the first that bounds.
    bool found = false;
    // The decrement sits in the condition so that the unsigned index can reach 0 and stop there
    // without wrapping. A start equal to s is left out, since lowerBoundTime gives the first start
    // at or after s.
    for (std::size_t i = lane.lowerBoundTime(s); i-- > 0;) {
        const TimelineZoomSegment segment = lane[i];
        // A segment that starts before s but ends after it overlaps the seed, so the scan passes
        // over it and looks further left.
        if (isTarget(targets, segment.id) || segment.end > s) continue;
        if (!found || segment.end > n.previousEnd) n.previousEnd = segment.end;
        found = true;
        break;
    }
    return n;
}

// One entry per choice, the current one marked; choosing one applies it.
template <class Choice, std::size_t n, class Apply>
std::vector<ZoomLaneMenuEntry> choiceEntries(const std::pair<Choice, const char*> (&choices)[n],
                                             Choice current, Apply apply) {
    // Each action copies apply and its choice, so it does not refer to the loop's variables or the
    // array once this call has returned.
    std::vector<ZoomLaneMenuEntry> entries;
    for (const auto& [choice, title] : choices)
        entries.push_back({title, choice == current, [apply, choice] { apply(choice); }, {}});
    return entries;
}

// The format must take exactly one double. snprintf cuts longer text to fit the buffer and still
// ends it with a null.
std::string formatFactor(const char* format, double factor) {
    char text[32];
    std::snprintf(text, sizeof text, format, factor);
    return text;
}

}  // namespace

// Prints the reciprocal of the region's width, limited to 0.25...4. The division is skipped at
// 0.08 and below, which also keeps a zero or negative width from reaching it.
std::string zoomFactorLabel(const TimelineZoomSegment& segment) {
    const double w = segment.region.width;
    // A width of 2 (a region wider than the frame) reads as 0.5x: the label does not use the
    // keyframes' lower bound.
    const double factor = w <= 0.08 ? 4.0 : std::clamp(1 / w, 0.25, 4.0);
    const double n = std::round(factor);
    // Factors close to a whole number lose their decimals: a width of 0.51 gives 1.96 and reads
    // 2x, while 0.4 gives 2.5 and reads 2.5x.
    if (std::abs(n - factor) < 0.05) return formatFactor("%.0fx", n);
    // Below 1 two significant digits are kept, so 0.25 reads 0.25x; one decimal would round it and
    // hide the difference from nearby factors.
    return formatFactor(factor < 1 ? "%.2gx" : "%.1fx", factor);
}

// Finds the widest stretch of the capsule that no diamond covers by walking the diamonds from left
// to right. In a capsule at 0 of width 100 with one diamond at 30, the stretch right of the
// diamond beats the one left of it. Equal stretches go to the leftmost, because only a wider one
// replaces the best.
ZoomLaneLabelSpan zoomLaneLabelSpan(const ZoomLaneSegmentItem& item) {
    // The capsule's padding, and a diamond's half width plus a little air on each side.
    constexpr double inset = 4;
    constexpr double clearance = zoomLaneDiamondWidth / 2 - 2;
    std::vector<double> xs;
    xs.reserve(item.diamonds.size());
    for (const ZoomLaneDiamond& d : item.diamonds) xs.push_back(d.x);
    // The walk needs ascending positions; the diamonds come in the order of the camera path, which
    // nothing here requires to be sorted.
    std::sort(xs.begin(), xs.end());
    ZoomLaneLabelSpan best;
    double left = item.x + inset;
    const auto consider = [&](double right) {
        if (right - left > best.right - best.left) best = {left, right};
    };
    for (const double x : xs) {
        // A diamond near the right edge would otherwise let the stretch run into the capsule's
        // padding.
        consider(std::min(x - clearance, item.x + item.width - inset));
        // The maximum keeps left from moving back into the padding when a diamond sits on the
        // capsule's left edge.
        left = std::max(left, x + clearance);
    }
    // The last stretch has no diamond to close it, so it is measured after the loop; without
    // diamonds it is the whole padded capsule.
    consider(item.x + item.width - inset);
    return best;
}

// The duration comes from the displayed range, not the stored one, so the label follows a trim
// while it is being dragged.
std::string zoomSegmentLabel(const TimelineZoomSegment& segment, double displayStart,
                             double displayEnd) {
    return zoomFactorLabel(segment) + " \u00b7 " + formatSegmentDuration(displayStart, displayEnd);
}

// Gives the range a drag of delta would produce for the seed s...e, held between the neighbours
// and to a minimum length m. The result depends on the seed and the total delta alone, so calling
// it repeatedly during a drag adds up no error.
TimelineSampleTimeRange zoomSegmentDragRange(
    const TimelineProject& project, TimelineClipEditMode mode,
    const std::unordered_map<Uuid, ClipGestureSeed>& targets, double s, double e, double delta,
    double m) {
    // A delta that is not finite counts as no movement, so it cannot reach the minimum and maximum
    // calls below.
    delta = finiteOr(delta, 0);
    const double D = project.duration;
    const Neighbours n = neighboursOf(project, targets, s, e);
    switch (mode) {
        case TimelineClipEditMode::move: {
            // A move keeps the length, raised to m if the seed is shorter. Example: a seed of
            // 2...4 with neighbours at 1 and 6 and a delta of 5 wants to start at 7, but is held
            // at 6 - 2 = 4 and ends up at 4...6. The upper limits are applied last, so they win
            // over previousEnd when the room is too small.
            const double length = std::max(e - s, m);
            const double start =
                std::min({D - length, n.nextStart - length, std::max(n.previousEnd, s + delta)});
            return {start, start + length};
        }
        case TimelineClipEditMode::trimStart:
            // The minimum length is applied last and wins: for 2...4 with m = 0.5, a delta of 3
            // asks for 5 and gets 3.5. The end stays put.
            return {std::min(e - m, std::max(n.previousEnd, s + delta)), e};
        case TimelineClipEditMode::trimEnd:
            // The mirror of trimming the start. nextStart is the project's duration when no
            // segment follows, so that also stops the end from passing it.
            return {s, std::max(s + m, std::min(n.nextStart, e + delta))};
    }
    return {s, e};
}

// Finds one delta that suits every moving segment, so a group keeps its spacing instead of being
// squeezed against an obstacle. Each seed narrows the allowed interval by its own room. Example:
// in a project of 10 with a fixed segment 0...1, seeds 2...4 and 6...8 allow -1...6 and -5...2,
// which together leave -1...2.
double clampedZoomGroupMoveDelta(const TimelineProject& project,
                                 const std::unordered_map<Uuid, ClipGestureSeed>& seeds,
                                 double rawDelta, double m) {
    double lower = -std::numeric_limits<double>::infinity();
    double upper = std::numeric_limits<double>::infinity();
    bool any = false;
    for (const auto& [id, seed] : seeds) {
        // A seed whose segment is gone from the project must not restrict the others.
        if (!zoomSegmentWithID(project, id)) continue;
        any = true;
        const Neighbours n = neighboursOf(project, seeds, seed.start, seed.end);
        const double length = std::max(seed.end - seed.start, m);
        // The passed seeds serve as the targets too, so the members of the group do not count as
        // neighbours of each other.
        lower = std::max(lower, n.previousEnd - seed.start);
        upper =
            std::min(upper, std::min(project.duration - length, n.nextStart - length) - seed.start);
    }
    // With no segment left to bound it, the delta is returned as it came, without limits.
    if (!any) return rawDelta;
    return std::min(upper, std::max(lower, rawDelta));
}

ZoomLane::ZoomLane(ZoomEditing editing) : m_editing(std::move(editing)) {}

// Observers learn of a change through this call alone, so code that alters m_state or the parts of
// m_editing.state that layout reads has to call it once the new values are in place.
void ZoomLane::changed() {
    m_observable.notify(m_state);
}

bool ZoomLane::isSelectTool() const {
    return m_editing.state.interactionMode == TimelineInteractionMode::select;
}

void ZoomLane::focusZoom() {
    if (m_editing.focusInspector) m_editing.focusInspector(InspectorTab::zoom);
}

// Drag handlers call this on each pointer movement; the early return makes the callback fire on a
// change of value and not on every movement.
void ZoomLane::setDragging(bool dragging) {
    if (m_state.isTimelineItemDragging == dragging) return;
    m_state.isTimelineItemDragging = dragging;
    if (m_editing.setItemDragging) m_editing.setItemDragging(dragging);
}

// Stores the inset without notifying anyone. changedSpans returns nullopt when the inset differs,
// since a new inset shifts every item at once.
void ZoomLane::setLaneContentLeadingInset(double inset) {
    m_state.laneContentLeadingInset = finiteOr(inset, 0);
}

// Built afresh on each call, so it reflects the project's present duration and the last inset set.
TimelineLaneScale ZoomLane::scale(double laneWidth) const {
    return {store().project().duration, finiteOr(laneWidth, 0), m_state.laneContentLeadingInset};
}

// The reverse of timelineX, with positions outside the timeline held to 0 or the duration.
// Example: if time 0 lies at 10 and a duration of 20 ends at 110, then x = 60 gives 50 / 100 * 20
// = 10.
double ZoomLane::timeAt(double x, double laneWidth) const {
    const TimelineLaneScale s = scale(laneWidth);
    // Written as a negation so that a duration that is not a number is caught along with zero and
    // negative ones.
    if (!(s.duration > 0)) return 0;
    const double origin = s.timelineX(0);
    // At least 1, so that a lane with no usable width does not divide by zero.
    const double usable = std::max(1.0, s.timelineX(s.duration) - origin);
    return std::clamp((finiteOr(x, 0) - origin) / usable, 0.0, 1.0) * s.duration;
}

// ---- What the lane shows --------------------------------------------------------------------

TimelineSampleTimeRange ZoomLane::zoomSegmentDisplayRange(
    const TimelineZoomSegment& segment) const {
    // Previews count only while a segment gesture is active. Other members of a dragged group are
    // found here as well, since the map holds a range for each of them.
    if (m_state.activeZoomSegmentID) {
        const auto found = m_state.zoomSegmentPreviewRanges.find(segment.id);
        if (found != m_state.zoomSegmentPreviewRanges.end()) return found->second;
    }
    return {segment.start, segment.end};
}

// Both conditions are needed: the preview time is a single value that belongs to the active
// keyframe, and the others keep their stored time.
double ZoomLane::zoomCameraKeyframeDisplayTime(const TimelineZoomCameraPathTarget& keyframe) const {
    if (m_editing.state.activeZoomCameraKeyframeID == keyframe.id &&
        m_state.zoomCameraKeyframePreviewTime)
        return *m_state.zoomCameraKeyframePreviewTime;
    return keyframe.t;
}

// Builds the items that touch the visible window, plus the gaps and the add hint. The sorted lane
// is searched for the window's times instead of being walked in full, and addSegment then drops by
// position whatever still falls outside.
ZoomLaneLayout ZoomLane::layout(double laneWidth, double visibleLeft, double visibleRight) const {
    const TimelineProject& project = store().project();
    const auto& lane = project.zoomSegments;
    const TimelineLaneScale s = scale(laneWidth);
    const double t0 = timeAt(visibleLeft - visibleMargin, laneWidth);
    const double t1 = timeAt(visibleRight + visibleMargin, laneWidth);
    const std::size_t first = lane.lowerBoundTime(t0);
    // One step back, because the segment that starts before the window may reach into it.
    const std::size_t from = first > 0 ? first - 1 : 0;
    std::size_t to = lane.upperBoundTime(t1);
    // One step further, because a gap is produced together with the segment after it. With the
    // window at 12...15 and segments 5...10 and 20...25, the gap 10...20 appears only if the
    // second segment is visited.
    if (to < lane.size()) ++to;

    ZoomLaneLayout layout;
    const auto addSegment = [&](const TimelineZoomSegment& segment) {
        ZoomLaneSegmentItem item;
        item.segment = segment;
        const TimelineSampleTimeRange shown = zoomSegmentDisplayRange(segment);
        item.displayStart = shown.lowerBound;
        item.displayEnd = shown.upperBound;
        item.x = s.timelineX(shown.lowerBound);
        // Very short segments are widened to stay visible, so the item's right edge can lie past
        // the time at which the segment ends.
        item.width = std::max(s.timelineX(shown.upperBound) - item.x, zoomLaneMinimumItemWidth);
        if (item.x > visibleRight + visibleMargin ||
            item.x + item.width < visibleLeft - visibleMargin)
            return;
        item.selected =
            isTimelineItemSelected(project, TimelineSelectionItem::zoomSegment(segment.id));
        if (item.width > zoomLaneLabelMinimumWidth)
            item.label = zoomSegmentLabel(segment, shown.lowerBound, shown.upperBound);
        // Keyframe times refer to the stored range, so the fraction is taken there and then
        // applied to the displayed capsule. Example: in a segment 10...14, a keyframe at 11 gives
        // 0.25; with the capsule at 200 and 80 wide it is drawn at 220. Diamonds thereby travel
        // and stretch with a dragged capsule. The lower limit of 0.001 avoids dividing by zero.
        const double span = std::max(0.001, segment.end - segment.start);
        for (const TimelineZoomCameraPathTarget& keyframe : segment.cameraPath) {
            const double fraction = std::clamp(
                (zoomCameraKeyframeDisplayTime(keyframe) - segment.start) / span, 0.0, 1.0);
            item.diamonds.push_back({keyframe, item.x + finiteOr(fraction, 0) * item.width,
                                     m_editing.state.selectedZoomCameraKeyframeID == keyframe.id,
                                     m_editing.state.activeZoomCameraKeyframeID == keyframe.id});
        }
        layout.segments.push_back(std::move(item));
    };
    bool hintBlocked = false;
    std::optional<double> hover = m_state.zoomLaneHoverTime;
    // Both ends count as covered, and the displayed range is used, so the hint gives way to a
    // segment at its preview position.
    const auto blocksHint = [&](const TimelineSampleTimeRange& shown) {
        if (hover && shown.lowerBound <= *hover && *hover <= shown.upperBound) hintBlocked = true;
    };
    // Dragged segments show at their preview ranges, wherever those are.
    for (std::size_t i = from; i < to; ++i) {
        const TimelineZoomSegment segment = lane[i];
        if (!m_state.zoomSegmentPreviewRanges.contains(segment.id) || !m_state.activeZoomSegmentID)
            addSegment(segment);
        // Runs for dragged segments too, even though their items are added after the loop.
        blocksHint(zoomSegmentDisplayRange(segment));
        // The gap before this segment, from the end of the one before it.
        const double gapStart = i == 0 ? 0.0 : lane[i - 1].end;
        // Gaps come from stored times, so they stay as they are during a drag. The stretch after
        // the last segment gives no gap item, and handleLaneBackgroundClick does not select one
        // there either.
        if (i == 0 ? segment.start > gapTolerance : segment.start > gapStart + gapTolerance) {
            ZoomLaneGapItem gap;
            gap.gap = {TimelineGapLane::zoomSegment, std::nullopt, gapStart, segment.start};
            gap.x = s.timelineX(gapStart);
            gap.width = std::max(s.timelineX(segment.start) - gap.x, gapMinimumWidth);
            gap.selected = isTimelineItemSelected(project, TimelineSelectionItem::gap(gap.gap));
            gap.showsIcon = gap.width > gapIconMinimumWidth;
            layout.gaps.push_back(gap);
        }
    }
    if (m_state.activeZoomSegmentID) {
        // The map has no order of its own, and its ranges may lie far from the stored ones, so
        // each is added here and the list is sorted afterwards. Ids that the project no longer has
        // are skipped.
        for (const auto& [id, range] : m_state.zoomSegmentPreviewRanges) {
            if (const std::optional<TimelineZoomSegment> segment = zoomSegmentWithID(project, id)) {
                addSegment(*segment);
                blocksHint(range);
            }
        }
        std::stable_sort(
            layout.segments.begin(), layout.segments.end(),
            [](const auto& a, const auto& b) { return a.segment.start < b.segment.start; });
    }
    // A hover over a segment outside the visible window still hides the hint there.
    if (hover && !hintBlocked) {
        // The last segment that starts at or before the pointer is the one that could cover it on
        // a lane sorted by start.
        const std::size_t after = lane.upperBoundTime(*hover);
        if (after > 0) blocksHint(zoomSegmentDisplayRange(lane[after - 1]));
    }
    if (isSelectTool() && hover && !hintBlocked) {
        // The hint is centred on the pointer but kept inside the project. With a duration of 10, a
        // hover at 0.2 gives 0...0.8 and one at 9.9 gives 9.2...10; a project shorter than the
        // hint gets 0...D. The inner maximum keeps the clamp's upper bound from falling below its
        // lower one.
        const double D = std::max(0.0, project.duration);
        const double start =
            std::clamp(*hover - addHintLength / 2, 0.0, std::max(0.0, D - addHintLength));
        const double end = std::min(D, start + addHintLength);
        const double x1 = s.timelineX(start);
        layout.hint =
            ZoomLaneHint{start, end, x1, std::max(s.timelineX(end) - x1, addHintMinimumWidth)};
    }
    return layout;
}

// Lists the x spans that differ between an earlier view state and the present one, or nullopt when
// the difference is not confined to a few items. Spans may repeat and overlap and come in no
// particular order, so a caller has to merge them if it needs them distinct.
std::optional<std::vector<std::pair<double, double>>> ZoomLane::changedSpans(
    const ZoomLaneViewState& before, double laneWidth) const {
    const ZoomLaneViewState& now = m_state;
    // The start or end of a gesture and a new inset fall under this; the spans below describe
    // steps within one gesture and hover movement.
    if (before.activeZoomSegmentID != now.activeZoomSegmentID ||
        before.zoomSegmentGestureSeeds.size() != now.zoomSegmentGestureSeeds.size() ||
        before.zoomCameraKeyframeDragSeedTime != now.zoomCameraKeyframeDragSeedTime ||
        before.isTimelineItemDragging != now.isTimelineItemDragging ||
        before.laneContentLeadingInset != now.laneContentLeadingInset)
        return std::nullopt;
    const TimelineLaneScale s = scale(laneWidth);
    // Room for the outline, the shadow and the diamonds over an item's edges.
    constexpr double pad = zoomLaneDiamondWidth + 4;
    std::vector<std::pair<double, double>> spans;
    const auto addRange = [&](const TimelineSampleTimeRange& range) {
        const double x = s.timelineX(range.lowerBound);
        // Must use the same minimum width as layout, or the right part of a widened short capsule
        // would be left out.
        const double width = std::max(s.timelineX(range.upperBound) - x, zoomLaneMinimumItemWidth);
        spans.emplace_back(x - pad, x + width + pad);
    };
    const auto addMoved = [&](const std::unordered_map<Uuid, TimelineSampleTimeRange>& from,
                              const std::unordered_map<Uuid, TimelineSampleTimeRange>& to) {
        for (const auto& [id, range] : from) {
            const auto other = to.find(id);
            if (other != to.end() && other->second.lowerBound == range.lowerBound &&
                other->second.upperBound == range.upperBound)
                continue;
            // The old place and the new one both change in appearance, so both go in.
            addRange(range);
            if (other != to.end()) {
                addRange(other->second);
            } else if (const std::optional<TimelineZoomSegment> segment =
                           zoomSegmentWithID(store().project(), id)) {
                // Shown at its own range again.
                addRange({segment->start, segment->end});
            }
        }
    };
    // The two directions are needed because addMoved walks the first map: the first call covers
    // ranges that moved or vanished, the second those that are new.
    addMoved(before.zoomSegmentPreviewRanges, now.zoomSegmentPreviewRanges);
    addMoved(now.zoomSegmentPreviewRanges, before.zoomSegmentPreviewRanges);
    // A dragged diamond moves inside its capsule: the capsules at its old and new times.
    if (before.zoomCameraKeyframePreviewTime != now.zoomCameraKeyframePreviewTime) {
        const auto& lane = store().project().zoomSegments;
        for (const std::optional<double>& time :
             {before.zoomCameraKeyframePreviewTime, now.zoomCameraKeyframePreviewTime}) {
            // A missing time on one side means that the preview has just appeared or ended, which
            // is answered like the start or end of a gesture.
            if (!time) return std::nullopt;
            const std::size_t after = lane.upperBoundTime(*time);
            // Takes the last segment starting at or before the time and the one after it: after =
            // 3 visits 2 and 3, and after = 0 visits 0 alone. The upper limit stops at the lane's
            // size.
            for (std::size_t i = after > 0 ? after - 1 : 0; i < std::min(after + 1, lane.size());
                 ++i)
                addRange(zoomSegmentDisplayRange(lane[i]));
        }
    }
    // The add hint follows the pointer and shows where no segment lies under it.
    for (const std::optional<double>& hover : {before.zoomLaneHoverTime, now.zoomLaneHoverTime})
        if (hover) {
            const double x = s.timelineX(*hover);
            // The hint usually reaches half its length to each side, but near the project's ends
            // it is pushed to one side, so a full length is allowed in both directions.
            const double reach =
                std::max(s.timelineX(*hover + addHintLength) - x, addHintMinimumWidth);
            spans.emplace_back(x - reach - pad, x + reach + pad);
        }
    return spans;
}

// Works on a layout of just the strip around x, so it sees the same positions, previews included,
// as the drawn lane. Diamonds are tested first, then capsules, then the strips outside short
// capsules. That order lets a diamond on a capsule's edge win over trimming, and a neighbour's
// body win over a short segment's outer strip. The lists are walked backwards, so the later of two
// overlapping items is hit.
ZoomLaneHit ZoomLane::hitTest(double x, double y, double laneWidth) const {
    ZoomLaneHit hit;
    // Outside the band of the items nothing is hit, and the result stays as it was constructed.
    if (y < zoomLaneItemTop || y > zoomLaneItemTop + zoomLaneItemHeight) return hit;
    const ZoomLaneLayout shown =
        layout(laneWidth, x - zoomLaneShortItemGrab, x + zoomLaneShortItemGrab);
    for (auto item = shown.segments.rbegin(); item != shown.segments.rend(); ++item) {
        // In the blade tool the capsule's blade layer lies over the diamonds; every other tool
        // reaches them.
        if (m_editing.state.interactionMode != TimelineInteractionMode::blade) {
            for (auto diamond = item->diamonds.rbegin(); diamond != item->diamonds.rend();
                 ++diamond) {
                // Tests horizontal distance alone, so the whole height of the item band grabs the
                // diamond.
                if (std::abs(x - diamond->x) <= zoomLaneDiamondWidth / 2) {
                    hit.part = ZoomLaneHitPart::keyframe;
                    hit.item = *item;
                    hit.keyframe = diamond->keyframe;
                    return hit;
                }
            }
        }
    }
    // A short segment (a zoom on an hour's timeline is a few pixels) is all body, so it can be
    // moved; its edges are then grabbed in the strips just outside it.
    const auto narrow = [](const ZoomLaneSegmentItem& item) {
        // Below three strips, the two edge strips would leave the body less than one strip to be
        // moved by.
        return item.width < 3 * zoomLaneTrimStripWidth;
    };
    for (auto item = shown.segments.rbegin(); item != shown.segments.rend(); ++item) {
        if (x < item->x || x > item->x + item->width) continue;
        hit.item = *item;
        if (!narrow(*item) && x < item->x + zoomLaneTrimStripWidth)
            hit.part = ZoomLaneHitPart::trimStart;
        else if (!narrow(*item) && x > item->x + item->width - zoomLaneTrimStripWidth)
            hit.part = ZoomLaneHitPart::trimEnd;
        else
            hit.part = ZoomLaneHitPart::body;
        return hit;
    }
    for (auto item = shown.segments.rbegin(); item != shown.segments.rend(); ++item) {
        if (!narrow(*item)) continue;
        // The comparisons exclude the capsule's own edges, which the previous loop has already
        // treated as its body.
        if (x >= item->x - zoomLaneShortItemGrab && x < item->x) {
            hit.item = *item;
            hit.part = ZoomLaneHitPart::trimStart;
            return hit;
        }
        if (x > item->x + item->width && x <= item->x + item->width + zoomLaneShortItemGrab) {
            hit.item = *item;
            hit.part = ZoomLaneHitPart::trimEnd;
            return hit;
        }
    }
    return hit;
}

// ---- Pointer -------------------------------------------------------------------------------

void ZoomLane::setHoverX(std::optional<double> x, double laneWidth) {
    std::optional<double> time;
    if (x && isSelectTool())
        time = timeAt(std::clamp(*x, 0.0, std::max(0.0, laneWidth)), laneWidth);
    // Pointer events that lead to the same time, or clear an already empty hover, cause no redraw.
    if (time == m_state.zoomLaneHoverTime) return;
    m_state.zoomLaneHoverTime = time;
    changed();
}

// Selecting a segment drops the selected keyframe first, so the two selections do not point at
// different segments. The click itself goes to the itemClick callback if one is set, otherwise to
// the common timeline rules.
void ZoomLane::handleZoomSegmentTap(const TimelineZoomSegment& segment,
                                    TimelineClickModifiers modifiers) {
    if (!isSelectTool()) return;
    m_editing.state.selectedZoomCameraKeyframeID.reset();
    const TimelineSelectionItem item = TimelineSelectionItem::zoomSegment(segment.id);
    if (m_editing.itemClick)
        m_editing.itemClick(item, modifiers);
    else
        applyTimelineItemClick(store(), item, modifiers);
    focusZoom();
    changed();
}

// Splits background clicks three ways: with alt or command it picks a gap, with a selection
// present and no shift it clears that selection, and otherwise it adds a segment at the given
// time.
void ZoomLane::handleLaneBackgroundClick(double time, TimelineClickModifiers modifiers, bool alt) {
    if (!isSelectTool()) return;
    const TimelineProject& project = store().project();
    if (alt || modifiers.command) {
        // The gap under the pointer: between the segment before it and the one after.
        const auto& lane = project.zoomSegments;
        const std::size_t after = lane.upperBoundTime(time);
        // No segment follows the pointer, so there is no gap closed on both sides to select.
        if (after == lane.size()) return;
        const double start = after == 0 ? 0.0 : lane[after - 1].end;
        const double end = lane[after].start;
        // Example: with segments 0...3 and 5...8, a time of 4 selects the gap 3...5, while a time
        // of 2 lies on the first segment and returns. Gaps within the tolerance are ignored, as in
        // layout.
        if (!(end > start + gapTolerance) || time < start) return;
        const TimelineSelectionItem gap =
            TimelineSelectionItem::gap({TimelineGapLane::zoomSegment, std::nullopt, start, end});
        // Shift is dropped and command passed on, so an alt click without command arrives as a
        // plain click on the gap.
        const TimelineClickModifiers gapModifiers{.shift = false, .command = modifiers.command};
        if (m_editing.itemClick)
            m_editing.itemClick(gap, gapModifiers);
        else
            applyTimelineItemClick(store(), gap, gapModifiers);
        return;
    }
    // With something selected, a plain click only clears the selection; the next one adds.
    if (!modifiers.shift && hasTimelineSelection(project)) {
        store().apply(Op::ClearTimelineSelection{});
        return;
    }
    // The new segment is selected; the Zoom tab shows it.
    if (store().apply(Op::AddZoomSegment{time, "manual"})) focusZoom();
}

void ZoomLane::zoomCameraKeyframeClicked(const TimelineZoomSegment& segment,
                                         const TimelineZoomCameraPathTarget& keyframe) {
    // The keyframe selection that layout marks lives in m_editing.state and not in the store, so
    // the lane's observers are told here.
    editZoomCameraKeyframe(m_editing, keyframe, segment);
    changed();
}

// ---- Menus -----------------------------------------------------------------------------------

std::vector<ZoomLaneMenuEntry> ZoomLane::zoomSegmentContextMenu(
    const TimelineZoomSegment& segment) {
    // Actions hold this, so the lane must outlive the menu. They also hold the segment or its id
    // by value and act on it as it was when the menu was built.
    const TimelineProject& project = store().project();
    // The time for the new keyframe is fixed now, because the pointer moves on once the menu
    // opens. It is the hover time, or else the playhead, brought inside the segment: for 4...6 and
    // a playhead at 10 it is 6.
    const double k = std::clamp(m_state.zoomLaneHoverTime.value_or(project.playhead), segment.start,
                                std::max(segment.start, segment.end));
    // Both centre coordinates must be set; with just one of them the segment counts as Auto.
    const bool manual = segment.manualCenterX && segment.manualCenterY;
    std::vector<ZoomLaneMenuEntry> mode{
        {"Auto", !manual, [this, segment] { setZoomSegmentMode(m_editing, segment, false); }, {}},
        {"Manual", manual, [this, segment] { setZoomSegmentMode(m_editing, segment, true); }, {}},
    };
    const std::pair<TimelineZoomRampStyle, const char*> styles[] = {
        {TimelineZoomRampStyle::holdInOut, "Hold"}, {TimelineZoomRampStyle::pushIn, "Push In"}};
    std::vector<ZoomLaneMenuEntry> motion = choiceEntries(
        styles, segment.rampStyle, [this, id = segment.id](TimelineZoomRampStyle style) {
            store().apply(Op::SetZoomSegmentRampStyle{id, style});
        });
    // The Zoom tab's names for the curves.
    const auto curveTitle = [](TimelineZoomCurve curve) {
        // data() passes on no length, so the titles from zoomCurveTitle must end with a null.
        return std::pair{curve, zoomCurveTitle(curve).data()};
    };
    const std::pair<TimelineZoomCurve, const char*> curveTitles[] = {
        curveTitle(TimelineZoomCurve::smooth), curveTitle(TimelineZoomCurve::snappy),
        curveTitle(TimelineZoomCurve::gentle), curveTitle(TimelineZoomCurve::linear),
        curveTitle(TimelineZoomCurve::spring)};
    std::vector<ZoomLaneMenuEntry> curves =
        choiceEntries(curveTitles, segment.curve, [this, id = segment.id](TimelineZoomCurve curve) {
            store().apply(Op::SetZoomSegmentCurve{id, curve});
        });
    std::vector<ZoomLaneMenuEntry> menu;
    menu.push_back({"Add Keyframe Here",
                    false,
                    [this, segment, k] { insertZoomCameraKeyframe(m_editing, segment, k); },
                    {}});
    // An empty entry stands between the groups of the menu.
    menu.push_back({});
    menu.push_back({"Duplicate",
                    false,
                    [this, id = segment.id] { store().apply(Op::DuplicateZoomSegment{id}); },
                    {}});
    menu.push_back({"Set Project End to Segment End",
                    false,
                    [this, segment] { setProjectEndToZoomSegmentEnd(m_editing, segment); },
                    {}});
    // The three parents carry no action of their own; their children do the work.
    menu.push_back({"Zoom Mode", false, {}, std::move(mode)});
    menu.push_back({"Zoom Motion", false, {}, std::move(motion)});
    menu.push_back({"Zoom Curve", false, {}, std::move(curves)});
    menu.push_back({});
    menu.push_back({"Delete",
                    false,
                    [this, id = segment.id] { store().apply(Op::DeleteZoomSegment{id}); },
                    {}});
    return menu;
}

std::vector<ZoomLaneMenuEntry> ZoomLane::zoomCameraKeyframeContextMenu(
    const TimelineZoomSegment& segment, const TimelineZoomCameraPathTarget& keyframe) {
    // The action takes copies, and removal goes by the two ids, so it does not depend on the
    // objects passed in still existing.
    return {{"Delete Keyframe",
             false,
             [this, segment, keyframe] {
                 removeZoomCameraKeyframe(m_editing, segment.id, keyframe.id);
                 changed();
             },
             {}}};
}

// ---- Segment drags ---------------------------------------------------------------------------

bool ZoomLane::zoomSegmentMoveChanged(const TimelineZoomSegment& segment, double translation,
                                      double laneWidth) {
    // A diamond drag has priority: while a keyframe is active, pointer movement must not move the
    // whole capsule as well.
    if (!isSelectTool() || m_editing.state.activeZoomCameraKeyframeID) return false;
    // Has to be read before beginZoomSegmentGesture, which sets the active id. The method thus
    // returns true on the first change of a gesture and false afterwards.
    const bool first = m_state.activeZoomSegmentID != segment.id;
    beginZoomSegmentGesture(segment);
    updateZoomSegmentDragPreview(segment, TimelineClipEditMode::move, translation, laneWidth);
    return first;
}

void ZoomLane::abandonDrag() {
    // The tool changed during the drag: it ends without an edit, and leaves no preview behind
    // nor the editor believing a drag still runs.
    if (!m_state.isTimelineItemDragging) return;
    // Either kind of drag may be the one running, so the state of both is cleared. The store is
    // not touched, and the segments show at their stored ranges again.
    m_state.zoomSegmentGestureSeeds.clear();
    m_state.activeZoomSegmentID.reset();
    m_state.zoomSegmentPreviewRanges.clear();
    m_editing.state.activeZoomCameraKeyframeID.reset();
    m_state.zoomCameraKeyframeDragSeedTime.reset();
    m_state.zoomCameraKeyframePreviewTime.reset();
    setDragging(false);
    changed();
}

void ZoomLane::zoomSegmentMoveEnded(const TimelineZoomSegment& segment) {
    if (!isSelectTool()) return abandonDrag();
    // Without seeds no move is under way, for example when abandonDrag has already ended it, so
    // there is nothing to commit or save.
    if (m_editing.state.activeZoomCameraKeyframeID || m_state.zoomSegmentGestureSeeds.empty())
        return;
    commitZoomSegmentGesture(segment, TimelineClipEditMode::move);
    if (m_editing.save) m_editing.save();
}

// Begins the gesture on each call as well; beginZoomSegmentGesture keeps what it recorded the
// first time.
void ZoomLane::zoomSegmentTrimChanged(const TimelineZoomSegment& segment, TimelineClipEditMode mode,
                                      double translation, double laneWidth) {
    if (!isSelectTool()) return;
    beginZoomSegmentGesture(segment);
    updateZoomSegmentDragPreview(segment, mode, translation, laneWidth);
}

// Leaves saving until after the commit, so that the saved project holds the trimmed range.
void ZoomLane::zoomSegmentTrimEnded(const TimelineZoomSegment& segment, TimelineClipEditMode mode) {
    if (!isSelectTool()) return abandonDrag();
    commitZoomSegmentGesture(segment, mode);
    if (m_editing.save) m_editing.save();
}

// Records the starting range of each segment that the drag affects. It runs on every pointer
// change and must therefore be repeatable: a segment that already has a seed keeps it, because the
// translation is measured from the start of the drag.
void ZoomLane::beginZoomSegmentGesture(const TimelineZoomSegment& segment) {
    setDragging(true);
    m_editing.state.hoverPreviewTime.reset();
    const TimelineProject& project = store().project();
    const TimelineSelectionItem selection = TimelineSelectionItem::zoomSegment(segment.id);
    const std::vector<TimelineSelectionItem> targets =
        timelineActionTargetItems(project, selection);
    for (const TimelineSelectionItem& target : targets) {
        const auto* zoom = std::get_if<TimelineSelectionItem::ZoomSegment>(&target.value);
        // The selection may hold items of other kinds, which this lane cannot move and passes
        // over.
        if (!zoom || m_state.zoomSegmentGestureSeeds.contains(zoom->value)) continue;
        if (const std::optional<TimelineZoomSegment> found =
                zoomSegmentWithID(project, zoom->value)) {
            m_state.zoomSegmentGestureSeeds[found->id] = {found->start, found->end};
            // The preview starts out equal to the seed, so a gesture that ends without movement
            // commits the same range.
            m_state.zoomSegmentPreviewRanges[found->id] = {found->start, found->end};
        }
    }
    if (m_state.activeZoomSegmentID != segment.id) m_state.activeZoomSegmentID = segment.id;
    // With a group, the method returns before SelectZoomSegment and leaves the selection as it is;
    // a single segment is selected unless it already is.
    if (targets.size() > 1) return;
    if (project.selectedZoomSegmentID == segment.id) return;
    store().apply(Op::SelectZoomSegment{segment.id});
    focusZoom();
}

// Converts the total translation to time and recomputes the previews from the seeds. Nothing is
// taken from the previous preview, so dragging back to the start gives the original ranges again.
void ZoomLane::updateZoomSegmentDragPreview(const TimelineZoomSegment& segment,
                                            TimelineClipEditMode mode, double translation,
                                            double laneWidth) {
    const TimelineProject& project = store().project();
    const double raw = finiteOr(scale(laneWidth).timeSpan(finiteOr(translation, 0)), 0);
    const auto& seeds = m_state.zoomSegmentGestureSeeds;
    const auto write = [&](const Uuid& id, const ClipGestureSeed& current,
                           const std::unordered_map<Uuid, ClipGestureSeed>& targets, double delta) {
        const auto seed = seeds.find(id);
        // The seed comes first; the range passed in serves a segment that has none.
        const ClipGestureSeed from = seed != seeds.end() ? seed->second : current;
        m_state.zoomSegmentPreviewRanges[id] = zoomSegmentDragRange(
            project, mode, targets, from.start, from.end, delta, zoomSegmentMinimumLength);
    };
    if (mode == TimelineClipEditMode::move) {
        // The group's delta is limited once and shared. Limiting it per segment would let members
        // stop at different obstacles and change their spacing.
        const double delta =
            clampedZoomGroupMoveDelta(project, seeds, raw, zoomSegmentMinimumLength);
        for (const auto& [id, seed] : seeds)
            if (const std::optional<TimelineZoomSegment> found = zoomSegmentWithID(project, id))
                write(id, {found->start, found->end}, seeds, delta);
    } else {
        // A trim affects the grabbed segment alone, even if several are selected. As the sole
        // target, it treats the other selected segments as fixed neighbours.
        write(segment.id, {segment.start, segment.end}, {{segment.id, {}}}, raw);
    }
    changed();
}

// Writes the previews to the store and ends the gesture. The seeds and previews are cleared last,
// because the edit order needs the seeds and the ranges come from the previews.
void ZoomLane::commitZoomSegmentGesture(const TimelineZoomSegment& segment,
                                        TimelineClipEditMode mode) {
    TimelineGroupMoveRanges ranges;
    const auto& previews = m_state.zoomSegmentPreviewRanges;
    // A trim commits just the grabbed segment, although beginZoomSegmentGesture has recorded
    // previews for the whole selection. Without a preview the segment's own range is used.
    if (mode != TimelineClipEditMode::move || previews.empty()) {
        const auto found = previews.find(segment.id);
        ranges[segment.id] = found != previews.end()
                                 ? found->second
                                 : TimelineSampleTimeRange{segment.start, segment.end};
    } else {
        ranges = previews;
    }
    std::vector<Uuid> order;
    if (mode == TimelineClipEditMode::move && ranges.size() > 1) {
        // The edits are applied one after another, so for a group the order is worked out from the
        // old and new ranges together; the map's own order is arbitrary.
        order = groupMoveEditOrder(m_state.zoomSegmentGestureSeeds, ranges);
    } else {
        for (const auto& [id, range] : ranges) order.push_back(id);
    }
    // One edit per segment, all of them one undo step.
    std::vector<TimelineEditOperation> edits;
    for (const Uuid& id : order) {
        const TimelineSampleTimeRange& range = ranges.at(id);
        // The upper bound is raised to the lower one if need be, so no edit carries a range that
        // runs backwards.
        edits.push_back(Op::SetZoomSegmentRange{
            id, range.lowerBound, std::max(range.lowerBound, range.upperBound), mode});
    }
    store().applyAsOneStep(edits);
    m_state.zoomSegmentGestureSeeds.clear();
    m_state.activeZoomSegmentID.reset();
    m_state.zoomSegmentPreviewRanges.clear();
    setDragging(false);
    changed();
}

// ---- Diamond drags ---------------------------------------------------------------------------

void ZoomLane::zoomCameraKeyframeDragChanged(const TimelineZoomSegment& segment,
                                             const TimelineZoomCameraPathTarget& keyframe,
                                             double translation, double itemWidth) {
    if (!isSelectTool()) return;
    setDragging(true);
    // True on the first change of a drag. It stores the starting time, selects the keyframe and
    // its segment, and by marking the keyframe active makes zoomSegmentMoveChanged refuse to move
    // the capsule.
    if (m_editing.state.activeZoomCameraKeyframeID != keyframe.id) {
        m_editing.state.activeZoomCameraKeyframeID = keyframe.id;
        m_state.zoomCameraKeyframeDragSeedTime = keyframe.t;
        m_editing.state.selectedZoomCameraKeyframeID = keyframe.id;
        store().apply(Op::SelectZoomSegment{segment.id});
    }
    const double seed = m_state.zoomCameraKeyframeDragSeedTime.value_or(keyframe.t);
    const double span = std::max(0.001, segment.end - segment.start);
    // The translation becomes a share of the capsule's width and then of the segment's length. In
    // a segment 10...14 drawn 200 wide, moving by 50 gives 50 / 200 * 4 = 1, so a keyframe at 11
    // goes to 12. The width counts as at least 1 to keep the division defined.
    const double t = seed + finiteOr(translation, 0) / std::max(1.0, itemWidth) * span;
    m_state.zoomCameraKeyframePreviewTime =
        std::clamp(t, segment.start, std::max(segment.start, segment.end));
    changed();
}

void ZoomLane::zoomCameraKeyframeDragEnded(const TimelineZoomSegment& segment,
                                           const TimelineZoomCameraPathTarget& keyframe) {
    if (!isSelectTool()) return abandonDrag();
    // Copied before the preview is reset. Without a preview, the keyframe's own time is written
    // back.
    const double final = m_state.zoomCameraKeyframePreviewTime.value_or(keyframe.t);
    store().apply(Op::MoveZoomCameraKeyframe{segment.id, keyframe.id, final});
    // The playhead follows to the keyframe's new time, so the frame on show is the one the
    // keyframe applies to.
    store().apply(Op::SetPlayhead{final});
    m_editing.state.activeZoomCameraKeyframeID.reset();
    m_state.zoomCameraKeyframeDragSeedTime.reset();
    m_state.zoomCameraKeyframePreviewTime.reset();
    setDragging(false);
    changed();
    if (m_editing.save) m_editing.save();
}

// ---- Blade -----------------------------------------------------------------------------------

namespace {

// Maps a position within the capsule to a time in its displayed range: 50 of 200 in 10...14 gives
// 11. The width must be greater than 0, both for the division and for the clamp's bounds; the two
// callers check this first.
double bladeTime(const TimelineSampleTimeRange& shown, double localX, double itemWidth) {
    return shown.lowerBound + (shown.upperBound - shown.lowerBound) *
                                  std::clamp(finiteOr(localX, 0), 0.0, itemWidth) / itemWidth;
}

// Both comparisons are strict, so each half ends up longer than the minimum. A segment no longer
// than twice the minimum cannot be cut anywhere.
bool bladeCutsSelected(const TimelineZoomSegment& segment, double t) {
    return t > segment.start + zoomSegmentMinimumLength &&
           t < segment.end - zoomSegmentMinimumLength;
}

}  // namespace

void ZoomLane::zoomSegmentBladeHover(const TimelineZoomSegment& segment,
                                     std::optional<double> localX, double itemWidth) {
    TimelineEditorState& state = m_editing.state;
    // The pointer has left the capsule. The three preview fields are cleared together, so no stale
    // time or permission is left beside the flag.
    if (!localX) {
        state.cutPreviewIsOverTimelineItem = false;
        state.cutPreviewTime.reset();
        state.cutPreviewIsAllowed.reset();
        changed();
        return;
    }
    if (!(itemWidth > 0)) return;
    const double t = bladeTime(zoomSegmentDisplayRange(segment), *localX, itemWidth);
    state.cutPreviewIsOverTimelineItem = true;
    state.cutPreviewTime = t;
    const TimelineProject& project = store().project();
    // Repeats the tests of zoomSegmentBladeCut, and the two must stay in step, or the preview
    // would promise a cut that the click does not make. With the scope on all, it is enough that
    // either a clip or a zoom segment can be split at this time.
    state.cutPreviewIsAllowed =
        state.splitScope == TimelineSplitScope::all
            ? canSplitClipAt(project, t) || canSplitZoomSegmentAt(project, t)
            : bladeCutsSelected(segment, t);
    changed();
}

// Recomputes the time from the click and does not read the hover's preview, so a cut works without
// a preceding hover. A time that may not be split is ignored without an edit.
void ZoomLane::zoomSegmentBladeCut(const TimelineZoomSegment& segment, double localX,
                                   double itemWidth) {
    if (!(itemWidth > 0)) return;
    const double t = bladeTime(zoomSegmentDisplayRange(segment), localX, itemWidth);
    const TimelineProject& project = store().project();
    if (m_editing.state.splitScope == TimelineSplitScope::all) {
        if (canSplitClipAt(project, t) || canSplitZoomSegmentAt(project, t))
            store().apply(Op::SplitAllClips{t});
    } else if (bladeCutsSelected(segment, t)) {
        store().apply(Op::SplitZoomSegment{segment.id, t});
    }
}

}  // namespace vexelo

/*
 * Finds which items and gaps of a lane are in view, tells what lies under the pointer, and turns
 * clicks, cuts, drags and menu choices into edits for the store. The items stay in the project and
 * are read through the kind's functions, sorted by start, which the index search depends on. A
 * drag runs through repeated calls of dragChanged, which keep the starting ranges as seeds and the
 * moving ones as previews; displayedRange hands the previews to drawing and hit testing. dragEnded
 * works the result out again from the seeds, sends it to the store and then clears the drag, so
 * the project is not edited while the pointer moves.
 */
#include "Vexelo/Editor/Timeline/SegmentStripLane.h"

#include <algorithm>
#include <cmath>

#include "Vexelo/Editor/Timeline/TimelineGroupMove.h"
#include "Vexelo/Editor/Timeline/TimelineSelectionRules.h"
#include "Vexelo/Foundation/NumericClamp.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

// Gaps shorter than this are touching items.
constexpr double stripGapTolerance = 0.0001;
// Gap marks narrower than this on screen are drawn this wide.
constexpr double gapMarkMinimumWidth = 8;

}  // namespace

double segmentStripProjectDuration(const TimelineProject& project) {
    return project.duration;
}

// The kind is held by reference like the store, so it must outlive the lane as well; a temporary
// would leave the reference dangling.
SegmentStripLane::SegmentStripLane(TimelineEditorStore& store, SegmentLanePorts ports,
                                   const SegmentStripKind& kind, std::function<void()> changed)
    : m_store(store), m_ports(std::move(ports)), m_kind(kind), m_changed(std::move(changed)) {}

void SegmentStripLane::changed() {
    if (m_changed) m_changed();
}

// Once followInteractionMode has given the lane a cell to read, interactionMode() goes by that
// cell and the value stored here has no effect on it.
void SegmentStripLane::setInteractionMode(TimelineInteractionMode mode) {
    m_state.interactionMode = mode;
    changed();
}

// The port hears of a flip and not of every drag step. The redraw is left to the callers, which
// run changed() once the rest of the drag state is settled.
void SegmentStripLane::setDragging(bool dragging) {
    if (m_state.isTimelineItemDragging == dragging) return;
    m_state.isTimelineItemDragging = dragging;
    if (m_ports.setItemDragging) m_ports.setItemDragging(dragging);
}

// Takes the stored span from the caller and looks up just the preview by id, so items outside the
// drag fall through to their stored range.
TimelineSampleTimeRange SegmentStripLane::displayedRange(const SegmentLaneSpan& item) const {
    const SegmentStripDrag& drag = m_state.drag;
    if (drag.activeID) {
        if (const auto found = drag.previews.find(item.id); found != drag.previews.end())
            return found->second;
    }
    return {item.start, item.end};
}

bool SegmentStripLane::isSelected(const Uuid& id) const {
    return isTimelineItemSelected(m_store.project(), m_kind.selectionItem(id));
}

// ---- What is visible ---------------------------------------------------------------------------

double SegmentStripLane::longestItem() const {
    // The scan over the whole list runs once per project revision. The separate known flag makes
    // the first call scan even when the project's revision equals the cache's initial 0. An empty
    // list gives 0.
    const TimelineProject& project = m_store.project();
    if (m_longestOfRevision != project.revision || !m_longestKnown) {
        double longest = 0;
        const std::size_t n = m_kind.count(project);
        for (std::size_t i = 0; i < n; ++i) {
            const SegmentLaneSpan span = m_kind.spanAt(project, i);
            longest = std::max(longest, span.end - span.start);
        }
        m_longest = longest;
        m_longestOfRevision = project.revision;
        m_longestKnown = true;
    }
    return m_longest;
}

// Works on stored ranges, not previews. The result is half-open, and an empty one has first equal
// to last, with first still marking where the next item would be; visibleGaps uses that.
std::pair<std::size_t, std::size_t> SegmentStripLane::indexRange(double t0, double t1,
                                                                 double slack) const {
    const TimelineProject& project = m_store.project();
    const std::size_t n = m_kind.count(project);
    // The items are sorted by start; none that starts before t0 less the longest item (and what
    // an item drawn wider than its range adds) can reach t0.
    const auto firstStartingFrom = [&](double t) {
        // Lower bound by halves: everything before `lo` starts earlier than t, everything from
        // `hi` on does not. It returns n when no item starts at or after t.
        std::size_t lo = 0, hi = n;
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (m_kind.spanAt(project, mid).start < t)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    };
    // The search is on starts, but an item that starts early may still reach the view, hence the
    // step back. With t0 at 10, no slack and a longest item of 4, it begins at start 6: an item 7
    // to 11 is kept, while one 7 to 9 is dropped by the second loop below.
    std::size_t first = firstStartingFrom(t0 - slack - longestItem());
    std::size_t last = first;
    while (last < n && m_kind.spanAt(project, last).start <= t1) ++last;
    // Those that end before t0 lie left of the view.
    while (first < last && m_kind.spanAt(project, first).end + slack < t0) ++first;
    return {first, last};
}

std::vector<SegmentStripItemFrame> SegmentStripLane::visibleItems(const TimelineLaneScale& scale,
                                                                  double x0, double x1) const {
    const TimelineProject& project = m_store.project();
    // The minimum width expressed as time, since a short item is drawn past its end. If 20 wide is
    // 0.4 s, an item 9.6 to 9.7 is drawn up to 10.0, so a view from 9.9 must still consider it.
    const double slack = std::abs(scale.timeSpan(m_kind.minimumItemWidth));
    const double t0 = scale.timeSpan(x0 - scale.laneContentLeadingInset);
    const double t1 = scale.timeSpan(x1 - scale.laneContentLeadingInset);
    auto [first, last] = indexRange(t0, t1, slack);
    std::vector<SegmentStripItemFrame> frames;
    const auto frameOf = [&](std::size_t index) {
        SegmentStripItemFrame frame;
        frame.index = index;
        frame.span = m_kind.spanAt(project, index);
        // Position and width come from the shown range while the span keeps the stored one, so a
        // dragged item's frame carries both.
        frame.shown = displayedRange(frame.span);
        frame.x = scale.timelineX(frame.shown.lowerBound);
        frame.width =
            std::max(m_kind.minimumItemWidth, scale.timelineX(frame.shown.upperBound) - frame.x);
        frame.selected = isSelected(frame.span.id);
        return frame;
    };
    for (std::size_t i = first; i < last; ++i) {
        SegmentStripItemFrame frame = frameOf(i);
        // The index range was chosen by stored times, so this tests the drawn place again; it
        // drops an item whose preview has left the view.
        if (frame.x + frame.width >= x0 && frame.x <= x1) frames.push_back(std::move(frame));
    }
    // Dragged items are drawn where their previews are, which may be far from where they are
    // stored.
    for (const auto& [id, range] : m_state.drag.previews) {
        // An item dragged within the view was already added by the loop above and must not be
        // drawn twice.
        const bool listed = std::any_of(frames.begin(), frames.end(),
                                        [&](const auto& frame) { return frame.span.id == id; });
        if (listed) continue;
        const std::size_t n = m_kind.count(project);
        for (std::size_t i = 0; i < n; ++i) {
            if (m_kind.spanAt(project, i).id != id) continue;
            SegmentStripItemFrame frame = frameOf(i);
            // These frames go after the others, so a caller that paints in list order puts them on
            // top, and hitTest, reading backwards, finds them first.
            if (frame.x + frame.width >= x0 && frame.x <= x1) frames.push_back(frame);
            break;
        }
    }
    return frames;
}

// Gaps come from stored ranges, so they stay put while a drag shows previews.
std::vector<SegmentStripGapFrame> SegmentStripLane::visibleGaps(const TimelineLaneScale& scale,
                                                                double x0, double x1) const {
    const TimelineProject& project = m_store.project();
    const double t0 = scale.timeSpan(x0 - scale.laneContentLeadingInset);
    const double t1 = scale.timeSpan(x1 - scale.laneContentLeadingInset);
    auto [first, last] = indexRange(t0, t1, 0);
    std::vector<SegmentStripGapFrame> gaps;
    // A gap lies before each item, from the end of the one before it (or 0), and none after the
    // last; the item after the visible ones closes the gap that reaches into view.
    const std::size_t n = m_kind.count(project);
    // With items 0 to 2 and 5 to 7 and a view of 3 to 4, indexRange gives the empty range 1, 1.
    // Stopping at 2 still visits the second item, and the gap 2 to 5 is found.
    const std::size_t stop = std::min(n, last + 1);
    double previousEnd = first > 0 ? m_kind.spanAt(project, first - 1).end : 0;
    for (std::size_t i = first; i < stop; ++i) {
        const SegmentLaneSpan span = m_kind.spanAt(project, i);
        if (span.start > previousEnd + stripGapTolerance) {
            SegmentStripGapFrame frame;
            frame.gap = {m_kind.gapLane, std::nullopt, previousEnd, span.start};
            frame.x = scale.timelineX(previousEnd);
            frame.width = std::max(gapMarkMinimumWidth, scale.timelineX(span.start) - frame.x);
            frame.selected = isTimelineItemSelected(project, TimelineSelectionItem::gap(frame.gap));
            if (frame.x + frame.width >= x0 && frame.x <= x1) gaps.push_back(frame);
        }
        // The furthest end so far, so an item lying inside an earlier one does not open a gap that
        // the earlier one covers.
        previousEnd = std::max(previousEnd, span.end);
    }
    return gaps;
}

// Built on visibleItems, so the pointer meets items where they are drawn, widened and previewed
// ones included. The window is a little wider than the point; the exact test in the loop decides.
std::optional<SegmentStripHit> SegmentStripLane::hitTest(const TimelineLaneScale& scale,
                                                         double x) const {
    const std::vector<SegmentStripItemFrame> frames =
        visibleItems(scale, x - segmentStripEdgeWidth, x + segmentStripEdgeWidth);
    // Later items are drawn over earlier ones.
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        if (x < it->x || x > it->x + it->width) continue;
        SegmentStripHit hit;
        hit.index = it->index;
        hit.span = it->span;
        hit.localX = x - it->x;
        hit.width = it->width;
        // On a narrow item the body keeps its middle third.
        const double edge = std::min(segmentStripEdgeWidth, it->width / 3);
        // With a width of 12 the strips are 4 wide: 0 to 4 trims the start, 8 to 12 trims the end,
        // and between them the mode keeps its default, a move. From a width of 18 up the strips
        // are the full 6.
        if (hit.localX <= edge)
            hit.mode = TimelineClipEditMode::trimStart;
        else if (hit.localX >= it->width - edge)
            hit.mode = TimelineClipEditMode::trimEnd;
        return hit;
    }
    return std::nullopt;
}

// Both ends count as inside, so a time where two items touch belongs to them both. Previews are
// not looked at.
bool SegmentStripLane::hasItemAt(double t) const {
    const TimelineProject& project = m_store.project();
    auto [first, last] = indexRange(t, t, 0);
    for (std::size_t i = first; i < last; ++i) {
        const SegmentLaneSpan span = m_kind.spanAt(project, i);
        if (span.start <= t && t <= span.end) return true;
    }
    return false;
}

// ---- Clicks ------------------------------------------------------------------------------------

void SegmentStripLane::click(const Uuid& id, TimelineClickModifiers modifiers) {
    if (interactionMode() != TimelineInteractionMode::select) return;
    const TimelineSelectionItem selection = m_kind.selectionItem(id);
    // A click port replaces the shared click rules rather than adding to them, so whoever sets it
    // has to change the selection itself.
    if (m_ports.itemClick)
        m_ports.itemClick(selection, modifiers);
    else
        applyTimelineItemClick(m_store, selection, modifiers);
    if (m_ports.focusInspector) m_ports.focusInspector(m_kind.tab, selection);
}

bool SegmentStripLane::bladeClick(const SegmentLaneSpan& item, double localX, double width) {
    if (interactionMode() != TimelineInteractionMode::blade || !m_kind.split) return false;
    // Written as a negated test so that a NaN width is refused along with zero and negative ones,
    // before the division below.
    if (!(width > 0)) return false;
    // The click is a share of the drawn width, so an item drawn wider than its range still
    // splits inside it.
    const TimelineSampleTimeRange shown = displayedRange(item);
    // An item 2.0 to 2.1 drawn 20 wide and clicked at 10 has a share of 0.5 and splits at 2.05. A
    // click beyond either edge is held to that edge.
    const double share = std::clamp(finiteOr(localX, 0), 0.0, width) / width;
    const double at = shown.lowerBound + (shown.upperBound - shown.lowerBound) * share;
    return m_store.apply(m_kind.split(item.id, at));
}

// ---- Drags -------------------------------------------------------------------------------------

double SegmentStripLane::timeDelta(double translation, double laneWidth) const {
    if (!(laneWidth > 0)) return 0;
    return finiteOr(finiteOr(translation, 0) / laneWidth * m_store.project().duration, 0);
}

// One shift for all seeds keeps the distances within the group. Both the preview and the commit
// call this, so an item lands where it was last shown.
double SegmentStripLane::groupShift(double delta) const {
    return clampedGroupMoveDelta(m_state.drag.seeds, m_kind.moveLimit(m_store.project()), delta, 0);
}

bool SegmentStripLane::dragChanged(const SegmentLaneSpan& item, TimelineClipEditMode mode,
                                   double translation, double laneWidth) {
    if (interactionMode() != TimelineInteractionMode::select) return false;
    SegmentStripDrag& drag = m_state.drag;
    if (!drag.activeID) {
        // The first step of any drag on the lane seeds it; a later gesture joins no other.
        drag = {};
        drag.activeID = item.id;
        drag.mode = mode;
        if (mode == TimelineClipEditMode::move) {
            const TimelineProject& project = m_store.project();
            // Moving an item takes along the selection's other targets, but just those found in
            // this kind's list are seeded. A trim seeds the pressed item alone.
            const std::unordered_set<Uuid> targets =
                actionTargetIDs(project, m_kind.selectionItem(item.id));
            const std::size_t n = m_kind.count(project);
            for (std::size_t i = 0; i < n && drag.seeds.size() < targets.size(); ++i) {
                const SegmentLaneSpan span = m_kind.spanAt(project, i);
                if (!targets.contains(span.id)) continue;
                drag.seeds[span.id] = {span.start, span.end};
                drag.previews[span.id] = {span.start, span.end};
            }
        } else {
            drag.seeds[item.id] = {item.start, item.end};
        }
        setDragging(true);
    }
    // A second gesture on another item or edge is ignored while a drag runs, so it cannot
    // overwrite the first one's previews.
    if (drag.activeID != item.id || drag.mode != mode) return false;
    // The translation counts from the press and is added to the seeds, not to the last preview, so
    // steps do not accumulate rounding and a repeated call changes nothing.
    const double delta = timeDelta(translation, laneWidth);
    if (mode == TimelineClipEditMode::move) {
        const double shift = groupShift(delta);
        for (const auto& [id, seed] : drag.seeds)
            drag.previews[id] = {seed.start + shift, seed.end + shift};
    } else if (const auto seed = drag.seeds.find(item.id); seed != drag.seeds.end()) {
        // For an item 4 to 10, pulling the start by 8 shows 10 to 10, since min(12, 10) is 10.
        const ClipGestureSeed& from = seed->second;
        // An edge pulled past the other edge stops there: a shown range never runs backwards.
        drag.previews[item.id] =
            mode == TimelineClipEditMode::trimStart
                ? TimelineSampleTimeRange{std::min(from.start + delta, from.end), from.end}
                : TimelineSampleTimeRange{from.start, std::max(from.end + delta, from.start)};
    }
    changed();
    return true;
}

bool SegmentStripLane::dragEnded(const SegmentLaneSpan& item, TimelineClipEditMode mode,
                                 double translation, double laneWidth) {
    SegmentStripDrag& drag = m_state.drag;
    // Ends a drag just for the gesture that began it, matched on both item and mode as in
    // dragChanged.
    const bool owns = drag.activeID == item.id && drag.mode == mode;
    if (interactionMode() != TimelineInteractionMode::select || !owns) {
        // The tool changed during the drag: it ends without an edit.
        if (owns) drag = {};
        setDragging(false);
        changed();
        return false;
    }
    const double delta = timeDelta(translation, laneWidth);
    if (mode == TimelineClipEditMode::move)
        endMove(item, delta);
    else
        endTrim(item, mode, delta);
    // Cleared after the commit, because endMove and endTrim read their ranges from these seeds;
    // cleared earlier, they would find nothing to edit.
    drag = {};
    setDragging(false);
    changed();
    return true;
}

void SegmentStripLane::endMove(const SegmentLaneSpan& item, double delta) {
    const SegmentStripDrag& drag = m_state.drag;
    const double shift = groupShift(delta);
    TimelineGroupMoveRanges ranges;
    std::vector<Uuid> ids;
    // The seeds sit in an unordered map, so the ids come out in no set order; for a group, the
    // sort below puts them in the order the edits are sent.
    for (const auto& [id, seed] : drag.seeds) {
        ranges[id] = {seed.start + shift, seed.end + shift};
        ids.push_back(id);
    }
    if (ids.size() > 1) sortIDsForGroupMove(ids, drag.seeds, ranges, shift);
    // Every item of the move is one undo step.
    std::vector<TimelineEditOperation> edits;
    for (const Uuid& id : ids) {
        const TimelineSampleTimeRange& range = ranges[id];
        edits.push_back(
            m_kind.rangeEdit(id, range.lowerBound, range.upperBound, TimelineClipEditMode::move));
    }
    if (!edits.empty()) m_store.applyAsOneStep(edits);
    // The dragged item is what the menu and the inspector act on next; a multi-selection stays.
    const TimelineSelectionItem selection = m_kind.selectionItem(item.id);
    // Asked after the edits are applied. With two or more targets the dragged item is already part
    // of a group selection, and selecting it alone would break that up.
    if (timelineActionTargetItems(m_store.project(), selection).size() < 2)
        m_store.apply(TimelineEditOperation::SelectTimelineItem{selection});
    if (m_ports.focusInspector) m_ports.focusInspector(m_kind.tab, std::nullopt);
    // Every lane's drag is one save on release.
    if (m_ports.save) m_ports.save();
}

void SegmentStripLane::endTrim(const SegmentLaneSpan& item, TimelineClipEditMode mode,
                               double delta) {
    const auto seed = m_state.drag.seeds.find(item.id);
    // Without a seed nothing is edited, selected or saved.
    if (seed == m_state.drag.seeds.end()) return;
    // The preview stops at the opposite edge, but the edit does not: the item 4 to 10 with its
    // start pulled by 8 is sent as 12 to 10, and the store settles the range.
    const ClipGestureSeed from = seed->second;
    // The raw edge: the store keeps the committed range inside its rules.
    const TimelineEditOperation edit =
        mode == TimelineClipEditMode::trimStart
            ? m_kind.rangeEdit(item.id, from.start + delta, from.end, mode)
            : m_kind.rangeEdit(item.id, from.start, from.end + delta, mode);
    m_store.apply(edit);
    m_store.apply(m_kind.select(item.id));
    if (m_ports.focusInspector) m_ports.focusInspector(m_kind.tab, std::nullopt);
    if (m_ports.save) m_ports.save();
}

// ---- Menus -------------------------------------------------------------------------------------

SegmentStripMenuEntry SegmentStripLane::splitHereEntry(const SegmentLaneSpan& item, double margin) {
    const double playhead = m_store.project().playhead;
    SegmentStripMenuEntry entry{"Split Here", {}, false};
    // Both bounds are strict. For an item 2 to 10 with a margin of 0.5, the playhead has to lie
    // between 2.5 and 9.5, and exactly 2.5 leaves the entry disabled.
    entry.enabled = item.start + margin < playhead && playhead < item.end - margin;
    // The action captures the lane itself, so a menu must not outlive the lane it came from.
    if (m_kind.split)
        entry.action = [this, id = item.id] {
            // The playhead when chosen, which the menu showed.
            m_store.apply(m_kind.split(id, m_store.project().playhead));
        };
    return entry;
}

SegmentStripMenuEntry SegmentStripLane::setProjectEndEntry(const SegmentLaneSpan& item) {
    // Taken when the menu is built and stored in the action, so a later edit of the item does not
    // alter the length that is set.
    const double end = displayedRange(item).upperBound;
    return {"Set Project End to Segment End", [this, end] {
                m_store.apply(TimelineEditOperation::SetProjectLength{end});
                if (m_ports.save) m_ports.save();
            }};
}

// The action keeps its own copy of the operation. Unlike the project end entry it does not call
// the save port after applying.
SegmentStripMenuEntry SegmentStripLane::applyEntry(std::string title,
                                                   TimelineEditOperation operation) {
    return {std::move(title),
            [this, operation = std::move(operation)] { m_store.apply(operation); }};
}

}  // namespace vexelo

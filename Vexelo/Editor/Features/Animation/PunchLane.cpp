/*
 * Feeds hovers, empty-space clicks and menu choices into the store as edits, and works out where
 * dragged segments may land. The punchKind table hands these rules to the shared SegmentLane,
 * which calls them back for selection, menus and drags. PunchLane and that SegmentLane work on one
 * view state, m_state, and changes to it reach listeners through changed(). Reads of the segments
 * by time go through an index cached per project revision, while drag previews are read from
 * m_state, so the ghost has to consult both.
 */
#include "Vexelo/Editor/Features/Animation/PunchLane.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_set>

#include "Vexelo/Editor/Features/Animation/PunchSegmentRows.h"
#include "Vexelo/Editor/Playback/PlaybackClipRules.h"
#include "Vexelo/Editor/Timeline/TimelineLaneMetrics.h"
#include "Vexelo/Editor/Timeline/TimelineSelectionRules.h"
#include "Vexelo/Foundation/Enum.h"
#include "Vexelo/Foundation/NumericClamp.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

using Op = TimelineEditOperation;

// Returns a copy, so the result stays usable after the project changes; an unknown id gives none.
std::optional<TimelinePunch3DSegment> findSegment(const TimelineProject& project, const Uuid& id) {
    for (const TimelinePunch3DSegment& segment : project.punch3DSegments)
        if (segment.id == id) return segment;
    return std::nullopt;
}

// The functions through which the generic lane code handles punch segments. The entries hold no
// state: each gets the project or id it needs as an argument, which lets one constant serve any
// number of lanes.
constexpr SegmentLaneKind punchKind{
    .name = "3D punch",
    .lane = TimelineTrackKind::punch3D,
    .tab = InspectorTab::animation,
    .minimumLength = punchLaneMinimumLength,
    .items = segmentLaneSpans<&TimelineProject::punch3DSegments, &TimelinePunch3DSegment::start,
                              &TimelinePunch3DSegment::end>,
    .selectionItem = [](const Uuid& id) { return TimelineSelectionItem::punch3DSegment(id); },
    .idOf = segmentLaneIDOf<TimelineSelectionItem::Punch3DSegment>,
    .selectedID = segmentLaneSelectedID<&TimelineProject::selectedPunch3DSegmentID>,
    .select = [](const Uuid& id) -> TimelineEditOperation { return Op::SelectPunch3DSegment{id}; },
    .rangeEdit = [](const Uuid& id, const TimelineSampleTimeRange& range,
                    TimelineClipEditMode mode) -> TimelineEditOperation {
        // Carries both ends and the gesture's mode even for a trim, where only one end has moved.
        return Op::SetPunch3DSegmentRange{id, range.lowerBound, range.upperBound, mode};
    },
    .menuRows = punchLaneMenuRows,
    .dragRanges = punchLaneDragRanges,
};

}  // namespace

const SegmentLaneKind& punch3DLaneKind() {
    return punchKind;
}

// Gathers each target's limits first, then one shared offset for a move, then the ranges in the
// order of `targets`. Example of a move in a 10 s project: a segment at 2–4 between neighbours
// ending at 1 and starting at 5 may shift by -1 to +1, so a delta of 3 lands it at 3–5.
std::vector<TimelineSampleTimeRange> punchLaneDragRanges(
    const TimelineProject& project, TimelineClipEditMode mode,
    const std::vector<SegmentLaneDragTarget>& targets, double delta) {
    // A NaN or infinite delta counts as no movement, so it can't spread through the min and max
    // calls below.
    delta = finiteOr(delta, 0);
    const double duration = project.duration;
    std::unordered_set<Uuid> moving;
    for (const SegmentLaneDragTarget& target : targets) moving.insert(target.id);

    struct Bounds {
        double previous = 0;
        double next = 0;
        double length = 0;
    };
    // The neighbours outside the moving set: the latest end at or before the seed's start, the
    // earliest start at or after its end. Segments overlapping the seed are neither.
    const auto boundsOf = [&](const ClipGestureSeed& seed) {
        // With no neighbour the limits are 0 and the project's end. The length is raised to the
        // minimum here, so merely moving a 0.4 s segment makes it 0.6 s long.
        Bounds b{0, duration, std::max(seed.end - seed.start, punchLaneMinimumLength)};
        for (const TimelinePunch3DSegment& other : project.punch3DSegments) {
            // Members of the dragged group don't block each other; otherwise two touching segments
            // moved together would stop at once.
            if (moving.contains(other.id)) continue;
            // A segment that only touches the seed counts as a neighbour, which leaves the
            // touching edge no room on that side.
            if (other.end <= seed.start) b.previous = std::max(b.previous, other.end);
            if (other.start >= seed.end) b.next = std::min(b.next, other.start);
        }
        return b;
    };

    std::vector<Bounds> bounds;
    bounds.reserve(targets.size());
    for (const SegmentLaneDragTarget& target : targets) bounds.push_back(boundsOf(target.seed));

    // Trims keep the raw delta. A move narrows it to the tightest room in the group, which
    // preserves the spacing: if one target can go 1 s right and another 3 s, a delta of 2 shifts
    // both by 1.
    double offset = delta;
    if (mode == TimelineClipEditMode::move) {
        double lower = -std::numeric_limits<double>::infinity();
        double upper = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < targets.size(); ++i) {
            const double s = targets[i].seed.start;
            lower = std::max(lower, bounds[i].previous - s);
            upper = std::min(upper, std::min(duration, bounds[i].next) - bounds[i].length - s);
        }
        // When the bounds cross, the end wins.
        offset = std::min(upper, std::max(lower, delta));
    }

    std::vector<TimelineSampleTimeRange> ranges;
    ranges.reserve(targets.size());
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const auto [s, e] = targets[i].seed;
        const Bounds& b = bounds[i];
        // The bound that keeps the length goes last, so no result is shorter than the minimum.
        switch (mode) {
            case TimelineClipEditMode::move: {
                // The shared offset already fits each target unless the group's bounds crossed. In
                // that case this clamp applies the target's own limits, and the spacing within the
                // group may change.
                const double start = std::min(std::min(duration, b.next) - b.length,
                                              std::max(b.previous, s + offset));
                ranges.push_back({start, start + b.length});
                break;
            }
            case TimelineClipEditMode::trimStart:
                // Segment 2–4 with a neighbour ending at 1: a delta of -3 gives 1–4, and a delta
                // of +3 stops the start at 3.4, leaving 0.6 s. Targets are trimmed independently
                // of one another.
                ranges.push_back(
                    {std::min(e - punchLaneMinimumLength, std::max(b.previous, s + delta)), e});
                break;
            case TimelineClipEditMode::trimEnd:
                // Mirrors the start trim. For segment 2–4 with a neighbour starting at 5, a delta
                // of +3 gives 2–5 and a delta of -3 gives 2–2.6.
                ranges.push_back(
                    {s, std::max(s + punchLaneMinimumLength, std::min(b.next, e + delta))});
                break;
        }
    }
    return ranges;
}

std::string punchLaneBadgeLength(const TimelineSampleTimeRange& shown) {
    return formatSegmentDuration(shown.lowerBound, shown.upperBound);
}

// Rows carry integer codes that performMenuAction turns back into edits, so the two must change
// together. For an id that isn't in the project the rows are the same, with no style or
// interpolation checked.
std::vector<SegmentLaneMenuRow> punchLaneMenuRows(const TimelineProject& project, const Uuid& id) {
    const std::optional<TimelinePunch3DSegment> segment = findSegment(project, id);
    SegmentLaneMenuRow style{.title = "Style"};
    // Style codes start at 100 and must stay below 200, where the interpolation codes begin; a
    // style value of 100 or more would be taken for an interpolation.
    for (const EnumCase<TimelinePunch3DStyle>& c : EnumTraits<TimelinePunch3DStyle>::cases)
        style.submenu.push_back({.title = std::string(punch3DStyleTitle(c.value)),
                                 .action = punchLaneStyleFirst + int(c.value),
                                 .isChecked = segment && segment->style == c.value});
    SegmentLaneMenuRow interpolation{.title = "Interpolation"};
    for (const EnumCase<TimelineInterpolation>& c : EnumTraits<TimelineInterpolation>::cases)
        interpolation.submenu.push_back(
            {.title = punch3DInterpolationTitle(c.value),
             .action = punchLaneInterpolationFirst + int(c.value),
             .isChecked = segment && segment->interpolation == c.value});
    return {
        {.title = "Duplicate", .action = punchLaneDuplicate},
        {.title = "Set Project End to Segment End", .action = punchLaneSetProjectEnd},
        style,
        interpolation,
        {},
        {.title = "Delete", .action = punchLaneDelete, .isDestructive = true},
    };
}

// m_segments receives m_state and a callback that reaches m_observable, so both are declared
// before it in the class and outlive it. The callbacks capture `this`, which is why the lane can't
// be copied.
PunchLane::PunchLane(TimelineEditorStore& store, SegmentLanePorts ports)
    : m_store(store),
      m_segments(store, std::move(ports), {&punchKind}, m_state, [this] { changed(); }) {
    // The kind argument is ignored because this lane registers a single kind.
    m_segments.setMenuHandler([this](const SegmentLaneKind&, int action, const Uuid& id,
                                     const TimelineSampleTimeRange& shownRange) {
        performMenuAction(action, id, shownRange);
    });
}

// The int passed by notify carries nothing; the wrapper drops it so that listeners take no
// argument and read state() instead.
Subscription PunchLane::subscribe(std::function<void()> listener) {
    return m_observable.subscribe([listener = std::move(listener)](int) { listener(); });
}

void PunchLane::changed() {
    m_observable.notify(0);
}

// Rebuilds only when the revision differs from the cached one; the first call always builds, as no
// revision is stored yet. The reference is to the cached member, whose contents are replaced by a
// later rebuild, so don't keep spans from it across edits.
const SegmentLaneIndex& PunchLane::index() const {
    const TimelineProject& project = m_store.project();
    if (m_indexRevision != project.revision) {
        m_index = SegmentLaneIndex(punchKind.items(project));
        m_indexRevision = project.revision;
    }
    return m_index;
}

// Both resets come before the comparison, so repeated moves in another tool end as none equal to
// none and notify nobody. A stored NaN would never compare equal and would notify on each call.
void PunchLane::setHoverTime(std::optional<double> time) {
    if (m_state.interactionMode != TimelineInteractionMode::select) time.reset();
    if (time && !std::isfinite(*time)) time.reset();
    if (m_state.hoverTime == time) return;
    m_state.hoverTime = time;
    changed();
}

std::optional<TimelineSampleTimeRange> PunchLane::ghostRange() const {
    if (m_state.interactionMode != TimelineInteractionMode::select || !m_state.hoverTime)
        return std::nullopt;
    const double h = *m_state.hoverTime;
    // Over a segment as it shows now (a dragged one at its preview) a click adds nothing.
    bool covered = false;
    // The index knows the stored ranges, so a segment found here is tested again at its displayed
    // range: one being dragged away no longer covers the hover time.
    index().forEachOverlapping(h, h, [&](const SegmentLaneSpan& span) {
        const TimelineSampleTimeRange shown = m_segments.displayedRange(punchKind, span);
        covered = covered || (shown.lowerBound <= h && h <= shown.upperBound);
    });
    // Catches the opposite case, a segment dragged onto the hover time from elsewhere, which the
    // index lookup above can't find.
    for (const auto& [id, preview] : m_state.drag.previews)
        covered = covered || (preview.lowerBound <= h && h <= preview.upperBound);
    if (covered) return std::nullopt;
    // Hovering at 5 s in a 10 s project shows the ghost at 4.2–5.8.
    const auto [start, end] =
        centeredTimeRange(h, m_store.project().duration, punchLaneGhostLength);
    return TimelineSampleTimeRange{start, end};
}

std::vector<TimelineGapSelection> PunchLane::gaps(double start, double end) const {
    std::vector<TimelineGapSelection> found;
    index().forEachGap(start, end, [&](double gapStart, double gapEnd) {
        found.push_back({TimelineGapLane::punch3DSegment, std::nullopt, gapStart, gapEnd});
    });
    return found;
}

// A Ctrl or Alt click that meets no gap falls through to the add at the end without clearing the
// selection. Shift skips the clearing step as well, so it adds even while something is selected.
void PunchLane::backgroundClick(double time, TimelineClickModifiers modifiers, bool alternate) {
    if (m_state.interactionMode != TimelineInteractionMode::select || !std::isfinite(time)) return;
    const TimelineProject& project = m_store.project();
    if (modifiers.command || alternate) {
        for (const TimelineGapSelection& gap : gaps(time, time)) {
            // Both ends of a gap count as inside it, and the first match wins.
            if (time < gap.start || time > gap.end) continue;
            const TimelineSelectionItem item = TimelineSelectionItem::gap(gap);
            // A click handler supplied through the ports takes precedence over applying the click
            // to the store directly. Only Ctrl is passed on, so an Alt click alone arrives as a
            // plain one.
            if (m_segments.ports().itemClick)
                m_segments.ports().itemClick(item, {.command = modifiers.command});
            else
                applyTimelineItemClick(m_store, item, {.command = modifiers.command});
            return;
        }
    } else if (!modifiers.shift &&
               (!project.selectedTimelineItems.empty() || primarySelectionItem(project))) {
        // Clearing uses up the click; adding a segment takes a second one.
        m_store.apply(Op::ClearTimelineSelection{});
        return;
    }
    // Passes the clicked time itself, not the range the ghost showed.
    m_store.apply(Op::AddPunch3DSegment{time, TimelinePunch3DStyle::tiltRight});
}

// Exact codes are tested first, then the ranges from the highest base down: 201 is also above 100,
// so testing styles first would misread it. Codes from 3 to 99 do nothing. The casts don't check
// for an existing case, so codes must come from punchLaneMenuRows.
void PunchLane::performMenuAction(int action, const Uuid& id,
                                  const TimelineSampleTimeRange& shownRange) {
    if (action == punchLaneDuplicate) {
        m_store.apply(Op::DuplicatePunch3DSegment{id});
    } else if (action == punchLaneSetProjectEnd) {
        // Uses the end the lane was showing for the segment, as handed over by the menu, and not
        // one looked up by id.
        m_segments.setProjectEndToSegmentEnd(shownRange.upperBound);
    } else if (action == punchLaneDelete) {
        m_store.apply(Op::DeletePunch3DSegment{id});
    } else if (action >= punchLaneInterpolationFirst) {
        m_store.apply(Op::UpdatePunch3DSegmentInterpolation{
            id, TimelineInterpolation(action - punchLaneInterpolationFirst)});
    } else if (action >= punchLaneStyleFirst) {
        m_store.apply(
            Op::UpdatePunch3DSegmentStyle{id, TimelinePunch3DStyle(action - punchLaneStyleFirst)});
    }
}

}  // namespace vexelo

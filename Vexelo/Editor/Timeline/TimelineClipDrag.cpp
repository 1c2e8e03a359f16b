/*
 * Turns a clip drag into preview ranges while it runs and into one batch of range edits when it
 * ends. The first change() for a clip records seeds and marks the drag active in the editor state;
 * each change() then derives the members' previews from seeds, neighbours and the current
 * translation. end() either commits the previews or drops them, and both ways empty the seeds,
 * previews and cached members. A drag therefore has to be closed with end() before another clip's
 * drag begins, since begin() does not clear leftovers.
 */
#include "Vexelo/Editor/Timeline/TimelineClipDrag.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Session/TimelineTimeConversions.h"
#include "Vexelo/Editor/Timeline/TimelineGroupMove.h"
#include "Vexelo/Editor/Timeline/TimelineSelectionRules.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

using ClipDragOp = TimelineEditOperation;

// Falls back to the clip's current range, so a moving clip without a seed still gets bounds.
ClipGestureSeed clipDragSeedOr(const std::unordered_map<Uuid, ClipGestureSeed>& seeds,
                               const TimelineTrackClip& clip) {
    const auto found = seeds.find(clip.id);
    return found != seeds.end() ? found->second : ClipGestureSeed{clip.start, clip.end};
}

std::unordered_set<Uuid> clipDragKeys(const std::unordered_map<Uuid, ClipGestureSeed>& seeds) {
    std::unordered_set<Uuid> keys;
    for (const auto& [id, seed] : seeds) keys.insert(id);
    return keys;
}

// Intersects the room of all members, so the tightest one limits the group and the spacing
// survives. Take clips 2 to 4 and 6 to 9 in a project of 20, with neighbours ending at 1 and
// starting at 10. The lower limit is max(-1, -5) = -1 and the upper is min(6, 1) = 1, so a raw
// shift of 3 becomes 1 and one of -5 becomes -1.
double clipGroupShift(double duration, const std::vector<TimelineClipDragMember>& members,
                      double rawShift) {
    // Infinite limits leave the raw shift unchanged when there are no members.
    double lowest = -std::numeric_limits<double>::infinity();
    double highest = std::numeric_limits<double>::infinity();
    for (const TimelineClipDragMember& member : members) {
        const ClipGestureSeed& seed = member.seed;
        const double length = std::max(seed.end - seed.start, clipDragMinimumLength);
        lowest = std::max(lowest, member.neighbours.previousEnd - seed.start);
        highest =
            std::min(highest, std::min(duration - length, member.neighbours.nextStart - length) -
                                  seed.start);
    }
    return std::min(highest, std::max(rawShift, lowest));
}

TimelineClipRange clipRangeFor(double duration, TimelineClipEditMode mode,
                               const ClipGestureSeed& seed, const TimelineClipNeighbours& n,
                               double shift) {
    const double s = seed.start, e = seed.end, m = clipDragMinimumLength;
    switch (mode) {
        case TimelineClipEditMode::trimStart:
            // The minimum length is applied outermost and so has the last word. For a clip from 2
            // to 5 with a neighbour ending at 1, a shift of -3 stops at 1 and a shift of 4 stops
            // at 4.92.
            return {std::min(e - m, std::max(n.previousEnd, s + shift)), e};
        case TimelineClipEditMode::trimEnd:
            return {s, std::max(s + m, std::min(n.nextStart, e + shift))};
        case TimelineClipEditMode::move:
            break;
    }
    // A move keeps the seed's length, so both upper limits are on the start: with the clip at 2 to
    // 5, the next one at 8 and a shift of 4, the start is held at 8 - 3 = 5 and the clip ends at
    // 8.
    const double length = std::max(e - s, m);
    const double start =
        std::min({duration - length, n.nextStart - length, std::max(s + shift, n.previousEnd)});
    return {start, start + length};
}

// The moving clips of the project in project order, each with its seed and neighbours.
std::vector<TimelineClipDragMember> clipDragMembers(
    const TimelineProject& project, const std::unordered_map<Uuid, ClipGestureSeed>& seeds,
    const std::unordered_set<Uuid>& moving) {
    std::vector<TimelineClipDragMember> members;
    for (const TimelineTrackClip& clip : project.trackClips) {
        if (!moving.count(clip.id)) continue;
        const ClipGestureSeed seed = clipDragSeedOr(seeds, clip);
        members.push_back({clip.id, seed, clipDragNeighbours(project, clip, moving, seed)});
    }
    return members;
}

}  // namespace

// Measures against the seed, not the clip's current range. For a seed from 4 to 6, a clip from 0
// to 4 counts as previous because touching is enough, one from 5 to 7 is ignored as overlapping,
// and one from 9 to 10 gives nextStart 9. `moving` must hold the clips that travel along, or they
// would block each other.
TimelineClipNeighbours clipDragNeighbours(const TimelineProject& project,
                                          const TimelineTrackClip& clip,
                                          const std::unordered_set<Uuid>& moving,
                                          const ClipGestureSeed& seed) {
    TimelineClipNeighbours bounds{0, project.duration};
    std::optional<double> previous;
    std::optional<double> next;
    for (const TimelineTrackClip& other : project.trackClips) {
        if (other.trackID != clip.trackID || moving.count(other.id)) continue;
        if (other.end <= seed.start) previous = std::max(previous.value_or(other.end), other.end);
        if (other.start >= seed.end) next = std::min(next.value_or(other.start), other.start);
    }
    if (previous) bounds.previousEnd = *previous;
    if (next) bounds.nextStart = *next;
    return bounds;
}

double clampedClipGroupDelta(const TimelineProject& project,
                             const std::unordered_map<Uuid, ClipGestureSeed>& seeds,
                             const std::unordered_set<Uuid>& moving, double rawShift) {
    return clipGroupShift(project.duration, clipDragMembers(project, seeds, moving), rawShift);
}

// The shift is used as given. For a group it should first go through clampedClipGroupDelta(),
// otherwise each clip would stop at its own limit and the gaps between them would change.
TimelineClipRange clipDragPreviewRange(const TimelineProject& project,
                                       const TimelineTrackClip& clip, TimelineClipEditMode mode,
                                       const std::unordered_set<Uuid>& moving,
                                       const ClipGestureSeed& seed, double shift) {
    return clipRangeFor(project.duration, mode, seed,
                        clipDragNeighbours(project, clip, moving, seed), shift);
}

// Selected items that are not clips, are no longer in the project or lie on another track are left
// out. An unknown or unselected clip comes back alone, so the result is never empty.
std::vector<Uuid> clipMoveTargets(const TimelineProject& project, const Uuid& clipID) {
    const TimelineTrackClip* clip = firstClipWithID(project, clipID);
    const TimelineSelectionSet& selected = project.selectedTimelineItems;
    if (!clip || !selected.contains(TimelineSelectionItem::clip(clipID))) return {clipID};
    std::vector<Uuid> group;
    for (const TimelineSelectionItem& item : selected) {
        const auto* member = std::get_if<TimelineSelectionItem::Clip>(&item.value);
        if (!member) continue;
        const TimelineTrackClip* other = firstClipWithID(project, member->value);
        if (other && other->trackID == clip->trackID) group.push_back(member->value);
    }
    if (group.size() < 2) return {clipID};
    return group;
}

TimelineClipDrag::TimelineClipDrag(TimelineEditorStore& store, TimelineEditorState& state,
                                   Hooks hooks)
    : m_store(store), m_state(state), m_hooks(std::move(hooks)) {}

bool TimelineClipDrag::isActive() const {
    return m_state.activeDragClipID.has_value();
}

bool TimelineClipDrag::change(const Uuid& clipID, TimelineClipEditMode mode, double translation,
                              double laneWidth) {
    if (m_state.interactionMode != TimelineInteractionMode::select) return false;
    // This has to come before begin(), which sets activeDragClipID and would hide that this is the
    // first change. m_cursorPushed pairs each push with a single pop in end().
    if (mode == TimelineClipEditMode::move && m_state.activeDragClipID != clipID &&
        !m_cursorPushed && m_hooks.pushMoveCursor) {
        m_hooks.pushMoveCursor();
        m_cursorPushed = true;
    }
    begin(clipID, mode);
    updatePreview(clipID, mode, translation, laneWidth);
    return true;
}

void TimelineClipDrag::begin(const Uuid& clipID, TimelineClipEditMode mode) {
    // Done on every step, ahead of the early return, so a hover time set in the middle of a drag
    // does not survive the next change.
    m_state.hoverPreviewTime.reset();
    // Seeds and selection are settled on the drag's first change; later steps only preview.
    if (m_state.activeDragClipID == clipID) return;
    const TimelineProject& project = m_store.project();
    const std::vector<Uuid> targets = mode == TimelineClipEditMode::move
                                          ? clipMoveTargets(project, clipID)
                                          : std::vector<Uuid>{clipID};
    for (const TimelineTrackClip& clip : project.trackClips) {
        if (std::find(targets.begin(), targets.end(), clip.id) == targets.end()) continue;
        // An existing seed is kept, because replacing it would shift the origin from which the
        // drag is measured.
        if (m_seeds.count(clip.id)) continue;
        m_seeds[clip.id] = {clip.start, clip.end};
        m_previews[clip.id] = {clip.start, clip.end};
    }
    m_state.activeDragClipID = clipID;
    // Selecting the dragged clip alone is skipped for a group, so the multiple selection that
    // defined it is left as it is.
    if (mode == TimelineClipEditMode::move && targets.size() >= 2) return;
    if (m_store.project().selectedClipID != clipID) m_store.apply(ClipDragOp::SelectClip{clipID});
}

// `translation` is the total distance since the drag began, not the distance since the last step,
// because the result is added to the seeds.
void TimelineClipDrag::updatePreview(const Uuid& clipID, TimelineClipEditMode mode,
                                     double translation, double laneWidth) {
    const TimelineProject& project = m_store.project();
    const double raw = TimelineTimeConversions{project.duration}.timeSpan(translation, laneWidth);
    const bool isMove = mode == TimelineClipEditMode::move;
    // The seeds and the clips around them stay put while the drag runs: the neighbours are
    // found once, not at every step, unless the project changed meanwhile.
    if (!m_membersRevision || *m_membersRevision != project.revision) {
        // A move takes its members from the seeds fixed in begin(), so a selection that changes
        // during the drag does not alter the group.
        const std::unordered_set<Uuid> moving =
            isMove ? clipDragKeys(m_seeds) : std::unordered_set<Uuid>{clipID};
        m_members = clipDragMembers(project, m_seeds, moving);
        m_membersRevision = project.revision;
    }
    // Trims pass the raw shift on, since clipRangeFor() limits the dragged edge itself. A move
    // needs the common shift first, so that all members stop together.
    const double shift = isMove ? clipGroupShift(project.duration, m_members, raw) : raw;
    for (const TimelineClipDragMember& member : m_members)
        m_previews[member.id] =
            clipRangeFor(project.duration, mode, member.seed, member.neighbours, shift);
}

void TimelineClipDrag::end(const Uuid& clipID, TimelineClipEditMode mode) {
    // The cursor is restored before the mode check, so a drag dropped because of a tool change
    // does not leave the closed hand behind.
    if (m_cursorPushed && m_hooks.popMoveCursor) m_hooks.popMoveCursor();
    m_cursorPushed = false;
    if (m_state.interactionMode != TimelineInteractionMode::select) {
        // The tool changed while the drag ran: nothing is committed, but the drag must not stay
        // open, or the editor would keep holding back its saves.
        m_seeds.clear();
        m_previews.clear();
        m_members.clear();
        // The cache is keyed by project revision alone. Dropping a drag applies no edit, so
        // without this reset the next drag could meet the same revision and reuse this drag's
        // members.
        m_membersRevision.reset();
        if (m_state.activeDragClipID == clipID) m_state.activeDragClipID.reset();
        return;
    }
    commit(clipID, mode);
    // commit() has already cleared the active clip, so the hook runs with the drag closed.
    if (m_hooks.persist) m_hooks.persist();
}

void TimelineClipDrag::commit(const Uuid& clipID, TimelineClipEditMode mode) {
    const TimelineProject& project = m_store.project();
    std::unordered_map<Uuid, TimelineClipRange> finals;
    const bool isMove = mode == TimelineClipEditMode::move;
    // A trim commits its own preview only. If end() comes without any change() before it, there is
    // no preview, and the clip's current range is used for either mode.
    if (!isMove || m_previews.empty()) {
        if (const auto preview = m_previews.find(clipID); !isMove && preview != m_previews.end()) {
            finals[clipID] = preview->second;
        } else if (const TimelineTrackClip* clip = firstClipWithID(project, clipID)) {
            finals[clipID] = {clip->start, clip->end};
        }
    } else {
        finals = m_previews;
    }
    TimelineGroupMoveRanges finalRanges;
    for (const auto& [id, range] : finals) finalRanges[id] = {range.start, range.end};
    std::vector<Uuid> ids = groupMoveEditOrder(m_seeds, finalRanges);
    // A group of two or more is committed exactly as previewed; a single clip snaps.
    const bool snap = !isMove || finals.size() < 2;
    std::vector<TimelineEditOperation> edits;
    for (const Uuid& id : ids) {
        // operator[] would add a range from 0 to 0 for an unknown id, so the edit order may hold
        // only ids that are in finals.
        const TimelineClipRange& range = finals[id];
        edits.push_back(ClipDragOp::SetClipRange{id, range.start, range.end, snap, mode});
    }
    // The drag is still active while its edits land, so the editor saves once, afterwards.
    m_store.applyAsOneStep(edits);
    m_seeds.clear();
    m_previews.clear();
    m_members.clear();
    m_membersRevision.reset();
    m_state.activeDragClipID.reset();
}

// Clips outside the drag have no preview and are drawn from their stored range, as is every clip
// once no drag is active.
TimelineClipRange TimelineClipDrag::displayedClipRange(const TimelineTrackClip& clip) const {
    if (m_state.activeDragClipID) {
        if (const auto found = m_previews.find(clip.id); found != m_previews.end())
            return found->second;
    }
    return {clip.start, clip.end};
}

}  // namespace vexelo

#include "Vexelo/Editor/Session/TimelinePlayheadWatch.h"

#include <cmath>

#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

// Two not-a-numbers are the same playhead, or a damaged one would count as a move forever.
bool playheadMoved(double now, double seen) {
    return now != seen && !(std::isnan(now) && std::isnan(seen));
}

TimelineProject withoutPlayhead(const TimelineProject& project) {
    TimelineProject copy = project;
    copy.playhead = 0;
    copy.backgroundSettings = {};
    copy.revision = 0;
    return copy;
}

}  // namespace

TimelinePlayheadWatch::TimelinePlayheadWatch(const TimelineProject& project)
    : m_seen(withoutPlayhead(project)),
      m_seenPlayhead(project.playhead),
      m_seenBackground(project.backgroundSettings),
      m_seenRevision(project.revision) {}

TimelineProjectChange TimelinePlayheadWatch::see(const TimelineProject& project) {
    // Unchanged lists compare by their shared storage.
    TimelineProject rest = withoutPlayhead(project);
    const bool moved = playheadMoved(project.playhead, m_seenPlayhead);
    const bool background = !(project.backgroundSettings == m_seenBackground);
    // Every edit gives a new revision: with the look alone it is a change of the look.
    const bool revised = project.revision != m_seenRevision;
    const bool more = !(rest == m_seen);
    if (!moved && !more && !background && !revised) return TimelineProjectChange::none;
    m_seen = std::move(rest);
    m_seenPlayhead = project.playhead;
    m_seenBackground = project.backgroundSettings;
    m_seenRevision = project.revision;
    if (more) return TimelineProjectChange::more;
    if (background)
        return moved ? TimelineProjectChange::more : TimelineProjectChange::backgroundOnly;
    return revised ? TimelineProjectChange::more : TimelineProjectChange::playheadOnly;
}

TimelineProjectChange TimelinePlayheadWatch::see(const TimelineEditorStoreChanges& changes,
                                                 const TimelineProject& project) {
    if (!changes.isPlayheadMoveAlone()) return see(project);
    // The store saw that the rest stayed as it was: no copy or comparison of it here.
    if (!playheadMoved(project.playhead, m_seenPlayhead)) return TimelineProjectChange::none;
    m_seenPlayhead = project.playhead;
    return TimelineProjectChange::playheadOnly;
}

bool TimelinePlayheadWatch::leavesTimelineAsItWas(const TimelineEditorStoreChanges& changes,
                                                  const TimelineProject& project) {
    const TimelineProjectChange change = see(changes, project);
    TimelineEditorStoreChanges projectAlone;
    projectAlone.insert(TimelineEditorStoreProperty::project);
    if (change == TimelineProjectChange::playheadOnly) return changes == projectAlone;
    if (change != TimelineProjectChange::backgroundOnly) return false;
    // A recorded step of the look also tells of the history and the save state, which no lane
    // draws.
    using P = TimelineEditorStoreProperty;
    for (const P bookkeeping : {P::undoStack, P::redoStack, P::lastSavedRevision, P::autoSaveTimer})
        if (changes.contains(bookkeeping)) projectAlone.insert(bookkeeping);
    return changes == projectAlone;
}

}  // namespace vexelo

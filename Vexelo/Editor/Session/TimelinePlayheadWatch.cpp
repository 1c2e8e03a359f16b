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
    return copy;
}

}  // namespace

TimelinePlayheadWatch::TimelinePlayheadWatch(const TimelineProject& project)
    : m_seen(withoutPlayhead(project)), m_seenPlayhead(project.playhead) {}

TimelineProjectChange TimelinePlayheadWatch::see(const TimelineProject& project) {
    // Unchanged lists compare by their shared storage.
    TimelineProject rest = withoutPlayhead(project);
    const bool moved = playheadMoved(project.playhead, m_seenPlayhead);
    const bool more = !(rest == m_seen);
    if (!moved && !more) return TimelineProjectChange::none;
    m_seen = std::move(rest);
    m_seenPlayhead = project.playhead;
    return more ? TimelineProjectChange::more : TimelineProjectChange::playheadOnly;
}

TimelineProjectChange TimelinePlayheadWatch::see(const TimelineEditorStoreChanges& changes,
                                                 const TimelineProject& project) {
    if (!changes.isPlayheadMoveAlone()) return see(project);
    // The store saw that the rest stayed as it was: no copy or comparison of it here.
    if (!playheadMoved(project.playhead, m_seenPlayhead)) return TimelineProjectChange::none;
    m_seenPlayhead = project.playhead;
    return TimelineProjectChange::playheadOnly;
}

bool TimelinePlayheadWatch::onlyPlayheadMoved(const TimelineEditorStoreChanges& changes,
                                              const TimelineProject& project) {
    const TimelineProjectChange change = see(changes, project);
    TimelineEditorStoreChanges projectAlone;
    projectAlone.insert(TimelineEditorStoreProperty::project);
    return changes == projectAlone && change == TimelineProjectChange::playheadOnly;
}

}  // namespace vexelo

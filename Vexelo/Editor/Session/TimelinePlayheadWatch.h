#pragma once

// Tells the project changes that only moved the playhead from the others. Playback moves the
// playhead at every tick, and the store reports that as a change of the project: views that do
// not show the playhead can skip those, and those that do can repaint its strip alone. A slider
// drag in the background's look changes the project at every step too, and no timeline view
// draws that look.

#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

class TimelineEditorStoreChanges;

enum class TimelineProjectChange { none, playheadOnly, backgroundOnly, more };

class TimelinePlayheadWatch {
public:
    explicit TimelinePlayheadWatch(const TimelineProject& project);

    // What differs between `project` and the one seen last; `project` is seen from now on.
    TimelineProjectChange see(const TimelineProject& project);
    // The same after the store's notification of `changes`, which may already tell that only
    // the playhead moved.
    TimelineProjectChange see(const TimelineEditorStoreChanges& changes,
                              const TimelineProject& project);
    // Sees `project`, and tells whether the store's notification of `changes` reported nothing
    // but a move of the playhead or a change of the background's look.
    bool leavesTimelineAsItWas(const TimelineEditorStoreChanges& changes,
                               const TimelineProject& project);
    // The playhead of the project seen last.
    double seenPlayhead() const { return m_seenPlayhead; }

private:
    // The project seen last with its playhead, revision and background's look blanked, which
    // are kept beside it; it shares its lists with the store's
    // project, so a copy costs little.
    TimelineProject m_seen;
    double m_seenPlayhead = 0;
    TimelineBackgroundSettings m_seenBackground;
    int m_seenRevision = 0;
};

}  // namespace vexelo

#pragma once

// Moving and trimming clips of the screen, webcam and audio tracks by dragging. While a drag
// runs only the previews change; its release applies one range edit per clip and the editor
// saves once. A move carries the other selected clips of the dragged clip's track along and
// stops the whole group where its first member meets a neighbour or an end of the project; a
// trim acts on the dragged clip alone. Previews are always computed from the seeds taken when
// the drag began, never from the previous step, so a drag that comes back lands where it began.

#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Vexelo/Editor/Timeline/TimelineLaneActions.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineSelection.h"

namespace vexelo {

class TimelineEditorStore;
struct TimelineEditorState;
struct TimelineProject;
struct TimelineTrackClip;

// Clips never become shorter than this while dragged; a shorter clip that is moved is shown and
// committed this long.
inline constexpr double clipDragMinimumLength = 0.08;

struct TimelineClipRange {
    double start = 0;
    double end = 0;
    bool operator==(const TimelineClipRange&) const = default;
};

// Where a clip's stationary neighbours on its track stop it: the latest end at or before the
// seed's start (0 without one) and the earliest start at or after the seed's end (the project
// duration without one). Clips of `moving`, other tracks and overlapping clips do not count.
struct TimelineClipNeighbours {
    double previousEnd = 0;
    double nextStart = 0;
};
// One clip of a running drag with what bounds it.
struct TimelineClipDragMember {
    Uuid id;
    ClipGestureSeed seed;
    TimelineClipNeighbours neighbours;
};

TimelineClipNeighbours clipDragNeighbours(const TimelineProject& project,
                                          const TimelineTrackClip& clip,
                                          const std::unordered_set<Uuid>& moving,
                                          const ClipGestureSeed& seed);

// The shift the whole moving set can make: every member stays between its neighbours and
// inside the project. The raw shift when nothing moves.
double clampedClipGroupDelta(const TimelineProject& project,
                             const std::unordered_map<Uuid, ClipGestureSeed>& seeds,
                             const std::unordered_set<Uuid>& moving, double rawShift);

// Where one clip is shown for a seed, a shift and the mode. The minimum length wins over the
// neighbour: a trim never leaves less than 0.08 s, even across the previous clip's end.
TimelineClipRange clipDragPreviewRange(const TimelineProject& project,
                                       const TimelineTrackClip& clip, TimelineClipEditMode mode,
                                       const std::unordered_set<Uuid>& moving,
                                       const ClipGestureSeed& seed, double shift);

// The clips a move drags: the selected clips of the clip's track when the clip is one of two or
// more of them, otherwise the clip alone.
std::vector<Uuid> clipMoveTargets(const TimelineProject& project, const Uuid& clipID);

// One clip drag at a time. The owner passes each step's horizontal translation (points) and
// the width the lane is drawn at.
class TimelineClipDrag {
public:
    struct Hooks {
        // Saves the editing state at once; runs after every committed drag.
        std::function<void()> persist;
        // A move shows the closed hand from its first change to its end; trims leave the cursor.
        std::function<void()> pushMoveCursor;
        std::function<void()> popMoveCursor;
    };

    TimelineClipDrag(TimelineEditorStore& store, TimelineEditorState& state, Hooks hooks = {});

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    // A change of the drag on `clipID`: true when it did something (select mode only).
    bool change(const Uuid& clipID, TimelineClipEditMode mode, double translation,
                double laneWidth);
    // The drag on `clipID` ended: applies the edits and saves. Outside select mode nothing is
    // applied and the drag is dropped.
    void end(const Uuid& clipID, TimelineClipEditMode mode);

    // Where the lane draws `clip` now.
    TimelineClipRange displayedClipRange(const TimelineTrackClip& clip) const;
    bool isActive() const;
    const std::unordered_map<Uuid, ClipGestureSeed>& seeds() const { return m_seeds; }
    const std::unordered_map<Uuid, TimelineClipRange>& previews() const { return m_previews; }

private:
    void begin(const Uuid& clipID, TimelineClipEditMode mode);
    void updatePreview(const Uuid& clipID, TimelineClipEditMode mode, double translation,
                       double laneWidth);
    void commit(const Uuid& clipID, TimelineClipEditMode mode);

    TimelineEditorStore& m_store;
    TimelineEditorState& m_state;
    Hooks m_hooks;
    std::unordered_map<Uuid, ClipGestureSeed> m_seeds;
    std::unordered_map<Uuid, TimelineClipRange> m_previews;
    bool m_cursorPushed = false;
    std::vector<TimelineClipDragMember> m_members;
    std::optional<int> m_membersRevision;
};

}  // namespace vexelo

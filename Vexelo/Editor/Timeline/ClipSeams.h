#pragma once

// Where two clips of one track touch: the seams a transition can sit on, the split points that
// can be merged back, and the controls a clip row shows there and at the project's two ends
// (the transition button or chip, the merge button, the intro and outro buttons), placed in the
// row's own coordinates. Pure reads of the project and the editor state, plus the edits a press
// on a control applies.

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Vexelo/Editor/Session/TimelineClickModifiers.h"
#include "Vexelo/Editor/Session/TimelineEditorRecords.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

class TimelineEditorStore;
struct TimelineEditorState;

// A transition seam's identity: "transition-" and the merge seam's.
std::string transitionSeamID(const TrackMergeSeam& seam);

// Neighbours in start order (stable) that touch within 0.0001 s and continue each other's
// source and speed within 0.0001.
std::vector<TrackMergeSeam> mergeSeams(const TimelineProject& project, const std::string& trackID);
// Neighbours in start order that touch within 0.001 s, whatever their sources.
std::vector<TrackMergeSeam> transitionSeams(const TimelineProject& project,
                                            const std::string& trackID);

// The seams of every track, kept sorted by time, so a row finds the ones it shows by binary
// search. Built again only when the clips change.
class TimelineSeamIndex {
public:
    TimelineSeamIndex() = default;
    explicit TimelineSeamIndex(const TimelineProject& project);

    // The seams of the track with from <= t <= to, in time order.
    std::vector<TrackMergeSeam> mergeSeamsBetween(const std::string& trackID, double from,
                                                  double to) const;
    std::vector<TrackMergeSeam> transitionSeamsBetween(const std::string& trackID, double from,
                                                       double to) const;

    // Changes with any clip's track, id, times, source range or speed.
    static std::size_t clipKey(const TimelineProject& project);

private:
    struct TrackSeams {
        std::vector<TrackMergeSeam> merge;
        std::vector<TrackMergeSeam> transition;
    };
    std::unordered_map<std::string, TrackSeams> m_tracks;
};

// The first transition of the project from the seam's left clip to its right one.
const TimelineClipTransition* seamTransition(const TimelineProject& project,
                                             const TrackMergeSeam& seam);

// How far from the pointer's time (in points) each hover control comes up.
inline constexpr double transitionHoverRadius = 16;
inline constexpr double mergeHoverRadius = 12;

// Whether the hover controls may come up: the select tool, no clip, keyframe or lane item drag,
// and a hover time.
bool seamHoverControlsAllowed(const TimelineEditorState& state);

// `laneWidth` is the width the row's times are laid over (timelineX).
bool showsTransitionControl(const TimelineProject& project, const TimelineEditorState& state,
                            const TrackMergeSeam& seam, double laneWidth);
// 24 pt without a transition; else the stretch it blends, kept within its two clips, at least
// 24 pt.
double transitionControlWidth(const TimelineProject& project,
                              const TimelineClipTransition* transition, const TrackMergeSeam& seam,
                              double laneWidth);
bool isMergeSeamHovered(const TimelineProject& project, const TimelineEditorState& state,
                        const TrackMergeSeam& seam, double laneWidth);

// 24 pt without a transition at that edge; else its length, at most half the trimmed project and
// 5 s, at least 0.08 s (0.45 s for a length that is not a number), at least 24 pt.
double boundaryTransitionWidth(const TimelineProject& project, TimelineBoundaryTransitionEdge edge,
                               double laneWidth);
const std::optional<TimelineBoundaryTransition>& boundaryTransition(
    const TimelineProject& project, TimelineBoundaryTransitionEdge edge);
// The one a press on an empty edge adds: a 0.45 s black dissolve, easing in and out.
TimelineBoundaryTransition defaultBoundaryTransition(TimelineBoundaryTransitionEdge edge);
// "Add Intro transition", "Edit Outro Cross Dissolve".
std::string boundaryTransitionHelp(const TimelineProject& project,
                                   TimelineBoundaryTransitionEdge edge);
// "Add transition", or the kind's name.
std::string transitionSeamHelp(const TimelineClipTransition* transition);

// One control of a clip row, in row coordinates (x from the row's left edge as the times are
// laid out, y from its top).
struct ClipSeamControl {
    enum class Kind { addTransition, transitionChip, merge, intro, outro };
    Kind kind = Kind::addTransition;
    double x = 0, y = 0, width = 0, height = 0;
    // Drawn in this order, higher on top: 6 for transitions and the ends, 7 for merges.
    int z = 6;
    bool selected = false;
    TrackMergeSeam seam;
    std::optional<Uuid> transitionID;
    TimelineBoundaryTransitionEdge edge = TimelineBoundaryTransitionEdge::intro;
    // The kind's short code on a chip or a set end ("D", "Wh"), the hover help.
    std::string code;
    std::string help;

    bool contains(double px, double py) const {
        return px >= x && px <= x + width && py >= y && py <= y + height;
    }
};

// The controls the row of `track` shows for times in [from, to], bottom first. Transition
// controls and the two ends only on the screen-recording row; merge buttons on every clip row.
std::vector<ClipSeamControl> clipSeamControls(const TimelineProject& project,
                                              const TimelineEditorState& state,
                                              const TimelineSeamIndex& seams,
                                              const TimelineTrack& track, double laneWidth,
                                              double laneHeight, double from, double to);
// The topmost control under the point, if any.
const ClipSeamControl* clipSeamControlAt(const std::vector<ClipSeamControl>& controls, double x,
                                         double y);

// A press on a control: adds and selects a transition, selects one, merges, or adds or selects
// an end's transition; each change is one edit of the store.
void pressClipSeamControl(TimelineEditorStore& store, TimelineEditorState& state,
                          const ClipSeamControl& control, TimelineClickModifiers modifiers);

}  // namespace vexelo

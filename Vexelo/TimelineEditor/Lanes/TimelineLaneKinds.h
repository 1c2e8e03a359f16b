#pragma once

// What the timeline knows of each track kind, one row per kind: its lane's title, symbol and
// colours, how tall its row is and whether a feature counts its rows, its gaps, its place among
// the lanes, when it gets a row, what a click on its empty space does and how it collapses. A new
// kind is one more row; the table does not compile without it.

#include <optional>
#include <string>

#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

class TimelineEditOperation;

// The colour family a lane is drawn in (the palette holds one set of lane colours per role).
enum class TimelineLaneColorRole { screencast, webcam, audio, zoom, metadata, fallback };

// A lane's row: the clips' 40 pt, the editor events' 28, the agent chips' own height, or the
// 20 pt secondary row.
enum class TimelineLaneRowHeight { clips, editorEvents, agentChips, secondary };

// Whose rows a lane is as tall as: its own one row, or the rows its feature counts.
enum class TimelineLaneRows { own, overlayItems, privacyItems };

// When a visible track gets a row. A lane shown from the hidden-lanes menu has its row although
// it holds nothing yet, so its first item can be made on it. The cursor kind has no row of its
// own: its lane is the cursor-visibility strip along the screen-recording lane's bottom.
enum class TimelineLaneShown { always, never, whileWebcamLayoutsOn, asScreenLaneStrip };

// What a click on the lane's empty space does: nothing (the lane's view selects its own items),
// adds a segment or clears the selection and selects a gap (each only when the lane has no view
// of its own that takes the click), or always the latter.
enum class TimelineLaneEmptyClick {
    lanesOwn,
    addsSegmentUnlessItsView,
    selectsUnlessItsView,
    selects
};

// A lane that collapses to one secondary row.
struct TimelineLaneCollapse {
    bool TimelineProject::*collapsed;
    TimelineEditOperation (*toggle)();
    const char* expandTooltip;
    const char* collapseTooltip;
};

struct TimelineLaneKind {
    TimelineTrackKind kind;
    // The header's title; the track's id where there is none and the track does not name it.
    const char* title;
    // The title from the track's own source and id, for the kinds whose tracks name their lane.
    std::string (*titleOfTrack)(const TimelineTrack&);
    // The symbol's name in the application's icon set, and the track's own where it picks one.
    const char* symbol;
    const char* (*symbolOfTrack)(const TimelineTrack&);
    TimelineLaneColorRole color;
    TimelineLaneRowHeight height;
    TimelineLaneRows rows;
    bool holdsClips;
    std::optional<TimelineGapLane> gapLane;
    // Top to bottom: screen first, the recorded-only lanes last.
    int orderRank;
    TimelineLaneShown shown;
    TimelineLaneEmptyClick emptyClick;
    // None for a lane that cannot collapse.
    const TimelineLaneCollapse* collapse;
};

const TimelineLaneKind& timelineLaneKind(TimelineTrackKind kind);

// The cursor-visibility strip's visibility is the first cursor track's. A project gets that track
// only when the strip is first shown or hidden by hand; until then the strip shows exactly while
// it has segments.
inline constexpr const char* cursorVisibilityStripTrackID = "cursor";
const TimelineTrack* cursorVisibilityStripTrack(const TimelineProject& project);
bool isCursorVisibilityStripShown(const TimelineProject& project);

}  // namespace vexelo

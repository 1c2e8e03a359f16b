#pragma once

// The names the timeline shows beside and on its lanes: the lane headers' symbols, buttons and
// hidden-lane list, and the clips' titles and waveform keys.

#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineLaneKinds.h"

namespace vexelo {

TimelineLaneColorRole laneColorRole(TimelineTrackKind kind);

// The symbol's name in the application's icon set.
std::string laneSymbolName(const TimelineTrack& track);

std::string hideLaneTooltip(const TimelineTrack& track);
// The lane's name as words for menus and tooltips ("3D Punch", "Overlays", "Computer Audio"),
// never a raw id such as "punch_3d".
std::string laneWordsTitle(const TimelineTrack& track);

// The header's symbols: the eye of a lane's hide button (8 pt), the crossed eye of the
// hidden-lanes menu button (9 pt), and the collapse chevron (8 pt), pointing right while the
// lane is collapsed and down while it is open.
inline constexpr const char* hideLaneSymbol = "eye";
inline constexpr int hideLaneSymbolSize = 8;
inline constexpr const char* hiddenLanesSymbol = "eye.slash";
inline constexpr int hiddenLanesSymbolSize = 9;
inline constexpr int laneCollapseChevronSize = 8;
// The screen lane's header also hides the cursor-visibility strip along the lane's bottom.
inline constexpr const char* hideCursorStripSymbol = "cursorarrow";
inline constexpr const char* hideCursorStripTooltip =
    "Hide the cursor visibility strip. Bring it back from the eye menu above the lane headers.";
inline constexpr const char* hideCursorStripAccessibleName = "Hide the Cursor Visibility strip";
std::string laneCollapseChevronSymbol(bool collapsed);

// Only the overlays and redactions lanes can collapse.
bool laneCanCollapse(TimelineTrackKind kind);
bool isLaneCollapsed(const TimelineProject& project, TimelineTrackKind kind);
std::string laneCollapseTooltip(TimelineTrackKind kind, bool collapsed);
// The edit the chevron applies; none for lanes that cannot collapse.
std::optional<TimelineEditOperation> laneCollapseToggle(TimelineTrackKind kind);

// A hidden lane is listed exactly when showing it again would give it a row.
bool isListedHiddenLane(const TimelineProject& project, const TimelineTrack& track);
// In lane order.
std::vector<TimelineTrack> hiddenLaneTracks(const TimelineProject& project);

// The media library entry the clip plays: by its trimmed media path, else the primary
// recording (the entry without a path).
const TimelineMediaItem* mediaItemForClip(const TimelineProject& project,
                                          const TimelineTrackClip& clip);
std::string clipDisplayTitle(const TimelineProject& project, const TimelineTrackClip& clip,
                             const TimelineTrack& track);
// "media:" and the trimmed media path, else the lane's own key.
std::string clipWaveformKey(const TimelineTrackClip& clip, const std::string& fallback);

}  // namespace vexelo

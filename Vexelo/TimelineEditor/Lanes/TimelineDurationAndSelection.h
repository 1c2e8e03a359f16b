#pragma once

// The project's length following its content, and the primary selection: the one per-kind
// selected id the inspectors follow, kept in step with the multi-selection. Each operation
// changes the project in place and returns whether it changed anything.

#include <optional>

#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/TimelineSelection.h"

namespace vexelo {

// `duration` = the latest end of the editable lanes (manual redactions only), never below the
// out point or 0.08 s and never beyond the source recording; then the out point and the playhead
// are pulled in to it. `inPoint` is left alone.
bool refreshProjectDuration(TimelineProject& project);

// Where the out point sits before an edit that changes the project's length.
enum class TimelineOutPointPlacement {
    // Within a millisecond of the project's end: it follows the end of the edited project.
    atProjectEnd,
    // Anywhere else: it stays and bounds the new duration from below.
    inside,
};
TimelineOutPointPlacement outPointPlacement(const TimelineProject& project);
// refreshProjectDuration, with the out point placed as `before` says.
bool refreshProjectDuration(TimelineProject& project, TimelineOutPointPlacement before);

// Sets every per-kind selected id and the editor-event signature to none; the multi-selection
// stays.
bool clearItemSelections(TimelineProject& project);

// Clears the per-kind selections and sets the one the item's case names (none for a boundary
// transition or a gap). Whether the item exists is not checked.
bool setPrimarySelection(TimelineProject& project,
                         const std::optional<TimelineSelectionItem>& item);

// Makes the item the whole selection (none empties it) and the primary selection.
bool selectTimelineItem(TimelineProject& project, const std::optional<TimelineSelectionItem>& item);

// Adds the item to the multi-selection or takes it out, drops members that no longer exist and
// makes the item (or, when it left, some remaining member) the primary selection.
bool toggleTimelineItemSelection(TimelineProject& project, const TimelineSelectionItem& item);

}  // namespace vexelo

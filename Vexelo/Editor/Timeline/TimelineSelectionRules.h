#pragma once

// The selection rules every lane shares: whether an item shows as selected, what a click with
// Shift or Ctrl selects, the run of items a Shift-click spans, the selection left after a drag,
// and which inspector tab a click shows. Selecting goes through the store's selection edits,
// which never leave an undo step.

#include <optional>
#include <span>
#include <unordered_set>

#include "Vexelo/Editor/Session/InspectorTab.h"
#include "Vexelo/Editor/Session/TimelineClickModifiers.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

class TimelineEditorStore;
struct TimelineEditorState;

// The first clip of the project with that id, or none.
const TimelineTrackClip* firstClipWithID(const TimelineProject& project, const Uuid& id);

// In the multi-selection, or named by its kind's selected id (gaps and boundary transitions
// only through the multi-selection).
bool isTimelineItemSelected(const TimelineProject& project, const TimelineSelectionItem& item);

// The first set per-kind selected id, clips first, as an item.
std::optional<TimelineSelectionItem> primarySelectionItem(const TimelineProject& project);

// The items from `first` to `second` along `ordered`, both included; none when either is not
// in the list.
std::optional<TimelineSelectionSet> selectionItemsBetween(const Uuid& first, const Uuid& second,
                                                          std::span<const Uuid> ordered,
                                                          TimelineSelectionItem (*wrap)(Uuid));

// Along one lane's items in time order; none for items of different cases, clips on different
// tracks and boundary transitions; a gap gives the clicked gap alone.
std::optional<TimelineSelectionSet> sameLaneRangeSelection(const TimelineProject& project,
                                                           const TimelineSelectionItem& start,
                                                           const TimelineSelectionItem& clicked);
// Every item on the lanes between the two that reaches into the time both share; the clicked
// item alone when they share none; none when either has no frame.
std::optional<TimelineSelectionSet> crossLaneRangeSelection(const TimelineProject& project,
                                                            const TimelineSelectionItem& start,
                                                            const TimelineSelectionItem& clicked);
// From the anchor, else the primary selection, to the clicked item; always holds the clicked
// item.
TimelineSelectionSet rangeSelection(const TimelineProject& project,
                                    const std::optional<TimelineSelectionItem>& anchor,
                                    const TimelineSelectionItem& clicked);

// The ids an action or a drag on the item carries to; boundary transitions and gaps have none.
std::unordered_set<Uuid> actionTargetIDs(const TimelineProject& project,
                                         const TimelineSelectionItem& item);

// The tab a click on the item shows: audio, camera or info for clips by their track's kind,
// none for gaps.
std::optional<InspectorTab> inspectorTabForItemClick(const TimelineProject& project,
                                                     const TimelineSelectionItem& item);

// Shows the tab and asks the inspector to bring the item into view; closes the assistant.
void focusInspector(TimelineEditorState& state, InspectorTab tab,
                    std::optional<TimelineSelectionItem> item);

// Shift selects the range from the anchor (with Ctrl added to the selection) and keeps the
// anchor; otherwise Ctrl toggles the item, a plain click selects it alone, and the item becomes
// the anchor. With a tab the inspector is focused on it.
void handleTimelineItemClick(TimelineEditorStore& store, TimelineEditorState& state,
                             const TimelineSelectionItem& item, std::optional<InspectorTab> tab,
                             TimelineClickModifiers modifiers);

// A drag that ended on one of two or more selected items of a group keeps the selection;
// otherwise the item is selected alone. The anchor stays.
void selectAfterItemDrag(TimelineEditorStore& store, TimelineEditorState& state,
                         const TimelineSelectionItem& item, std::optional<InspectorTab> tab);

}  // namespace vexelo

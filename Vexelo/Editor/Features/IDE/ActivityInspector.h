#pragma once

// The Extensions tab without Qt: which cards show, the recent editor events grouped by category
// with their rows and bulk actions, the selected event's actions and details, the browser rows
// and the agent session summary, and every edit a control sends. It reads the store's project
// when asked and keeps only view state (ActivityTabState), so a list of many thousand events
// costs what its few shown rows cost.

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Vexelo/Editor/Session/InspectorTab.h"
#include "Vexelo/Model/BrowserRecordedEventPayload.h"
#include "Vexelo/Model/IDERecordedEventPayload.h"
#include "Vexelo/Model/TimelineAnnotation.h"
#include "Vexelo/Model/TimelineTrackClip.h"

namespace vexelo {

class TimelineEditorStore;
struct TimelineProject;

// In display order.
enum class IDEEventListCategory {
    fileChanges,
    selections,
    viewport,
    contextSwitches,
    cursorContext
};

inline constexpr IDEEventListCategory ideEventListCategories[] = {
    IDEEventListCategory::fileChanges, IDEEventListCategory::selections,
    IDEEventListCategory::viewport, IDEEventListCategory::contextSwitches,
    IDEEventListCategory::cursorContext};

std::string_view ideEventCategoryID(IDEEventListCategory category);
std::string_view ideEventCategoryTitle(IDEEventListCategory category);
std::optional<IDEEventListCategory> ideEventCategoryFromID(std::string_view id);
// A type the bridge does not know counts as a cursor move.
IDEEventListCategory ideEventCategory(const IDERecordedEventPayload& event);

// An event of the project's list with its index there, which names the row.
using IndexedIDEEvent = std::pair<std::size_t, IDERecordedEventPayload>;

struct IDEEventListSection {
    IDEEventListCategory category;
    std::string id;
    std::string title;
    std::vector<IndexedIDEEvent> events;
};

// What the tab keeps while the editor lives; nothing of it is saved.
struct ActivityTabState {
    std::set<std::string> collapsedSectionIDs;
    std::optional<std::size_t> selectedBrowserEventIndex;
    // The row picked last: two events with one signature are still told apart by it.
    std::optional<std::size_t> selectedIDEEventIndex;
};

// Both selection ends present, the end not before the start.
bool ideEventHasValidSelection(const IDERecordedEventPayload& event);
bool ideEventIsZoomCueCandidate(const IDERecordedEventPayload& event);
bool ideEventIsCodeNoteCandidate(const IDERecordedEventPayload& event);
// Sorted, then kept when its fingerprint is new and it lies at least `spacing` after the last
// kept event.
std::vector<IndexedIDEEvent> spacedIDEEvents(std::vector<IndexedIDEEvent> events, double spacing);

inline constexpr double ideZoomCueSpacing = 0.75;
inline constexpr double ideCodeNoteSpacing = 1.0;
inline constexpr std::size_t recentIDEEventLimit = 12;
inline constexpr std::size_t recentBrowserEventLimit = 14;

// The selected event's index: the remembered row when it still carries the project's selected
// signature, else the first event with it; none without a match.
std::optional<std::size_t> selectedIDEEventIndex(const TimelineProject& project,
                                                 const ActivityTabState& state);
// The last 12 meaningful events (or of all when none is), the selected one added, sorted.
std::vector<IndexedIDEEvent> recentIDEEvents(const TimelineProject& project,
                                             const ActivityTabState& state);
std::vector<IDEEventListSection> ideEventSections(std::vector<IndexedIDEEvent> recent);

// "1 event", "2 events".
std::string ideSectionCountText(std::size_t count);
// "12 captured".
std::string capturedCountText(std::size_t count);
// The row's chips: the file name, then the function or the line(s).
std::vector<std::string> ideEventRowChips(const IDERecordedEventPayload& event);
// "line 12", "lines 12-18"; none without a valid selection.
std::optional<std::string> ideSelectionLinesText(const IDERecordedEventPayload& event);

struct IDEBulkActions {
    std::vector<IndexedIDEEvent> zoomCues;
    std::vector<IndexedIDEEvent> codeNotes;
    bool offered() const { return !zoomCues.empty() || !codeNotes.empty(); }
};
IDEBulkActions ideBulkActions(const IDEEventListSection& section);
// "Add Zoom Cue to Timeline", "Add 2 Zoom Cues to Timeline".
std::string bulkZoomCueTitle(std::size_t count);
// "Add Code Note Annotation", "Add 2 Code Note Annotations".
std::string bulkCodeNoteTitle(std::size_t count);

// The code note for one event: the commented text and the whole code snippet annotation.
std::string_view codeCommentMarker(const std::optional<std::string>& language);
std::string codeNotePrompt(const IDERecordedEventPayload& event, std::string_view marker);
std::string codeNoteText(const IDERecordedEventPayload& event);
TimelineAnnotation codeNoteAnnotation(const IDERecordedEventPayload& event, double projectDuration);

struct IDEInspectorAction {
    std::string id;
    std::string title;
    std::string subtitle;
    bool isEnabled = true;
};
// Zoom cue, code note and split, each only when offered; the split only while a screen clip
// plays at the event.
std::vector<IDEInspectorAction> ideInspectorActions(const IDERecordedEventPayload& event,
                                                    bool screenClipPlays);

// One browser row: the index in the project's list and the event.
using IndexedBrowserEvent = std::pair<std::size_t, BrowserRecordedEventPayload>;
// The last 14 events, the selected one added, by time (missing counts as 0), then index.
std::vector<IndexedBrowserEvent> recentBrowserEvents(const TimelineProject& project,
                                                     const ActivityTabState& state);
// The origin without its scheme; none when the page has no origin or an empty one.
std::optional<std::string> browserOriginChip(const BrowserRecordedEventPayload& event);

// "3 events" for every count; the offset with two decimals.
std::string agentEventCountText(std::size_t count);
std::string agentClockOffsetText(double offset);

inline constexpr double agentClockOffsetMinimum = -10;
inline constexpr double agentClockOffsetMaximum = 10;
inline constexpr double agentClockOffsetStep = 0.05;

// Which cards the tab shows, top to bottom.
struct ActivityCards {
    bool unavailable = false;
    bool editorEvents = false;
    bool editorActivity = false;
    bool browserEvents = false;
    bool agentSession = false;
};
ActivityCards activityCards(const TimelineProject& project, const ActivityTabState& state);

// The edits of the tab's controls, each through the store; the tab to show afterwards goes to
// `showTab`. `screenClipAt` finds the screen clip playing at a time.
class ActivityInspector {
public:
    using ScreenClipAt = std::function<std::optional<TimelineTrackClip>(double)>;

    ActivityInspector(TimelineEditorStore& store, ActivityTabState& state,
                      std::function<void(InspectorTab)> showTab, ScreenClipAt screenClipAt);

    TimelineEditorStore& store() { return m_store; }
    ActivityTabState& state() { return m_state; }
    bool screenClipPlaysAt(double time) const;

    void toggleSectionCollapsed(std::string_view id);
    // Selects the event of the row and moves the playhead to it; the tab stays.
    void jumpToIDEEvent(std::size_t index);
    // Runs the action of that id on the event; an id that is not offered does nothing.
    void performAction(std::string_view actionID, std::size_t index);
    void addBulkZoomCues(const std::vector<IndexedIDEEvent>& events);
    void addBulkCodeNotes(const std::vector<IndexedIDEEvent>& events);
    // An index outside the list does nothing.
    void selectBrowserEvent(std::size_t index);
    void setAgentClockOffset(double offset);

private:
    void show(InspectorTab tab);
    void select(const IndexedIDEEvent& event);

    TimelineEditorStore& m_store;
    ActivityTabState& m_state;
    std::function<void(InspectorTab)> m_showTab;
    ScreenClipAt m_screenClipAt;
};

}  // namespace vexelo

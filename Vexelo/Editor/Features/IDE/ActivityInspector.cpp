/*
 * Turns the recorded editor, browser and agent events of a project into the lists, texts and
 * actions of the activity tab, and carries out those actions on the store. The free functions only
 * read the project and tab state: they pick recent events, group them by category and say what
 * each event offers. ActivityInspector uses the same rules before it applies an edit, so what is
 * offered and what is accepted agree. The selected editor event is held twice, as a signature in
 * the project and as an index in the tab state; the signature decides and the index is a shortcut.
 */
#include "Vexelo/Editor/Features/IDE/ActivityInspector.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <unordered_set>

#include "Vexelo/Editor/Inspector/InspectorListOrderings.h"
#include "Vexelo/Model/IDEBridgeEditorSnapshot.h"
#include "Vexelo/Model/TimelineAnnotationAnimation.h"
#include "Vexelo/Model/TimelineAnnotationStyle.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

using Op = TimelineEditOperation;
using Type = IDEBridgeEventType;

// An unknown type is read as a cursor move by every rule here.
Type eventType(const IDERecordedEventPayload& event) {
    return ideBridgeEventTypeFromRawValue(event.type).value_or(Type::cursorMove);
}

// A name that is present but empty counts as no name.
bool hasFunctionName(const IDERecordedEventPayload& event) {
    return event.functionName && !event.functionName->empty();
}

// A plain cursor move says little, so it passes only with a valid selection or a function name;
// the other known types always pass.
bool isMeaningful(const IDERecordedEventPayload& event) {
    const Type type = eventType(event);
    if (type != Type::cursorMove) return true;
    return ideEventHasValidSelection(event) || hasFunctionName(event);
}

std::string countText(std::size_t count, const char* suffix) {
    return std::to_string(count) + suffix;
}

// A split needs a screen clip at the event's time and an event that marks a change of context. A
// cursor move qualifies only with a function name, and a scroll of the visible range does not
// qualify.
bool canSplitAt(const IDERecordedEventPayload& event, bool screenClipPlays) {
    if (!screenClipPlays) return false;
    switch (eventType(event)) {
        case Type::activeEditorChanged:
        case Type::editorFocus:
        case Type::editorBlur:
            return true;
        case Type::selection:
            return ideEventHasValidSelection(event);
        case Type::visibleRange:
            return false;
        case Type::cursorMove:
            return hasFunctionName(event);
    }
    return false;
}

struct ActionSubtitles {
    const char* zoom;
    const char* note;
    const char* split;
};

// An empty subtitle belongs to an action that is not offered for that event: editor focus and blur
// are no zoom candidates, and a selection without valid lines cannot split. A change to those
// rules needs a matching text here.
ActionSubtitles actionSubtitles(const IDERecordedEventPayload& event) {
    switch (eventType(event)) {
        case Type::activeEditorChanged:
            return {"Emphasize file transition", "Document the file change",
                    "Create a new beat for this file"};
        case Type::selection:
            if (ideEventHasValidSelection(event))
                return {"Focus selected lines", "Capture selected lines",
                        "Start a new beat for this selection"};
            return {"Focus current edit area", "Describe this selection change", ""};
        case Type::visibleRange:
            return {"Frame the visible code window", "Note the code window in view", ""};
        case Type::editorFocus:
            return {"", "Mark editor focus return", "Start a focused edit beat"};
        case Type::editorBlur:
            return {"", "Mark editor focus loss", "Separate the context switch"};
        case Type::cursorMove:
            if (hasFunctionName(event))
                return {"Focus current function context", "Mark current function",
                        "Break at this function context"};
            return {"Focus cursor area", "Mark current cursor context", ""};
    }
    return {"", "", ""};
}

// The part must not be empty, as find would then match at every position and the loop would not
// end. The search goes on from the point of erasure, so text that closes up into a new match
// starting there is removed too.
std::string removeAll(std::string text, std::string_view part) {
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at))
        text.erase(at, part.size());
    return text;
}

}  // namespace

// These ids name the list's sections and are what ideEventCategoryFromID matches against, so each
// must stay distinct; the titles below can change freely.
std::string_view ideEventCategoryID(IDEEventListCategory category) {
    switch (category) {
        case IDEEventListCategory::fileChanges:
            return "fileChanges";
        case IDEEventListCategory::selections:
            return "selections";
        case IDEEventListCategory::viewport:
            return "viewport";
        case IDEEventListCategory::contextSwitches:
            return "contextSwitches";
        case IDEEventListCategory::cursorContext:
            return "cursorContext";
    }
    return "cursorContext";
}

std::string_view ideEventCategoryTitle(IDEEventListCategory category) {
    switch (category) {
        case IDEEventListCategory::fileChanges:
            return "Files";
        case IDEEventListCategory::selections:
            return "Selections";
        case IDEEventListCategory::viewport:
            return "View";
        case IDEEventListCategory::contextSwitches:
            return "Switches";
        case IDEEventListCategory::cursorContext:
            return "Cursor";
    }
    return "Cursor";
}

// Searches the same table that orders the sections, so a category left out of
// ideEventListCategories is neither listed nor found by its id.
std::optional<IDEEventListCategory> ideEventCategoryFromID(std::string_view id) {
    for (IDEEventListCategory category : ideEventListCategories)
        if (ideEventCategoryID(category) == id) return category;
    return std::nullopt;
}

// Every event lands in exactly one category; an unknown type goes to the cursor category by way of
// eventType.
IDEEventListCategory ideEventCategory(const IDERecordedEventPayload& event) {
    switch (eventType(event)) {
        case Type::activeEditorChanged:
            return IDEEventListCategory::fileChanges;
        case Type::selection:
            return IDEEventListCategory::selections;
        case Type::visibleRange:
            return IDEEventListCategory::viewport;
        case Type::editorFocus:
        case Type::editorBlur:
            return IDEEventListCategory::contextSwitches;
        case Type::cursorMove:
            return IDEEventListCategory::cursorContext;
    }
    return IDEEventListCategory::cursorContext;
}

bool ideEventHasValidSelection(const IDERecordedEventPayload& event) {
    return event.selectedStartLine && event.selectedEndLine &&
           *event.selectedEndLine >= *event.selectedStartLine;
}

// A selection event counts even without valid lines, since its type alone is enough; only a cursor
// move has to bring lines or a function name.
bool ideEventIsZoomCueCandidate(const IDERecordedEventPayload& event) {
    switch (eventType(event)) {
        case Type::activeEditorChanged:
        case Type::selection:
        case Type::visibleRange:
            return true;
        case Type::editorFocus:
        case Type::editorBlur:
            return false;
        case Type::cursorMove:
            return ideEventHasValidSelection(event) || hasFunctionName(event);
    }
    return false;
}

bool ideEventIsCodeNoteCandidate(const IDERecordedEventPayload& event) {
    // An empty function name counts here, unlike everywhere else.
    return event.fileName().has_value() || event.functionName.has_value() ||
           ideEventHasValidSelection(event) || event.cursorLine.has_value();
}

// Thins events out in time order and drops repeats. With a spacing of 2 and distinct events at 0,
// 1 and 2.5 seconds, it keeps 0 and 2.5. Running it again on its own result with the same spacing
// removes nothing more.
std::vector<IndexedIDEEvent> spacedIDEEvents(std::vector<IndexedIDEEvent> events, double spacing) {
    sortIDEEventsByTime(events);
    std::vector<IndexedIDEEvent> kept;
    std::unordered_set<std::string> seen;
    for (IndexedIDEEvent& event : events) {
        std::string fingerprint = event.second.semanticFingerprint();
        if (seen.contains(fingerprint)) continue;
        // The gap is measured from the last event kept, not the last one seen, so a dense run
        // still yields an event each time the spacing has passed.
        if (!kept.empty() && event.second.t - kept.back().second.t < spacing) continue;
        // Recorded only for events that are kept: one dropped for its spacing does not block a
        // later event with the same fingerprint.
        seen.insert(std::move(fingerprint));
        kept.push_back(std::move(event));
    }
    return kept;
}

// Finds where the project's selected signature sits in the event list, or nothing when no event
// carries it any more.
std::optional<std::size_t> selectedIDEEventIndex(const TimelineProject& project,
                                                 const ActivityTabState& state) {
    if (!project.selectedIDEEventSignature) return std::nullopt;
    const std::string& signature = *project.selectedIDEEventSignature;
    const auto& events = project.ideEvents;
    // The remembered index is tried first but trusted only if its event still has the signature,
    // as the list may have changed. It also keeps the chosen row when two events share a
    // signature, where the search would return the first.
    if (state.selectedIDEEventIndex && *state.selectedIDEEventIndex < events.size() &&
        events[*state.selectedIDEEventIndex].signature() == signature)
        return state.selectedIDEEventIndex;
    // Only events whose time writes as the signature's three decimals can match: a cheap number
    // test spares formatting the signature of every event of a long recording.
    double signatureTime = 0;
    // The signature begins with the time; one that does not start with a number can match no
    // event.
    if (std::sscanf(signature.c_str(), "%lf", &signatureTime) != 1) return std::nullopt;
    // The tolerance covers the rounding: 12.3456 written as 12.346 is off by 0.0004, within 0.001.
    // With a sorted list the search can start at the lower edge of that window and stop past its
    // upper edge; an unsorted one is read in full.
    const std::size_t first =
        events.isSortedByTime() ? events.lowerBoundTime(signatureTime - 0.001) : 0;
    for (std::size_t i = first; i < events.size(); ++i) {
        const double t = events.timeAt(i);
        if (events.isSortedByTime() && t > signatureTime + 0.001) break;
        // Written as a negated comparison so that a time that is not a number is skipped too.
        if (!(std::fabs(t - signatureTime) <= 0.001)) continue;
        if (events[i].signature() == signature) return i;
    }
    return std::nullopt;
}

// Returns the newest meaningful events, plus the selected one, in time order. Each row keeps its
// index in the project's full list, which the actions need to find the event again.
std::vector<IndexedIDEEvent> recentIDEEvents(const TimelineProject& project,
                                             const ActivityTabState& state) {
    const auto& events = project.ideEvents;
    std::vector<IndexedIDEEvent> recent;
    // From the end, so a long recording costs the rows it shows.
    for (std::size_t i = events.size(); i > 0 && recent.size() < recentIDEEventLimit; --i)
        if (isMeaningful(events[i - 1])) recent.emplace_back(i - 1, events[i - 1]);
    // When the recording holds nothing but plain cursor moves, show the newest of those rather
    // than an empty list.
    if (recent.empty())
        for (std::size_t i = events.size(); i > 0 && recent.size() < recentIDEEventLimit; --i)
            recent.emplace_back(i - 1, events[i - 1]);
    // An older selection is added on top of the limit, so the list can be one row longer than it
    // and the selected event always has a row.
    if (const auto selected = selectedIDEEventIndex(project, state)) {
        const bool listed = std::any_of(recent.begin(), recent.end(),
                                        [&](const auto& row) { return row.first == *selected; });
        if (!listed) recent.emplace_back(*selected, events[*selected]);
    }
    // The rows were gathered from the end backwards with the selection last, so they need sorting
    // before display.
    sortIDEEventsByTime(recent);
    return recent;
}

// Sections follow the order of ideEventListCategories, and rows keep their order within each. A
// category without events gets no section.
std::vector<IDEEventListSection> ideEventSections(std::vector<IndexedIDEEvent> recent) {
    std::vector<IDEEventListSection> sections;
    for (IDEEventListCategory category : ideEventListCategories) {
        IDEEventListSection section{category,
                                    std::string(ideEventCategoryID(category)),
                                    std::string(ideEventCategoryTitle(category)),
                                    {}};
        for (const IndexedIDEEvent& row : recent)
            if (ideEventCategory(row.second) == category) section.events.push_back(row);
        if (!section.events.empty()) sections.push_back(std::move(section));
    }
    return sections;
}

std::string ideSectionCountText(std::size_t count) {
    return count == 1 ? std::string("1 event") : countText(count, " events");
}

std::string capturedCountText(std::size_t count) {
    return countText(count, " captured");
}

std::optional<std::string> ideSelectionLinesText(const IDERecordedEventPayload& event) {
    if (!ideEventHasValidSelection(event)) return std::nullopt;
    if (*event.selectedStartLine == *event.selectedEndLine)
        return "line " + std::to_string(*event.selectedStartLine);
    return "lines " + std::to_string(*event.selectedStartLine) + "-" +
           std::to_string(*event.selectedEndLine);
}

// At most two chips: the file, then the function or, failing that, the selected lines.
std::vector<std::string> ideEventRowChips(const IDERecordedEventPayload& event) {
    std::vector<std::string> chips;
    if (auto name = event.fileName()) chips.push_back(std::move(*name));
    if (hasFunctionName(event))
        chips.push_back(*event.functionName);
    else if (auto lines = ideSelectionLinesText(event))
        chips.push_back(std::move(*lines));
    return chips;
}

// An event can qualify for both lists. Each list is thinned with its own spacing, so the counts on
// the two buttons may differ.
IDEBulkActions ideBulkActions(const IDEEventListSection& section) {
    std::vector<IndexedIDEEvent> zoom;
    std::vector<IndexedIDEEvent> notes;
    for (const IndexedIDEEvent& row : section.events) {
        if (ideEventIsZoomCueCandidate(row.second)) zoom.push_back(row);
        if (ideEventIsCodeNoteCandidate(row.second)) notes.push_back(row);
    }
    return {spacedIDEEvents(std::move(zoom), ideZoomCueSpacing),
            spacedIDEEvents(std::move(notes), ideCodeNoteSpacing)};
}

std::string bulkZoomCueTitle(std::size_t count) {
    if (count == 1) return "Add Zoom Cue to Timeline";
    return "Add " + std::to_string(count) + " Zoom Cues to Timeline";
}

std::string bulkCodeNoteTitle(std::size_t count) {
    if (count == 1) return "Add Code Note Annotation";
    return "Add " + std::to_string(count) + " Code Note Annotations";
}

// Picks the comment sign for a note by the language's id, whatever its case; an absent or unlisted
// language gets the slashes.
std::string_view codeCommentMarker(const std::optional<std::string>& language) {
    static constexpr std::string_view hashLanguages[] = {
        "python", "ruby", "shellscript", "shell", "yaml", "toml", "dockerfile", "makefile"};
    if (!language) return "//";
    std::string lower = *language;
    // The byte goes through unsigned char because tolower is undefined for negative values other
    // than EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for (std::string_view hashLanguage : hashLanguages)
        if (lower == hashLanguage) return "#";
    return "//";
}

// Gives the note's closing line, which the user is meant to replace or complete. The text set
// first serves cursor moves, and so unknown types too.
std::string codeNotePrompt(const IDERecordedEventPayload& event, std::string_view marker) {
    const char* text = " Note what changed at this cursor position.";
    switch (eventType(event)) {
        case Type::activeEditorChanged:
            text = " Capture why the recording moved into this file.";
            break;
        case Type::selection:
            text = " Explain the selected change or why these lines matter.";
            break;
        case Type::visibleRange:
            text = " Summarize what is currently being shown in the editor.";
            break;
        case Type::editorFocus:
            text = " Resume the coding narrative from this point.";
            break;
        case Type::editorBlur:
            text = " Note the context switch away from the editor.";
            break;
        case Type::cursorMove:
            break;
    }
    return std::string(marker) + text;
}

std::string codeNoteText(const IDERecordedEventPayload& event) {
    const std::string marker(codeCommentMarker(event.language));
    std::vector<std::string> lines;
    lines.push_back(marker + " Editor event: " + event.title());
    if (auto name = event.fileName()) lines.push_back(marker + " File: " + *name);
    if (hasFunctionName(event)) lines.push_back(marker + " Function: " + *event.functionName);
    if (auto selection = ideSelectionLinesText(event))
        lines.push_back(marker + " Selection: " + *selection);
    else if (event.cursorLine)
        lines.push_back(marker + " Cursor: line " + std::to_string(*event.cursorLine));
    if (eventType(event) == Type::visibleRange && event.visibleStartLine && event.visibleEndLine)
        lines.push_back(marker + " Visible: " + std::to_string(*event.visibleStartLine) + "-" +
                        std::to_string(*event.visibleEndLine));
    // An empty line without a marker sets the facts apart from the prompt.
    lines.emplace_back();
    lines.push_back(codeNotePrompt(event, marker));
    std::string text;
    // Line breaks go between the lines only, so the note does not end with one.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += '\n';
        text += lines[i];
    }
    return text;
}

// Makes a code annotation with a fresh id, centred in the frame, that starts at the event. The
// caller applies it to the store; nothing is added here.
TimelineAnnotation codeNoteAnnotation(const IDERecordedEventPayload& event,
                                      double projectDuration) {
    CodeSnippetStyle style;
    style.code = codeNoteText(event);
    // The machine's monospace family stands in for the other platform's code font.
    style.fontFamily = annotationCodeFontFamily;
    style.fontSize = ideEventHasValidSelection(event) ? 15 : 14;
    style.textColor = {0.85, 0.9, 0.95, 1.0};
    style.backgroundColor = {0.1, 0.1, 0.12, 0.95};
    style.backgroundOpacity = 0.95;
    style.cornerRadius = 10;
    style.paddingH = 20;
    style.paddingV = 16;
    TimelineAnnotation note;
    note.id = Uuid::random();
    note.kind.value = std::move(style);
    note.startTime = event.t;
    // A note lasts three seconds but stops at the project's end: in a 10 second project an event
    // at 8.5 gives 8.5 to 10, not 11.5.
    note.endTime = std::min(projectDuration, event.t + 3.0);
    note.position = {0.5, 0.5, TimelineAnnotationAnchor::center};
    note.entranceAnimation = TimelineAnnotationAnimation::defaultFade();
    note.exitAnimation = note.entranceAnimation;
    note.zOrder = 100;
    return note;
}

// Lists what one event offers, in the order zoom, note, split. performAction checks its id against
// this same list, so an action added here needs a branch there.
std::vector<IDEInspectorAction> ideInspectorActions(const IDERecordedEventPayload& event,
                                                    bool screenClipPlays) {
    const ActionSubtitles subtitles = actionSubtitles(event);
    std::vector<IDEInspectorAction> actions;
    if (ideEventIsZoomCueCandidate(event))
        actions.push_back({"zoom", "Add Zoom Cue", subtitles.zoom, true});
    if (ideEventIsCodeNoteCandidate(event))
        actions.push_back({"note", "Add Code Note", subtitles.note, true});
    if (canSplitAt(event, screenClipPlays))
        actions.push_back({"split", "Split Screen Clip", subtitles.split, true});
    return actions;
}

std::vector<IndexedBrowserEvent> recentBrowserEvents(const TimelineProject& project,
                                                     const ActivityTabState& state) {
    const auto& events = project.browserEvents;
    // The subtraction is made only when there are more events than the limit, as an unsigned size
    // would wrap below zero. Were the limit 20, 50 events would start at index 30 and 12 at index
    // 0.
    const std::size_t first =
        events.size() > recentBrowserEventLimit ? events.size() - recentBrowserEventLimit : 0;
    std::vector<IndexedBrowserEvent> recent;
    // One place more than the tail, for an older selected event.
    recent.reserve(events.size() - first + 1);
    for (std::size_t i = first; i < events.size(); ++i) recent.emplace_back(i, events[i]);
    // An index at or after first is already in the list, so adding it would show the row twice;
    // one beyond the end is ignored.
    if (const auto selected = state.selectedBrowserEventIndex;
        selected && *selected < first && *selected < events.size())
        recent.emplace_back(*selected, events[*selected]);
    sortBrowserEventsByTime(recent);
    return recent;
}

// Shows the origin without its scheme, and no chip for an event whose page or origin is absent or
// empty.
std::optional<std::string> browserOriginChip(const BrowserRecordedEventPayload& event) {
    if (!event.page || !event.page->origin || event.page->origin->empty()) return std::nullopt;
    return removeAll(removeAll(*event.page->origin, "https://"), "http://");
}

std::string agentEventCountText(std::size_t count) {
    return countText(count, " events");
}

std::string agentClockOffsetText(double offset) {
    // An infinite or undefined offset is shown as 0.00.
    if (!std::isfinite(offset)) offset = 0;
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", offset);
    return text;
}

// Decides which cards the tab shows. The editor activity card needs a selection that still
// resolves to an event, not just a stored signature; the unavailable card appears only when all
// three event lists are empty.
ActivityCards activityCards(const TimelineProject& project, const ActivityTabState& state) {
    ActivityCards cards;
    cards.editorEvents = !project.ideEvents.empty();
    cards.editorActivity = cards.editorEvents && selectedIDEEventIndex(project, state).has_value();
    cards.browserEvents = !project.browserEvents.empty();
    cards.agentSession = !project.agentEvents.empty();
    cards.unavailable = !cards.editorEvents && !cards.browserEvents && !cards.agentSession;
    return cards;
}

ActivityInspector::ActivityInspector(TimelineEditorStore& store, ActivityTabState& state,
                                     std::function<void(InspectorTab)> showTab,
                                     ScreenClipAt screenClipAt)
    : m_store(store),
      m_state(state),
      m_showTab(std::move(showTab)),
      m_screenClipAt(std::move(screenClipAt)) {}

// Without a lookup function no clip is taken to play, so a split is not offered.
bool ActivityInspector::screenClipPlaysAt(double time) const {
    return m_screenClipAt && m_screenClipAt(time).has_value();
}

void ActivityInspector::show(InspectorTab tab) {
    if (m_showTab) m_showTab(tab);
}

void ActivityInspector::toggleSectionCollapsed(std::string_view id) {
    const std::string key(id);
    // erase returns how many ids it removed: zero means the section was open, and its id is then
    // inserted to collapse it.
    if (!m_state.collapsedSectionIDs.erase(key)) m_state.collapsedSectionIDs.insert(key);
}

// The index is stored before the signature is applied, so that anything reading the selection
// during that apply already finds the two in step. The playhead then moves to the event.
void ActivityInspector::select(const IndexedIDEEvent& event) {
    m_state.selectedIDEEventIndex = event.first;
    m_store.apply(Op::SelectIDEEvent{event.second.signature()});
    m_store.apply(Op::SetPlayhead{event.second.t});
}

void ActivityInspector::jumpToIDEEvent(std::size_t index) {
    const auto& events = m_store.project().ideEvents;
    // The index may come from a list drawn before the events changed, so one past the end is
    // ignored.
    if (index >= events.size()) return;
    select({index, events[index]});
    show(InspectorTab::ide);
}

// Runs one of the actions ideInspectorActions offers for the event at this index in the project's
// list.
void ActivityInspector::performAction(std::string_view actionID, std::size_t index) {
    const auto& events = m_store.project().ideEvents;
    if (index >= events.size()) return;
    const IndexedIDEEvent event{index, events[index]};
    // Worked out afresh from the current project, with the clip looked up at the event's time and
    // not at the playhead. An id that is no longer offered does nothing.
    const std::vector<IDEInspectorAction> offered =
        ideInspectorActions(event.second, screenClipPlaysAt(event.second.t));
    if (std::none_of(offered.begin(), offered.end(),
                     [&](const IDEInspectorAction& a) { return a.id == actionID; }))
        return;
    if (actionID == "zoom") {
        // Selecting first also puts the playhead on the event where the cue is added.
        select(event);
        m_store.apply(Op::AddZoomSegment{event.second.t, "ide-event"});
        show(InspectorTab::ide);
    } else if (actionID == "note") {
        select(event);
        m_store.apply(
            Op::AddAnnotation{codeNoteAnnotation(event.second, m_store.project().duration)});
        show(InspectorTab::annotations);
    } else if (actionID == "split") {
        // Looked up again: the clip may have gone since the tile was drawn.
        const std::optional<TimelineTrackClip> clip =
            m_screenClipAt ? m_screenClipAt(event.second.t) : std::nullopt;
        if (!clip) return;
        // The split operation takes no arguments: it acts on the selected clip at the playhead, so
        // both must be set before it. Unlike the other two actions, this one leaves the selected
        // event as it was.
        m_store.apply(Op::SetPlayhead{event.second.t});
        m_store.apply(Op::SelectClip{clip->id});
        m_store.apply(Op::SplitSelectedClipAtPlayhead{});
        show(InspectorTab::info);
    }
}

// Filters and thins the events itself, so a caller may pass a whole section as well as the list
// from ideBulkActions, which comes through unchanged.
void ActivityInspector::addBulkZoomCues(const std::vector<IndexedIDEEvent>& events) {
    std::vector<IndexedIDEEvent> candidates;
    for (const IndexedIDEEvent& event : events)
        if (ideEventIsZoomCueCandidate(event.second)) candidates.push_back(event);
    candidates = spacedIDEEvents(std::move(candidates), ideZoomCueSpacing);
    // Stops before any edit, and keeps the call to back() below from reaching into an empty list.
    if (candidates.empty()) return;
    for (const IndexedIDEEvent& event : candidates)
        m_store.apply(Op::AddZoomSegment{event.second.t, "ide-bulk"});
    // The candidates are in time order, so the selection and the playhead end on the latest cue
    // added.
    select(candidates.back());
    show(InspectorTab::ide);
}

// Works as the bulk zoom cues do, with the rule and spacing for notes, and ends on the annotations
// tab where the new notes are edited.
void ActivityInspector::addBulkCodeNotes(const std::vector<IndexedIDEEvent>& events) {
    std::vector<IndexedIDEEvent> candidates;
    for (const IndexedIDEEvent& event : events)
        if (ideEventIsCodeNoteCandidate(event.second)) candidates.push_back(event);
    candidates = spacedIDEEvents(std::move(candidates), ideCodeNoteSpacing);
    if (candidates.empty()) return;
    for (const IndexedIDEEvent& event : candidates)
        m_store.apply(
            Op::AddAnnotation{codeNoteAnnotation(event.second, m_store.project().duration)});
    select(candidates.back());
    show(InspectorTab::annotations);
}

// A browser event's selection lives only in the tab state as an index; unlike an editor event it
// leaves no signature in the project.
void ActivityInspector::selectBrowserEvent(std::size_t index) {
    const auto& events = m_store.project().browserEvents;
    if (index >= events.size()) return;
    m_state.selectedBrowserEventIndex = index;
    // A browser event may lack a time; the playhead then goes to the start.
    m_store.apply(Op::SetPlayhead{events[index].t.value_or(0)});
    show(InspectorTab::ide);
}

void ActivityInspector::setAgentClockOffset(double offset) {
    m_store.apply(Op::SetAgentClockOffset{offset});
}

}  // namespace vexelo

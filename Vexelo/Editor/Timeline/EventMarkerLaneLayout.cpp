/*
 * Merges the recorded editor and browser events into one list of markers sorted by time, and
 * answers which marker is near a point, which ones are in view and what a tap or hover on one
 * gives. EventMarkerLaneIndex::update has to run before the queries and again when the project's
 * events change. The searches work on positions in a list sorted by time, so they need a scale
 * whose timelineX never decreases with time. Results name an editor event by signature and a
 * browser event by list index; tapEventLane and eventHoverCardText resolve these against the
 * current project and give up if the event is no longer there.
 */
#include "Vexelo/Editor/Timeline/EventMarkerLaneLayout.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Timeline/TimelineLaneMetrics.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

using Op = TimelineEditOperation;

// An unknown type string counts as a cursor move, so such an event still gets a marker, and its
// selection, file or function can still decide the kind.
IDEBridgeEventType ideEventType(const IDERecordedEventPayload& event) {
    return ideBridgeEventTypeFromRawValue(event.type).value_or(IDEBridgeEventType::cursorMove);
}

// An event without a time sits at the start of the lane.
double browserEventTime(const BrowserRecordedEventPayload& event) {
    return event.t.value_or(0);
}

}  // namespace

// The first matching test wins, so the order is the priority. A visibleRange event whose file
// differs from the previous one's is a file marker, not a scroll marker, and with a valid
// selection it would be a selection marker.
EditorEventMarkerKind editorEventMarkerKind(const IDERecordedEventPayload& event,
                                            const IDERecordedEventPayload* previous) {
    using K = EditorEventMarkerKind;
    const IDEBridgeEventType type = ideEventType(event);
    if (event.hasValidSelection() || type == IDEBridgeEventType::selection) return K::selection;
    if (type == IDEBridgeEventType::editorFocus || type == IDEBridgeEventType::editorBlur)
        return K::editor;
    // Both sides are optionals, so losing the file counts as a change too. Without a previous
    // event, merely having a file is enough.
    const bool fileChanged = previous ? event.file != previous->file : event.file.has_value();
    if (type == IDEBridgeEventType::activeEditorChanged || fileChanged) return K::file;
    // Unlike the file, a function name that disappears is no change: the event must name one
    // itself.
    if (event.functionName && (!previous || event.functionName != previous->functionName))
        return K::function;
    if (type == IDEBridgeEventType::visibleRange) return K::scroll;
    return K::cursor;
}

EventMarkerLook editorEventMarkerLook(EditorEventMarkerKind kind) {
    using K = EditorEventMarkerKind;
    using C = EventMarkerColor;
    switch (kind) {
        case K::selection:
            return {"selection.pin.in.out", C::controlActive};
        case K::editor:
            return {"macwindow", C::metadataMarker};
        case K::file:
            return {"doc.text", C::frozenWater};
        case K::function:
            return {"function", C::lightBlue};
        case K::scroll:
            return {"arrow.up.and.down", C::textSecondary};
        case K::cursor:
            return {"text.cursor", C::textMuted};
    }
    // Reached only for a value outside the enum. With no default case in the switch, compilers can
    // warn when a new kind is left out.
    return {"text.cursor", C::textMuted};
}

const char* editorEventCardLabel(EditorEventMarkerKind kind) {
    using K = EditorEventMarkerKind;
    switch (kind) {
        case K::selection:
            return "Selection";
        case K::editor:
            return "Editor";
        case K::file:
            return "File";
        case K::function:
            return "Code";
        case K::scroll:
            return "Scroll";
        case K::cursor:
            return "Cursor";
    }
    return "Cursor";
}

EventMarkerLook browserEventMarkerLook(const BrowserRecordedEventPayload& event) {
    using C = EventMarkerColor;
    // Stays in place for event types that cannot be parsed.
    EventMarkerLook look{"circle.fill", C::metadataMarker};
    if (const std::optional<BrowserEventKind> kind = parseBrowserEventType(event.eventType)) {
        switch (*kind) {
            case BrowserEventKind::pageReady:
                look = {"globe", C::metadataMarker};
                break;
            case BrowserEventKind::click:
                look = {"cursorarrow.click", C::metadataMarker};
                break;
            case BrowserEventKind::focus:
            case BrowserEventKind::input:
                look = {"character.cursor.ibeam", C::lightBlue};
                break;
            case BrowserEventKind::selection:
                look = {"selection.pin.in.out", C::controlActive};
                break;
            case BrowserEventKind::routeChange:
                look = {"arrow.triangle.turn.up.right.diamond.fill", C::textSecondary};
                break;
            case BrowserEventKind::scrollStop:
                look = {"arrow.up.and.down", C::metadataMarker};
                break;
            case BrowserEventKind::modalOpen:
                look = {"macwindow", C::frozenWater};
                break;
        }
    }
    // Comes after the switch so that it overrides the colour of every kind; the symbol still tells
    // what happened.
    if (event.hasSensitivePrivacyFlags()) look.color = C::warning;
    return look;
}

// Returns whether the markers were rebuilt. Comparing storage instead of contents keeps the call
// cheap when nothing changed, and m_built forces the first build whatever the empty member lists
// compare as.
bool EventMarkerLaneIndex::update(const TimelineProject& project) {
    if (m_built && project.ideEvents.sharesStorageWith(m_ideEvents) &&
        project.browserEvents.sharesStorageWith(m_browserEvents))
        return false;
    m_built = true;
    m_ideEvents = project.ideEvents;
    m_browserEvents = project.browserEvents;
    m_markers.clear();
    m_signatures.clear();
    m_firstBySignature.clear();
    m_markers.reserve(m_ideEvents.size() + m_browserEvents.size());
    m_signatures.reserve(m_ideEvents.size());
    // A copy rather than a pointer, because the loop variable ends with each pass and a pointer to
    // it would dangle in the next.
    std::optional<IDERecordedEventPayload> previous;
    for (const IDERecordedEventPayload event : m_ideEvents) {
        const std::size_t i = m_signatures.size();
        m_signatures.push_back(event.signature());
        // emplace leaves an existing entry alone, so a repeated signature keeps its first index:
        // for A, B, A the map holds A at 0 and B at 1, while m_signatures holds all three.
        m_firstBySignature.emplace(m_signatures.back(), i);
        m_markers.push_back(
            {event.t, EventLaneRef::Source::ide, i,
             editorEventMarkerLook(editorEventMarkerKind(event, previous ? &*previous : nullptr))});
        previous = event;
    }
    for (std::size_t i = 0; i < m_browserEvents.size(); ++i) {
        // as_const selects the const operator[], so this is a plain read of a list whose storage
        // the next update compares.
        const BrowserRecordedEventPayload& event = std::as_const(m_browserEvents)[i];
        m_markers.push_back({browserEventTime(event), EventLaneRef::Source::browser, i,
                             browserEventMarkerLook(event)});
    }
    // At equal times editor events come before browser events, and the stable sort keeps list
    // order within each source.
    std::stable_sort(m_markers.begin(), m_markers.end(), [](const Marker& a, const Marker& b) {
        if (a.time != b.time) return a.time < b.time;
        return a.source == EventLaneRef::Source::ide && b.source == EventLaneRef::Source::browser;
    });
    return true;
}

std::optional<std::size_t> EventMarkerLaneIndex::firstIDEEvent(const std::string& signature) const {
    const auto found = m_firstBySignature.find(signature);
    if (found == m_firstBySignature.end()) return std::nullopt;
    return found->second;
}

// Returns the first marker at or right of x, or the list's size if there is none.
std::size_t EventMarkerLaneIndex::lowerBound(const TimelineLaneScale& scale, double x) const {
    return std::size_t(
        std::partition_point(m_markers.begin(), m_markers.end(),
                             [&](const Marker& m) { return scale.timelineX(m.time) < x; }) -
        m_markers.begin());
}

// For x 100 and a distance of 8, markers at 93, 97 and 103 are all candidates. 97 and 103 tie at
// 3, so the source and then the index decide, not which was met first.
std::optional<EventLaneRef> EventMarkerLaneIndex::nearest(double x, const TimelineLaneScale& scale,
                                                          double largestDistance) const {
    // Only markers within the distance can win; among equal distances the editor event and then
    // the earlier one in its list, as a scan of both lists in order would keep.
    const Marker* best = nullptr;
    double bestDistance = 0;
    for (std::size_t i = lowerBound(scale, x - largestDistance); i < m_markers.size(); ++i) {
        const Marker& m = m_markers[i];
        const double mx = scale.timelineX(m.time);
        if (mx > x + largestDistance) break;
        const double distance = std::abs(mx - x);
        // The bounds x - largestDistance and x + largestDistance can round differently from mx -
        // x, so the distance itself is checked again.
        if (distance > largestDistance) continue;
        const bool wins =
            !best || distance < bestDistance ||
            (distance == bestDistance &&
             (m.source < best->source || (m.source == best->source && m.index < best->index)));
        if (wins) {
            best = &m;
            bestDistance = distance;
        }
    }
    if (!best) return std::nullopt;
    if (best->source == EventLaneRef::Source::browser) return EventLaneRef::browser(best->index);
    return EventLaneRef::ide(m_signatures[best->index]);
}

// Gives a half-open range of marker indices, last excluded. It is widened by half a highlighted
// marker so that one centred just outside still draws its visible part. The second search starts
// at first, so last is never below it.
std::pair<std::size_t, std::size_t> EventMarkerLaneIndex::visible(const TimelineLaneScale& scale,
                                                                  double left, double right) const {
    const double reach = EventMarkerLaneMetrics::highlightedWidth / 2;
    const std::size_t first = lowerBound(scale, left - reach);
    const std::size_t last =
        std::size_t(std::partition_point(
                        m_markers.begin() + std::ptrdiff_t(first), m_markers.end(),
                        [&](const Marker& m) { return scale.timelineX(m.time) <= right + reach; }) -
                    m_markers.begin());
    return {first, last};
}

// Returns true only if an event was selected. The editor selection lives in the store and the
// browser one in the state, so each branch has to clear the other for just one to remain.
bool tapEventLane(TimelineEditorStore& store, TimelineEditorState& state,
                  const EventMarkerLaneIndex& index, const TimelineLaneScale& scale, double x) {
    if (state.interactionMode != TimelineInteractionMode::select) return false;
    const std::optional<EventLaneRef> ref =
        index.nearest(x, scale, EventMarkerLaneMetrics::tapDistance);
    if (!ref) return false;
    const TimelineProject& project = store.project();
    if (ref->source == EventLaneRef::Source::browser) {
        // The index may have been built from an earlier project, so the position is checked before
        // use.
        if (ref->index >= project.browserEvents.size()) return false;
        // Read before the edits, since project refers to the store's own data, which they may
        // change.
        const double t = browserEventTime(project.browserEvents[ref->index]);
        store.apply(Op::SelectIDEEvent{std::nullopt});
        state.selectedBrowserEventIndex = ref->index;
        store.apply(Op::SetPlayhead{t});
        return true;
    }
    // The ref carries only a signature, so events sharing one all lead to the first, and the
    // playhead goes to that event's time.
    const std::optional<std::size_t> first = index.firstIDEEvent(ref->signature);
    if (!first || *first >= project.ideEvents.size()) return false;
    const double t = project.ideEvents.timeAt(*first);
    state.selectedBrowserEventIndex.reset();
    store.apply(Op::SelectIDEEvent{ref->signature});
    store.apply(Op::SetPlayhead{t});
    return true;
}

EventCardText ideEventCardText(const IDERecordedEventPayload& event) {
    // Judged without a previous event, so any file counts as new: a visibleRange event that names
    // a file but has no valid selection is labelled "File" here, even if its marker shows
    // scrolling.
    const EditorEventMarkerKind kind = editorEventMarkerKind(event, nullptr);
    const EventMarkerLook look = editorEventMarkerLook(kind);
    return {look.symbol, look.color,    editorEventCardLabel(kind),
            false,       event.title(), event.detailSummary()};
}

EventCardText browserEventCardText(const BrowserRecordedEventPayload& event) {
    const EventMarkerLook look = browserEventMarkerLook(event);
    const bool sensitive = event.hasSensitivePrivacyFlags();
    EventCardText text{look.symbol, look.color,           browserEventCategoryTitle(event),
                       sensitive,   event.displayTitle(), std::nullopt};
    // For an event with sensitive flags the detail stays empty and only the title and category are
    // passed on.
    if (!sensitive) text.detail = event.detailSummary();
    return text;
}

std::optional<EventCardText> eventHoverCardText(const TimelineProject& project,
                                                const EventMarkerLaneIndex& index,
                                                const EventLaneRef& ref) {
    if (ref.source == EventLaneRef::Source::browser) {
        if (ref.index >= project.browserEvents.size()) return std::nullopt;
        return browserEventCardText(project.browserEvents[ref.index]);
    }
    const std::optional<std::size_t> first = index.firstIDEEvent(ref.signature);
    if (!first || *first >= project.ideEvents.size()) return std::nullopt;
    return ideEventCardText(project.ideEvents[*first]);
}

double eventHoverCardLeft(double markerX, double laneWidth) {
    const double w = EventMarkerLaneMetrics::cardPlacementWidth;
    // Centres the card on the marker, then keeps it within the lane. If w were 200 in a lane of
    // 600, a marker at 50 would give 0 and one at 580 would give 400. In a lane narrower than the
    // card the right limit becomes 0, so the card starts at the left edge.
    return std::min(std::max(0.0, markerX - w / 2), std::max(0.0, laneWidth - w));
}

double eventHoverCardWidth(double laneWidth) {
    // 28% of the lane, held between 150 and 220: a lane of 600 gives 168, one of 400 gives 150 and
    // one of 1000 gives 220.
    return std::min(220.0, std::max(150.0, 0.28 * laneWidth));
}

}  // namespace vexelo

#pragma once

// The editor and browser event lane without Qt: what each recorded code-editor and browser
// event's marker shows, which marker lies nearest a point (binary search over the markers in
// time order), what a tap on the lane selects, and the hover card's texts and place.

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Vexelo/Editor/Session/TimelineLaneScale.h"
#include "Vexelo/Foundation/CowArray.h"
#include "Vexelo/Foundation/RecordedLane.h"
#include "Vexelo/Model/BrowserRecordedEventPayload.h"
#include "Vexelo/Model/IDERecordedEventPayload.h"

namespace vexelo {

class TimelineEditorStore;
struct TimelineEditorState;
struct TimelineProject;

// The palette role a marker is drawn in; `metadataMarker` is the marker colour of the metadata
// lane's tokens.
enum class EventMarkerColor {
    controlActive,
    metadataMarker,
    frozenWater,
    lightBlue,
    textSecondary,
    textMuted,
    warning,
};

enum class EditorEventMarkerKind { selection, file, function, scroll, cursor, editor };

struct EventMarkerLook {
    const char* symbol = "circle.fill";
    EventMarkerColor color = EventMarkerColor::metadataMarker;
};

// The first rule that holds, against the editor event before it in the list (none for the
// first).
EditorEventMarkerKind editorEventMarkerKind(const IDERecordedEventPayload& event,
                                            const IDERecordedEventPayload* previous);
EventMarkerLook editorEventMarkerLook(EditorEventMarkerKind kind);
// "Selection", "Editor", "File", "Code", "Scroll", "Cursor".
const char* editorEventCardLabel(EditorEventMarkerKind kind);
// By the event's type; a sensitive event is drawn in the warning colour.
EventMarkerLook browserEventMarkerLook(const BrowserRecordedEventPayload& event);

// One marker: an editor event by its signature, or a browser event by its index.
struct EventLaneRef {
    enum class Source { ide, browser };
    Source source = Source::ide;
    std::string signature;
    std::size_t index = 0;

    static EventLaneRef ide(std::string signature) {
        return {Source::ide, std::move(signature), 0};
    }
    static EventLaneRef browser(std::size_t index) { return {Source::browser, {}, index}; }
    bool operator==(const EventLaneRef& other) const {
        if (source != other.source) return false;
        return source == Source::ide ? signature == other.signature : index == other.index;
    }
};

struct EventMarkerLaneMetrics {
    static constexpr double laneHeight = 28;
    static constexpr double tapDistance = 22;
    static constexpr double hoverDistance = 24;
    // A highlighted marker's frame; half of it is the reach beyond the event's x.
    static constexpr double highlightedWidth = 18;
    static constexpr double markerWidth = 14;
    static constexpr double cardPlacementWidth = 200;
    static constexpr double cardTop = -82;
};

// The project's editor and browser events as markers ordered by time, rebuilt only when either
// list changed.
class EventMarkerLaneIndex {
public:
    struct Marker {
        double time = 0;
        EventLaneRef::Source source = EventLaneRef::Source::ide;
        // In `ideEvents` or `browserEvents`.
        std::size_t index = 0;
        EventMarkerLook look;
    };

    // Whether it was rebuilt.
    bool update(const TimelineProject& project);

    // By time, then editor events before browser events, then list order.
    const std::vector<Marker>& markers() const { return m_markers; }
    const std::string& ideSignature(std::size_t ideIndex) const { return m_signatures[ideIndex]; }
    // The first editor event with `signature`.
    std::optional<std::size_t> firstIDEEvent(const std::string& signature) const;

    // The marker nearest lane x within `largestDistance` points; ties go to editor events, then
    // to the earlier in its list.
    std::optional<EventLaneRef> nearest(double x, const TimelineLaneScale& scale,
                                        double largestDistance) const;
    // The markers whose frames may meet lane x in [left, right].
    std::pair<std::size_t, std::size_t> visible(const TimelineLaneScale& scale, double left,
                                                double right) const;

private:
    // First marker whose x is at least `x`.
    std::size_t lowerBound(const TimelineLaneScale& scale, double x) const;

    RecordedLane<IDERecordedEventPayload> m_ideEvents;
    CowArray<BrowserRecordedEventPayload> m_browserEvents;
    bool m_built = false;
    std::vector<Marker> m_markers;
    std::vector<std::string> m_signatures;
    std::unordered_map<std::string, std::size_t> m_firstBySignature;
};

// A tap at lane x in the select tool: the nearest marker within 22 points is selected (an editor
// event in the project, a browser event in the state; each clears the other) and the playhead
// moves to its time. Whether an event was selected; the caller then shows the editor tab.
bool tapEventLane(TimelineEditorStore& store, TimelineEditorState& state,
                  const EventMarkerLaneIndex& index, const TimelineLaneScale& scale, double x);

struct EventCardText {
    const char* symbol = "circle.fill";
    EventMarkerColor color = EventMarkerColor::metadataMarker;
    std::string label;
    bool isSensitive = false;
    std::string title;
    // None for a sensitive browser event: its label and page path stay off the screen.
    std::optional<std::string> detail;
};

// The editor card classifies its event with no previous event.
EventCardText ideEventCardText(const IDERecordedEventPayload& event);
EventCardText browserEventCardText(const BrowserRecordedEventPayload& event);
// The card of the hovered marker; none when the ref names no event.
std::optional<EventCardText> eventHoverCardText(const TimelineProject& project,
                                                const EventMarkerLaneIndex& index,
                                                const EventLaneRef& ref);

// The card's leading edge, placed as if 200 points wide and kept on the lane.
double eventHoverCardLeft(double markerX, double laneWidth);
double eventHoverCardWidth(double laneWidth);

}  // namespace vexelo

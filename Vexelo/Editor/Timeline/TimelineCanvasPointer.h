#pragma once

// What the pointer does on the timeline canvas. Every press goes through one dispatcher that
// picks, in this order: the pinned header column, an item's trim edge, an item's body, and
// only then the canvas itself (scrubbing, seeking, hover and cut previews). Lanes register
// handlers for their items; what reaches the canvas never moves an item.

#include <functional>
#include <optional>
#include <string>

#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Timeline/TimelinePaneLayout.h"

namespace vexelo {

class TimelineEditorStore;

// Canvas-only interaction state beside the editor's session state.
struct TimelineCanvasInteraction {
    bool isTimelineItemDragging = false;
    bool isTimelineMagnifying = false;
    bool isProjectLengthDragging = false;
    // Set while a lane that keeps its own drag state (overlays, privacy) drags an item.
    bool isLaneItemDragging = false;
    // The viewport's scroll position, as the scroll bars report it.
    double scrollX = 0;
    double scrollY = 0;
    // When the last throttled preview update was let through (seconds, any clock).
    std::optional<double> lastInteractivePreviewUpdateAt;
};

// Intermediate scrub and hover positions reach the preview at most this often.
inline constexpr double timelineInteractivePreviewInterval = 1.0 / 30;

// Whether an item drag of any kind owns the pointer.
bool timelineRefusesPointer(const TimelineEditorState& state,
                            const TimelineCanvasInteraction& interaction);
// Forced updates always pass; others at most once per interval.
bool shouldApplyInteractivePreviewUpdate(TimelineCanvasInteraction& interaction, bool forced,
                                         double now);

// The store's split rules: a clip more than 0.25 s inside both ends, a zoom segment 0.08 s.
bool canSplitClipAt(const TimelineProject& project, double time);
bool canSplitZoomSegmentAt(const TimelineProject& project, double time);
// Within 0.25 s of a clip edge or 0.08 s of a zoom segment edge.
bool isNearCutBoundary(const TimelineProject& project, double time);

enum class TimelineItemEdge { leading, trailing };

// An item a lane drew on the canvas, for the dispatcher's hit test.
struct TimelineCanvasItem {
    std::string id;
    double left = 0, right = 0, top = 0, bottom = 0;
    bool trimmable = true;
};

// The grab zones over an item's edges: 6 pt strips, 5 pt in from top and bottom, grown by
// 6 pt on every side, so a press up to 6 pt outside the item still takes its edge.
struct TimelineEdgeZone {
    double left = 0, right = 0, top = 0, bottom = 0;
    bool contains(double x, double y) const {
        return x >= left && x <= right && y >= top && y <= bottom;
    }
};
TimelineEdgeZone timelineEdgeZone(const TimelineCanvasItem& item, TimelineItemEdge edge);
// The resize cursor in the select tool, the crosshair in every other.
bool edgeZoneShowsResizeCursor(TimelineInteractionMode mode);

enum class TimelinePressTarget { header, trimEdge, item, canvas };

struct TimelinePressHit {
    TimelinePressTarget target = TimelinePressTarget::canvas;
    std::string itemID;
    TimelineItemEdge edge = TimelineItemEdge::leading;
};

class TimelineCanvasPointer {
public:
    enum class Phase { began, changed, ended };

    struct Ports {
        // Moves the playhead; `forced` marks the final position of a gesture.
        std::function<void(bool forced, double time)> scrubPlayhead;
        std::function<double()> now;
        // Optional: lanes' item gestures. Without them presses fall through to the canvas.
        std::function<void(const std::string& id, TimelineItemEdge edge, double x, Phase phase)>
            trimItem;
        std::function<void(const std::string& id, double x, double y, Phase phase)> dragItem;
    };

    TimelineCanvasPointer(TimelineEditorState& state, TimelineCanvasInteraction& interaction,
                          Ports ports);

    void setPorts(Ports ports) { m_ports = std::move(ports); }
    // The items of the frame being shown, topmost last.
    void setItems(std::vector<TimelineCanvasItem> items) { m_items = std::move(items); }
    void setPane(const TimelinePaneLayout* pane, const TimelineProject* project) {
        m_pane = pane;
        m_project = project;
    }

    // What a press at canvas (x, y) would go to; y below the ruler band is in canvas space.
    TimelinePressHit hitTest(double x, double y) const;

    // Mouse events in canvas coordinates. A press that moves less than 8 pt before release is a
    // tap.
    void press(double x, double y);
    void move(double x, double y);
    void release(double x, double y);
    // The pointer hovers at canvas x (buttons up), or has left the canvas.
    void hover(std::optional<double> x);

    // The three canvas rules, also callable on their own.
    void handleCanvasDrag(double x, bool ended);
    void handleCanvasTap(double x);
    void handleCanvasHover(std::optional<double> x);

    bool isPressed() const { return m_press.has_value(); }
    // Whether a lane takes presses on item edges (only then do edges show the resize cursor).
    bool handlesTrims() const { return bool(m_ports.trimItem); }

    static constexpr double dragMinimumDistance = 8;

private:
    struct Press {
        TimelinePressHit hit;
        double x = 0, y = 0;
        bool dragging = false;
    };

    TimelineEditorState& m_state;
    TimelineCanvasInteraction& m_interaction;
    Ports m_ports;
    const TimelinePaneLayout* m_pane = nullptr;
    const TimelineProject* m_project = nullptr;
    std::vector<TimelineCanvasItem> m_items;
    std::optional<Press> m_press;
};

// Scrubbing through the store: the final position always, intermediate ones throttled.
void scrubTimelinePlayhead(TimelineEditorStore& store, TimelineCanvasInteraction& interaction,
                           bool forced, double time, double now);

}  // namespace vexelo

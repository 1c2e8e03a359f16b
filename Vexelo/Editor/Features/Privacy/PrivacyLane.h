#pragma once

// What the privacy lane does without its widgets: the state of one block, the clicks that select
// blocks, the entries of a block's context menu and the edits they send, and the move and trim
// drags. Lives on the store's thread. Drag state is view state: while a drag runs only the
// preview ranges change; the project changes on release, one trim edit per item, then the
// editing state is saved.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "Vexelo/Editor/Features/Privacy/PrivacyLaneItems.h"
#include "Vexelo/Editor/Session/TimelineInteractionMode.h"
#include "Vexelo/Editor/Timeline/TimelineLaneActions.h"
#include "Vexelo/Foundation/Observation.h"
#include "Vexelo/Foundation/Uuid.h"

namespace vexelo {

class PrivacyInspector;
class TimelineEditorStore;
struct TimelineProject;

struct PrivacyLaneViewState {
    TimelineInteractionMode interactionMode = TimelineInteractionMode::select;
    // Where the lane leaves room before time 0, in points.
    double laneContentLeadingInset = 0;
    std::optional<double> hoverPreviewTime;
    bool isTimelineItemDragging = false;

    std::unordered_map<Uuid, ClipGestureSeed> redactionGestureSeeds;
    std::optional<Uuid> activeRedactionDetectionID;
    std::unordered_map<Uuid, TimelineSampleTimeRange> redactionPreviewRanges;

    std::unordered_map<Uuid, ClipGestureSeed> textReplacementGestureSeeds;
    std::optional<Uuid> activeTextReplacementOverlayID;
    std::unordered_map<Uuid, TimelineSampleTimeRange> textReplacementPreviewRanges;
};

// Everything one block shows.
struct PrivacyLaneBlockState {
    TimelineSampleTimeRange shownRange;
    PrivacyLaneBlockFrame frame;
    bool selected = false;
    bool analysing = false;
    // Only while not analysing.
    bool needsRefresh = false;
    std::string title;
    // Empty when there is nothing to say.
    std::string tooltip;
    bool showsLabel = false;
    double fillOpacity = 0;
};

enum class PrivacyLaneMenuAction { jumpHere, refreshTracking, setProjectEndToSegmentEnd, remove };

// One row of a block's context menu; a divider carries no action.
struct PrivacyLaneMenuEntry {
    std::string title;
    std::optional<PrivacyLaneMenuAction> action;
    bool isDestructive = false;
};

class PrivacyLane {
public:
    // Shows the Privacy inspector tab, scrolled to the item when one is given.
    using FocusInspector = std::function<void(const std::optional<TimelineSelectionItem>&)>;

    // `inspector` holds the running region analyses and must use `store`; both must outlive the
    // lane. `onPersist` saves the editing state at once.
    PrivacyLane(TimelineEditorStore& store, PrivacyInspector& inspector,
                std::function<void()> onPersist = {}, FocusInspector focusInspector = {});
    ~PrivacyLane();

    PrivacyLane(const PrivacyLane&) = delete;
    PrivacyLane& operator=(const PrivacyLane&) = delete;

    // The editor's selection rules for item clicks (see TimelineItemClickHandler).
    void setItemClickHandler(TimelineItemClickHandler handler) { m_itemClick = std::move(handler); }

    const PrivacyLaneViewState& state() const { return m_state; }
    TimelineEditorStore& store() const { return m_store; }
    PrivacyInspector& inspector() const { return m_inspector; }
    // Listeners hear of every change of the drag state or tool.
    [[nodiscard]] Subscription subscribe(
        std::function<void(const PrivacyLaneViewState&)> listener) {
        return m_observable.subscribe(std::move(listener));
    }
    void setInteractionMode(TimelineInteractionMode mode);
    void setLaneContentLeadingInset(double inset);

    // ---- The lane
    std::vector<PrivacyLaneItem> items() const;
    double height() const;
    bool isCollapsed() const;
    // Flips the collapsed flag as an edit (undoable).
    void toggleCollapsed();
    TimelineLaneScale scale(double laneWidth) const;

    // ---- One block
    // The preview range while a drag of the item's kind runs and holds one for it, else the
    // item's own range.
    TimelineSampleTimeRange displayRange(const PrivacyLaneItem& item) const;
    PrivacyLaneBlockState blockState(const PrivacyLaneItem& item, double laneWidth) const;
    // A single click: a redaction selects in every tool, a replacement only with `select`.
    void handleItemClick(const PrivacyLaneItem& item, TimelineClickModifiers modifiers);

    // ---- The context menu
    static const std::vector<PrivacyLaneMenuEntry>& menuEntries();
    // Acts on `item` alone (as captured when the block was built); `shownRange` is the range
    // the block showed then.
    void performMenuAction(PrivacyLaneMenuAction action, const PrivacyLaneItem& item,
                           const TimelineSampleTimeRange& shownRange);
    // Sets the project's length to `end` and saves.
    void setProjectEndToSegmentEnd(double start, double end);

    // ---- Drags. Every change runs begin then update; the release runs end. The gesture entry
    // points below do that, and nothing at all unless the tool is `select`.
    // Returns whether the change was handled; `pushesClosedHand` is set for the first change of
    // a move, when the view should show the closed hand.
    bool dragChanged(const PrivacyLaneItem& item, TimelineClipEditMode mode, double translation,
                     double laneWidth, bool* pushesClosedHand = nullptr);
    // Applies the edits and saves; returns whether the release was handled.
    bool dragEnded(const PrivacyLaneItem& item, TimelineClipEditMode mode);

    void beginDrag(const PrivacyLaneItem& item);
    void updateDrag(const PrivacyLaneItem& item, TimelineClipEditMode mode, double translation,
                    double laneWidth);
    void endDrag(const PrivacyLaneItem& item, TimelineClipEditMode mode);

    // The multi-selection when the item belongs to one of two or more existing items, else the
    // item alone.
    std::vector<TimelineSelectionItem> actionTargetItems(const TimelineSelectionItem& item) const;
    // With no seeds, delta; else delta kept so that the seeds neither start before `lowerBound`
    // nor end after `limit` (the project duration when absent), the limit winning.
    double clampedGroupMoveDelta(const std::unordered_map<Uuid, ClipGestureSeed>& seeds,
                                 std::optional<double> limit, double delta,
                                 double lowerBound) const;

private:
    struct KindAccess;

    void changed();
    void focus(const std::optional<TimelineSelectionItem>& item);
    void selectForContextMenu(const TimelineSelectionItem& item);

    TimelineEditorStore& m_store;
    PrivacyInspector& m_inspector;
    std::function<void()> m_onPersist;
    FocusInspector m_focusInspector;
    TimelineItemClickHandler m_itemClick;
    PrivacyLaneViewState m_state;
    Observable<PrivacyLaneViewState> m_observable;
};

}  // namespace vexelo

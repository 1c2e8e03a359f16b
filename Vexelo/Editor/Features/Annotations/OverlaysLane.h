#pragma once

// What the overlays lane does without its widgets: the state of one bar, the clicks that select
// bars, the entries of a bar's context menu and the edits they send, and the move and trim drags
// of visual-asset and annotation bars. Lives on the store's thread. Drag state is view state:
// while a drag runs only the preview ranges change; the project changes on release, one range
// edit per item, then the editing state is saved.

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Vexelo/Editor/Features/Annotations/OverlayLaneItems.h"
#include "Vexelo/Editor/Session/TimelineInteractionMode.h"
#include "Vexelo/Editor/Session/TimelineLaneScale.h"
#include "Vexelo/Editor/Timeline/TimelineLaneActions.h"
#include "Vexelo/Foundation/Observation.h"
#include "Vexelo/Foundation/Uuid.h"

namespace vexelo {

class TimelineEditorStore;

struct OverlaysLaneViewState {
    TimelineInteractionMode interactionMode = TimelineInteractionMode::select;
    // Where the lane leaves room before time 0, in points.
    double laneContentLeadingInset = 0;
    std::optional<double> hoverPreviewTime;
    bool isTimelineItemDragging = false;
    // Set by a click on the watermark bar; the watermark's preview overlay reads it.
    bool isWatermarkSelected = false;

    std::optional<Uuid> activeVisualAssetDragID;
    std::unordered_map<Uuid, ClipGestureSeed> visualAssetDragSeeds;
    std::unordered_map<Uuid, TimelineSampleTimeRange> visualAssetDragPreviewRanges;

    std::optional<Uuid> activeAnnotationDragID;
    std::unordered_map<Uuid, ClipGestureSeed> annotationDragSeeds;
    std::unordered_map<Uuid, TimelineSampleTimeRange> annotationDragPreviewRanges;
};

// The pointer shapes a bar shows while the pointer is over it.
enum class OverlayLanePointerCursor { pointingHand, openHand };

// The sizes of the lit strip along a bar's top edge, in points.
struct OverlayLaneStripMetrics {
    double thickness = 2;
    double topInset = 2;
    double horizontalInset = 3;
    double bloomHeight = 4;
    double idleGlowRadius = 1.3;
    double selectedGlowRadius = 2.2;
    double horizontalGlowOutset = 4;

    bool operator==(const OverlayLaneStripMetrics&) const = default;

    static OverlayLaneStripMetrics compact();
    static OverlayLaneStripMetrics large();
};

// Everything one bar shows; opacities are multiplied into the palette colours.
struct OverlayLaneBarState {
    TimelineSampleTimeRange shownRange;
    OverlayLaneBarFrame frame;
    bool selected = false;
    // The watermark's switch; true for the other kinds.
    bool enabled = true;
    // "Watermark" or "Watermark Off", the asset's display name, the annotation's title.
    std::string title;
    bool showsLabel = false;
    double labelSpacing = 4;
    double labelOpacity = 0.98;
    // Annotation labels carry a text shadow.
    bool labelHasShadow = false;
    // The body's gradient opacity, then the opacity the filled body is drawn at.
    double bodyOpacity = 0.44;
    double fillOpacity = 1;
    double stripOpacity = 1;
    bool stripSelected = false;
    OverlayLaneStripMetrics strip;
    double shadowOpacity = 0.26;
    double shadowRadius = 1;
    OverlayLanePointerCursor cursor = OverlayLanePointerCursor::openHand;
    // Whether the body moves and the edges trim.
    bool draggable = false;
    // Empty when the bar has none.
    std::string tooltip;
};

enum class OverlayLaneMenuAction {
    toggleWatermarkEnabled,
    removeWatermark,
    duplicate,
    setProjectEndToSegmentEnd,
    remove,
};

// One row of a bar's context menu; a divider carries no action.
struct OverlayLaneMenuEntry {
    std::string title;
    std::optional<OverlayLaneMenuAction> action;
    bool isDestructive = false;

    bool operator==(const OverlayLaneMenuEntry&) const = default;
};

inline constexpr const char* overlaysLaneCollapsedTooltip =
    "Expand the overlays lane to edit annotations and imported assets.";
inline constexpr const char* watermarkLaneTooltip =
    "Project-wide watermark spans the full video duration.";

// The shortest span a lane drag leaves an asset or an annotation.
inline constexpr double overlayLaneDragMinimumLength = 0.1;

class OverlaysLane {
public:
    // Shows the inspector's "Overlays" tab.
    using FocusInspector = std::function<void()>;

    // `store` must outlive the lane. `onPersist` saves the editing state at once.
    explicit OverlaysLane(TimelineEditorStore& store, std::function<void()> onPersist = {},
                          FocusInspector focusInspector = {});
    ~OverlaysLane();

    OverlaysLane(const OverlaysLane&) = delete;
    OverlaysLane& operator=(const OverlaysLane&) = delete;

    const OverlaysLaneViewState& state() const { return m_state; }
    TimelineEditorStore& store() const { return m_store; }
    // Listeners hear of every change of the drag state, the tool or the watermark selection.
    [[nodiscard]] Subscription subscribe(
        std::function<void(const OverlaysLaneViewState&)> listener) {
        return m_observable.subscribe(std::move(listener));
    }
    void setInteractionMode(TimelineInteractionMode mode);
    void setLaneContentLeadingInset(double inset);
    // The editor's selection rules for item clicks (see TimelineItemClickHandler).
    void setItemClickHandler(TimelineItemClickHandler handler) { m_itemClick = std::move(handler); }

    // ---- The lane
    std::vector<OverlayLaneItem> overlayLaneItems() const;
    // The expanded lane's height, whether or not the lane is collapsed now.
    double overlayLaneHeight() const;
    // The height the timeline gives the lane: one secondary row while collapsed.
    double laneHeight() const;
    bool isCollapsed() const;
    // Flips the collapsed flag as an edit (undoable).
    void toggleCollapsed();
    TimelineLaneScale scale(double laneWidth) const;

    // ---- One bar
    // The preview range while a drag of the kind runs and holds one for the item, else the
    // stored range.
    TimelineSampleTimeRange displayedVisualAssetRange(const TimelineVisualAsset& asset) const;
    TimelineSampleTimeRange displayedAnnotationRange(const TimelineAnnotation& annotation) const;
    // The watermark: 0 to the project's duration.
    TimelineSampleTimeRange displayedRange(const OverlayLaneItem& item) const;
    OverlayLaneBarState barState(const OverlayLaneItem& item, double laneWidth) const;
    bool isTimelineItemSelected(const TimelineSelectionItem& item) const;

    // ---- Clicks
    // A visual-asset or annotation bar: plain selects it alone, Shift adds it, Command toggles
    // it; then the Overlays tab is shown. The watermark bar: selectWatermarkLaneItem.
    void handleItemClick(const OverlayLaneItem& item, TimelineClickModifiers modifiers);
    // Marks the watermark selected and shows the Overlays tab; the timeline selection stays.
    void selectWatermarkLaneItem();

    // ---- The context menu
    std::vector<OverlayLaneMenuEntry> menuEntries(const OverlayLaneItem& item) const;
    // Acts on `item` alone (as captured when the bar was built); `shownRange` is the range the
    // bar showed then.
    void performMenuAction(OverlayLaneMenuAction action, const OverlayLaneItem& item,
                           const TimelineSampleTimeRange& shownRange);
    // Sets the project's length to `end` and saves.
    void setProjectEndToSegmentEnd(double end);

    // ---- Drags. Every change runs begin then update; the release runs end. Nothing happens
    // unless the tool is `select`. Each returns whether it acted.
    bool visualAssetLaneDragChanged(double translation, const TimelineVisualAsset& asset,
                                    TimelineClipEditMode mode, double laneWidth);
    bool visualAssetLaneDragEnded(double translation, const TimelineVisualAsset& asset,
                                  TimelineClipEditMode mode);
    void beginVisualAssetLaneDrag(const TimelineVisualAsset& asset);
    void updateVisualAssetLaneDrag(const TimelineVisualAsset& asset, TimelineClipEditMode mode,
                                   double translation, double laneWidth);
    void endVisualAssetLaneDrag(const TimelineVisualAsset& asset, TimelineClipEditMode mode);
    // The range an item seeded at seedStart…seedEnd lands on after `delta` seconds: at least
    // 0.1 s long, from 0 on, and within the duration as far as its length fits.
    TimelineSampleTimeRange visualAssetDragRange(TimelineClipEditMode mode, double seedStart,
                                                 double seedEnd, double delta) const;

    bool annotationLaneDragChanged(double translation, const TimelineAnnotation& annotation,
                                   TimelineClipEditMode mode, double laneWidth);
    bool annotationLaneDragEnded(double translation, const TimelineAnnotation& annotation,
                                 TimelineClipEditMode mode);

    // The drag-start callback of a bar's gestures: the generic form of the two kinds above.
    bool dragChanged(const OverlayLaneItem& item, TimelineClipEditMode mode, double translation,
                     double laneWidth);
    bool dragEnded(const OverlayLaneItem& item, TimelineClipEditMode mode);

private:
    struct KindAccess;

    void changed();
    void focus();
    bool dragChangedOf(KindAccess kind, const Uuid& id, double start, double end,
                       TimelineClipEditMode mode, double translation, double laneWidth);
    bool dragEndedOf(KindAccess kind, const Uuid& id, double start, double end,
                     TimelineClipEditMode mode);
    void beginDragOf(KindAccess kind, const Uuid& id);
    void updateDragOf(KindAccess kind, const Uuid& id, double start, double end,
                      TimelineClipEditMode mode, double translation, double laneWidth);
    void endDragOf(KindAccess kind, const Uuid& id, double start, double end,
                   TimelineClipEditMode mode);
    void selectForContextMenu(const TimelineSelectionItem& item);

    TimelineEditorStore& m_store;
    std::function<void()> m_onPersist;
    FocusInspector m_focusInspector;
    TimelineItemClickHandler m_itemClick;
    OverlaysLaneViewState m_state;
    Observable<OverlaysLaneViewState> m_observable;
};

}  // namespace vexelo

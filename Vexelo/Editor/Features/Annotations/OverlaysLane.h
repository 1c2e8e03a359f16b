#pragma once

// What the overlays lane does without its widgets: its three segment-lane kinds (visual assets
// and annotations, which drag, and the watermark, which does not), the look of one bar, the
// watermark's own click and the edits of the bars' context menus. The clicks, drags and menus
// themselves are the SegmentLane's. Lives on the store's thread.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Editor/Features/Annotations/OverlayLaneItems.h"
#include "Vexelo/Editor/Session/TimelineLaneScale.h"
#include "Vexelo/Editor/Timeline/SegmentLane.h"
#include "Vexelo/Foundation/Observation.h"
#include "Vexelo/Foundation/Uuid.h"

namespace vexelo {

class TimelineEditorStore;

struct OverlaysLaneViewState : SegmentLaneViewState {
    // Set by a click on the watermark bar; the watermark's preview overlay reads it.
    bool isWatermarkSelected = false;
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

// The codes of the bars' menu rows.
enum class OverlayLaneMenuAction {
    toggleWatermarkEnabled,
    removeWatermark,
    duplicate,
    setProjectEndToSegmentEnd,
    remove,
};

inline constexpr const char* overlaysLaneCollapsedTooltip =
    "Expand the overlays lane to edit annotations and imported assets.";
inline constexpr const char* watermarkLaneTooltip =
    "Project-wide watermark spans the full video duration.";

// The shortest span a lane drag leaves an asset or an annotation.
inline constexpr double overlayLaneDragMinimumLength = 0.1;

// The lane's kinds: visual assets, annotations and the watermark, in that order.
const SegmentLaneKind& visualAssetLaneKind();
const SegmentLaneKind& annotationLaneKind();
const SegmentLaneKind& watermarkLaneKind();
std::vector<const SegmentLaneKind*> overlaysLaneKinds();

class OverlaysLane {
public:
    // `store` must outlive the lane.
    explicit OverlaysLane(TimelineEditorStore& store, SegmentLanePorts ports = {});
    ~OverlaysLane();

    OverlaysLane(const OverlaysLane&) = delete;
    OverlaysLane& operator=(const OverlaysLane&) = delete;

    const OverlaysLaneViewState& state() const { return m_state; }
    TimelineEditorStore& store() const { return m_store; }
    SegmentLane& segments() { return m_segments; }
    // Listeners hear of every change of the drag state, the tool or the watermark selection.
    [[nodiscard]] Subscription subscribe(
        std::function<void(const OverlaysLaneViewState&)> listener) {
        return m_observable.subscribe(std::move(listener));
    }
    void setInteractionMode(TimelineInteractionMode mode) { m_segments.setInteractionMode(mode); }
    void setLaneContentLeadingInset(double inset) { m_segments.setLaneContentLeadingInset(inset); }

    // ---- The lane
    std::vector<OverlayLaneItem> overlayLaneItems() const;
    // The expanded lane's height, whether or not the lane is collapsed now.
    double overlayLaneHeight() const;
    // The height the timeline gives the lane: one secondary row while collapsed.
    double laneHeight() const;
    bool isCollapsed() const;
    // Flips the collapsed flag as an edit (undoable).
    void toggleCollapsed();
    TimelineLaneScale scale(double laneWidth) const { return m_segments.scale(laneWidth); }

    // ---- One bar
    static const SegmentLaneKind& kindOf(const OverlayLaneItem& item);
    // The item's stored range; the watermark's is 0 to the project's duration.
    SegmentLaneSpan spanOf(const OverlayLaneItem& item) const;
    // The preview range while a drag holds one for the item, else the stored range.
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
    std::vector<SegmentLaneMenuRow> menuEntries(const OverlayLaneItem& item) const;
    // Acts on `item` alone (as captured when the bar was built); `shownRange` is the range the
    // bar showed then.
    void performMenuAction(OverlayLaneMenuAction action, const OverlayLaneItem& item,
                           const TimelineSampleTimeRange& shownRange);

    // ---- Drags of a bar (see SegmentLane); the watermark's bar does not drag.
    bool dragChanged(const OverlayLaneItem& item, TimelineClipEditMode mode, double translation,
                     double laneWidth);
    bool dragEnded(const OverlayLaneItem& item, TimelineClipEditMode mode);

private:
    void perform(OverlayLaneMenuAction action, const SegmentLaneKind& kind, const Uuid& id,
                 const TimelineSampleTimeRange& shownRange);

    TimelineEditorStore& m_store;
    OverlaysLaneViewState m_state;
    Observable<OverlaysLaneViewState> m_observable;
    SegmentLane m_segments;
};

}  // namespace vexelo

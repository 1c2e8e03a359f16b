#pragma once

// The zoom lane without its widget: what it shows of the zoom segments that are in view (a
// capsule per segment with its factor and length, the camera keyframes as diamonds, the gaps
// between segments and the hint where a click would add one), what lies under a point, and what
// a click, a right click, a drag of a body, an edge or a diamond, and the blade do. A drag lives
// in the lane's view state while the pointer moves and reaches the project once, on release, as
// one undo step, then the editing state is saved. Cost follows what is in view: segments are
// found by binary search on their starts. Lives on the store's thread.

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Vexelo/Editor/Features/Zoom/ZoomKeyframeActions.h"
#include "Vexelo/Editor/Session/TimelineLaneScale.h"
#include "Vexelo/Editor/Timeline/TimelineLaneActions.h"
#include "Vexelo/Foundation/Observation.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineSelection.h"

namespace vexelo {

// Lane geometry: items are 18 points tall, 1 point below the lane's top.
inline constexpr double zoomLaneItemHeight = 18;
inline constexpr double zoomLaneItemTop = 1;
inline constexpr double zoomLaneMinimumItemWidth = 14;
inline constexpr double zoomLaneLabelMinimumWidth = 86;
inline constexpr double zoomLaneDiamondWidth = 20;
inline constexpr double zoomLaneTrimStripWidth = 6;
// How far outside a short segment its edges can still be grabbed.
inline constexpr double zoomLaneShortItemGrab = 8;
// The shortest segment a drag or a cut leaves.
inline constexpr double zoomSegmentMinimumLength = 0.08;

struct ZoomLaneViewState {
    // The time under the pointer while it hovers the lane in the select tool.
    std::optional<double> zoomLaneHoverTime;
    // A segment drag: the dragged segment, each taking part's range at the start, the live ranges.
    std::optional<Uuid> activeZoomSegmentID;
    std::unordered_map<Uuid, ClipGestureSeed> zoomSegmentGestureSeeds;
    std::unordered_map<Uuid, TimelineSampleTimeRange> zoomSegmentPreviewRanges;
    // A diamond drag (its keyframe is the session's activeZoomCameraKeyframeID).
    std::optional<double> zoomCameraKeyframeDragSeedTime;
    std::optional<double> zoomCameraKeyframePreviewTime;
    bool isTimelineItemDragging = false;
    double laneContentLeadingInset = 0;
};

// "2x", "2.5x", "3.3x", "0.5x": the segment's zoom factor.
std::string zoomFactorLabel(const TimelineZoomSegment& segment);
// "2x · 1.5s"
std::string zoomSegmentLabel(const TimelineZoomSegment& segment, double displayStart,
                             double displayEnd);

// A move of `delta` seconds, or a trim of one edge by it, of a segment seeded at seedStart…
// seedEnd between the segments that do not move: at least `minimumLength` long, after the end
// of the previous one (or 0), before the start of the next (or the project's end).
TimelineSampleTimeRange zoomSegmentDragRange(
    const TimelineProject& project, TimelineClipEditMode mode,
    const std::unordered_map<Uuid, ClipGestureSeed>& targets, double seedStart, double seedEnd,
    double delta, double minimumLength);
// The shift every segment of `seeds` can take together, stopping at the first that meets a
// segment that does not move, time 0 or the project's end.
double clampedZoomGroupMoveDelta(const TimelineProject& project,
                                 const std::unordered_map<Uuid, ClipGestureSeed>& seeds,
                                 double rawDelta, double minimumLength);

struct ZoomLaneDiamond {
    TimelineZoomCameraPathTarget keyframe;
    // The diamond's centre in lane points.
    double x = 0;
    bool selected = false;
    bool dragging = false;
};

struct ZoomLaneSegmentItem {
    TimelineZoomSegment segment;
    double displayStart = 0;
    double displayEnd = 0;
    double x = 0;
    double width = zoomLaneMinimumItemWidth;
    bool selected = false;
    // Empty when the capsule is too narrow for it.
    std::string label;
    std::vector<ZoomLaneDiamond> diamonds;
};

// The widest stretch inside a capsule that no diamond covers: its label goes there, so a
// keyframe never sits on the text. Empty (right <= left) when the diamonds leave no room.
struct ZoomLaneLabelSpan {
    double left = 0;
    double right = 0;
};
ZoomLaneLabelSpan zoomLaneLabelSpan(const ZoomLaneSegmentItem& item);

struct ZoomLaneGapItem {
    TimelineGapSelection gap;
    double x = 0;
    double width = 8;
    bool selected = false;
    bool showsIcon = false;
};

struct ZoomLaneHint {
    double start = 0;
    double end = 0;
    double x = 0;
    double width = 24;
};

struct ZoomLaneLayout {
    std::optional<ZoomLaneHint> hint;
    std::vector<ZoomLaneGapItem> gaps;
    // In project order.
    std::vector<ZoomLaneSegmentItem> segments;
};

enum class ZoomLaneHitPart { none, body, trimStart, trimEnd, keyframe };

struct ZoomLaneHit {
    ZoomLaneHitPart part = ZoomLaneHitPart::none;
    std::optional<ZoomLaneSegmentItem> item;
    std::optional<TimelineZoomCameraPathTarget> keyframe;
};

// One entry of a right-click menu: a divider, an action, or a submenu of entries.
struct ZoomLaneMenuEntry {
    std::string title;
    bool checked = false;
    std::function<void()> perform;
    std::vector<ZoomLaneMenuEntry> submenu;

    bool isDivider() const { return title.empty(); }
};

class ZoomLane {
public:
    // The editing's store and state must outlive the lane.
    explicit ZoomLane(ZoomEditing editing);

    ZoomLane(const ZoomLane&) = delete;
    ZoomLane& operator=(const ZoomLane&) = delete;

    TimelineEditorStore& store() const { return m_editing.store; }
    ZoomEditing& editing() { return m_editing; }
    const ZoomLaneViewState& state() const { return m_state; }
    // Listeners hear of every change of the lane's view state.
    [[nodiscard]] Subscription subscribe(std::function<void(const ZoomLaneViewState&)> listener) {
        return m_observable.subscribe(std::move(listener));
    }
    void setLaneContentLeadingInset(double inset);
    TimelineLaneScale scale(double laneWidth) const;
    // The time at lane x, within 0…duration.
    double timeAt(double x, double laneWidth) const;

    // ---- What the lane shows
    TimelineSampleTimeRange zoomSegmentDisplayRange(const TimelineZoomSegment& segment) const;
    double zoomCameraKeyframeDisplayTime(const TimelineZoomCameraPathTarget& keyframe) const;
    // The items that reach into lane points visibleLeft…visibleRight.
    ZoomLaneLayout layout(double laneWidth, double visibleLeft, double visibleRight) const;
    // Diamonds first, then the edges and bodies of capsules, the last drawn on top.
    ZoomLaneHit hitTest(double x, double y, double laneWidth) const;
    // The lane x spans (left, right) that look different now than with the view state `before`,
    // when only the pointer, a dragged segment's range or a dragged diamond's time moved: a
    // drag step or a hover repaints those alone. None when anything else changed, which may
    // change the whole lane.
    std::optional<std::vector<std::pair<double, double>>> changedSpans(
        const ZoomLaneViewState& before, double laneWidth) const;

    // ---- Pointer. The hover time is kept only in the select tool; none clears it.
    void setHoverX(std::optional<double> x, double laneWidth);
    void handleZoomSegmentTap(const TimelineZoomSegment& segment, TimelineClickModifiers modifiers);
    // A click on empty lane space at `time`: Alt or Command selects the gap there; otherwise a
    // new segment is added there. Only in the select tool.
    void handleLaneBackgroundClick(double time, TimelineClickModifiers modifiers, bool alt);
    void zoomCameraKeyframeClicked(const TimelineZoomSegment& segment,
                                   const TimelineZoomCameraPathTarget& keyframe);

    // ---- Menus, built at the right click.
    std::vector<ZoomLaneMenuEntry> zoomSegmentContextMenu(const TimelineZoomSegment& segment);
    std::vector<ZoomLaneMenuEntry> zoomCameraKeyframeContextMenu(
        const TimelineZoomSegment& segment, const TimelineZoomCameraPathTarget& keyframe);

    // ---- Segment drags; `translation` is the pointer's horizontal distance from the press.
    // Returns whether the closed hand should show from now on.
    bool zoomSegmentMoveChanged(const TimelineZoomSegment& segment, double translation,
                                double laneWidth);
    void zoomSegmentMoveEnded(const TimelineZoomSegment& segment);
    void zoomSegmentTrimChanged(const TimelineZoomSegment& segment, TimelineClipEditMode mode,
                                double translation, double laneWidth);
    void zoomSegmentTrimEnded(const TimelineZoomSegment& segment, TimelineClipEditMode mode);

    // ---- Diamond drags; `itemWidth` is the capsule's drawn width.
    void zoomCameraKeyframeDragChanged(const TimelineZoomSegment& segment,
                                       const TimelineZoomCameraPathTarget& keyframe,
                                       double translation, double itemWidth);
    void zoomCameraKeyframeDragEnded(const TimelineZoomSegment& segment,
                                     const TimelineZoomCameraPathTarget& keyframe);

    // ---- The blade over a capsule, at x inside it (none: the hover ended).
    void zoomSegmentBladeHover(const TimelineZoomSegment& segment, std::optional<double> localX,
                               double itemWidth);
    void zoomSegmentBladeCut(const TimelineZoomSegment& segment, double localX, double itemWidth);

private:
    void changed();
    void setDragging(bool dragging);
    void abandonDrag();
    void beginZoomSegmentGesture(const TimelineZoomSegment& segment);
    void updateZoomSegmentDragPreview(const TimelineZoomSegment& segment, TimelineClipEditMode mode,
                                      double translation, double laneWidth);
    void commitZoomSegmentGesture(const TimelineZoomSegment& segment, TimelineClipEditMode mode);
    bool isSelectTool() const;
    void focusZoom();

    ZoomEditing m_editing;
    ZoomLaneViewState m_state;
    Observable<ZoomLaneViewState> m_observable;
};

}  // namespace vexelo

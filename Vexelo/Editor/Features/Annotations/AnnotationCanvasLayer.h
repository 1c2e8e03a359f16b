#pragma once

// The project's annotations over the editor preview without its widgets: which annotations show
// at a time, where their content lies and how its animation moves it, which one is selected,
// what lies under the pointer, and the gestures: a click selects, a drag moves an annotation, a
// spotlight's opening follows the pointer and its corner handles resize it. Unlike the visual
// assets, every change of a drag is applied to the store at once, so the project follows the
// pointer; the changes of one drag make one undo step. Lives on the store's thread.

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "Vexelo/Editor/Canvas/CanvasItemGesture.h"
#include "Vexelo/Editor/Session/TimelineClickModifiers.h"
#include "Vexelo/Editor/Session/TimelineEditorRecords.h"
#include "Vexelo/Foundation/Observation.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineAnnotation.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Model/TimelineSelection.h"
#include "Vexelo/Rendering/States/OverlayAnimationState.h"

namespace vexelo {

class TimelineEditorStore;
class TimelineEditOperation;
struct TimelineProject;

inline constexpr std::array<TimelineSpotlightResizeHandle, 4> allSpotlightResizeHandles = {
    TimelineSpotlightResizeHandle::topLeft, TimelineSpotlightResizeHandle::topRight,
    TimelineSpotlightResizeHandle::bottomLeft, TimelineSpotlightResizeHandle::bottomRight};

// Places one box inside a container so that the unit point of `anchor` (its bottom-right corner
// for bottomRight, its centre for center) lies on `anchorPoint`, in container coordinates.
struct TimelineAnnotationAnchorLayout {
    CanvasPoint anchorPoint;
    TimelineAnnotationAnchor anchor = TimelineAnnotationAnchor::topLeft;

    // The container takes what it is offered; a side left open counts as 10.
    static CanvasSize sizeThatFits(std::optional<double> proposedWidth,
                                   std::optional<double> proposedHeight);
    // The frame of a box of its ideal size `size` in a container laid out in `bounds`.
    CanvasRect placeSubview(const CanvasRect& bounds, const CanvasSize& size) const;
};

// What the layer needs of the drawing: the size of an annotation's content as the preview's
// picture draws it, answered by the view layer (the composer's own measurement) so that this
// library stays free of fonts.
class AnnotationContentMeasure {
public:
    virtual ~AnnotationContentMeasure() = default;
    // The content of a title card, lower third, callout, code snippet or step counter on a
    // canvas of canvasWidth × canvasHeight points, before its animation; empty for a spotlight.
    virtual CanvasSize annotationContentSize(const TimelineAnnotation& annotation,
                                             double canvasWidth, double canvasHeight) const = 0;
};

// Room between the content and its selection outline, and the outline's corner at scale 1.
inline constexpr double annotationOutlinePadding = 3;
inline constexpr double annotationOutlineCornerRadius = 6;
inline constexpr double annotationOutlineWidth = 2;
inline constexpr double spotlightHandleMarkSize = 8;
inline constexpr double spotlightHandleHitSize = 28;
// Below this opacity the picture leaves an annotation out, and it takes no pointer.
inline constexpr double annotationShownOpacity = 0.001;

// One annotation as the layer shows it on a canvas of width × height points.
struct AnnotationCanvasItem {
    TimelineAnnotation annotation;
    bool isSpotlight = false;
    bool selected = false;
    // The canvas scale the content's sizes were multiplied by.
    double scale = 1;
    // Where the annotation's position lies on the canvas: the content's anchor point, a
    // spotlight's centre. The animation scales about it.
    CanvasPoint anchorPoint;
    // The content, or a spotlight's opening, before the animation.
    CanvasRect frame;
    OverlayAnimationState animation;
    double canvasWidth = 0;
    double canvasHeight = 0;

    // The frame as the animation shows it: scaled about the anchor point, then offset.
    CanvasRect shownFrame() const;
    // The selection outline of a text kind: the shown frame with the outline's padding.
    CanvasRect outlineRect() const;
    // Whether it is drawn at all, and so takes the pointer.
    bool isShown() const;
    // Where a text kind takes the pointer: its shown frame, with the outline while selected.
    CanvasRect pointerFrame() const;
    // Whether a point takes this item: a text kind's pointer frame; a spotlight covers the canvas.
    bool contains(const CanvasPoint& point) const;
    // The centre of a spotlight handle: its corner of the shown opening.
    CanvasPoint handleCentre(TimelineSpotlightResizeHandle handle) const;
    // The handle whose grip lies under a point, for a selected spotlight; the first in order.
    std::optional<TimelineSpotlightResizeHandle> handleAt(const CanvasPoint& point) const;
};

// What lies under a point of the layer.
struct AnnotationCanvasHit {
    Uuid annotationID;
    // A spotlight's handle; none for the annotation itself.
    std::optional<TimelineSpotlightResizeHandle> handle;

    bool operator==(const AnnotationCanvasHit&) const = default;
};

struct AnnotationCanvasGestureState {
    // The annotation being moved and its position when the move began.
    std::optional<Uuid> activeCanvasAnnotationID;
    std::optional<TimelineAnnotationPosition> annotationCanvasSeedPosition;
    // The spotlight being resized and its opening when the resize began.
    std::optional<Uuid> activeSpotlightResizeID;
    std::optional<TimelineNormalizedRect> spotlightResizeSeedRect;
    bool isTimelineItemDragging = false;
    // The closed hand is shown while a move runs.
    bool showsClosedHand = false;

    bool operator==(const AnnotationCanvasGestureState&) const = default;
};

class AnnotationCanvasLayer {
public:
    // A click on an annotation: the timeline's shared selection rule, and the inspector's
    // annotations tab.
    using ClickHandler = std::function<void(const TimelineSelectionItem&, TimelineClickModifiers)>;
    // Shows the inspector's annotations tab.
    using FocusInspector = std::function<void()>;

    // `store` and `measure` must outlive the layer. `onPersist` saves the editing state at the
    // end of a resize. Without a click handler a click selects the annotation alone.
    AnnotationCanvasLayer(TimelineEditorStore& store, const AnnotationContentMeasure& measure,
                          std::function<void()> onPersist = {}, ClickHandler click = {},
                          FocusInspector focusInspector = {});
    ~AnnotationCanvasLayer();

    AnnotationCanvasLayer(const AnnotationCanvasLayer&) = delete;
    AnnotationCanvasLayer& operator=(const AnnotationCanvasLayer&) = delete;

    const AnnotationCanvasGestureState& state() const { return m_state; }
    TimelineEditorStore& store() const { return m_store; }
    // Listeners hear of every change of the gesture state.
    [[nodiscard]] Subscription subscribe(
        std::function<void(const AnnotationCanvasGestureState&)> listener) {
        return m_observable.subscribe(std::move(listener));
    }
    // The pointer acts only with `select`: the drawing tools reach the picture beneath.
    void setInteractionMode(TimelineInteractionMode mode);
    bool takesPointer() const { return m_interactionMode == TimelineInteractionMode::select; }

    // width ÷ 1920 (0.5 for a canvas not laid out yet), at least 0.35.
    static double canvasScale(double canvasWidth);
    static OverlayAnimationState annotationAnimationState(const TimelineAnnotation& annotation,
                                                          double time, double canvasWidth,
                                                          double canvasHeight);

    // The annotations shown on a canvas of width × height points at `time`, bottom to top as
    // the picture stacks them; none when the layer is absent (no overlays track, or hidden).
    std::optional<std::vector<AnnotationCanvasItem>> items(double canvasWidth, double canvasHeight,
                                                           double time) const;
    AnnotationCanvasItem item(const TimelineAnnotation& annotation, double time, double canvasWidth,
                              double canvasHeight, double scale) const;
    // The topmost thing under a point: a later item first, and within a selected spotlight
    // its handles before the rest.
    static std::optional<AnnotationCanvasHit> hitTest(
        const std::vector<AnnotationCanvasItem>& items, const CanvasPoint& point);

    void selectDragged(const Uuid& id);
    void handleAnnotationClick(const Uuid& id, TimelineClickModifiers modifiers = {});

    // One change of a move: the translation from the press, in canvas points.
    void moveAnnotationOnCanvas(double translationX, double translationY,
                                const TimelineAnnotation& annotation, double canvasWidth,
                                double canvasHeight);
    void endAnnotationCanvasMove();
    // One change of a spotlight's move: the pointer's place on the canvas.
    void moveSpotlightOnCanvas(const CanvasPoint& location, const TimelineAnnotation& annotation,
                               double canvasWidth, double canvasHeight);
    void endSpotlightCanvasMove();
    void resizeSpotlight(double translationX, double translationY,
                         const TimelineAnnotation& annotation, TimelineSpotlightResizeHandle handle,
                         double canvasWidth, double canvasHeight);
    // Stores `rect` (fractions of the canvas) as the spotlight's opening.
    void applySpotlightRect(const TimelineAnnotation& annotation,
                            const TimelineNormalizedRect& rect);
    void endSpotlightResize();

    // ---- The pointer, in canvas points. A press on a handle resizes at once; a press on an
    // annotation becomes a move after one point, else a click on release. Returns whether the
    // press hit something of this layer (it then takes the pointer).
    bool pointerPressed(const CanvasPoint& point, double canvasWidth, double canvasHeight,
                        double time, TimelineClickModifiers modifiers = {});
    void pointerMoved(const CanvasPoint& point);
    void pointerReleased(const CanvasPoint& point);
    bool isPressed() const { return m_pressed; }

private:
    void changed();
    // Applies one change of a drag; after the drag's first, each joins its undo step.
    void applyDragEdit(const TimelineEditOperation& operation);
    // Closes the running drag's undo step, when it has one.
    void endDragUndoStep();
    std::optional<TimelineAnnotation> currentAnnotation(const Uuid& id) const;

    TimelineEditorStore& m_store;
    const AnnotationContentMeasure& m_measure;
    std::function<void()> m_onPersist;
    ClickHandler m_click;
    FocusInspector m_focusInspector;
    TimelineInteractionMode m_interactionMode = TimelineInteractionMode::select;
    AnnotationCanvasGestureState m_state;
    Observable<AnnotationCanvasGestureState> m_observable;
    // The running drag holds the store's edit gesture open.
    bool m_dragHasUndoStep = false;
    bool m_pressed = false;

    // The values a press captures when it begins.
    struct Press {
        TimelineAnnotation annotation;
        CanvasPoint point;
        double canvasWidth = 0;
        double canvasHeight = 0;
        TimelineClickModifiers modifiers;
    };
    CanvasItemGesture<Press> m_gesture;
};

}  // namespace vexelo

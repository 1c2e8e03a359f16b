/*
 * Lays out the annotations active at a given time on the canvas, finds the one under the pointer
 * and turns a drag into edits of the store. A press runs items() and hitTest(), then hands the
 * gesture a copy of the annotation; the gesture calls back to move, resize, end or click. The
 * first step of a drag records the active id in the shared state, with a seed where the drag needs
 * one, and later steps find it there. The edits of one drag share one edit gesture in the store,
 * which the end methods or the destructor close. Positions and spotlight sizes are stored as
 * fractions of the canvas.
 */
#include "Vexelo/Editor/Features/Annotations/AnnotationCanvasLayer.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include "Vexelo/Editor/Features/Annotations/CanvasVisualAssetLayer.h"
#include "Vexelo/Model/TimelineActiveAnnotations.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

using AnnotationOp = TimelineEditOperation;

// NaN and both infinities give 0, not the nearest edge: 1.2 becomes 1, but infinity becomes 0.
// Without the check NaN would pass through the clamp, as its comparisons are false.
double clampedUnit(double value) {
    return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
}

bool isSpotlight(const TimelineAnnotation& annotation) {
    return std::holds_alternative<SpotlightStyle>(annotation.kind.value);
}

// The edges count as inside, so a point on the border shared by two rects lies in both.
bool rectContains(const CanvasRect& r, const CanvasPoint& p) {
    return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

// The gesture's handle type and the spotlight's name the same four corners in the same order.
CanvasResizeHandle gestureHandle(TimelineSpotlightResizeHandle handle) {
    // The cast goes by number, so reordering either enum would still compile and resize from the
    // wrong corner.
    return static_cast<CanvasResizeHandle>(static_cast<int>(handle));
}
TimelineSpotlightResizeHandle spotlightHandle(CanvasResizeHandle handle) {
    return static_cast<TimelineSpotlightResizeHandle>(static_cast<int>(handle));
}

}  // namespace

// ---- Anchored placement ----------------------------------------------------------------------

CanvasSize TimelineAnnotationAnchorLayout::sizeThatFits(std::optional<double> proposedWidth,
                                                        std::optional<double> proposedHeight) {
    // Each side falls back on its own: a proposed width of 50 without a height gives 50 by 10.
    return {proposedWidth.value_or(10), proposedHeight.value_or(10)};
}

// Puts the unit point of the content on the anchor point. With a unit point of (0.5, 0.5), an
// anchor at (100, 50) and a size of 40 by 20, the rect starts at (80, 40). The size of the bounds
// is not used, so content may reach past them.
CanvasRect TimelineAnnotationAnchorLayout::placeSubview(const CanvasRect& bounds,
                                                        const CanvasSize& size) const {
    const TimelineAnnotationPoint unit = unitPoint(anchor);
    return {bounds.x + anchorPoint.x - unit.x * size.width,
            bounds.y + anchorPoint.y - unit.y * size.height, size.width, size.height};
}

// ---- Items -----------------------------------------------------------------------------------

CanvasRect AnnotationCanvasItem::shownFrame() const {
    // Scales about the anchor point, not the frame's centre, and adds the offset unscaled. With
    // the anchor at x 100, a frame at x 80 of width 40, scale 0.5 and offset 10, the left edge is
    // 100 - 10 + 10 = 100 and the width 20.
    const double g = animation.scale;
    return {anchorPoint.x + (frame.x - anchorPoint.x) * g + animation.offsetX,
            anchorPoint.y + (frame.y - anchorPoint.y) * g + animation.offsetY, frame.width * g,
            frame.height * g};
}

CanvasRect AnnotationCanvasItem::outlineRect() const {
    // The padding is added after the animation's scale, so the gap to the content stays the same
    // while the item grows or shrinks.
    const CanvasRect shown = shownFrame();
    return {shown.x - annotationOutlinePadding, shown.y - annotationOutlinePadding,
            shown.width + 2 * annotationOutlinePadding,
            shown.height + 2 * annotationOutlinePadding};
}

bool AnnotationCanvasItem::isShown() const {
    // NaN already fails the comparison with 0; the finite check is there for infinity, which would
    // pass it and spoil the frames.
    return animation.opacity > annotationShownOpacity && animation.scale > 0 &&
           std::isfinite(animation.scale);
}

bool AnnotationCanvasItem::contains(const CanvasPoint& point) const {
    if (!isShown()) return false;
    // A shown spotlight takes the pointer over the whole canvas, not just its opening.
    if (isSpotlight) return rectContains({0, 0, canvasWidth, canvasHeight}, point);
    return rectContains(pointerFrame(), point);
}

// A selected item also takes the pointer on its outline. Half the stroke lies outside the outline
// rect, so the target grows by the padding plus half the stroke on every side.
CanvasRect AnnotationCanvasItem::pointerFrame() const {
    if (!selected) return shownFrame();
    const CanvasRect outline = outlineRect();
    const double half = annotationOutlineWidth / 2;
    return {outline.x - half, outline.y - half, outline.width + 2 * half,
            outline.height + 2 * half};
}

// Taken from the animated frame, so the handles stay on the corners while the spotlight scales or
// slides.
CanvasPoint AnnotationCanvasItem::handleCentre(TimelineSpotlightResizeHandle handle) const {
    const CanvasRect r = shownFrame();
    const bool left = handle == TimelineSpotlightResizeHandle::topLeft ||
                      handle == TimelineSpotlightResizeHandle::bottomLeft;
    const bool top = handle == TimelineSpotlightResizeHandle::topLeft ||
                     handle == TimelineSpotlightResizeHandle::topRight;
    return {left ? r.x : r.x + r.width, top ? r.y : r.y + r.height};
}

std::optional<TimelineSpotlightResizeHandle> AnnotationCanvasItem::handleAt(
    const CanvasPoint& point) const {
    // An unselected spotlight has no handles, so a press on its corner counts as a press on its
    // body.
    if (!isSpotlight || !selected || !isShown()) return std::nullopt;
    for (TimelineSpotlightResizeHandle handle : allSpotlightResizeHandles) {
        const CanvasPoint centre = handleCentre(handle);
        // The target is a square centred on the corner, so half of it reaches outside the opening.
        // On a small opening the squares can overlap, and the first handle in the list wins.
        if (std::abs(point.x - centre.x) <= spotlightHandleHitSize / 2 &&
            std::abs(point.y - centre.y) <= spotlightHandleHitSize / 2)
            return handle;
    }
    return std::nullopt;
}

// ---- The layer -------------------------------------------------------------------------------

AnnotationCanvasLayer::AnnotationCanvasLayer(TimelineEditorStore& store,
                                             const AnnotationContentMeasure& measure,
                                             std::function<void()> onPersist, ClickHandler click,
                                             FocusInspector focusInspector)
    : m_store(store),
      m_measure(measure),
      m_onPersist(std::move(onPersist)),
      m_click(std::move(click)),
      m_focusInspector(std::move(focusInspector)),
      m_gesture(m_interactionMode, m_state.isTimelineItemDragging,
                {.move =
                     [this](const Press& press, const CanvasPointerTranslation& t) {
                         // A spotlight gets the place of the pointer, other annotations the
                         // distance moved. A press at (300, 200) moved by (20, 10) sends (320,
                         // 210) for a spotlight and (20, 10) for the rest.
                         if (isSpotlight(press.annotation))
                             moveSpotlightOnCanvas(
                                 {press.point.x + t.width, press.point.y + t.height},
                                 press.annotation, press.canvasWidth, press.canvasHeight);
                         else
                             moveAnnotationOnCanvas(t.width, t.height, press.annotation,
                                                    press.canvasWidth, press.canvasHeight);
                     },
                 .resize =
                     [this](const Press& press, CanvasResizeHandle handle,
                            const CanvasPointerTranslation& t) {
                         resizeSpotlight(t.width, t.height, press.annotation,
                                         spotlightHandle(handle), press.canvasWidth,
                                         press.canvasHeight);
                     },
                 .endMove =
                     [this](const Press& press) {
                         if (isSpotlight(press.annotation))
                             endSpotlightCanvasMove();
                         else
                             endAnnotationCanvasMove();
                     },
                 .endResize = [this](const Press&) { endSpotlightResize(); },
                 .click =
                     [this](const Press& press) {
                         handleAnnotationClick(press.annotation.id, press.modifiers);
                     }}) {}

AnnotationCanvasLayer::~AnnotationCanvasLayer() {
    // A layer destroyed in the middle of a drag would otherwise leave the store's edit gesture
    // open. The store must still be alive here.
    endDragUndoStep();
}

void AnnotationCanvasLayer::changed() {
    m_observable.notify(m_state);
}

void AnnotationCanvasLayer::setInteractionMode(TimelineInteractionMode mode) {
    if (mode == m_interactionMode) return;
    m_interactionMode = mode;
    // A drag that loses the select tool ends here as its release would have ended it: the
    // release no longer acts, and the seeds and the closed hand would stay.
    if (!takesPointer()) {
        m_gesture.cancel();
        m_pressed = false;
        // Cleared by hand, along with the pressed flag, because the release that follows no longer
        // finds a drag to end.
        m_state.isTimelineItemDragging = false;
        // Asked first because ending a resize also runs the persist callback, which should not
        // happen when no resize was under way.
        if (m_state.activeSpotlightResizeID) endSpotlightResize();
        // Serves a spotlight move as well: it clears the same state as endSpotlightCanvasMove,
        // plus a seed position that such a move does not set.
        if (m_state.activeCanvasAnnotationID) endAnnotationCanvasMove();
    }
    changed();
}

double AnnotationCanvasLayer::canvasScale(double canvasWidth) {
    // A width of 1920 gives 1 and 960 gives 0.5; 480 would give 0.25 and is raised to 0.35. A
    // width of zero or less gives 0.5.
    const double s = canvasWidth > 0 ? canvasWidth / 1920 : 0.5;
    return std::max(0.35, s);
}

OverlayAnimationState AnnotationCanvasLayer::annotationAnimationState(
    const TimelineAnnotation& annotation, double time, double canvasWidth, double canvasHeight) {
    // The composer's own rule, so that what takes the pointer is what the picture shows.
    return AnnotationRenderer::animationState(annotation, time, canvasWidth, canvasHeight);
}

// The list runs from back to front, which hitTest relies on. No value means the overlays track is
// absent or hidden; an empty list means that nothing is active at this time.
std::optional<std::vector<AnnotationCanvasItem>> AnnotationCanvasLayer::items(double canvasWidth,
                                                                              double canvasHeight,
                                                                              double time) const {
    const TimelineProject& project = m_store.project();
    const std::optional<TimelineTrack> track = CanvasVisualAssetLayer::overlaysTrack(project);
    if (!track || !track->isVisible) return std::nullopt;

    std::vector<TimelineAnnotation> shown = activeAnnotations(project.annotations, time);
    // Stacked as the picture stacks them: by layer order, then start, then list order.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const TimelineAnnotation& a, const TimelineAnnotation& b) {
                         // A higher layer order wins over a later start: layer 1 starting at 2 s
                         // lies above layer 0 starting at 5 s. The stable sort keeps list order
                         // for full ties.
                         if (a.zOrder != b.zOrder) return a.zOrder < b.zOrder;
                         return a.startTime < b.startTime;
                     });
    const double s = canvasScale(canvasWidth);
    std::vector<AnnotationCanvasItem> items;
    items.reserve(shown.size());
    for (const TimelineAnnotation& annotation : shown)
        items.push_back(item(annotation, time, canvasWidth, canvasHeight, s));
    return items;
}

AnnotationCanvasItem AnnotationCanvasLayer::item(const TimelineAnnotation& annotation, double time,
                                                 double canvasWidth, double canvasHeight,
                                                 double scale) const {
    AnnotationCanvasItem item;
    // The item owns a copy, so it stays valid and unchanged while a drag replaces the stored
    // annotation.
    item.annotation = annotation;
    item.isSpotlight = isSpotlight(annotation);
    item.selected = m_store.project().selectedAnnotationID == annotation.id;
    item.scale = scale;
    item.canvasWidth = canvasWidth;
    item.canvasHeight = canvasHeight;
    // The position is a fraction of the canvas: x 0.25 on a canvas 1600 wide is 400.
    item.anchorPoint = {annotation.position.x * canvasWidth, annotation.position.y * canvasHeight};
    item.animation = annotationAnimationState(annotation, time, canvasWidth, canvasHeight);
    if (const auto* spotlight = std::get_if<SpotlightStyle>(&annotation.kind.value)) {
        // The opening is centred on the position; the anchor plays no part.
        const double w = std::max(1.0, spotlight->width * canvasWidth);
        const double h = std::max(1.0, spotlight->height * canvasHeight);
        item.frame = {item.anchorPoint.x - w / 2, item.anchorPoint.y - h / 2, w, h};
    } else {
        const CanvasSize size =
            m_measure.annotationContentSize(annotation, canvasWidth, canvasHeight);
        const TimelineAnnotationAnchorLayout layout{item.anchorPoint, annotation.position.anchor};
        // The anchor point is already in canvas coordinates, so the bounds must start at (0, 0) or
        // the offset would be added twice.
        item.frame = layout.placeSubview({0, 0, canvasWidth, canvasHeight}, size);
    }
    return item;
}

// Goes from the topmost item down and asks for an item's handles before its body, since a handle
// overlaps the body. A body on top therefore hides the handles of items below it, and a shown
// spotlight ends the search for any point on the canvas.
std::optional<AnnotationCanvasHit> AnnotationCanvasLayer::hitTest(
    const std::vector<AnnotationCanvasItem>& items, const CanvasPoint& point) {
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (auto handle = it->handleAt(point))
            return AnnotationCanvasHit{it->annotation.id, handle};
        if (it->contains(point)) return AnnotationCanvasHit{it->annotation.id, std::nullopt};
    }
    return std::nullopt;
}

std::optional<TimelineAnnotation> AnnotationCanvasLayer::currentAnnotation(const Uuid& id) const {
    // Compared where stored, so that only the one found is copied out of the lane.
    const TimelineAnnotationLane& lane = m_store.project().annotations;
    const std::size_t index = lane.indexOfStored(
        [&](const TimelineAnnotation& annotation) { return annotation.id == id; });
    // The lane's size stands for "not found". The callers in a drag then fall back on the
    // annotation copied at the press.
    if (index == lane.size()) return std::nullopt;
    return lane[index];
}

void AnnotationCanvasLayer::applyDragEdit(const TimelineEditOperation& operation) {
    // A drag makes one change per pointer move; as undo steps of their own they would push
    // everything done before the drag out of the history. The store's gesture keeps the first.
    if (!m_dragHasUndoStep) {
        // Opened with the first edit and not with the drag's start, so the selection change made
        // before it stays outside the gesture, and a drag without edits opens none.
        m_store.beginEditGesture();
        m_dragHasUndoStep = true;
    }
    m_store.apply(operation);
}

// Does nothing when no gesture is open, so the start of a drag can call it to close one left over
// from before. The flag is cleared first, so a call made from within endEditGesture returns at
// once.
void AnnotationCanvasLayer::endDragUndoStep() {
    if (!m_dragHasUndoStep) return;
    m_dragHasUndoStep = false;
    m_store.endEditGesture();
}

void AnnotationCanvasLayer::handleAnnotationClick(const Uuid& id,
                                                  TimelineClickModifiers modifiers) {
    const TimelineSelectionItem item = TimelineSelectionItem::annotation(id);
    // A given click handler takes over completely: neither the selection nor the inspector focus
    // below happens then.
    if (m_click) return m_click(item, modifiers);
    m_store.apply(AnnotationOp::SelectTimelineItem{item});
    if (m_focusInspector) m_focusInspector();
}

void AnnotationCanvasLayer::selectDragged(const Uuid& id) {
    // A drag selects what it drags, so the inspector shows the item being moved.
    const TimelineProject& project = m_store.project();
    // Both records of the selection must hold the item. If they do, the selection is left alone,
    // so dragging one of several selected items keeps the others selected.
    if (project.selectedAnnotationID == id &&
        project.selectedTimelineItems.contains(TimelineSelectionItem::annotation(id)))
        return;
    handleAnnotationClick(id, {});
}

void AnnotationCanvasLayer::moveAnnotationOnCanvas(double translationX, double translationY,
                                                   const TimelineAnnotation& annotation,
                                                   double canvasWidth, double canvasHeight) {
    // True on the first step of a drag, as the end of the move clears the id. The seed comes from
    // the copy made at the press, before any edit.
    if (m_state.activeCanvasAnnotationID != annotation.id) {
        m_state.activeCanvasAnnotationID = annotation.id;
        m_state.annotationCanvasSeedPosition = annotation.position;
        m_state.showsClosedHand = true;
        // Closed before the selection changes, so that the change does not land in the edit
        // gesture of an earlier drag.
        endDragUndoStep();
        selectDragged(annotation.id);
        changed();
    }
    // Read again at each step, so changes made to other fields since the press are not overwritten
    // by the old copy.
    const std::optional<TimelineAnnotation> current = currentAnnotation(annotation.id);
    TimelineAnnotation moved = current.value_or(annotation);
    const TimelineAnnotationPosition seed =
        m_state.annotationCanvasSeedPosition.value_or(moved.position);
    // A non-finite distance counts as no movement. Passed on, it would make clampedUnit return 0
    // and throw the item to the canvas edge.
    const double dx = std::isfinite(translationX) ? translationX : 0;
    const double dy = std::isfinite(translationY) ? translationY : 0;
    // The divisor is at least 1, so a canvas without size cannot cause a division by zero.
    moved.position.x = clampedUnit(seed.x + dx / std::max(1.0, canvasWidth));
    moved.position.y = clampedUnit(seed.y + dy / std::max(1.0, canvasHeight));
    applyDragEdit(AnnotationOp::UpdateAnnotation{std::move(moved)});
}

// Clearing the id makes the next move record a new seed. The observers are told last, when the
// state is reset and the edit gesture closed.
void AnnotationCanvasLayer::endAnnotationCanvasMove() {
    m_state.activeCanvasAnnotationID.reset();
    m_state.annotationCanvasSeedPosition.reset();
    m_state.showsClosedHand = false;
    endDragUndoStep();
    changed();
}

// Needs no seed: the centre goes to the pointer itself, so a spotlight gripped away from its
// centre jumps there on the first step.
void AnnotationCanvasLayer::moveSpotlightOnCanvas(const CanvasPoint& location,
                                                  const TimelineAnnotation& annotation,
                                                  double canvasWidth, double canvasHeight) {
    if (m_state.activeCanvasAnnotationID != annotation.id) {
        m_state.activeCanvasAnnotationID = annotation.id;
        m_state.showsClosedHand = true;
        endDragUndoStep();
        selectDragged(annotation.id);
        changed();
    }
    TimelineAnnotation moved = currentAnnotation(annotation.id).value_or(annotation);
    // A pointer at 480 on a canvas 1920 wide gives 0.25. On a canvas of width 1 or less the
    // location is taken as the fraction itself.
    moved.position.x = clampedUnit(canvasWidth > 1 ? location.x / canvasWidth : location.x);
    moved.position.y = clampedUnit(canvasHeight > 1 ? location.y / canvasHeight : location.y);
    applyDragEdit(AnnotationOp::UpdateAnnotation{std::move(moved)});
}

void AnnotationCanvasLayer::endSpotlightCanvasMove() {
    m_state.activeCanvasAnnotationID.reset();
    m_state.showsClosedHand = false;
    endDragUndoStep();
    changed();
}

void AnnotationCanvasLayer::resizeSpotlight(double translationX, double translationY,
                                            const TimelineAnnotation& annotation,
                                            TimelineSpotlightResizeHandle handle,
                                            double canvasWidth, double canvasHeight) {
    const auto* style = std::get_if<SpotlightStyle>(&annotation.kind.value);
    // Leaves before the state is touched, so an annotation of another kind starts no resize.
    if (!style) return;
    if (m_state.activeSpotlightResizeID != annotation.id) {
        m_state.activeSpotlightResizeID = annotation.id;
        // The annotation stores a centre, the resize works on a rect from its top left corner:
        // centre 0.5 with width 0.4 starts at 0.3.
        m_state.spotlightResizeSeedRect = TimelineNormalizedRect{
            annotation.position.x - style->width / 2, annotation.position.y - style->height / 2,
            style->width, style->height};
        endDragUndoStep();
        // Selects through the store and not through handleAnnotationClick, so the click handler is
        // not asked and the inspector takes focus even if the spotlight was already selected.
        m_store.apply(AnnotationOp::SelectAnnotation{annotation.id});
        if (m_focusInspector) m_focusInspector();
        changed();
    }
    if (!m_state.spotlightResizeSeedRect) return;
    const double tx = std::isfinite(translationX) ? translationX : 0;
    const double ty = std::isfinite(translationY) ? translationY : 0;
    // Both axes follow the same rule in two spellings: divide by the canvas size, or by 1 if it is
    // smaller.
    const double dx = canvasWidth > 1 ? tx / canvasWidth : tx;
    const double dy = ty / std::max(1.0, canvasHeight);
    // Starts from the seed with the whole translation each time, so the clamping of one step does
    // not carry over into the next.
    applySpotlightRect(annotation, resizedRect(handle, *m_state.spotlightResizeSeedRect, dx, dy));
}

void AnnotationCanvasLayer::applySpotlightRect(const TimelineAnnotation& annotation,
                                               const TimelineNormalizedRect& rect) {
    TimelineAnnotation resized = currentAnnotation(annotation.id).value_or(annotation);
    auto* style = std::get_if<SpotlightStyle>(&resized.kind.value);
    // Checked again because the stored annotation may differ in kind from the copy made at the
    // press.
    if (!style) return;
    // Centre and size are limited separately, and the rect is not cut at the canvas edge. A rect
    // at x 0.8 of width 0.6 has its centre at 1.1, which becomes 1, and keeps its width of 0.6.
    resized.position.x = clampedUnit(rect.x + rect.width / 2);
    resized.position.y = clampedUnit(rect.y + rect.height / 2);
    style->width = std::clamp(rect.width, 0.01, 0.9);
    style->height = std::clamp(rect.height, 0.01, 0.9);
    applyDragEdit(AnnotationOp::UpdateAnnotation{std::move(resized)});
}

void AnnotationCanvasLayer::endSpotlightResize() {
    m_state.activeSpotlightResizeID.reset();
    m_state.spotlightResizeSeedRect.reset();
    endDragUndoStep();
    changed();
    // Runs last, when the edit gesture is closed and the observers have seen the resize end.
    if (m_onPersist) m_onPersist();
}

// ---- The pointer ---------------------------------------------------------------------------

bool AnnotationCanvasLayer::pointerPressed(const CanvasPoint& point, double canvasWidth,
                                           double canvasHeight, double time,
                                           TimelineClickModifiers modifiers) {
    // Drops a gesture left from an earlier press even if this press is then refused. The result
    // tells the caller whether the press was taken.
    m_gesture.cancel();
    m_pressed = false;
    if (!takesPointer()) return false;
    const auto shown = items(canvasWidth, canvasHeight, time);
    if (!shown) return false;
    const std::optional<AnnotationCanvasHit> hit = hitTest(*shown, point);
    if (!hit) return false;
    // The hit comes from this same list, so the search finds its item and the end needs no check.
    const auto item = std::find_if(shown->begin(), shown->end(), [&](const auto& i) {
        return i.annotation.id == hit->annotationID;
    });
    m_pressed = true;
    std::optional<CanvasResizeHandle> handle;
    // Without a handle the gesture moves the item instead of resizing it.
    if (hit->handle) handle = gestureHandle(*hit->handle);
    // The canvas size is kept with the press, so the whole drag is measured against one size even
    // if the canvas changes meanwhile.
    m_gesture.pressed(point, handle,
                      Press{item->annotation, point, canvasWidth, canvasHeight, modifiers});
    return true;
}

void AnnotationCanvasLayer::pointerMoved(const CanvasPoint& point) {
    m_gesture.moved(point);
}

void AnnotationCanvasLayer::pointerReleased(const CanvasPoint& point) {
    // Cleared before the gesture runs its end or click callback, so those already see the pointer
    // as released.
    m_pressed = false;
    m_gesture.released(point);
}

}  // namespace vexelo

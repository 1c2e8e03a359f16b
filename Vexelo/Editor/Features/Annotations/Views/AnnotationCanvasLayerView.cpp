/*
 * Keeps a snapshot of the annotations shown at the current size and time, and derives the pointer
 * region, the selection chrome and the hover cursor from it. Store edits, gesture changes,
 * resizes, and changes of time or covered region lead to refresh, which takes the snapshot again.
 * Presses, drags and releases go through the mouse helper to the layer, whose gesture
 * notifications come back here as another refresh.
 */
#include "Vexelo/Editor/Features/Annotations/Views/AnnotationCanvasLayerView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <utility>
#include <variant>

#include "Vexelo/Editor/Canvas/Views/CanvasItemPainting.h"
#include "Vexelo/Editor/Session/ProjectEditWatch.h"
#include "Vexelo/Rendering/Overlays/AnnotationDrawing.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

QRectF annotationQtRect(const CanvasRect& r) {
    return {r.x, r.y, r.width, r.height};
}

TimelineClickModifiers annotationClickModifiers(Qt::KeyboardModifiers modifiers) {
    // Command on the platform's own keyboards is Control here.
    return {modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::ControlModifier)};
}

// The part of the widget where an item takes the pointer.
QRegion annotationHitRegion(const AnnotationCanvasItem& item, const QRect& visible) {
    // A hidden item gives an empty region, so it takes no clicks.
    if (!item.isShown()) return {};
    if (item.isSpotlight) return QRegion(visible);
    const CanvasRect r = item.pointerFrame();
    // Checked before the conversion to integers below, where NaN, infinity or a huge coordinate
    // has no usable result.
    for (double v : {r.x, r.y, r.width, r.height})
        if (!std::isfinite(v) || std::abs(v) > canvasDrawableCoordinateLimit) return {};
    // toAlignedRect rounds outwards, so partly covered pixels count: x from 10.4 to 15.6 becomes
    // 10 to 16. The intersection keeps the region inside the widget.
    return QRegion(annotationQtRect(r).toAlignedRect().intersected(visible));
}

void paintSpotlightChrome(QPainter& painter, const AnnotationCanvasItem& item,
                          const KelvarPalette& palette) {
    // std::get throws for another kind, so callers must check isSpotlight first.
    const auto& style = std::get<SpotlightStyle>(item.annotation.kind.value);
    QPen dashed(palette.focusRing, annotationOutlineWidth);
    // Dashes of 6 and 4 points, counted in pen widths.
    dashed.setDashPattern({6 / annotationOutlineWidth, 4 / annotationOutlineWidth});
    // Qt counts dashes in pen widths; with a width of 2, the 6-point dash is passed as 3 and the
    // 4-point gap as 2.
    painter.setPen(dashed);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(
        AnnotationRenderer::spotlightHolePath(style, annotationQtRect(item.shownFrame())));
    painter.setPen(QPen(kelvarColorAtOpacity(palette.timelineCanvasBackground, 0.9), 1));
    painter.setBrush(palette.focusRing);
    for (TimelineSpotlightResizeHandle handle : allSpotlightResizeHandles) {
        const CanvasPoint c = item.handleCentre(handle);
        // Half the mark size is taken off both coordinates so that the square is centred on the
        // handle's point.
        const double half = spotlightHandleMarkSize / 2;
        painter.drawRect(
            QRectF(c.x - half, c.y - half, spotlightHandleMarkSize, spotlightHandleMarkSize));
    }
}

}  // namespace

AnnotationCanvasLayerView::AnnotationCanvasLayerView(AnnotationCanvasLayer& layer, QWidget* parent)
    : QWidget(parent), m_layer(layer) {
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("Annotations"));
    // Playback moves the playhead at every tick; the layer follows the picture's time instead.
    m_storeSubscription = watchBeyondPlayhead(
        m_layer.store(), [this] { refresh(); }, ProjectEditWatched::everything);
    // The layer decides between closed and open hand, but only during a press; otherwise a
    // notification would overwrite the cursor chosen by hovering.
    m_layerSubscription = m_layer.subscribe([this](const AnnotationCanvasGestureState& state) {
        if (m_mouse.isPressed())
            setCursor(state.showsClosedHand ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
        refresh();
    });
    refresh();
}

AnnotationCanvasLayerView::~AnnotationCanvasLayerView() = default;

void AnnotationCanvasLayerView::setTime(double time) {
    // An unchanged time skips the refresh, so callers may pass the time as often as they like.
    if (time == m_time) return;
    m_time = time;
    refresh();
}

void AnnotationCanvasLayerView::setCoveredRegion(const QRegion& covered) {
    if (covered == m_covered) return;
    m_covered = covered;
    refresh();
}

std::optional<std::vector<AnnotationCanvasItem>> AnnotationCanvasLayerView::shownItems() const {
    return m_layer.items(width(), height(), m_time);
}

void AnnotationCanvasLayerView::refresh() {
    // Stored before anything is derived from it, because painting and hovering read this member
    // afterwards.
    m_items = shownItems();
    const auto& items = m_items;
    QRegion region;
    bool drawsSomething = false;
    if (items)
        for (const AnnotationCanvasItem& item : *items) {
            // While the layer takes no pointer the region stays empty, yet the selection below is
            // still examined, so its chrome can be drawn.
            if (m_layer.takesPointer()) region += annotationHitRegion(item, rect());
            drawsSomething = drawsSomething || (item.selected && item.isShown());
        }
    // The pressed state goes along with the new region, since a drag can leave the item's area.
    // paintEvent relies on m_drewSomething, which is handed over here and assigned nowhere else in
    // the class's methods.
    settleCanvasLayer(*this, std::move(region), m_covered, m_mouse.isPressed(), drawsSomething,
                      m_drewSomething);
}

void AnnotationCanvasLayerView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    refresh();
}

void AnnotationCanvasLayerView::paintEvent(QPaintEvent*) {
    if (!m_drewSomething) return;
    const auto& items = m_items;
    if (!items) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Chrome under the covered region is clipped away, in line with the pointer not being taken
    // there.
    painter.setClipRegion(QRegion(rect()) - m_covered);
    const KelvarPalette palette = kelvarTheme(this);
    for (const AnnotationCanvasItem& item : *items) {
        if (!item.selected || !item.isShown()) continue;
        if (item.isSpotlight) {
            paintSpotlightChrome(painter, item, palette);
            continue;
        }
        // The corner radius grows with the item's scale while the pen width stays fixed: at scale
        // 2 the corners are twice as round but the line is no thicker.
        const double radius = annotationOutlineCornerRadius * item.scale;
        painter.setPen(QPen(palette.focusRing, annotationOutlineWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(annotationQtRect(item.outlineRect()), radius, radius);
    }
}

void AnnotationCanvasLayerView::showCursor(const std::optional<AnnotationCanvasHit>& hit) {
    // Without a hit the widget's own cursor is dropped, so Qt shows the parent's.
    if (!hit) return unsetCursor();
    if (!hit->handle) return setCursor(Qt::OpenHandCursor);
    switch (*hit->handle) {
        // Opposite corners share a cursor because they resize along the same diagonal.
        case TimelineSpotlightResizeHandle::topLeft:
        case TimelineSpotlightResizeHandle::bottomRight:
            return setCursor(Qt::SizeFDiagCursor);
        case TimelineSpotlightResizeHandle::topRight:
        case TimelineSpotlightResizeHandle::bottomLeft:
            return setCursor(Qt::SizeBDiagCursor);
    }
}

void AnnotationCanvasLayerView::mousePressEvent(QMouseEvent* event) {
    m_mouse.press(*event, [&](const CanvasPoint& point) {
        // Size and time are read at the moment of the press, so the layer tests the point against
        // the layout shown then.
        return m_layer.pointerPressed(point, width(), height(), m_time,
                                      annotationClickModifiers(event->modifiers()));
    });
}

void AnnotationCanvasLayerView::mouseMoveEvent(QMouseEvent* event) {
    m_mouse.move(
        *event, [this](const CanvasPoint& point) { m_layer.pointerMoved(point); },
        [this](const CanvasPoint& point) {
            // Hovering tests against the last snapshot and does not lay the annotations out again
            // for each mouse move; with no snapshot there is no hit.
            showCursor(m_items ? AnnotationCanvasLayer::hitTest(*m_items, point) : std::nullopt);
        });
}

void AnnotationCanvasLayerView::mouseReleaseEvent(QMouseEvent* event) {
    if (m_mouse.release(*event,
                        [this](const CanvasPoint& point) { m_layer.pointerReleased(point); })) {
        // The drag cursor is dropped until the next hover picks one, and refresh runs again
        // because its result depends on whether a press is in progress.
        showCursor(std::nullopt);
        refresh();
    }
}

}  // namespace vexelo

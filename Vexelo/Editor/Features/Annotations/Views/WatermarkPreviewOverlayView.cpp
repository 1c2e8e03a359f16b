#include "Vexelo/Editor/Features/Annotations/Views/WatermarkPreviewOverlayView.h"

#include <QMouseEvent>
#include <QPainter>

#include "Vexelo/Editor/Canvas/Views/CanvasItemPainting.h"
#include "Vexelo/Editor/Features/Annotations/Views/CanvasPictureLoader.h"
#include "Vexelo/Editor/Session/ProjectEditWatch.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

WatermarkPreviewOverlayView::WatermarkPreviewOverlayView(WatermarkPreviewOverlay& overlay,
                                                         const CanvasPictureLoader& pictures,
                                                         QWidget* parent)
    : QWidget(parent), m_overlay(overlay), m_pictures(pictures) {
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    // Playback moves the playhead at every tick; what this layer shows does not follow it.
    m_storeSubscription = watchBeyondPlayhead(
        m_overlay.store(), [this] { refresh(); }, ProjectEditWatched::everything);
    m_overlaySubscription = m_overlay.subscribe([this](const auto&) { refresh(); });
    refresh();
}

WatermarkPreviewOverlayView::~WatermarkPreviewOverlayView() = default;

std::optional<WatermarkOverlayItem> WatermarkPreviewOverlayView::shownOverlay() const {
    return m_overlay.overlay(width(), height());
}

void WatermarkPreviewOverlayView::setDrawsPictures(bool draws) {
    if (draws == m_drawsPictures) return;
    m_drawsPictures = draws;
    refresh();
}

void WatermarkPreviewOverlayView::refresh() {
    const auto item = shownOverlay();
    QRegion region;
    if (item)
        region = m_drawsPictures
                     ? canvasItemRegion(item->geometry, rect())
                     : canvasItemHitRegion(item->geometry, true, item->showsChrome, rect());
    setAttribute(Qt::WA_TransparentForMouseEvents, region.isEmpty() && !m_mouse.isPressed());
    if (!region.isEmpty() && region != mask()) setMask(region);
    const bool drawsSomething = item && (m_drawsPictures || item->showsChrome);
    if (drawsSomething || m_drewSomething) QWidget::update();
    m_drewSomething = drawsSomething;
}

void WatermarkPreviewOverlayView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    refresh();
}

void WatermarkPreviewOverlayView::paintEvent(QPaintEvent*) {
    // Under every frame of playback the preview repaints: the last refresh knows whether there
    // is anything to draw.
    if (!m_drewSomething) return;
    const auto item = shownOverlay();
    if (!item || (!m_drawsPictures && !item->showsChrome)) return;
    QPainter painter(this);
    // An SVG logo that is not rasterised (yet) draws nothing but still takes the pointer.
    const std::optional<QImage> picture =
        m_drawsPictures ? m_pictures.watermarkPicture(
                              item->settings, item->geometry.rect.width * devicePixelRatioF(),
                              item->geometry.rect.height * devicePixelRatioF())
                        : std::nullopt;
    paintCanvasItem(painter, item->geometry, picture ? &*picture : nullptr, item->showsChrome,
                    kelvarTheme(this), rect());
}

void WatermarkPreviewOverlayView::mousePressEvent(QMouseEvent* event) {
    m_mouse.press(*event, [this](const CanvasPoint& point) {
        return m_overlay.pointerPressed(point, width(), height());
    });
}

void WatermarkPreviewOverlayView::mouseMoveEvent(QMouseEvent* event) {
    m_mouse.move(
        *event, [this](const CanvasPoint& point) { m_overlay.pointerMoved(point); },
        [this](const CanvasPoint& point) {
            const auto item = shownOverlay();
            showCanvasItemCursor(
                *this, item ? WatermarkPreviewOverlay::hitTest(*item, point) : std::nullopt);
        });
}

void WatermarkPreviewOverlayView::mouseReleaseEvent(QMouseEvent* event) {
    if (m_mouse.release(*event,
                        [this](const CanvasPoint& point) { m_overlay.pointerReleased(point); }))
        refresh();
}

}  // namespace vexelo

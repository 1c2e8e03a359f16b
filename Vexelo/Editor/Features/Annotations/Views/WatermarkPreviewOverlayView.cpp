/*
 * Draws the watermark over the preview and passes pointer events to a WatermarkPreviewOverlay,
 * which holds the selection and gesture state. When that overlay reports a change, refresh works
 * out the item for the widget's current size, shapes the widget's mask to it and decides whether a
 * repaint is needed. paintEvent then works out the item again and relies on the flag that refresh
 * left behind.
 */
#include "Vexelo/Editor/Features/Annotations/Views/WatermarkPreviewOverlayView.h"

#include <QPainter>

#include "Vexelo/Editor/Canvas/Views/CanvasItemPainting.h"
#include "Vexelo/Editor/Features/Annotations/Views/CanvasPictureLoader.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

WatermarkPreviewOverlayView::WatermarkPreviewOverlayView(WatermarkPreviewOverlay& overlay,
                                                         const CanvasPictureLoader& pictures,
                                                         QWidget* parent)
    : CanvasItemLayerWidget(parent), m_overlay(overlay), m_pictures(pictures) {
    follow(m_overlay.store(), m_overlay.subscribe([this](const auto&) { refresh(); }),
           m_overlay.pointer());
    // Sets mask, mouse transparency and draw flag before the first change arrives.
    refresh();
}

WatermarkPreviewOverlayView::~WatermarkPreviewOverlayView() = default;

std::optional<WatermarkOverlayItem> WatermarkPreviewOverlayView::shownOverlay() const {
    return m_overlay.overlay(width(), height());
}

void WatermarkPreviewOverlayView::refresh() {
    const auto item = shownOverlay();
    QRegion region;
    if (item)
        region = drawsPictures()
                     ? canvasItemRegion(item->geometry, rect())
                     : canvasItemHitRegion(item->geometry, true, item->showsChrome, rect());
    // While a press is held the widget keeps taking the mouse even if the region becomes empty, so
    // that the gesture can finish.
    setAttribute(Qt::WA_TransparentForMouseEvents, region.isEmpty() && !m_mouse.isPressed());
    // An empty region is skipped because Qt treats an empty mask as no mask, which would expose
    // the whole widget.
    if (!region.isEmpty() && region != mask()) setMask(region);
    const bool drawsSomething = item && (drawsPictures() || item->showsChrome);
    // The previous flag is checked too: when the item has just gone, one more repaint is needed to
    // wipe it.
    if (drawsSomething || m_drewSomething) QWidget::update();
    m_drewSomething = drawsSomething;
}

void WatermarkPreviewOverlayView::paintEvent(QPaintEvent*) {
    // Under every frame of playback the preview repaints: the last refresh knows whether there
    // is anything to draw.
    if (!m_drewSomething) return;
    // Asked for again because the item may have changed since the last refresh.
    const auto item = shownOverlay();
    if (!item || (!drawsPictures() && !item->showsChrome)) return;
    QPainter painter(this);
    // An SVG logo that is not rasterised (yet) draws nothing but still takes the pointer.
    const std::optional<QImage> picture =
        drawsPictures() ? m_pictures.watermarkPicture(
                              item->settings, item->geometry.rect.width * devicePixelRatioF(),
                              item->geometry.rect.height * devicePixelRatioF())
                        : std::nullopt;
    paintCanvasItem(painter, item->geometry, picture ? &*picture : nullptr, item->showsChrome,
                    kelvarTheme(this), rect());
}

bool WatermarkPreviewOverlayView::pressed(const CanvasPoint& point, Qt::KeyboardModifiers) {
    return m_overlay.pointerPressed(point, width(), height());
}

void WatermarkPreviewOverlayView::hovered(const CanvasPoint& point) {
    // Off the logo there is no hit, and the cursor helper gets an empty value.
    const auto item = shownOverlay();
    showCanvasItemCursor(*this,
                         item ? WatermarkPreviewOverlay::hitTest(*item, point) : std::nullopt);
}

}  // namespace vexelo

/*
 * Connects the visual-asset layer to its widget. New times, new covered regions and the layer's
 * notifications all end in refresh, which asks the layer for its items and turns them into the
 * widget's region. paintEvent asks for the items again and paints them. Presses and hovers use the
 * same widget size and time as painting, so what is hit matches what is shown.
 */
#include "Vexelo/Editor/Features/Annotations/Views/CanvasVisualAssetLayerView.h"

#include <QPainter>
#include <utility>

#include "Vexelo/Editor/Canvas/Views/CanvasItemPainting.h"
#include "Vexelo/Editor/Features/Annotations/Views/CanvasPictureLoader.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

TimelineClickModifiers clickModifiers(Qt::KeyboardModifiers modifiers) {
    // Command on the platform's own keyboards is Control here.
    return {modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::ControlModifier)};
}

}  // namespace

CanvasVisualAssetLayerView::CanvasVisualAssetLayerView(CanvasVisualAssetLayer& layer,
                                                       const CanvasPictureLoader& pictures,
                                                       QWidget* parent)
    : CanvasItemLayerWidget(parent), m_layer(layer), m_pictures(pictures) {
    // The subscription captures this, so it is handed to the base class together with the store
    // and the layer's pointer state.
    follow(m_layer.store(), m_layer.subscribe([this](const auto&) { refresh(); }),
           m_layer.pointer());
    refresh();
}

CanvasVisualAssetLayerView::~CanvasVisualAssetLayerView() = default;

void CanvasVisualAssetLayerView::setTime(double time) {
    // A repeated time costs nothing: the items are not queried again.
    if (time == m_time) return;
    m_time = time;
    refresh();
}

void CanvasVisualAssetLayerView::setCoveredRegion(const QRegion& covered) {
    if (covered == m_covered) return;
    m_covered = covered;
    refresh();
}

std::optional<std::vector<CanvasVisualAssetItem>> CanvasVisualAssetLayerView::shownItems() const {
    return m_layer.items(width(), height(), m_time);
}

// An absent layer and a layer with no items both leave the region empty.
void CanvasVisualAssetLayerView::refresh() {
    // Only the assets take the pointer; everywhere else it reaches the widgets below.
    const auto items = shownItems();
    QRegion region;
    bool drawsSomething = false;
    if (items)
        for (const CanvasVisualAssetItem& item : *items) {
            // With pictures drawn here the region follows the item's geometry alone; otherwise it
            // also depends on whether the item has a picture and is selected.
            region += drawsPictures() ? canvasItemRegion(item.geometry, rect())
                                      : canvasItemHitRegion(item.geometry, item.hasPicture,
                                                            item.selected, rect());
            // Must agree with the skip in paintEvent, which returns early on the stored result.
            // With pictures drawn elsewhere, three unselected items give false and a selected one
            // among them gives true.
            drawsSomething = drawsSomething || drawsPictures() || item.selected;
        }
    settleCanvasLayer(*this, std::move(region), m_covered, m_mouse.isPressed(), drawsSomething,
                      m_drewSomething);
}

void CanvasVisualAssetLayerView::paintEvent(QPaintEvent*) {
    // Under every frame of playback the preview repaints: the last refresh knows whether there
    // is anything to draw.
    if (!m_drewSomething) return;
    const auto items = shownItems();
    if (!items) return;
    QPainter painter(this);
    const KelvarPalette palette = kelvarTheme(this);
    for (const CanvasVisualAssetItem& item : *items) {
        if (!drawsPictures() && !item.selected) continue;
        std::optional<QImage> picture;
        // The size is asked for in device pixels: an item 200 × 100 at a ratio of 1.5 requests 300
        // × 150. Without a picture the item is still painted, with a null image.
        if (item.hasPicture && drawsPictures())
            picture = m_pictures.visualAssetPicture(
                item.libraryItem, item.geometry.rect.width * devicePixelRatioF(),
                item.geometry.rect.height * devicePixelRatioF());
        paintCanvasItem(painter, item.geometry, picture ? &*picture : nullptr, item.selected,
                        palette, rect());
    }
}

bool CanvasVisualAssetLayerView::pressed(const CanvasPoint& point,
                                         Qt::KeyboardModifiers modifiers) {
    return m_layer.pointerPressed(point, width(), height(), m_time, clickModifiers(modifiers));
}

void CanvasVisualAssetLayerView::hovered(const CanvasPoint& point) {
    const auto items = shownItems();
    // An absent layer counts as no hit.
    showCanvasItemCursor(*this,
                         items ? CanvasVisualAssetLayer::hitTest(*items, point) : std::nullopt);
}

}  // namespace vexelo

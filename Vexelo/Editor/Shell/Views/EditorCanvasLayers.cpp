/*
 * Keeps the item layers over the preview's picture in step with what the preview shows. The
 * constructor builds the models first, then their views as children of the preview, then the
 * subscriptions that turn a running gesture into a pending edit for the preview. place() then fits
 * the views to the drawn picture and gives them one time and one covered region, so it has to run
 * again whenever the picture, its time or the canvas changes. The watermark's selection is
 * mirrored both ways between its canvas model and the overlays lane.
 */
#include "Vexelo/Editor/Shell/Views/EditorCanvasLayers.h"

#include <cmath>

#include "Vexelo/Editor/Features/Annotations/AnnotationCanvasLayer.h"
#include "Vexelo/Editor/Features/Annotations/CanvasVisualAssetLayer.h"
#include "Vexelo/Editor/Features/Annotations/OverlaysLane.h"
#include "Vexelo/Editor/Features/Annotations/Views/AnnotationCanvasLayerView.h"
#include "Vexelo/Editor/Features/Annotations/Views/CanvasPictureLoader.h"
#include "Vexelo/Editor/Features/Annotations/Views/CanvasVisualAssetLayerView.h"
#include "Vexelo/Editor/Features/Annotations/Views/ComposedAnnotationMeasure.h"
#include "Vexelo/Editor/Features/Annotations/Views/WatermarkPreviewOverlayView.h"
#include "Vexelo/Editor/Features/Annotations/WatermarkPreviewOverlay.h"
#include "Vexelo/Editor/Features/KeyboardOverlay/Views/KeyboardOverlayCanvasLayer.h"
#include "Vexelo/Editor/Features/Subtitles/Views/SubtitleOverlayView.h"
#include "Vexelo/Editor/Preview/Views/PreviewCanvasView.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

// The order of the body matters: the picture loader and the annotation measure exist before the
// models that take them, and the models before the views that makeView() builds on them. The
// subscriptions come last, as their callbacks use the preview, the lane and the watermark model.
EditorCanvasLayers::EditorCanvasLayers(EditorContext& context, OverlaysLane& overlaysLane,
                                       PreviewCanvasView& preview)
    : m_context(context), m_overlaysLane(overlaysLane), m_preview(preview) {
    TimelineEditorStore& store = context.store;
    m_pictures = std::make_unique<CanvasPictureLoader>(store);
    // The context is read when the callback runs, so a focusInspector set after this constructor
    // is still used, and an empty one makes the request do nothing.
    const auto focusOverlays = [this] {
        if (m_context.focusInspector) m_context.focusInspector(InspectorTab::annotations);
    };
    // The playback saves every new revision, the release's edit too: the layers' own save
    // would write it twice.
    m_assets = std::make_unique<CanvasVisualAssetLayer>(store, *m_pictures, nullptr, focusOverlays);
    m_watermark =
        std::make_unique<WatermarkPreviewOverlay>(store, *m_pictures, nullptr, focusOverlays);
    m_annotationMeasure = std::make_unique<ComposedAnnotationMeasure>();
    m_annotations = std::make_unique<AnnotationCanvasLayer>(
        store, *m_annotationMeasure, nullptr,
        [this](const TimelineSelectionItem& item, TimelineClickModifiers modifiers) {
            // The shared rules show an annotation's tab, the Overlays tab.
            if (m_context.itemClick) m_context.itemClick(item, modifiers);
        },
        focusOverlays);
    // Made in this order, the annotations lie above the assets and the watermark above both;
    // the webcam's picture, between them, is cut out of the views below it.
    for (EditorCanvasLayer layer :
         {EditorCanvasLayer::visualAssets, EditorCanvasLayer::annotations,
          EditorCanvasLayer::watermark, EditorCanvasLayer::keyboardOverlay,
          EditorCanvasLayer::captions})
        makeView(layer);

    // A drag's ID wins over a resize's. Without an ID, a preview frame or an asset of that ID in
    // the project, `edit` stays empty, and the empty value is still passed on, so the preview
    // hears that nothing is pending.
    m_assetsSubscription = m_assets->subscribe([this](const CanvasVisualAssetGestureState& s) {
        std::optional<TimelineEditOperation> edit;
        const std::optional<Uuid> id = s.activeCanvasVisualAssetID
                                           ? s.activeCanvasVisualAssetID
                                           : s.activeCanvasVisualAssetResizeID;
        if (id && s.visualAssetCanvasPreviewFrame)
            for (const TimelineVisualAsset& asset : m_context.store.project().visualAssets)
                if (asset.id == *id) {
                    // The operation carries a whole asset, so the stored one is copied and only
                    // its frame replaced; the store itself is not changed by this callback.
                    TimelineVisualAsset moved = asset;
                    moved.frame = *s.visualAssetCanvasPreviewFrame;
                    edit = TimelineEditOperation::UpdateVisualAsset{std::move(moved)};
                    break;
                }
        m_preview.showPendingItemEdit(edit);
    });
    m_watermarkSubscription = m_watermark->subscribe([this](const WatermarkGestureState& s) {
        std::optional<TimelineEditOperation> edit;
        // A preview frame alone is not enough: it counts only while a drag or a resize runs, so a
        // frame left in the state after the gesture makes no pending edit.
        if ((s.isWatermarkCanvasDragging || s.isWatermarkCanvasResizing) &&
            s.watermarkCanvasPreviewFrame)
            edit = TimelineEditOperation::SetWatermarkFrame{*s.watermarkCanvasPreviewFrame};
        m_preview.showPendingItemEdit(edit);
        // Selected on the preview, its lane bar shows it too.
        if (s.isWatermarkSelected && !m_overlaysLane.state().isWatermarkSelected)
            m_overlaysLane.selectWatermarkLaneItem();
    });
    // The other half of the selection's mirror. Each side passes a selection on only if the other
    // lacks it, which stops the two callbacks from calling each other forever. Only selecting is
    // mirrored here, not deselecting.
    m_laneSubscription = m_overlaysLane.subscribe([this](const OverlaysLaneViewState& s) {
        if (s.isWatermarkSelected && !m_watermark->state().isWatermarkSelected)
            m_watermark->selectWatermarkLaneItem();
    });
}

// Deleting through the QPointers copes with either order: a view that the preview has already
// deleted reads as null, and deleting null does nothing. After this body the members go in reverse
// order of declaration, so the subscriptions end before the models they watch, and the picture
// loader goes after the models that refer to it.
EditorCanvasLayers::~EditorCanvasLayers() {
    // The views go with the preview; none may outlive the models they draw.
    delete m_captionsView.data();
    delete m_keyboardView.data();
    delete m_watermarkView.data();
    delete m_annotationsView.data();
    delete m_assetsView.data();
}

// Each view becomes a child of the preview, and Qt stacks a new child above its siblings, so the
// order of the calls is the stacking order. The returned pointer may be ignored, as the matching
// member keeps track of the view.
QWidget* EditorCanvasLayers::makeView(EditorCanvasLayer layer) {
    switch (layer) {
        case EditorCanvasLayer::visualAssets:
            m_assetsView = new CanvasVisualAssetLayerView(*m_assets, *m_pictures, &m_preview);
            m_assetsView->setAccessibleName(QStringLiteral("Visual assets"));
            // The composed picture already holds the assets; drawing them here as well would paint
            // them twice, which shows at once on a translucent one.
            m_assetsView->setDrawsPictures(false);
            return m_assetsView;
        case EditorCanvasLayer::annotations:
            m_annotationsView = new AnnotationCanvasLayerView(*m_annotations, &m_preview);
            return m_annotationsView;
        case EditorCanvasLayer::watermark:
            m_watermarkView =
                new WatermarkPreviewOverlayView(*m_watermark, *m_pictures, &m_preview);
            m_watermarkView->setAccessibleName(QStringLiteral("Watermark"));
            m_watermarkView->setDrawsPictures(false);
            return m_watermarkView;
        case EditorCanvasLayer::keyboardOverlay:
            m_keyboardView = new KeyboardOverlayCanvasLayer(&m_preview);
            return m_keyboardView;
        case EditorCanvasLayer::captions:
            m_captionsView = new SubtitleOverlayView(m_context.store, &m_preview);
            m_captionsView->setAccessibleName(QStringLiteral("Captions"));
            return m_captionsView;
    }
    return nullptr;
}

// Gives null for a view that Qt has already deleted, as the members are QPointers.
QWidget* EditorCanvasLayers::view(EditorCanvasLayer layer) const {
    switch (layer) {
        case EditorCanvasLayer::visualAssets:
            return m_assetsView;
        case EditorCanvasLayer::annotations:
            return m_annotationsView;
        case EditorCanvasLayer::watermark:
            return m_watermarkView;
        case EditorCanvasLayer::keyboardOverlay:
            return m_keyboardView;
        case EditorCanvasLayer::captions:
            return m_captionsView;
    }
    return nullptr;
}

// Can be called as often as needed: geometry and visibility are touched only where they differ. It
// does nothing once one of the three item views is gone.
void EditorCanvasLayers::place(double previewTime) {
    if (!m_assetsView || !m_watermarkView || !m_annotationsView) return;
    // Where the picture is drawn: its corner on whole pixels, its size the composed one (the
    // composer may round it), or the canvas's before the first.
    const QRectF canvas = m_preview.canvasRect();
    const QImage& picture = m_preview.picture();
    const qreal ratio = picture.isNull() ? 1 : picture.devicePixelRatio();
    // The picture's size is in device pixels and the widgets' in logical ones, hence the division.
    // A picture of 1601 x 901 pixels at ratio 2 is 800.5 x 450.5, which lround makes 801 x 451.
    const QSizeF size = picture.isNull() ? canvas.size() : QSizeF(picture.size()) / ratio;
    const QRect place(canvas.topLeft().toPoint(),
                      QSize(int(std::lround(size.width())), int(std::lround(size.height()))));
    m_annotationMeasure->setPixelRatio(ratio);
    for (QWidget* layer : {static_cast<QWidget*>(m_assetsView.data()),
                           static_cast<QWidget*>(m_annotationsView.data()),
                           static_cast<QWidget*>(m_watermarkView.data())}) {
        if (layer->geometry() != place) layer->setGeometry(place);
        if (!layer->isVisible()) layer->show();
    }
    // The assets at the time of the picture on screen; before the first, the preview's time.
    const double shown = m_preview.pictureTime();
    // A negative picture time means that no picture has been shown. With a picture of 4.20 s on
    // screen while the preview is at 4.25 s, the layers take 4.20, so that the chrome sits on the
    // items as drawn.
    m_assetsView->setTime(shown >= 0 ? shown : previewTime);
    m_annotationsView->setTime(m_assetsView->time());
    const std::optional<QRectF> pip = m_preview.pipRect();
    // The webcam's rectangle is moved into the views' own coordinates and widened to whole pixels.
    // With `place` at (12, 31), a rectangle at (600.5, 320.5) of 160 x 90 becomes (588.5, 289.5)
    // and then covers 161 x 91 pixels from (588, 289).
    const QRegion covered =
        pip ? QRegion(pip->translated(-place.topLeft()).toAlignedRect()) : QRegion();
    m_assetsView->setCoveredRegion(covered);
    m_annotationsView->setCoveredRegion(covered);
    placeKeyboardOverlay(place, m_assetsView->time());
    // Burnt in last, the captions lie over everything else.
    if (m_captionsView) {
        if (m_captionsView->geometry() != place) m_captionsView->setGeometry(place);
        m_captionsView->setTime(m_assetsView->time());
        m_captionsView->raise();
        if (!m_captionsView->isVisible()) m_captionsView->show();
    }
}

// The project is read from the store on each call, so the overlay gets the current one with the
// time and the place.
void EditorCanvasLayers::placeKeyboardOverlay(const QRect& place, double time) {
    if (m_keyboardView) m_keyboardView->showAt(m_context.store.project(), time, place);
}

// Only the three layers with a gesture model are told; the keystroke overlay and the captions have
// no mode to set here.
void EditorCanvasLayers::setInteractionMode(TimelineInteractionMode mode) {
    m_assets->setInteractionMode(mode);
    m_watermark->setInteractionMode(mode);
    m_annotations->setInteractionMode(mode);
}

}  // namespace vexelo

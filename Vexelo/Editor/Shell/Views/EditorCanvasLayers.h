#pragma once

// The layers laid over the preview's picture, in their stacking order: the visual assets, the
// annotations above them and the watermark above both, then the keystroke overlay. The picture
// already draws the first three's items; their layers draw the selection's chrome and take the
// pointer over the items. The keystroke overlay is drawn by its layer and takes no pointer.

#include <QPointer>
#include <memory>

#include "Vexelo/Editor/Session/EditorContext.h"
#include "Vexelo/Editor/Session/TimelineInteractionMode.h"
#include "Vexelo/Foundation/Observation.h"

class QObject;
class QRect;
class QWidget;

namespace vexelo {

class AnnotationCanvasLayer;
class AnnotationCanvasLayerView;
class CanvasPictureLoader;
class CanvasVisualAssetLayerView;
class KeyboardOverlayCanvasLayer;
class SubtitleOverlayView;
class WatermarkPreviewOverlayView;
class CanvasVisualAssetLayer;
class ComposedAnnotationMeasure;
class OverlaysLane;
class PreviewCanvasView;
class WatermarkPreviewOverlay;

enum class EditorCanvasLayer {
    visualAssets,
    annotations,
    watermark,
    keyboardOverlay,
    captions,
};

class EditorCanvasLayers {
public:
    // The context, the lane and the preview must outlive the layers; their views are the
    // preview's children.
    EditorCanvasLayers(EditorContext& context, OverlaysLane& overlaysLane,
                       PreviewCanvasView& preview);
    ~EditorCanvasLayers();

    // Lays the views over the picture shown, at its time, under the webcam's picture.
    void place(double previewTime);
    void setInteractionMode(TimelineInteractionMode mode);

    QWidget* view(EditorCanvasLayer layer) const;

private:
    QWidget* makeView(EditorCanvasLayer layer);
    void placeKeyboardOverlay(const QRect& place, double time);

    EditorContext& m_context;
    OverlaysLane& m_overlaysLane;
    PreviewCanvasView& m_preview;
    std::unique_ptr<CanvasPictureLoader> m_pictures;
    std::unique_ptr<CanvasVisualAssetLayer> m_assets;
    std::unique_ptr<WatermarkPreviewOverlay> m_watermark;
    // Each change of the annotations' drags is applied at once, so the picture follows the
    // store.
    std::unique_ptr<ComposedAnnotationMeasure> m_annotationMeasure;
    std::unique_ptr<AnnotationCanvasLayer> m_annotations;
    QPointer<CanvasVisualAssetLayerView> m_assetsView;
    QPointer<AnnotationCanvasLayerView> m_annotationsView;
    QPointer<WatermarkPreviewOverlayView> m_watermarkView;
    QPointer<KeyboardOverlayCanvasLayer> m_keyboardView;
    QPointer<SubtitleOverlayView> m_captionsView;
    Subscription m_assetsSubscription;
    Subscription m_watermarkSubscription;
    Subscription m_laneSubscription;
};

}  // namespace vexelo

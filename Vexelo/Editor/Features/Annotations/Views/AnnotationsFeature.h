#pragma once

// The Overlays (Annotations) tab as one editor holds it: the asset actions, the overlays lane's
// model, which acts by the editor's tool, the lane's view, the tab's page, and the layers over
// the preview's picture (the visual assets, the annotations and the watermark). The picture
// already draws their items; the layers draw the selection's chrome and take the pointer over
// the items. A picture dropped on the preview joins the overlays at the playhead.

#include <QPointer>
#include <memory>

#include "Vexelo/Editor/Canvas/Views/CanvasLayerPlace.h"
#include "Vexelo/Editor/Inspector/InspectorDisclosureSectionID.h"
#include "Vexelo/Editor/Session/EditorContext.h"
#include "Vexelo/Editor/Session/EditorFeature.h"
#include "Vexelo/Foundation/Observation.h"

class QWidget;

namespace vexelo {

class AnnotationCanvasLayer;
class AnnotationCanvasLayerView;
class CanvasPictureLoader;
class CanvasVisualAssetLayer;
class CanvasVisualAssetLayerView;
class ComposedAnnotationMeasure;
class OverlaysLane;
class TimelineCanvasView;
class VisualAssetEditorActions;
class WatermarkPreviewOverlay;
class WatermarkPreviewOverlayView;

class AnnotationsFeature : public EditorFeature {
public:
    // The context and the open sections outlive the feature; the feature outlives its views.
    AnnotationsFeature(EditorContext& context, InspectorDisclosureSectionSet& openSections);
    ~AnnotationsFeature() override;

    VisualAssetEditorActions& assetActions() { return *m_assetActions; }

    void placeLane(TimelineCanvasView& canvas);
    QWidget* makePage();
    void addPreviewOptions(PreviewFeatureOptions& options) override;
    // Made in the stacking order, on the preview; the layers' models are made with the first.
    QWidget* makeCanvasLayer(EditorCanvasLayer layer, CanvasLayerHost& host);
    void placeCanvasLayer(EditorCanvasLayer layer, const CanvasLayerPlace& place);

private:
    struct Layers;
    void makeLayerModels(CanvasLayerHost& host);

    EditorContext& m_context;
    InspectorDisclosureSectionSet& m_openSections;
    std::unique_ptr<VisualAssetEditorActions> m_assetActions;
    std::unique_ptr<OverlaysLane> m_lane;
    std::unique_ptr<Layers> m_layers;
    Subscription m_toolWatch;
};

}  // namespace vexelo

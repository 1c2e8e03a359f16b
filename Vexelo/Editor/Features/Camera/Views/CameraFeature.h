#pragma once

// The Camera tab as one editor holds it: the tab's own cells, the webcam layout strip's model,
// which acts by the editor's tool, the strip's view and the tab's page; the preview shows this
// tab when a drag selects the layout segment it moves. It keeps the window's processed camera
// frames, which the preview's camera pictures go through and the webcam clips' strip shows.

#include <memory>

#include "Vexelo/Editor/Features/Camera/CameraInspectorState.h"
#include "Vexelo/Editor/Inspector/InspectorDisclosureSectionID.h"
#include "Vexelo/Editor/Session/EditorContext.h"
#include "Vexelo/Editor/Session/EditorFeature.h"

class QWidget;

namespace vexelo {

class SharedTimelinePreviewCache;
class TimelineCanvasView;
class WebcamLayoutLane;

class CameraFeature : public EditorFeature {
public:
    // The context and the open sections outlive the feature; the feature outlives its views.
    CameraFeature(EditorContext& context, InspectorDisclosureSectionSet& openSections);
    ~CameraFeature() override;

    void placeLane(TimelineCanvasView& canvas);
    // The webcam clips' cache strip, painted by the canvas from the frames' ranges.
    void placeClipLane(TimelineCanvasView& canvas);
    QWidget* makePage();
    SharedTimelinePreviewCache& previewCache() { return *m_previewCache; }
    void addPreviewOptions(PreviewFeatureOptions& options) override;

private:
    EditorContext& m_context;
    InspectorDisclosureSectionSet& m_openSections;
    CameraInspectorState m_tab;
    std::unique_ptr<WebcamLayoutLane> m_lane;
    // Shared with the preview's composer, which may outlive the feature.
    std::shared_ptr<SharedTimelinePreviewCache> m_previewCache;
};

}  // namespace vexelo

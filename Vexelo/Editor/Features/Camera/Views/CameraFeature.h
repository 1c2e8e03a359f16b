#pragma once

// The Camera tab as one editor holds it: the tab's own cells, the webcam layout strip's model,
// which acts by the editor's tool, the strip's view and the tab's page; the preview shows this
// tab when a drag selects the layout segment it moves.

#include <memory>

#include "Vexelo/Editor/Features/Camera/CameraInspectorState.h"
#include "Vexelo/Editor/Inspector/InspectorDisclosureSectionID.h"
#include "Vexelo/Editor/Session/EditorContext.h"
#include "Vexelo/Editor/Session/EditorFeature.h"

class QWidget;

namespace vexelo {

class TimelineCanvasView;
class WebcamLayoutLane;

class CameraFeature : public EditorFeature {
public:
    // The context and the open sections outlive the feature; the feature outlives its views.
    CameraFeature(EditorContext& context, InspectorDisclosureSectionSet& openSections);
    ~CameraFeature() override;

    void placeLane(TimelineCanvasView& canvas);
    QWidget* makePage();
    void addPreviewOptions(PreviewFeatureOptions& options) override;

private:
    EditorContext& m_context;
    InspectorDisclosureSectionSet& m_openSections;
    CameraInspectorState m_tab;
    std::unique_ptr<WebcamLayoutLane> m_lane;
};

}  // namespace vexelo

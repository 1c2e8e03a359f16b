#include "Vexelo/Editor/Features/Camera/Views/CameraFeature.h"

#include "Vexelo/Editor/Features/Camera/Views/CameraInspectorView.h"
#include "Vexelo/Editor/Features/Camera/Views/WebcamLayoutLaneView.h"
#include "Vexelo/Editor/Features/Camera/WebcamLayoutLane.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Timeline/Views/TimelineLanePlacement.h"

namespace vexelo {

CameraFeature::CameraFeature(EditorContext& context, InspectorDisclosureSectionSet& openSections)
    : m_context(context),
      m_openSections(openSections),
      m_lane(std::make_unique<WebcamLayoutLane>(context.store, SegmentLanePorts::of(context))) {
    m_lane->strip().followInteractionMode(&context.state.interactionMode);
}

CameraFeature::~CameraFeature() = default;

void CameraFeature::placeLane(TimelineCanvasView& canvas) {
    placeScaledLaneView(TimelineTrackKind::webcamLayout, canvas,
                        new WebcamLayoutLaneView(*m_lane, &canvas));
}

QWidget* CameraFeature::makePage() {
    return new CameraInspectorView(m_context.store, m_tab, m_context.state.showWebcamPip,
                                   m_openSections);
}

void CameraFeature::addPreviewOptions(PreviewFeatureOptions& options) {
    options.focusCameraInspector = [&context = m_context] {
        if (context.focusInspector) context.focusInspector(InspectorTab::camera);
    };
}

}  // namespace vexelo

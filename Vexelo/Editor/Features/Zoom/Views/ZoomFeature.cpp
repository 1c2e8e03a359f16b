/*
 * Holds the zoom lane's model for one editor and makes the lane's view and the inspector page on
 * request. The latest preview picture is stored as well as passed on, so a page made after it
 * arrived starts with it, and the weak page pointer lets pictures keep coming while no page
 * exists.
 */
#include "Vexelo/Editor/Features/Zoom/Views/ZoomFeature.h"

#include "Vexelo/Editor/Features/Zoom/Views/ZoomInspectorView.h"
#include "Vexelo/Editor/Features/Zoom/Views/ZoomLaneView.h"
#include "Vexelo/Editor/Features/Zoom/ZoomLane.h"
#include "Vexelo/Editor/Timeline/Views/TimelineLanePlacement.h"

namespace vexelo {

ZoomFeature::ZoomFeature(EditorContext& context, InspectorDisclosureSectionSet& openSections)
    : m_context(context),
      m_openSections(openSections),
      m_lane(std::make_unique<ZoomLane>(ZoomEditing::of(context, &openSections))) {}

ZoomFeature::~ZoomFeature() = default;

void ZoomFeature::placeLane(TimelineCanvasView& canvas) {
    placeScaledLaneView(TimelineTrackKind::zoom, canvas, new ZoomLaneView(*m_lane, &canvas));
}

QWidget* ZoomFeature::makePage() {
    auto* page = new ZoomInspectorView(m_context.store, m_context.state, m_openSections,
                                       m_context.focusInspector);
    // Captures the context, not the feature or the page, and looks at the callback only when
    // called, so one set later still works.
    page->inspector().setFocusKeyframeRow([&context = m_context](const Uuid& keyframe) {
        if (context.focusCameraKeyframe) context.focusCameraKeyframe(keyframe);
    });
    page->showPreviewPicture(m_previewPicture);
    m_page = page;
    return page;
}

void ZoomFeature::previewPictureShown(const QImage& picture) {
    m_previewPicture = picture;
    if (m_page) m_page->showPreviewPicture(picture);
}

}  // namespace vexelo

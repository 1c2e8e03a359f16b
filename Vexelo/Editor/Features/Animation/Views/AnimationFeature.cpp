/*
 * Ties one editor's punch lane model to its two widgets: the lane view placed on the canvas and
 * the inspector page, each made anew per call. The tool watch is set up only once the lane exists,
 * since it is the lane's segments that follow the mode.
 */
#include "Vexelo/Editor/Features/Animation/Views/AnimationFeature.h"

#include "Vexelo/Editor/Features/Animation/PunchLane.h"
#include "Vexelo/Editor/Features/Animation/Views/AnimationInspectorView.h"
#include "Vexelo/Editor/Features/Animation/Views/PunchLaneView.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Timeline/Views/TimelineLanePlacement.h"

namespace vexelo {

AnimationFeature::AnimationFeature(EditorContext& context,
                                   InspectorDisclosureSectionSet& openSections)
    : m_context(context),
      m_openSections(openSections),
      m_lane(std::make_unique<PunchLane>(context.store, SegmentLanePorts::of(context))) {
    m_toolWatch =
        m_lane->segments().followInteractionMode(context.observers, context.state.interactionMode);
}

// Defined here because the header only forward-declares PunchLane, and unique_ptr needs the
// complete type to delete it.
AnimationFeature::~AnimationFeature() = default;

void AnimationFeature::placeLane(TimelineCanvasView& canvas) {
    placeScaledLaneView(TimelineTrackKind::punch3D, canvas, new PunchLaneView(*m_lane, 0, &canvas));
}

QWidget* AnimationFeature::makePage() {
    return new AnimationInspectorView(
        m_context.store, m_openSections,
        {m_context.previewTransitionSound, m_context.soundPreviewError, m_context.focusInspector});
}

}  // namespace vexelo

/*
 * Builds the cursor-visibility lane model once, then hands it to the strip view it places over the
 * screencast lane, while the page it makes works on the same store and set of open sections. The
 * views hold references into this object and the context, and Qt parents own them.
 */
#include "Vexelo/Editor/Features/Cursor/Views/CursorFeature.h"

#include "Vexelo/Editor/Features/Cursor/CursorVisibilityLane.h"
#include "Vexelo/Editor/Features/Cursor/Views/CursorInspectorView.h"
#include "Vexelo/Editor/Features/Cursor/Views/CursorVisibilityLaneView.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Timeline/Views/TimelineLanePlacement.h"

namespace vexelo {

CursorFeature::CursorFeature(EditorContext& context, InspectorDisclosureSectionSet& openSections)
    : m_context(context),
      m_openSections(openSections),
      m_lane(std::make_unique<CursorVisibilityLane>(context.store, SegmentLanePorts::of(context))) {
    m_lane->strip().followInteractionMode(&context.state.interactionMode);
}

// Defined here because the unique_ptr's deleter needs the complete CursorVisibilityLane, which the
// header only declares.
CursorFeature::~CursorFeature() = default;

void CursorFeature::placeLane(TimelineCanvasView& canvas) {
    // The canvas paints the clips; the strip lies over the lane's bottom.
    placeScaledLaneView(TimelineTrackKind::screencast, canvas,
                        new CursorVisibilityLaneView(*m_lane, &canvas));
}

QWidget* CursorFeature::makePage() {
    return new CursorInspectorView(m_context.store, m_openSections,
                                   {m_context.previewClickSound, m_context.soundPreviewError});
}

}  // namespace vexelo

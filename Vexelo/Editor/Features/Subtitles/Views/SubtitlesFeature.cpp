#include "Vexelo/Editor/Features/Subtitles/Views/SubtitlesFeature.h"

#include "Vexelo/Editor/Features/Subtitles/SubtitleLane.h"
#include "Vexelo/Editor/Features/Subtitles/SubtitlesTab.h"
#include "Vexelo/Editor/Features/Subtitles/Views/SubtitleLaneView.h"
#include "Vexelo/Editor/Features/Subtitles/Views/SubtitlesInspectorView.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Timeline/Views/TimelineLanePlacement.h"

namespace vexelo {

SubtitlesFeature::SubtitlesFeature(EditorContext& context, InspectorDisclosureSectionSet&)
    : m_context(context),
      m_lane(std::make_unique<SubtitleLane>(context.store, SegmentLanePorts::of(context))) {
    m_lane->strip().followInteractionMode(&context.state.interactionMode);
    if (context.analyses && context.taskExecutor)
        m_tab =
            std::make_unique<SubtitlesTab>(context.store, *context.analyses, context.taskExecutor);
}

SubtitlesFeature::~SubtitlesFeature() = default;

void SubtitlesFeature::placeLane(TimelineCanvasView& canvas) {
    placeScaledLaneView(TimelineTrackKind::subtitles, canvas,
                        new SubtitleLaneView(*m_lane, &canvas));
}

QWidget* SubtitlesFeature::makePage() {
    if (!m_tab) return nullptr;
    return new SubtitlesInspectorView(*m_tab, m_script);
}

}  // namespace vexelo

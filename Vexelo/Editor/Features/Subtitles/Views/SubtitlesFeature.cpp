/*
 * Creates the subtitle models for one editor and hands out the views that show them. The lane
 * model is there from the start, while the tab model, and with it the page, needs both the
 * analyses and a task executor. The captions are made by makeCanvasLayer() and then moved, timed
 * and raised by placeCanvasLayer(); they are held weakly, as the preview is their parent.
 */
#include "Vexelo/Editor/Features/Subtitles/Views/SubtitlesFeature.h"

#include "Vexelo/Editor/Features/Subtitles/SubtitleLane.h"
#include "Vexelo/Editor/Features/Subtitles/SubtitlesTab.h"
#include "Vexelo/Editor/Features/Subtitles/Views/SubtitleLaneView.h"
#include "Vexelo/Editor/Features/Subtitles/Views/SubtitleOverlayView.h"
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

// If the preview has already destroyed the captions, the QPointer is null and the delete does
// nothing.
SubtitlesFeature::~SubtitlesFeature() {
    // The captions go with the preview; they may not outlive the feature.
    delete m_captions.data();
}

void SubtitlesFeature::placeLane(TimelineCanvasView& canvas) {
    placeScaledLaneView(TimelineTrackKind::subtitles, canvas,
                        new SubtitleLaneView(*m_lane, &canvas));
}

QWidget* SubtitlesFeature::makePage() {
    if (!m_tab) return nullptr;
    // The script state is passed by reference from the feature, so it is still there when one page
    // is destroyed and another made.
    return new SubtitlesInspectorView(*m_tab, m_script);
}

QWidget* SubtitlesFeature::makeCanvasLayer(CanvasLayerHost& host) {
    m_captions = new SubtitleOverlayView(m_context.store, &host.preview);
    m_captions->setAccessibleName(QStringLiteral("Captions"));
    return m_captions;
}

void SubtitlesFeature::placeCanvasLayer(const CanvasLayerPlace& place) {
    if (!m_captions) return;
    if (m_captions->geometry() != place.place) m_captions->setGeometry(place.place);
    m_captions->setTime(place.time);
    // Raised at each placement, since a sibling raised or added in the meantime would cover the
    // captions.
    m_captions->raise();
    if (!m_captions->isVisible()) m_captions->show();
}

}  // namespace vexelo

/*
 * Builds the privacy models for one editor and hands them to the lane, the tab page, the preview,
 * the keys and the performance badge. The constructor either creates the whole chain or leaves
 * every model null, and the other methods rely on that by testing a pointer or passing the null
 * on. Tracking results flow from the region analysis through a subscription into the inspector,
 * which the lane in turn reads.
 */
#include "Vexelo/Editor/Features/Privacy/Views/PrivacyFeature.h"

#include "Vexelo/Editor/Features/Privacy/PrivacyInspector.h"
#include "Vexelo/Editor/Features/Privacy/PrivacyLane.h"
#include "Vexelo/Editor/Features/Privacy/Views/PrivacyLaneView.h"
#include "Vexelo/Editor/Features/Privacy/Views/PrivacyTabView.h"
#include "Vexelo/Editor/Playback/EditorKeyboardShortcuts.h"
#include "Vexelo/Editor/Playback/EditorPlaybackController.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Timeline/Views/TimelineLanePlacement.h"
#include "Vexelo/Privacy/Tracking/PrivacyRegionAnalysis.h"
#include "Vexelo/Privacy/Tracking/TimelineManualRedactionAnalyzer.h"

namespace vexelo {

Subscription showTrackingChanges(PrivacyRegionAnalysis& analysis, PrivacyInspector& inspector) {
    // Passes on what the state already holds, as the subscription is there for later changes.
    inspector.showTrackingChanges(analysis.state().trackingChanges);
    // The callback keeps a reference to the inspector, so the inspector has to outlive the
    // returned subscription.
    return analysis.subscribe([&inspector](const TimelineRegionAnalysisState& state) {
        inspector.showTrackingChanges(state.trackingChanges);
    });
}

PrivacyFeature::PrivacyFeature(EditorContext& context, InspectorDisclosureSectionSet& openSections)
    : m_context(context), m_openSections(openSections) {
    const std::shared_ptr<TimelineTaskExecutor>& executor = context.taskExecutor;
    // Leaves the feature empty: the models stay null and the watches hold nothing.
    if (!context.analyses || !executor) return;
    TimelineEditorStore& store = context.store;
    // Follows a drawn rectangle's text through the movie, and re-tracks on request.
    m_regionAnalysis = std::make_shared<PrivacyRegionAnalysis>(
        store, std::make_shared<TimelineManualRedactionAnalyzer>(), executor);
    // The order follows the dependencies: the inspector takes the region analysis, and the lane
    // takes the inspector. Members are destroyed in reverse order of declaration, so both watches
    // go before the lane and the inspector they report to.
    m_inspector =
        std::make_unique<PrivacyInspector>(store, *context.analyses, executor, m_regionAnalysis);
    m_trackingWatch = showTrackingChanges(*m_regionAnalysis, *m_inspector);
    m_lane = std::make_unique<PrivacyLane>(store, *m_inspector, SegmentLanePorts::of(context));
    m_toolWatch =
        m_lane->segments().followInteractionMode(context.observers, context.state.interactionMode);
}

// Defined here, where the inspector and lane types are complete, because unique_ptr needs that to
// delete them; the header just declares them.
PrivacyFeature::~PrivacyFeature() = default;

void PrivacyFeature::placeLane(TimelineCanvasView& canvas) {
    if (!m_lane) return;
    placeScaledLaneView(TimelineTrackKind::redactions, canvas,
                        new PrivacyLaneView(*m_lane, 0, &canvas));
}

QWidget* PrivacyFeature::makePage() {
    if (!m_inspector) return nullptr;
    // The page is created without a parent, so the caller takes ownership.
    return new PrivacyTabView(*m_inspector, m_context.state.interactionMode, m_openSections);
}

void PrivacyFeature::addPreviewOptions(PreviewFeatureOptions& options) {
    // Non-owning pointers, null when the feature is empty, so no guard is needed.
    options.privacy = m_inspector.get();
    options.regionAnalysis = m_regionAnalysis.get();
}

void PrivacyFeature::addKeys(EditorKeyContext& keys) {
    if (!m_inspector) return;
    // The callbacks capture this and must not be called after the feature is gone.
    keys.cancelManualRedactionAnalysis = [this](const Uuid& id) {
        m_inspector->cancelManualRedactionAnalysis(id);
    };
    keys.cancelTextReplacementAnalysis = [this](const Uuid& id) {
        m_inspector->cancelTextReplacementAnalysis(id);
    };
}

void PrivacyFeature::addPerformanceFigures(PerformanceOverlayFigures& figures) const {
    if (m_inspector)
        figures.lastRedactionAnalysisDurationMs =
            m_inspector->state().lastRedactionAnalysisDurationMs;
}

}  // namespace vexelo

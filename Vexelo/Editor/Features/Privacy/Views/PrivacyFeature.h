#pragma once

// The Privacy tab as one editor holds it, present only with the store's analyses: the tab's
// model with the analysis that follows a drawn rectangle's text through the movie, the privacy
// lane's model, which acts by the editor's tool, the lane's view and the tab's page; the preview
// removes and re-tracks through them, the keys cancel their analyses and the performance badge
// shows the last analysis's duration.

#include <memory>

#include "Vexelo/Editor/Inspector/InspectorDisclosureSectionID.h"
#include "Vexelo/Editor/Session/EditorContext.h"
#include "Vexelo/Editor/Session/EditorFeature.h"
#include "Vexelo/Foundation/Observation.h"

class QWidget;

namespace vexelo {

class PrivacyInspector;
class PrivacyLane;
class PrivacyRegionAnalysis;
class TimelineCanvasView;

// Keeps the inspector's rows told what the analysis's trackings changed, while the subscription
// lasts.
[[nodiscard]] Subscription showTrackingChanges(PrivacyRegionAnalysis& analysis,
                                               PrivacyInspector& inspector);

class PrivacyFeature : public EditorFeature {
public:
    // The context and the open sections outlive the feature; the feature outlives its views.
    PrivacyFeature(EditorContext& context, InspectorDisclosureSectionSet& openSections);
    ~PrivacyFeature() override;

    // None without the store's analyses.
    PrivacyInspector* inspector() const { return m_inspector.get(); }

    void placeLane(TimelineCanvasView& canvas);
    // None without the store's analyses.
    QWidget* makePage();
    void addPreviewOptions(PreviewFeatureOptions& options) override;
    void addKeys(EditorKeyContext& keys) override;
    void addPerformanceFigures(PerformanceOverlayFigures& figures) const override;

private:
    EditorContext& m_context;
    InspectorDisclosureSectionSet& m_openSections;
    std::shared_ptr<PrivacyRegionAnalysis> m_regionAnalysis;
    std::unique_ptr<PrivacyInspector> m_inspector;
    std::unique_ptr<PrivacyLane> m_lane;
    Subscription m_toolWatch;
    Subscription m_trackingWatch;
};

}  // namespace vexelo

#pragma once

// The Animation tab as one editor holds it: the 3D punch lane's model, which acts by the editor's
// tool, the lane's view and the tab's page.

#include <memory>

#include "Vexelo/Editor/Inspector/InspectorDisclosureSectionID.h"
#include "Vexelo/Editor/Session/EditorContext.h"
#include "Vexelo/Editor/Session/EditorFeature.h"
#include "Vexelo/Foundation/Observation.h"

class QWidget;

namespace vexelo {

class PunchLane;
class TimelineCanvasView;

class AnimationFeature : public EditorFeature {
public:
    // The context and the open sections outlive the feature; the feature outlives its views.
    AnimationFeature(EditorContext& context, InspectorDisclosureSectionSet& openSections);
    ~AnimationFeature() override;

    void placeLane(TimelineCanvasView& canvas);
    QWidget* makePage();

private:
    EditorContext& m_context;
    InspectorDisclosureSectionSet& m_openSections;
    std::unique_ptr<PunchLane> m_lane;
    Subscription m_toolWatch;
};

}  // namespace vexelo

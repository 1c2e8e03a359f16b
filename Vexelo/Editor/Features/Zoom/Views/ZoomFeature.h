#pragma once

// The Zoom tab as one editor holds it: the zoom lane's model, the lane's view and the tab's page.

#include <memory>

#include "Vexelo/Editor/Inspector/InspectorDisclosureSectionID.h"
#include "Vexelo/Editor/Session/EditorContext.h"
#include "Vexelo/Editor/Session/EditorFeature.h"

class QWidget;

namespace vexelo {

class TimelineCanvasView;
class ZoomLane;

class ZoomFeature : public EditorFeature {
public:
    // The context and the open sections outlive the feature; the feature outlives its views.
    ZoomFeature(EditorContext& context, InspectorDisclosureSectionSet& openSections);
    ~ZoomFeature() override;

    void placeLane(TimelineCanvasView& canvas);
    QWidget* makePage();

private:
    EditorContext& m_context;
    InspectorDisclosureSectionSet& m_openSections;
    std::unique_ptr<ZoomLane> m_lane;
};

}  // namespace vexelo

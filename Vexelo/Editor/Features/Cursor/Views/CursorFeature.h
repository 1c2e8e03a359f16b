#pragma once

// The Cursor tab as one editor holds it: the cursor-visibility strip's model, which acts by the
// editor's tool, the strip's view over the screen-recording lane and the tab's page.

#include <memory>

#include "Vexelo/Editor/Inspector/InspectorDisclosureSectionID.h"
#include "Vexelo/Editor/Session/EditorContext.h"
#include "Vexelo/Editor/Session/EditorFeature.h"

class QWidget;

namespace vexelo {

class CursorVisibilityLane;
class TimelineCanvasView;

class CursorFeature : public EditorFeature {
public:
    // The context and the open sections outlive the feature; the feature outlives its views.
    CursorFeature(EditorContext& context, InspectorDisclosureSectionSet& openSections);
    ~CursorFeature() override;

    void placeLane(TimelineCanvasView& canvas);
    QWidget* makePage();

private:
    EditorContext& m_context;
    InspectorDisclosureSectionSet& m_openSections;
    std::unique_ptr<CursorVisibilityLane> m_lane;
};

}  // namespace vexelo

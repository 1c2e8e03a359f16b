#pragma once

// The Zoom tab as one editor holds it: the zoom lane's model, the lane's view and the tab's page.

#include <QImage>
#include <QPointer>
#include <memory>

#include "Vexelo/Editor/Inspector/InspectorDisclosureSectionID.h"
#include "Vexelo/Editor/Session/EditorContext.h"
#include "Vexelo/Editor/Session/EditorFeature.h"

class QWidget;

namespace vexelo {

class TimelineCanvasView;
class ZoomInspectorView;
class ZoomLane;

class ZoomFeature : public EditorFeature {
public:
    // The context and the open sections outlive the feature; the feature outlives its views.
    ZoomFeature(EditorContext& context, InspectorDisclosureSectionSet& openSections);
    ~ZoomFeature() override;

    void placeLane(TimelineCanvasView& canvas);
    QWidget* makePage();
    void previewPictureShown(const QImage& picture) override;

private:
    EditorContext& m_context;
    InspectorDisclosureSectionSet& m_openSections;
    std::unique_ptr<ZoomLane> m_lane;
    // The preview's latest picture, for the centre picker of a page made later.
    QImage m_previewPicture;
    QPointer<ZoomInspectorView> m_page;
};

}  // namespace vexelo

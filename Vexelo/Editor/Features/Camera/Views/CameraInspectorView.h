#pragma once

// The Camera tab of the inspector: the picture-in-picture card, Webcam Background, Webcam Color,
// the collapsible Style card, Layout and, while the layout timeline is on and a segment is
// selected, that segment's card. It shows the store's project and the editor's camera view
// state, follows every change of the project, and keeps no copy of either.

#include <QWidget>
#include <functional>

#include "Vexelo/Editor/Features/Camera/CameraInspector.h"
#include "Vexelo/Foundation/Observation.h"

class QLabel;

namespace vexelo {

class CameraBackgroundControls;
class CameraColorControls;
class CameraFrameStyleControls;
class CameraLayoutSegmentCard;
class DisclosureCollapsedCard;
class InspectorCardChrome;
class InspectorSliderRow;
class KelvarPhysicalSegmentedPicker;
class KelvarPhysicalToggle;

class CameraInspectorView : public QWidget {
    Q_OBJECT
public:
    // Whether the project has camera media; the editor passes one that also knows the voice-over
    // take under review.
    using CameraContentCheck = std::function<bool(const TimelineProject&)>;

    CameraInspectorView(TimelineEditorStore& store, CameraInspectorState& state,
                        bool& showWebcamPip, InspectorDisclosureSectionSet& expandedSections,
                        CameraContentCheck hasCameraContent = {}, QWidget* parent = nullptr);
    ~CameraInspectorView() override;

    CameraInspector& inspector() { return m_inspector; }
    // Shows the project and the view state as they are now; the tab calls it after each edit and
    // each change of the project.
    void refresh();

    // The frame of a card, shown or not (the Style card's current form).
    QWidget* card(CameraInspectorCardKind kind) const;
    DisclosureCollapsedCard* collapsedStyleCard() const { return m_styleCollapsed; }
    InspectorCardChrome* expandedStyleCard() const { return m_styleExpanded; }

private:
    InspectorCardChrome* makePipCard();
    InspectorCardChrome* makeLayoutCard();

    CameraInspector m_inspector;
    CameraContentCheck m_hasCameraContent;
    Subscription m_subscription;

    InspectorCardChrome* m_noContent = nullptr;
    InspectorCardChrome* m_pip = nullptr;
    QLabel* m_layoutNote = nullptr;
    KelvarPhysicalToggle* m_showPip = nullptr;
    InspectorSliderRow* m_pipSize = nullptr;
    KelvarPhysicalSegmentedPicker* m_pipShape = nullptr;
    InspectorSliderRow* m_pipCornerRadius = nullptr;
    InspectorCardChrome* m_background = nullptr;
    CameraBackgroundControls* m_backgroundControls = nullptr;
    InspectorCardChrome* m_color = nullptr;
    CameraColorControls* m_colorControls = nullptr;
    DisclosureCollapsedCard* m_styleCollapsed = nullptr;
    InspectorCardChrome* m_styleExpanded = nullptr;
    CameraFrameStyleControls* m_styleControls = nullptr;
    InspectorCardChrome* m_layout = nullptr;
    KelvarPhysicalToggle* m_useLayoutTimeline = nullptr;
    QLabel* m_layoutHint = nullptr;
    InspectorCardChrome* m_segment = nullptr;
    CameraLayoutSegmentCard* m_segmentControls = nullptr;
};

}  // namespace vexelo

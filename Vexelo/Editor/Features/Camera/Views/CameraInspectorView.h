#pragma once

// The Camera tab of the inspector: the picture-in-picture card, Webcam Background, Webcam Color,
// the collapsible Style card, Layout and, while the layout timeline is on and a segment is
// selected, that segment's card. Each card is built from its table (CameraInspector) by the
// inspector's card view; the tab writes only the widgets of the rows no kit row draws. It shows the
// store's project and the editor's camera view state, follows every change of the project, and
// keeps no copy of either.

#include <QWidget>
#include <array>
#include <functional>

#include "Vexelo/Editor/Features/Camera/CameraInspector.h"
#include "Vexelo/Editor/Inspector/Views/InspectorCardView.h"
#include "Vexelo/Foundation/Observation.h"

namespace vexelo {

class DisclosureCollapsedCard;
class InspectorCardChrome;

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
    DisclosureCollapsedCard* collapsedStyleCard() const;
    InspectorCardChrome* expandedStyleCard() const;

private:
    // The widgets of the rows only this tab draws.
    CameraRowWidgets rowWidgets();
    InspectorCustomRowView showWebcamPipToggle(QWidget* parent);
    InspectorCustomRowView keyColorButtons(QWidget* parent);
    InspectorCustomRowView colorHeader(QWidget* parent);
    InspectorCustomRowView positionChips(QWidget* parent);

    CameraInspector m_inspector;
    CameraContentCheck m_hasCameraContent;
    std::array<InspectorCardView*, std::size(cameraInspectorCardKinds)> m_cards{};
    Uuid m_shownKeyingRefreshID;
    Subscription m_subscription;
};

}  // namespace vexelo

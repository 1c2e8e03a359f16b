#pragma once

// The body of the "Webcam Background" card: the background-mode picker and its caption, and
// while the background is removed the matte picker, then for a green-screen key the Strength
// row and the advanced disclosure card (key colour, Tolerance, Edge Softness, Spill Reduction).

#include <QWidget>
#include <functional>

#include "Vexelo/Foundation/Uuid.h"

class QPushButton;

namespace vexelo {

class CameraInspector;
class DisclosureCollapsedCard;
class InspectorCardChrome;
class InspectorSliderRow;
class KelvarColorWell;
class KelvarPhysicalSegmentedPicker;

class CameraBackgroundControls : public QWidget {
    Q_OBJECT
public:
    CameraBackgroundControls(CameraInspector& inspector, std::function<void()> edited,
                             QWidget* parent = nullptr);

    void refresh();

private:
    CameraInspector& m_inspector;
    std::function<void()> m_edited;
    KelvarPhysicalSegmentedPicker* m_mode;
    KelvarPhysicalSegmentedPicker* m_matte;
    InspectorSliderRow* m_strength;
    DisclosureCollapsedCard* m_advancedCollapsed;
    InspectorCardChrome* m_advancedExpanded;
    KelvarColorWell* m_keyColor;
    QPushButton* m_pick;
    QPushButton* m_detect;
    QPushButton* m_reset;
    InspectorSliderRow* m_tolerance;
    InspectorSliderRow* m_edgeSoftness;
    InspectorSliderRow* m_spillReduction;
    Uuid m_shownRefreshID;
};

}  // namespace vexelo

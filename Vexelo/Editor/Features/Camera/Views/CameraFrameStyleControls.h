#pragma once

// The body of the camera "Style" section: the Stroke and Shadow toggles, the stroke rows and
// colour while the stroke is on, the shadow rows while the shadow is on, then the crop group.

#include <QWidget>
#include <functional>
#include <vector>

namespace vexelo {

class CameraInspector;
class InspectorSliderRow;
class KelvarColorWell;
class KelvarPhysicalToggle;
enum class CameraInspectorSlider;

class CameraFrameStyleControls : public QWidget {
    Q_OBJECT
public:
    CameraFrameStyleControls(CameraInspector& inspector, std::function<void()> edited,
                             QWidget* parent = nullptr);

    void refresh();

private:
    CameraInspector& m_inspector;
    KelvarPhysicalToggle* m_stroke;
    KelvarPhysicalToggle* m_shadow;
    QWidget* m_strokeColorRow;
    KelvarColorWell* m_strokeColor;
    std::vector<std::pair<InspectorSliderRow*, CameraInspectorSlider>> m_rows;
};

}  // namespace vexelo

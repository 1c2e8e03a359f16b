#pragma once

// The body of the "Webcam Color" card: the caption with the reset button, then the Brightness,
// Contrast, Saturation and Cooler / Warmer rows.

#include <QWidget>
#include <array>
#include <functional>

class QPushButton;

namespace vexelo {

class CameraInspector;
class InspectorSliderRow;

class CameraColorControls : public QWidget {
    Q_OBJECT
public:
    CameraColorControls(CameraInspector& inspector, std::function<void()> edited,
                        QWidget* parent = nullptr);

    void refresh();

private:
    CameraInspector& m_inspector;
    QPushButton* m_reset;
    std::array<InspectorSliderRow*, 4> m_rows{};
};

}  // namespace vexelo

#pragma once

// The "Layout Segment" card of the selected webcam layout segment: position presets and sliders,
// PiP Size, Opacity, Visible and Full Frame, the entrance and exit transitions, Duplicate and
// Delete. Every control sends the whole segment with its one field changed.

#include <QWidget>
#include <array>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;

namespace vexelo {

class CameraInspector;
class InspectorCardChrome;
class InspectorSliderRow;
class KelvarPhysicalSegmentedPicker;
class KelvarPhysicalToggle;
enum class CameraInspectorSlider;

class CameraLayoutSegmentCard : public QWidget {
    Q_OBJECT
public:
    CameraLayoutSegmentCard(CameraInspector& inspector, std::function<void()> edited,
                            QWidget* parent = nullptr);

    void refresh();

    QPushButton* presetChip(int index) const { return m_presets.at(static_cast<size_t>(index)); }

private:
    CameraInspector& m_inspector;
    std::array<QPushButton*, 5> m_presets{};
    std::vector<std::pair<InspectorSliderRow*, CameraInspectorSlider>> m_rows;
    KelvarPhysicalToggle* m_visible;
    KelvarPhysicalToggle* m_fullFrame;
    KelvarPhysicalSegmentedPicker* m_transitionIn;
    KelvarPhysicalSegmentedPicker* m_transitionOut;
    QWidget* m_directionIn;
    QWidget* m_directionOut;
    KelvarPhysicalSegmentedPicker* m_directionInPicker;
    KelvarPhysicalSegmentedPicker* m_directionOutPicker;
};

}  // namespace vexelo

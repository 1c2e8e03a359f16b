#pragma once

// The setup popover of a voice-over take: narration alone or with the camera, the microphone
// (with its live level) and the camera, the last failure in red, and Cancel or Start Recording.
// It shows the flow's state and calls the flow; closing it by clicking elsewhere dismisses the
// setup.

#include <QFrame>

class QComboBox;
class QPainterPath;
class QLabel;
class QPushButton;

namespace vexelo {

class TimelineVuzFlow;
class VuzLevelMeter;

class VuzSetupPopover : public QFrame {
public:
    static constexpr int contentWidth = 340;
    // The least height; the frame is taller where this desktop's rows need it.
    static constexpr int contentHeight = 330;
    // The arrow under the content that points at the button.
    static constexpr int arrowHeight = 8;

    // The flow must outlive the popover.
    explicit VuzSetupPopover(TimelineVuzFlow& flow, QWidget* parent = nullptr);

    // Shows the flow's state as it is now.
    void refresh();
    void showLevel();
    // Opens above `anchor`, its arrow on the anchor's top edge.
    void presentAbove(const QWidget& anchor);

    QPushButton* modeButton(int index) const { return m_modes[index]; }
    QPushButton* refreshButton() const { return m_refresh; }
    QComboBox* microphonePicker() const { return m_microphones; }
    QComboBox* cameraPicker() const { return m_cameras; }
    QLabel* cameraStateLabel() const { return m_cameraState; }
    QLabel* errorLabel() const { return m_error; }
    VuzLevelMeter* levelMeter() const { return m_meter; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* startButton() const { return m_start; }
    // The content's frame, above the arrow, and the rounded shape with the arrow.
    QRect contentRect() const;
    QPainterPath shape() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void fillPicker(QComboBox* picker, const std::vector<std::pair<QString, QString>>& entries,
                    const std::optional<std::string>& chosen);

    TimelineVuzFlow& m_flow;
    QPushButton* m_refresh = nullptr;
    QPushButton* m_modes[2] = {nullptr, nullptr};
    QComboBox* m_microphones = nullptr;
    QComboBox* m_cameras = nullptr;
    QLabel* m_cameraState = nullptr;
    VuzLevelMeter* m_meter = nullptr;
    QLabel* m_error = nullptr;
    int m_contentHeight = contentHeight;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_start = nullptr;
    bool m_filling = false;
};

}  // namespace vexelo

#pragma once

// The card that stands in for the setup screen while the engine records: the live header with
// the running timer, the five capture statistics, the performance mode, the webcam track
// switches and, when asked for, the sampled front-application context. It follows the engine's
// counters as they change.

#include <QWidget>
#include <vector>

#include "Vexelo/Foundation/Observation.h"

class QGridLayout;
class QLabel;

namespace vexelo {

class KelvarSwitchToggle;
class RecordingWindowState;

class RecordingDashboard : public QWidget {
    Q_OBJECT
public:
    explicit RecordingDashboard(RecordingWindowState& state, QWidget* parent = nullptr);

    void refresh();

    QLabel* timerLabel() const { return m_timer; }
    QLabel* statusLabel() const { return m_status; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOutTiles();

    RecordingWindowState& m_state;
    QWidget* m_dot = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_timer = nullptr;
    QWidget* m_tiles = nullptr;
    QGridLayout* m_tileGrid = nullptr;
    std::vector<QWidget*> m_tileWidgets;
    std::vector<QLabel*> m_tileValues;
    int m_tileColumns = 0;
    QLabel* m_modeLine = nullptr;
    QWidget* m_webcamToggles = nullptr;
    KelvarSwitchToggle* m_showWebcam = nullptr;
    KelvarSwitchToggle* m_fullFrameWebcam = nullptr;
    QWidget* m_contextPanel = nullptr;
    QLabel* m_contextLine = nullptr;
    Subscription m_engineSubscription;
};

}  // namespace vexelo

#pragma once

// The two notices above the recording settings: relaunch to finish enabling a permission
// granted during this run, and the Input Monitoring hint with its two buttons. Each shows only
// while its permission state asks for it.

#include <QWidget>

class QLabel;

namespace vexelo {

class RecordingWindowState;

class PermissionBanners : public QWidget {
    Q_OBJECT
public:
    explicit PermissionBanners(RecordingWindowState& state, QWidget* parent = nullptr);

    void refresh();

    QWidget* restartNotice() const { return m_restartNotice; }
    QWidget* inputMonitoringHint() const { return m_inputMonitoringHint; }

private:
    RecordingWindowState& m_state;
    QWidget* m_restartNotice = nullptr;
    QLabel* m_restartMessage = nullptr;
    QWidget* m_inputMonitoringHint = nullptr;
};

// Starts the program again as a new process, then quits this one.
void relaunchApplication();

}  // namespace vexelo

#pragma once

// The two notices above the recording settings: relaunch to finish enabling a permission
// granted during this run, and the Input Monitoring hint with its two buttons. Each shows only
// while its permission state asks for it.

#include <QWidget>

class QLabel;
class QPainter;
class QRectF;

namespace vexelo {

class RecordingWindowState;

class PermissionBanners : public QWidget {
    Q_OBJECT
public:
    explicit PermissionBanners(RecordingWindowState& state, QWidget* parent = nullptr);

    void refresh();

    QWidget* restartNotice() const { return m_restartNotice; }
    QWidget* inputMonitoringHint() const { return m_inputMonitoringHint; }

    // Starts the program again as a new process, which takes over once this one has quit.
    static void relaunchApplication();

private:
    RecordingWindowState& m_state;
    QWidget* m_restartNotice = nullptr;
    QLabel* m_restartMessage = nullptr;
    QWidget* m_inputMonitoringHint = nullptr;
};

// The backdrop of the setup and settings cards: two faint fills and a thin outline, rounded.
void paintSettingsCardBackground(QPainter& painter, const QRectF& rect, const QWidget* themed);

}  // namespace vexelo

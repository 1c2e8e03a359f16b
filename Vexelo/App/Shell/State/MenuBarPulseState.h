#pragma once

// The pulse of the recording icon: while a recording runs and is not paused, the red layer's
// opacity follows a sine of the wall clock with a 1.2 s period, stepped every 0.08 s. The timer
// runs only while the pulse moves; idle and paused cost nothing.

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>

namespace vexelo {

struct KelvarRecordingFlags {
    bool isRecording = false;
    bool isPaused = false;
    bool canStartRecording = false;

    bool operator==(const KelvarRecordingFlags&) const = default;
};

class MenuBarPulseState : public QObject {
    Q_OBJECT

public:
    static constexpr int tickInterval = 80;  // milliseconds
    static constexpr double pulsePeriod = 1.2;

    // `now` gives seconds since 2001-01-01 00:00:00 UTC.
    explicit MenuBarPulseState(std::function<double()> now = {}, QObject* parent = nullptr);

    double opacity() const { return m_opacity; }
    std::int64_t frame() const { return m_frame; }
    bool isTimerRunning() const { return m_timer.isActive(); }
    const KelvarRecordingFlags& flags() const { return m_flags; }

    // Follows the recording state: the timer steps the pulse while it moves; otherwise the pulse
    // rests at once (opacity 1, frame 0).
    void setRecordingState(const KelvarRecordingFlags& flags);
    // One pulse step.
    void tick();

    static double opacityAt(double secondsSinceReferenceDate);

Q_SIGNALS:
    void opacityChanged();
    void frameChanged();

private:
    std::function<double()> m_now;
    KelvarRecordingFlags m_flags;
    double m_opacity = 1.0;
    std::int64_t m_frame = 0;
    QTimer m_timer;
};

}  // namespace vexelo

/*
 * Steps the recording icon's opacity from a timer: setRecordingState stores the flags and starts
 * or stops it, and tick reads them to move the pulse or bring it to rest.
 */
#include "Vexelo/App/Shell/State/MenuBarPulseState.h"

#include <chrono>
#include <cmath>
#include <numbers>

#include "Vexelo/Foundation/Date.h"

namespace vexelo {

MenuBarPulseState::MenuBarPulseState(std::function<double()> now, QObject* parent)
    : QObject(parent),
      m_now(now ? std::move(now) : [] { return Date::now().timeIntervalSinceReferenceDate; }) {
    m_timer.setInterval(tickInterval);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &MenuBarPulseState::tick);
}

// The result stays between 0.25 and 1: 0 s gives 0.625, 0.3 s the peak of 1 and 0.9 s the low of
// 0.25.
double MenuBarPulseState::opacityAt(double t) {
    const double phase = std::fmod(t, pulsePeriod) / pulsePeriod;
    return 0.25 + 0.75 * (0.5 + 0.5 * std::sin(2 * std::numbers::pi * phase));
}

void MenuBarPulseState::setRecordingState(const KelvarRecordingFlags& flags) {
    m_flags = flags;
    const bool pulsing = flags.isRecording && !flags.isPaused;
    if (pulsing) {
        // Starting an active QTimer restarts its interval, so repeated calls would hold back the
        // next step.
        if (!m_timer.isActive()) m_timer.start();
        return;
    }
    // Stopped or paused: the pulse rests at once instead of on the next step.
    m_timer.stop();
    tick();
}

void MenuBarPulseState::tick() {
    if (!m_flags.isRecording || m_flags.isPaused) {
        if (m_opacity != 1.0) {
            m_opacity = 1.0;
            Q_EMIT opacityChanged();
        }
        if (m_frame != 0) {
            m_frame = 0;
            Q_EMIT frameChanged();
        }
        return;
    }
    const double opacity = opacityAt(m_now());
    if (opacity != m_opacity) {
        m_opacity = opacity;
        Q_EMIT opacityChanged();
    }
    ++m_frame;
    Q_EMIT frameChanged();
}

}  // namespace vexelo

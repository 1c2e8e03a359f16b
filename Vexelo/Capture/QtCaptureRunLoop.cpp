#include "Vexelo/Capture/QtCaptureRunLoop.h"

#include <QTimer>
#include <chrono>
#include <cmath>
#include <stdexcept>

namespace vexelo {

QtCaptureRunLoop::QtCaptureRunLoop() : m_context(std::make_unique<QObject>()) {}

QtCaptureRunLoop::~QtCaptureRunLoop() = default;

HostTime QtCaptureRunLoop::hostTime() const {
    const auto sinceBoot = std::chrono::steady_clock::now().time_since_epoch();
    return HostTime{std::chrono::duration_cast<std::chrono::nanoseconds>(sinceBoot).count()};
}

Date QtCaptureRunLoop::now() const {
    return Date::now();
}

CaptureRunLoop::TimerID QtCaptureRunLoop::scheduleTimer(double interval, bool repeats,
                                                        std::function<void()> fire) {
    if (!std::isfinite(interval) || interval <= 0)
        throw std::invalid_argument("A timer needs a finite interval above 0.");
    const TimerID id = m_nextID++;
    auto* timer = new QTimer(m_context.get());
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(!repeats);
    timer->setInterval(
        std::chrono::milliseconds(std::max<long long>(1, std::llround(interval * 1000))));
    QObject::connect(timer, &QTimer::timeout, m_context.get(), [this, id, repeats, fire] {
        if (!repeats) invalidate(id);
        fire();
    });
    m_timers.emplace(id, timer);
    timer->start();
    return id;
}

void QtCaptureRunLoop::invalidate(TimerID timer) {
    const auto it = m_timers.find(timer);
    if (it == m_timers.end()) return;
    it->second->stop();
    // It may be the timer whose timeout is running now.
    it->second->deleteLater();
    m_timers.erase(it);
}

bool QtCaptureRunLoop::isValid(TimerID timer) const {
    return m_timers.count(timer) != 0;
}

void QtCaptureRunLoop::post(std::function<void()> task) {
    QMetaObject::invokeMethod(m_context.get(), std::move(task), Qt::QueuedConnection);
}

}  // namespace vexelo

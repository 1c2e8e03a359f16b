/*
 * Chains a listing, its completion and a single-shot timer into a loop. Each loop carries the
 * generation it began with; raising m_generation makes callbacks and timers of older loops return
 * unused.
 */
#include "Vexelo/App/SourcePicker/SourcePickerRefresher.h"

#include <QPointer>
#include <QTimer>

#include "Vexelo/Capture/Sources/CaptureSourceProvider.h"

namespace vexelo {

SourcePickerRefresher::SourcePickerRefresher(std::shared_ptr<CaptureSourceProvider> provider,
                                             int intervalMilliseconds, QObject* parent)
    : QObject(parent), m_provider(std::move(provider)), m_interval(intervalMilliseconds) {}

void SourcePickerRefresher::setRecording(bool isRecording) {
    if (m_known && m_running == !isRecording && m_recording == isRecording) return;
    m_known = true;
    m_recording = isRecording;
    const int generation = ++m_generation;
    m_running = !isRecording;
    if (m_running) refresh(true, generation);
}

void SourcePickerRefresher::stop() {
    ++m_generation;
    m_running = false;
    // Forgets the state, so the next setRecording() starts a loop even with an unchanged flag.
    m_known = false;
}

void SourcePickerRefresher::retry() {
    m_provider->refresh(true);
}

void SourcePickerRefresher::refresh(bool showsLoading, int generation) {
    QPointer<SourcePickerRefresher> self(this);
    // The interval counts from the end of a listing, so a slow one delays the next instead of
    // overlapping it.
    m_provider->refresh(showsLoading, [self, generation] {
        if (!self || self->m_generation != generation) return;
        QTimer::singleShot(self->m_interval, self, [self, generation] {
            if (self && self->m_generation == generation) self->refresh(false, generation);
        });
    });
}

}  // namespace vexelo

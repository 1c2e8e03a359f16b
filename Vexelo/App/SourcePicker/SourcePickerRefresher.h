#pragma once

// Keeps a picker's source list fresh: while nothing records, one listing with the loading state,
// then one without it every five seconds; while recording, no listing at all (the last lists
// stay). One loop per picker: a change of the recording flag or a stop ends the running loop
// before the next begins.

#include <QObject>
#include <memory>

namespace vexelo {

class CaptureSourceProvider;

class SourcePickerRefresher : public QObject {
    Q_OBJECT
public:
    explicit SourcePickerRefresher(std::shared_ptr<CaptureSourceProvider> provider,
                                   int intervalMilliseconds = 5000, QObject* parent = nullptr);

    // Starts the loop for this recording state; the same state again leaves the loop running.
    void setRecording(bool isRecording);
    // The picker left the screen.
    void stop();
    // "Retry": lists at once with the loading state, apart from the loop.
    void retry();

    bool isRunning() const { return m_running; }

private:
    void refresh(bool showsLoading, int generation);

    std::shared_ptr<CaptureSourceProvider> m_provider;
    int m_interval;
    int m_generation = 0;
    bool m_running = false;
    bool m_known = false;
    bool m_recording = false;
};

}  // namespace vexelo

#pragma once

// The autosave scheduler of an editor window: repeating timers on the GUI thread's event loop.

#include <QObject>
#include <map>

#include "Vexelo/TimelineEditor/Store/TimelineAutosaveScheduler.h"

class QTimer;

namespace vexelo {

class EditorAutosaveTimer final : public QObject, public TimelineAutosaveScheduler {
    Q_OBJECT

public:
    explicit EditorAutosaveTimer(QObject* parent = nullptr);
    ~EditorAutosaveTimer() override;

    TimerID scheduleRepeating(double interval, std::function<void()> tick) override;
    void cancel(TimerID timer) override;

private:
    std::map<TimerID, QTimer*> m_timers;
    TimerID m_nextID = 1;
};

}  // namespace vexelo

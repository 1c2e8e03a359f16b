#pragma once

// What brings the recording window back and tells it what to do when it opens: the one-shot
// launch intent a requester leaves, and a weak registry of the window itself. Main thread only.

#include <QObject>
#include <QPointer>
#include <optional>

namespace vexelo {

enum class RecordingWindowLaunchIntent {
    showRecordingSettings,
    showOnboarding,
    startRecording,
    replayTutorial,
};

class RecordingWindowLaunchCoordinator {
public:
    static RecordingWindowLaunchCoordinator& shared();

    // The last intent a requester left; the recording window consumes it.
    std::optional<RecordingWindowLaunchIntent> pending;

    // Clears `pending` when it is `intent`.
    void clearIfPending(RecordingWindowLaunchIntent intent) {
        if (pending == intent) pending.reset();
    }
    // Returns `pending` and clears it.
    std::optional<RecordingWindowLaunchIntent> take() {
        auto intent = pending;
        pending.reset();
        return intent;
    }
};

class RecordingWindowRegistry {
public:
    static RecordingWindowRegistry& shared();

    // The recording window's top-level widget, held weakly: none once it is destroyed. Typed as
    // an object so the agent layer needs no widget header.
    QPointer<QObject> window;
};

}  // namespace vexelo

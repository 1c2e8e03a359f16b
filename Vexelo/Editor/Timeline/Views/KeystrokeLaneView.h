#pragma once

// The keystroke lane: one capsule or symbol per run of typing, painted (an hour holds thousands
// of runs). Clicks pass through to the lane's row.

#include <vector>

#include "Vexelo/Editor/Timeline/KeystrokeLaneLayout.h"
#include "Vexelo/Editor/Timeline/Views/RecordedMarkerLaneWidget.h"

namespace vexelo {

class KeystrokeLaneView : public TimelineMarkerLaneWidget {
public:
    explicit KeystrokeLaneView(TimelineEditorStore& store, QWidget* parent = nullptr);

    const std::vector<KeystrokeRun>& runs() const { return m_runs; }
    // The runs the last paint drew.
    KeystrokeRunRange paintedRuns() const { return m_painted; }

protected:
    bool readProject(const TimelineProject& project) override;
    void paintEvent(QPaintEvent* event) override;

private:
    RecordedLane<TimelineKeystrokeEvent> m_shownEvents;
    bool m_read = false;
    std::vector<KeystrokeRun> m_runs;
    KeystrokeRunRange m_painted;
};

}  // namespace vexelo

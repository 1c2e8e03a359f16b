#pragma once

// What the painted marker lanes (keystrokes, editor and browser events, recorded markers) share:
// one widget per lane on its row, told the ruler's scale, that reads the store's project again
// after every change but a playhead move and paints only what the exposed part shows.

#include <QWidget>

#include "Vexelo/Editor/Session/TimelineLaneScale.h"
#include "Vexelo/Foundation/Observation.h"

namespace vexelo {

class TimelineEditorStore;
struct TimelineProject;

class TimelineMarkerLaneWidget : public QWidget {
public:
    ~TimelineMarkerLaneWidget() override;

    void setLaneScale(const TimelineLaneScale& scale);
    const TimelineLaneScale& laneScale() const { return m_scale; }

protected:
    TimelineMarkerLaneWidget(TimelineEditorStore& store, QWidget* parent);
    // Reads the project; whether the lane must be drawn again. The subclass's constructor calls
    // it once itself.
    virtual bool readProject(const TimelineProject& project) = 0;
    TimelineEditorStore& store() const { return m_store; }

private:
    TimelineEditorStore& m_store;
    TimelineLaneScale m_scale;
    Subscription m_subscription;
};

}  // namespace vexelo

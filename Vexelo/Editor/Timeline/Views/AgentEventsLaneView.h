#pragma once

// The lane of a coding agent's session: one coloured chip per event, with its label when wide
// enough and a tooltip naming kind and label. The lane takes no gestures.

#include <QWidget>
#include <vector>

#include "Vexelo/Editor/Timeline/AgentEventsLaneLayout.h"
#include "Vexelo/Foundation/Observation.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

class TimelineEditorStore;

class AgentEventsLaneView : public QWidget {
public:
    explicit AgentEventsLaneView(TimelineEditorStore& store, QWidget* parent = nullptr);
    ~AgentEventsLaneView() override;

    // The chip widgets in event order; each one's accessible name is its tooltip.
    std::vector<QWidget*> chipViews() const;
    // The timeline's content width; the widget's own, whole-point width until told.
    void setLaneWidth(double laneWidth);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Only when the events, the duration or the width changed: most edits touch none of them,
    // and a long session has thousands of chips.
    void rebuildIfChanged();

    TimelineEditorStore& m_store;
    AgentEventLane m_shownEvents;
    double m_shownDuration = -1;
    double m_shownWidth = -1;
    double m_laneWidth = -1;
    std::vector<QWidget*> m_chips;
    Subscription m_subscription;
};

}  // namespace vexelo

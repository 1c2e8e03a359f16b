#include "Vexelo/Editor/Timeline/Views/RecordedMarkerLaneWidget.h"

#include "Vexelo/Editor/Session/ProjectEditWatch.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

TimelineMarkerLaneWidget::TimelineMarkerLaneWidget(TimelineEditorStore& store, QWidget* parent)
    : QWidget(parent), m_store(store) {
    m_scale.duration = store.project().duration;
    m_subscription = watchBeyondPlayhead(store, [this] {
        if (readProject(m_store.project())) update();
    });
}

TimelineMarkerLaneWidget::~TimelineMarkerLaneWidget() = default;

void TimelineMarkerLaneWidget::setLaneScale(const TimelineLaneScale& scale) {
    if (scale.duration == m_scale.duration && scale.width == m_scale.width &&
        scale.laneContentLeadingInset == m_scale.laneContentLeadingInset)
        return;
    m_scale = scale;
    laneScaleChanged();
    update();
}

}  // namespace vexelo

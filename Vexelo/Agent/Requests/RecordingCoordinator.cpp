#include "Vexelo/Agent/Requests/RecordingCoordinator.h"

#include <utility>

namespace vexelo {

RecordingCoordinator& RecordingCoordinator::shared() {
    static auto* coordinator = new RecordingCoordinator;
    return *coordinator;
}

RecordingCoordinator::RecordingCoordinator(QObject* parent) : QObject(parent) {}

RecordingCoordinator::~RecordingCoordinator() = default;

void RecordingCoordinator::setSegmentTarget(std::optional<RecordingSegmentTarget> target) {
    if (m_segmentTarget == target) return;
    m_segmentTarget = std::move(target);
    Q_EMIT segmentTargetChanged();
}

}  // namespace vexelo

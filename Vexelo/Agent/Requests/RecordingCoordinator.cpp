/*
 * Holds the recording hand-off state and signals each real change. Setters compare first, store,
 * then emit, so a slot reads the new value and an equal value causes no signal.
 */
#include "Vexelo/Agent/Requests/RecordingCoordinator.h"

#include <utility>

#include "Vexelo/Agent/Requests/MenuBarState.h"
#include "Vexelo/Foundation/FileURL.h"

namespace vexelo {

// Never deleted, so it outlives static destruction at exit.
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

void RecordingCoordinator::clearSegmentTarget(const std::filesystem::path& packageURL) {
    if (!m_segmentTarget) return;
    // Both paths are standardized, so another spelling of the same package matches; a different
    // package's target stays.
    if (standardizedFileURL(m_segmentTarget->packageURL) != standardizedFileURL(packageURL)) return;
    setSegmentTarget(std::nullopt);
}

void RecordingCoordinator::setLastCompletedSegment(
    std::optional<RecordingCompletedSegment> segment) {
    if (m_lastCompletedSegment == segment) return;
    m_lastCompletedSegment = std::move(segment);
    Q_EMIT lastCompletedSegmentChanged();
}

}  // namespace vexelo

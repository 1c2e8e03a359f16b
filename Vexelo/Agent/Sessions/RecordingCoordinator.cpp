/*
 * Holds two optional values, the package to extend and the last finished segment, and signals when
 * either one changes. Both setters compare before they store, and clearing goes through the
 * target's setter, so it signals as well.
 */
#include "Vexelo/Agent/Sessions/RecordingCoordinator.h"

#include "Vexelo/Agent/Sessions/VexelProjectWindowRegistry.h"

namespace vexelo {

RecordingCompletedSegment RecordingCompletedSegment::of(const std::filesystem::path& packageURL,
                                                        const std::filesystem::path& mediaURL) {
    RecordingCompletedSegment segment;
    segment.packageURL = packageURL;
    segment.mediaURL = mediaURL;
    // Only the last extension is swapped, so take.mov gets take.session.json in the same folder.
    segment.sidecarURL = std::filesystem::path(mediaURL).replace_extension("session.json");
    const std::string media = VexelProjectWindowRegistry::standardizedPath(mediaURL);
    // The trailing slash keeps a sibling out: /a/Demo2/x.mov does not start with /a/Demo/.
    const std::string package = VexelProjectWindowRegistry::standardizedPath(packageURL) + "/";
    segment.relativePath =
        media.starts_with(package) ? media.substr(package.size()) : mediaURL.filename().string();
    return segment;
}

RecordingCoordinator& RecordingCoordinator::shared() {
    // Allocated once and never deleted, so its QObject destructor does not run during static
    // teardown at exit.
    static RecordingCoordinator* coordinator = new RecordingCoordinator;
    return *coordinator;
}

RecordingCoordinator::RecordingCoordinator(QObject* parent) : QObject(parent) {}

void RecordingCoordinator::setSegmentTarget(std::optional<RecordingSegmentTarget> target) {
    if (target == m_segmentTarget) return;
    m_segmentTarget = std::move(target);
    emit segmentTargetChanged();
}

void RecordingCoordinator::setLastCompletedSegment(
    std::optional<RecordingCompletedSegment> segment) {
    if (segment == m_lastCompletedSegment) return;
    m_lastCompletedSegment = std::move(segment);
    emit lastCompletedSegmentChanged();
}

void RecordingCoordinator::clearSegmentTarget(const std::filesystem::path& packageURL) {
    if (!m_segmentTarget) return;
    if (VexelProjectWindowRegistry::standardizedPath(m_segmentTarget->packageURL) ==
        VexelProjectWindowRegistry::standardizedPath(packageURL))
        setSegmentTarget(std::nullopt);
}

}  // namespace vexelo

#pragma once

// The hand-off for recording more into an open project: an editor names the package the next
// recording extends, the recording window records into it and publishes the finished segment,
// and the editor of that package picks it up. Main thread only.

#include <QObject>
#include <filesystem>
#include <optional>
#include <string>

namespace vexelo {

struct RecordingSegmentTarget {
    std::filesystem::path packageURL;
    std::string title;

    bool operator==(const RecordingSegmentTarget&) const = default;
};

struct RecordingCompletedSegment {
    std::filesystem::path packageURL;
    std::filesystem::path mediaURL;
    std::filesystem::path sidecarURL;
    std::string relativePath;

    bool operator==(const RecordingCompletedSegment&) const = default;

    // The segment of the movie at `mediaURL` in `packageURL`: its sidecar beside it and its path
    // relative to the package (the file name when the movie lies outside).
    static RecordingCompletedSegment of(const std::filesystem::path& packageURL,
                                        const std::filesystem::path& mediaURL);
};

class RecordingCoordinator : public QObject {
    Q_OBJECT

public:
    static RecordingCoordinator& shared();

    explicit RecordingCoordinator(QObject* parent = nullptr);

    const std::optional<RecordingSegmentTarget>& segmentTarget() const { return m_segmentTarget; }
    const std::optional<RecordingCompletedSegment>& lastCompletedSegment() const {
        return m_lastCompletedSegment;
    }
    // Equal values are stored without a change signal.
    void setSegmentTarget(std::optional<RecordingSegmentTarget> target);
    void setLastCompletedSegment(std::optional<RecordingCompletedSegment> segment);

    // Drops the target when it names the same package as `packageURL`, in whatever form.
    void clearSegmentTarget(const std::filesystem::path& packageURL);

signals:
    void segmentTargetChanged();
    void lastCompletedSegmentChanged();

private:
    std::optional<RecordingSegmentTarget> m_segmentTarget;
    std::optional<RecordingCompletedSegment> m_lastCompletedSegment;
};

}  // namespace vexelo

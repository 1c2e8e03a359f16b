#pragma once

// The hand-off between an editor's record-more action and the recording window: the project a
// new segment is recorded into, and the segment once it is recorded. Main thread only.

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

// A segment recorded into a target package, published for that package's editor window.
struct RecordingCompletedSegment {
    std::filesystem::path packageURL;
    std::filesystem::path mediaURL;
    // `mediaURL` with the extension "session.json".
    std::filesystem::path sidecarURL;
    // The movie's path inside the package; its file name when it lies outside.
    std::string relativePath;

    bool operator==(const RecordingCompletedSegment&) const = default;
};

class RecordingCoordinator : public QObject {
    Q_OBJECT
public:
    static RecordingCoordinator& shared();

    explicit RecordingCoordinator(QObject* parent = nullptr);
    ~RecordingCoordinator() override;

    const std::optional<RecordingSegmentTarget>& segmentTarget() const { return m_segmentTarget; }
    // Publishes only when the package or the title differ; none clears.
    void setSegmentTarget(std::optional<RecordingSegmentTarget> target);
    // Drops the target when it names this package, in whatever form the path is written.
    void clearSegmentTarget(const std::filesystem::path& packageURL);

    const std::optional<RecordingCompletedSegment>& lastCompletedSegment() const {
        return m_lastCompletedSegment;
    }
    void setLastCompletedSegment(std::optional<RecordingCompletedSegment> segment);

Q_SIGNALS:
    void segmentTargetChanged();
    void lastCompletedSegmentChanged();

private:
    std::optional<RecordingSegmentTarget> m_segmentTarget;
    std::optional<RecordingCompletedSegment> m_lastCompletedSegment;
};

}  // namespace vexelo

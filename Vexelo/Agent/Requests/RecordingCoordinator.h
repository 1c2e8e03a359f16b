#pragma once

// The hand-off between an editor's record-more action and the recording window: the project a
// new segment will be added to. Main thread only.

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

class RecordingCoordinator : public QObject {
    Q_OBJECT
public:
    static RecordingCoordinator& shared();

    explicit RecordingCoordinator(QObject* parent = nullptr);
    ~RecordingCoordinator() override;

    const std::optional<RecordingSegmentTarget>& segmentTarget() const { return m_segmentTarget; }
    // Publishes only when the package or the title differ; none clears.
    void setSegmentTarget(std::optional<RecordingSegmentTarget> target);

Q_SIGNALS:
    void segmentTargetChanged();

private:
    std::optional<RecordingSegmentTarget> m_segmentTarget;
};

}  // namespace vexelo

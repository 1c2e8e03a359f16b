#pragma once

// The recorded marker lanes without Qt: context changes, webcam shown or hidden, and webcam
// style changes, each a thin marker whose leading edge sits at its time. Nothing on them is
// edited; clicks belong to the lane's row.

#include <cstddef>
#include <utility>
#include <vector>

#include "Vexelo/Editor/Session/TimelineLaneScale.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

enum class RecordedMarkerLaneKind { context, webcamPresentation, webcamStyle };
enum class RecordedMarkerShape { rectangle, roundedRectangle, circle };
enum class RecordedMarkerColor { lightBlue, frozenWater };

struct RecordedMarkerStyle {
    RecordedMarkerShape shape = RecordedMarkerShape::rectangle;
    double width = 0;
    double height = 0;
    RecordedMarkerColor color = RecordedMarkerColor::lightBlue;
    // From the top of a lane `rowHeight` tall.
    double top = 0;
};

RecordedMarkerStyle recordedMarkerStyle(RecordedMarkerLaneKind kind, double rowHeight = 20);

struct RecordedMarker {
    double time = 0;
    double opacity = 1;
};

// The markers of one lane ordered by time (equal times in list order, so later entries lie on
// top), rebuilt only when the lane's list changed.
class RecordedMarkerLaneIndex {
public:
    explicit RecordedMarkerLaneIndex(RecordedMarkerLaneKind kind) : m_kind(kind) {}

    RecordedMarkerLaneKind kind() const { return m_kind; }
    // Whether it was rebuilt.
    bool update(const TimelineProject& project);
    const std::vector<RecordedMarker>& markers() const { return m_markers; }
    // The markers whose frames may meet lane x in [left, right], by binary search.
    std::pair<std::size_t, std::size_t> visible(const TimelineLaneScale& scale, double left,
                                                double right) const;

private:
    RecordedMarkerLaneKind m_kind;
    bool m_built = false;
    RecordedLane<TimelineContextEvent> m_context;
    CowVector<TimelineWebcamPresentationSegment> m_presentation;
    CowVector<TimelineWebcamStyleKeyframe> m_style;
    std::vector<RecordedMarker> m_markers;
};

}  // namespace vexelo

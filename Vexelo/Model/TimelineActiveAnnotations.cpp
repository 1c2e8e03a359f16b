#include "Vexelo/Model/TimelineActiveAnnotations.h"

namespace vexelo {

std::vector<TimelineAnnotation> activeAnnotations(const TimelineAnnotationLane& annotations,
                                                  double time) {
    // The lane orders by start, so a sorted one has no active item past the first later start.
    const std::size_t end =
        annotations.isSortedByTime() ? annotations.upperBoundTime(time) : annotations.size();
    std::vector<TimelineAnnotation> active;
    for (std::size_t i = 0; i < end; ++i) {
        TimelineAnnotation annotation = annotations[i];
        if (annotation.startTime <= time && time <= annotation.endTime)
            active.push_back(std::move(annotation));
    }
    return active;
}

}  // namespace vexelo

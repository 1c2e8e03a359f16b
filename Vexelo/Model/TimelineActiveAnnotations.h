#pragma once

// The annotations on screen at a time, as the export draws them and the preview places them.

#include <vector>

#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

// The lane's annotations whose range holds `time`, in the lane's order.
std::vector<TimelineAnnotation> activeAnnotations(const TimelineAnnotationLane& annotations,
                                                  double time);

}  // namespace vexelo

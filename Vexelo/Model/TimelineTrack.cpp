#include "Vexelo/Model/TimelineTrack.h"

namespace vexelo {

void TimelineVuzTake::hashInto(Hasher& h) const {
    h.combine(mediaRelativePath);
    h.combine(start);
    h.combine(duration);
    h.combine(includesWebcam);
    h.combine(sourceStart);
    h.combine(latencyOffset);
}

}  // namespace vexelo

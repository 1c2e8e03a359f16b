#pragma once

#include "Vexelo/Foundation/CowArray.h"
#include "Vexelo/Model/TimelineRedaction.h"

namespace vexelo {

// The tracked samples of a privacy region, sorted by time and smoothed: centres that stay
// nearly still are pinned to one point, short nearly still stretches between them become
// straight ramps, moving centres pass a small time-weighted filter and sizes a 5-wide running
// median. Same length, times, confidences and sources; regions are not clamped to the frame.
CowArray<TimelineRedactionSample> smoothedRedactionSamples(
    const CowArray<TimelineRedactionSample>& samples);

}  // namespace vexelo

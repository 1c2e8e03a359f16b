#pragma once

#include <cstdint>

#include "EditorFixtures.h"
#include "Vexelo/Model/TimelinePunch3DSegment.h"

namespace vexelo::punch_lane_testing {

// A "Tilt Right" segment with the fixture id `n` and no ramps.
inline TimelinePunch3DSegment punch(std::uint8_t n, double start, double end) {
    TimelinePunch3DSegment s;
    s.id = fixtures::fixtureID(n);
    s.start = start;
    s.end = end;
    s.style = TimelinePunch3DStyle::tiltRight;
    s.entryDuration = s.exitDuration = 0;
    return s;
}

}  // namespace vexelo::punch_lane_testing

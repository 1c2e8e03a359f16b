#pragma once

// The spring constants the capture engine keeps beside its zoom switch and zoom level.

namespace vexelo {

struct SpringParameters {
    float stiffness = 180;
    float damping = 22;
    float response = 0.35f;
};

}  // namespace vexelo

#pragma once

// One scroll-wheel or trackpad event as the scroll tracker captured it, with the platform
// event's values and signs. Lives only in memory; the capture engine turns it into the
// sidecar's scroll events.

#include <cstdint>

#include "Vexelo/Foundation/Date.h"

namespace vexelo {

struct ScrollEvent {
    Date timestamp;
    std::int64_t deltaXLines = 0;
    std::int64_t deltaYLines = 0;
    double deltaXPoints = 0;
    double deltaYPoints = 0;
    bool isContinuous = false;
    std::int64_t phaseRaw = 0;
    std::int64_t momentumPhaseRaw = 0;
};

}  // namespace vexelo

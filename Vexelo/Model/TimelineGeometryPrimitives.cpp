#include "Vexelo/Model/TimelineGeometryPrimitives.h"

#include "Vexelo/Foundation/NumericClamp.h"

namespace vexelo {

TimelineRGBAColor TimelineRGBAColor::clamped() const {
    return {clampedOr(r, 0, 1, 0), clampedOr(g, 0, 1, 0), clampedOr(b, 0, 1, 0),
            clampedOr(a, 0, 1, 0)};
}

}  // namespace vexelo

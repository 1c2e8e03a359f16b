#pragma once

// How a square zoom frame is fitted to the output picture: the planners decide a square in the
// recorded frame, and the output's shape decides how much of it the viewer sees.

#include "Vexelo/Model/TimelineGeometryPrimitives.h"

namespace vexelo {

// K = output aspect / source aspect, each clamped into 0.1…10; 1 when either ratio is not finite
// or K is not positive, so nothing that is not a number reaches the division.
double zoomFrameAspectFactor(double outputAspectRatio, double sourceAspectRatio);

// The square of side `side` centred on (centerX, centerY), narrowed (K < 1) or flattened (K ≥ 1)
// by the aspect factor around the same centre, then clamped with sizes 0.08…4.
TimelineNormalizedRect fitZoomFrame(double centerX, double centerY, double side,
                                    double outputAspectRatio, double sourceAspectRatio);

}  // namespace vexelo

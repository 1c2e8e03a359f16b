#pragma once

// The zoom level a camera keyframe's region stands for.

namespace vexelo {

// The ease of a camera keyframe that stores none, in seconds.
inline constexpr double zoomKeyframeDefaultEase = 0.9;

// 4 when the region's width is at most 0.08; otherwise 1 / width limited to 0.25...4. A width
// that is not a number counts as the whole frame.
double zoomKeyframeScale(double regionWidth);

}  // namespace vexelo

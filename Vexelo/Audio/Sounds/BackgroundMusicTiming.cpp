/*
 * Maps a project time to a position in a looping music file.
 */
#include "Vexelo/Audio/Sounds/BackgroundMusicTiming.h"

#include <cmath>

namespace vexelo {

std::optional<double> backgroundMusicFileTime(double time, double inPoint, double fileDuration) {
    if (!std::isfinite(fileDuration) || !(fileDuration > 0.0001)) return std::nullopt;
    const double fromInPoint = time - inPoint;
    if (!std::isfinite(fromInPoint) || fromInPoint < 0) return std::nullopt;
    // For time 25, in point 2 and duration 10, fmod(23, 10) gives 3.
    return std::fmod(fromInPoint, fileDuration);
}

}  // namespace vexelo

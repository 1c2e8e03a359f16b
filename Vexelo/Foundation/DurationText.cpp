/*
 * Picks the largest unit that fits: whole minutes, then whole seconds, then seconds rounded to a
 * tenth. 90000 ms is no whole minute, so it reads "90 seconds".
 */
#include "Vexelo/Foundation/DurationText.h"

namespace vexelo {

std::string durationText(std::chrono::milliseconds duration) {
    const auto ms = duration.count();
    if (ms >= 60'000 && ms % 60'000 == 0)
        return std::to_string(ms / 60'000) + (ms == 60'000 ? " minute" : " minutes");
    if (ms % 1000 == 0) return std::to_string(ms / 1000) + (ms == 1000 ? " second" : " seconds");
    const auto tenths = (ms + 50) / 100;
    // Rounding can reach a whole second: 1960 ms gives 20 tenths, written "2 seconds" rather than
    // "2.0 seconds".
    if (tenths % 10 == 0)
        return std::to_string(tenths / 10) + (tenths == 10 ? " second" : " seconds");
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " seconds";
}

}  // namespace vexelo

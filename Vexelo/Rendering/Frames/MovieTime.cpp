/*
 * Converts between seconds and rational times, and orders and subtracts such times without
 * rounding in between. The kind is looked at before the numbers, because value and timescale carry
 * meaning only for numeric times.
 */
#include "Vexelo/Rendering/Frames/MovieTime.h"

#include <cmath>
#include <limits>

namespace vexelo {

MovieTime MovieTime::fromSeconds(double seconds, std::int32_t timescale) {
    if (std::isnan(seconds) || timescale <= 0) return invalid();
    if (std::isinf(seconds)) return seconds > 0 ? positiveInfinity() : negativeInfinity();
    // 1.5 s at timescale 600 becomes 900 ticks. The limits of 9.2e18 lie just inside the 64-bit
    // range, because casting a double outside that range is undefined.
    const double ticks = std::round(seconds * static_cast<double>(timescale));
    // Beyond what 64 bits hold the time can only be an infinity.
    if (ticks >= 9.2e18) return positiveInfinity();
    if (ticks <= -9.2e18) return negativeInfinity();
    return make(static_cast<std::int64_t>(ticks), timescale);
}

double MovieTime::seconds() const {
    switch (kind) {
        case Kind::invalid:
            return std::numeric_limits<double>::quiet_NaN();
        case Kind::numeric:
            return static_cast<double>(value) / static_cast<double>(timescale);
        case Kind::positiveInfinity:
            return std::numeric_limits<double>::infinity();
        case Kind::negativeInfinity:
            return -std::numeric_limits<double>::infinity();
    }
    return std::numeric_limits<double>::quiet_NaN();
}

namespace {

// Gives each kind its place in the total order, which differs from the order of the enumerators.
int movieTimeRank(MovieTime::Kind kind) {
    switch (kind) {
        case MovieTime::Kind::negativeInfinity:
            return 0;
        case MovieTime::Kind::numeric:
            return 1;
        case MovieTime::Kind::positiveInfinity:
            return 2;
        case MovieTime::Kind::invalid:
            return 3;
    }
    return 3;
}

}  // namespace

std::strong_ordering operator<=>(const MovieTime& a, const MovieTime& b) {
    const int rankA = movieTimeRank(a.kind);
    const int rankB = movieTimeRank(b.kind);
    // Two times of the same non-numeric kind have equal ranks and so compare equal here.
    // Cross-multiplying below keeps the order only for positive timescales, which make ensures:
    // 1/2 against 300/600 compares 600 with 600.
    if (rankA != rankB || !a.isNumeric()) return rankA <=> rankB;
    // Cross-multiplied in 128 bits: exact for every pair of 64-bit values and 32-bit scales.
    __extension__ using Wide = __int128;
    const Wide left = static_cast<Wide>(a.value) * b.timescale;
    const Wide right = static_cast<Wide>(b.value) * a.timescale;
    return left <=> right;
}

double secondsBetween(const MovieTime& a, const MovieTime& b) {
    if (!a.isNumeric() || !b.isNumeric()) return std::numeric_limits<double>::quiet_NaN();
    __extension__ using Wide = __int128;
    // For 1/5 and 1/6 this is 6 - 5 = 1, over a denominator of 30.
    const Wide numerator =
        static_cast<Wide>(a.value) * b.timescale - static_cast<Wide>(b.value) * a.timescale;
    const Wide denominator = static_cast<Wide>(a.timescale) * b.timescale;
    return static_cast<double>(numerator) / static_cast<double>(denominator);
}

// Goes through the ordering so that the two always agree; comparing fields would tell 1/2 from
// 300/600.
bool operator==(const MovieTime& a, const MovieTime& b) {
    return (a <=> b) == std::strong_ordering::equal;
}

}  // namespace vexelo

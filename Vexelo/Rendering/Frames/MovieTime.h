#pragma once

// A time in a movie or a player as a rational number of seconds (value / timescale), with the
// states a player's clock needs besides numbers: invalid, and the two infinities.

#include <compare>
#include <cstdint>

namespace vexelo {

struct MovieTime {
    enum class Kind : std::uint8_t { invalid, numeric, positiveInfinity, negativeInfinity };

    std::int64_t value = 0;
    std::int32_t timescale = 0;
    Kind kind = Kind::invalid;

    // The all-zero invalid time.
    static constexpr MovieTime invalid() { return {}; }
    static constexpr MovieTime negativeInfinity() { return {0, 0, Kind::negativeInfinity}; }
    static constexpr MovieTime positiveInfinity() { return {0, 0, Kind::positiveInfinity}; }
    // value / timescale; invalid for a timescale that is not positive.
    static constexpr MovieTime make(std::int64_t value, std::int32_t timescale) {
        return timescale > 0 ? MovieTime{value, timescale, Kind::numeric} : MovieTime{};
    }
    // The seconds rounded to the nearest tick of the timescale (halves away from zero); NaN
    // gives invalid, the infinities their own kinds.
    static MovieTime fromSeconds(double seconds, std::int32_t timescale);

    bool isValid() const { return kind != Kind::invalid; }
    bool isNumeric() const { return kind == Kind::numeric; }
    // NaN for invalid, ±infinity for the infinities.
    double seconds() const;
};

// Numeric times compare by value across timescales (1/1 equals 600/600). Negative infinity
// lies before every other time, positive infinity after every valid time, and invalid times
// equal each other and lie after everything else.
std::strong_ordering operator<=>(const MovieTime& a, const MovieTime& b);
bool operator==(const MovieTime& a, const MovieTime& b);

// a − b in seconds, subtracted exactly before the one rounding to double (so 0.2 s − 1/6 s is
// exactly 1/30 s); NaN unless both are numeric.
double secondsBetween(const MovieTime& a, const MovieTime& b);

}  // namespace vexelo

#pragma once

// A reading of the host's monotonic clock, in whole nanoseconds so that histories compare and
// subtract exactly (an entry exactly 8 s old must stay, one a nanosecond older must go).

#include <cmath>
#include <compare>
#include <cstdint>

namespace vexelo {

struct HostTime {
    std::int64_t nanoseconds = 0;

    static HostTime fromSeconds(double seconds) {
        return HostTime{static_cast<std::int64_t>(std::llround(seconds * 1e9))};
    }
    constexpr double seconds() const { return static_cast<double>(nanoseconds) / 1e9; }

    constexpr HostTime operator+(HostTime other) const {
        return HostTime{nanoseconds + other.nanoseconds};
    }
    constexpr HostTime operator-(HostTime other) const {
        return HostTime{nanoseconds - other.nanoseconds};
    }
    auto operator<=>(const HostTime&) const = default;
    bool operator==(const HostTime&) const = default;
};

}  // namespace vexelo

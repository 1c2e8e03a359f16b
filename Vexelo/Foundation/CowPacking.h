#pragma once

// What makes a copy-on-write list of T packable for the undo history (see CowArray.h): declared
// apart, so that an item type's header says how its lists pack right beside the type, before
// any list of it is made.
//
// A specialisation gives `Times`, the fields that edits re-time (a ripple cut moves them on every
// later item), read by `times(item)` and written by `setTimes(item, times)`; a packed list shares
// every other field between versions.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace vexelo {

template <class T>
struct CowPacking;

// What a packed list needs of a Times type: the times less one shift, computed as an edit that
// moves an item by `shift` computes them (one subtraction a field); the shift that moves `was`
// to `now`, if any; and equality bit for bit, so a held time is never another zero or NaN.
template <std::size_t N>
std::array<double, N> cowShifted(std::array<double, N> times, double shift) {
    for (double& t : times) t -= shift;
    return times;
}
inline std::optional<double> cowShifted(std::optional<double> t, double shift) {
    if (t) *t -= shift;
    return t;
}
template <std::size_t N>
std::optional<double> cowShiftBetween(const std::array<double, N>& was,
                                      const std::array<double, N>& now) {
    if constexpr (N == 0)
        return std::nullopt;
    else
        return was[0] - now[0];
}
inline std::optional<double> cowShiftBetween(const std::optional<double>& was,
                                             const std::optional<double>& now) {
    if (!was || !now) return std::nullopt;
    return *was - *now;
}
template <std::size_t N>
bool cowSameBits(const std::array<double, N>& a, const std::array<double, N>& b) {
    for (std::size_t i = 0; i < N; ++i)
        if (std::bit_cast<std::uint64_t>(a[i]) != std::bit_cast<std::uint64_t>(b[i])) return false;
    return true;
}
inline bool cowSameBits(const std::optional<double>& a, const std::optional<double>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || std::bit_cast<std::uint64_t>(*a) == std::bit_cast<std::uint64_t>(*b);
}

// The Times of items whose re-timed fields are the doubles `Fields`.
template <auto... Fields>
struct CowFieldPacking {
    using Times = std::array<double, sizeof...(Fields)>;
    template <class T>
    static Times times(const T& item) {
        return {item.*Fields...};
    }
    template <class T>
    static void setTimes(T& item, const Times& times) {
        std::size_t i = 0;
        ((item.*Fields = times[i++]), ...);
    }
};

}  // namespace vexelo

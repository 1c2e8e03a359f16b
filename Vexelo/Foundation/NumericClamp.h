#pragma once

// Clamps whose names say what a NaN and an infinity become. Each one brings a finite value into
// lo…hi the same way (when lo > hi, hi wins); they differ only in what a value that is not finite
// turns into, which is the part that differs between the fields they guard.

#include <algorithm>
#include <cmath>
#include <optional>

namespace vexelo {

// The value itself when finite, else `fallback`.
inline double finiteOr(double value, double fallback) {
    return std::isfinite(value) ? value : fallback;
}

// A finite value into lo…hi; NaN and both infinities become `fallback`, which is kept as given.
inline double clampedOr(double value, double lo, double hi, double fallback) {
    return std::isfinite(value) ? std::min(std::max(value, lo), hi) : fallback;
}

// Infinities go to the bound they point at; NaN becomes `whenNaN`, itself brought into lo…hi, so
// the result always lies in lo…hi.
inline double clampedNaNTo(double value, double lo, double hi, double whenNaN) {
    return std::min(std::max(std::isnan(value) ? whenNaN : value, lo), hi);
}

// As clampedNaNTo for a value that may be absent; NaN becomes absent.
inline std::optional<double> clampedNaNToNone(std::optional<double> value, double lo, double hi) {
    if (!value || std::isnan(*value)) return std::nullopt;
    return std::min(std::max(*value, lo), hi);
}

}  // namespace vexelo

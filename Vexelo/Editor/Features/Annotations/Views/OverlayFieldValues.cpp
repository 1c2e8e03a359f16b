/*
 * Formats numbers for the overlay fields, parses and clamps typed ones, and makes font weight
 * titles.
 */
#include "Vexelo/Editor/Features/Annotations/Views/OverlayFieldValues.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "Vexelo/Editor/Inspector/InspectorValueText.h"

namespace vexelo {

std::string formatOverlayNumber(double value, int decimals) {
    if (!std::isfinite(value)) value = 0;
    if (decimals != 0) return fmt::format("{:.{}f}", value, std::max(decimals, 0));
    // Converting a double outside the integer range to an integer is undefined.
    constexpr double lowest = -9223372036854775808.0;  // -2^63, exact
    // -lowest is 2^63, one more than the largest 64-bit integer and exact as a double, so what
    // passes both tests fits the cast. With no decimals, -2.7 shows as "-2".
    if (value >= -lowest) return std::to_string(std::numeric_limits<std::int64_t>::max());
    if (value <= lowest) return std::to_string(std::numeric_limits<std::int64_t>::min());
    return std::to_string(static_cast<std::int64_t>(std::trunc(value)));
}

bool commitOverlayNumberText(std::string_view text, double lower, double upper,
                             const std::function<void(double)>& setter) {
    const auto value = parseTypedNumber(text);
    if (!value) return false;
    // Called without a test for an empty function, so callers must pass a real one.
    setter(std::clamp(*value, lower, upper));
    return true;
}

std::string overlayFontWeightTitle(TimelineAnnotationFontWeight weight) {
    std::string title(rawValue(weight));
    // Relies on the raw name starting with a lower-case ASCII letter: 'b' becomes 'B'.
    if (!title.empty()) title[0] = static_cast<char>(title[0] - 'a' + 'A');
    return title;
}

}  // namespace vexelo

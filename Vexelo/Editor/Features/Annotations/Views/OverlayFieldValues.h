#pragma once

// What the annotation editors' field rows show and accept: numbers as text, the font weights'
// titles, and the nine places of the position grid. Plain functions without Qt.

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "Vexelo/Model/TimelineAnnotation.h"
#include "Vexelo/Model/TimelineAnnotationStyle.h"

namespace vexelo {

// "%.<decimals>f"; with no decimals the value truncated toward zero. A value that is not finite
// shows as "0" and one beyond the integer range as the range's end, never undefined.
std::string formatOverlayNumber(double value, int decimals);

// Calls `setter` with the text's value clamped into lower…upper when the whole text is a
// C-locale number; other text changes nothing. Returns whether it called.
bool commitOverlayNumberText(std::string_view text, double lower, double upper,
                             const std::function<void(double)>& setter);

// "Regular", "Medium", "Semibold", "Bold", "Heavy".
std::string overlayFontWeightTitle(TimelineAnnotationFontWeight weight);
inline constexpr std::array<TimelineAnnotationFontWeight, 5> allOverlayFontWeights{
    TimelineAnnotationFontWeight::regular, TimelineAnnotationFontWeight::medium,
    TimelineAnnotationFontWeight::semibold, TimelineAnnotationFontWeight::bold,
    TimelineAnnotationFontWeight::heavy};

}  // namespace vexelo

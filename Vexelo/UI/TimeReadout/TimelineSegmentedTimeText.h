#pragma once

// The time readout's texts: seconds as minutes, seconds and hundredths ("1:15.50"), typed text
// back to seconds, and the spoken value. Plain functions, no state.

#include <optional>
#include <string>
#include <string_view>

namespace vexelo {

struct TimelineSegmentedTimeText {
    // Minutes (unpadded, growing past 59), ":", then seconds and hundredths as "%02d.%02d".
    // Hundredths come from the time rounded to whole milliseconds and then cut, so 2.3 shows
    // "0:02.30" although 2.3 is stored a little below it. Negative times and NaN show as zero;
    // times too large for whole milliseconds (infinity included) show the largest that is not.
    static std::string formattedTime(double seconds);

    // Seconds, or "m:s" with both parts plain decimal numbers of 0 or more (fractions and
    // exponents allowed, seconds past 59 too), spaces and tabs trimmed at the ends. Nothing for
    // any other text, a blank inside a part, or a total that is infinite or not a number.
    static std::optional<double> parsedTime(std::string_view text);

    // "1 minutes 15 seconds 50 hundredths", by the same rounding as the display.
    static std::string accessibilityValueText(double seconds);
};

}  // namespace vexelo

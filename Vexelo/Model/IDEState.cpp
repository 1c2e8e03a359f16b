/*
 * Condenses an editor snapshot into a state with ordered, non-empty line ranges, and maps line
 * ranges to a band of the editor window. Much of the arithmetic guards the ends of the 64-bit
 * range, because snapshot lines arrive unvalidated.
 */
#include "Vexelo/Model/IDEState.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vexelo {

namespace {

constexpr std::int64_t maxLine = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t minLine = std::numeric_limits<std::int64_t>::min();

// Differences of any two 64-bit lines are exact in the x87 long double's 64-bit mantissa.
long double difference(std::int64_t a, std::int64_t b) {
    return static_cast<long double>(a) - static_cast<long double>(b);
}

}  // namespace

IDELineRange ideLineRangeOfEnds(std::int64_t first, std::int64_t second) {
    const std::int64_t a = std::min(first, second);
    const std::int64_t b = std::max(first, second);
    // Capping at maxLine - 1 leaves room for the + 1 below. Ends 5 and 3 give {3, 6}; 0 and 0 give
    // {1, 2}.
    const std::int64_t lower = std::clamp<std::int64_t>(a, 1, maxLine - 1);
    const std::int64_t upper = std::min(std::max(b, lower), maxLine - 1) + 1;
    return {lower, upper};
}

IDEState IDEState::fromSnapshot(const IDEBridgeEditorSnapshot& s) {
    IDEState state;
    state.file = s.file;
    state.language = s.language;
    state.cursorLine = std::max<std::int64_t>(s.cursorLine, 1);
    state.cursorColumn = std::max<std::int64_t>(s.cursorColumn, 1);
    state.functionName = s.functionName;
    state.visibleRange = ideLineRangeOfEnds(s.visibleStartLine, s.visibleEndLine);
    // Both ends are needed, but a backwards selection is accepted and put in order.
    if (s.selectedStartLine && s.selectedEndLine)
        state.selectedRange = ideLineRangeOfEnds(*s.selectedStartLine, *s.selectedEndLine);
    return state;
}

double ideLineFocusFraction(std::int64_t line, std::int64_t lower, std::int64_t upper) {
    if (lower == upper) return 0.5;
    const std::int64_t last = upper == minLine ? lower : std::max(upper - 1, lower);
    const std::int64_t clamped = std::clamp(line, lower, last);
    // The divisor of at least 1 makes a one-line range give 0 instead of dividing by zero.
    return static_cast<double>(difference(clamped, lower) /
                               std::max(difference(last, lower), 1.0L));
}

VexelNormalizedRect ideLineRangeRegion(std::int64_t first, std::int64_t end, std::int64_t lower,
                                       std::int64_t upper) {
    const double top = ideLineFocusFraction(first, lower, upper);
    const std::int64_t lastLine = end == minLine ? first : std::max(first, end - 1);
    const double bottom = ideLineFocusFraction(lastLine, lower, upper);
    const double count = static_cast<double>(std::max(difference(upper, lower), 1.0L));
    const double y = std::clamp(0.14 + 0.78 * std::min(top, bottom), 0.14, 1.0);
    const double height = std::min(std::max(0.08, 0.92 - y),
                                   std::max(0.08, 0.78 * std::fabs(bottom - top) + 0.78 / count));
    return {0.08, y, 0.92 - 0.08, height};
}

}  // namespace vexelo

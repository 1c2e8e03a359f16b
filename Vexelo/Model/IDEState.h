#pragma once

// The condensed state of the code editor that the capture engine and the command beat regions
// use, and where editor lines sit inside the editor window.

#include <cstdint>
#include <optional>
#include <string>

#include "Vexelo/Model/IDEBridgeEditorSnapshot.h"

namespace vexelo {

// Lines `lower` up to, not including, `upper`.
struct IDELineRange {
    std::int64_t lower = 1;
    std::int64_t upper = 2;

    bool operator==(const IDELineRange&) const = default;
};

struct IDEState {
    std::string file;
    std::string language;
    // At least 1.
    std::int64_t cursorLine = 1;
    std::int64_t cursorColumn = 1;
    std::optional<std::string> functionName;
    // Lower bound at least 1, never empty.
    IDELineRange visibleRange;
    std::optional<IDELineRange> selectedRange;

    bool operator==(const IDEState&) const = default;

    static IDEState fromSnapshot(const IDEBridgeEditorSnapshot& snapshot);
};

// The half-open range of two inclusive line ends given in either order, lower bound raised to 1;
// never empty. Bounds near the ends of the 64-bit range are capped so that `upper` stays
// representable.
IDELineRange ideLineRangeOfEnds(std::int64_t first, std::int64_t second);

// Where `line` sits among the lines lower..<upper: 0 at the first, 1 at the last, 0.5 for an
// empty range.
double ideLineFocusFraction(std::int64_t line, std::int64_t lower, std::int64_t upper);

// The band of the editor window (fractions, top-left origin) that shows lines first..<end when
// lines lower..<upper are visible.
VexelNormalizedRect ideLineRangeRegion(std::int64_t first, std::int64_t end, std::int64_t lower,
                                       std::int64_t upper);

}  // namespace vexelo

#include "Vexelo/Capture/Engine/ZoomTargetResolver.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "Vexelo/Capture/Telemetry/ContextSnapshot.h"
#include "Vexelo/Model/CodeLanguageID.h"
#include "Vexelo/Model/IDEState.h"

namespace vexelo {

namespace {

// The middle of the selection, else the cursor's line.
std::int64_t resolverFocusLine(const IDEState& state) {
    if (!state.selectedRange) return state.cursorLine;
    const IDELineRange& range = *state.selectedRange;
    return range.lower + std::max<std::int64_t>(0, (range.upper - range.lower - 1) / 2);
}

}  // namespace

bool isCodeLanguage(std::string_view identifier) {
    return isCodeLanguageID(std::string(identifier));
}

float ZoomTargetResolver::ideFocusConfidence(const IDEState& state) {
    if (state.selectedRange) {
        const std::int64_t lines = state.selectedRange->upper - state.selectedRange->lower;
        if (lines >= 1 && lines <= 4) return 0.91f;
        if (lines >= 5 && lines <= 18) return 0.94f;
        if (lines >= 19) return 0.90f;
    }
    const bool code = isCodeLanguage(state.language);
    if (state.functionName) return code ? 0.79f : 0.74f;
    return code ? 0.70f : 0.64f;
}

ZoomFocusTarget ZoomTargetResolver::focusRect(const ContextSnapshot& snapshot,
                                              const CanvasRect& bounds) const {
    // Dividing by a level that is not a positive number would give an empty, negative or
    // infinite rectangle: show the whole bounds instead.
    const double level = std::isfinite(zoomLevel) && zoomLevel > 0 ? zoomLevel : 1.0;
    const double width = bounds.width / level;
    const double height = bounds.height / level;

    ZoomFocusTarget target;
    double centreX = snapshot.cursorPosition.x;
    double centreY = snapshot.cursorPosition.y;
    if (snapshot.frontmostApp.category == AppCategory::ide && snapshot.ideState) {
        const IDEState& state = *snapshot.ideState;
        const double fraction = ideLineFocusFraction(
            resolverFocusLine(state), state.visibleRange.lower, state.visibleRange.upper);
        centreY = bounds.y + bounds.height * fraction;
        target.confidence = ideFocusConfidence(state);
        target.source = ZoomFocusSource::ideSelection;
    } else {
        target.confidence = 0.5f;
        target.source = ZoomFocusSource::cursor;
    }
    const double x =
        std::min(bounds.x + bounds.width - width, std::max(bounds.x, centreX - width / 2));
    const double y =
        std::min(bounds.y + bounds.height - height, std::max(bounds.y, centreY - height / 2));
    target.rect = CanvasRect{x, y, width, height};
    return target;
}

}  // namespace vexelo

#include "Vexelo/Capture/Engine/ZoomTargetResolver.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "Vexelo/Capture/Telemetry/ContextSnapshot.h"
#include "Vexelo/Model/CodeLanguageID.h"
#include "Vexelo/Model/IDEState.h"

namespace vexelo {

namespace {

// How sure an editor-based focus is: a selection says most, then a known function, then a
// code language.
float ideFocusConfidence(const IDEState& state) {
    if (state.selectedRange) {
        const std::int64_t lines = state.selectedRange->upper - state.selectedRange->lower;
        if (lines >= 1 && lines <= 4) return 0.91f;
        if (lines >= 5 && lines <= 18) return 0.94f;
        if (lines >= 19) return 0.90f;
    }
    const bool code = isCodeLanguageID(state.language);
    if (state.functionName) return code ? 0.79f : 0.74f;
    return code ? 0.70f : 0.64f;
}

std::int64_t ideFocusLine(const IDEState& state) {
    if (!state.selectedRange) return state.cursorLine;
    const auto& range = *state.selectedRange;
    return range.lower + std::max<std::int64_t>(0, (range.upper - range.lower - 1) / 2);
}

}  // namespace

ZoomFocusTarget ZoomTargetResolver::focusRect(const ContextSnapshot& snapshot,
                                              const CaptureSourceRect& bounds) const {
    // A level that is not a positive number shows the whole bounds rather than dividing by it.
    const double level = std::isfinite(zoomLevel) && zoomLevel > 0 ? zoomLevel : 1.0;
    const double width = bounds.width / level;
    const double height = bounds.height / level;

    ZoomFocusTarget target;
    double centreX = snapshot.cursorPosition.x;
    double centreY = snapshot.cursorPosition.y;
    if (snapshot.frontmostApp.category == AppCategory::ide && snapshot.ideState) {
        const IDEState& state = *snapshot.ideState;
        const double fraction = ideLineFocusFraction(ideFocusLine(state), state.visibleRange.lower,
                                                     state.visibleRange.upper);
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
    target.rect = CaptureSourceRect{x, y, width, height};
    return target;
}

}  // namespace vexelo

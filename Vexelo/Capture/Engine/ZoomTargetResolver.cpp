#include "Vexelo/Capture/Engine/ZoomTargetResolver.h"

#include <algorithm>

#include "Vexelo/Capture/Telemetry/ContextSnapshot.h"

namespace vexelo {

namespace {

// A selection says more about where the viewer should look than a bare cursor.
constexpr float ideSelectionConfidence = 0.9f;
constexpr float ideCursorConfidence = 0.8f;
constexpr float pointerConfidence = 0.5f;

double clampedOrigin(double centred, double lower, double size, double boundSize) {
    return std::clamp(centred, lower, lower + std::max(boundSize - size, 0.0));
}

}  // namespace

ZoomFocusTarget ZoomTargetResolver::focusRect(const ContextSnapshot& snapshot,
                                              const CaptureSourceRect& bounds) const {
    const double width = bounds.width / zoomLevel;
    const double height = bounds.height / zoomLevel;
    double centreX = snapshot.cursorPosition.x;
    double centreY = snapshot.cursorPosition.y;
    ZoomFocusTarget target;
    target.confidence = pointerConfidence;
    target.source = ZoomFocusSource::cursor;
    if (snapshot.frontmostApp.category == AppCategory::ide && snapshot.ideState) {
        const IDEState& editor = *snapshot.ideState;
        const std::int64_t focusLine =
            editor.selectedRange
                ? editor.selectedRange->lower +
                      (editor.selectedRange->upper - 1 - editor.selectedRange->lower) / 2
                : editor.cursorLine;
        const double fraction =
            ideLineFocusFraction(focusLine, editor.visibleRange.lower, editor.visibleRange.upper);
        centreY = bounds.y + fraction * bounds.height;
        target.confidence = editor.selectedRange ? ideSelectionConfidence : ideCursorConfidence;
        target.source = ZoomFocusSource::ideSelection;
    }
    target.rect = {clampedOrigin(centreX - width / 2, bounds.x, width, bounds.width),
                   clampedOrigin(centreY - height / 2, bounds.y, height, bounds.height), width,
                   height};
    return target;
}

}  // namespace vexelo

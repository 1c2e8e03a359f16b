/*
 * Turns a stored preview share into two row heights, and a handle drag into a new share. The
 * stored share may lie outside what the window allows; editorSplitLayout clamps it for display
 * without changing it.
 */
#include "Vexelo/Editor/Session/EditorSplitLayout.h"

#include <algorithm>
#include <cmath>

namespace vexelo {

EditorSplitLayout editorSplitLayout(double availableHeight, double previewHeightFraction) {
    EditorSplitLayout layout;
    const double available = std::isfinite(availableHeight) ? availableHeight : 0;
    layout.usableHeight = std::max(available - EditorSplitLayout::handleHeight, 1.0);
    const double h = layout.usableHeight;
    // With 800 usable the bounds are 0.25 and 0.8, so a share of 0.67 gives rows of 536 and 264.
    // With 100 usable both bounds become 0.95. The max below keeps upper from falling under lower,
    // which std::clamp requires.
    layout.lowerFraction = std::min(EditorSplitLayout::minimumPreviewHeight / h, 0.95);
    layout.upperFraction =
        std::max(layout.lowerFraction, 1 - EditorSplitLayout::minimumTimelineHeight / h);
    const double fraction =
        std::isfinite(previewHeightFraction) ? previewHeightFraction : layout.lowerFraction;
    layout.effectiveFraction = std::clamp(fraction, layout.lowerFraction, layout.upperFraction);
    layout.previewRowHeight = layout.effectiveFraction * h;
    layout.timelinePaneHeight = h - layout.previewRowHeight;
    return layout;
}

void EditorSplitState::updateSplitDrag(double pointerY, double usableHeight, double lowerBound,
                                       double upperBound) {
    // The first call only records the start, so the share changes from there only by the bounds.
    if (!splitDragStartFraction) {
        splitDragStartFraction = previewHeightFraction;
        splitDragStartY = pointerY;
    }
    const double startY = splitDragStartY.value_or(pointerY);
    const double startFraction = splitDragStartFraction.value_or(previewHeightFraction);
    const double fraction = startFraction + (pointerY - startY) / std::max(1.0, usableHeight);
    previewHeightFraction = std::min(upperBound, std::max(lowerBound, fraction));
}

// Without this reset the next drag would measure from the old start.
void EditorSplitState::endSplitDrag() {
    splitDragStartFraction.reset();
    splitDragStartY.reset();
}

}  // namespace vexelo

#pragma once

// How the editor shares its height between the preview row and the timeline pane, and how the
// handle between them turns pointer movement into a new share.

#include <optional>

namespace vexelo {

struct EditorSplitLayout {
    static constexpr double handleHeight = 10;
    static constexpr double minimumPreviewHeight = 200;
    static constexpr double minimumTimelineHeight = 160;

    // Height left for the two rows, at least 1.
    double usableHeight = 1;
    double lowerFraction = 0;
    double upperFraction = 1;
    double effectiveFraction = 0;
    double previewRowHeight = 0;
    double timelinePaneHeight = 0;
};

// The rows for `availableHeight` points of editor: the preview keeps 200 and the timeline 160
// while both fit; when they do not, the preview's minimum wins.
EditorSplitLayout editorSplitLayout(double availableHeight, double previewHeightFraction);

// The split's own state in the editor.
struct EditorSplitState {
    double previewHeightFraction = 0.67;
    // Both set while a drag runs.
    std::optional<double> splitDragStartFraction;
    std::optional<double> splitDragStartY;

    // Every change of a drag: the new share is the share at the drag's start plus the pointer's
    // vertical movement since then over `usableHeight` (at least 1), kept in the bounds (the
    // upper winning), so the boundary follows the pointer without drift.
    void updateSplitDrag(double pointerY, double usableHeight, double lowerBound,
                         double upperBound);
    void endSplitDrag();
};

}  // namespace vexelo

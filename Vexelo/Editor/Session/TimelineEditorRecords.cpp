/*
 * Builds a merge seam's id from its two clip ids, and resizes a spotlight by one corner, working
 * on its four edges rather than on origin and size.
 */
#include "Vexelo/Editor/Session/TimelineEditorRecords.h"

#include <algorithm>

namespace vexelo {

std::string TrackMergeSeam::id() const {
    return leftClipID.uuidString() + "-" + rightClipID.uuidString();
}

TimelineNormalizedRect resizedRect(TimelineSpotlightResizeHandle handle,
                                   const TimelineNormalizedRect& rect, double dx, double dy) {
    using H = TimelineSpotlightResizeHandle;
    constexpr double minimumSide = 0.01;
    double left = rect.x;
    double top = rect.y;
    double right = rect.x + rect.width;
    double bottom = rect.y + rect.height;
    const bool movesLeft = handle == H::topLeft || handle == H::bottomLeft;
    const bool movesTop = handle == H::topLeft || handle == H::topRight;
    if (movesLeft) {
        // The size limit is applied after the frame limit, so it wins. With left 0.4, right 0.5
        // and dx 0.3, the edge stops at 0.49.
        left = std::min(std::max(left + dx, 0.0), right - minimumSide);
    } else {
        right = std::max(std::min(right + dx, 1.0), left + minimumSide);
    }
    if (movesTop) {
        top = std::min(std::max(top + dy, 0.0), bottom - minimumSide);
    } else {
        bottom = std::max(std::min(bottom + dy, 1.0), top + minimumSide);
    }
    // Subtracting the edges can round to just under the minimum, so the sides are raised to it
    // again.
    return {left, top, std::max(minimumSide, right - left), std::max(minimumSide, bottom - top)};
}

}  // namespace vexelo

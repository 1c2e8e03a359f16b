#pragma once

// The live zoom focus of a running recording: where a zoom of `zoomLevel` should look, from the
// pointer or from the code editor's cursor line.

#include "Vexelo/Capture/Sources/CaptureSourceItem.h"

namespace vexelo {

struct ContextSnapshot;

enum class ZoomFocusSource { cursor, axElement, ideSelection, manual, scriptHint };

struct ZoomFocusTarget {
    CaptureSourceRect rect;
    float confidence = 0;
    ZoomFocusSource source = ZoomFocusSource::cursor;
};

class ZoomTargetResolver {
public:
    float zoomLevel = 2.0f;

    // A rectangle of the bounds' size divided by `zoomLevel`, kept inside the bounds.
    ZoomFocusTarget focusRect(const ContextSnapshot& snapshot,
                              const CaptureSourceRect& bounds) const;
};

}  // namespace vexelo

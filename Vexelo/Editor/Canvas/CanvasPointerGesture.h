#pragma once

// One press of the pointer on the preview canvas turned into a drag once it has moved far
// enough, as a platform drag gesture with a minimum distance does.

#include <optional>

#include "Vexelo/Model/TimelineGeometryPrimitives.h"

namespace vexelo {

struct CanvasPointerTranslation {
    double width = 0;
    double height = 0;

    bool operator==(const CanvasPointerTranslation&) const = default;
};

class CanvasPointerGesture {
public:
    // A minimum distance of 0 makes the drag start on the press itself.
    CanvasPointerGesture(const CanvasPoint& start, double minimumDistance);

    // The translation from the press when the drag runs (it starts once the pointer is at least
    // the minimum distance away, and then runs to the release); none before. Non-finite points
    // are ignored.
    std::optional<CanvasPointerTranslation> moved(const CanvasPoint& point);
    bool isDragging() const { return m_dragging; }
    const CanvasPoint& start() const { return m_start; }

private:
    CanvasPoint m_start;
    double m_minimumDistance;
    bool m_dragging;
};

}  // namespace vexelo

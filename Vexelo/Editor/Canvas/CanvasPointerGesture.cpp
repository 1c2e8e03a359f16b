/*
 * Turns pointer positions into translations from the press point, with a one-way switch that
 * separates a still press from a drag.
 */
#include "Vexelo/Editor/Canvas/CanvasPointerGesture.h"

#include <cmath>

namespace vexelo {

CanvasPointerGesture::CanvasPointerGesture(const CanvasPoint& start, double minimumDistance)
    : m_start(start), m_minimumDistance(minimumDistance), m_dragging(!(minimumDistance > 0)) {}

std::optional<CanvasPointerTranslation> CanvasPointerGesture::moved(const CanvasPoint& point) {
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return std::nullopt;
    const CanvasPointerTranslation translation{point.x - m_start.x, point.y - m_start.y};
    // Never reset here, so going back near the start keeps the drag running.
    if (!m_dragging && std::hypot(translation.width, translation.height) >= m_minimumDistance)
        m_dragging = true;
    if (!m_dragging) return std::nullopt;
    return translation;
}

}  // namespace vexelo
